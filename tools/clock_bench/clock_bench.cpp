// Measures the core clock with the time-stamp counter and with the XOR loop, a few times each, and
// prints the figures next to the kernel's reference frequency of the counter.
//
//   clock_bench [--runs N] [--reference-mhz MHZ]
//
// The reference is taken from /sys/devices/system/cpu/cpu0/tsc_freq_khz when the kernel exposes
// it, otherwise from the "cpu MHz" line of /proc/cpuinfo (the counter's frequency on machines
// without frequency scaling; the current frequency where scaling runs), or from --reference-mhz
// (for instance the "tsc: Detected ... MHz" line of dmesg).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "cpu/clock_measure.h"
#include "platform/cycle_source.h"
#include "timing/interval_timer.h"

namespace {

struct Reference {
    double dMHz = 0.0;
    std::string strSource;
};

Reference FindReference(double commandLineMHz)
{
    if (commandLineMHz > 0.0)
        return { commandLineMHz, "--reference-mhz" };
    std::ifstream sysfs("/sys/devices/system/cpu/cpu0/tsc_freq_khz");
    double khz = 0.0;
    if (sysfs >> khz && khz > 0.0)
        return { khz / 1000.0, "/sys/devices/system/cpu/cpu0/tsc_freq_khz" };
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line;
    while (std::getline(cpuinfo, line)) {
        if (line.rfind("cpu MHz", 0) == 0) {
            const auto colon = line.find(':');
            if (colon != std::string::npos)
                return { std::atof(line.c_str() + colon + 1), "/proc/cpuinfo \"cpu MHz\" of cpu0" };
        }
    }
    return {};
}

const char* TimerMethodName(int method)
{
    switch (method) {
    case ravelin::PerformanceCounter:
        return "PerformanceCounter (CLOCK_MONOTONIC_RAW)";
    case ravelin::MultimediaTimer:
        return "MultimediaTimer (CLOCK_MONOTONIC, ms)";
    case ravelin::TickCount:
        return "TickCount (CLOCK_MONOTONIC_COARSE, ms)";
    case ravelin::ProcessClock:
        return "ProcessClock (times)";
    default:
        return "unknown";
    }
}

void PrintRow(const char* method, int run, float mhz, double referenceMHz)
{
    std::printf("%-12s run %d  %10.3f MHz", method, run, static_cast<double>(mhz));
    if (referenceMHz > 0.0)
        std::printf("  %+8.4f %% against the reference", (mhz / referenceMHz - 1.0) * 100.0);
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv)
{
    int runs = 3;
    double commandLineMHz = 0.0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
            runs = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--reference-mhz") == 0 && i + 1 < argc) {
            commandLineMHz = std::atof(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: %s [--runs N] [--reference-mhz MHZ]\n", argv[0]);
            return 2;
        }
    }

    const Reference reference = FindReference(commandLineMHz);
    std::printf("build type     %s\n", RAVELIN_BUILD_TYPE);
    std::printf("timer method   %s\n", TimerMethodName(ravelin::g_nTimerMethod));
    if (reference.dMHz > 0.0)
        std::printf("reference      %.3f MHz from %s\n", reference.dMHz, reference.strSource.c_str());
    else
        std::printf("reference      none found (pass --reference-mhz)\n");

    std::vector<float> counter;
    std::vector<float> loop;
    for (int run = 1; run <= runs; ++run) {
        counter.push_back(ravelin::MeasureClock(1));
        PrintRow("counter", run, counter.back(), reference.dMHz);
    }
    for (int run = 1; run <= runs; ++run) {
        loop.push_back(ravelin::MeasureClock(0));
        PrintRow("XOR loop", run, loop.back(), reference.dMHz);
    }

    // The loop counted against the time-stamp counter directly: XORs per counter tick. On a core
    // that runs at the counter's rate this is 1; the loop's own overhead per iteration shows here.
    ravelin::ICycleSource& cycles = ravelin::SystemCycleSource();
    const std::uint32_t passes = 400;
    const std::uint64_t x0 = cycles.ReadTimeStampCounter();
    cycles.RunXorChain(passes);
    const std::uint64_t x1 = cycles.ReadTimeStampCounter();
    cycles.RunEmptyLoop(passes);
    const std::uint64_t x2 = cycles.ReadTimeStampCounter();
    const double xors = static_cast<double>(passes) * ravelin::kXorInnerIterations * ravelin::kXorsPerIteration;
    std::printf("XOR chain      %.4f counter ticks per XOR (%.4f with the empty loop taken off)\n",
        static_cast<double>(x1 - x0) / xors, (static_cast<double>(x1 - x0) - static_cast<double>(x2 - x1)) / xors);

    if (reference.dMHz > 0.0 && !counter.empty()) {
        double worst = 0.0;
        for (const float mhz : counter)
            worst = std::fmax(worst, std::fabs(mhz / reference.dMHz - 1.0));
        std::printf(
            "counter goal   within 0.1 %%: %s (worst %.4f %%)\n", worst <= 0.001 ? "met" : "missed", worst * 100.0);
    }
    return 0;
}
