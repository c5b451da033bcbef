/*
 * Turns captured audio into tuner readings. On appearing, the controller builds a pitch detector
 * whose low bound comes from the instrument's lowest note and starts capture. Samples pass from
 * receivedAudioSamples to the detector, which calls updatedPitch; that smooths the pitch with a
 * median and works out note, octave, cents and open string, then updates the meter in a main-queue
 * task. Each reading re-arms a one-shot timer that blanks the meter once readings stop. Posted
 * tasks hold a weak pointer to alive_ so they do nothing once the controller is gone, and closing_
 * stops readings after the view disappears.
 */
#include "screens/tuner/freq_view_controller.h"

#include <cmath>
#include <utility>

#include "platform/log.h"
#include "platform/notification_names.h"
#include "theory/frequency_tools.h"
#include "tuner/reference_frequency.h"

namespace doveded {

namespace {

constexpr float kSampleRate = 44100.0f;
// The guitar's bound (lowest string E2); used when the instrument gives none that works.
constexpr float kFallbackLowBound = kSampleRate / 1024.0f;

}  // namespace

const std::array<std::string_view, 12>& FreqViewController::noteNames() {
    static const std::array<std::string_view, 12> names = {
        "C", "C♯/D♭", "D", "D♯/E♭", "E", "F", "F♯/G♭", "G", "G♯/A♭", "A", "A♯/B♭", "B"};
    return names;
}

FreqViewController::FreqViewController(Services services, TunerInstrument instrument)
    : services_(std::move(services)),
      instrument_(instrument),
      meter_(
          services_.notifications, [this] { return double{referenceFrequency()}; },
          std::move(instrument)) {}

FreqViewController::~FreqViewController() {
    *alive_ = false;
    cancelTimer();
    if (pitchDetector_) clearState();
    services_.notifications.removeObserver(this);
}

float FreqViewController::referenceFrequency() const {
    // With no reference service the default is used; either value then goes through
    // usableReferenceFrequency.
    const float stored =
        services_.referenceFrequency ? services_.referenceFrequency() : kDefaultReferenceFrequency;
    return usableReferenceFrequency(stored);
}

FrequencyPlot& FreqViewController::frequencyPlot() {
    if (!frequencyPlot_)
        frequencyPlot_ = std::make_unique<FrequencyPlot>(services_.notifications,
                                                         services_.mainQueue, plotSize_, plotSize_);
    return *frequencyPlot_;
}

// Finds the note's period in whole samples, then divides the sample rate by the next power of two
// above it. Because round(x + 0.5) equals floor(x) + 1 for x ≥ 0, the power is always strictly
// above the period. Example at A440: note 38 is 73.42 Hz, period floor(600.66) = 600, log2 600 =
// 9.23, exponent 10, bound 44100 / 1024 = 43.07 Hz. A period of 0 gives an infinite bound, which
// the caller replaces with the fallback.
float FreqViewController::getLowBoundFrequencyForBaseNote(int note) const {
    const double f = FrequencyTools::frequencyForMidiNote(note, referenceFrequency());
    const float period = std::floor(kSampleRate / static_cast<float>(f));
    const double exponent = std::round(std::log2(static_cast<double>(period)) + 0.5);
    return static_cast<float>(static_cast<double>(kSampleRate) / std::pow(2.0, exponent));
}

void FreqViewController::viewWillAppear(double viewWidth) {
    services_.notifications.postOnMain(services_.mainQueue, kOpenTuner);
    // The width is taken only before the plot exists, and only when it is at least 1, since
    // frequencyPlot() sizes the plot once.
    if (viewWidth >= 1.0 && !frequencyPlot_) plotSize_ = viewWidth;
    // The host keeps no audio session category to switch: capture and playback mix anyway.
    closing_ = false;
    const int baseNote = instrument_.baseNote();
    float lowBound = getLowBoundFrequencyForBaseNote(baseNote - 2);
    if (!(lowBound > 0.0f && lowBound < kHiBoundFrequency)) {
        // No strings, or none low enough to give a range: listen over a guitar's range.
        logWarning("The tuner found no usable lowest string for \"" + instrument_.name +
                   "\"; listening from " + std::to_string(kFallbackLowBound) + " Hz");
        lowBound = kFallbackLowBound;
    }
    // The old detector loses its delegate before it is replaced, so it can no longer call this
    // controller.
    if (pitchDetector_) pitchDetector_->setDelegate(nullptr);
    pitchDetector_ = std::make_unique<PitchDetector>(
        static_cast<float>(AudioController::audioFormat().sampleRate), lowBound, kHiBoundFrequency,
        this, services_.analysisQueue, services_.mainQueue);
    AudioController& audio = services_.audioController;
    audio.setStateObserver([this](AudioController::State s) { audioStateChanged(s); });
    audio.setDelegate(this);
    audio.startAudioCapture();
    audioStateChanged(audio.state());

    // Nothing heard yet: the needle rests at the centre with the lights dark, so that a tuner
    // with no sound to read never looks in tune.
    meter_.rest();
    // Both curves start at the same frequency, so the plot shows no offset until something is
    // heard.
    frequencyPlot().updateFrequencies(27.5f, 27.5f);
    // Removing before adding keeps repeated appearances from registering the background handler
    // more than once.
    services_.notifications.removeObserver(this, kNotifyEnterBackground);
    services_.notifications.addObserver(this, kNotifyEnterBackground,
                                        [this](const Notification&) { clearState(); });
}

void FreqViewController::viewWillDisappear() {
    cancelTimer();
    clearState();
    closing_ = true;
    clearHistory();
    services_.notifications.removeObserver(this, kNotifyEnterBackground);
    // The notice goes out later, on the main queue. A tuner shown again by then has not gone
    // away: its stale notice would shut the popover that has just reopened around it.
    services_.mainQueue.post(
        [alive = std::weak_ptr<bool>(alive_), this, &center = services_.notifications] {
            // The close notice is posted when the tuner is still closing, or when the controller
            // has already been destroyed.
            if (alive.lock() && !closing_) return;
            center.post(kCloseTuner);
        });
}

void FreqViewController::clearState() {
    AudioController& audio = services_.audioController;
    audio.stopAudioCapture();
    if (pitchDetector_) pitchDetector_->setDelegate(nullptr);
    // The audio controller's delegate is cleared only if it still points here, so another owner
    // that took it over keeps it.
    if (audio.delegate() == this) audio.setDelegate(nullptr);
    // The state observer captured this, so it is dropped before the controller can go away.
    audio.setStateObserver({});
    pitchDetector_.reset();
}

void FreqViewController::clearHistory() {
    medianPitchFollowFast_.clear();
    meter_.setNote("");
    meter_.rest();
    meter_.setOctave(std::nullopt);
    lastReading_.reset();
}

void FreqViewController::handleTimer() {
    timer_ = kNoTimer;
    clearHistory();
    cancelTimer();
}

void FreqViewController::cancelTimer() {
    if (timer_ != kNoTimer) services_.mainQueue.cancel(timer_);
    timer_ = kNoTimer;
}

void FreqViewController::setInstrument(TunerInstrument instrument) {
    instrument_ = instrument;
    meter_.setInstrument(std::move(instrument));
}

void FreqViewController::receivedAudioSamples(const std::int16_t* samples, std::size_t length) {
    // After clearState there is no detector, and incoming samples are dropped.
    if (pitchDetector_) pitchDetector_->addSamples(samples, length);
}

void FreqViewController::updatedPitch(float hz) {
    cancelTimer();
    if (closing_) return;
    // Each reading pushes the blanking timer back, so the meter clears only after
    // kClearAfterSeconds with no pitch.
    timer_ = services_.mainQueue.postAfter(kClearAfterSeconds,
                                           [alive = std::weak_ptr<bool>(alive_), this] {
                                               if (alive.lock()) handleTimer();
                                           });
    medianPitchFollowFast_.addNumber(hz);
    const std::optional<double> median = medianPitchFollowFast_.median();
    // The median filter may give no value yet, and then nothing is shown.
    if (!median) return;
    const double m = *median;
    const double reference = referenceFrequency();
    const int n = FrequencyTools::midiNoteForFrequency(m, reference);
    // A median that maps to no valid MIDI note is discarded.
    if (n < 0) return;

    TunerReading reading;
    reading.frequency = hz;
    reading.median = static_cast<float>(m);
    reading.midiNote = n;
    reading.note = std::string(noteNames()[static_cast<std::size_t>(n % 12)]);
    // Scientific pitch notation of the nearest note: C4 is middle C, the low E string is E2.
    reading.octave = n / 12 - 1;
    reading.cents =
        FrequencyTools::centsFromReference(m, FrequencyTools::frequencyForMidiNote(n, reference));
    const int string = instrument_.openStringNumberForMIDINote(n);
    // A string number is set only when the note is one of the instrument's open strings.
    if (string > 0) reading.string = string;

    // The reading is copied into the task, and the meter and lastReading_ change only there.
    // Readings that arrive after disappearing are dropped by the closing_ check.
    services_.mainQueue.post([alive = std::weak_ptr<bool>(alive_), this, reading] {
        if (!alive.lock() || closing_) return;
        meter_.setValue(static_cast<float>(reading.cents));
        meter_.setNote(reading.note);
        meter_.setOctave(reading.octave);
        meter_.setFrequency(reading.median);
        lastReading_ = reading;
        if (readingHook_) readingHook_(reading);
    });
}

void FreqViewController::updateFrequencies(float hz) {
    const double reference = referenceFrequency();
    const int n = FrequencyTools::midiNoteForFrequency(hz, reference);
    const double exact = FrequencyTools::frequencyForMidiNote(n, reference);
    // The plot gets the exact frequency of the nearest note next to the heard one.
    frequencyPlot().updateFrequencies(static_cast<float>(exact), hz);
}

void FreqViewController::updatedSamples(const float*, std::size_t) {}

void FreqViewController::audioStateChanged(AudioController::State state) {
    switch (state) {
        case AudioController::State::NoInputDevice:
            inputStatusText_ = "No audio input device: the tuner cannot listen.";
            break;
        case AudioController::State::Interrupted:
            inputStatusText_ = "The audio input went away: the tuner stopped listening.";
            break;
        case AudioController::State::Failed:
            inputStatusText_ = "The audio input could not be started.";
            break;
        case AudioController::State::Capturing:
        case AudioController::State::Stopped:
            // While capturing or stopped there is no error to show, so any earlier message is
            // cleared.
            inputStatusText_.clear();
            break;
    }
}

}  // namespace doveded
