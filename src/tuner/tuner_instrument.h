#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace doveded {

// What the tuner needs of the current instrument: its name and icon, and the sounding open
// note of each string in the current tuning, string index 0 first (as the instrument model's
// actualStringReferenceNote gives them).
struct TunerInstrument {
    std::string name = "Electric Guitar";
    std::string icon;
    std::vector<int> openStringNotes;

    // The string number (strings − index) of the first string whose open note is the note,
    // or -1 when no open string sounds it.
    int openStringNumberForMIDINote(int note) const;
    // The lowest open note, from which the tuner takes its low bound: the lowest string, and
    // for the "Ukulele" (whose G string is tuned up, re-entrant) ukuleleBaseNoteMod semitones
    // lower still; 128 when there are no strings.
    int baseNote(int ukuleleBaseNoteMod = 12) const;
};

}  // namespace doveded
