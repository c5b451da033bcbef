/*
 * Turns a chart title into a PDF file name that does not collide with an existing file, picks the
 * paper size from the system locale, and writes the chart there. saveChart makes the folder first,
 * then asks chartExportPath for a free name, then hands the document to writeChart. It returns the
 * message the screen shows in every case.
 */
#include "chart/chart_export.h"

#include <QLocale>
#include <system_error>

namespace doveded {

std::filesystem::path chartExportPath(const std::filesystem::path& folder, const std::string& title,
                                      const std::string& extension) {
    std::string name;
    for (const char c : title) {
        const auto u = static_cast<unsigned char>(c);
        const bool unsafe = u < 0x20 || c == '/' || c == '\\' || c == ':' || c == '*' ||
                            c == '?' || c == '"' || c == '<' || c == '>' || c == '|';
        name += unsafe ? '-' : c;
    }
    while (!name.empty() && (name.front() == '.' || name.front() == ' ')) name.erase(0, 1);
    if (name.empty()) name = "Chart";
    std::filesystem::path path = folder / (name + extension);
    std::error_code ec;
    // Counts up from 2 until no such file exists: with "Song.pdf" taken, the result is "Song
    // 2.pdf". An error from exists counts as no file and ends the loop.
    for (int n = 2; std::filesystem::exists(path, ec); ++n)
        path = folder / (name + " " + std::to_string(n) + extension);
    return path;
}

ChartPaper paperForLocale() {
    return QLocale::system().measurementSystem() == QLocale::ImperialUSSystem ? ChartPaper::Letter
                                                                              : ChartPaper::A4;
}

std::string saveChart(const ChartDocument& document, const std::filesystem::path& folder,
                      const std::string& name) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // A folder that cannot be made stops here, before any name is chosen.
    if (ec) return "Could not save the chart: " + folder.string() + ": " + ec.message();
    const auto path = chartExportPath(folder, name, ".pdf");
    std::string error;
    // The text writeChart puts into error on failure follows the message prefix.
    if (!writeChart(document, paperForLocale(), path.string(), &error))
        return "Could not save the chart: " + error;
    return "Chart saved to " + path.string();
}

}  // namespace doveded
