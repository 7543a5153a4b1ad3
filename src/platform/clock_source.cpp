/*
 * Serves every clock reading from one shared, stateless object that queries the kernel on each
 * call. Three readings go through a common nanosecond helper and are scaled down where needed; the
 * tick count instead subtracts a baseline latched on first use.
 */
#include "platform/clock_source.h"

#include <sys/times.h>
#include <time.h>
#include <unistd.h>

namespace ravelin {
namespace {

std::uint64_t ReadNanoseconds(clockid_t clock)
{
    timespec ts {};
    // A failed read yields 0, which callers cannot tell from a real reading of zero.
    if (clock_gettime(clock, &ts) != 0)
        return 0;
    return static_cast<std::uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<std::uint64_t>(ts.tv_nsec);
}

std::int64_t ProcessTimesAtStart();

class LinuxClockSource final : public IClockSource {
public:
    std::uint64_t PerformanceCounter() override { return ReadNanoseconds(CLOCK_MONOTONIC_RAW); }
    std::uint64_t PerformanceFrequency() override { return 1000000000ull; }
    std::uint32_t MultimediaMilliseconds() override
    {
        // Dividing in 64 bits before narrowing makes the result wrap cleanly at 2^32 milliseconds,
        // about 49.7 days.
        return static_cast<std::uint32_t>(ReadNanoseconds(CLOCK_MONOTONIC) / 1000000ull);
    }
    std::uint32_t TickMilliseconds() override
    {
        return static_cast<std::uint32_t>(ReadNanoseconds(CLOCK_MONOTONIC_COARSE) / 1000000ull);
    }
    std::int32_t ProcessClockTicks() override
    {
        // times() counts real time in clock ticks of sysconf(_SC_CLK_TCK); scale to 1000 per second
        // and count from the process's first reading, as the C run-time clock of the original did.
        tms unused {};
        const std::int64_t now = static_cast<std::int64_t>(times(&unused));
        const long ticksPerSecond = sysconf(_SC_CLK_TCK);
        if (ticksPerSecond <= 0)
            return 0;
        // Multiplying first keeps fractions of a second: 250 ticks at 100 per second give 2500.
        return static_cast<std::int32_t>((now - ProcessTimesAtStart()) * 1000 / ticksPerSecond);
    }
};

std::int64_t ProcessTimesAtStart()
{
    static const std::int64_t start = [] {
        tms unused {};
        return static_cast<std::int64_t>(times(&unused));
    }();
    return start;
}

} // namespace

IClockSource& SystemClockSource()
{
    static LinuxClockSource source;
    return source;
}

void SleepMilliseconds(unsigned milliseconds)
{
    timespec ts { static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L };
    // An interrupting signal leaves the unslept time in ts, so the next pass sleeps only the
    // remainder.
    while (nanosleep(&ts, &ts) != 0) { }
}

} // namespace ravelin
