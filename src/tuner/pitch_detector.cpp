#include "tuner/pitch_detector.h"

#include <atomic>
#include <span>
#include <vector>

namespace doveded {

// What an analysis in flight needs; shared with the queued work so that it outlives the
// detector if the tuner closes mid-analysis.
struct PitchDetector::Core : std::enable_shared_from_this<PitchDetector::Core> {
    Core(float sampleRate, float lo, float hi, PitchDetectorDelegate* d, WorkQueue& analysis,
         MainQueue& main)
        : analyzer(sampleRate, lo, hi),
          store(3 * static_cast<std::size_t>(analyzer.bufferSize())),
          window(static_cast<std::size_t>(analyzer.bufferSize())),
          delegate(d),
          analysisQueue(analysis),
          mainQueue(main) {}

    // Runs only while `running` is held by the caller.
    std::optional<float> analyse(std::span<const std::int16_t> samples) {
        const std::optional<float> f = analyzer.analyse(samples);
        if (f) {
            updateFrequency(*f);
            updateFrequencies(*f);
        }
        return f;
    }

    void updateFrequency(float f) {
        if (!(f >= analyzer.lowBoundFrequency() && f <= analyzer.hiBoundFrequency())) return;
        deliver(f, &PitchDetectorDelegate::updatedPitch);
    }

    void updateFrequencies(float f) { deliver(f, &PitchDetectorDelegate::updateFrequencies); }

    void deliver(float f, void (PitchDetectorDelegate::*method)(float)) {
        // The delegate is looked up on the main thread at delivery, so clearing it (or
        // destroying the detector) drops results still on their way.
        mainQueue.post([weak = weak_from_this(), f, method] {
            const std::shared_ptr<Core> core = weak.lock();
            if (!core) return;
            if (PitchDetectorDelegate* d = core->delegate.load()) (d->*method)(f);
        });
    }

    PitchAnalyzer analyzer;  // used by the analysis that holds `running`
    CircularAudioSampleStore store;
    std::vector<std::int16_t> window;  // the copy being analysed, same rule as the analyzer
    std::atomic<PitchDetectorDelegate*> delegate;
    std::atomic<bool> running{false};
    WorkQueue& analysisQueue;
    MainQueue& mainQueue;
};

PitchDetector::PitchDetector(float sampleRate, float lowBoundFreq, float hiBoundFreq,
                             PitchDetectorDelegate* delegate, WorkQueue& analysisQueue,
                             MainQueue& mainQueue)
    : core_(std::make_shared<Core>(sampleRate, lowBoundFreq, hiBoundFreq, delegate, analysisQueue,
                                   mainQueue)) {}

PitchDetector::~PitchDetector() {
    core_->delegate.store(nullptr);
}

void PitchDetector::addSamples(const std::int16_t* samples, std::size_t frames) {
    Core& core = *core_;
    core.store.addSamples(samples, frames);
    if (core.store.size() < static_cast<std::size_t>(core.analyzer.bufferSize())) return;
    // One analysis at a time. The flag is claimed here rather than when the work starts, so
    // that blocks arriving before the queue gets to it cannot hand over a second one.
    if (core.running.exchange(true)) return;
    core.analysisQueue.async([core = core_] {
        // The window is copied under the store's lock, so it never overlaps an append.
        if (core->store.lastNRecords(core->window.size(), core->window))
            core->analyse(core->window);
        core->running.store(false);
    });
}

std::optional<float> PitchDetector::performWithNumFramesDSP(const std::int16_t* samples,
                                                            std::size_t frames) {
    if (frames < static_cast<std::size_t>(core_->analyzer.bufferSize())) return std::nullopt;
    if (core_->running.exchange(true)) return std::nullopt;
    const std::optional<float> f = core_->analyse(std::span(samples, frames));
    core_->running.store(false);
    return f;
}

void PitchDetector::updateFrequency(float f) {
    core_->updateFrequency(f);
}
void PitchDetector::updateFrequencies(float f) {
    core_->updateFrequencies(f);
}

float PitchDetector::sampleRate() const {
    return core_->analyzer.sampleRate();
}
float PitchDetector::lowBoundFrequency() const {
    return core_->analyzer.lowBoundFrequency();
}
float PitchDetector::hiBoundFrequency() const {
    return core_->analyzer.hiBoundFrequency();
}
int PitchDetector::bufferSize() const {
    return core_->analyzer.bufferSize();
}
int PitchDetector::minimumPositionIndex() const {
    return core_->analyzer.minimumPositionIndex();
}
int PitchDetector::maximumPositionIndex() const {
    return core_->analyzer.maximumPositionIndex();
}

PitchDetectorDelegate* PitchDetector::delegate() const {
    return core_->delegate.load();
}
void PitchDetector::setDelegate(PitchDetectorDelegate* delegate) {
    core_->delegate.store(delegate);
}

bool PitchDetector::running() const {
    return core_->running.load();
}

const CircularAudioSampleStore& PitchDetector::circularAudioSampleStore() const {
    return core_->store;
}

}  // namespace doveded
