#pragma once

#include <vector>

#include "cli/cli.h"

namespace doveded::cli {

// listen: the chords played on a MIDI keyboard or guitar, named as they are played.
std::vector<Command> listenCommands();

}  // namespace doveded::cli
