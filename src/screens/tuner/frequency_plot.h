#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/main_queue.h"
#include "platform/notification_center.h"

namespace doveded {

// The tuner's figure plot, as a model a view draws: a red curve through
// (sin(k·2π/N), results[k]) and a green one through (resultsX[k], results[k]). For a measured
// frequency equal to the reference the green curve is a circle and the red one a figure of
// eight; any detuning opens them up.
class FrequencyPlot {
  public:
    struct Point {
        double x, y;
    };
    static constexpr double kInset = 2.0;
    static constexpr double kScale = 0.4;  // of the plot's size, about its centre

    // N = the smaller of width and height in points (at least 1). Observes "clearTuner".
    FrequencyPlot(NotificationCenter& notifications, MainQueue& mainQueue, double width,
                  double height);
    ~FrequencyPlot();
    FrequencyPlot(const FrequencyPlot&) = delete;
    FrequencyPlot& operator=(const FrequencyPlot&) = delete;

    // a: the nearest note's exact frequency, b: the measured one. Ignored while the plot is
    // switched off by a tap, and for frequencies that are not positive.
    void updateFrequencies(float a, float b);
    // The "clearTuner" handler: the in-tune figure.
    void clear();
    // A tap switches the figure off (the plot stays empty) and on again.
    void tapped();

    std::size_t numberOfSamples() const { return referenceSamples_.size(); }
    float increment() const { return increment_; }
    const std::vector<float>& referenceSamples() const { return referenceSamples_; }
    const std::vector<float>& referenceSamplesX() const { return referenceSamplesX_; }
    const std::vector<float>& sinedReferenceSamplesX() const { return sinedReferenceSamplesX_; }
    const std::vector<float>& comparisonSamples() const { return comparisonSamples_; }
    const std::vector<float>& comparisonSamplesX() const { return comparisonSamplesX_; }
    const std::vector<float>& results() const { return results_; }
    const std::vector<float>& resultsX() const { return resultsX_; }
    bool showfrequencyOnPlot() const { return showfrequencyOnPlot_; }
    bool plotIsValid() const { return plotIsValid_; }
    double width() const { return width_; }
    double height() const { return height_; }

    // What the view draws, in the plot's coordinates (origin top left, y down); empty while the
    // plot is switched off or before the first figure.
    std::vector<Point> redCurve() const;
    std::vector<Point> greenCurve() const;
    // The grey cross: two segments, horizontal then vertical, each as two points.
    std::vector<Point> cross() const;

    // Told on the main queue whenever the figure should be redrawn.
    void setRedrawHook(std::function<void()> hook) { redraw_ = std::move(hook); }
    std::uint64_t revision() const { return revision_; }

  private:
    std::vector<Point> curve(const std::vector<float>& xs) const;
    void setNeedsDisplay();

    NotificationCenter& notifications_;
    MainQueue& mainQueue_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    double width_;
    double height_;
    float increment_;
    std::vector<float> referenceSamples_;
    std::vector<float> referenceSamplesX_;
    std::vector<float> sinedReferenceSamplesX_;
    std::vector<float> comparisonSamples_;
    std::vector<float> comparisonSamplesX_;
    std::vector<float> results_;
    std::vector<float> resultsX_;
    bool showfrequencyOnPlot_ = false;
    bool plotIsValid_ = false;
    std::uint64_t revision_ = 0;
    std::function<void()> redraw_;
};

}  // namespace doveded
