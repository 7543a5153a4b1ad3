#include "cpu/clock_measure.h"

#include <cmath>
#include <cstdint>

#include "timing/interval_timer.h"

namespace ravelin {
namespace {

constexpr double kCounterTargetMin = 0.5;
constexpr double kCounterTargetMax = 1.0;
constexpr double kLoopTargetMin = 1.0;
constexpr double kLoopTargetMax = 3.0;
constexpr std::uint32_t kFirstPasses = 10;
constexpr double kMostPasses = 1000000000.0;
constexpr double kXorsPerPass = static_cast<double>(kXorInnerIterations) * kXorsPerIteration;

double Clamp(double value, double low, double high)
{
    if (value < low)
        return low;
    if (value > high)
        return high;
    return value;
}

float MeasureWithCounter(CIntervalTimer& timer, ICycleSource& cycles, double t0, double target)
{
    timer.Start();
    const std::uint64_t c0 = cycles.ReadTimeStampCounter();
    while (timer.Elapsed() < target) { }
    const std::uint64_t c1 = cycles.ReadTimeStampCounter();
    const double e = timer.Elapsed() - t0;
    if (e <= 0.0)
        return 0.0f;
    // The difference is unsigned: a counter that wrapped, or a count of 2^63 and more, stays positive.
    const long double count = static_cast<long double>(c1 - c0);
    return static_cast<float>(count / e * 0.000001L);
}

float MeasureWithLoop(CIntervalTimer& timer, ICycleSource& cycles, double t0, double res, double target)
{
    std::uint32_t passes = kFirstPasses;
    bool warmUp = true;
    double e = 0.0;
    for (;;) {
        timer.Start();
        cycles.RunXorChain(passes);
        e = timer.Elapsed() - t0;
        if (warmUp) {
            warmUp = false;
            continue;
        }
        if (e > target)
            break;
        // The next count is worked out in floating point, so that a count too large for 32 bits
        // gives up instead of wrapping.
        const double next = e <= res ? 2.0 * passes : std::trunc(target / e * passes * 1.1);
        if (next > kMostPasses)
            return 0.0f;
        passes = static_cast<std::uint32_t>(next);
    }

    // The first empty run only warms up, as the first timed one did.
    double e2 = 0.0;
    for (int run = 0; run < 2; ++run) {
        timer.Start();
        cycles.RunEmptyLoop(passes);
        e2 = timer.Elapsed() - t0;
    }
    const double xorTime = e - e2;
    if (xorTime <= 0.0)
        return 0.0f;
    return static_cast<float>(passes * kXorsPerPass / xorTime * 0.000001);
}

} // namespace

float MeasureClock(int useTsc)
{
    return MeasureClock(useTsc, SystemClockSource(), SystemCycleSource());
}

float MeasureClock(int useTsc, IClockSource& clocks, ICycleSource& cycles)
{
    CIntervalTimer timer(clocks);
    timer.Start();
    const double t0 = timer.Elapsed();

    timer.Start();
    double res = 0.0;
    do {
        res = timer.Elapsed();
    } while (res == 0.0);

    // One thousand timer ticks, within what each method needs.
    const double ticks = res * 1000.0;
    if (useTsc != 0)
        return MeasureWithCounter(timer, cycles, t0, Clamp(ticks, kCounterTargetMin, kCounterTargetMax));
    return MeasureWithLoop(timer, cycles, t0, res, Clamp(ticks, kLoopTargetMin, kLoopTargetMax));
}

} // namespace ravelin
