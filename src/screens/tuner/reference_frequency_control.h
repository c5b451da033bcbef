#pragma once

#include <functional>
#include <string>

#include "platform/main_queue.h"
#include "tuner/reference_frequency.h"

namespace doveded {

class Settings;

// The reference-pitch control of the settings dialog: the value is kept here while the dialog
// is open, changed by half hertz steps that wrap around the range, and stored on confirm.
class ReferenceFrequencyControl {
  public:
    static constexpr float kStep = 0.5f;
    static constexpr double kRepeatInterval = 0.1;  // seconds between long-press repeats
    static constexpr const char* kHeading = "REFERENCE FREQUENCY (Hz)";

    // Opens on the stored value (usableReferenceFrequency of it).
    ReferenceFrequencyControl(MainQueue& mainQueue, float stored);
    ~ReferenceFrequencyControl();
    ReferenceFrequencyControl(const ReferenceFrequencyControl&) = delete;
    ReferenceFrequencyControl& operator=(const ReferenceFrequencyControl&) = delete;

    float value() const { return value_; }
    // "%3.1f" of the value, as the dialog shows it.
    std::string text() const;

    void incrementFreq();
    void decrementFreq();
    // Adds delta, then wraps: above 470 becomes 410, below 410 becomes 470.
    void changeFrequency(float delta);
    void resetRefFrequency();

    // A long press on plus or minus repeats its step every 0.1 s until the press ends.
    enum class Press { Began, Ended };
    void longPressPlus(Press phase);
    void longPressMinus(Press phase);

    // The dialog is confirmed: when the value differs from the stored one, the note player is
    // told (onChange) and the value stored. Returns whether it was stored.
    bool confirm(Settings& settings, const std::function<void(float)>& onChange = {});

    // Told after every change of the value.
    void setChangedHook(std::function<void()> hook) { changed_ = std::move(hook); }

  private:
    void longPress(Press phase, float delta);
    void stopRepeating();

    MainQueue& mainQueue_;
    float value_;
    TimerId repeat_ = kNoTimer;
    std::function<void()> changed_;
};

}  // namespace doveded
