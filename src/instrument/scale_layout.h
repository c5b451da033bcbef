#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "instrument/mutable_int_set.h"
#include "theory/scale_definition.h"

namespace doveded {

// A scale laid out on the strings: per string an insertion-ordered set of encoded frets.
// Encoded fret v: the fret is |v| mod 10000; |v| >= 10000 marks a tonic; a negative v marks a
// note of a minus-marked element.
struct ScaleLayout {
    static constexpr int kTonic = 10000;

    int keyNote = 0;        // pitch class of the key
    int modeNoteOffet = 0;  // semitones from the key to the mode's tonic
    int rootNotes = 0;      // tonics the layout holds
    bool isUnion = false;   // the last entry: every box's notes together
    std::vector<MutableIntSet> strings;
    std::shared_ptr<const ScaleDefinition> scaleDefinition;

    static int fret(int encoded) { return (encoded < 0 ? -encoded : encoded) % kTonic; }
    static bool isTonic(int encoded) { return (encoded < 0 ? -encoded : encoded) >= kTonic; }
    static bool isMinus(int encoded) { return encoded < 0; }
};

struct ScaleLayoutInput {
    std::vector<int> intervals;  // relative scale values, negated for minus-marked elements
    std::shared_ptr<const ScaleDefinition> definition;
    int mode = 0;
    int key = 0;
    int lowestFret = 0;
    int strings = 0;
    int supportedFrets = 22;
    bool banjo = false;
    std::span<const int> openNotes;  // sounding open notes, one per string
};

// The boxes of a scale: positions of a few frets' reach, each walked across the strings from
// its starting degree, in two passes (tight, then with more slack), followed by the union of
// every box. Nothing for fewer than four strings or a mode the scale does not have.
//
// A box that runs off the last string before it has met two tonics goes on along the last
// string: each further degree at the first fret at or above the box's previous note, until a
// second tonic, six extra notes, or a note past the last fret (the box is then not kept).
std::vector<ScaleLayout> layoutScale(const ScaleLayoutInput& input);

}  // namespace doveded
