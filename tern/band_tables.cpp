/*
 * Supplies the tables for bitrates, sample rates and band edges, and computes frame sizes. Band
 * widths are summed into edges at compile time, and the assertions check that they fill 576 long
 * and 192 short lines. SampleRateIndex picks the row, so the per-rate tables must keep its order:
 * 44100, 48000, 32000.
 */
#include "band_tables.h"

namespace tern {

const int kBitratesKbps[kBitrateCount + 1] = { 0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320 };

int SampleRateIndex(int nSampleRate)
{
    switch (nSampleRate) {
    case 44100:
        return 0;
    case 48000:
        return 1;
    case 32000:
        return 2;
    default:
        return -1;
    }
}

// Index 0 means that the bitrate is not in the table, so the search starts at 1.
int BitrateIndex(int nBitrateKbps)
{
    for (int i = 1; i <= kBitrateCount; ++i)
        if (kBitratesKbps[i] == nBitrateKbps)
            return i;
    return 0;
}

namespace {

constexpr int kLongWidths[3][22] = {
    { 4, 4, 4, 4, 4, 4, 6, 6, 8, 8, 10, 12, 16, 20, 24, 28, 34, 42, 50, 54, 76, 158 },
    { 4, 4, 4, 4, 4, 4, 6, 6, 6, 8, 10, 12, 16, 18, 22, 28, 34, 40, 46, 54, 54, 192 },
    { 4, 4, 4, 4, 4, 4, 6, 6, 8, 10, 12, 16, 20, 24, 30, 38, 46, 56, 68, 84, 102, 26 },
};
constexpr int kShortWidths[3][13] = {
    { 4, 4, 4, 4, 6, 8, 10, 12, 14, 18, 22, 30, 56 },
    { 4, 4, 4, 4, 6, 6, 10, 12, 14, 16, 20, 26, 66 },
    { 4, 4, 4, 4, 6, 8, 12, 16, 20, 26, 34, 42, 12 },
};

constexpr BandLayout MakeLayout(int index)
{
    // Zeroing gives the first edge its value of 0; widths 4, 4, 4 then give edges 0, 4, 8, 12.
    BandLayout layout {};
    for (int b = 0; b < 22; ++b)
        layout.nLong[b + 1] = layout.nLong[b] + kLongWidths[index][b];
    for (int b = 0; b < 13; ++b)
        layout.nShort[b + 1] = layout.nShort[b] + kShortWidths[index][b];
    return layout;
}

constexpr BandLayout kLayouts[3] = { MakeLayout(0), MakeLayout(1), MakeLayout(2) };
static_assert(kLayouts[0].nLong[22] == 576 && kLayouts[1].nLong[22] == 576 && kLayouts[2].nLong[22] == 576);
static_assert(kLayouts[0].nShort[13] == 192 && kLayouts[1].nShort[13] == 192 && kLayouts[2].nShort[13] == 192);

} // namespace

const BandLayout& BandsFor(int nSampleRate)
{
    const int index = SampleRateIndex(nSampleRate);
    // A sample rate outside the table gets the 44100 layout.
    return kLayouts[index < 0 ? 0 : index];
}

const int kPretab[22] = { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 3, 3, 3, 2, 0 };

int FrameBytes(int nBitrateKbps, int nSampleRate, long long nFrame, bool* pbPadding)
{
    // 144 * bitrate / rate bytes per frame on average; a frame is padded when the running total
    // passes the next whole byte.
    const long long perFrame = 144000LL * nBitrateKbps;
    // Rounding down the running totals keeps the error from piling up. At 128 kbit/s and 44100 Hz
    // a frame averages 417.96 bytes: frame 0 gets 417, and frame 1 gets 835 - 417 = 418 and is
    // padded.
    const long long before = perFrame * nFrame / nSampleRate;
    const long long after = perFrame * (nFrame + 1) / nSampleRate;
    const int base = static_cast<int>(perFrame / nSampleRate);
    const int bytes = static_cast<int>(after - before);
    if (pbPadding)
        *pbPadding = bytes > base;
    return bytes;
}

} // namespace tern
