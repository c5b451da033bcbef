#pragma once

#include <vector>

#include "cli/cli.h"

namespace doveded::cli {

// song: the songs of the record store listed, and one exported as a standard MIDI file or a
// PDF chord sheet, as the Song Writer exports them.
std::vector<Command> songCommands();

}  // namespace doveded::cli
