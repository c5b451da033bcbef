#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace doveded {

// Something that produces sound when the output asks for it. render() runs on the output's
// audio thread (or the offline renderer's): it must not block. The buffers come zeroed.
class AudioRenderer {
  public:
    virtual ~AudioRenderer() = default;
    virtual void render(int frames, float* left, float* right) = 0;
};

// Where sound goes and how the live output is chosen.
struct AudioOutputConfig {
    // Live: a FluidSynth audio driver pulls the sound. Offline: nothing plays; the owner pulls
    // the sound itself (command line, tests, benchmarks).
    bool live = true;
    // The driver to try first ("pulseaudio", "pipewire", "alsa", "jack"); empty or "auto" for
    // the usual order. "none" means live output is off (silent, nothing opened).
    std::string driver;
    // A PulseAudio server ("unix:/path/native"); empty for the user's default server.
    std::string pulseServer;
    // A JACK server name; empty for the default server.
    std::string jackServer;
    double sampleRate = 44100.0;
    // Frames per period handed to the renderer; 0 keeps FluidSynth's default.
    int periodSize = 0;
    int periods = 0;
    std::string clientName = "Doveded";
    // Told on the audio thread after each period the live output renders (level meters, the
    // latency benchmark); must not block.
    std::function<void(int frames, const float* left, const float* right)> onRendered;

    // The driver from the DOVEDED_AUDIO_DRIVER environment variable when set, else `setting`.
    static AudioOutputConfig fromEnvironment(const std::string& setting = {});
};

// The drivers tried, in order, for a configuration: the chosen one first, then PulseAudio
// (which PipeWire also serves), PipeWire, ALSA and JACK, each only when FluidSynth has it.
std::vector<std::string> audioDriverOrder(const AudioOutputConfig& config);

// A running FluidSynth audio driver that pulls sound from a renderer until destroyed.
class LiveAudioOutput {
  public:
    // Opens the first driver that works. Without any, logs one line (once per process) and
    // returns nothing: the caller stays silent. Never blocks on a missing device or server.
    static std::unique_ptr<LiveAudioOutput> open(const AudioOutputConfig& config,
                                                 AudioRenderer& renderer);
    ~LiveAudioOutput();
    LiveAudioOutput(const LiveAudioOutput&) = delete;
    LiveAudioOutput& operator=(const LiveAudioOutput&) = delete;

    const std::string& driver() const { return driver_; }

  private:
    struct Handles;
    LiveAudioOutput(std::unique_ptr<Handles> handles, std::string driver);
    std::unique_ptr<Handles> handles_;
    std::string driver_;
};

}  // namespace doveded
