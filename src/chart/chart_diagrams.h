#pragma once

#include <span>
#include <string>
#include <vector>

#include "chart/chart.h"
#include "fretboard/chord_diagram.h"
#include "screens/scales/scale_diagram.h"
#include "theory/chord_definition.h"
#include "theory/spelling.h"

namespace doveded {

// What the dots of a chart say: the element's degree (1, ♭3, ♯11) or its note on the root.
enum class ChartLabels { Degrees, NoteNames };

// The label of a sounding pitch class as a member of a chord or scale on a root: the first
// element of that pitch; empty when the pitch is no member.
std::string chartLabel(const ChordDefinition& definition, const SpelledNote& root, int pitchClass,
                       ChartLabels labels);

// A fingering's diagram (as the chord wheel builds it) for a chart. openNotes: each string's
// sounding open note. The caption lists the frets from string index 0 ("x 3 2 0 1 0").
ChartDiagram chordChartDiagram(const ChordDiagram& diagram, const ChordDefinition& definition,
                               const SpelledNote& root, std::span<const int> openNotes,
                               ChartLabels labels, std::string title);

// A scale layout's diagram (as the layout wheel builds it) for a chart; the caption says which
// frets the box spans.
ChartDiagram scaleChartDiagram(const ScaleDiagram& diagram, const ChordDefinition& definition,
                               const SpelledNote& tonic, std::span<const int> openNotes,
                               ChartLabels labels, std::string title);

// "Guitar · E A D G B E · capo 2": the instrument, its open strings from index 0 and the capo.
std::string chartSubtitle(const std::string& instrument, std::span<const int> openNotes,
                          const SpelledNote& key, int capo);

}  // namespace doveded
