/*
 * Owns one capture device and relays its blocks and its loss to the main queue. The device
 * callbacks hold only a weak pointer to Shared, which keeps the main queue, an atomic delegate and
 * a back pointer to the controller. Each posted task locks it again and checks the delegate or the
 * owner when it runs, so tasks that arrive after destruction do nothing. Every state change goes
 * through setState, which tells the one observer about real changes only.
 */
#include "tuner/audio_controller.h"

#include <atomic>
#include <string>
#include <vector>

#include "platform/log.h"

namespace doveded {

// What the device thread and queued deliveries need: shared so that blocks still on their way
// outlive the controller harmlessly.
struct AudioController::Shared {
    explicit Shared(MainQueue& main) : mainQueue(main) {}
    MainQueue& mainQueue;
    std::atomic<AudioControllerDelegate*> delegate{nullptr};
    AudioController* owner = nullptr;  // main thread only; cleared when the controller goes

    // Device thread: copy the block (the device reuses its buffer) and hand it to the main
    // queue. The delegate is looked up again at delivery, so clearing it drops pending blocks.
    void deliver(const std::int16_t* samples, std::size_t frames,
                 const std::weak_ptr<Shared>& self) {
        // The early check avoids copying when no delegate is set; the delegate is checked again at
        // delivery.
        if (frames == 0 || delegate.load() == nullptr) return;
        std::vector<std::int16_t> block(samples, samples + frames);
        mainQueue.post([self, block = std::move(block)] {
            const std::shared_ptr<Shared> shared = self.lock();
            if (!shared) return;
            if (AudioControllerDelegate* d = shared->delegate.load())
                d->receivedAudioSamples(block.data(), block.size());
        });
    }
};

AudioController::AudioController(std::unique_ptr<AudioInput> input, MainQueue& mainQueue)
    : shared_(std::make_shared<Shared>(mainQueue)), input_(std::move(input)) {
    shared_->owner = this;
    startAudioCapture();
}

AudioController::~AudioController() {
    // The owner is cleared so that a queued device-lost task finds none, and the delegate is
    // cleared so that pending blocks are dropped.
    shared_->owner = nullptr;
    shared_->delegate.store(nullptr);
    tearDownAudioSession();
}

const AudioFormat& AudioController::audioFormat() {
    // A function-local static, built once on the first call.
    static const AudioFormat format;
    return format;
}

int AudioController::startAudioCapture() {
    // A running capture keeps its existing events; only the state is brought up to date.
    if (input_->isCapturing()) {
        setState(State::Capturing);
        return 0;
    }
    // The callbacks hold a weak pointer, so the device's stored events do not keep Shared alive.
    const std::weak_ptr<Shared> weak = shared_;
    AudioInput::Events events;
    events.samples = [weak](const std::int16_t* samples, std::size_t frames) {
        if (const std::shared_ptr<Shared> shared = weak.lock())
            shared->deliver(samples, frames, weak);
    };
    events.deviceLost = [weak] {
        const std::shared_ptr<Shared> shared = weak.lock();
        if (!shared) return;
        // Moves to the main thread, because the interruption path changes the controller's state,
        // which is main thread only.
        shared->mainQueue.post([weak] {
            const std::shared_ptr<Shared> s = weak.lock();
            if (!s || s->owner == nullptr) return;
            logWarning("The audio input device went away; capture stopped");
            s->owner->audioSessionInterruptionNotification(InterruptionType::Began);
        });
    };
    const int status = input_->start(std::move(events));
    if (status == 0) {
        setState(State::Capturing);
        return 0;
    }
    // Only kNoInputDevice has its own state; every other nonzero status, kFormatNotSupported and
    // kOpenFailed included, ends in Failed.
    if (status == AudioInput::kNoInputDevice) {
        logWarning("No audio input device: the tuner cannot listen");
        setState(State::NoInputDevice);
    } else {
        logWarning("Audio capture could not start (status " + std::to_string(status) + ")");
        setState(State::Failed);
    }
    return status;
}

void AudioController::stopAudioCapture() {
    input_->stop();
    // Only Capturing becomes Stopped, so NoInputDevice, Failed and Interrupted stay as reported.
    if (state_ == State::Capturing) setState(State::Stopped);
}

void AudioController::tearDownAudioSession() {
    stopAudioCapture();
}

void AudioController::audioSessionInterruptionNotification(InterruptionType type) {
    if (type == InterruptionType::Began) {
        audioSessionBeginInterruption();
    } else {
        audioSessionEndInterruption();
    }
}

void AudioController::audioSessionBeginInterruption() {
    // While capturing, the observer sees two changes in turn: Capturing to Stopped, then Stopped
    // to Interrupted.
    tearDownAudioSession();
    setState(State::Interrupted);
}

void AudioController::audioSessionEndInterruption() {}

AudioControllerDelegate* AudioController::delegate() const {
    return shared_->delegate.load();
}

void AudioController::setDelegate(AudioControllerDelegate* delegate) {
    shared_->delegate.store(delegate);
}

bool AudioController::hasInputDevice() const {
    return input_->hasInputDevice();
}

std::string AudioController::deviceDescription() const {
    return input_->deviceDescription();
}

void AudioController::setStateObserver(std::function<void(State)> observer) {
    observer_ = std::move(observer);
}

void AudioController::setState(State state) {
    // Setting the same state again tells the observer nothing.
    if (state == state_) return;
    state_ = state;
    if (observer_) observer_(state_);
}

}  // namespace doveded
