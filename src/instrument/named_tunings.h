#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace doveded {

class InstrumentCatalogue;

// A tuning by name: the string tuner's offsets (semitones against the instrument's record, one
// per string, within -5..+5) and the open notes they give, string index 0 first.
struct NamedTuning {
    std::string instrument;
    std::string name;
    std::vector<int> offsets;
    std::vector<int> notes;          // sounding open notes (a banjo's short string at its nut)
    std::vector<std::string> names;  // those notes written with their octave ("F♯3")
    bool user = false;
    bool operator==(const NamedTuning&) const = default;
};

// One row of the built-in table: the instruments it serves and the open notes, written as
// players write them, string index 0 first (on a ukulele the G string, on a five-string banjo
// the short string).
struct TuningTableRow {
    std::vector<std::string_view> instruments;
    std::string_view name;
    std::string_view notes;
};
const std::vector<TuningTableRow>& tuningTable();

// The built-in tunings of an instrument, "Standard" first, with the offsets worked out against
// its record. A row whose notes do not fit the instrument's strings or the tuner's range is
// left out with a log line. Empty for an unknown instrument and for one without strings.
std::vector<NamedTuning> builtInTunings(InstrumentCatalogue& catalogue,
                                        std::string_view instrument);

// The tuning of the offsets on the instrument: its open notes and their names (in the flat or
// sharp table spelling).
NamedTuning tuningFromOffsets(InstrumentCatalogue& catalogue, std::string_view instrument,
                              std::string name, std::vector<int> offsets, bool flat);

}  // namespace doveded
