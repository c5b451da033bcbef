#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace doveded {

// The one stream format the tuner captures in: 44100 Hz, mono, signed 16-bit linear PCM,
// packed, one frame per packet.
struct AudioFormat {
    double sampleRate = 44100.0;
    std::uint32_t formatFlags = 12;  // signed integer (4) + packed (8)
    std::uint32_t bytesPerPacket = 2;
    std::uint32_t framesPerPacket = 1;
    std::uint32_t bytesPerFrame = 2;
    std::uint32_t channelsPerFrame = 1;
    std::uint32_t bitsPerChannel = 16;
    bool operator==(const AudioFormat&) const = default;
};

// Frames in one captured block: about 23 ms, what a capture device hands over at a time.
inline constexpr std::size_t kCaptureBlockFrames = 1024;

// A capture device: the microphone through the host's audio system, or a stand-in that plays
// samples from memory. It delivers blocks in the tuner's format on a thread of its own.
class AudioInput {
  public:
    // Status codes of start(); 0 is success.
    static constexpr int kNoInputDevice = -1;
    static constexpr int kFormatNotSupported = -2;
    static constexpr int kOpenFailed = -3;

    struct Events {
        // A block of signed 16-bit mono samples; valid only during the call.
        std::function<void(const std::int16_t* samples, std::size_t frames)> samples;
        // The device went away while capturing; the input has stopped itself.
        std::function<void()> deviceLost;
    };

    virtual ~AudioInput() = default;
    // Whether there is a device to capture from right now.
    virtual bool hasInputDevice() const = 0;
    // The device's name for people, or "" when there is none.
    virtual std::string deviceDescription() const = 0;
    // Starts capturing (a running capture keeps running); 0 or one of the codes above.
    // The events may be called from any thread until stop() returns.
    virtual int start(Events events) = 0;
    // Stops capturing; no event is called after it returns. Harmless when stopped.
    virtual void stop() = 0;
    virtual bool isCapturing() const = 0;
};

}  // namespace doveded
