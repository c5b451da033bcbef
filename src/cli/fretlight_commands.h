#pragma once

#include <vector>

#include "cli/cli.h"

namespace doveded::cli {

// fretlight: the three light frames of the guitar for some lights and/or a text, as they would
// be written to it.
std::vector<Command> fretlightCommands();

}  // namespace doveded::cli
