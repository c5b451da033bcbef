#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>

#include "platform/clock.h"
#include "platform/main_queue.h"
#include "platform/notification_center.h"
#include "platform/work_queue.h"
#include "sound/sound_bank_player.h"
#include "theory/midi_note.h"

namespace doveded {

class Settings;

// What shows a sounding note: the fretboard view strums the string or presses the key.
class NoteDisplay {
  public:
    virtual ~NoteDisplay() = default;
    virtual void playKeyboardNote(int note, double seconds) = 0;
    virtual void strumString(int string) = 0;
};

// A note waiting for its delay.
struct NoteToBePlayed {
    int note = 0;
    int string = 0;
    // The view that shows it; it must outlive the note (the hub's views live for the process).
    NoteDisplay* fretboard = nullptr;
    // Lights (true) and clears (false) the string button that flashes with the note; may be
    // empty.
    std::function<void(bool highlighted)> button;

    NoteToBePlayed() = default;
    NoteToBePlayed(int n, int s, NoteDisplay* view, std::function<void(bool)> b = {})
        : note(n), string(s), fretboard(view), button(std::move(b)) {}
};

// Everything a note player needs from around it.
struct NotePlayerContext {
    Settings& settings;
    const Clock& clock;
    MainQueue& mainQueue;
    // Timed notes and MIDI sends (the hub's "HighPriorityNotePlayQueue").
    WorkQueue& notePlayQueue;
    NotificationCenter* notifications = nullptr;
    SoundEngineConfig engine;
    // Plays a click sound by name (the hub's playSound).
    std::function<void(const std::string&)> playClick;
    // Sends bytes to every MIDI destination (the hub's MIDI object).
    std::function<void(std::span<const std::uint8_t>)> sendMidi;
};

// The note player of one sound identifier: plays notes at once or after a delay, shows them on
// the fretboard and echoes them to MIDI when MIDI output is on. Held by shared pointer so that
// notes still waiting on a queue never reach a player that is gone.
class DovededAudioPlayer : public std::enable_shared_from_this<DovededAudioPlayer> {
  public:
    static constexpr double kMidiNoteSeconds = 0.4;
    static constexpr std::uint8_t kMidiVelocity = 64;

    // A player for the identifier: "…Bass…" plays with gain 0.8; "…Overdrive…" plays the
    // "Electric" sound; anything else plays its own sound with gain 0.5.
    static std::shared_ptr<DovededAudioPlayer> create(const std::string& identifier,
                                                      NotePlayerContext context);
    ~DovededAudioPlayer();

    const std::string& soundID() const { return soundID_; }
    float defaultGain() const { return defaultGain_; }
    bool stillPlaying() const { return stillPlaying_.load(); }

    // The engine, created and configured from the settings on first use. The reference is
    // good until clearPlayers.
    SoundBankPlayer& player() { return *engine(); }
    bool hasPlayer() const;

    // The amounts are kept and outlive the engine: an engine made later (first note, after
    // clearPlayers) takes them instead of the settings' global amounts. No engine is made just
    // to take them.
    void setReverb(float amount);
    void setDistortionWithOverall(float amount);
    void setReferenceFrequency(float hz);
    // Takes the amounts of the instrument about to play, when they differ from those held.
    void useAmounts(float reverb, float distortion);

    void playSoundByNote(int note);
    // Notes outside 0 to 127 (a rest, a marker) play the "HiHat" click instead.
    void playSoundByNote(int note, float gain);
    // Plays the note after the delay, unless a stop comes first.
    void scheduleNotetoBePlayed(NoteToBePlayed note, double delayMilliseconds);
    void playGCDScheduledNote(const NoteToBePlayed& note);
    // Sounds the note now and shows it on the main queue.
    void playNote(const NoteToBePlayed& note);

    void stopAllNotes();
    void clearTimers();
    void allNotesOff();
    // Stops everything and releases the engine; the next note builds a new one.
    void clearPlayers();
    // With MIDI output on: note-on now and note-off 0.4 s later on the MIDI channel.
    void playNoteToMidi(int note);

    std::size_t activeTimerCount() const;

  private:
    struct Timer {
        std::atomic<bool> cancelled{false};
    };
    DovededAudioPlayer(std::string soundID, float gain, NotePlayerContext context);
    // The engine as a shared pointer, so that a note on another thread keeps it alive through
    // a concurrent clearPlayers.
    std::shared_ptr<SoundBankPlayer> engine();
    void sendMidi(std::uint8_t status, int note);

    std::string soundID_;
    float defaultGain_;
    NotePlayerContext context_;
    std::atomic<bool> stillPlaying_{true};

    mutable std::mutex timersMutex_;
    std::set<std::shared_ptr<Timer>> activeTimers_;

    mutable std::mutex playerMutex_;
    std::shared_ptr<SoundBankPlayer> player_;
    std::optional<float> reverb_;
    std::optional<float> distortion_;
};

}  // namespace doveded
