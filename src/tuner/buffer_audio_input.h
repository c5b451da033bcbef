#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "tuner/audio_input.h"

namespace doveded {

// A capture device that plays samples held in memory (a WAV file's, or a test's): each
// deliverBlock() hands the next block over on the calling thread, as a device's own thread
// would. The command line tunes files through it; tests drive the capture path with it.
class BufferAudioInput final : public AudioInput {
  public:
    explicit BufferAudioInput(std::vector<std::int16_t> samples = {},
                              std::string description = "Samples in memory");

    bool hasInputDevice() const override;
    std::string deviceDescription() const override;
    int start(Events events) override;
    void stop() override;
    bool isCapturing() const override;

    // While capturing, delivers the next block of at most `frames` samples and returns its
    // length; 0 when stopped or when every sample has been played.
    std::size_t deliverBlock(std::size_t frames = kCaptureBlockFrames);
    std::size_t position() const;
    std::size_t remaining() const;
    void appendSamples(const std::vector<std::int16_t>& samples);

    // The device is unplugged: capture stops and deviceLost is told; until plugged in again,
    // start() finds no device.
    void unplug();
    void plugIn();

  private:
    mutable std::mutex mutex_;
    std::vector<std::int16_t> samples_;
    std::string description_;
    std::size_t position_ = 0;
    bool present_ = true;
    bool capturing_ = false;
    Events events_;
};

}  // namespace doveded
