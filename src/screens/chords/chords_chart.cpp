// The Chords screen's printable chart: the chosen chord with every fingering the wheel offers.
#include "chart/chart_diagrams.h"
#include "chart/chart_export.h"
#include "fretboard/fretboard_view.h"
#include "instrument/instrument_catalogue.h"
#include "screens/chords/chords_screen.h"
#include "screens/chords/chords_view_controller.h"
#include "store/doveded_shared_data.h"
#include "theory/theory_resources.h"

namespace doveded {

QString ChordsScreen::exportChart() {
    auto* presenter = live();
    // With no presenter the result is an empty string, unlike the message returned when the
    // definition, the root or the fingerings are missing.
    if (!presenter) return {};
    const std::string key = hub_.currentKey();
    const std::string type = hub_.chordType();
    const auto definition = hub_.theory().getChordTypeDefinition(type);
    const auto root = parseSpelledNote(key);
    const auto& diagrams = presenter->pickerScaleChords();
    if (!definition || !root || diagrams.empty())
        return QStringLiteral("No fingering to put on a chart");
    std::vector<int> open;
    // The open note of each string on the board as it is tuned; the subtitle and every diagram use
    // it.
    for (int s = 0; s < board_.numberOfStrings(); ++s) open.push_back(board_.openNoteForString(s));
    ChartDocument document;
    document.title = key + " " + definition->name();
    document.subtitle = chartSubtitle(hub_.instrumentCatalogue().currentInstrument(), open, *root,
                                      board_.capoPosition());
    for (const auto& diagram : diagrams)
        document.diagrams.push_back(chordChartDiagram(diagram, *definition, *root, open,
                                                      ChartLabels::Degrees,
                                                      "#" + diagram.numberText));
    // The result is whatever saveChart returns for the file in the documents folder, named from
    // the title plus " chord chart".
    return QString::fromStdString(saveChart(document, hub_.platform().paths().documents,
                                             document.title + " chord chart"));
}

}  // namespace doveded
