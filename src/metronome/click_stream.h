#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "metronome/click_output.h"
#include "platform/clock.h"
#include "sound/audio_output.h"
#include "sound/sound_bank_player.h"

namespace doveded {

// One click sound as it comes out of the SoundFont's percussion kit, from its first frame.
struct ClickSample {
    std::vector<float> left;
    std::vector<float> right;
    std::size_t frames() const { return left.size(); }
};

// The click sounds ("WoodBlock", "Kick", "HiHat", "Bongo", "Snare"): each the percussion-kit
// instrument the resource list "SoundPrograms" names, rendered once through the sound engine's
// synthesiser and kept, so that the audio path can start a click on any frame (a synthesiser
// starts notes only at the edge of its own 64-frame processing blocks). Thread-safe.
class ClickSounds {
  public:
    static constexpr int kVelocity = 110;
    // Level of a click at full volume (about -6 dBFS at its peak), the same as the kit the
    // note players sit beside.
    static constexpr float kGain = 1.75f;
    static constexpr double kMaxSeconds = 2.0;

    explicit ClickSounds(SoundEngineConfig config);
    ~ClickSounds();
    ClickSounds(const ClickSounds&) = delete;
    ClickSounds& operator=(const ClickSounds&) = delete;

    // The sound of a click (any file extension is ignored), rendered on first request; nothing
    // when it cannot sound, which is logged once per name with "Failed:" and where it looked.
    std::shared_ptr<const ClickSample> sample(const std::string& name);
    double sampleRate() const { return config_.output.sampleRate; }
    const SoundEngineConfig& config() const { return config_; }

  private:
    std::shared_ptr<const ClickSample> render(const std::string& name);

    const SoundEngineConfig config_;
    std::mutex mutex_;
    std::map<std::string, std::shared_ptr<const ClickSample>> cache_;
    std::set<std::string> failed_;
    bool engineFailed_ = false;
};

// The audio path of the clicks: it mixes each click into the stream from the frame that
// matches its time on the media clock. Offline, frame 0 is a given moment; live, the frames
// are matched to the clock as the audio thread pulls them, and every click goes out `latency`
// seconds after its time, which covers a driver that renders ahead in bursts.
//
// A click handed over after its frame has gone sounds at once when it is less than
// kLateTolerance late and is dropped otherwise. The newest click of a sound cuts the one still
// ringing, as a drum struck again does. scheduleClick, cancel and playNow may come from any
// thread; render from the one audio thread.
class ClickStream final : public ClickOutput, public AudioRenderer {
  public:
    static constexpr double kLateTolerance = 0.03;
    static constexpr double kDefaultLiveLatency = 0.03;
    static constexpr int kVoices = 16;
    static constexpr int kCutFrames = 64;

    struct Stats {
        std::uint64_t started = 0;  // grid clicks that sounded
        std::uint64_t late = 0;     // of those, how many after their frame had gone
        std::uint64_t dropped = 0;  // too late to sound
        std::uint64_t duplicates = 0;
    };

    // Frame 0 is `origin` on the media clock; clicks wait until the origin is set.
    static std::unique_ptr<ClickStream> offline(std::shared_ptr<ClickSounds> sounds,
                                                std::optional<double> origin = std::nullopt);
    static std::unique_ptr<ClickStream> live(std::shared_ptr<ClickSounds> sounds,
                                             const Clock& clock,
                                             double latency = kDefaultLiveLatency);

    void setOrigin(double origin);
    std::optional<double> origin() const;

    // ClickOutput
    void prepare(const std::vector<std::string>& sounds) override;
    void scheduleClick(double time, const std::string& sound) override;
    void cancelClicksFrom(double from) override;
    void cancelClicks() override;
    void playNow(const std::string& sound) override;

    // AudioRenderer: adds the next frames of clicks into the buffers.
    void render(int frames, float* left, float* right) override;
    // Offline convenience: the next frames, both channels averaged.
    std::vector<float> renderMono(std::size_t frames);

    std::int64_t position() const { return position_.load(); }
    double sampleRate() const { return sampleRate_; }
    std::size_t pendingCount() const;
    Stats stats() const;
    // The frame a moment of the media clock falls on, as the stream maps it now.
    std::optional<std::int64_t> frameFor(double time) const;

  private:
    struct Pending {
        double time;
        std::shared_ptr<const ClickSample> sample;
        float gain;
        bool now;  // outside the grid: at the next frame
    };
    struct Voice {
        std::shared_ptr<const ClickSample> sample;
        std::size_t pos = 0;
        float gain = 1.0f;
        int delay = 0;      // frames into the block before it starts
        int cutAt = -1;     // frame of the block where its fade-out begins, or -1
        int fadeLeft = -1;  // frames of fade-out left once it has begun, or -1
    };

    ClickStream(std::shared_ptr<ClickSounds> sounds, const Clock* clock, double latency,
                std::optional<double> origin);
    std::optional<std::int64_t> frameForLocked(double time) const;
    void updateLiveMapping(int frames);
    void startVoice(std::shared_ptr<const ClickSample> sample, float gain, int delay);

    std::shared_ptr<ClickSounds> sounds_;
    const double sampleRate_;
    const Clock* clock_;  // live streams only
    const double latency_;

    mutable std::mutex mutex_;
    std::vector<Pending> pending_;  // by time
    std::optional<double> origin_;
    // Live mapping: the media time of frame anchorFrame_, nudged as the callbacks come.
    double anchorTime_ = 0.0;
    std::int64_t anchorFrame_ = 0;
    bool anchored_ = false;
    // Time of the latest grid click started since the grid last began.
    std::optional<double> lastStarted_;
    Stats stats_;

    std::atomic<std::int64_t> position_{0};
    std::array<Voice, kVoices> voices_;  // audio thread only
};

// The clicks as the application plays them: a click stream on the live audio output, opened
// the first time clicks are prepared or scheduled. Without a usable output or SoundFont the
// clicks stay silent (the output and the sound bank each say why once).
class LiveClickOutput final : public ClickOutput {
  public:
    LiveClickOutput(SoundEngineConfig config, const Clock& clock,
                    double latency = ClickStream::kDefaultLiveLatency);
    ~LiveClickOutput() override;

    void prepare(const std::vector<std::string>& sounds) override;
    void scheduleClick(double time, const std::string& sound) override;
    void cancelClicksFrom(double from) override;
    void cancelClicks() override;
    void playNow(const std::string& sound) override;

    // The driver in use, empty while closed or silent.
    std::string driver() const;

  private:
    void open();

    const SoundEngineConfig config_;
    std::shared_ptr<ClickSounds> sounds_;
    std::unique_ptr<ClickStream> stream_;
    mutable std::mutex openMutex_;
    bool opened_ = false;
    std::unique_ptr<AudioBus::Connection> output_;  // after stream_: closed first
};

// An offline engine configuration for clicks rendered to a file or a test: the resources
// folder and the SoundFont found for it. (The application's clicks use the hub's.)
SoundEngineConfig offlineClickConfig(const std::filesystem::path& resources);

}  // namespace doveded
