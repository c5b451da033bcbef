#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <numeric>
#include <random>
#include <vector>

namespace doveded::testing {

inline constexpr double kSampleRate = 44100.0;

inline std::int16_t toSample(double v) {
    return static_cast<std::int16_t>(std::lround(std::clamp(v, -32768.0, 32767.0)));
}

// A pure tone; start is the index of the first sample, so that consecutive blocks join up.
inline std::vector<std::int16_t> sine(double hz, double amplitude, std::size_t count,
                                      double phase = 0.0, std::size_t start = 0) {
    std::vector<std::int16_t> out(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(start + i) / kSampleRate;
        out[i] = toSample(amplitude * std::sin(2.0 * std::numbers::pi * hz * t + phase));
    }
    return out;
}

// Something like a plucked string: harmonics as a string plucked near one end gives them, each
// decaying the faster the higher it is, with the fundamental scaled by fundamentalGain (a small
// body or microphone that passes little of the lowest partial).
inline std::vector<std::int16_t> pluck(double hz, double amplitude, std::size_t count,
                                       double fundamentalGain = 1.0) {
    std::vector<double> acc(count, 0.0);
    const double pluckPoint = 0.12;  // fraction of the string length
    for (int h = 1; h * hz < kSampleRate / 2 && h <= 20; ++h) {
        const double weight = std::abs(std::sin(h * std::numbers::pi * pluckPoint)) / h *
                              (h == 1 ? fundamentalGain : 1.0);
        const double decay = 1.5 * h;  // per second
        const double phase = 0.7 * h;
        for (std::size_t i = 0; i < count; ++i) {
            const double t = static_cast<double>(i) / kSampleRate;
            acc[i] += weight * std::exp(-decay * t) *
                      std::sin(2.0 * std::numbers::pi * h * hz * t + phase);
        }
    }
    const double peak = *std::max_element(
        acc.begin(), acc.end(), [](double a, double b) { return std::abs(a) < std::abs(b); });
    std::vector<std::int16_t> out(count);
    for (std::size_t i = 0; i < count; ++i) out[i] = toSample(acc[i] / std::abs(peak) * amplitude);
    return out;
}

inline std::vector<std::int16_t> whiteNoise(double amplitude, std::size_t count, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> dist(-amplitude, amplitude);
    std::vector<std::int16_t> out(count);
    for (auto& s : out) s = toSample(dist(rng));
    return out;
}

// A sawtooth-like tone: every harmonic below the Nyquist frequency at 1/h of the fundamental,
// as rich in harmonics as a bowed or buzzing string.
inline std::vector<std::int16_t> sawtooth(double hz, double amplitude, std::size_t count) {
    std::vector<double> acc(count, 0.0);
    for (int h = 1; h * hz < kSampleRate / 2; ++h) {
        // Each harmonic by rotating a phasor, which is far cheaper than a sine per sample; it is
        // re-anchored every 4096 samples so that rounding cannot drift.
        const double w = 2.0 * std::numbers::pi * h * hz / kSampleRate;
        const double c = std::cos(w), s = std::sin(w);
        double re = 1.0, im = 0.0;
        for (std::size_t i = 0; i < count; ++i) {
            if (i % 4096 == 0) {
                re = std::cos(w * static_cast<double>(i));
                im = std::sin(w * static_cast<double>(i));
            }
            acc[i] += im / h;
            const double next = re * c - im * s;
            im = re * s + im * c;
            re = next;
        }
    }
    double peak = 1e-9;
    for (double v : acc) peak = std::max(peak, std::abs(v));
    std::vector<std::int16_t> out(count);
    for (std::size_t i = 0; i < count; ++i) out[i] = toSample(acc[i] / peak * amplitude);
    return out;
}

// A steady tone of the given number of harmonics (fewer when they would pass half the sample
// rate), harmonic h at 1/h of the fundamental and starting at phase h·phase, peaking at the
// given amplitude.
inline std::vector<std::int16_t> harmonicTone(double hz, double amplitude, std::size_t count,
                                              int harmonics, double phase = 0.3) {
    std::vector<double> acc(count, 0.0);
    for (int h = 1; h <= harmonics && h * hz < kSampleRate / 2; ++h) {
        const double w = 2.0 * std::numbers::pi * h * hz / kSampleRate;
        for (std::size_t i = 0; i < count; ++i)
            acc[i] += std::sin(w * static_cast<double>(i) + phase * h) / h;
    }
    double peak = 1e-9;
    for (double v : acc) peak = std::max(peak, std::abs(v));
    std::vector<std::int16_t> out(count);
    for (std::size_t i = 0; i < count; ++i) out[i] = toSample(acc[i] / peak * amplitude);
    return out;
}

// A plucked string by the Karplus-Strong method: the plucked shape circulating in a delay line
// of one period, averaged on each pass (which damps the high harmonics first, as a string
// does). The fractional part of the period goes through a first-order all-pass, so the pitch
// is right to a small fraction of a cent.
inline std::vector<std::int16_t> karplusStrong(double hz, double amplitude, std::size_t count,
                                               unsigned seed = 7) {
    // The averaging filter delays by half a sample; the all-pass takes the remaining fraction.
    const double delay = kSampleRate / hz - 0.5;
    auto length = static_cast<std::size_t>(std::floor(delay));
    double fraction = delay - static_cast<double>(length);
    if (fraction < 0.1) {  // keep the all-pass coefficient away from its unstable end
        --length;
        fraction += 1.0;
    }
    const double c = (1.0 - fraction) / (1.0 + fraction);
    // The string's shape when let go: a triangle peaking where it was plucked, with a little
    // noise for the finger or pick.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> dist(-0.1, 0.1);
    std::vector<double> line(length);
    const double pluckPoint = 0.2;
    for (std::size_t i = 0; i < length; ++i) {
        const double x = (static_cast<double>(i) + 0.5) / static_cast<double>(length);
        line[i] = (x < pluckPoint ? x / pluckPoint : (1.0 - x) / (1.0 - pluckPoint)) + dist(rng);
    }
    const double mean =
        std::accumulate(line.begin(), line.end(), 0.0) / static_cast<double>(length);
    for (auto& v : line) v -= mean;
    std::vector<double> acc(count);
    std::size_t at = 0;
    double previous = 0.0, apIn = 0.0, apOut = 0.0;
    const double loss = 0.998;
    for (std::size_t i = 0; i < count; ++i) {
        const double current = line[at];
        const double averaged = loss * 0.5 * (current + previous);
        previous = current;
        apOut = c * averaged + apIn - c * apOut;  // first-order all-pass
        apIn = averaged;
        line[at] = apOut;
        at = at + 1 == length ? 0 : at + 1;
        acc[i] = current;
    }
    double peak = 1e-9;
    for (double v : acc) peak = std::max(peak, std::abs(v));
    std::vector<std::int16_t> out(count);
    for (std::size_t i = 0; i < count; ++i) out[i] = toSample(acc[i] / peak * amplitude);
    return out;
}

inline double cents(double measured, double expected) {
    return 1200.0 * std::log2(measured / expected);
}

}  // namespace doveded::testing
