/*
 * Builds a fretboard's layout from the instrument catalogue and the chosen material, and lays out
 * piano keys from a fret element width. fretboardGeometry fills a FretboardGeometry in one pass:
 * frets left to right from x 0, then strings graded by their open notes, then inlay dots. The
 * query methods read only the vectors that pass filled. The board is kept unmirrored, and the
 * left-handed and flipped choices travel as flags for the drawing side.
 */
#include "fretboard/fretboard_geometry.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "instrument/instrument_catalogue.h"
#include "instrument/instrument_tools_model.h"

namespace doveded {

namespace {

// Each fret after fret 1 is this fraction of the one before: fret 1 takes the full element width,
// fret 2 takes 0.985 of it, and fret 3 takes 0.985² of it.
constexpr double kFretRatio = 0.985;
// The open-string column is narrower than a fret: it holds only the open buttons.
constexpr double kOpenColumnRatio = 0.6;
// The string thickness range: the highest open note gets kThinnest and the lowest gets kThickest.
constexpr double kThinnest = 1.0;
constexpr double kThickest = 4.0;
// No capo goes past this fret, whatever the instrument supports.
constexpr int kHighestCapoFret = 12;

}  // namespace

double FretboardGeometry::centreX(int fret) const {
    // A fret out of range reads 0 rather than failing.
    if (fret < 0 || fret >= static_cast<int>(frets.size())) return 0;
    const auto& f = frets[static_cast<std::size_t>(fret)];
    return f.x + f.width / 2;
}

double FretboardGeometry::centreY(int string) const {
    if (string < 0 || string >= static_cast<int>(strings.size())) return 0;
    return strings[static_cast<std::size_t>(string)].y;
}

int FretboardGeometry::capoFretForPoint(double x, int currentFret) const {
    // The highest fret the capo may take, bounded by the frets laid out. With no frets, last is -1
    // and the capo stays at 0.
    const int last = std::min(kHighestCapoFret, static_cast<int>(frets.size()) - 1);
    if (last < 0) return 0;
    // The search starts from the current fret. Worked example: with frets starting at x 0, 60 and
    // 162, x 100 and current fret 0, fret 1 starts at 60 ≤ 100 so it climbs to 1. Fret 2 starts at
    // 162 > 100 so it stops there, and the downward loop has nothing to do. The result is 1.
    int fret = std::clamp(currentFret, 0, last);
    while (fret < last && frets[static_cast<std::size_t>(fret + 1)].x <= x) ++fret;
    while (fret > 0 && frets[static_cast<std::size_t>(fret)].x > x) --fret;
    return std::clamp(fret, 0, kHighestCapoFret);
}

double FretboardGeometry::defaultCapoPoint() const {
    // A material with a zero or negative piece count is treated as one piece, so there is no
    // division by zero.
    const double piece = width / std::max(1, woodPieces);
    return piece * 1.5;
}

std::vector<PianoKeyGeometry> pianoKeyGeometry(double fretElementWidth) {
    // The keys cover notes 24 to 107, and each note's pitch class picks a black or a white key.
    constexpr int kFirst = 24, kLast = 107;
    const double white = 0.9 * fretElementWidth;
    const double black = 0.5 * fretElementWidth;
    std::vector<PianoKeyGeometry> keys;
    double nextWhiteX = 0;
    for (int note = kFirst; note <= kLast; ++note) {
        double offset = -1;
        // Pitch classes 1, 3, 6, 8 and 10 get an offset and become black keys. All others keep the
        // offset -1 and become white keys.
        switch (note % 12) {
            case 1:
            case 6:
                offset = 0.40;
                break;
            case 3:
            case 10:
                offset = 0.17;
                break;
            case 8:
                offset = 0.26;
                break;
            default:
                break;
        }
        // White keys sit edge to edge. A black key starts back from the next white key's left edge
        // by its offset times the element width, and it does not advance nextWhiteX. With width
        // 100, note 24 is white at 0 and moves nextWhiteX to 90, so note 25 starts at 90 − 40 =
        // 50.
        if (offset < 0) {
            keys.push_back({note, false, nextWhiteX, white, 295});
            nextWhiteX += white;
        } else {
            keys.push_back({note, true, nextWhiteX - offset * fretElementWidth, black, 175});
        }
    }
    return keys;
}

FretboardGeometry fretboardGeometry(const InstrumentCatalogue& catalogue,
                                    const InstrumentToolsModel* model,
                                    const std::string& instrument, const std::string& material,
                                    const FretboardLook& look) {
    FretboardGeometry g;
    g.instrument = instrument;
    // supportedFrets is held to 0…24, so frets gets 1 to 25 entries.
    g.supportedFrets = std::clamp(catalogue.instrumentSupportedFrets(instrument), 0, 24);
    g.fretsToDisplay = catalogue.instrumentFretsToDisplay(instrument);
    g.fretElementWidth = catalogue.instrumentFretElementWidth(instrument);
    g.fretSpacing = catalogue.instrumentFretSpacing(instrument);
    g.height = catalogue.instrumentFretElementHeight(instrument);
    g.fretImage = catalogue.instrumentFretImageName(instrument);
    g.stringBaseName = catalogue.instrumentStringBaseName(instrument);
    g.material = material;
    g.woodImage = catalogue.fretboardMaterialImage(material);
    g.woodPieces = catalogue.fretboardMaterialFretPieces(material);
    g.nutImage = catalogue.fretboardMaterialNutImage(material);
    g.dotImage = catalogue.fretboardMaterialFretDotImage(material);
    g.headstockImage = material + "Headstock";
    g.bodyImage = material + "InstrumentBody";
    // Left-handed and flipped together cancel left to right. Flipped alone mirrors both ways.
    g.mirrorX = look.leftHanded != look.flipped;
    g.mirrorY = look.flipped;

    double x = 0;
    for (int f = 0; f <= g.supportedFrets; ++f) {
        // Example with element width 100 and spacing 2: fret 0 is 60 wide with its wire at 60, and
        // fret 1 runs 60…160. The spacing then puts fret 2 at 162 with width 98.5. No spacing
        // follows the open column, so fret 1 starts right at the nut.
        const double w = f == 0 ? g.fretElementWidth * kOpenColumnRatio
                                : g.fretElementWidth * std::pow(kFretRatio, f - 1);
        g.frets.push_back({f, x, w, x + w});
        x += w + (f == 0 ? 0 : g.fretSpacing);
    }
    // The width includes the spacing after the last fret.
    g.width = x;

    const int n = std::clamp(catalogue.instrumentNumberOfStrings(instrument), 0, 12);
    // When a model is given, it supplies the sounding open notes and the banjo test. Without one,
    // the catalogue's listed notes are used, with 0 for strings past that list.
    const bool banjo = model && model->isABanjo5String();
    std::vector<int> open(static_cast<std::size_t>(n));
    const auto notes = catalogue.instrumentStringNotes(instrument);
    for (int s = 0; s < n; ++s) {
        open[static_cast<std::size_t>(s)] =
            model ? model->actualStringReferenceNote(s)
                  : (s < static_cast<int>(notes.size()) ? notes[static_cast<std::size_t>(s)] : 0);
    }
    // Thickness follows pitch: the lowest string is the thickest, whatever its index (a
    // ukulele's re-entrant G or a banjo's short string is thin).
    std::vector<int> order(static_cast<std::size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    // Sorting goes from the highest open note down, so rank 0 is the thinnest string. stable_sort
    // keeps equal notes in index order, so the lower index gets the thinner rank.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return open[static_cast<std::size_t>(a)] > open[static_cast<std::size_t>(b)];
    });
    g.strings.resize(static_cast<std::size_t>(n));
    for (int rank = 0; rank < n; ++rank) {
        const int s = order[static_cast<std::size_t>(rank)];
        auto& str = g.strings[static_cast<std::size_t>(s)];
        str.string = s;
        // String index 0 lies at the bottom in the standard view.
        str.y = g.height * (n - s - 0.5) / n;
        // A lone string takes kThickest. Otherwise thickness steps evenly with rank: with 4
        // strings, ranks give 1, 2, 3 and 4.
        str.thickness = n > 1 ? kThinnest + (kThickest - kThinnest) * rank / (n - 1) : kThickest;
        str.firstFret = banjo && s == 0 ? 5 : 0;
    }
    if (banjo && g.supportedFrets >= 5) {
        // The short string's nut sits at fret 4's wire, on string 0's line. With fewer than 5
        // frets, both values stay empty.
        g.banjoNutX = g.frets[4].wireX;
        g.banjoNutY = g.strings.empty() ? 0 : g.strings[0].y;
    }

    const auto single = catalogue.instrumentDottedFretsPositions(instrument);
    const auto dbl = catalogue.instrumentDottedFretsDoublePositions(instrument);
    for (int f = 1; f <= g.supportedFrets; ++f) {
        const std::string label = std::to_string(f);
        // A fret in both lists gets only the single centred dot. A double position puts dots at a
        // quarter and three quarters of the height, and only the first can show the label.
        if (single.count(f)) {
            g.inlays.push_back({f, g.centreX(f), g.height / 2, label, look.showFretNumbering});
        } else if (dbl.count(f)) {
            g.inlays.push_back({f, g.centreX(f), g.height / 4, label, look.showFretNumbering});
            g.inlays.push_back({f, g.centreX(f), g.height * 3 / 4, label, false});
        }
    }
    return g;
}

}  // namespace doveded
