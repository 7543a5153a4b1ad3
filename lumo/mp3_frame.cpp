/*
 * Reads layer III frame headers to find frame lengths, and builds the Info frame that can lead a
 * stream. ReadHeader rejects what the length formula cannot handle, and LengthOf serves both
 * FrameLength and BuildInfoFrame. The Info frame is therefore sized by the same rule that is used
 * to cut LAME's output.
 */
#include "mp3_frame.h"

#include <algorithm>
#include <cstring>

namespace lumo {
namespace {

// Indexed by the header's four-bit field, in kbps; index 9 is 128. Entries 0 and 15 carry no
// usable bitrate, and ReadHeader refuses them.
constexpr int kMpeg1Bitrates[16] = { 0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0 };
constexpr int kMpeg2Bitrates[16] = { 0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0 };
constexpr int kMpeg1Rates[4] = { 44100, 48000, 32000, 0 };

struct CHeaderFields {
    int nVersionBits = 0; // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
    int nBitrateIndex = 0;
    int nSampleRate = 0;
    int nPadding = 0;
    bool bMono = false;
};

std::optional<CHeaderFields> ReadHeader(std::span<const std::uint8_t> data)
{
    // A frame starts with eleven set bits. Fewer than four bytes also count as no header.
    if (data.size() < 4 || data[0] != 0xFF || (data[1] & 0xE0) != 0xE0)
        return std::nullopt;
    CHeaderFields fields;
    fields.nVersionBits = (data[1] >> 3) & 3;
    const int layer = (data[1] >> 1) & 3;
    fields.nBitrateIndex = data[2] >> 4;
    const int rateIndex = (data[2] >> 2) & 3;
    // Version 1 and rate index 3 are reserved values, and layer bits of 1 mean layer III. Refusing
    // rate index 3 also keeps a zero sample rate out of LengthOf's division.
    if (fields.nVersionBits == 1 || layer != 1 || fields.nBitrateIndex == 0 || fields.nBitrateIndex == 15
        || rateIndex == 3)
        return std::nullopt;
    const int shift = fields.nVersionBits == 3 ? 0 : (fields.nVersionBits == 2 ? 1 : 2);
    // The lower versions halve or quarter the MPEG-1 rate: 44100 becomes 22050 or 11025.
    fields.nSampleRate = kMpeg1Rates[rateIndex] >> shift;
    fields.nPadding = (data[2] >> 1) & 1;
    fields.bMono = (data[3] >> 6) == 3;
    return fields;
}

int BitrateOf(const CHeaderFields& fields)
{
    return (fields.nVersionBits == 3 ? kMpeg1Bitrates : kMpeg2Bitrates)[fields.nBitrateIndex];
}

// The factor is the samples per frame divided by 8 bits: 1152 / 8 = 144, or 576 / 8 = 72. At 128
// kbps and 44100 Hz the division gives 417 bytes, and the padding slot makes it 418.
std::size_t LengthOf(const CHeaderFields& fields, int padding)
{
    const int slotsPerSecond = fields.nVersionBits == 3 ? 144 : 72;
    return static_cast<std::size_t>(slotsPerSecond * BitrateOf(fields) * 1000 / fields.nSampleRate + padding);
}

std::size_t SideInfoLength(const CHeaderFields& fields)
{
    if (fields.nVersionBits == 3)
        return fields.bMono ? 17 : 32;
    return fields.bMono ? 9 : 17;
}

void PutBig32(std::uint8_t* out, std::uint32_t value)
{
    out[0] = static_cast<std::uint8_t>(value >> 24);
    out[1] = static_cast<std::uint8_t>(value >> 16);
    out[2] = static_cast<std::uint8_t>(value >> 8);
    out[3] = static_cast<std::uint8_t>(value);
}

} // namespace

std::size_t FrameLength(std::span<const std::uint8_t> data)
{
    const auto fields = ReadHeader(data);
    return fields ? LengthOf(*fields, fields->nPadding) : 0;
}

std::uint16_t TagCrc(std::span<const std::uint8_t> data)
{
    std::uint16_t crc = 0;
    for (const std::uint8_t byte : data) {
        crc ^= byte;
        // Takes the low bit first, so the constant is 0x8005 with its bits reversed.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001) : static_cast<std::uint16_t>(crc >> 1);
    }
    return crc;
}

std::vector<std::uint8_t> BuildInfoFrame(std::span<const std::uint8_t> firstHeader, const CInfoTagFacts& facts)
{
    auto fields = ReadHeader(firstHeader);
    if (!fields)
        return {};
    // Xing fields (up to 8 bytes here) and the LAME extension (36 bytes) after the side info.
    const std::size_t tagOffset = 4 + SideInfoLength(*fields);
    const std::size_t needed = tagOffset + 8 + 4 + 36;
    // Low bitrates give frames too small for the tag; the Info frame may use its own bitrate.
    while (LengthOf(*fields, 0) < needed && fields->nBitrateIndex < 14)
        ++fields->nBitrateIndex;
    if (LengthOf(*fields, 0) < needed)
        return {};

    std::vector<std::uint8_t> frame(LengthOf(*fields, 0), 0);
    std::copy_n(firstHeader.begin(), 4, frame.begin());
    // Keeps the sample rate bits and clears the padding bit, to match the length computed with
    // padding 0.
    frame[2] = static_cast<std::uint8_t>((fields->nBitrateIndex << 4) | (firstHeader[2] & 0x0C));
    // With protection on, a two-byte CRC would follow the header and shift the side info, and
    // tagOffset would be wrong.
    frame[1] |= 1; // no CRC protection in the Info frame

    std::uint8_t* tag = frame.data() + tagOffset;
    std::memcpy(tag, "Info", 4);
    std::size_t at = 4;
    // The flag tells a decoder whether a frame count follows; without one, the later fields start
    // four bytes earlier.
    PutBig32(tag + at, facts.nFrames ? 1u : 0u);
    at += 4;
    if (facts.nFrames) {
        PutBig32(tag + at, *facts.nFrames);
        at += 4;
    }
    std::string encoder = facts.strEncoder;
    // Pads or cuts the name to nine characters, so the copy below never reads past it.
    encoder.resize(9, ' ');
    std::memcpy(tag + at, encoder.data(), 9);
    at += 9;
    tag[at++] = 0x01; // tag revision 0, constant bitrate
    // Skipped fields stay zero because the frame was created zero-filled.
    at += 1; // lowpass: not recorded
    at += 4 + 2 + 2; // peak and the two ReplayGain fields: not analysed
    at += 1; // encoding flags and ATH type
    // The field is one byte, so 320 kbps is recorded as 255.
    tag[at++] = static_cast<std::uint8_t>(std::min(facts.nBitrate, 255));
    const std::uint32_t padding = facts.nFrames ? static_cast<std::uint32_t>(facts.nPadding) & 0xFFF : 0;
    // Two 12-bit values share three bytes: delay 576 (0x240) and padding 1404 (0x57C) give 24 05
    // 7C.
    const std::uint32_t delays = (static_cast<std::uint32_t>(facts.nEncoderDelay & 0xFFF) << 12) | padding;
    tag[at++] = static_cast<std::uint8_t>(delays >> 16);
    tag[at++] = static_cast<std::uint8_t>(delays >> 8);
    tag[at++] = static_cast<std::uint8_t>(delays);
    at += 1 + 1 + 2; // misc, MP3 gain, preset and surround
    at += 4 + 2; // music length and music CRC: unknown while streaming
    const std::size_t crcAt = tagOffset + at;
    // Covers the frame from its first byte up to the CRC field, so it must be computed after the
    // other fields are written.
    const std::uint16_t crc = TagCrc(std::span<const std::uint8_t>(frame.data(), crcAt));
    frame[crcAt] = static_cast<std::uint8_t>(crc >> 8);
    frame[crcAt + 1] = static_cast<std::uint8_t>(crc);
    return frame;
}

} // namespace lumo
