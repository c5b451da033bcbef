#pragma once

#include <optional>
#include <string>
#include <vector>

namespace doveded {

class InstrumentCatalogue;
class InstrumentToolsModel;

// Where the parts of a fretboard lie, in the board's own units (x from the headstock end of
// the open-string column, y from the top edge), before the left-handed or flipped transform.
// A drawing item takes these as they are and applies `mirrorX` / `mirrorY` to the whole board,
// keeping its text upright.
struct FretboardGeometry {
    struct Fret {
        int fret = 0;
        double x = 0;      // where the fret's button area starts
        double width = 0;  // its width; fret 0 is the open-string column before the nut
        double wireX = 0;  // the fret wire at its far end (the nut for fret 0)
        bool operator==(const Fret&) const = default;
    };
    struct String {
        int string = 0;
        double y = 0;
        double thickness = 1;  // 1 (highest note) to 4 (lowest note)
        int firstFret = 0;     // a banjo's short string starts at its own nut
        bool operator==(const String&) const = default;
    };
    struct Inlay {
        int fret = 0;
        double x = 0;
        double y = 0;       // centre of the dot
        std::string label;  // the fret number
        bool labelShown = false;
        bool operator==(const Inlay&) const = default;
    };

    std::string instrument;
    double width = 0;
    double height = 0;
    int supportedFrets = 0;
    int fretsToDisplay = 0;
    double fretElementWidth = 0;
    double fretSpacing = 0;
    std::vector<Fret> frets;  // 0 … supportedFrets
    std::vector<String> strings;
    std::vector<Inlay> inlays;
    // The small nut of a banjo's fifth string, at fret 5 on string 0.
    std::optional<double> banjoNutX;
    std::optional<double> banjoNutY;
    // Left-handed mirrors left to right; flipped turns by 180 degrees; both cancel left to
    // right.
    bool mirrorX = false;
    bool mirrorY = false;
    // Images named by the catalogue and the material.
    std::string material;
    std::string woodImage;
    int woodPieces = 5;
    std::string fretImage;
    std::string stringBaseName;
    std::string nutImage;
    std::string dotImage;
    std::string headstockImage;
    std::string bodyImage;

    bool operator==(const FretboardGeometry&) const = default;

    // The centre of a fret position.
    double centreX(int fret) const;
    double centreY(int string) const;
    // The capo snapped to the fret whose area holds x, starting from the current fret: up
    // while the next fret starts at or before x (not past 12), then down while the fret starts
    // after it; clamped to 0 … 12.
    int capoFretForPoint(double x, int currentFret) const;
    // The point a capo shown from the menu snaps to: the centre of the wood's second piece.
    double defaultCapoPoint() const;
};

// One key of the piano keyboard, sized from the instrument's fret element width w: white keys
// 0.9·w by 295, black keys 0.5·w by 175, each black key reaching back over the white key before
// it by 0.40, 0.17, 0.40, 0.26 or 0.17 of w (C♯, D♯, F♯, G♯, A♯).
struct PianoKeyGeometry {
    int note = 0;
    bool black = false;
    double x = 0;
    double width = 0;
    double height = 0;
    bool operator==(const PianoKeyGeometry&) const = default;
};
std::vector<PianoKeyGeometry> pianoKeyGeometry(double fretElementWidth);

struct FretboardLook {
    bool leftHanded = false;
    bool flipped = false;
    bool showFretNumbering = true;
};

// The geometry of the named instrument as the catalogue records it, with its strings graded
// by their sounding open notes (the model's tuning).
FretboardGeometry fretboardGeometry(const InstrumentCatalogue& catalogue,
                                    const InstrumentToolsModel* model,
                                    const std::string& instrument, const std::string& material,
                                    const FretboardLook& look);

}  // namespace doveded
