/*
 * Turns MIDI note events into sound, fretboard display and notices for the screen in front.
 * noteEvent updates the held set. It starts or stops the note on a player chosen from the board's
 * instrument, and records that player in sounding_ so the note-off reaches the same one. It then
 * hands the whole held set to the board and the single note to the screen. The destructor stops
 * whatever is still in sounding_.
 */
#include "ui/midi_input_handler.h"

#include <algorithm>

#include "store/doveded_shared_data.h"
#include "ui/main_view_controller.h"

namespace doveded {

MidiInputHandler::MidiInputHandler(DovededSharedData& hub, NotePlayerSource* players,
                                   ScreenFretboard& board)
    : hub_(hub), players_(players), board_(board) {}

MidiInputHandler::~MidiInputHandler() {
    for (auto& [note, player] : sounding_) player->player().noteOff(note);
}

std::set<int> MidiInputHandler::soundingNotes() const {
    std::set<int> notes;
    for (const auto& [note, player] : sounding_) notes.insert(note);
    return notes;
}

void MidiInputHandler::noteEvent(const MidiNoteEvent& event) {
    const int note = event.note;
    if (event.on) {
        held_.insert(note);
        if (players_ && hub_.settings().midiInputSound()) {
            const std::string sound =
                hub_.instrumentCatalogue().effectiveSoundIdentifier(board_.instrument());
            // An empty effective sound identifier falls back to the instrument name. With
            // defaultGain 0.5, velocity 32 gives 0.25 and velocity 127 gives 0.99, while 0 is
            // raised to 0.01. A null player means no sound, but the note is still held and shown.
            if (auto player = players_->playerFor(sound.empty() ? board_.instrument() : sound)) {
                // Velocity 64 plays at the instrument's usual strength.
                const float gain =
                    std::clamp(player->defaultGain() * static_cast<float>(event.velocity) / 64.0f,
                               0.01f, 1.0f);
                // A repeated note-on already sounding on another player is stopped there first; on
                // the same player the map entry is simply overwritten.
                if (auto it = sounding_.find(note); it != sounding_.end() && it->second != player)
                    it->second->player().noteOff(note);
                player->player().noteOn(note, gain);
                sounding_[note] = player;
            }
        }
    } else {
        // A note that never sounded (sound off, no player) is only dropped from held_.
        held_.erase(note);
        if (auto it = sounding_.find(note); it != sounding_.end()) {
            it->second->player().noteOff(note);
            sounding_.erase(it);
        }
    }
    // Runs for on and off alike, so the board always receives the full current set, not a change.
    board_.showHeldNotes(held_);
    if (auto* screen = board_.viewController()) {
        if (event.on)
            screen->midiNoteOn(note);
        else
            screen->midiNoteOff(note);
    }
}

}  // namespace doveded
