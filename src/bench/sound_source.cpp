/*
 * Feeds pseudo-random noise to an encoder's input callbacks and discards or compares what its
 * output callbacks receive. The noise table is filled once from the generator; after that each
 * read copies one block, chosen by a further draw. A timed read depends on StartInputClock having
 * set the limit and started the clock. A comparison takes two rounds: capture state and one
 * output, then compare state and another output.
 */
#include "bench/sound_source.h"

#include <algorithm>
#include <cstring>

namespace ravelin {
namespace {

constexpr std::uint32_t kSamplesPerBlock = kNoiseBlockBytes / 2;

std::int16_t s_noiseTable[kNoiseBlockCount][kSamplesPerBlock];
std::int32_t s_bNoiseDirty = 1;
std::uint32_t s_nNoiseSeed = 0;
double s_dInputBytes = 0.0;
double s_dInputLimit = -1.0;
bool s_bInputEnded = false;
unsigned char s_verifyBuffer[kVerifyBufferBytes];
std::int32_t s_nVerifyState = kVerifyCapture;
std::int32_t s_bVerifyMatch = 0;
// Input time is read through this pointer, so that CInputClockOverride can swap the timer without
// touching the callbacks.
CIntervalTimer* s_pInputClock = &g_sharedTimer;

void BuildNoiseTable()
{
    for (std::uint32_t k = 0; k < kNoiseBlockCount; ++k) {
        // The amplitude grows with the block: block 0 spans -8192 to 8191, and block 15, with a
        // range of 39424, spans -19712 to 19711, which still fits 16 bits.
        const std::uint32_t range = 16384 + 1536 * k;
        const std::int32_t half = static_cast<std::int32_t>(range / 2);
        for (std::uint32_t i = 0; i < kSamplesPerBlock; ++i)
            s_noiseTable[k][i] = static_cast<std::int16_t>(static_cast<std::int32_t>(NextNoise() % range) - half);
    }
    s_bNoiseDirty = 0;
}

} // namespace

// Affects later draws only; a table already built keeps its samples.
void ResetNoiseSeed()
{
    s_nNoiseSeed = 0;
}

std::uint32_t NextNoise()
{
    // Relies on unsigned wrap-around modulo 2^32. The seed keeps its top bit; only the returned
    // value loses it.
    s_nNoiseSeed = s_nNoiseSeed * 847521873u + 12398321u;
    return s_nNoiseSeed & 0x7FFFFFFFu;
}

void FillNoise(void* destination, std::uint32_t length)
{
    if (s_bNoiseDirty)
        BuildNoiseTable();
    // Whatever the buffer holds beyond one block is left untouched.
    const std::uint32_t n = std::min(length, kNoiseBlockBytes);
    if (destination == nullptr || n == 0)
        return;
    // Four bits give 0 to 15, matching kNoiseBlockCount; the mask must change with that count.
    const std::uint32_t block = NextNoise() & 0xF;
    std::memcpy(destination, s_noiseTable[block], n);
}

std::int32_t ReadNoise(void* buffer, std::uint32_t length)
{
    FillNoise(buffer, length);
    return 0;
}

std::int32_t ReadNoiseTimed(void* buffer, std::uint32_t length)
{
    FillNoise(buffer, length);
    // The byte count is still 0 at the first read after StartInputClock, so that read succeeds
    // even with a limit of 0. The read that reports the end is not counted.
    if (s_dInputBytes > 0.0 && s_dInputLimit >= 0.0 && s_pInputClock->Elapsed() >= s_dInputLimit) {
        s_bInputEnded = true;
        return 1;
    }
    // The requested length counts, not the at most one block written.
    s_dInputBytes += length;
    return 0;
}

void StartInputClock(double limit)
{
    s_dInputLimit = limit;
    s_dInputBytes = 0.0;
    s_bInputEnded = false;
    s_pInputClock->Start();
}

void GetInputStats(double* bytes, double* seconds)
{
    if (bytes)
        *bytes = s_dInputBytes;
    if (seconds)
        *seconds = s_pInputClock->Elapsed();
}

bool HasInputEnded()
{
    return s_bInputEnded;
}

std::int32_t DiscardOutput(void*, std::uint32_t)
{
    return 0;
}

std::int32_t VerifyOutput(void* data, std::uint32_t length)
{
    const std::uint32_t n = std::min(length, kVerifyBufferBytes);
    if (data == nullptr || n == 0)
        return 0;
    // Each state takes one block and moves on, so further blocks are ignored until SetVerifyState
    // is called again.
    if (s_nVerifyState == kVerifyCapture) {
        std::memcpy(s_verifyBuffer, data, n);
        s_nVerifyState = kVerifyCaptured;
    } else if (s_nVerifyState == kVerifyCompare) {
        // Whole 16-bit words only: an odd last byte is not compared.
        s_bVerifyMatch = std::memcmp(s_verifyBuffer, data, (n / 2) * 2) == 0 ? 1 : 0;
        s_nVerifyState = kVerifyCompared;
    }
    return 0;
}

void SetVerifyState(int state)
{
    s_nVerifyState = state;
    // Without this, a comparison that receives no block would report the previous match.
    s_bVerifyMatch = 0;
}

int GetVerifyState()
{
    return s_nVerifyState;
}

int GetVerifyResult()
{
    return s_bVerifyMatch;
}

CInputClockOverride::CInputClockOverride(CIntervalTimer& timer)
{
    s_pInputClock = &timer;
}

CInputClockOverride::~CInputClockOverride()
{
    // Returns to the shared timer, not to the one in place before, so overrides cannot be nested.
    s_pInputClock = &g_sharedTimer;
}

} // namespace ravelin
