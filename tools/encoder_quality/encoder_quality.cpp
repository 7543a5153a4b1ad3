// An objective quality measure for a lossy encoder, run by hand: the decoded stream against its
// source, both 16-bit little-endian raw at one rate and channel count.
//
//   encoder-quality [--rate R] [--channels C] [--offset DB] SOURCE.raw DECODED.raw
//   encoder-quality --write-midi OUT.mid [SECONDS]
//
// Figures:
// - noise-to-mask ratio: 2048-sample Hann frames (hop 1024) of the source and of the error
//   (decoded minus source, after alignment); energies in one-Bark bands; the source's band
//   energies spread over the bands with Schroeder's spreading function; the mask lies a fixed
//   offset (default 10 dB) below that excitation and never below the threshold in quiet
//   (Terhardt's approximation, a full-scale sine taken as 96 dB SPL). A frame's NMR is the mean of
//   noise/mask over the bands, in dB; the figure is the mean over frames and channels of frames
//   whose source is above -70 dBFS. Negative: the noise lies below the mask.
// - segmental SNR: 1152-sample segments, each clamped to [-10, 60] dB, silent segments skipped.
// - bandwidth: the highest frequency at which the decoded long-term spectrum (in bins of 4 FFT
//   lines) is within 20 dB of the source's, among bins where the source is within 64 dB of its
//   strongest bin.
// The decoded stream is aligned to the source by the lag (up to 4096 samples either way) of the
// highest cross-correlation of the channel sums over two seconds from the middle.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "quality_measure.h"

namespace {

bool ReadRaw(const char* path, std::vector<std::int16_t>& samples)
{
    FILE* file = std::fopen(path, "rb");
    if (!file)
        return false;
    std::int16_t chunk[32768];
    std::size_t count;
    while ((count = std::fread(chunk, 2, 32768, file)) > 0)
        samples.insert(samples.end(), chunk, chunk + count);
    std::fclose(file);
    return true;
}

// A standard MIDI file of format 0: piano chords, bass, a string pad, a melody and drums over
// a I-V-vi-IV progression, with notes drawn from a fixed-seed generator, so that every run
// renders the same piece.
class CMidiWriter {
public:
    void Note(int tick, int length, int channel, int key, int velocity)
    {
        m_events.push_back({ tick, 1,
            { static_cast<std::uint8_t>(0x90 | channel), static_cast<std::uint8_t>(key),
                static_cast<std::uint8_t>(velocity) } });
        m_events.push_back(
            { tick + length, 0, { static_cast<std::uint8_t>(0x80 | channel), static_cast<std::uint8_t>(key), 0 } });
    }
    void Program(int channel, int program)
    {
        m_events.push_back(
            { 0, -1, { static_cast<std::uint8_t>(0xC0 | channel), static_cast<std::uint8_t>(program), 0 }, 2 });
    }
    bool Write(const char* path)
    {
        std::stable_sort(m_events.begin(), m_events.end(),
            [](const Event& a, const Event& b) { return a.tick != b.tick ? a.tick < b.tick : a.order < b.order; });
        std::vector<std::uint8_t> track = { 0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20 }; // 120 beats a minute
        int now = 0;
        for (const Event& event : m_events) {
            WriteLength(track, static_cast<std::uint32_t>(event.tick - now));
            now = event.tick;
            track.insert(track.end(), event.bytes, event.bytes + event.size);
        }
        track.insert(track.end(), { 0x00, 0xFF, 0x2F, 0x00 });
        std::vector<std::uint8_t> file = { 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0, 'M', 'T', 'r', 'k' };
        const auto size = static_cast<std::uint32_t>(track.size());
        for (int shift = 24; shift >= 0; shift -= 8)
            file.push_back(static_cast<std::uint8_t>(size >> shift));
        file.insert(file.end(), track.begin(), track.end());
        FILE* out = std::fopen(path, "wb");
        return out && std::fwrite(file.data(), 1, file.size(), out) == file.size() && std::fclose(out) == 0;
    }

private:
    struct Event {
        int tick;
        int order; // note-offs before note-ons at one tick, program changes first
        std::uint8_t bytes[3];
        int size = 3;
    };
    static void WriteLength(std::vector<std::uint8_t>& out, std::uint32_t value)
    {
        std::uint8_t bytes[5];
        int count = 0;
        do {
            bytes[count++] = static_cast<std::uint8_t>(value & 0x7F);
            value >>= 7;
        } while (value);
        while (count--)
            out.push_back(static_cast<std::uint8_t>(bytes[count] | (count ? 0x80 : 0)));
    }
    std::vector<Event> m_events;
};

int WriteMidi(const char* path, int seconds)
{
    constexpr int kBeat = 480;
    const int bars = std::max(1, seconds / 2); // 4 beats at 120 a minute: 2 s a bar
    const int roots[4] = { 48, 43, 45, 41 }; // C, G, A minor, F
    const bool minor[4] = { false, false, true, false };
    const int pentatonic[5] = { 0, 2, 4, 7, 9 };
    std::uint32_t seed = 12345;
    auto next = [&seed](int range) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>((seed >> 16) % static_cast<std::uint32_t>(range));
    };
    CMidiWriter midi;
    midi.Program(0, 0); // acoustic grand piano
    midi.Program(1, 33); // fingered bass
    midi.Program(2, 48); // string ensemble
    midi.Program(3, 73); // flute
    for (int bar = 0; bar < bars; ++bar) {
        const int tick = bar * 4 * kBeat;
        const int root = roots[bar % 4];
        const int third = minor[bar % 4] ? 3 : 4;
        for (int beat = 0; beat < 4; ++beat) {
            for (int note : { root + 12, root + 12 + third, root + 19 })
                midi.Note(tick + beat * kBeat, kBeat - 40, 0, note, 70 + next(20));
            midi.Note(tick + beat * kBeat, kBeat / 2, 1, root - 12 + (beat == 2 ? 7 : 0), 90);
            midi.Note(tick + beat * kBeat, kBeat / 8, 9, beat % 2 ? 38 : 36, 100);
            midi.Note(tick + beat * kBeat, kBeat / 8, 9, 42, 60);
            midi.Note(tick + beat * kBeat + kBeat / 2, kBeat / 8, 9, 42, 50);
        }
        if (bar % 4 == 0)
            midi.Note(tick, kBeat / 2, 9, 49, 90);
        for (int note : { root + 24, root + 24 + third, root + 31 })
            midi.Note(tick, 4 * kBeat - 20, 2, note, 55);
        for (int step = 0; step < 8; ++step) {
            if (next(4) == 0)
                continue;
            const int key = 72 + pentatonic[next(5)] + 12 * (next(3) == 0);
            midi.Note(tick + step * kBeat / 2, kBeat / 2 - 20, 3, key, 80 + next(30));
        }
    }
    if (!midi.Write(path)) {
        std::fprintf(stderr, "encoder-quality: cannot write %s\n", path);
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "--write-midi") == 0)
        return WriteMidi(argv[2], argc > 3 ? std::atoi(argv[3]) : 40);
    int rate = 44100, channels = 2;
    double offsetDb = 10.0;
    std::vector<const char*> files;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--rate") == 0 && i + 1 < argc)
            rate = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--channels") == 0 && i + 1 < argc)
            channels = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--offset") == 0 && i + 1 < argc)
            offsetDb = std::atof(argv[++i]);
        else
            files.push_back(argv[i]);
    }
    if (files.size() != 2 || rate <= 0 || channels < 1 || channels > 2) {
        std::fprintf(stderr,
            "usage: encoder-quality [--rate R] [--channels C] [--offset DB] SOURCE.raw DECODED.raw\n"
            "       encoder-quality --write-midi OUT.mid [SECONDS]\n");
        return 2;
    }
    std::vector<std::int16_t> source, decoded;
    if (!ReadRaw(files[0], source) || !ReadRaw(files[1], decoded)) {
        std::fprintf(stderr, "encoder-quality: cannot read the input files\n");
        return 1;
    }
    if (source.size() < static_cast<std::size_t>(channels * rate)
        || decoded.size() < static_cast<std::size_t>(channels * rate)) {
        std::fprintf(stderr, "encoder-quality: both inputs must hold at least one second\n");
        return 1;
    }
    const quality::Figures figures = quality::Measure(source, decoded, channels, rate, offsetDb);
    std::printf("nmr %.2f dB  segsnr %.2f dB  bandwidth %.0f Hz  lag %d  frames %d\n", figures.nmrDb,
        figures.segmentalSnrDb, figures.bandwidthHz, figures.lag, figures.frames);
    return 0;
}
