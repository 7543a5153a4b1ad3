// Prints, per buffer size, the latency probe in clocks and ns and the three read bandwidth
// probes, then times the whole system check with the machine's probes.
//   membench_bench [max-size-in-KB]
//   membench_bench size-in-KB size-in-KB ...
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cpu/clock_measure.h"
#include "measure/system_check.h"
#include "measure/system_check_probes.h"
#include "membench/memory_probes.h"
#include "membench/shuffled_chain.h"
#include "timing/interval_timer.h"

namespace {

using namespace ravelin;
using Clock = std::chrono::steady_clock;

// Measures memory latency and read bandwidth over a list of buffer sizes, then times one full
// system check and prints its figures level by level. The clock rate is measured before anything
// else, because the latency probe takes it as an argument and the conversion from clocks to
// nanoseconds divides by it. Each size gives one table row, flushed at once so that a slow large
// buffer does not hold back finished rows. The system check runs last, on its own record, with a
// window that drops whatever it is told.
double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Takes the place of the dialog that a system check reports to. The empty bodies keep progress
// messages off the console and out of the timed interval; the results are read from the record
// instead.
class SilentWindow final : public IBenchNotify {
public:
    void PostValue(int, std::intptr_t) override { }
    void PostText(int, std::optional<std::string>) override { }
    void SendText(int, std::optional<std::string>) override { }
    void SendValue(int, std::intptr_t) override { }
};

// Picks the largest unit that fits and divides in whole numbers, so 4096 KB gives "4 MB" and 1536
// KB gives "1 MB".
std::string SizeText(std::uint64_t kb)
{
    char text[32];
    if (kb >= 1048576)
        std::snprintf(text, sizeof text, "%llu GB", static_cast<unsigned long long>(kb / 1048576));
    else if (kb >= 1024)
        std::snprintf(text, sizeof text, "%llu MB", static_cast<unsigned long long>(kb / 1024));
    else
        std::snprintf(text, sizeof text, "%llu KB", static_cast<unsigned long long>(kb));
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    // One argument: the largest size in KB, the sizes going up from 4 KB by four. More: exactly
    // these sizes in KB.
    std::vector<std::uint64_t> sizesKB;
    if (argc > 2) {
        for (int i = 1; i < argc; ++i)
            sizesKB.push_back(std::strtoull(argv[i], nullptr, 10));
    } else {
        // With no argument the limit is 1048576 KB, which makes ten sizes: 4, 16, 64 and so on up
        // to 1 GB.
        const std::uint64_t maxKB = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1048576;
        for (std::uint64_t kb = 4; kb <= maxKB; kb *= 4)
            sizesKB.push_back(kb);
    }
    const float clockMHz = MeasureClock(1);
    const std::string build = RAVELIN_BUILD_TYPE;
    std::printf("build: %s%s; timer method %d; time-stamp counter %.1f MHz; pointer-wide chain nodes\n", build.c_str(),
        build == "Debug" ? " (figures are not representative)" : "", g_nTimerMethod, clockMHz);
    std::printf("%8s %10s %10s %12s %12s %12s %12s %12s\n", "size", "lat clk", "lat ns", "bw32 MiB/s", "bw64 MiB/s",
        "bw128 MiB/s", "chain s", "probes s");

    for (const std::uint64_t kb : sizesKB) {
        const std::uint64_t size = kb * 1024;
        const auto start = Clock::now();
        const float latency = MeasureLatency(size, 1, clockMHz);
        const double latencySeconds = SecondsSince(start);
        const float bw32 = MeasureBandwidth(size, 32);
        const float bw64 = MeasureBandwidth(size, 64);
        const float bw128 = MeasureBandwidth(size, 128);
        // Counted from the same start as the latency probe, so this covers all four probes. The
        // separate chain build below is not in it.
        const double probeSeconds = SecondsSince(start);
        // The chain alone, to see what the probe spends before it measures.
        std::vector<void*> nodes(size / sizeof(void*));
        // The clock starts after the vector is allocated and zeroed, so the figure holds the
        // linking of the nodes and not the first touch of their memory.
        const auto chainStart = Clock::now();
        BuildShuffledChain(nodes);
        const double chainSeconds = SecondsSince(chainStart);
        // Clocks divided by MHz are microseconds, and times 1000 nanoseconds: 4 clocks at 4000 MHz
        // are 1 ns.
        std::printf("%8s %10.2f %10.2f %12.1f %12.1f %12.1f %12.3f %12.2f   (latency probe %.2f s)\n",
            SizeText(kb).c_str(), latency, latency / clockMHz * 1000.0, bw32, bw64, bw128, chainSeconds, probeSeconds,
            latencySeconds);
        std::fflush(stdout);
    }

    SystemCheckRecord check;
    SilentWindow window;
    const auto start = Clock::now();
    RunSystemCheck(check, SystemCheckProbes(), window, [] { return 0; });
    const double seconds = SecondsSince(start);
    // Must follow the run: the sizes are worked out from the system information in the record,
    // which is still in its default state before the check.
    const SystemCheckProbeSizes sizes = ProbeSizesKB(check.sysInfo, SystemCheckProbes().PhysicalMemoryBytes());
    std::printf("\nsystem check: %.1f s; clock %.1f MHz, ratio %.1f\n", seconds, check.figures.fClockMHz,
        check.sysInfo.m_fMultiplier);
    const struct {
        const char* name;
        std::uint64_t kb;
        float latency;
        float bandwidth;
    } levels[] = {
        { "L1", sizes.qwL1KB, check.figures.fL1Latency, check.figures.fL1Bandwidth },
        { "L2", sizes.qwL2KB, check.figures.fL2Latency, check.figures.fL2Bandwidth },
        { "L3", sizes.qwL3KB, check.figures.fL3Latency, check.figures.fL3Bandwidth },
        { "Mem", sizes.qwMemoryKB, check.figures.fMemLatency, check.figures.fMemBandwidth },
    };
    for (const auto& level : levels)
        std::printf("  %-3s %8llu KB: %6.2f clk %6.2f ns %10.1f MB/s\n", level.name,
            static_cast<unsigned long long>(level.kb), level.latency, level.latency / check.figures.fClockMHz * 1000.0f,
            level.bandwidth);
    return 0;
}
