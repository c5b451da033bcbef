#include "tuner/pitch_analyzer.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "tuner/vector_ops.h"

namespace doveded {

namespace {

// Past this the window would be seconds long and the analysis far too slow to follow a
// string; a low bound that asks for it is a mistake.
constexpr int kMaxBufferSize = 1 << 20;

// The transform length for a window of w samples and lags up to w / 2: long enough that no
// lag wraps around.
std::size_t transformLength(std::size_t w) {
    std::size_t n = 8;
    while (n < w + w / 2) n *= 2;
    return n;
}

}  // namespace

PitchAnalyzer::PitchAnalyzer(float sampleRate, float lowBoundFrequency, float hiBoundFrequency)
    : sampleRate_(sampleRate),
      lowBoundFrequency_(lowBoundFrequency),
      hiBoundFrequency_(hiBoundFrequency) {
    if (!std::isfinite(sampleRate) || !std::isfinite(lowBoundFrequency) ||
        !std::isfinite(hiBoundFrequency) || !(sampleRate > 0) || !(lowBoundFrequency > 0) ||
        !(hiBoundFrequency > lowBoundFrequency)) {
        throw std::invalid_argument(
            "pitch detector needs 0 < low bound < high bound and a "
            "positive sample rate");
    }
    // About four periods of the lowest note, rounded to a power of two.
    const float periodsOfLowBound = sampleRate / lowBoundFrequency;
    const double exponent = std::round(std::log2(static_cast<double>(periodsOfLowBound)) + 2.0);
    if (exponent > std::log2(static_cast<double>(kMaxBufferSize))) {
        throw std::invalid_argument("pitch detector low bound is too low for the sample rate");
    }
    bufferSize_ = std::max(4096, static_cast<int>(std::pow(2.0, exponent)));
    minimumPositionIndex_ = static_cast<int>(sampleRate / hiBoundFrequency - 1.0f);
    maximumPositionIndex_ = static_cast<int>(sampleRate / lowBoundFrequency + 1.0f);
    // Lags past W / 2 are never searched, so they are not measured either.
    firstLag_ = std::max(1, minimumPositionIndex_ - 1);
    lastLag_ = std::min(maximumPositionIndex_ + 1, bufferSize_ / 2 - 1);

    const auto w = static_cast<std::size_t>(bufferSize_);
    x_.resize(w);
    energy_.resize(w + 1);
    m_.resize(static_cast<std::size_t>(lastLag_) + 1);
    r_.assign(w, 0.0);
    fft_.emplace(transformLength(w));
}

std::span<const double> PitchAnalyzer::correlate(std::span<const std::int16_t> window) {
    const auto w = static_cast<std::size_t>(bufferSize_);
    if (window.size() < w) throw std::invalid_argument("analysis window is too short");
    vec::convert(window.data() + (window.size() - w), x_.data(), w);
    vec::prefixSquares(x_.data(), energy_.data(), w);
    const double total = energy_[w];
    // Every lag's inner product at once through the spectrum, exact after rounding as long as
    // the window's energy allows; one inner product per lag otherwise. Both give the same sums.
    const bool viaSpectrum = total <= AutocorrelationFft::exactLimit();
    if (viaSpectrum) fft_->compute(x_.data(), w, m_.data(), m_.size());
    for (int lag = firstLag_; lag <= lastLag_; ++lag) {
        const auto tau = static_cast<std::size_t>(lag);
        const std::size_t overlap = w - tau;
        // 2·Σ x[j]·x[j+τ] over Σ (x[j]² + x[j+τ]²): 1 exactly when the window repeats after τ.
        // Unlike a product of energies under a root, the denominator tracks the overlap, so the
        // measure does not slope with the lag and its peak sits at the true period.
        const double m = viaSpectrum ? m_[tau] : vec::dot(x_.data(), x_.data() + tau, overlap);
        const double e = energy_[overlap] + (total - energy_[tau]);
        r_[tau] = e > 0 ? 2.0 * m / e : 0.0;
    }
    return r_;
}

double PitchAnalyzer::refinedLag(int tau, double p, double a, double q) {
    const double delta = (q - p) / (2.0 * (2.0 * a - (p + q)));
    if (!std::isfinite(delta)) return 0.0;
    // The vertex of the parabola through the three points. Around its peak the measure follows
    // a cosine of the period rather than a parabola, and for short periods (a few samples at
    // the top of the range) the vertex falls short of the true peak by up to a cent. A cosine
    // of period T sampled at lags 1 apart gives the vertex tan(ωx)/(2·tan(ω/2)) for a true
    // offset x, ω = 2π/T; inverting that with the period found moves the peak back. Long
    // periods (small ω) leave the vertex as it is.
    double lag = tau + delta;
    for (int i = 0; i < 2; ++i) {
        const double omega = 2.0 * std::numbers::pi / lag;
        if (!(omega < std::numbers::pi)) break;
        lag = tau + std::atan(2.0 * delta * std::tan(omega / 2.0)) / omega;
    }
    return lag;
}

std::optional<float> PitchAnalyzer::checkResults(std::span<const double> r) const {
    const std::size_t entries = std::min(r.size(), static_cast<std::size_t>(bufferSize_ / 2));
    if (entries < 3) return std::nullopt;
    // The peaks above 0.5 whose frequency lies between the bounds, shortest lag first.
    std::vector<Peak>& peaks = peaks_;
    peaks.clear();
    double highest = 0.0;
    for (std::size_t tau = 1; tau + 1 < entries; ++tau) {
        const double a = r[tau];
        const double p = r[tau - 1];
        const double q = r[tau + 1];
        if (!(a > kPeakThreshold && a > p && a > q)) continue;
        const double lag = refinedLag(static_cast<int>(tau), p, a, q);
        const auto f = static_cast<float>(static_cast<double>(sampleRate_) / lag);
        if (std::isnan(f) || !(f > lowBoundFrequency_ && f < hiBoundFrequency_)) continue;
        peaks.push_back({a, f});
        highest = std::max(highest, a);
    }
    // A peak well below the highest one is not the period but a chance alignment of strong
    // upper harmonics (a guitar's G string with loud third and fourth harmonics tops 0.56 at a
    // quarter of its period, beside 0.999 at the period): only peaks of at least 0.8 of the
    // highest count. The period and its multiples stand about equally high, so the first of
    // those (the shortest period) still wins even when a later one is a little higher.
    const double strong = kRelativePeakThreshold * highest;
    std::optional<float> first;
    for (const Peak& peak : peaks) {
        if (peak.value < strong) continue;
        if (!first) {
            first = peak.frequency;
        } else if (fuzzyCompare(peak.frequency, *first, 1.0f, kMergeTolerance)) {
            // A second top within 1 % belongs to the same period.
            first = (*first + peak.frequency) * 0.5f;
        } else {
            // A distinct, longer period: nothing later can change the first peak.
            break;
        }
    }
    return first;
}

std::optional<float> PitchAnalyzer::analyse(std::span<const std::int16_t> window) {
    if (window.size() < static_cast<std::size_t>(bufferSize_)) return std::nullopt;
    return checkResults(correlate(window));
}

bool PitchAnalyzer::fuzzyCompare(float a, float b, float c, float d) {
    const float ratio = a / b;
    return c - c * d < ratio && ratio < c + c * d;
}

}  // namespace doveded
