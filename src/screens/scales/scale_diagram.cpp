/*
 * Builds a ScaleDiagram from one scale layout: a dot for each entry on its first strings, the span
 * of frets those dots cover and the mirroring to draw with.
 */
#include "screens/scales/scale_diagram.h"

#include <algorithm>
#include <optional>

namespace doveded {

ScaleDiagram ScaleDiagram::forLayout(const ScaleLayout& layout, int row, int strings,
                                     bool leftHanded, bool flipped) {
    ScaleDiagram d;
    d.number = row + 1;
    d.strings = std::min(strings, static_cast<int>(layout.strings.size()));
    d.isUnion = layout.isUnion;
    // The diagram is mirrored sideways when left-handed or flipped, but not both; flipped also
    // mirrors it vertically.
    d.mirrorX = leftHanded != flipped;
    d.mirrorY = flipped;
    std::optional<int> lowest;
    int highest = 0;
    for (int s = 0; s < d.strings; ++s) {
        for (int v : layout.strings[static_cast<std::size_t>(s)]) {
            const int fret = ScaleLayout::fret(v);
            d.dots.push_back(Dot{s, fret, ScaleLayout::isTonic(v), ScaleLayout::isMinus(v)});
            lowest = std::min(lowest.value_or(fret), fret);
            highest = std::max(highest, fret);
        }
    }
    // A layout without dots gives frets 0 to 0.
    d.lowestFret = lowest.value_or(0);
    d.highestFret = std::max(highest, d.lowestFret);
    d.fretLabel = std::to_string(d.lowestFret);
    return d;
}

}  // namespace doveded
