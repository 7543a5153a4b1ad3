// The analysis stage's speed per unit: each kernel, and the stage as a whole with the model off
// and on, scalar against SSE in alternating rounds; medians and the spread of the rounds.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "analysis/kernels.h"
#include "frame_analysis.h"

namespace {

using tern::CAnalysisKernels;

// Times scalar against SSE code for four kernels and for the whole analysis stage. Each measuring
// function takes a flag for the variant, runs a fixed number of calls on prepared noise and
// returns a time, so smaller is better. Compare calls it in turn for both variants and prints
// median, range and ratio. Every measured loop also sums some output values into g_fSink, which
// main reads at the end.
double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// What the measured loops write, read once at the end so that no loop can be dropped.
volatile float g_fSink = 0.0f;

// The seed is fixed, so both variants, and later runs of the program, work on the same numbers.
std::vector<float> Noise(int count, float amplitude)
{
    std::mt19937 generator(1);
    std::uniform_real_distribution<float> uniform(-amplitude, amplitude);
    std::vector<float> samples(count);
    for (float& s : samples)
        s = uniform(generator);
    return samples;
}

struct Figures {
    double dMedian, dLow, dHigh;
};

// Sorts its own copy and takes the middle element; 11 rounds give the sixth smallest, and an even
// count gives the upper of the two middle ones. There must be at least one value.
Figures Summarise(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return { values[values.size() / 2], values.front(), values.back() };
}

// Seconds per call of each of the two variants, measured in alternating rounds.
void Compare(const char* name, const char* unit, int rounds, const std::function<double(bool)>& run)
{
    std::vector<double> times[2];
    // One unrecorded call per variant, so that building the static inputs and warming the caches
    // do not count against the first round.
    run(false);
    run(true);
    // Alternating the variants spreads a drift in clock speed or load over both, where two
    // separate blocks would charge it to one.
    for (int r = 0; r < rounds; ++r)
        for (int variant = 0; variant < 2; ++variant)
            times[variant].push_back(run(variant == 1));
    const Figures scalar = Summarise(times[0]);
    const Figures sse = Summarise(times[1]);
    std::printf("%-26s scalar %10.3f %s (%.3f-%.3f)   SSE %10.3f %s (%.3f-%.3f)   speed-up %.2fx\n", name,
        scalar.dMedian, unit, scalar.dLow, scalar.dHigh, sse.dMedian, unit, sse.dLow, sse.dHigh,
        scalar.dMedian / sse.dMedian);
}

// Looked up inside the timed loops, so both variants carry the same small cost of selection and
// indirect call.
const CAnalysisKernels& Kernels(bool sse)
{
    return sse ? tern::SseKernels() : tern::ScalarKernels();
}

double PolyphaseNs(bool sse)
{
    const tern::CKernelTables& tables = tern::KernelTables();
    // The extra 480 samples let the last step read a full window: it starts at 32 * 4095 = 131040
    // and has 512 samples left, as the step before it has and more.
    static const std::vector<float> input = Noise(480 + 32 * 4096, 20000.0f);
    float out[32];
    float sum = 0.0f;
    const int calls = 4096 * 4;
    const double start = Now();
    for (int i = 0; i < calls; ++i) {
        Kernels(sse).pfnPolyphase(input.data() + 32 * (i % 4096), tables, out);
        // The index walks through the outputs, so the sum depends on all 32 positions and not on a
        // single one.
        sum += out[i & 31];
    }
    const double seconds = Now() - start;
    g_fSink = g_fSink + sum;
    return seconds / calls * 1e9;
}

double MdctNs(bool sse)
{
    const tern::CKernelTables& tables = tern::KernelTables();
    static const std::vector<float> input = Noise(36 * 1024, 1.0f);
    // Noise serves as the window too, since the figure is a time and the transform's values are
    // not checked.
    static const std::vector<float> window = Noise(36, 1.0f);
    float out[18];
    float sum = 0.0f;
    const int calls = 1024 * 64;
    const double start = Now();
    for (int i = 0; i < calls; ++i) {
        Kernels(sse).pfnMdct(input.data() + 36 * (i % 1024), window.data(), 18, tables, out);
        sum += out[i % 18];
    }
    const double seconds = Now() - start;
    g_fSink = g_fSink + sum;
    return seconds / calls * 1e9;
}

double FftNs(bool sse)
{
    const tern::CKernelTables& tables = tern::KernelTables();
    static const std::vector<float> input = Noise(1024, 1.0f);
    // SSE's aligned loads and stores need addresses that are multiples of 16.
    alignas(16) float re[512], im[512];
    float sum = 0.0f;
    const int calls = 4096;
    const double start = Now();
    for (int i = 0; i < calls; ++i) {
        // The transform overwrites its arrays, so they are refilled before each call; otherwise it
        // would work on its own previous result. The copying is timed for both variants, which
        // pulls the ratio slightly towards 1.
        std::copy(input.begin(), input.begin() + 512, re);
        std::copy(input.begin() + 512, input.end(), im);
        Kernels(sse).pfnFft(re, im, 9, tables);
        sum += re[i & 511];
    }
    const double seconds = Now() - start;
    g_fSink = g_fSink + sum;
    return seconds / calls * 1e9;
}

// The bin count fits a 1024-point transform: a bin is 44100 / 1024 = 43.07 Hz wide, and 16000 /
// 43.07 = 371.5, rounded up.
double UnpredictabilityNs(bool sse)
{
    // The bins a 16 kHz bandwidth keeps at 44.1 kHz.
    const int bins = 372;
    static const std::vector<float> re = Noise(bins, 1000.0f), im = Noise(bins + 1, 1000.0f);
    static const std::vector<float> history = Noise(bins, 1.0f);
    // Fresh copies on each run, because the kernel gets writable pointers to them. Both variants
    // thus start from the same history, whatever an earlier run left behind.
    std::vector<float> m1(history), u1r(history), u1i(history), m2(history), u2r(history), u2i(history), c(bins);
    float sum = 0.0f;
    const int calls = 4096;
    const double start = Now();
    for (int i = 0; i < calls; ++i) {
        Kernels(sse).pfnUnpredictability(
            re.data(), im.data(), bins, m1.data(), u1r.data(), u1i.data(), m2.data(), u2r.data(), u2i.data(), c.data());
        sum += c[i % bins];
    }
    const double seconds = Now() - start;
    g_fSink = g_fSink + sum;
    return seconds / calls * 1e9;
}

// The whole stage on stereo noise: multiples of real time (44.1 kHz).
double StageRealTime(bool sse, bool psychoacoustic)
{
    static const std::vector<float> left = Noise(tern::kFrameSamples * 200, 12000.0f);
    static const std::vector<float> right = Noise(tern::kFrameSamples * 200, 9000.0f);
    tern::AnalysisSettings settings;
    settings.bPsychoacoustic = psychoacoustic;
    settings.units.bSSE = sse;
    // A new analyser for each run, created before the clock starts, so no state passes from one
    // variant to the other and its setup is not measured.
    auto analyser = tern::CreateFrameAnalyser(settings);
    tern::FrameAnalysis out;
    float sum = 0.0f;
    const double start = Now();
    for (int f = 0; f < 200; ++f) {
        const float* pcm[2] = { left.data() + f * tern::kFrameSamples, right.data() + f * tern::kFrameSamples };
        // A push may yield no result, so the output is read only when the call reports one.
        if (analyser->PushFrame(pcm, out))
            sum += out.granule[1][1].xr[f % 576];
    }
    const double seconds = Now() - start;
    g_fSink = g_fSink + sum;
    // Reported as seconds per second of audio, so that the speed-up reads as for the kernels.
    return seconds / (200.0 * tern::kFrameSamples / 44100.0);
}

} // namespace

int main(int argc, char** argv)
{
    // At least one round, even for 0 or text that is no number, because Summarise cannot take an
    // empty list.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 11;
    std::printf("tern analysis stage, build type %s, %d alternating rounds, median (lowest-highest)\n", TERN_BUILD_TYPE,
        rounds);
    if (std::string(TERN_BUILD_TYPE) != "Release")
        std::printf("warning: not an optimised build; the kernels are optimised anyway, the rest is not\n");
    Compare("polyphase step (32 out)", "ns", rounds, PolyphaseNs);
    Compare("MDCT long (18 out)", "ns", rounds, MdctNs);
    Compare("FFT 512 complex", "ns", rounds, FftNs);
    Compare("unpredictability 372 bins", "ns", rounds, UnpredictabilityNs);
    // Seconds per second of audio times 1000: 5 ms/s means the stage runs at 200 times real time.
    Compare("stage, model off", "ms/s", rounds, [](bool sse) { return 1000.0 * StageRealTime(sse, false); });
    Compare("stage, model on", "ms/s", rounds, [](bool sse) { return 1000.0 * StageRealTime(sse, true); });
    std::printf("(stage figures: milliseconds per second of 44.1 kHz stereo)\n");
    return g_fSink == 12345.0f ? 1 : 0;
}
