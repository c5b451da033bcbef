#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/main_queue.h"
#include "platform/notification_center.h"
#include "platform/work_queue.h"
#include "screens/tuner/frequency_plot.h"
#include "screens/tuner/instrument_tuner_view.h"
#include "tuner/audio_controller.h"
#include "tuner/fast_double_array.h"
#include "tuner/pitch_detector.h"
#include "tuner/tuner_instrument.h"

namespace doveded {

// One reading of the tuner, as the face shows it.
struct TunerReading {
    float frequency = 0;        // what the detector reported
    float median = 0;           // the median of the last five reports: what is shown
    std::string note;           // the tuner's name of the nearest note ("A", "C♯/D♭")
    int midiNote = 0;           // the nearest note
    int octave = 0;             // its octave in scientific pitch notation (A4 = 440 Hz: 4)
    int cents = 0;              // deviation from the nearest note, -50 … +50
    std::optional<int> string;  // the open string that sounds the nearest note
};

// The tuner screen's logic: microphone capture into the pitch detector, the running median of
// the last five results, the nearest note's name, octave, cents and string on the face, the
// one-second clearing, and the figure plot. A view binds to meter() and frequencyPlot().
//
// Main thread only.
class FreqViewController : public AudioControllerDelegate, public PitchDetectorDelegate {
  public:
    static constexpr float kHiBoundFrequency = 4500.0f;
    static constexpr double kClearAfterSeconds = 1.0;
    static constexpr std::size_t kMedianLength = 5;
    static constexpr double kDefaultPlotSize = 200.0;

    struct Services {
        AudioController& audioController;  // the shared capture controller
        MainQueue& mainQueue;
        WorkQueue& analysisQueue;  // the hub's "HighPrioritySerialQueue"
        NotificationCenter& notifications;
        // The stored reference pitch of A4; values outside 410 … 470 Hz read as 440.
        std::function<float()> referenceFrequency;
    };

    FreqViewController(Services services, TunerInstrument instrument);
    ~FreqViewController() override;
    FreqViewController(const FreqViewController&) = delete;
    FreqViewController& operator=(const FreqViewController&) = delete;

    // The screen is shown: posts "openTuner", creates the detector for the instrument's range,
    // becomes the capture delegate and starts capture. viewWidth sizes the figure plot.
    void viewWillAppear(double viewWidth = kDefaultPlotSize);
    // The screen goes away: capture stops, the display clears, "closeTuner" is posted.
    void viewWillDisappear();
    // Stops capture and releases the detector ("NotifyEnterBackground" comes here too).
    void clearState();
    // Forgets the median window and empties the face.
    void clearHistory();
    // No result for a second.
    void handleTimer();

    // The current instrument changed: the face and the string numbers follow it at once, the
    // detector's range the next time the screen is shown.
    void setInstrument(TunerInstrument instrument);
    const TunerInstrument& instrument() const { return instrument_; }

    // The detector's low bound for an instrument whose lowest string is two semitones above
    // the note: the frequency whose period is the power of two just above the note's period.
    float getLowBoundFrequencyForBaseNote(int note) const;

    // AudioControllerDelegate
    void receivedAudioSamples(const std::int16_t* samples, std::size_t length) override;
    // PitchDetectorDelegate
    void updatedPitch(float hz) override;
    void updateFrequencies(float hz) override;
    // Accepted and ignored.
    void updatedSamples(const float* samples, std::size_t length);

    InstrumentTunerView& meter() { return meter_; }
    FrequencyPlot& frequencyPlot();
    const PitchDetector* pitchDetector() const { return pitchDetector_.get(); }
    bool closing() const { return closing_; }
    // What the tuner says about its input when something is wrong (no input device, the
    // device went away), else "".
    const std::string& inputStatusText() const { return inputStatusText_; }
    // The last reading shown, until the display clears.
    const std::optional<TunerReading>& lastReading() const { return lastReading_; }
    // The reference pitch in use.
    float referenceFrequency() const;

    // Told after each reading reaches the face (tests, the command line, a view's list).
    void setReadingHook(std::function<void(const TunerReading&)> hook) {
        readingHook_ = std::move(hook);
    }

    // The tuner's names of the pitch classes, independent of any key.
    static const std::array<std::string_view, 12>& noteNames();

  private:
    void cancelTimer();
    void audioStateChanged(AudioController::State state);

    Services services_;
    TunerInstrument instrument_;
    std::unique_ptr<PitchDetector> pitchDetector_;
    bool closing_ = false;
    InstrumentTunerView meter_;
    std::unique_ptr<FrequencyPlot> frequencyPlot_;
    double plotSize_ = kDefaultPlotSize;
    TimerId timer_ = kNoTimer;
    FastDoubleArray medianPitchFollowFast_{kMedianLength};
    std::string inputStatusText_;
    std::optional<TunerReading> lastReading_;
    std::function<void(const TunerReading&)> readingHook_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace doveded
