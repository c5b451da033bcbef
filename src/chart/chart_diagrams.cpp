/*
 * Turns chord and scale diagrams into chart diagrams, and builds the labels in their dots and the
 * chart's subtitle. Both converters copy the strings, frame the fret window and make a mark for
 * each dot. Each mark's label comes from chartLabel, which is given the pitch class the string
 * sounds at that fret. Chord captions list the fingering string by string; scale captions give the
 * fret span.
 */
#include "chart/chart_diagrams.h"

#include <algorithm>
#include <cstdlib>

#include "theory/notes.h"

namespace doveded {

namespace {

// The window starts at the lowest fret, never below 1, and shows at least four rows: lowest 5 and
// highest 9 give firstFret 5 with 5 rows; lowest 0 and highest 2 give firstFret 1 with 4 rows.
void frame(int lowest, int highest, ChartDiagram& d) {
    d.firstFret = std::max(1, lowest);
    d.fretCount = std::max(4, highest - d.firstFret + 1);
}

// A dot at a fret position, labelled by the pitch it sounds there.
ChartDiagram::Mark markAt(int string, int fret, bool root, const ChordDefinition& definition,
                          const SpelledNote& rootNote, std::span<const int> openNotes,
                          ChartLabels labels) {
    // Strings beyond openNotes count as sounding pitch class 0 when open.
    const int open =
        string < static_cast<int>(openNotes.size()) ? openNotes[static_cast<std::size_t>(string)] : 0;
    return {string, fret, chartLabel(definition, rootNote, mod12(open + fret), labels), root};
}

}  // namespace

std::string chartLabel(const ChordDefinition& definition, const SpelledNote& root, int pitchClass,
                       ChartLabels labels) {
    // The interval above the root is matched against each entry of noteArray, taken as its
    // absolute value less one, mod 12. The first match gives the degree text or the spelled note
    // name, empty when realNoteName has none. A pitch that matches no entry gets an empty label.
    const int interval = mod12(pitchClass - root.pitchClass());
    for (int i = 0; i < definition.count(); ++i) {
        const auto at = static_cast<std::size_t>(i);
        if (mod12(std::abs(definition.noteArray()[at]) - 1) != interval) continue;
        if (labels == ChartLabels::Degrees) return definition.rawNoteTypeArray()[at];
        return definition.realNoteName(i, root).value_or("");
    }
    return {};
}

ChartDiagram chordChartDiagram(const ChordDiagram& diagram, const ChordDefinition& definition,
                               const SpelledNote& root, std::span<const int> openNotes,
                               ChartLabels labels, std::string title) {
    ChartDiagram d;
    d.title = std::move(title);
    d.strings = diagram.strings;
    d.mutedStrings = diagram.mutedStrings;
    // A window starting at 0 is framed from 1, so the nut is drawn.
    frame(diagram.windowStart == 0 ? 1 : diagram.windowStart, diagram.highestFret, d);
    for (const auto& dot : diagram.dots)
        d.marks.push_back(
            markAt(dot.string, dot.fret, dot.root, definition, root, openNotes, labels));
    for (int s = 0; s < diagram.fingering.count(); ++s) {
        const int fret = diagram.fingering.noteAtIndex(s);
        // Frets joined by spaces, a negative fret written as x: -1, 3, 2, 0, 1, 0 gives "x 3 2 0 1
        // 0".
        d.caption += (s ? " " : "") + (fret < 0 ? std::string("x") : std::to_string(fret));
    }
    return d;
}

ChartDiagram scaleChartDiagram(const ScaleDiagram& diagram, const ChordDefinition& definition,
                               const SpelledNote& tonic, std::span<const int> openNotes,
                               ChartLabels labels, std::string title) {
    ChartDiagram d;
    d.title = std::move(title);
    d.strings = diagram.strings;
    frame(diagram.lowestFret, diagram.highestFret, d);
    for (const auto& dot : diagram.dots)
        d.marks.push_back(
            markAt(dot.string, dot.fret, dot.tonic, definition, tonic, openNotes, labels));
    // One fret reads "fret 5", a span reads "frets 5–8".
    d.caption = diagram.lowestFret == diagram.highestFret
                    ? "fret " + std::to_string(diagram.lowestFret)
                    : "frets " + std::to_string(diagram.lowestFret) + "–" +
                          std::to_string(diagram.highestFret);
    return d;
}

std::string chartSubtitle(const std::string& instrument, std::span<const int> openNotes,
                          const SpelledNote& key, int capo) {
    // The instrument, then each open note spelled in the key, then the capo only when it is above
    // zero.
    std::string text = instrument + " ·";
    for (int note : openNotes) text += " " + spellInKey(mod12(note), key).name();
    if (capo > 0) text += " · capo " + std::to_string(capo);
    return text;
}

}  // namespace doveded
