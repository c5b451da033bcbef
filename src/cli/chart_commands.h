#pragma once

#include <vector>

#include "cli/cli.h"

namespace doveded::cli {

// chart: a printable page of chord diagrams or scale boxes, as PDF or SVG.
std::vector<Command> chartCommands();

}  // namespace doveded::cli
