/*
 * Turns one fingering row into drawing data: its labels, mirroring flags, the muted strings, one
 * dot per sounding string with a root flag, and the fret window to draw.
 */
#include "fretboard/chord_diagram.h"

#include <optional>

namespace doveded {

ChordDiagram ChordDiagram::forFingering(const Chord& fingering, int row, int rootPitchClass,
                                        std::span<const int> openNotes, bool leftHanded,
                                        bool flipped) {
    ChordDiagram d;
    d.number = row + 1;
    d.numberText = std::to_string(d.number);
    d.nameLabel = fingering.name + " ";
    d.strings = fingering.count();
    d.fingering = fingering;
    // Mirrored horizontally when exactly one of left-handed and flipped is set.
    d.mirrorX = leftHanded != flipped;
    d.mirrorY = flipped;
    std::optional<int> lowest;
    int highest = 0;
    for (int s = 0; s < fingering.count(); ++s) {
        const int fret = fingering.noteAtIndex(s);
        if (fret <= Chord::kMuted || fret < 0) {
            d.mutedStrings.push_back(s);
            continue;
        }
        const int open =
            s < static_cast<int>(openNotes.size()) ? openNotes[static_cast<std::size_t>(s)] : 0;
        // The sounding pitch class is normalised to 0 to 11; a string with no open note counts as
        // 0. For example, open 40 at fret 3 gives 43 % 12 = 7.
        d.dots.push_back({s, fret, ((open + fret) % 12 + 12) % 12 == rootPitchClass});
        // Open strings get a dot but do not move the fret window.
        if (fret == 0) continue;
        // The first fretted note starts both ends of the window.
        if (!lowest) {
            lowest = highest = fret;
        } else if (fret < *lowest) {
            lowest = fret;
        } else if (fret > highest) {
            highest = fret;
        }
    }
    d.lowestFret = lowest.value_or(0);
    // With every string open or muted, both ends are 0.
    d.highestFret = std::max(highest, d.lowestFret);
    d.fretLabel = std::to_string(d.lowestFret);
    // A chord that fits the first four frets is drawn from the nut.
    const bool nearNut = (d.lowestFret == 1 || d.lowestFret == 2) && d.highestFret <= 4;
    // For example, frets 2 to 4 start at the nut (0), while frets 3 to 5 start the window at 3.
    d.windowStart = nearNut ? 0 : d.lowestFret;
    return d;
}

}  // namespace doveded
