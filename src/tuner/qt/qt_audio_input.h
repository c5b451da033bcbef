#pragma once

#include <memory>
#include <string>

#include "tuner/audio_input.h"

class QThread;

namespace doveded {

// The microphone through Qt Multimedia: the host's default audio input, captured in the
// tuner's format on a thread of its own (so blocks arrive whatever the main thread is doing).
// The device counts as lost when it leaves the host's list of inputs or its stream fails.
//
// Needs a QCoreApplication (the application's) to exist; members are called from one thread.
class QtAudioInput final : public AudioInput {
  public:
    QtAudioInput();
    ~QtAudioInput() override;
    QtAudioInput(const QtAudioInput&) = delete;
    QtAudioInput& operator=(const QtAudioInput&) = delete;

    bool hasInputDevice() const override;
    std::string deviceDescription() const override;
    int start(Events events) override;
    void stop() override;
    bool isCapturing() const override;

  private:
    class Worker;
    std::unique_ptr<QThread> thread_;
    std::unique_ptr<Worker> worker_;
};

}  // namespace doveded
