#pragma once

#include <vector>

#include "cli/cli.h"

namespace doveded::cli {

// metronome: the clicks of a tempo and bar rendered offline into a WAV file, through the same
// engine and click path the application plays them with.
std::vector<Command> metronomeCommands();

// The beat kinds given on the command line ("0,1,1,3"): each 0 to 3, at most `beats` of them.
std::vector<int> parseBeatKinds(const std::string& text, int beats);

}  // namespace doveded::cli
