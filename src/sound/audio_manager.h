#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "midi/b_sequence.h"
#include "midi/b_sequence_player.h"
#include "sound/audio_output.h"
#include "sound/sound_bank_player.h"

namespace doveded {

class Synthesizer;

// Plays songs for the Jam screen: one voice per program the song chooses (plus percussion and
// a default), each a preset of a SoundFont 2 bank on a channel of its own of one FluidSynth
// synthesiser, mixed into the live output or rendered offline. Notes are queued as the
// sequence player reaches them and started and stopped on the clock's pulses by update().
//
// Threads: queueNoteForPlay() comes from the player's dispatch, update() from the note-play
// queue, flushAudio() and setVolume() from the main thread, render() from the audio thread.
// An atomic flag keeps an update, a flush and a new set-up from overlapping.
class AudioManager final : public BSamplerSource, private AudioRenderer {
  public:
    struct VoiceDef {
        std::string sound;
        std::string name;
        std::uint8_t patch = 0;
        std::uint8_t bank = 0;
        float volume = 1.0f;
        bool operator==(const VoiceDef&) const = default;
    };

    // The sampler's default melodic and percussion bank numbers.
    static constexpr std::uint8_t kMelodicBank = 121;
    static constexpr std::uint8_t kPercussionBank = 120;

    // output.live: a FluidSynth driver plays the mix; otherwise the owner pulls it with
    // render(). soundFont: the General MIDI bank every sound falls back to when the resources
    // hold no bank of its own name.
    explicit AudioManager(SoundEngineConfig config);
    ~AudioManager() override;
    AudioManager(const AudioManager&) = delete;
    AudioManager& operator=(const AudioManager&) = delete;

    // The process's manager (live output, configured from the environment), created once.
    static AudioManager& sharedInstance();
    // The shared manager, set up afresh.
    static AudioManager& newAudioManager();

    // Forgets voices, queued and playing notes, percussion and transposition, and releases the
    // graph of the previous song.
    void setup();

    // A voice "c<channel>" for every program change of the song not on the percussion channel.
    void configureForGeneralMidi(const std::string& sound, const BSequence& sequence);
    void enablePercussion(const std::string& sound, std::uint8_t patch, float volume);
    void addDefaultVoice(const std::string& sound, std::uint8_t patch, float volume);
    bool addVoice(const std::string& name, const std::string& sound, std::uint8_t patch,
                  float volume);
    // A voice whose sound, patch and bank another voice already has shares that voice.
    bool addVoice(const std::string& name, const std::string& sound, std::uint8_t patch,
                  std::uint8_t bank, float volume);

    // Builds the synthesiser with the voices and starts the output; once per set-up. A
    // synthesiser that cannot be made is logged and the songs stay silent.
    void startAudioGraph();

    // The voice index that plays the note (percussion, its track's voice, its channel's
    // voice, the default voice), or BMidiNote::kNoSampler.
    std::int32_t getSamplerForNote(const BMidiNote& note) const override;

    void queueNoteForPlay(const BMidiNote& note);
    // Stops the notes that have ended by pulse t and starts the queued ones.
    void update(std::int64_t pulse);
    // Silences everything; waits for a running update to finish first.
    void flushAudio();
    // The output volume, 0 to 1.
    void setVolume(float volume);
    float volume() const { return volume_.load(); }
    // One note-on (144) or note-off (128) to a voice now.
    void playMIDINote(std::uint8_t status, std::uint8_t note, std::uint8_t velocity,
                      std::int32_t sampler);

    // Called with every note-on and note-off sent to a voice (status, note, velocity, voice),
    // on the thread that sends it: for echoing the song elsewhere and for tests. Set it
    // before playing.
    using NoteObserver =
        std::function<void(std::uint8_t, std::uint8_t, std::uint8_t, std::int32_t)>;
    void setNoteObserver(NoteObserver observer) { observer_ = std::move(observer); }

    // Semitones added to every note not on the percussion channel.
    int noteModifier() const { return noteModifier_.load(); }
    void setNoteModifier(int semitones) { noteModifier_.store(semitones); }

    // Adds the next frames of the mix into the buffers (offline use).
    void render(int frames, float* left, float* right) override;

    const std::vector<VoiceDef>& voiceDefs() const { return voiceDefs_; }
    // Voice name -> voice index, filled when the graph starts.
    const std::map<std::string, std::int32_t>& voiceChannels() const { return voiceChannels_; }
    bool started() const { return started_; }
    bool percussionEnabled() const { return percussionEnabled_; }
    std::size_t playingNoteCount() const;
    std::size_t queuedNoteCount() const;
    // The bank the voices play from; empty before the graph starts or without a bank.
    std::string soundFontFile() const;
    // Sounds now (for tests and the command line).
    int activeVoiceCount() const;

  private:
    // A note as the graph needs it: copied when queued, so that the song may go away.
    struct QueuedNote {
        std::int64_t endTime;
        std::int32_t sampler;
        std::uint8_t note;
        std::uint8_t channel;
        std::uint8_t velocity;
        std::uint8_t played;  // the note number sent with the note-on
    };

    void waitAndHoldUpdating();
    void releaseGraph();
    std::uint8_t playedNote(const QueuedNote& n) const;
    std::filesystem::path bankFor(const std::string& sound) const;

    SoundEngineConfig config_;
    std::vector<VoiceDef> voiceDefs_;
    // Voice name -> index of the voice definition that plays it (shared voices alias).
    std::map<std::string, std::size_t> voiceNames_;
    std::map<std::string, std::int32_t> voiceChannels_;
    std::map<std::string, std::size_t> addedVoices_;  // "sound patch-bank" -> voice index

    mutable std::mutex queueMutex_;
    std::vector<QueuedNote> notesToPlay_;
    std::vector<QueuedNote> notesToStart_;
    mutable std::mutex playingMutex_;
    std::vector<QueuedNote> playingNotes_;

    std::atomic_flag updating_ = ATOMIC_FLAG_INIT;
    std::atomic<int> noteModifier_{0};
    std::atomic<float> volume_{1.0f};
    // Keeps a loud passage of a song from clipping (audio thread).
    PeakLimiter limiter_;
    bool percussionEnabled_ = false;
    bool started_ = false;

    NoteObserver observer_;
    std::unique_ptr<Synthesizer> synth_;
    std::unique_ptr<AudioBus::Connection> output_;
};

}  // namespace doveded
