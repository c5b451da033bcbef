#pragma once

#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/main_queue.h"
#include "platform/notification_center.h"
#include "sound/audio_output.h"
#include "sound/sound_programs.h"
#include "sound/waveshaper.h"

namespace doveded {

class Settings;
class Synthesizer;

// What every sound engine is built from: where its sound goes, the SoundFont and the program
// table. The hub fills one in once and hands it to each player.
struct SoundEngineConfig {
    AudioOutputConfig output;
    // The bank file; nothing when none was found (the players stay silent).
    std::optional<std::filesystem::path> soundFont;
    // Why there is no bank, for the one log line.
    std::string soundFontProblem;
    // The resources folder with "SoundPrograms.plist".
    std::filesystem::path resources;
};

// The sampled-instrument engine of one note player: one program of the SoundFont through a
// reverb (wet/dry mix) and our waveshaper distortion, tuned so that the instrument follows the
// reference pitch. It keeps the notes it started and stops any that sound longer than 7 s
// without their note-off.
//
// Notes may be started and stopped from any thread. Create, configure and destroy it on the
// main thread, where its watchdog timer and the tuner's notification arrive.
class SoundBankPlayer {
  public:
    static constexpr double kStuckNoteSeconds = 7.0;
    static constexpr double kWatchdogInterval = 1.0;

    SoundBankPlayer(SoundEngineConfig config, const Settings& settings, const Clock& clock,
                    MainQueue& mainQueue, NotificationCenter* notifications);
    ~SoundBankPlayer();
    SoundBankPlayer(const SoundBankPlayer&) = delete;
    SoundBankPlayer& operator=(const SoundBankPlayer&) = delete;

    // Starts the player for a sound: the reference pitch from the settings (outside 410 to
    // 470 Hz it is 440), the program, the tuner observer and the watchdog.
    void setInstrument(const std::string& soundName);
    void startWithFrequency(float hz);
    // Loads the sound's program unless it is the one loaded now.
    void setSoundBank(const std::string& soundName);
    // A4 in Hz; the whole instrument moves by 1200 × log2(f / 440) cents. Values outside 410
    // to 470 Hz (a damaged setting) are taken as 440.
    void setReferenceFrequency(float hz);
    // Reverb amount 0 to 1: the wet share of the output in percent is amount × 100.
    void setReverb(float amount);
    // Distortion amount 0 to 1: pre-gain amount × 0.5 dB, wet share amount × 20 %.
    void setDistortionWithOverall(float amount);

    // Gain 0 to 1 is the velocity (gain × 127, at least 1). Notes outside 0 to 127 are
    // ignored. A stopped engine is restarted first.
    void noteOn(int note, float gain);
    void noteOff(int note);
    // Stops every note this player started.
    void allNotesOff();
    void checkPlayingNotes();

    void shutdownEngine();
    void startEngine();
    void restartPlayer();

    // Offline output only: the next frames of sound (the live output pulls them itself and
    // this gives silence).
    void render(int frames, float* left, float* right);
    std::vector<float> renderMono(std::size_t frames);

    // --- state, for the hub, the screens and tests
    bool engineRunning() const;
    std::optional<SoundProgram> currentSoundBank() const;
    std::string lastSoundName() const;
    float referenceFrequency() const;
    float reverbValue() const;
    float distortionValue() const;
    float distortionPreGain() const { return waveshaper_.preGainDb(); }
    // The sounding notes with their start times.
    std::map<int, double> playingNotes() const;
    // The live driver in use, or empty (offline, or no device).
    std::string liveDriver() const;
    static int velocityForGain(float gain);

  private:
    class Engine;
    void buildEngineLocked();
    void startEngineLocked();
    void startWithFrequencyLocked(float hz);
    void setSoundBankLocked(const std::string& soundName);
    void allNotesOffLocked();
    void restartPlayerLocked();
    void applyTuningLocked();
    void applyReverbLocked();

    const SoundEngineConfig config_;
    const Settings& settings_;
    const Clock& clock_;
    MainQueue& mainQueue_;
    NotificationCenter* notifications_;
    const SoundPrograms& programs_;

    mutable std::mutex mutex_;
    std::unique_ptr<Engine> engine_;
    bool running_ = false;
    bool initialized_ = false;
    std::optional<SoundProgram> currentSoundBank_;
    std::string lastSoundName_;
    float referenceFrequency_ = 440.0f;
    float reverbValue_ = 0.0f;
    float distortionValue_ = 0.0f;
    std::map<int, double> playingNotes_;

    // Read by the audio thread.
    std::atomic<float> reverbMix_{0.0f};
    Waveshaper waveshaper_;

    bool observing_ = false;
    TimerId watchdog_ = kNoTimer;
};

}  // namespace doveded
