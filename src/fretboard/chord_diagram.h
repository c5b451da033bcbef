#pragma once

#include <span>
#include <string>
#include <vector>

#include "instrument/chord.h"

namespace doveded {

// One row of the fingering wheel: a small chord diagram in the light-on-dark scheme, as data
// for a drawing item.
struct ChordDiagram {
    struct Dot {
        int string = 0;
        int fret = 0;
        bool root = false;  // drawn in the root colour, else the fingering colour
        bool operator==(const Dot&) const = default;
    };

    int number = 0;          // the row's number, from 1
    std::string numberText;  // "%d"
    std::string nameLabel;   // the fingering's slash suffix and a space
    std::string fretLabel;   // the lowest fret used
    int strings = 0;
    int lowestFret = 0;
    int highestFret = 0;
    // The fret the window starts at; 0 draws from the nut.
    int windowStart = 0;
    std::vector<int> mutedStrings;  // drawn with an X
    std::vector<Dot> dots;
    bool mirrorX = false;
    bool mirrorY = false;
    Chord fingering;

    // rootPitchClass: the pitch class the root dots sound (the fingering's key note, raised
    // by the capo when the shapes are transposed). openNotes: each string's sounding open note.
    static ChordDiagram forFingering(const Chord& fingering, int row, int rootPitchClass,
                                     std::span<const int> openNotes, bool leftHanded, bool flipped);
};

}  // namespace doveded
