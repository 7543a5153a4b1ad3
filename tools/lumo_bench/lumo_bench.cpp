// lumo.so against LAME's command-line encoder on 44.1 kHz 16-bit stereo noise at 128 kbps, in
// times real time; lumo with N workers gets N times the noise that each of N LAME processes gets.
// Usage: lumo_bench [seconds of noise per run, default 60] [rounds, default 3]
// Each round alternates lumo and LAME so that the machine's drift hits both alike.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "encoder/encoder_lib.h"
#include "run_process.h"

namespace {

constexpr double kBytesPerSecond = 176400.0;

std::vector<short> s_noise;
std::size_t s_end = 0; // lumo with N workers encodes N times the base length
std::size_t s_position = 0;

std::int32_t ReadNoise(void* buffer, std::uint32_t length)
{
    if (s_position >= s_end)
        return 1;
    const std::size_t count = std::min<std::size_t>(length / 2, s_end - s_position);
    std::memcpy(buffer, s_noise.data() + s_position % s_noise.size(), count * 2);
    s_position += count;
    return 0;
}

std::int32_t Discard(void*, std::uint32_t)
{
    return 0;
}

double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Times real time for one lumo pass over the whole noise.
double RunLumo(ravelin::CEncoderLib& lib, int workers, bool psycho)
{
    s_position = 0;
    s_end = s_noise.size() * static_cast<std::size_t>(workers);
    MPGE_InputDescription input { &ReadNoise, -1, 16, 44100, 2 };
    lib.m_pfnInitializeWork();
    lib.m_pfnSetConfigure(MPGE_CONFIG_24, 2, nullptr);
    lib.m_pfnSetConfigure(MPGE_CONFIG_INPUT, 2, &input);
    lib.m_pfnSetConfigure(MPGE_CONFIG_OUTPUT, 2, reinterpret_cast<void*>(&Discard));
    lib.m_pfnSetConfigure(MPGE_CONFIG_3, 2, nullptr);
    lib.m_pfnSetConfigure(MPGE_CONFIG_BITRATE, 128, nullptr);
    lib.m_pfnSetConfigure(MPGE_CONFIG_PSYCHO, psycho, nullptr);
    lib.m_pfnSetConfigure(MPGE_CONFIG_CPU_COUNT, workers, nullptr);
    if (lib.m_pfnDetectConfigure() != 0) {
        lib.m_pfnEndCoder();
        return 0;
    }
    const double start = Now();
    lib.m_pfnProcessTrack();
    lib.m_pfnCloseCoder();
    const double seconds = Now() - start;
    lib.m_pfnEndCoder();
    return s_end * 2 / kBytesPerSecond / seconds;
}

// Combined times real time of `count` LAME command-line encoders started at once on the file.
double RunLame(const std::string& raw, int count, bool psycho)
{
    std::vector<std::thread> threads;
    const double start = Now();
    for (int i = 0; i < count; ++i) {
        threads.emplace_back([&raw, psycho, i] {
            const std::string out = raw + "." + std::to_string(i) + ".mp3";
            lumo_test::RunProcess({ "lame", "--quiet", "--noreplaygain", "-r", "-s", "44.1", "--bitwidth", "16",
                "--signed", "--little-endian", "-b", "128", "-q", psycho ? "3" : "7", raw, out });
            std::remove(out.c_str());
        });
    }
    for (auto& thread : threads)
        thread.join();
    const double seconds = Now() - start;
    return count * (s_noise.size() * 2 / kBytesPerSecond) / seconds;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    const unsigned cores = std::thread::hardware_concurrency();
    std::mt19937 random(1);
    std::uniform_int_distribution<int> level(-8192, 8191);
    // A whole number of input blocks, so that no block wraps around the end.
    s_noise.resize(static_cast<std::size_t>(seconds) * 44100 * 2 / 2304 * 2304);
    for (auto& sample : s_noise)
        sample = static_cast<short>(level(random));
    const std::string raw = "/tmp/lumo_bench_noise.raw";
    if (FILE* file = std::fopen(raw.c_str(), "wb")) {
        std::fwrite(s_noise.data(), 2, s_noise.size(), file);
        std::fclose(file);
    }

    ravelin::CEncoderLib lib;
    if (lib.Load(LUMO_LIBRARY_PATH) != 0) {
        std::fprintf(stderr, "cannot bind %s\n", LUMO_LIBRARY_PATH);
        return 1;
    }
    std::printf("build %s, %u hardware threads, %d s of noise per run, %d rounds, median shown\n", LUMO_BUILD_TYPE,
        cores, seconds, rounds);
    std::printf("%-22s %10s %10s %8s\n", "case", "lumo x", "LAME x", "ratio");

    for (const bool psycho : { true, false }) {
        for (unsigned workers = 1; workers <= cores; workers *= 2) {
            std::vector<double> lumo, lame, ratio;
            for (int round = 0; round < rounds; ++round) {
                lumo.push_back(RunLumo(lib, static_cast<int>(workers), psycho));
                lame.push_back(RunLame(raw, static_cast<int>(workers), psycho));
                ratio.push_back(lumo.back() / lame.back());
            }
            std::printf("%-22s %10.1f %10.1f %8.3f\n",
                ((psycho ? "psy on,  N=" : "psy off, N=") + std::to_string(workers)).c_str(), Median(lumo),
                Median(lame), Median(ratio));
            std::fflush(stdout);
        }
    }

    std::remove(raw.c_str());
    return 0;
}
