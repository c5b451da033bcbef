#pragma once

#include <string>
#include <vector>

#include "instrument/scale_layout.h"

namespace doveded {

// One row of the layout wheel: a small position diagram of a scale layout, spanning its lowest
// to its highest fret, as data for a drawing item.
struct ScaleDiagram {
    struct Dot {
        int string = 0;
        int fret = 0;
        bool tonic = false;  // drawn in the root colour
        bool minus = false;  // a note of a minus-marked element
        bool operator==(const Dot&) const = default;
    };

    int number = 0;         // the row's number, from 1
    std::string fretLabel;  // the lowest fret, "%d"
    int strings = 0;
    int lowestFret = 0;
    int highestFret = 0;
    bool isUnion = false;  // every box of the scale together
    std::vector<Dot> dots;
    bool mirrorX = false;
    bool mirrorY = false;

    static ScaleDiagram forLayout(const ScaleLayout& layout, int row, int strings, bool leftHanded,
                                  bool flipped);
};

}  // namespace doveded
