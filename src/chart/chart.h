#pragma once

#include <optional>
#include <string>
#include <vector>

namespace doveded {

// One diagram of a chart: strings as columns (string index 0 on the left), frets as rows from
// the top, a title above and a caption below.
struct ChartDiagram {
    struct Mark {
        int string = 0;
        int fret = 0;           // 0: an open string, drawn above the nut
        std::string label;      // a degree (♭3) or a note name (E♭), written in the dot
        bool root = false;      // filled dark: the root or the tonic
    };

    std::string title;
    std::string caption;
    int strings = 0;
    int firstFret = 1;  // the fret of the top row; 1 draws the nut
    int fretCount = 4;  // rows drawn
    std::vector<Mark> marks;
    std::vector<int> mutedStrings;  // drawn with an X above the nut
};

struct ChartDocument {
    std::string title;     // the head of every page
    std::string subtitle;  // instrument, tuning, capo
    std::vector<ChartDiagram> diagrams;
};

enum class ChartPaper { A4, Letter };

// "a4" or "letter" (any case); nothing for anything else.
std::optional<ChartPaper> parseChartPaper(const std::string& text);

// Where each diagram goes: its page and its box on the page, in tenths of a millimetre from
// the page's top left corner.
struct ChartPlacement {
    int page = 0;
    double x = 0, y = 0, width = 0, height = 0;
};
struct ChartLayout {
    double pageWidth = 0, pageHeight = 0;  // tenths of a millimetre
    int pages = 0;
    std::vector<ChartPlacement> placements;  // one per diagram, in order
};
ChartLayout layoutChart(const ChartDocument& document, ChartPaper paper);

struct ChartWritten {
    int pages = 0;
    int diagrams = 0;
};

// Writes the chart as a PDF (one page per page) or, for a path ending in .svg, as one SVG
// drawing holding the pages one under the other. Needs a QGuiApplication. On failure returns
// nothing and says why in *error.
std::optional<ChartWritten> writeChart(const ChartDocument& document, ChartPaper paper,
                                       const std::string& path, std::string* error);

}  // namespace doveded
