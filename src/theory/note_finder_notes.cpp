/*
 * Turns a scale definition and a key into the pitch class and label of each scale element for one
 * record, and keeps the Note Finder's show flags and colour codes for seven degrees in one
 * process-wide table behind a mutex. The constructor fixes the pitch classes once. noteName then
 * spells each one on the letter its label's degree number picks in the written key, when a written
 * key is set, and otherwise uses the definition's own sharp/flat naming. The static accessors
 * reach the table through tables(), and those taking a degree ignore degrees outside 0..6.
 */
#include "theory/note_finder_notes.h"

#include <array>
#include <cstdlib>
#include <mutex>

#include "theory/notes.h"

namespace doveded {

namespace {

struct DegreeTables {
    std::mutex mutex;
    std::array<bool, NoteFinderNotes::kDegrees> show{};
    std::array<int, NoteFinderNotes::kDegrees> colour{};
    DegreeTables() { reset(); }
    void reset() {
        show.fill(false);
        show[0] = true;
        colour.fill(-1);
    }
};

// Built on first use; a function-local static is initialised once even when threads race to it.
DegreeTables& tables() {
    static DegreeTables t;
    return t;
}

bool inRange(int degree) {
    return degree >= 0 && degree < NoteFinderNotes::kDegrees;
}

}  // namespace

NoteFinderNotes::NoteFinderNotes(int key, std::shared_ptr<const ScaleDefinition> scaleDefinition)
    : key_(static_cast<std::int8_t>(mod12(key))), definition_(scaleDefinition) {
    notes_.reserve(kDegrees);
    // Without a definition the element lists stay empty, so every index is out of range for
    // degreeName and noteName.
    if (!scaleDefinition) return;
    for (int v : scaleDefinition->noteArray())
        notes_.push_back(mod12(static_cast<long long>(key_) + std::abs(v) + 11));
    names_ = scaleDefinition->rawNoteTypeArray();
}

std::string NoteFinderNotes::degreeName(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= names_.size()) return "";
    return names_[static_cast<std::size_t>(index)];
}

std::string NoteFinderNotes::noteName(int index, bool currentKeyIsFlat) const {
    if (index < 0 || static_cast<std::size_t>(index) >= notes_.size()) return "";
    const auto definition = definition_.lock();
    if (!definition) return "";
    const int p = mod12(notes_[static_cast<std::size_t>(index)] + 12);
    if (writtenKey_) {
        // The label's number is the degree ("♭3" is a third, "♯11" an eleventh).
        int degree = 0;
        // Digits are gathered in order and every other character is skipped: "♭13" gives 13 and
        // "♯11" gives 11.
        for (char c : names_[static_cast<std::size_t>(index)])
            if (c >= '0' && c <= '9') degree = degree * 10 + (c - '0');
        if (degree >= 1 && degree <= 14)
            return spellDegree(*writtenKey_, degree, mod12(p - writtenKey_->pitchClass() + 12)).name();
    }
    return definition->realNoteNameForNote(p, key_, currentKeyIsFlat);
}

bool NoteFinderNotes::show(int degree) {
    if (!inRange(degree)) return false;
    auto& t = tables();
    std::lock_guard lock(t.mutex);
    return t.show[static_cast<std::size_t>(degree)];
}

void NoteFinderNotes::showForIndex(int degree, bool flag) {
    if (!inRange(degree)) return;
    auto& t = tables();
    std::lock_guard lock(t.mutex);
    t.show[static_cast<std::size_t>(degree)] = flag;
}

void NoteFinderNotes::setReference(int degree, int code) {
    if (!inRange(degree)) return;
    auto& t = tables();
    std::lock_guard lock(t.mutex);
    t.colour[static_cast<std::size_t>(degree)] = code;
}

int NoteFinderNotes::reference(int degree) {
    if (!inRange(degree)) return -1;
    auto& t = tables();
    std::lock_guard lock(t.mutex);
    return t.colour[static_cast<std::size_t>(degree)];
}

NoteColour NoteFinderNotes::getColour(int degree) {
    switch (reference(degree)) {
        case 1:
            return NoteColour::Brown;
        case 2:
            return NoteColour::SelectedFretboardButton;
        case 3:
            return NoteColour::Purple;
        case 4:
            return NoteColour::Alternate;
        case 5:
            return NoteColour::Amber;
        case 6:
            return NoteColour::Grey;
        default:
            return NoteColour::Root;
    }
}

void NoteFinderNotes::resetForTesting() {
    auto& t = tables();
    std::lock_guard lock(t.mutex);
    t.reset();
}

}  // namespace doveded
