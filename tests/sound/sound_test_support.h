#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>
#include <span>
#include <vector>

#include "sound/sound_bank_player.h"
#include "sound/sound_font.h"
#include "support/test_support.h"
#include "tuner/pitch_analyzer.h"

namespace doveded::testing {

inline constexpr int kRate = 44100;

// The offline engine configuration over the SoundFont the set-up installs. A missing bank is a
// broken machine, not a reason to skip.
inline SoundEngineConfig offlineSoundConfig() {
    SoundEngineConfig config;
    config.output.live = false;
    config.resources = resourcesFolder();
    SoundFontSearch search;
    search.resources = config.resources;
    auto found = locateSoundFont(search);
    EXPECT_TRUE(found.file) << found.problem;
    config.soundFont = found.file;
    config.soundFontProblem = found.problem;
    return config;
}

inline double rms(std::span<const float> s) {
    if (s.empty()) return 0.0;
    double sum = 0.0;
    for (float v : s) sum += static_cast<double>(v) * v;
    return std::sqrt(sum / static_cast<double>(s.size()));
}

inline double frequencyOf(int note, double reference = 440.0) {
    return reference * std::pow(2.0, (note - 69) / 12.0);
}

inline double centsBetween(double from, double to) {
    return 1200.0 * std::log2(to / from);
}

// Our own pitch estimate of the stretch starting at `start`: the tuner's analyser over one
// window, looking between the bounds.
inline std::optional<double> pitchAt(std::span<const float> samples, std::size_t start,
                                     float low = 30.0f, float high = 2500.0f) {
    PitchAnalyzer analyzer(kRate, low, high);
    const auto window = static_cast<std::size_t>(analyzer.bufferSize());
    if (start + window > samples.size()) return std::nullopt;
    double peak = 0.0;
    for (std::size_t i = 0; i < window; ++i)
        peak = std::max(peak, std::abs(static_cast<double>(samples[start + i])));
    if (peak <= 0.0) return std::nullopt;
    std::vector<std::int16_t> pcm(window);
    for (std::size_t i = 0; i < window; ++i)
        pcm[i] = static_cast<std::int16_t>(std::lround(samples[start + i] / peak * 20000.0));
    auto f = analyzer.analyse(pcm);
    if (!f) return std::nullopt;
    return static_cast<double>(*f);
}

// The level of one frequency over a stretch (Hann-windowed Goertzel filter).
inline double levelAt(std::span<const float> samples, std::size_t start, std::size_t count,
                      double hz) {
    const double w = 2.0 * std::numbers::pi * hz / kRate, c = 2.0 * std::cos(w);
    double s1 = 0.0, s2 = 0.0;
    for (std::size_t i = 0; i < count && start + i < samples.size(); ++i) {
        const double hann = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / count);
        const double s0 = samples[start + i] * hann + c * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - c * s1 * s2)) / count;
}

// The pitch of a note as a player would hear it, by our own harmonic-sum estimate: the
// frequency within a tritone of the expected one whose first six multiples carry the most
// energy (plucked strings may have a weak fundamental, which fools a plain period search).
// The octave is then confirmed by the partials: the odd multiples are there (they would be
// missing an octave up) and the half-way ones are not (they would be there an octave down).
inline std::optional<double> notePitch(std::span<const float> samples, std::size_t start,
                                       double expected) {
    const std::size_t count = 16384;
    if (start + count > samples.size()) return std::nullopt;
    auto score = [&](double f) {
        double sum = 0.0;
        for (int k = 1; k <= 6; ++k) sum += levelAt(samples, start, count, k * f);
        return sum;
    };
    auto search = [&](double centre, double spanCents, double stepCents) {
        double best = centre, bestScore = -1.0;
        for (double c = -spanCents; c <= spanCents; c += stepCents) {
            const double f = centre * std::pow(2.0, c / 1200.0);
            const double v = score(f);
            if (v > bestScore) {
                bestScore = v;
                best = f;
            }
        }
        return best;
    };
    const double coarse = search(expected, 600.0, 10.0);
    const double heard = search(coarse, 10.0, 0.5);
    const double odd =
        levelAt(samples, start, count, heard) + levelAt(samples, start, count, 3.0 * heard);
    const double half =
        levelAt(samples, start, count, 0.5 * heard) + levelAt(samples, start, count, 1.5 * heard);
    if (!(odd > 10.0 * half)) return std::nullopt;
    return heard;
}

}  // namespace doveded::testing
