/*
 * Holds the Fretboard Game options popover's working choices. The constructor copies the hub's
 * note names, current key and stored switches. The step and toggle methods change only those
 * copies, and ok writes them to the hub's settings before handing the chosen key to the delegate.
 * The maximum fret is the exception: each step reads and writes the settings directly, so it stays
 * changed even when cancel follows. cancel only tells the delegate.
 */
#include "screens/game/game_options_view_controller.h"

#include <algorithm>

#include "platform/log.h"
#include "store/doveded_shared_data.h"
#include "theory/notes.h"

namespace doveded {

GameOptionsViewController::GameOptionsViewController(DovededSharedData& hub,
                                                     KeyChangePopoverDelegate* delegate,
                                                     int firstStringNote)
    : hub_(hub), delegate_(delegate), firstStringNote_(firstStringNote) {
    names_ = hub_.noteNamesAll();
    const auto it = std::find(names_.begin(), names_.end(), hub_.currentKey());
    // noteCounter_ stays -1 when the hub's current key is not among the names. keyLine then shows
    // an empty line, and key falls back to the hub's key.
    if (it != names_.end()) noteCounter_ = static_cast<int>(it - names_.begin());
    const auto& s = hub_.settings();
    // The stored offset is clamped to 0 … 11, so the start-note steps below, which wrap in that
    // range, begin inside it.
    offset_ = std::clamp(static_cast<int>(s.fretboardGameStartNoteOffset()), 0, 11);
    noteRace_ = s.noteRaceMode();
    sharpFlat_ = s.showSharpFlatNotes();
    limitToScale_ = s.limitToScaleForFretboardGame();
    oneHanded_ = s.groupFretboardGameButtons();
}

const std::vector<std::string>& GameOptionsViewController::groupTitles() {
    static const std::vector<std::string> titles = {"KEY SELECTION",
                                                    "START NOTE SELECTION",
                                                    "MAXIMUM FRET",
                                                    "GLOBAL GAME OPTIONS",
                                                    "STANDARD FRETBOARD GAME OPTIONS",
                                                    "OTHER OPTIONS"};
    return titles;
}

// --- key

void GameOptionsViewController::keyForward() {
    if (names_.empty()) return;
    // From -1 a forward step lands on the first name, since (-1 + 1) % n is 0. A back step from -1
    // lands on the last.
    noteCounter_ = (noteCounter_ + 1) % static_cast<int>(names_.size());
}

void GameOptionsViewController::keyBack() {
    if (names_.empty()) return;
    const int n = static_cast<int>(names_.size());
    noteCounter_ = noteCounter_ <= 0 ? n - 1 : noteCounter_ - 1;
}

std::string GameOptionsViewController::key() const {
    if (noteCounter_ < 0 || noteCounter_ >= static_cast<int>(names_.size()))
        return hub_.currentKey();
    return names_[static_cast<std::size_t>(noteCounter_)];
}

std::string GameOptionsViewController::keyLine() const {
    if (noteCounter_ < 0) return "";
    return asciiUpper(key() + "\n" + "Major");
}

// --- start note

void GameOptionsViewController::startNoteForward() {
    offset_ = (offset_ + 1) % 12;
}

void GameOptionsViewController::startNoteBack() {
    offset_ = offset_ == 0 ? 11 : offset_ - 1;
}

std::string GameOptionsViewController::startNoteLine() const {
    // The open note of the first string raised by the offset, reduced to a pitch class and spelled
    // for the key chosen in the popover rather than the hub's key.
    return asciiUpper(
        hub_.noteSpeller().realNoteNameForKeyName(pitchClass(firstStringNote_ + offset_), key()));
}

// --- maximum fret

int GameOptionsViewController::maxFret() const {
    return hub_.settings().maxFretForGame();
}

void GameOptionsViewController::maxFretUp() {
    // The new value goes straight to the settings, so it holds even if the popover is cancelled.
    // An up step at 20 and a down step at 1 are ignored.
    if (maxFret() + 1 > kHighestMaxFret) return;
    hub_.settings().setMaxFretForGame(static_cast<std::int8_t>(maxFret() + 1));
}

void GameOptionsViewController::maxFretDown() {
    if (maxFret() - 1 < kLowestMaxFret) return;
    hub_.settings().setMaxFretForGame(static_cast<std::int8_t>(maxFret() - 1));
}

// --- OK and cancel

void GameOptionsViewController::ok() {
    auto& s = hub_.settings();
    s.setLimitToScaleForFretboardGame(limitToScale_);
    s.setShowSharpFlatNotes(sharpFlat_);
    s.setGroupFretboardGameButtons(oneHanded_);
    s.setFretboardGameStartNoteOffset(offset_);
    s.setNoteRaceMode(noteRace_);
    // The settings are already written at this point. Without a delegate, only the chosen key goes
    // undelivered, and that is logged.
    if (!delegate_) {
        log(LogLevel::Info, "Delegate is Nil");
        return;
    }
    delegate_->updateGameOptions(key());
}

void GameOptionsViewController::cancel() {
    if (delegate_) delegate_->keyChangeCancelled();
}

}  // namespace doveded
