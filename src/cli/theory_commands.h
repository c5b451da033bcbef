#pragma once

#include <vector>

#include "cli/cli.h"

namespace doveded::cli {

// identify, key, chord, scales and chord-types: naming chords from notes, what a key holds,
// what a chord type is made of, and the scale and chord type vocabularies.
std::vector<Command> theoryCommands();

}  // namespace doveded::cli
