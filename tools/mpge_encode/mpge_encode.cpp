// Encodes a 16-bit raw file through any MPGE encoder library and prints its speed, for measuring
// an engine by hand against another one on the same input.
//
//   mpge-encode --library X.so [--psy on|off] [--units none|all|mmx,sse,sse2,3dnow,e3dnow]
//               [--threads N] [--bitrate K] [--mode stereo|joint|mono] [--rate R]
//               [--channels C] [--header 0|2] IN.raw OUT.mp3
//   mpge-encode --write-noise SECONDS OUT.raw     the benchmark's own noise, 44.1 kHz stereo
//
// The input is read into memory and the output kept in memory, so the timed interval (from
// MPGE_detectConfigure's return to MPGE_closeCoder's) holds the encoder's work alone.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/sound_source.h"
#include "encoder/encoder_lib.h"

namespace {

// Runs one encoding pass through a library bound at run time and reports its speed. The whole
// input is loaded into s_input; the encoder pulls it through ReadInput and hands its result to
// KeepOutput, which collects it in s_output. The two callbacks receive just a buffer and a length,
// so the data and the read position are shared as statics. The pass has a fixed order: initialise,
// configure, detect, process frames until a non-zero return, close, end. The output file is
// written after that, outside the timed interval.
struct Options {
    std::string library;
    bool bPsycho = true;
    std::string units = "all";
    int nThreads = 1;
    int nBitrate = 128;
    int nMode = 2; // 1 stereo, 2 joint stereo, 3 mono
    int nRate = 44100;
    int nChannels = 2;
    int nHeader = 2;
    std::string input;
    std::string output;
};

std::vector<unsigned char> s_input;
// Moves forward only and is not reset, so one process can feed the input to one pass.
std::size_t s_position = 0;
std::vector<unsigned char> s_output;

// Returns 0 while there is data and 1 once the input is used up. A short last block still counts
// as data: with 1000 bytes left and 4608 asked for, it copies 1000, clears the other 3608 and
// returns 0, and the next call returns 1.
std::int32_t ReadInput(void* buffer, std::uint32_t length)
{
    if (s_position >= s_input.size())
        return 1;
    const std::size_t count = std::min<std::size_t>(length, s_input.size() - s_position);
    std::memcpy(buffer, s_input.data() + s_position, count);
    // Without this the encoder would take whatever the buffer held before as samples; zeros are
    // silence in signed 16-bit audio.
    if (count < length)
        std::memset(static_cast<unsigned char*>(buffer) + count, 0, length - count);
    s_position += count;
    return 0;
}

// Appends, so the stream is the blocks in the order the encoder delivers them. The bytes are
// copied here, so the encoder's buffer need not outlive the call.
std::int32_t KeepOutput(void* data, std::uint32_t length)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    s_output.insert(s_output.end(), bytes, bytes + length);
    return 0;
}

// Does not return, which lets callers carry on without an error path of their own. Exit code 2
// marks a wrong command line; failures while working give 1.
[[noreturn]] void Usage(const char* why)
{
    std::fprintf(stderr,
        "mpge-encode: %s\n"
        "usage: mpge-encode --library X.so [--psy on|off] [--units none|all|LIST] [--threads N]\n"
        "                   [--bitrate K] [--mode stereo|joint|mono] [--rate R] [--channels C]\n"
        "                   [--header 0|2] IN.raw OUT.mp3\n"
        "       mpge-encode --write-noise SECONDS OUT.raw\n",
        why);
    std::exit(2);
}

// Builds the noise in memory and writes it in one go. A second takes 44100 * 4 = 176400 bytes, two
// channels of two bytes each.
int WriteNoise(const char* secondsText, const char* path)
{
    const int seconds = std::atoi(secondsText);
    if (seconds <= 0)
        Usage("--write-noise needs a number of seconds");
    std::vector<unsigned char> noise(static_cast<std::size_t>(seconds) * 44100 * 4);
    // The generator keeps its state between blocks, so it is reset once before the loop and not
    // per block.
    ravelin::ResetNoiseSeed();
    for (std::size_t at = 0; at < noise.size(); at += ravelin::kNoiseBlockBytes) {
        // The total need not be a multiple of the block size; the last block is cut to what
        // remains so that the fill stays inside the vector.
        const auto length
            = static_cast<std::uint32_t>(std::min<std::size_t>(ravelin::kNoiseBlockBytes, noise.size() - at));
        ravelin::FillNoise(noise.data() + at, length);
    }
    FILE* file = std::fopen(path, "wb");
    // The result of closing counts too, since buffered bytes may reach the disk only then and a
    // full disk can show up that late.
    if (!file || std::fwrite(noise.data(), 1, noise.size(), file) != noise.size() || std::fclose(file) != 0) {
        std::fprintf(stderr, "mpge-encode: cannot write %s\n", path);
        return 1;
    }
    return 0;
}

// Options and file names may come in any order, and a repeated option overrides the earlier one.
// The first file name is the input, the second the output.
Options Parse(int argc, char** argv)
{
    Options options;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Advances the loop's own index, so the value is consumed with its option and is not read
        // again as an option or a file name.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                Usage(("missing value after " + arg).c_str());
            return argv[++i];
        };
        if (arg == "--library")
            options.library = value();
        else if (arg == "--psy")
            options.bPsycho = value() != "off";
        else if (arg == "--units")
            options.units = value();
        else if (arg == "--threads")
            options.nThreads = std::atoi(value().c_str());
        else if (arg == "--bitrate")
            options.nBitrate = std::atoi(value().c_str());
        else if (arg == "--mode") {
            const std::string mode = value();
            // An unknown word becomes 0, which is no valid mode, and the next line rejects it.
            options.nMode = mode == "stereo" ? 1 : mode == "mono" ? 3 : mode == "joint" ? 2 : 0;
            if (options.nMode == 0)
                Usage("--mode is stereo, joint or mono");
        } else if (arg == "--rate")
            options.nRate = std::atoi(value().c_str());
        else if (arg == "--channels")
            options.nChannels = std::atoi(value().c_str());
        else if (arg == "--header")
            options.nHeader = std::atoi(value().c_str());
        else if (!arg.empty() && arg[0] == '-')
            Usage(("unknown option " + arg).c_str());
        else
            files.push_back(arg);
    }
    if (options.library.empty())
        Usage("--library is required");
    if (files.size() != 2)
        Usage("give IN.raw and OUT.mp3");
    options.input = files[0];
    options.output = files[1];
    return options;
}

// Both the list and the name are wrapped in commas so that only whole names match: "sse" is not
// found in ",sse2,". The word "none" needs no case of its own, because it equals no unit's name.
bool Allows(const std::string& units, const char* name)
{
    if (units == "all")
        return true;
    const std::string list = "," + units + ",";
    return list.find(std::string(",") + name + ",") != std::string::npos;
}

// Appends to the vector, so the caller passes an empty one. An empty file succeeds and leaves it
// empty.
bool ReadFile(const std::string& path, std::vector<unsigned char>& bytes)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    unsigned char chunk[65536];
    std::size_t count;
    while ((count = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + count);
    std::fclose(file);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // Handled before Parse, which would reject --write-noise as an unknown option.
    if (argc == 4 && std::strcmp(argv[1], "--write-noise") == 0)
        return WriteNoise(argv[2], argv[3]);
    const Options options = Parse(argc, argv);
    if (!ReadFile(options.input, s_input)) {
        std::fprintf(stderr, "mpge-encode: cannot read %s\n", options.input.c_str());
        return 1;
    }
    ravelin::CEncoderLib lib;
    if (lib.Load(options.library) != 0) {
        std::fprintf(stderr, "mpge-encode: cannot bind %s\n", options.library.c_str());
        return 1;
    }
    std::uint32_t offered = 0;
    lib.m_pfnGetUnitStates(&offered);
    // Keeps the vector from growing while the clock runs. For 44.1 kHz stereo a quarter of the
    // input allows 44100 bytes a second, or 352.8 kbps, above the 320 kbps that MPEG-1 Layer III
    // reaches.
    s_output.reserve(s_input.size() / 4);

    MPGE_InputDescription description { &ReadInput, static_cast<std::int32_t>(s_input.size()), 16, options.nRate,
        options.nChannels };
    if (lib.m_pfnInitializeWork() != 0) {
        std::fprintf(stderr, "mpge-encode: the library refused to start a pass\n");
        return 1;
    }
    lib.m_pfnSetConfigure(MPGE_CONFIG_24, options.nHeader, nullptr);
    lib.m_pfnSetConfigure(MPGE_CONFIG_INPUT, 0, &description);
    // All pointer settings go through the same void* parameter, so the function's address has to
    // be cast.
    lib.m_pfnSetConfigure(MPGE_CONFIG_OUTPUT, 0, reinterpret_cast<void*>(&KeepOutput));
    lib.m_pfnSetConfigure(MPGE_CONFIG_3, options.nMode, nullptr);
    lib.m_pfnSetConfigure(MPGE_CONFIG_BITRATE, options.nBitrate, nullptr);
    lib.m_pfnSetConfigure(MPGE_CONFIG_MMX, Allows(options.units, "mmx"), nullptr);
    lib.m_pfnSetConfigure(MPGE_CONFIG_SSE, Allows(options.units, "sse"), nullptr);
    lib.m_pfnSetConfigure(MPGE_CONFIG_SSE2, Allows(options.units, "sse2"), nullptr);
    lib.m_pfnSetConfigure(MPGE_CONFIG_3DNOW, Allows(options.units, "3dnow"), nullptr);
    lib.m_pfnSetConfigure(MPGE_CONFIG_E3DNOW, Allows(options.units, "e3dnow"), nullptr);
    lib.m_pfnSetConfigure(MPGE_CONFIG_PSYCHO, options.bPsycho ? 1 : 0, nullptr);
    lib.m_pfnSetConfigure(MPGE_CONFIG_CPU_COUNT, options.nThreads, nullptr);
    // Settings are accepted or refused here as a whole. On refusal the pass has already been
    // initialised, so it is ended before leaving.
    if (lib.m_pfnDetectConfigure() != 0) {
        lib.m_pfnEndCoder();
        std::fprintf(stderr, "mpge-encode: the library refused these settings\n");
        return 1;
    }
    const auto start = std::chrono::steady_clock::now();
    while (lib.m_pfnProcessFrame() == 0) { }
    lib.m_pfnCloseCoder();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    lib.m_pfnEndCoder();

    FILE* file = std::fopen(options.output.c_str(), "wb");
    if (!file || std::fwrite(s_output.data(), 1, s_output.size(), file) != s_output.size() || std::fclose(file) != 0) {
        std::fprintf(stderr, "mpge-encode: cannot write %s\n", options.output.c_str());
        return 1;
    }
    // Bytes over bytes per second: 10584000 bytes of 44.1 kHz stereo are 60 s, and encoding them
    // in 0.5 s prints 120x.
    const double audio = static_cast<double>(s_input.size()) / (2.0 * options.nChannels * options.nRate);
    std::printf("speed %.2fx real time (%.3f s for %.1f s of audio), %zu bytes, units offered 0x%02x\n",
        audio / seconds, seconds, audio, s_output.size(), offered);
    return 0;
}
