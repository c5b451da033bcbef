#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/main_queue.h"
#include "tuner/audio_input.h"

namespace doveded {

// Receives captured blocks on the main thread.
class AudioControllerDelegate {
  public:
    virtual ~AudioControllerDelegate() = default;
    // The samples are valid for the duration of the call.
    virtual void receivedAudioSamples(const std::int16_t* samples, std::size_t length) = 0;
};

// The tuner's capture controller: drives one capture device in the tuner's format and hands
// every block to a single delegate on the main queue. Blocks captured while no delegate is set
// are dropped. Losing the device is handled like an audio-session interruption: capture stops
// and stays stopped until it is started again.
//
// Main thread only, except that the device calls in from its own thread.
class AudioController {
  public:
    enum class State {
        Stopped,        // not capturing
        Capturing,      // blocks are coming in
        NoInputDevice,  // the last start found no device to capture from
        Interrupted,    // an interruption (or the loss of the device) stopped capture
        Failed,         // the device refused to start
    };
    enum class InterruptionType { Ended = 0, Began = 1 };

    // Starts capturing at once, as the capture unit always has; a missing device leaves the
    // controller in NoInputDevice and is said in the log, nothing more.
    AudioController(std::unique_ptr<AudioInput> input, MainQueue& mainQueue);
    ~AudioController();
    AudioController(const AudioController&) = delete;
    AudioController& operator=(const AudioController&) = delete;

    // 0 when capturing, else the device's status (also written to the log as "Error: %d").
    int startAudioCapture();
    void stopAudioCapture();
    // Stops capture; the host keeps no audio session of ours to release.
    void tearDownAudioSession();
    // Began stops capture; Ended does nothing, so capture waits for the tuner to restart it.
    void audioSessionInterruptionNotification(InterruptionType type);
    void audioSessionBeginInterruption();
    void audioSessionEndInterruption();

    static const AudioFormat& audioFormat();

    AudioControllerDelegate* delegate() const;
    void setDelegate(AudioControllerDelegate* delegate);

    State state() const { return state_; }
    bool hasInputDevice() const;
    std::string deviceDescription() const;
    // Told on the main thread whenever the state changes; one observer (the tuner screen).
    void setStateObserver(std::function<void(State)> observer);

  private:
    struct Shared;
    void setState(State state);

    std::shared_ptr<Shared> shared_;
    std::unique_ptr<AudioInput> input_;
    State state_ = State::Stopped;
    std::function<void(State)> observer_;
};

}  // namespace doveded
