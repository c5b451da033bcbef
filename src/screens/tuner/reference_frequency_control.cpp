/*
 * Holds the reference pitch the settings dialog is editing, apart from the stored setting, until
 * confirm writes it back. Single steps, long-press repeats and the reset all change the value and
 * then call the changed hook. A long press uses one repeating main-queue timer, which is stopped
 * by the next press phase, by confirm and by destruction.
 */
#include "screens/tuner/reference_frequency_control.h"

#include <cstdio>

#include "store/settings.h"

namespace doveded {

ReferenceFrequencyControl::ReferenceFrequencyControl(MainQueue& mainQueue, float stored)
    : mainQueue_(mainQueue), value_(usableReferenceFrequency(stored)) {}

ReferenceFrequencyControl::~ReferenceFrequencyControl() {
    // The repeating timer's callback captures this, so it is cancelled before the object goes.
    stopRepeating();
}

std::string ReferenceFrequencyControl::text() const {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%3.1f", static_cast<double>(value_));
    return buffer;
}

void ReferenceFrequencyControl::incrementFreq() {
    changeFrequency(kStep);
}

void ReferenceFrequencyControl::decrementFreq() {
    changeFrequency(-kStep);
}

void ReferenceFrequencyControl::changeFrequency(float delta) {
    // Wraps instead of clamping: 470 + 0.5 becomes 410, 410 − 0.5 becomes 470.
    value_ += delta;
    if (value_ > kMaxReferenceFrequency) {
        value_ = kMinReferenceFrequency;
    } else if (value_ < kMinReferenceFrequency) {
        value_ = kMaxReferenceFrequency;
    }
    if (changed_) changed_();
}

void ReferenceFrequencyControl::resetRefFrequency() {
    value_ = kDefaultReferenceFrequency;
    if (changed_) changed_();
}

void ReferenceFrequencyControl::longPressPlus(Press phase) {
    longPress(phase, kStep);
}

void ReferenceFrequencyControl::longPressMinus(Press phase) {
    longPress(phase, -kStep);
}

void ReferenceFrequencyControl::longPress(Press phase, float delta) {
    // Any phase first cancels the running repeat, so repeated Began calls never stack timers;
    // Ended only stops.
    stopRepeating();
    if (phase == Press::Began)
        repeat_ = mainQueue_.scheduleRepeating(kRepeatInterval,
                                               [this, delta] { changeFrequency(delta); });
}

void ReferenceFrequencyControl::stopRepeating() {
    if (repeat_ != kNoTimer) mainQueue_.cancel(repeat_);
    repeat_ = kNoTimer;
}

bool ReferenceFrequencyControl::confirm(Settings& settings,
                                        const std::function<void(float)>& onChange) {
    stopRepeating();
    // An unchanged value, by exact float comparison, neither calls onChange nor writes the
    // setting.
    if (value_ == settings.referenceFrequency()) return false;
    // onChange runs before the setting is written.
    if (onChange) onChange(value_);
    settings.setReferenceFrequency(value_);
    return true;
}

}  // namespace doveded
