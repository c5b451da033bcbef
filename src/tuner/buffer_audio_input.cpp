/*
 * Plays an in-memory sample vector as a capture device. start() stores the receivers, each
 * deliverBlock() copies the next block under the mutex and hands it to the samples receiver, and
 * unplug() and plugIn() switch whether a device is present. Every field is read and written under
 * the one mutex. Receivers are called only after the lock is released, so a receiver may call back
 * into this object without deadlocking. The read position only moves forward, and appendSamples()
 * lengthens what is left to play.
 */
#include "tuner/buffer_audio_input.h"

#include <algorithm>
#include <utility>

namespace doveded {

BufferAudioInput::BufferAudioInput(std::vector<std::int16_t> samples, std::string description)
    : samples_(std::move(samples)), description_(std::move(description)) {}

bool BufferAudioInput::hasInputDevice() const {
    std::lock_guard lock(mutex_);
    return present_;
}

std::string BufferAudioInput::deviceDescription() const {
    std::lock_guard lock(mutex_);
    return present_ ? description_ : std::string();
}

int BufferAudioInput::start(Events events) {
    std::lock_guard lock(mutex_);
    if (!present_) return kNoInputDevice;
    // A second start() while capturing keeps the first receivers and still returns 0.
    if (!capturing_) {
        events_ = std::move(events);
        capturing_ = true;
    }
    return 0;
}

void BufferAudioInput::stop() {
    std::lock_guard lock(mutex_);
    capturing_ = false;
    events_ = {};
}

bool BufferAudioInput::isCapturing() const {
    std::lock_guard lock(mutex_);
    return capturing_;
}

std::size_t BufferAudioInput::deliverBlock(std::size_t frames) {
    std::vector<std::int16_t> block;
    Events events;
    {
        std::lock_guard lock(mutex_);
        // Reaching the end does not stop capture: samples appended later are delivered by the next
        // call.
        if (!capturing_ || position_ >= samples_.size()) return 0;
        // For example, 10 samples, position 8 and frames 4 give n = 2.
        const std::size_t n = std::min(frames, samples_.size() - position_);
        const auto first = samples_.begin() + static_cast<std::ptrdiff_t>(position_);
        block.assign(first, first + static_cast<std::ptrdiff_t>(n));
        position_ += n;
        // The receivers are copied, so a stop() that clears events_ before the call below cannot
        // affect this block's delivery.
        events = events_;
    }
    // Called without the lock, so that a receiver may stop the device.
    if (events.samples) events.samples(block.data(), block.size());
    return block.size();
}

std::size_t BufferAudioInput::position() const {
    std::lock_guard lock(mutex_);
    return position_;
}

std::size_t BufferAudioInput::remaining() const {
    std::lock_guard lock(mutex_);
    return samples_.size() - position_;
}

void BufferAudioInput::appendSamples(const std::vector<std::int16_t>& samples) {
    std::lock_guard lock(mutex_);
    samples_.insert(samples_.end(), samples.begin(), samples.end());
}

void BufferAudioInput::unplug() {
    Events events;
    {
        std::lock_guard lock(mutex_);
        present_ = false;
        // Unplugging while idle only marks the device absent; deviceLost is told only when capture
        // was running.
        if (!capturing_) return;
        capturing_ = false;
        events = std::move(events_);
        events_ = {};
    }
    // Called after the lock is released, so deviceLost may call plugIn() or start() without
    // deadlocking.
    if (events.deviceLost) events.deviceLost();
}

void BufferAudioInput::plugIn() {
    std::lock_guard lock(mutex_);
    present_ = true;
}

}  // namespace doveded
