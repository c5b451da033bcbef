/*
 * Plays short percussion clicks from a SoundFont kit, and gives each named sound a player that
 * routes to that kit. ClickKit builds its synthesiser lazily on the first play, under its mutex,
 * and remembers a failure so that a missing or broken bank is not retried. Each distinct bank and
 * program gets its own MIDI channel, counting up from channel 9. SoundPlayer looks up its click
 * once, when it is constructed, and all players share one volume; a failed play is logged with the
 * bank and the program-table path.
 */
#include "sound/sound_player.h"

#include <algorithm>
#include <cmath>

#include "platform/log.h"
#include "sound/synthesizer.h"

namespace doveded {

namespace {
constexpr int kFirstDrumChannel = 9;  // General MIDI's percussion channel
constexpr int kVelocity = 110;
// Level of a click at full volume (about -6 dBFS at its peak), next to the note players.
constexpr float kKitGain = 1.75f;
}  // namespace

// Static: setVolume on any SoundPlayer changes the volume of every one.
std::atomic<float> SoundPlayer::volume_{0.5f};

class ClickKit::Engine final : public AudioRenderer {
  public:
    void render(int frames, float* left, float* right) override {
        synth.process(frames, left, right);
    }
    // Closing the output first stops the audio thread from pulling before the synthesiser goes.
    ~Engine() override { output.reset(); }

    Synthesizer synth;
    std::unique_ptr<AudioBus::Connection> output;
};

ClickKit::ClickKit(SoundEngineConfig config) : config_(std::move(config)) {}

ClickKit::~ClickKit() = default;

// Returns true once an engine exists. After a failure (no bank, or a bank that won't load) it
// returns false without trying again, so each later play fails cheaply.
bool ClickKit::startLocked() {
    if (engine_) return true;
    if (failed_) return false;
    if (!config_.soundFont) {
        failed_ = true;
        return false;
    }
    auto engine = std::make_unique<Engine>();
    engine->synth.setReverbEnabled(false);
    if (auto error = engine->synth.loadSoundFont(*config_.soundFont)) {
        logOnce("sound.bad-soundfont:" + config_.soundFont->string(), LogLevel::Warning,
                "Sound bank not usable (" + *error + "); notes stay silent");
        failed_ = true;
        return false;
    }
    if (config_.output.live)
        engine->output = AudioBus::connect(config_.output, *engine,
                                           [e = engine.get()] { e->synth.allSoundsOff(); });
    engine_ = std::move(engine);
    return true;
}

bool ClickKit::play(const ClickProgram& click, float volume) {
    std::lock_guard lock(mutex_);
    if (!startLocked()) return false;
    const auto preset = std::make_pair(click.preset.bank, click.preset.program);
    auto it = channels_.find(preset);
    if (it == channels_.end()) {
        // Channels are handed out in order of first use: the first preset gets 9, the next 10, and
        // so on. Once the synthesiser's channel count is used up, a new preset can't play.
        const int channel = kFirstDrumChannel + static_cast<int>(channels_.size());
        if (channel >= engine_->synth.midiChannels()) return false;
        if (!engine_->synth.selectProgram(channel, preset.first, preset.second)) return false;
        it = channels_.emplace(preset, channel).first;
    }
    // The gain applies to the whole synthesiser, so it also changes clicks that are still ringing.
    // Example: volume 0.5 gives a gain of 1.75 × 0.5 = 0.875.
    engine_->synth.setGain(kKitGain * std::clamp(volume, 0.0f, 1.0f));
    // Starting the key again cuts the click that is still ringing: it plays from its start.
    engine_->synth.noteOff(it->second, click.key);
    // An output that has gone away is asked to come back before the note starts.
    if (engine_->output) engine_->output->wake();
    engine_->synth.noteOn(it->second, click.key, kVelocity);
    return true;
}

void ClickKit::render(int frames, float* left, float* right) {
    std::fill_n(left, frames, 0.0f);
    std::fill_n(right, frames, 0.0f);
    std::lock_guard lock(mutex_);
    // With live output the audio thread pulls the engine itself, so this gives silence; it also
    // gives silence before any engine exists.
    if (config_.output.live || !engine_) return;
    engine_->render(frames, left, right);
}

std::vector<float> ClickKit::renderMono(std::size_t frames) {
    std::vector<float> mono(frames), right(frames);
    for (std::size_t done = 0; done < frames;) {
        const int n = static_cast<int>(std::min<std::size_t>(8192, frames - done));
        render(n, mono.data() + done, right.data() + done);
        done += static_cast<std::size_t>(n);
    }
    // Left and right are averaged into mono only after every block has been rendered.
    for (std::size_t i = 0; i < frames; ++i) mono[i] = 0.5f * (mono[i] + right[i]);
    return mono;
}

std::string ClickKit::liveDriver() const {
    std::lock_guard lock(mutex_);
    return engine_ && engine_->output ? engine_->output->driver() : std::string();
}

// The click is looked up once, here; if none is found, every play() only logs. kit is dereferenced
// at this point, so it must not be null.
SoundPlayer::SoundPlayer(std::string name, std::shared_ptr<ClickKit> kit)
    : sound_(std::move(name)),
      kit_(std::move(kit)),
      click_(SoundPrograms::shared(kit_->config().resources).clickFor(sound_)) {}

void SoundPlayer::setVolume(float volume) {
    // A non-finite volume falls back to 0.5, the starting value.
    volume_.store(std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.5f);
}

void SoundPlayer::play() {
    // A play fails when the name has no click, or when the kit can't start or can't assign a
    // channel; either way the warning names the bank and the program table.
    if (click_ && kit_->play(*click_, volume_.load())) return;
    const auto& config = kit_->config();
    std::string where = config.soundFont ? config.soundFont->string() : "no SoundFont";
    where +=
        " (" + (config.resources / "SoundPrograms.plist").string() + ", click \"" + sound_ + "\")";
    logWarning("Failed: " + where);
}

}  // namespace doveded
