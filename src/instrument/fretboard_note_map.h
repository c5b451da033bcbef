#pragma once

#include <span>
#include <vector>

#include "instrument/chord.h"
#include "instrument/scale_layout.h"
#include "theory/chord_definition.h"

namespace doveded {

class InstrumentToolsModel;
class NoteFinderNotes;

// What the fretboard and the piano keyboard light, worked out without drawing anything.

// One key of the seven-octave keyboard (C1 to B7).
struct PianoKey {
    int note;    // 24 to 107
    int octave;  // note div 12 - 1
    bool black;
};
constexpr int kFirstPianoKey = 24;
constexpr int kLastPianoKey = 107;
// White keys are the pitch classes 0, 2, 4, 5, 7, 9 and 11.
bool isBlackKey(int note);
std::vector<PianoKey> pianoKeys();

// The keys a fingering lights: each played string's open note (as the record gives it) plus
// its fret, in string order.
std::vector<int> keyboardNotesForFingering(const Chord& fingering,
                                           std::span<const int> stringNotes);
// The keys a scale layout lights, string by string.
std::vector<int> keyboardNotesForScale(const ScaleLayout& layout, std::span<const int> stringNotes);
// A chord tone lights its pitch class in every octave, from note 24 up to note 96 plus it.
std::vector<int> keyboardNotesForPitchClass(int pitchClass);

// A fret position of the Note Finder: where a shown degree lies on a string.
struct NoteFinderPosition {
    int string;
    int fret;
    int degree;  // index into the note finder's notes
};
// Every shown degree on every string at fret (note − open note) mod 12 and 12 frets above; a
// banjo's short string only above its fourth fret.
std::vector<NoteFinderPosition> noteFinderPositions(const InstrumentToolsModel& model,
                                                    const NoteFinderNotes& notes);

// The key display (showButtonsScaleDef): per string, the frets from 0 to the last fret that
// are shown: none below the capo, none on a banjo's short string below fret 5, and otherwise
// every one (showAll) or those whose note is in the chord or scale built on the key.
std::vector<std::vector<int>> keyDisplayPositions(const InstrumentToolsModel& model, int key,
                                                  const ChordDefinition& definition, int capo,
                                                  bool showAll);

}  // namespace doveded
