/*
 * Plays a sound identifier's notes through a SoundBankPlayer that is built lazily and can be
 * released and rebuilt, and echoes notes to MIDI. Delayed notes go onto the note-play queue
 * holding only a weak pointer and a cancellable Timer, so a player that is gone or stopped skips
 * them. The stillPlaying_ flag gates scheduled notes: scheduling sets it and stopping clears it.
 * Reverb and distortion kept in reverb_ and distortion_ outlive the engine and are applied to
 * whichever engine is built next. Display work (fretboard, string button) always runs on the main
 * queue.
 */
#include "sound/doveded_audio_player.h"

#include <array>

#include "platform/log.h"
#include "store/settings.h"

namespace doveded {

namespace {
constexpr double kButtonFlashSeconds = 0.15;
constexpr double kKeyboardNoteSeconds = 0.4;
}  // namespace

std::shared_ptr<DovededAudioPlayer> DovededAudioPlayer::create(const std::string& identifier,
                                                               NotePlayerContext context) {
    std::string sound = identifier;
    float gain = 0.5f;
    // "Bass" is tested first, so an identifier holding both words gets gain 0.8 and keeps its own
    // sound.
    if (identifier.find("Bass") != std::string::npos) {
        gain = 0.8f;
    } else if (identifier.find("Overdrive") != std::string::npos) {
        sound = "Electric";
    }
    return std::shared_ptr<DovededAudioPlayer>(
        new DovededAudioPlayer(std::move(sound), gain, std::move(context)));
}

DovededAudioPlayer::DovededAudioPlayer(std::string soundID, float gain, NotePlayerContext context)
    : soundID_(std::move(soundID)), defaultGain_(gain), context_(std::move(context)) {}

DovededAudioPlayer::~DovededAudioPlayer() = default;

// Builds under playerMutex_, so concurrent first notes make a single engine; held amounts win over
// the settings' global ones.
std::shared_ptr<SoundBankPlayer> DovededAudioPlayer::engine() {
    std::lock_guard lock(playerMutex_);
    if (!player_) {
        auto p =
            std::make_shared<SoundBankPlayer>(context_.engine, context_.settings, context_.clock,
                                              context_.mainQueue, context_.notifications);
        p->setInstrument(soundID_);
        p->setReverb(reverb_.value_or(context_.settings.reverbAmount()));
        p->setDistortionWithOverall(distortion_.value_or(context_.settings.distortionAmount()));
        p->setReferenceFrequency(context_.settings.referenceFrequency());
        player_ = std::move(p);
    }
    return player_;
}

bool DovededAudioPlayer::hasPlayer() const {
    std::lock_guard lock(playerMutex_);
    return player_ != nullptr;
}

void DovededAudioPlayer::setReverb(float amount) {
    std::shared_ptr<SoundBankPlayer> player;
    {
        std::lock_guard lock(playerMutex_);
        reverb_ = amount;
        player = player_;
    }
    if (player) player->setReverb(amount);
}

void DovededAudioPlayer::setDistortionWithOverall(float amount) {
    std::shared_ptr<SoundBankPlayer> player;
    {
        std::lock_guard lock(playerMutex_);
        distortion_ = amount;
        player = player_;
    }
    if (player) player->setDistortionWithOverall(amount);
}

void DovededAudioPlayer::useAmounts(float reverb, float distortion) {
    bool newReverb = false, newDistortion = false;
    {
        std::lock_guard lock(playerMutex_);
        // An empty optional never equals a float, so the first call always applies both amounts;
        // the setters run outside the lock because they take it themselves.
        newReverb = reverb_ != reverb;
        newDistortion = distortion_ != distortion;
    }
    if (newReverb) setReverb(reverb);
    if (newDistortion) setDistortionWithOverall(distortion);
}

// Unlike the amount setters, this builds an engine if none exists.
void DovededAudioPlayer::setReferenceFrequency(float hz) {
    engine()->setReferenceFrequency(hz);
}

void DovededAudioPlayer::playSoundByNote(int note) {
    playSoundByNote(note, defaultGain_);
}

void DovededAudioPlayer::playSoundByNote(int note, float gain) {
    if (note < 0 || note > 127) {
        if (context_.playClick) context_.playClick("HiHat");
        return;
    }
    engine()->noteOn(note, gain);
}

void DovededAudioPlayer::scheduleNotetoBePlayed(NoteToBePlayed note, double delayMilliseconds) {
    // Re-arms playback so a note scheduled after stopAllNotes still sounds.
    stillPlaying_ = true;
    auto timer = std::make_shared<Timer>();
    {
        std::lock_guard lock(timersMutex_);
        // The timer is registered before the task is queued, so a clearTimers in between still
        // cancels it.
        activeTimers_.insert(timer);
    }
    std::weak_ptr<DovededAudioPlayer> weak = weak_from_this();
    context_.notePlayQueue.asyncAfter(delayMilliseconds / 1000.0, [weak, timer, note] {
        auto self = weak.lock();
        if (!self) return;
        {
            std::lock_guard lock(self->timersMutex_);
            // The timer is removed even when cancelled, keeping activeTimerCount at the number of
            // notes still waiting.
            self->activeTimers_.erase(timer);
        }
        if (!timer->cancelled) self->playGCDScheduledNote(note);
    });
}

void DovededAudioPlayer::playGCDScheduledNote(const NoteToBePlayed& note) {
    // A stop after the note was queued but before it fired drops it here.
    if (stillPlaying_) playNote(note);
}

void DovededAudioPlayer::playNote(const NoteToBePlayed& note) {
    // The sound starts on the calling thread; only the display waits for the main queue.
    playSoundByNote(note.note);
    std::weak_ptr<DovededAudioPlayer> weak = weak_from_this();
    // The note is captured by value, so its button function outlives the caller's copy.
    context_.mainQueue.post([weak, note] {
        auto self = weak.lock();
        if (!self) return;
        if (note.fretboard) {
            if (self->context_.settings.currentInstrument() == "Piano") {
                note.fretboard->playKeyboardNote(note.note, kKeyboardNoteSeconds);
            } else {
                note.fretboard->strumString(note.string);
            }
        }
        if (note.button) {
            note.button(true);
            self->context_.mainQueue.postAfter(kButtonFlashSeconds,
                                               [button = note.button] { button(false); });
        }
    });
}

void DovededAudioPlayer::stopAllNotes() {
    stillPlaying_ = false;
    allNotesOff();
}

void DovededAudioPlayer::clearTimers() {
    {
        std::lock_guard lock(timersMutex_);
        // Cancelled tasks stay queued; when they fire they only erase themselves and skip the
        // note.
        for (const auto& timer : activeTimers_) timer->cancelled = true;
        activeTimers_.clear();
    }
    stopAllNotes();
}

void DovededAudioPlayer::allNotesOff() {
    // A player that was never built has nothing sounding; do not build one to silence it.
    std::shared_ptr<SoundBankPlayer> p;
    {
        std::lock_guard lock(playerMutex_);
        p = player_;
    }
    if (p) p->allNotesOff();
}

// Clearing stillPlaying_ first makes any scheduled note that fires during the rest of the call
// skip playing.
void DovededAudioPlayer::clearPlayers() {
    stillPlaying_ = false;
    clearTimers();
    std::shared_ptr<SoundBankPlayer> released;
    {
        std::lock_guard lock(playerMutex_);
        // Moving out under the lock means the next note builds a fresh engine, while a note
        // already holding the old one keeps it alive until done.
        released = std::move(player_);
    }
    if (released) released->allNotesOff();
}

void DovededAudioPlayer::playNoteToMidi(int note) {
    if (!context_.settings.midiMode() || !context_.sendMidi) return;
    if (note < 0 || note > 127) return;  // not a note a MIDI message can carry
    std::weak_ptr<DovededAudioPlayer> weak = weak_from_this();
    auto send = [weak, note](std::uint8_t status) {
        if (auto self = weak.lock()) self->sendMidi(status, note);
    };
    // The channel is taken now so that the note-off goes where the note-on went.
    int channel = context_.settings.midiChannel();
    if (channel < 1 || channel > 16) {
        logOnce("midi.bad-channel", LogLevel::Warning,
                "MIDI channel " + std::to_string(channel) + " is out of range; using 1");
        channel = 1;
    }
    // Channels 1 to 16 map to status low nibbles 0 to 15; for channel 3, note-on is 0x92 and
    // note-off 0x82.
    const auto on = static_cast<std::uint8_t>(0x90 + channel - 1);
    const auto off = static_cast<std::uint8_t>(0x80 + channel - 1);
    // Both sends go through the same queue, and the weak capture drops them if the player is
    // destroyed first.
    context_.notePlayQueue.async([send, on] { send(on); });
    context_.notePlayQueue.asyncAfter(kMidiNoteSeconds, [send, off] { send(off); });
}

void DovededAudioPlayer::sendMidi(std::uint8_t status, int note) {
    // The narrowing cast is exact because playNoteToMidi admits only notes 0 to 127.
    const std::array<std::uint8_t, 3> bytes = {status, static_cast<std::uint8_t>(note),
                                               kMidiVelocity};
    context_.sendMidi(bytes);
}

std::size_t DovededAudioPlayer::activeTimerCount() const {
    std::lock_guard lock(timersMutex_);
    return activeTimers_.size();
}

}  // namespace doveded
