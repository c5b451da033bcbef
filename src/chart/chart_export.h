#pragma once

#include <filesystem>
#include <string>

#include "chart/chart.h"

namespace doveded {

// Where a screen saves a chart: "<title><extension>" in the folder, with the characters that
// cannot stand in a file name replaced; " 2", " 3" … are added rather than overwrite a file.
std::filesystem::path chartExportPath(const std::filesystem::path& folder, const std::string& title,
                                      const std::string& extension);

// Letter where the system's locale measures in US units, A4 elsewhere.
ChartPaper paperForLocale();

// Writes the chart as "<name>.pdf" into the folder (made when missing) and returns what the
// screen shows: "Chart saved to <path>" or "Could not save the chart: <why>".
std::string saveChart(const ChartDocument& document, const std::filesystem::path& folder,
                      const std::string& name);

}  // namespace doveded
