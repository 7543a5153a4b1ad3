// Decoding and checking the engine's streams with the system's decoders, and walking their
// frame headers.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "run_process.h"

namespace tern_test {

// Puts the bytes in a file for as long as the object lives, so it must stay in scope until the
// program reading the file has finished.
struct CScratchFile {
    explicit CScratchFile(const std::vector<std::uint8_t>& bytes)
    {
        char name[] = "/tmp/tern_test_XXXXXX.mp3";
        // The 4 is the length of ".mp3": mkstemps fills in the X's before that suffix and creates
        // the file under the resulting unique name.
        const int fd = mkstemps(name, 4);
        if (fd >= 0) {
            bWritten = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
            close(fd);
            // Set even after a short write, so the destructor still removes the file.
            strPath = name;
        }
    }
    ~CScratchFile()
    {
        if (!strPath.empty())
            unlink(strPath.c_str());
    }
    std::string strPath;
    bool bWritten = false;
};

// ffmpeg's strict checks: what it prints is what it found wrong.
inline std::string FfmpegErrors(const std::vector<std::uint8_t>& mp3)
{
    CScratchFile file(mp3);
    // Any text counts as an error to callers, who compare with the empty string.
    if (!file.bWritten)
        return "not written";
    const auto run = lumo_test::RunProcess({ "ffmpeg", "-nostdin", "-v", "error", "-err_detect",
        "crccheck+bitstream+buffer", "-i", file.strPath, "-f", "null", "-" });
    // A failure without a message must not look like a clean stream.
    if (run.nExitCode != 0 && run.strErr.empty())
        return "ffmpeg failed";
    return run.strErr;
}

// Decoded 16-bit samples at the stream's own rate, interleaved by `channels`.
inline std::vector<short> Decode(const std::vector<std::uint8_t>& mp3, int channels)
{
    CScratchFile file(mp3);
    const auto run = lumo_test::RunProcess({ "ffmpeg", "-nostdin", "-v", "error", "-i", file.strPath, "-f", "s16le",
        "-acodec", "pcm_s16le", "-ac", std::to_string(channels), "-" });
    // Division drops an odd last byte. No output gives an empty vector, and the exit code is not
    // looked at. The copy below expects a little-endian host, as the samples arrive as s16le.
    std::vector<short> samples(run.strOut.size() / sizeof(short));
    std::memcpy(samples.data(), run.strOut.data(), samples.size() * sizeof(short));
    return samples;
}

// Values as they stand in the header, so nMode 3 is mono. nBytes covers the whole frame, and
// nMainDataBegin is how many bytes back its main data starts.
struct FrameHeader {
    std::size_t nOffset = 0;
    int nBytes = 0;
    int nBitrateIndex = 0;
    int nRateIndex = 0;
    int nMode = 0;
    int nModeExtension = 0;
    int nMainDataBegin = 0;
};

// Walks the frames by their headers; stops at the first byte that is not a frame start.
inline std::vector<FrameHeader> Frames(const std::vector<std::uint8_t>& mp3, std::size_t* pEnd = nullptr)
{
    static const int kKbps[15] = { 0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320 };
    static const int kRates[3] = { 44100, 48000, 32000 };
    std::vector<FrameHeader> frames;
    std::size_t at = 0;
    // Matches the sync bits, MPEG-1 and Layer III; the masked lowest bit is the protection flag,
    // so 0xfa and 0xfb both pass.
    while (at + 4 <= mp3.size() && mp3[at] == 0xff && (mp3[at + 1] & 0xfe) == 0xfa) {
        FrameHeader header;
        header.nOffset = at;
        header.nBitrateIndex = mp3[at + 2] >> 4;
        header.nRateIndex = (mp3[at + 2] >> 2) & 3;
        const int padding = (mp3[at + 2] >> 1) & 1;
        header.nMode = mp3[at + 3] >> 6;
        header.nModeExtension = (mp3[at + 3] >> 4) & 3;
        // Indices 15 and 3 lie outside the tables, and index 0 would give a length of 0 and stall
        // the walk.
        if (header.nBitrateIndex == 0 || header.nBitrateIndex == 15 || header.nRateIndex == 3)
            break;
        // 128 kbps at 44100 Hz gives 18432000 / 44100 = 417 bytes, or 418 with padding.
        header.nBytes = 144000 * kKbps[header.nBitrateIndex] / kRates[header.nRateIndex] + padding;
        if (at + 6 <= mp3.size())
            header.nMainDataBegin = (mp3[at + 4] << 1) | (mp3[at + 5] >> 7);
        frames.push_back(header);
        at += static_cast<std::size_t>(header.nBytes);
    }
    // A cut-off last frame leaves this beyond the stream's size, so comparing the two reveals it.
    if (pEnd)
        *pEnd = at;
    return frames;
}

struct SideInfo {
    int nScfsi[2] = {}; // per channel, the four groups' bits
    int nBlockType[2][2] = {}; // [granule][channel]: 0 long, 1 start, 2 short, 3 stop
    int nScalefacCompress[2][2] = {};
    bool bPreflag[2][2] = {};
};

// The side information of an MPEG-1 frame.
inline SideInfo ReadSideInfo(const std::vector<std::uint8_t>& mp3, const FrameHeader& header)
{
    const int channels = header.nMode == 3 ? 1 : 2;
    // Side information starts right after the 4 header bytes. Reads are not bounded, so the frame
    // must hold all of it: 32 bytes, or 17 for mono.
    std::size_t bit = (header.nOffset + 4) * 8;
    const auto read = [&](int count) {
        int value = 0;
        for (int i = 0; i < count; ++i, ++bit)
            value = (value << 1) | ((mp3[bit / 8] >> (7 - bit % 8)) & 1);
        return value;
    };
    SideInfo info;
    // Skips main_data_begin (9 bits) and the private bits, 5 for mono and 3 otherwise.
    read(9 + (channels == 1 ? 5 : 3));
    for (int ch = 0; ch < channels; ++ch)
        info.nScfsi[ch] = read(4);
    for (int gr = 0; gr < 2; ++gr)
        for (int ch = 0; ch < channels; ++ch) {
            read(12 + 9 + 8);
            info.nScalefacCompress[gr][ch] = read(4);
            // Both branches consume 22 bits, 2 + 1 + 10 + 9 or 15 + 7, so the fields after them
            // line up. Without window switching the block type stays 0, long.
            if (read(1)) {
                info.nBlockType[gr][ch] = read(2);
                read(1 + 10 + 9);
            } else {
                read(15 + 7);
            }
            info.bPreflag[gr][ch] = read(1) != 0;
            read(2);
        }
    return info;
}

} // namespace tern_test
