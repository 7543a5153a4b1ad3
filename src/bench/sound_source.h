#pragma once
#include <cstdint>

#include "timing/interval_timer.h"

namespace ravelin {

// The synthetic sound source: 16-bit stereo noise fed through the input callbacks, and the
// capture and comparison of one output block. Its state is process-wide and unguarded; only the
// benchmark worker (and the library's callbacks on that thread) use it.

inline constexpr std::uint32_t kNoiseBlockBytes = 4608;
inline constexpr std::uint32_t kNoiseBlockCount = 16;
inline constexpr std::uint32_t kVerifyBufferBytes = 8000;

enum : int {
    kVerifyCapture = 0,
    kVerifyCaptured = 1,
    kVerifyCompare = 2,
    kVerifyCompared = 3,
};

void ResetNoiseSeed();
// Advances the generator; a 31-bit value.
std::uint32_t NextNoise();
// Builds the noise table on first use, then copies at most one block of noise.
void FillNoise(void* destination, std::uint32_t length);

// Input callbacks: ReadNoise never ends; ReadNoiseTimed ends once the input clock has passed the
// limit of StartInputClock.
std::int32_t ReadNoise(void* buffer, std::uint32_t length);
std::int32_t ReadNoiseTimed(void* buffer, std::uint32_t length);
// limit in seconds; negative: no limit. Clears the byte count and starts the input clock.
void StartInputClock(double limit);
// Either pointer may be null.
void GetInputStats(double* bytes, double* seconds);
// Whether ReadNoiseTimed has reported the end of the input since StartInputClock.
bool HasInputEnded();

// Output callbacks.
std::int32_t DiscardOutput(void* data, std::uint32_t length);
std::int32_t VerifyOutput(void* data, std::uint32_t length);
void SetVerifyState(int state);
int GetVerifyState();
int GetVerifyResult();

// The input clock is g_sharedTimer. A test that drives time puts a timer on a fake clock in
// its place for the lifetime of this object; only one may exist at a time, and no run may be
// active while it is created or destroyed.
class CInputClockOverride {
public:
    explicit CInputClockOverride(CIntervalTimer& timer);
    ~CInputClockOverride();
    CInputClockOverride(const CInputClockOverride&) = delete;
    CInputClockOverride& operator=(const CInputClockOverride&) = delete;
};

} // namespace ravelin
