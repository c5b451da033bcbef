#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace doveded {

// Note numbers are MIDI note numbers (60 = middle C). A pitch class is 0..11 with C = 0.

// Pitch class of a note number; values down to -120 reduce as if they were positive.
// Works for any int (the remainder is made non-negative).
int pitchClass(int note);

// Non-negative remainder of value modulo 12, for any value.
int mod12(long long value);

// The fixed spellings, indexed by pitch class. Sharp and flat tables are the canonical
// spellings of chord and scale tones; the combined table is for the tuner and the notes circle.
const std::array<std::string_view, 12>& sharpNoteArray();
const std::array<std::string_view, 12>& flatNoteArray();
const std::array<std::string_view, 12>& combinedNoteArray();
// Combined spellings starting at A (index 0 = A), as the scale reference table lists them.
const std::array<std::string_view, 12>& scaleReferenceNoteArray();

// True when the key name is a flat key: it contains "♭", is "C" or "F", or is "A", "D" or "G"
// while the minor flag is set.
bool checkKeyIsFlat(std::string_view keyName, bool isCurrentlyMinor);

// Spells a note number from the two resource name lists: `noteNames` (NoteNames, used in flat
// keys) and `noteNamesAlternate` (NoteNames-alternate, used in sharp keys); at pitch class 6
// the two lists swap roles. "" for notes below -120 or when the list lacks the entry.
std::string realNoteForKey(int note, bool keyIsFlat, const std::vector<std::string>& noteNames,
                           const std::vector<std::string>& noteNamesAlternate);

// Pitch class of a note name: a text longer than two characters is cut at its first space
// ("C♯ Minor" -> "C♯"), then looked up in `noteNamesBoth` (NoteNames followed by
// NoteNames-alternate), then in `noteNamesAlternate`. Nothing when the name is in neither.
std::optional<int> noteNumberForString(std::string_view text,
                                       const std::vector<std::string>& noteNamesBoth,
                                       const std::vector<std::string>& noteNamesAlternate);

// Shortens chord names for lists: every " Minor" becomes "m" and every " Major" goes.
std::string sanitizedChordName(std::string_view text);

// Number of Unicode characters in a UTF-8 text.
std::size_t utf8Length(std::string_view text);

// ASCII case mapping (the theory vocabulary is ASCII apart from ♯ and ♭, which stay).
std::string asciiLower(std::string_view text);
std::string asciiUpper(std::string_view text);

}  // namespace doveded
