#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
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
    // How long ago the driver last asked for sound (since it opened, before its first ask). A
    // driver whose server or device went away stops asking; a working one asks every period.
    double secondsSinceLastPull() const;
    bool pulledYet() const;

  private:
    struct Handles;
    LiveAudioOutput(std::unique_ptr<Handles> handles, std::string driver);
    std::unique_ptr<Handles> handles_;
    std::string driver_;
};

// Called when a running driver reports that it failed (its server or device went away), so
// that the buses check their outputs at once.
void reportLiveOutputFailure();

// Keeps a mix under a ceiling: the gain drops at once on a sample that would go over it and
// comes back over about kReleaseSeconds. Quiet material passes unchanged.
class PeakLimiter {
  public:
    static constexpr float kCeiling = 0.891f;  // -1 dBFS
    static constexpr double kReleaseSeconds = 0.15;

    explicit PeakLimiter(double sampleRate, float ceiling = kCeiling);
    void process(int frames, float* left, float* right);
    float gain() const { return gain_; }

  private:
    float ceiling_;
    float release_;
    float gain_ = 1.0f;
};

// The process's live output: one stream to the sound server into which the note players, the
// metronome's clicks and the songs are mixed, and the mix kept under the limiter's ceiling, so
// that they never clip together. Sources with the same output settings share one bus; it opens
// when the first joins and closes when the last leaves.
//
// An output that could not be opened, or that stops asking for sound (the server restarted, the
// device was unplugged), is tried again on a thread of the bus, waiting kFirstRetry and then
// twice as long each time up to kMaxRetry; wake() (a note about to sound) asks for a try now,
// at most every kFirstRetry. One log line says the output was lost. Only the first try, when the
// first source joins, runs on the caller's thread.
class AudioBus {
  public:
    static constexpr double kFirstRetry = 0.25;
    static constexpr double kMaxRetry = 2.0;
    // An output counts as lost when it has not asked for sound for kLostAfter (longer than
    // the largest latency a sound server runs a stream at), or for kQuietAfterFailure once a
    // driver has reported a failure (a driver's thread ends on its server's loss, saying so
    // only in FluidSynth's log); a new one that has not asked for sound at all within
    // kFirstPullWithin counts as not opened.
    static constexpr double kLostAfter = 3.0;
    static constexpr double kQuietAfterFailure = 0.1;
    static constexpr double kFirstPullWithin = 0.5;
    static constexpr double kCheckInterval = 0.1;

    // A source's place on the bus; leaving it (destroying it) takes the source off, after which
    // the audio thread no longer calls it.
    class Connection {
      public:
        ~Connection();
        Connection(const Connection&) = delete;
        Connection& operator=(const Connection&) = delete;
        // The driver in use, or empty while no output is open.
        std::string driver() const;
        bool isOpen() const;
        // Sound is wanted: without an output, try to open one now.
        void wake();
        // How many times the bus's output was opened again after it was lost or missing.
        int reopenCount() const;

      private:
        friend class AudioBus;
        struct Impl;
        explicit Connection(std::unique_ptr<Impl> impl);
        std::unique_ptr<Impl> impl_;
    };

    // Joins the bus for the output settings (live ones; "none" and offline settings give
    // nothing). onReopened is called on the bus's thread before sound flows again after an
    // outage, so that the source can drop what piled up meanwhile; it must not block.
    // The live buses of the process: whether any has a source, and whether every such one has
    // an output open (a missing device or a lost server leaves one closed while it retries).
    struct Status {
        bool anyLive = false;
        bool allOpen = true;
    };
    static Status status();
    // Every live bus without an output tries to open one now.
    static void wakeAll();

    static std::unique_ptr<Connection> connect(const AudioOutputConfig& config,
                                               AudioRenderer& renderer,
                                               std::function<void()> onReopened = {});

    // Mixes the sources into the buffers and limits the sum, as the live bus does each period;
    // for offline mixes and tests.
    static void mix(const std::vector<AudioRenderer*>& sources, PeakLimiter& limiter, int frames,
                    float* left, float* right);

  private:
    class Bus;
    // The live buses by their output settings; a bus lives while a source holds it.
    struct Registry {
        std::mutex mutex;
        std::map<std::string, std::weak_ptr<Bus>> buses;
    };
    static Registry& busRegistry();
};

}  // namespace doveded
