#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace lumo {

// The length in bytes of the MPEG audio layer III frame whose header starts the data, or 0 when
// the data does not start with a valid layer III header.
std::size_t FrameLength(std::span<const std::uint8_t> data);

// An Info frame (LAME's header frame for constant bitrate) shaped after the stream's first frame
// header. It carries LAME's encoder delay so that decoders drop it; the frame count and the end
// padding are only written when the stream's length is known before it starts.
struct CInfoTagFacts {
    std::string strEncoder; // nine characters, "LAME3.100"
    std::int32_t nBitrate = 0; // kbps
    std::int32_t nEncoderDelay = 0; // samples
    std::optional<std::uint32_t> nFrames; // audio frames after the Info frame
    std::int32_t nPadding = 0; // samples at the end, with nFrames only
};
std::vector<std::uint8_t> BuildInfoFrame(std::span<const std::uint8_t> firstHeader, const CInfoTagFacts& facts);

// CRC-16 as the LAME tag uses it (polynomial 0x8005, reflected, initial value 0).
std::uint16_t TagCrc(std::span<const std::uint8_t> data);

} // namespace lumo
