// The Scales screen's printable chart: every layout of the chosen scale, in its mode.
#include "chart/chart_diagrams.h"
#include "chart/chart_export.h"
#include "fretboard/fretboard_view.h"
#include "instrument/instrument_catalogue.h"
#include "screens/scales/scales_screen.h"
#include "screens/scales/scales_view_controller.h"
#include "store/doveded_shared_data.h"
#include "theory/theory_resources.h"

namespace doveded {

// Builds one chart page from the presenter's diagrams and hands it to saveChart. It returns an
// empty string once the presenter is gone. It returns a message when the scale type has no
// definition, the key does not parse as a spelled note, or there are no diagrams.
QString ScalesScreen::exportChart() {
    auto* presenter = live();
    if (!presenter) return {};
    const std::string key = hub_.currentKey();
    const std::string type = hub_.scaleType();
    const auto definition = hub_.theory().getScaleDefinition(type);
    const auto tonic = parseSpelledNote(key);
    const auto& diagrams = presenter->pickerScales();
    if (!definition || !tonic || diagrams.empty())
        return QStringLiteral("No layout to put on a chart");
    std::vector<int> open;
    // Open notes are read from the board string by string; the subtitle and every diagram use this
    // one list.
    for (int s = 0; s < board_.numberOfStrings(); ++s) open.push_back(board_.openNoteForString(s));
    const int mode = hub_.currentMode();
    ChartDocument document;
    document.title = key + " " + definition->name();
    if (mode > 0) {
        const auto modeName = hub_.theory().scaleModeNameForScale(type, mode);
        // Modes are printed one-based, so mode 2 reads "mode 3"; the parenthesised name is added
        // only when the theory has one for this scale type.
        document.title += ", mode " + std::to_string(mode + 1) + (modeName ? " (" + *modeName + ")" : "");
    }
    document.subtitle = chartSubtitle(hub_.instrumentCatalogue().currentInstrument(), open, *tonic,
                                      board_.capoPosition());
    // In a mode the scale's own degrees would mislead, so the notes are named instead.
    const auto labels = mode > 0 ? ChartLabels::NoteNames : ChartLabels::Degrees;
    // Only non-union diagrams take a number, so the diagrams [box, union, box] are labelled "Box
    // 1", "All boxes", "Box 2".
    int box = 0;
    for (const auto& diagram : diagrams)
        document.diagrams.push_back(scaleChartDiagram(
            diagram, *definition, *tonic, open, labels,
            diagram.isUnion ? std::string("All boxes") : "Box " + std::to_string(++box)));
    return QString::fromStdString(saveChart(document, hub_.platform().paths().documents,
                                             document.title + " scale chart"));
}

}  // namespace doveded
