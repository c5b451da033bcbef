#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "theory/chord_recogniser.h"

namespace doveded {

class KeyTheory;
class TheoryResources;

// What the chord detector shows for a set of selected notes.
struct ChordDetection {
    // Every reading, "Key Modifier Type" each, joined by ",  "; or the fallback text.
    std::string text;
    // The first reading's root (without the bass of a slash chord) and its type; empty when
    // the notes named no chord.
    std::string detectedKey;
    std::string detectedType;
    // The notes below the detector: the detected chord's tones, or the selected note names.
    std::string noteText;
};

// "Not a Valid Chord Structure - N notes".
std::string chordDetectorFallbackText(int numbersFound);

// The fretboard's detector for the recognition of its selected notes. With the detector on
// (or no chord found) the note text lists the selected notes, otherwise the chord's tones.
ChordDetection detectChord(const std::optional<std::vector<ChordRecord>>& records,
                           std::span<const int> selectedNotes, bool chordDetectorOn,
                           const KeyTheory& keyTheory);

// detectChord; with the detector off the text shows the current key and chord type instead.
ChordDetection updateChordDetectorText(const std::optional<std::vector<ChordRecord>>& records,
                                       std::span<const int> selectedNotes, bool chordDetectorOn,
                                       const KeyTheory& keyTheory);

// The detector text of a recognition; the detected chord is taken only from a reading that is
// not a slash chord.
ChordDetection chordDetectionForArrayOfChords(
    const std::optional<std::vector<ChordRecord>>& records);
std::string chordNameForArrayOfChords(const std::optional<std::vector<ChordRecord>>& records);
std::string chordNameForNotes(std::span<const int> notes, const ChordRecogniser& recogniser,
                              const RecognitionKey& key);

// The piano keyboard's detector: the keys are reduced to pitch classes and the first key with
// the lowest pitch class is taken as the root, whatever its octave.
std::string detectKeyboardChord(std::span<const int> keys, const ChordRecogniser& recogniser,
                                const RecognitionKey& key);

// A chord name such as "C♯m 7", "E♭ o", "Cm" or "G Major" read back as note and chord type.
struct NoteAndChordType {
    std::string note;
    std::string chordType;
    bool operator==(const NoteAndChordType&) const = default;
};
// Nothing for no name, "_" (a rest), or a chord type that does not resolve. A quality letter
// right after the note ("m", "o", "+") is read as Minor, Diminished or Augmented and put in
// front of the rest; any other tail after the note is ignored; no type means "Major".
std::optional<NoteAndChordType> determineNoteAndchordType(std::optional<std::string_view> name,
                                                          const TheoryResources& resources);

}  // namespace doveded
