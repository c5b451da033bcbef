#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace doveded {

class TheoryResources;
class KeyState;

// The content of the scale reference table: for the current key and scale type, the interval
// labels and note names of the scale, and a generic table of intervals, degrees and the
// chromatic scale from every root. Every row has a header and twelve columns, one for each
// semitone c = 0..11 above the root.
class ScaleReferenceModel {
  public:
    struct Cell {
        std::string text;
        bool halfOpacity = false;  // a semitone outside the major scale, in the root rows
        bool greyed = false;       // a semitone outside the current scale
        bool operator==(const Cell&) const = default;
    };
    struct Row {
        std::string header;
        std::array<Cell, 12> cells;
    };
    struct Section {
        std::string title;
        std::vector<Row> rows;
    };

    struct Inputs {
        std::string currentKey;
        std::string scaleType;
        int keyPitchClass = 0;
        // checkKeyIsFlat of the current key: picks the flat or sharp interval labels.
        bool keyIsFlat = false;
        // Relative scale values of the scale type and of "Major".
        std::vector<int> currentScaleArray;
        std::vector<int> majorScale;
        // Name of each pitch class in the current key.
        std::array<std::string, 12> pitchNames;
        std::vector<std::string> intervalNames;
        std::vector<std::string> intervalNamesFlat;
        std::vector<std::string> intervalNamesSharp;
    };

    explicit ScaleReferenceModel(Inputs inputs);
    // Reads the current key and scale type as the table does when it is shown.
    static ScaleReferenceModel fromCurrentKey(const TheoryResources& resources,
                                              const KeyState& keyState);

    const std::vector<int>& currentScaleArray() const { return in_.currentScaleArray; }
    // The table's own spellings, starting at A.
    static const std::array<std::string_view, 12>& noteNames();

    // Section 0: the current scale (2 rows); section 1: the generic table (15 rows).
    std::vector<Section> sections() const;

  private:
    Inputs in_;
};

}  // namespace doveded
