// The figures of encoder-quality; see quality_measure.h.
#include "quality_measure.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <vector>

namespace quality {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kFrame = 2048;
constexpr int kHop = 1024;
constexpr int kBarkBands = 25;

using Complex = std::complex<double>;

// In-place forward radix-2 transform without scaling. The length must be a power of two, because
// both the index reversal and the doubling of the block length rely on it.
void Fft(std::vector<Complex>& data)
{
    const std::size_t n = data.size();
    // Here j counts in bit-reversed order beside i: the inner loop carries from the top bit
    // downwards. With n = 8, i = 1, 2, 3 gives j = 4, 2, 6.
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        // Swapping only when i < j exchanges each pair once; without the test the second visit
        // would undo the first.
        if (i < j)
            std::swap(data[i], data[j]);
    }
    for (std::size_t length = 2; length <= n; length <<= 1) {
        const double angle = -2.0 * kPi / static_cast<double>(length);
        const Complex step(std::cos(angle), std::sin(angle));
        for (std::size_t start = 0; start < n; start += length) {
            Complex w(1.0, 0.0);
            for (std::size_t k = 0; k < length / 2; ++k) {
                const Complex even = data[start + k];
                const Complex odd = data[start + k + length / 2] * w;
                data[start + k] = even + odd;
                data[start + k + length / 2] = even - odd;
                w *= step;
            }
        }
    }
}

// Maps a frequency to the Bark scale; 1000 Hz gives about 8.5, so its line falls in band 8.
double Bark(double hz)
{
    return 13.0 * std::atan(0.00076 * hz) + 3.5 * std::atan((hz / 7500.0) * (hz / 7500.0));
}

// Threshold in quiet in dB SPL.
double QuietThreshold(double hz)
{
    const double khz = std::max(hz, 20.0) / 1000.0;
    return 3.64 * std::pow(khz, -0.8) - 6.5 * std::exp(-0.6 * (khz - 3.3) * (khz - 3.3)) + 1e-3 * std::pow(khz, 4.0);
}

// Schroeder's spreading function, dz in Bark from masker to maskee, as a power factor.
double Spreading(double dz)
{
    // The result is close to 1 at dz = 0 and falls by about 10 dB per Bark towards higher bands
    // and 25 dB per Bark towards lower ones, so masking reaches further upwards.
    const double x = dz + 0.474;
    return std::pow(10.0, (15.81 + 7.5 * x - 17.5 * std::sqrt(1.0 + x * x)) / 10.0);
}

} // namespace

// The lag d (decoded[i + d] matches source[i]) of the highest cross-correlation.
int FindLag(const std::vector<std::int16_t>& source, const std::vector<std::int16_t>& decoded, int channels, int rate)
{
    const long long frames
        = static_cast<long long>(std::min(source.size(), decoded.size()) / static_cast<std::size_t>(channels));
    const long long range = 4096;
    // At 44100 Hz and 441000 common frames the excerpt is 88200 frames long and begins at 176400;
    // shorter streams use half their length.
    const long long length = std::min<long long>(2LL * rate, frames / 2);
    const long long begin = frames / 2 - length / 2;
    auto sum = [channels, frames](const std::vector<std::int16_t>& s, long long frame) {
        double value = 0;
        // Frames outside the common range read as zero, since the search margin can reach before
        // the start or past the end of a short stream.
        if (frame >= 0 && frame < frames)
            for (int c = 0; c < channels; ++c)
                value += s[static_cast<std::size_t>(frame * channels + c)];
        return value;
    };
    // The correlation of the source's excerpt with the decoded stream around it, through the FFT.
    std::size_t size = 1;
    // The size must hold the excerpt plus both margins, or the circular correlation would wrap
    // into the lags searched. For 88200 + 8192 this gives 131072.
    while (size < static_cast<std::size_t>(length + 2 * range))
        size <<= 1;
    std::vector<Complex> a(size), b(size);
    for (long long i = 0; i < length; ++i)
        a[static_cast<std::size_t>(i)] = sum(source, begin + i);
    // The decoded excerpt starts range frames earlier than the source's, so result index m stands
    // for lag m - range and index 4096 for no shift.
    for (long long i = 0; i < length + 2 * range; ++i)
        b[static_cast<std::size_t>(i)] = sum(decoded, begin - range + i);
    Fft(a);
    Fft(b);
    for (std::size_t k = 0; k < size; ++k)
        b[k] = std::conj(std::conj(a[k]) * b[k]);
    Fft(b); // the inverse, but for its conjugate and scale, which do not move the maximum
    long long bestLag = 0;
    double best = -1e300;
    for (long long m = 0; m <= 2 * range; ++m) {
        const double correlation = b[static_cast<std::size_t>(m)].real();
        // The strict comparison keeps the lowest lag when several correlate equally.
        if (correlation > best) {
            best = correlation;
            bestLag = m - range;
        }
    }
    return static_cast<int>(bestLag);
}

// Aligns the streams first, then makes one pass over overlapping frames that yields both the
// noise-to-mask ratio and the long-term spectra, a second pass for the segmental SNR, and finally
// a search of those spectra for the bandwidth.
Figures Measure(const std::vector<std::int16_t>& source, const std::vector<std::int16_t>& decoded, int channels,
    int rate, double offsetDb)
{
    Figures figures;
    figures.lag = FindLag(source, decoded, channels, rate);
    const long long total = static_cast<long long>(std::min(source.size(), decoded.size()) / channels);
    // These bounds keep i and i + lag inside both streams. A lag of 100 gives 0 to total - 100; a
    // lag of -100 gives 100 to total.
    const long long first = std::max(0LL, static_cast<long long>(-figures.lag));
    const long long last = std::min(total, total - figures.lag); // exclusive, in source frames
    auto sourceAt
        = [&](long long i, int c) { return static_cast<double>(source[static_cast<std::size_t>(i * channels + c)]); };
    auto decodedAt = [&](long long i, int c) {
        return static_cast<double>(decoded[static_cast<std::size_t>((i + figures.lag) * channels + c)]);
    };

    std::vector<double> window(kFrame);
    // The half-sample shift makes the window symmetric. Its values sum to N / 2, hence the N / 4
    // peak of a sine used for the full scale below.
    for (int i = 0; i < kFrame; ++i)
        window[static_cast<std::size_t>(i)] = 0.5 - 0.5 * std::cos(2.0 * kPi * (i + 0.5) / kFrame);
    // A full-scale sine's peak line in a Hann frame: (32767 * N / 4)^2 is 96 dB SPL.
    const double fullScale = std::pow(32767.0 * kFrame / 4.0, 2.0);
    std::vector<int> band(kFrame / 2 + 1);
    std::vector<double> quiet(kBarkBands, 0.0);
    for (int k = 0; k <= kFrame / 2; ++k) {
        const double hz = static_cast<double>(k) * rate / kFrame;
        // Bark() approaches 16.5 * pi / 2, about 25.9, so at high rates truncation can give 25;
        // the clamp keeps the index inside the tables.
        band[static_cast<std::size_t>(k)] = std::min(kBarkBands - 1, static_cast<int>(Bark(hz)));
        // The threshold is added up as power over the lines of a band, in the same units as the
        // band energies it is later compared with.
        quiet[static_cast<std::size_t>(band[static_cast<std::size_t>(k)])]
            += fullScale * std::pow(10.0, (QuietThreshold(hz) - 96.0) / 10.0);
    }
    // Row i is the band being masked and column j the masking band; the excitation sum below
    // relies on this order.
    std::vector<double> spread(kBarkBands * kBarkBands);
    for (int i = 0; i < kBarkBands; ++i)
        for (int j = 0; j < kBarkBands; ++j)
            spread[static_cast<std::size_t>(i * kBarkBands + j)] = Spreading(i - j);
    const double offset = std::pow(10.0, -offsetDb / 10.0);
    const double silence = fullScale * std::pow(10.0, -70.0 / 10.0);

    std::vector<double> sourceLongTerm(kFrame / 2 + 1, 0.0), decodedLongTerm(kFrame / 2 + 1, 0.0);
    std::vector<Complex> s(kFrame), e(kFrame), d(kFrame);
    double nmrSum = 0;
    int nmrCount = 0;
    for (int c = 0; c < channels; ++c) {
        for (long long start = first; start + kFrame <= last; start += kHop) {
            // The buffers are refilled for each frame because Fft overwrites them with spectra.
            for (int i = 0; i < kFrame; ++i) {
                const double w = window[static_cast<std::size_t>(i)];
                const double a = sourceAt(start + i, c), b = decodedAt(start + i, c);
                s[static_cast<std::size_t>(i)] = a * w;
                d[static_cast<std::size_t>(i)] = b * w;
                e[static_cast<std::size_t>(i)] = (b - a) * w;
            }
            Fft(s);
            Fft(d);
            Fft(e);
            std::vector<double> sourceBands(kBarkBands, 0.0), noiseBands(kBarkBands, 0.0);
            double energy = 0;
            // The input is real, so the lines above N / 2 only mirror those below and are left
            // out.
            for (int k = 0; k <= kFrame / 2; ++k) {
                const double ps = std::norm(s[static_cast<std::size_t>(k)]);
                const double pd = std::norm(d[static_cast<std::size_t>(k)]);
                sourceLongTerm[static_cast<std::size_t>(k)] += ps;
                decodedLongTerm[static_cast<std::size_t>(k)] += pd;
                sourceBands[static_cast<std::size_t>(band[static_cast<std::size_t>(k)])] += ps;
                noiseBands[static_cast<std::size_t>(band[static_cast<std::size_t>(k)])]
                    += std::norm(e[static_cast<std::size_t>(k)]);
                // Despite its name this holds the strongest single line, not a sum, which is why
                // it can be compared with a silence level derived from a sine's peak line.
                energy = std::max(energy, ps);
            }
            // The skip comes after the long-term sums, so quiet frames still count towards the
            // bandwidth but not towards the ratio.
            if (energy < silence)
                continue;
            double ratio = 0;
            for (int i = 0; i < kBarkBands; ++i) {
                double excitation = 0;
                for (int j = 0; j < kBarkBands; ++j)
                    excitation += sourceBands[static_cast<std::size_t>(j)]
                        * spread[static_cast<std::size_t>(i * kBarkBands + j)];
                const double mask = std::max(excitation * offset, quiet[static_cast<std::size_t>(i)]);
                ratio += noiseBands[static_cast<std::size_t>(i)] / mask;
            }
            // The bands are averaged as ratios and the frames in dB. The floor of 1e-12 turns an
            // error-free frame into -120 dB instead of minus infinity.
            nmrSum += 10.0 * std::log10(std::max(ratio / kBarkBands, 1e-12));
            ++nmrCount;
        }
    }
    figures.frames = nmrCount;
    figures.nmrDb = nmrCount ? nmrSum / nmrCount : 0.0;

    double snrSum = 0;
    int snrCount = 0;
    for (int c = 0; c < channels; ++c) {
        // Segments do not overlap, and a remainder shorter than 1152 samples is dropped.
        for (long long start = first; start + 1152 <= last; start += 1152) {
            double signal = 0, noise = 0;
            for (int i = 0; i < 1152; ++i) {
                const double a = sourceAt(start + i, c), b = decodedAt(start + i, c);
                signal += a * a;
                noise += (b - a) * (b - a);
            }
            // The limit is a mean square 70 dB below full scale squared, an RMS of about 10 sample
            // steps.
            if (signal < 1152.0 * 32767.0 * 32767.0 * 1e-7)
                continue;
            // Without noise the divisor becomes 1e-9 and the clamp reports 60 dB, so identical
            // segments cannot dominate the mean.
            snrSum += std::clamp(10.0 * std::log10(signal / std::max(noise, 1e-9)), -10.0, 60.0);
            ++snrCount;
        }
    }
    figures.segmentalSnrDb = snrCount ? snrSum / snrCount : 0.0;

    const double peak = *std::max_element(sourceLongTerm.begin(), sourceLongTerm.end());
    for (int k = kFrame / 2 - 3; k >= 1; k -= 4) {
        double a = 0, b = 0;
        for (int j = 0; j < 4; ++j) {
            a += sourceLongTerm[static_cast<std::size_t>(k + j)];
            b += decodedLongTerm[static_cast<std::size_t>(k + j)];
        }
        // Lines where the source itself holds next to nothing say nothing about the encoder.
        if (a > peak * 4e-7 && b >= a * 0.01) {
            // Reports the upper edge of the bin: k = 741 at 44100 Hz gives 745 * 44100 / 2048,
            // about 16042 Hz. If no bin passes, the field keeps its initial value.
            figures.bandwidthHz = static_cast<double>(k + 4) * rate / kFrame;
            break;
        }
    }
    return figures;
}

} // namespace quality
