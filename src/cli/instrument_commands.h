#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/cli.h"

namespace doveded {
class InstrumentToolsModel;
}

namespace doveded::cli {

// instruments, chords and scale: the instrument catalogue, ranked chord fingerings and scale
// layouts.
std::vector<Command> instrumentCommands();

// A key or root name without octave (C, F♯, Bb, c#) as its pitch class and its spelling with
// ♯ and ♭; nothing when it is not one.
struct RootName {
    int pitchClass;
    std::string name;
};
std::optional<RootName> parseRootName(const std::string& text);

// --capo C, checked against the instrument's frets (0 without it).
int capoFor(const Arguments& args, const InstrumentToolsModel& m);
// --tuning O,O,…: offsets in semitones from string index 0, set on the model.
void applyTuning(const Arguments& args, InstrumentToolsModel& m);

// A fingering drawn as a small chord diagram: strings as columns (string index 0 on the left),
// one row per fret from the lowest fretted fret, finger numbers where the fingers go.
std::string chordDiagram(const std::vector<int>& frets, const std::vector<int>& fingers);

}  // namespace doveded::cli
