#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "tuner/autocorrelation_fft.h"

namespace doveded {

// One analysis window in, one fundamental frequency (or nothing) out. The measure is the
// normalised square difference function of the window over the band of lags that the bounds
// allow; the first strong peak (the shortest period) wins, and its lag between whole samples is
// then found from the window itself (exactLag).
//
// Synchronous and not thread-safe: it reuses its working arrays from one window to the next.
// PitchDetector runs one on the analysis queue; the command line and tests use it directly.
class PitchAnalyzer {
  public:
    static constexpr double kPeakThreshold = 0.5;
    // A peak counts only when it reaches this share of the highest peak.
    static constexpr double kRelativePeakThreshold = 0.8;
    static constexpr float kMergeTolerance = 0.01f;

    // Throws std::invalid_argument unless 0 < lowBound < hiBound and the sample rate is
    // positive (all finite).
    PitchAnalyzer(float sampleRate, float lowBoundFrequency, float hiBoundFrequency);

    float sampleRate() const { return sampleRate_; }
    float lowBoundFrequency() const { return lowBoundFrequency_; }
    float hiBoundFrequency() const { return hiBoundFrequency_; }
    // The window length W: a power of two of at least 4096, about four periods of the low
    // bound.
    int bufferSize() const { return bufferSize_; }
    int minimumPositionIndex() const { return minimumPositionIndex_; }
    int maximumPositionIndex() const { return maximumPositionIndex_; }
    // The lags measured: one beyond each end of the band, so that its end lags can be peaks.
    int firstLag() const { return firstLag_; }
    int lastLag() const { return lastLag_; }

    // The correlation of the newest bufferSize() samples of window (which must hold at least
    // that many): W entries, each in [-1, 1]; entries outside the measured lags, and lags where
    // the window is silent, hold 0. Valid until the next call.
    std::span<const double> correlate(std::span<const std::int16_t> window);

    // The peak search over the first W / 2 entries of a correlation: the refined frequency of
    // the first peak that lies strictly between the bounds, is above 0.5, comes after the
    // correlation has fallen to 0.5 or below, and reaches 0.8 of the highest such peak, merged
    // with the strong peaks that follow it within 1 %; nothing when there is none.
    std::optional<float> checkResults(std::span<const double> r) const;

    // correlate, then the peak search of checkResults with each chosen peak's lag taken from
    // exactLag (the parabola's where exactLag finds no top); nothing when the window is shorter
    // than bufferSize() or the frequency found is not strictly between the bounds.
    std::optional<float> analyse(std::span<const std::int16_t> window);

    // True when c - c*d < a/b < c + c*d (bounds exclusive), in single precision.
    static bool fuzzyCompare(float a, float b, float c, float d);

    // The lag of the peak at integer lag tau with neighbours p, a, q, between lags.
    static double refinedLag(int tau, double p, double a, double q);

    // The period of the window near `lag` (within a sample of it) to a small fraction of a
    // sample: the lag between whole samples at which the window best repeats, the window's
    // copy shifted by it through band-limited interpolation (valid until the next correlate).
    // Nothing when the window gives no clear top there.
    std::optional<double> exactLag(double lag);

  private:
    float sampleRate_;
    float lowBoundFrequency_;
    float hiBoundFrequency_;
    int bufferSize_;
    int minimumPositionIndex_;
    int maximumPositionIndex_;
    int firstLag_;
    int lastLag_;

    std::vector<double> x_;       // the window as doubles
    std::vector<double> energy_;  // prefix sums of squares, W + 1 entries
    std::vector<double> m_;       // Σ x[j]·x[j+τ] for τ up to the last lag
    std::vector<double> r_;       // the correlation, W entries
    struct Peak {
        double value;
        float frequency;
        double lag;
    };
    mutable std::vector<Peak> peaks_;  // the peak search's scratch
    // The peaks the search settles on: the first strong one and those merged with it, their
    // lags refined between whole lags. Entries of r below firstMeasured were not measured;
    // fellBefore says whether the measure fell to the peak threshold there.
    std::vector<double> chosenLags(std::span<const double> r, int firstMeasured,
                                   bool fellBefore) const;
    bool fellBeforeBand_ = false;

    // exactLag's working state: the window smoothed against the top of the band, the inner
    // products around the lag and the interpolation taps.
    std::vector<double> smooth_;
    std::vector<double> cross_;  // Σ z[j]·z[j+t+k], k = -K … K
    std::vector<double> gram_;   // Σ z[j+t+k]·z[j+t+k'], (2K + 1)² entries
    std::vector<double> taps_;
    double repeatMeasure(double fraction);
    double ownEnergy_ = 0.0;
    std::optional<AutocorrelationFft> fft_;
};

}  // namespace doveded
