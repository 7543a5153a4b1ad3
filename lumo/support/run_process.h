#pragma once
#include <string>
#include <vector>

namespace lumo_test {

struct CProcessResult {
    int nExitCode = -1;
    std::string strOut;
    std::string strErr;
};

// Runs a program with a fixed argument list (no shell), extra NAME=VALUE environment entries
// added to the test's own, and collects both output streams.
CProcessResult RunProcess(
    const std::vector<std::string>& arguments, const std::vector<std::string>& extraEnvironment = {});

// Decodes an MP3 file to interleaved 16-bit stereo at 44.1 kHz with ffmpeg.
struct CDecoded {
    bool bOk = false;
    std::string strErrors;
    std::vector<short> vSamples;
    std::size_t Frames() const { return vSamples.size() / 2; }
};
CDecoded DecodeMp3(const std::vector<unsigned char>& mp3);

} // namespace lumo_test
