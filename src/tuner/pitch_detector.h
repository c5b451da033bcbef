#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/main_queue.h"
#include "platform/work_queue.h"
#include "tuner/circular_audio_sample_store.h"
#include "tuner/pitch_analyzer.h"

namespace doveded {

// Receives the detector's results on the main thread.
class PitchDetectorDelegate {
  public:
    virtual ~PitchDetectorDelegate() = default;
    virtual void updatedPitch(float hz) = 0;
    virtual void updateFrequencies(float hz) = 0;
};

// Turns the microphone stream into a fundamental frequency. Captured blocks come in on the main
// thread; whenever a whole window is held and no analysis is running, the newest window is
// analysed on the analysis queue (the hub's high-priority serial queue), and a result between
// the bounds goes to the delegate on the main queue.
//
// The detector may be destroyed while an analysis runs: that analysis finishes on state it
// shares, and its results are dropped.
class PitchDetector {
  public:
    // Throws std::invalid_argument for bounds that PitchAnalyzer refuses.
    PitchDetector(float sampleRate, float lowBoundFreq, float hiBoundFreq,
                  PitchDetectorDelegate* delegate, WorkQueue& analysisQueue, MainQueue& mainQueue);
    ~PitchDetector();
    PitchDetector(const PitchDetector&) = delete;
    PitchDetector& operator=(const PitchDetector&) = delete;

    // Main thread, with every captured block: store it, and start an analysis when a whole
    // window is held and none is running. Blocks that arrive during an analysis are stored
    // but start none.
    void addSamples(const std::int16_t* samples, std::size_t frames);

    // One analysis of the newest window of the given samples on the calling thread, reported as
    // addSamples would. Nothing happens when frames is below bufferSize() or while another
    // analysis runs. Returns the frequency found.
    std::optional<float> performWithNumFramesDSP(const std::int16_t* samples, std::size_t frames);

    // Deliver f to the delegate on the main queue; updateFrequency only when f is within the
    // bounds. A delegate cleared before delivery receives nothing.
    void updateFrequency(float f);
    void updateFrequencies(float f);

    float sampleRate() const;
    float lowBoundFrequency() const;
    float hiBoundFrequency() const;
    int bufferSize() const;
    int minimumPositionIndex() const;
    int maximumPositionIndex() const;

    // Main thread only.
    PitchDetectorDelegate* delegate() const;
    void setDelegate(PitchDetectorDelegate* delegate);

    bool running() const;
    const CircularAudioSampleStore& circularAudioSampleStore() const;

  private:
    struct Core;
    std::shared_ptr<Core> core_;
};

}  // namespace doveded
