#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "sound/audio_output.h"
#include "sound/sound_bank_player.h"
#include "sound/sound_programs.h"

namespace doveded {

class Synthesizer;

// The click sounds' instrument: the SoundFont's percussion kit on a synthesiser of its own,
// with its own output (live or pulled offline). Shared by every click player; thread-safe.
class ClickKit {
  public:
    explicit ClickKit(SoundEngineConfig config);
    ~ClickKit();
    ClickKit(const ClickKit&) = delete;
    ClickKit& operator=(const ClickKit&) = delete;

    // Plays the click from its start at the volume (0 to 1); false when it cannot sound
    // (no usable SoundFont, or the kit lacks the preset).
    bool play(const ClickProgram& click, float volume);
    // Offline output only: the next frames (a live kit gives silence here).
    void render(int frames, float* left, float* right);
    std::vector<float> renderMono(std::size_t frames);

    const SoundEngineConfig& config() const { return config_; }
    std::string liveDriver() const;

  private:
    class Engine;
    bool startLocked();

    const SoundEngineConfig config_;
    mutable std::mutex mutex_;
    std::unique_ptr<Engine> engine_;
    bool failed_ = false;
    std::map<std::pair<int, int>, int> channels_;  // kit preset -> channel
};

// A short click sound ("WoodBlock", "Kick", "HiHat", "Bongo", "Snare"): one instrument of the
// percussion kit, named in the resource list "SoundPrograms". All clicks share one volume.
class SoundPlayer {
  public:
    SoundPlayer(std::string name, std::shared_ptr<ClickKit> kit);

    const std::string& sound() const { return sound_; }
    // Whether the resource list names this click.
    bool hasPlayer() const { return click_.has_value(); }
    // Plays the click from its start at the class volume; a click that cannot sound says
    // "Failed:" and where it looked, each time.
    void play();

    static float volume() { return volume_.load(); }
    static void setVolume(float volume);

  private:
    std::string sound_;
    std::shared_ptr<ClickKit> kit_;
    std::optional<ClickProgram> click_;
    static std::atomic<float> volume_;
};

}  // namespace doveded
