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
    auto measure = [&](int lag) {
        const auto tau = static_cast<std::size_t>(lag);
        const std::size_t overlap = w - tau;
        // 2·Σ x[j]·x[j+τ] over Σ (x[j]² + x[j+τ]²): 1 exactly when the window repeats after τ.
        // Unlike a product of energies under a root, the denominator tracks the overlap, so the
        // measure does not slope with the lag and its peak sits at the true period.
        const double m = viaSpectrum ? m_[tau] : vec::dot(x_.data(), x_.data() + tau, overlap);
        const double e = energy_[overlap] + (total - energy_[tau]);
        return e > 0 ? 2.0 * m / e : 0.0;
    };
    for (int lag = firstLag_; lag <= lastLag_; ++lag) r_[static_cast<std::size_t>(lag)] = measure(lag);
    // The lags short of the band are not kept, but whether the measure fell there decides
    // whether the first peaks in the band can be periods (see chosenLags).
    fellBeforeBand_ = false;
    for (int lag = 1; lag < firstLag_ && lag <= lastLag_; ++lag)
        if (measure(lag) <= kPeakThreshold) fellBeforeBand_ = true;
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
    const std::vector<double> lags = chosenLags(r, 0, false);
    if (lags.empty()) return std::nullopt;
    float first = static_cast<float>(static_cast<double>(sampleRate_) / lags[0]);
    for (std::size_t i = 1; i < lags.size(); ++i)
        first = (first + static_cast<float>(static_cast<double>(sampleRate_) / lags[i])) * 0.5f;
    return first;
}

std::vector<double> PitchAnalyzer::chosenLags(std::span<const double> r, int firstMeasured,
                                              bool fellBefore) const {
    std::vector<double> lags;
    const std::size_t entries = std::min(r.size(), static_cast<std::size_t>(bufferSize_ / 2));
    if (entries < 3) return lags;
    // A window that repeats after τ has, between lag 0 (where the measure is 1) and τ, lags
    // where it falls to 0 or below: over a whole period it averages out. So a top met before the
    // measure has fallen to 0.5 is no period but a ripple on the slope down from lag 0, as the
    // noise of a pick gives on a low string's first moments; such tops are not peaks.
    bool fell = fellBefore;
    // The peaks above 0.5 whose frequency lies between the bounds, shortest lag first.
    std::vector<Peak>& peaks = peaks_;
    peaks.clear();
    double highest = 0.0;
    for (std::size_t tau = 1; tau + 1 < entries; ++tau) {
        const double a = r[tau];
        const double p = r[tau - 1];
        const double q = r[tau + 1];
        // Lag 0, where the measure is 1 by definition, is never taken as measured.
        if (static_cast<int>(tau) - 1 >= std::max(1, firstMeasured) && p <= kPeakThreshold)
            fell = true;
        if (!fell) continue;
        if (!(a > kPeakThreshold && a > p && a > q)) continue;
        const double lag = refinedLag(static_cast<int>(tau), p, a, q);
        const auto f = static_cast<float>(static_cast<double>(sampleRate_) / lag);
        if (std::isnan(f) || !(f > lowBoundFrequency_ && f < hiBoundFrequency_)) continue;
        peaks.push_back({a, f, lag});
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
        lags.push_back(peak.lag);
    }
    return lags;
}

std::optional<float> PitchAnalyzer::analyse(std::span<const std::int16_t> window) {
    if (window.size() < static_cast<std::size_t>(bufferSize_)) return std::nullopt;
    const std::span<const double> r = correlate(window);
    const std::vector<double> lags = chosenLags(r, firstLag_, fellBeforeBand_);
    if (lags.empty()) return std::nullopt;
    // The peak search placed each top from three whole lags, which is exact only for a pure
    // tone; the window itself then says where between samples it repeats best.
    std::optional<float> first;
    for (const double coarse : lags) {
        const double lag = exactLag(coarse).value_or(coarse);
        const auto f = static_cast<float>(static_cast<double>(sampleRate_) / lag);
        first = first ? (*first + f) * 0.5f : f;
    }
    if (!(*first > lowBoundFrequency_ && *first < hiBoundFrequency_)) return std::nullopt;
    return first;
}

namespace {

// Taps either side of the lag in the interpolation between samples.
constexpr int kHalfTaps = 8;
constexpr int kTapCount = 2 * kHalfTaps + 1;

}  // namespace

// The window is smoothed by the binomial kernel 1 4 6 4 1 first: its response cos⁴(ω/2) leaves
// the partials that set a tuner's pitch as they are, relative to each other near enough, and
// all but removes those near half the sample rate, where interpolation between samples is
// least exact. Smoothing does not move the period of a periodic window. The measure at a lag
// t + s between samples is then the same as at whole lags (twice the inner product of the
// window and its shifted copy over the sum of their energies, 1 exactly when the copy repeats
// the window), with the shifted copy taken through a windowed sinc over the 2K + 1 samples
// around t + s. Over a fixed stretch of the window that is a quadratic form in the taps, of
// inner products taken once per lag; the top is then found by a few parabolas of shrinking
// width.
std::optional<double> PitchAnalyzer::exactLag(double lag) {
    const int w = bufferSize_;
    const int t = static_cast<int>(std::lround(lag));
    if (!std::isfinite(lag) || t < 1) return std::nullopt;
    constexpr int first = 2;  // smoothed values exist for [2, w − 2)
    const int end = w - 2;
    const int j0 = std::max(first, first + kHalfTaps - t);
    const int length = end - (j0 + t + kHalfTaps);
    if (length < kTapCount) return std::nullopt;

    smooth_.resize(static_cast<std::size_t>(w));
    for (int i = first; i < end; ++i) {
        const auto k = static_cast<std::size_t>(i);
        smooth_[k] = x_[k - 2] + 4.0 * x_[k - 1] + 6.0 * x_[k] + 4.0 * x_[k + 1] + x_[k + 2];
    }
    const double* z = smooth_.data();
    const auto n = static_cast<std::size_t>(length);
    cross_.resize(kTapCount);
    gram_.resize(kTapCount * kTapCount);
    taps_.resize(kTapCount);
    ownEnergy_ = vec::dot(z + j0, z + j0, n);
    for (int k = 0; k < kTapCount; ++k)
        cross_[static_cast<std::size_t>(k)] = vec::dot(z + j0, z + j0 + t - kHalfTaps + k, n);
    // Gram entries along each diagonal, the stretch slid one sample at a time. The smoothed
    // samples are whole numbers, so the sums stay exact.
    const int a0 = j0 + t - kHalfTaps;
    for (int d = 0; d < kTapCount; ++d) {
        double sum = vec::dot(z + a0, z + a0 + d, n);
        for (int k = 0; k + d < kTapCount; ++k) {
            if (k > 0) {
                const int out = a0 + k - 1;
                sum += z[out + length] * z[out + length + d] - z[out] * z[out + d];
            }
            gram_[static_cast<std::size_t>(k * kTapCount + k + d)] = sum;
            gram_[static_cast<std::size_t>((k + d) * kTapCount + k)] = sum;
        }
    }

    double s = lag - t;
    for (const double width : {0.1, 0.01, 0.001}) {
        const double p = repeatMeasure(s - width);
        const double a = repeatMeasure(s);
        const double q = repeatMeasure(s + width);
        const double bend = 2.0 * a - (p + q);
        if (!(bend > 0.0)) return std::nullopt;  // no top here
        s += std::clamp((q - p) / (2.0 * bend), -2.0, 2.0) * width;
    }
    if (!(std::abs(s) <= 1.0)) return std::nullopt;
    return t + s;
}

double PitchAnalyzer::repeatMeasure(double fraction) {
    // sin(π(k − K − s)) = ±sin(πs): one sine for every tap.
    const double sinPiS = std::sin(std::numbers::pi * fraction);
    double total = 0.0;
    for (int k = 0; k < kTapCount; ++k) {
        const double d = static_cast<double>(k - kHalfTaps) - fraction;
        double sinc = 1.0;
        if (std::abs(d) > 1e-12) {
            const double sign = ((k - kHalfTaps) % 2 == 0) ? -1.0 : 1.0;
            sinc = sign * sinPiS / (std::numbers::pi * d);
        }
        const double u = std::numbers::pi * d / (kHalfTaps + 1);
        const double blackman = 0.42 + 0.5 * std::cos(u) + 0.08 * std::cos(2.0 * u);
        taps_[static_cast<std::size_t>(k)] = sinc * blackman;
        total += taps_[static_cast<std::size_t>(k)];
    }
    double cross = 0.0, shifted = 0.0;
    for (int k = 0; k < kTapCount; ++k) {
        const double h = taps_[static_cast<std::size_t>(k)] / total;
        cross += h * cross_[static_cast<std::size_t>(k)];
        double row = 0.0;
        for (int j = 0; j < kTapCount; ++j)
            row += gram_[static_cast<std::size_t>(k * kTapCount + j)] * taps_[static_cast<std::size_t>(j)];
        shifted += h * row / total;
    }
    const double energy = ownEnergy_ + shifted;
    return energy > 0.0 ? 2.0 * cross / energy : 0.0;
}

bool PitchAnalyzer::fuzzyCompare(float a, float b, float c, float d) {
    const float ratio = a / b;
    return c - c * d < ratio && ratio < c + c * d;
}

}  // namespace doveded
