/*
 * Builds the tuner's figure plot as data for a view: the constructor fills fixed phase tables of N
 * samples over one turn, and each updateFrequencies call bends a second phase ramp by the ratio of
 * the note's frequency to the measured one and takes sines of it. curve() turns those sines into
 * points about the plot's centre, which the view fetches through redCurve, greenCurve and cross.
 * The "clearTuner" notification routes to clear(), which draws the in-tune figure. Redraws are
 * posted to the main queue and guarded by a shared flag, so a queued redraw never reaches a
 * destroyed plot.
 */
#include "screens/tuner/frequency_plot.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/notification_names.h"

namespace doveded {

namespace {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

std::size_t samplesFor(double width, double height) {
    const double side = std::min(width, height);
    // The negated test also catches NaN and sizes below one point, giving a single sample, so no
    // table is ever empty.
    if (!(side >= 1.0)) return 1;
    // Example: a 300 × 200 plot gives N = 200; very large sizes stop at 100000 samples.
    return static_cast<std::size_t>(std::min(side, 100000.0));
}

}  // namespace

FrequencyPlot::FrequencyPlot(NotificationCenter& notifications, MainQueue& mainQueue, double width,
                             double height)
    : notifications_(notifications), mainQueue_(mainQueue), width_(width), height_(height) {
    const std::size_t n = samplesFor(width, height);
    // One full turn split into N steps: for N = 200, about 0.0314 rad per sample.
    increment_ = kTwoPi / static_cast<float>(n);
    referenceSamples_.resize(n);
    referenceSamplesX_.resize(n);
    sinedReferenceSamplesX_.resize(n);
    comparisonSamples_.assign(n, 0.0f);
    comparisonSamplesX_.assign(n, 0.0f);
    results_.assign(n, 0.0f);
    resultsX_.assign(n, 0.0f);
    for (std::size_t k = 0; k < n; ++k) {
        const float step = static_cast<float>(k) * increment_;
        referenceSamples_[k] = step;
        // The X ramp starts a quarter turn ahead, so its sine is the cosine of the step.
        referenceSamplesX_[k] = std::numbers::pi_v<float> / 2.0f + step;
        sinedReferenceSamplesX_[k] = std::sin(referenceSamples_[k]);
    }
    // Registered under this, and removed under the same key in the destructor.
    notifications_.addObserver(this, kClearTuner, [this](const Notification&) { clear(); });
}

FrequencyPlot::~FrequencyPlot() {
    *alive_ = false;
    notifications_.removeObserver(this);
}

void FrequencyPlot::updateFrequencies(float a, float b) {
    if (showfrequencyOnPlot_) return;
    // Zero, negative, NaN and infinite inputs are dropped, so a/b and the sines stay finite.
    if (!(a > 0.0f) || !(b > 0.0f) || !std::isfinite(a) || !std::isfinite(b)) return;
    const auto n = static_cast<float>(numberOfSamples());
    // Extra phase per sample. Example with a = b = 440 and N = 200: step = (4π − 2π)/200 =
    // increment, so results[k] = sin(2·k·increment); the red curve (sin θ, sin 2θ) is a figure of
    // eight, the green one (cos 2θ, sin 2θ) a circle.
    const float step = (a * 2.0f * kTwoPi / b - kTwoPi) / n;
    for (std::size_t k = 0; k < numberOfSamples(); ++k) {
        const auto kf = static_cast<float>(k);
        comparisonSamples_[k] = kf * step + referenceSamples_[k];
        comparisonSamplesX_[k] = kf * increment_ + referenceSamplesX_[k];
        results_[k] = std::sin(comparisonSamples_[k]);
        resultsX_[k] = std::sin(comparisonSamplesX_[k]);
    }
    // From here on curve() returns points.
    plotIsValid_ = true;
    setNeedsDisplay();
}

void FrequencyPlot::clear() {
    // Any equal positive pair gives the in-tune figure.
    updateFrequencies(100.0f, 100.0f);
}

void FrequencyPlot::tapped() {
    // While switched off, updateFrequencies ignores new input, so the figure is stale until the
    // next reading after switching back on.
    showfrequencyOnPlot_ = !showfrequencyOnPlot_;
    setNeedsDisplay();
}

std::vector<FrequencyPlot::Point> FrequencyPlot::curve(const std::vector<float>& xs) const {
    std::vector<Point> points;
    if (showfrequencyOnPlot_ || !plotIsValid_) return points;
    const double cx = width_ / 2.0;
    const double cy = height_ / 2.0;
    const double sx = width_ * kScale;
    const double sy = height_ * kScale;
    points.reserve(xs.size());
    for (std::size_t k = 0; k < xs.size(); ++k)
        points.push_back({cx + xs[k] * sx, cy - results_[k] * sy});
    return points;
}

std::vector<FrequencyPlot::Point> FrequencyPlot::redCurve() const {
    return curve(sinedReferenceSamplesX_);
}

std::vector<FrequencyPlot::Point> FrequencyPlot::greenCurve() const {
    return curve(resultsX_);
}

std::vector<FrequencyPlot::Point> FrequencyPlot::cross() const {
    // Ends sit kInset points inside the edges.
    return {{kInset, height_ / 2.0},
            {width_ - kInset, height_ / 2.0},
            {width_ / 2.0, kInset},
            {width_ / 2.0, height_ - kInset}};
}

void FrequencyPlot::setNeedsDisplay() {
    // The revision moves at once; the hook runs later on the main queue, and only if the plot
    // still exists and a hook is set.
    ++revision_;
    mainQueue_.post([alive = std::weak_ptr<bool>(alive_), this] {
        const auto a = alive.lock();
        if (a && *a && redraw_) redraw_();
    });
}

}  // namespace doveded
