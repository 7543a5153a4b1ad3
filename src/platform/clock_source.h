#pragma once
#include <cstdint>

namespace ravelin {

// The four clocks the interval timer can read. Tests drive a fake one.
class IClockSource {
public:
    virtual ~IClockSource() = default;
    // Method 0: a high-resolution counter and its rate in counts per second.
    virtual std::uint64_t PerformanceCounter() = 0;
    virtual std::uint64_t PerformanceFrequency() = 0;
    // Method 1: milliseconds, wrapping at 2^32.
    virtual std::uint32_t MultimediaMilliseconds() = 0;
    // Method 2: milliseconds at the kernel tick's resolution, wrapping at 2^32.
    virtual std::uint32_t TickMilliseconds() = 0;
    // Method 3: elapsed time since the process started, 1000 ticks per second.
    virtual std::int32_t ProcessClockTicks() = 0;
};

// CLOCK_MONOTONIC_RAW, CLOCK_MONOTONIC, CLOCK_MONOTONIC_COARSE and times().
IClockSource& SystemClockSource();

// Blocks the calling thread for about the given number of milliseconds.
void SleepMilliseconds(unsigned milliseconds);

} // namespace ravelin
