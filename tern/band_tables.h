// Frame sizes and scale-factor bands of MPEG-1 Layer III.
#pragma once

namespace tern {

constexpr int kBitrateCount = 14;
// Bitrate index 1..14 in kbps.
extern const int kBitratesKbps[kBitrateCount + 1];

// Index of a sample rate in the header (0 44.1 kHz, 1 48 kHz, 2 32 kHz), -1 if not MPEG-1.
int SampleRateIndex(int nSampleRate);
// Bitrate index for the header, 0 if the rate is not in the table.
int BitrateIndex(int nBitrateKbps);

struct BandLayout {
    int nLong[23]; // line where long band b starts; nLong[22] = 576
    int nShort[14]; // line within one window where short band b starts; nShort[13] = 192
};
const BandLayout& BandsFor(int nSampleRate);

extern const int kPretab[22];

// Bytes of frame `nFrame` (0-based) of a stream: the padding follows the exact average.
int FrameBytes(int nBitrateKbps, int nSampleRate, long long nFrame, bool* pbPadding);

} // namespace tern
