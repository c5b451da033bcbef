#pragma once

#include <vector>

#include "cli/cli.h"

namespace doveded::cli {

// tune: the tuner's readings over a WAV file.
std::vector<Command> tunerCommands();

}  // namespace doveded::cli
