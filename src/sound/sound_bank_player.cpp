#include "sound/sound_bank_player.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>

#include "platform/log.h"
#include "platform/notification_names.h"
#include "sound/synthesizer.h"
#include "store/settings.h"

namespace doveded {

namespace {

// The note player's own synthesiser plays on its first channel; the MIDI channel setting is
// for MIDI output only (and keeps the instrument off the percussion channel).
constexpr int kChannel = 0;
// FluidSynth's default reverb send is a fifth of the signal; this brings the reverb's output
// up to about the level of the dry sound, so that the wet/dry mix means what it says.
constexpr float kWetGain = 2.0f;
// A large hall.
constexpr double kRoomSize = 0.9, kDamping = 0.25, kWidth = 1.0;
constexpr int kChunk = 512;
// The level of the note players after the effects: a six-string chord strummed at the note
// players' usual gain peaks near -3 dBFS. Applied after the distortion, whose character
// depends on the level it is fed.
constexpr float kOutputLevel = 4.0f;
// Notes started longer ago than this before the output comes back are not heard late.
constexpr double kStaleSeconds = 0.5;

double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

float saneReference(float hz) {
    return std::isfinite(hz) && hz >= 410.0f && hz <= 470.0f ? hz : 440.0f;
}

}  // namespace

// One synthesiser with the effect chain, and its live output when there is one. The audio
// thread only ever touches this object and the player's atomics.
class SoundBankPlayer::Engine final : public AudioRenderer {
  public:
    Engine(const std::atomic<float>& reverbMix, const Waveshaper& waveshaper)
        : reverbMix_(reverbMix), waveshaper_(waveshaper), limiter_(synth.sampleRate()) {
        synth.setReverbShape(kRoomSize, kDamping, kWidth);
    }
    ~Engine() override { output.reset(); }  // stop the audio thread before the synth goes

    // Joins the live output. While it is away the synthesiser is not pulled and its notes
    // wait; when it comes back only the latest ones sound.
    void connect(const AudioOutputConfig& config) {
        output = AudioBus::connect(config, *this, [this] {
            if (steadySeconds() - lastNoteOn.load() > kStaleSeconds) synth.allSoundsOff();
        });
    }

    // A note is about to start: without an output, notes older than a moment are dropped and
    // the output is asked to come back now.
    void beforeNote() {
        const double now = steadySeconds();
        if (output && !output->isOpen()) {
            if (now - lastNoteOn.load() > kStaleSeconds) synth.allSoundsOff();
            output->wake();
        }
        lastNoteOn.store(now);
    }

    void render(int frames, float* left, float* right) override {
        for (int done = 0; done < frames;) {
            const int n = std::min(kChunk, frames - done);
            std::fill_n(wetL_.data(), n, 0.0f);
            std::fill_n(wetR_.data(), n, 0.0f);
            float* l = left + done;
            float* r = right + done;
            synth.process(n, l, r, wetL_.data(), wetR_.data());
            const float mix = reverbMix_.load(std::memory_order_relaxed);
            if (mix > 0.0f) {
                const float dry = 1.0f - mix, wet = mix * kWetGain;
                for (int i = 0; i < n; ++i) {
                    l[i] = l[i] * dry + wetL_[i] * wet;
                    r[i] = r[i] * dry + wetR_[i] * wet;
                }
            }
            waveshaper_.process(n, l, r);
            for (int i = 0; i < n; ++i) {
                l[i] *= kOutputLevel;
                r[i] *= kOutputLevel;
            }
            done += n;
        }
        // Many loud notes at once are held under full scale rather than clipped.
        limiter_.process(frames, left, right);
    }

    Synthesizer synth;
    std::unique_ptr<AudioBus::Connection> output;
    std::atomic<double> lastNoteOn{0.0};
    bool hasFont = false;

  private:
    const std::atomic<float>& reverbMix_;
    const Waveshaper& waveshaper_;
    PeakLimiter limiter_;  // audio thread
    std::array<float, kChunk> wetL_{};
    std::array<float, kChunk> wetR_{};
};

SoundBankPlayer::SoundBankPlayer(SoundEngineConfig config, const Settings& settings,
                                 const Clock& clock, MainQueue& mainQueue,
                                 NotificationCenter* notifications)
    : config_(std::move(config)),
      settings_(settings),
      clock_(clock),
      mainQueue_(mainQueue),
      notifications_(notifications),
      programs_(SoundPrograms::shared(config_.resources)) {}

SoundBankPlayer::~SoundBankPlayer() {
    if (watchdog_ != kNoTimer) mainQueue_.cancel(watchdog_);
    if (observing_ && notifications_) notifications_->removeObserver(this);
    std::lock_guard lock(mutex_);
    if (engine_) allNotesOffLocked();
    engine_.reset();
}

int SoundBankPlayer::velocityForGain(float gain) {
    if (!std::isfinite(gain) || gain <= 0.0f) return 0;
    return std::clamp(static_cast<int>(gain * 127.0f), 1, 127);
}

void SoundBankPlayer::setInstrument(const std::string& soundName) {
    const float hz = saneReference(settings_.referenceFrequency());
    if (!observing_ && notifications_) {
        // The tuner takes the audio device; the next note brings the engine back.
        notifications_->addObserver(this, kOpenTuner,
                                    [this](const Notification&) { shutdownEngine(); });
        observing_ = true;
    }
    startWithFrequency(hz);
    setSoundBank(soundName);
    if (watchdog_ == kNoTimer)
        watchdog_ =
            mainQueue_.scheduleRepeating(kWatchdogInterval, [this] { checkPlayingNotes(); });
}

void SoundBankPlayer::startWithFrequency(float hz) {
    std::lock_guard lock(mutex_);
    startWithFrequencyLocked(hz);
}

void SoundBankPlayer::startWithFrequencyLocked(float hz) {
    referenceFrequency_ = saneReference(hz);
    if (initialized_) return;
    initialized_ = true;
    waveshaper_.setPreGainDb(0.0f);
    distortionValue_ = 0.0f;
    waveshaper_.setMix(0.0f);
    reverbValue_ = 0.0f;
    reverbMix_.store(0.0f);
    buildEngineLocked();
}

void SoundBankPlayer::buildEngineLocked() {
    engine_ = std::make_unique<Engine>(reverbMix_, waveshaper_);
    running_ = false;
    if (!config_.soundFont) {
        logOnce("sound.no-soundfont", LogLevel::Warning,
                config_.soundFontProblem.empty() ? "No SoundFont: notes stay silent"
                                                 : config_.soundFontProblem);
    } else if (auto error = engine_->synth.loadSoundFont(*config_.soundFont)) {
        logOnce("sound.bad-soundfont:" + config_.soundFont->string(), LogLevel::Warning,
                "Sound bank not usable (" + *error + "); notes stay silent");
    } else {
        engine_->hasFont = true;
    }
    applyTuningLocked();
    applyReverbLocked();
}

void SoundBankPlayer::setSoundBank(const std::string& soundName) {
    std::lock_guard lock(mutex_);
    setSoundBankLocked(soundName);
}

void SoundBankPlayer::setSoundBankLocked(const std::string& soundName) {
    const SoundProgram p = programs_.programFor(soundName);
    if (currentSoundBank_ == p) return;
    currentSoundBank_ = p;
    lastSoundName_ = soundName;
    if (!engine_) buildEngineLocked();
    if (running_) allNotesOffLocked();
    if (engine_->hasFont && !engine_->synth.selectProgram(kChannel, p.bank, p.program)) {
        logOnce("sound.no-preset:" + std::to_string(p.bank) + ":" + std::to_string(p.program),
                LogLevel::Warning,
                "The SoundFont " + config_.soundFont->string() + " has no preset " +
                    std::to_string(p.bank) + ":" + std::to_string(p.program) + " for \"" +
                    soundName + "\"; it stays silent");
    }
    if (!running_) startEngineLocked();
}

void SoundBankPlayer::setReferenceFrequency(float hz) {
    std::lock_guard lock(mutex_);
    referenceFrequency_ = saneReference(hz);
    applyTuningLocked();
}

void SoundBankPlayer::applyTuningLocked() {
    if (!engine_) return;
    engine_->synth.setTuningCents(kChannel, 1200.0 * std::log2(referenceFrequency_ / 440.0));
}

void SoundBankPlayer::setReverb(float amount) {
    std::lock_guard lock(mutex_);
    reverbValue_ = std::isfinite(amount) ? std::clamp(amount * 100.0f, 0.0f, 100.0f) : 0.0f;
    reverbMix_.store(reverbValue_ / 100.0f);
    applyReverbLocked();
}

void SoundBankPlayer::applyReverbLocked() {
    // No reverb, no reverb processing.
    if (engine_) engine_->synth.setReverbEnabled(reverbValue_ > 0.0f);
}

void SoundBankPlayer::setDistortionWithOverall(float amount) {
    std::lock_guard lock(mutex_);
    if (!std::isfinite(amount)) amount = 0.0f;
    waveshaper_.setPreGainDb(amount * 0.5f);
    distortionValue_ = std::clamp(amount * 0.2f * 100.0f, 0.0f, 100.0f);
    waveshaper_.setMix(distortionValue_ / 100.0f);
}

void SoundBankPlayer::noteOn(int note, float gain) {
    if (note < 0 || note > 127) return;
    std::lock_guard lock(mutex_);
    if (!running_) restartPlayerLocked();
    const int velocity = velocityForGain(gain);
    if (velocity == 0) return;
    engine_->beforeNote();
    engine_->synth.noteOn(kChannel, note, velocity);
    playingNotes_[note] = clock_.now();
}

void SoundBankPlayer::noteOff(int note) {
    if (note < 0 || note > 127) return;
    std::lock_guard lock(mutex_);
    if (engine_) engine_->synth.noteOff(kChannel, note);
    playingNotes_.erase(note);
}

void SoundBankPlayer::allNotesOff() {
    std::lock_guard lock(mutex_);
    allNotesOffLocked();
}

void SoundBankPlayer::allNotesOffLocked() {
    if (engine_) {
        for (const auto& [note, started] : playingNotes_) engine_->synth.noteOff(kChannel, note);
    }
    playingNotes_.clear();
}

void SoundBankPlayer::checkPlayingNotes() {
    const double now = clock_.now();
    std::lock_guard lock(mutex_);
    for (auto it = playingNotes_.begin(); it != playingNotes_.end();) {
        if (now - it->second > kStuckNoteSeconds) {
            if (engine_) engine_->synth.noteOff(kChannel, it->first);
            it = playingNotes_.erase(it);
        } else {
            ++it;
        }
    }
}

void SoundBankPlayer::shutdownEngine() {
    std::lock_guard lock(mutex_);
    if (!running_) return;
    allNotesOffLocked();
    if (engine_) engine_->output.reset();
    running_ = false;
}

void SoundBankPlayer::startEngine() {
    std::lock_guard lock(mutex_);
    startEngineLocked();
}

void SoundBankPlayer::startEngineLocked() {
    if (!engine_) buildEngineLocked();
    if (config_.output.live && !engine_->output) engine_->connect(config_.output);
    // Without a device the engine still counts as running: the output tries again in the
    // background and the notes are heard once it is back.
    running_ = true;
}

void SoundBankPlayer::restartPlayer() {
    std::lock_guard lock(mutex_);
    restartPlayerLocked();
}

void SoundBankPlayer::restartPlayerLocked() {
    const float reverbBefore = reverbValue_ / 100.0f;
    const float preGainBefore = waveshaper_.preGainDb();
    const float distortionMixBefore = waveshaper_.mix();
    const float distortionValueBefore = distortionValue_;
    currentSoundBank_.reset();
    playingNotes_.clear();
    engine_.reset();
    initialized_ = false;
    startWithFrequencyLocked(referenceFrequency_);
    setSoundBankLocked(lastSoundName_);
    reverbValue_ = reverbBefore * 100.0f;
    reverbMix_.store(reverbBefore);
    applyReverbLocked();
    waveshaper_.setPreGainDb(preGainBefore);
    waveshaper_.setMix(distortionMixBefore);
    distortionValue_ = distortionValueBefore;
    startEngineLocked();
}

void SoundBankPlayer::render(int frames, float* left, float* right) {
    std::fill_n(left, frames, 0.0f);
    std::fill_n(right, frames, 0.0f);
    std::lock_guard lock(mutex_);
    if (config_.output.live || !engine_ || !running_) return;
    engine_->render(frames, left, right);
}

std::vector<float> SoundBankPlayer::renderMono(std::size_t frames) {
    std::vector<float> mono(frames), right(frames);
    for (std::size_t done = 0; done < frames;) {
        const int n = static_cast<int>(std::min<std::size_t>(8192, frames - done));
        render(n, mono.data() + done, right.data() + done);
        for (int i = 0; i < n; ++i) mono[done + i] = 0.5f * (mono[done + i] + right[done + i]);
        done += static_cast<std::size_t>(n);
    }
    return mono;
}

bool SoundBankPlayer::engineRunning() const {
    std::lock_guard lock(mutex_);
    return running_;
}

std::optional<SoundProgram> SoundBankPlayer::currentSoundBank() const {
    std::lock_guard lock(mutex_);
    return currentSoundBank_;
}

std::string SoundBankPlayer::lastSoundName() const {
    std::lock_guard lock(mutex_);
    return lastSoundName_;
}

float SoundBankPlayer::referenceFrequency() const {
    std::lock_guard lock(mutex_);
    return referenceFrequency_;
}

float SoundBankPlayer::reverbValue() const {
    std::lock_guard lock(mutex_);
    return reverbValue_;
}

float SoundBankPlayer::distortionValue() const {
    std::lock_guard lock(mutex_);
    return distortionValue_;
}

std::map<int, double> SoundBankPlayer::playingNotes() const {
    std::lock_guard lock(mutex_);
    return playingNotes_;
}

std::string SoundBankPlayer::liveDriver() const {
    std::lock_guard lock(mutex_);
    return engine_ && engine_->output ? engine_->output->driver() : std::string();
}

}  // namespace doveded
