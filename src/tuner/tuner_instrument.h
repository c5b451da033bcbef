#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace doveded {

class InstrumentCatalogue;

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

// The named instrument of the catalogue (the current one for an empty name) in its current
// tuning; nothing when the catalogue does not know it. A five-string banjo's short string
// sounds at its own nut, five frets up: that is the note its open string is tuned to.
std::optional<TunerInstrument> tunerInstrumentFor(InstrumentCatalogue& catalogue,
                                                  std::string_view name = {});

}  // namespace doveded
