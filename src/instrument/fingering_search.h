#pragma once

#include <array>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "instrument/chord.h"
#include "theory/chord_definition.h"

namespace doveded {

// Everything one fingering search needs, taken as a snapshot so that searches on one model can
// run at the same time while the tuning or the settings change.
struct FingeringSearchInput {
    int root = 0;  // pitch class of the chord's root
    std::shared_ptr<const ChordDefinition> definition;
    bool powerChord = false;
    int capo = 0;
    int strings = 0;
    int highestFret = 22;
    int span = 4;  // maxChordSpan
    bool showInversions = false;
    bool banjo = false;  // string 0 is a five-string banjo's short string
    std::array<int, Chord::kMaxStrings> openNotes{};  // sounding open notes, tuning included
    // Name of a note in the current key's spelling (the slash suffix of inversions).
    std::function<std::string(int note)> noteName;
};

// The ranked fingerings of a chord: every bass string and bass fret, every combination of the
// chord tones within the span on the strings above, complete chords and their shortened
// variants, each scored and the list sorted by score (ties keep the order of discovery).
//
// Combinations that can no longer be completed or whose fretted span already reaches the
// limit are cut off while they are built, which never changes the result: such a combination
// and everything built on it would be dropped anyway. Shortened variants already offered in
// this search are not offered again; the registry lives for this one search only.
std::vector<Chord> searchFingerings(const FingeringSearchInput& input);

// The score of one fingering (chordPriority): string count, stretch, distinct frets, finger
// assignment and finger movement. Fills `fingering` with the finger slots and the score.
int chordPriority(std::span<const int> frets, int capo, bool banjo, FingeringPriority& fingering);

}  // namespace doveded
