#include "tuner/tuner_instrument.h"

#include <algorithm>

namespace doveded {

int TunerInstrument::openStringNumberForMIDINote(int note) const {
    const auto it = std::find(openStringNotes.begin(), openStringNotes.end(), note);
    if (it == openStringNotes.end()) return -1;
    return static_cast<int>(openStringNotes.end() - it);
}

int TunerInstrument::baseNote(int ukuleleBaseNoteMod) const {
    int lowest = 128;
    for (int note : openStringNotes) lowest = std::min(lowest, note);
    if (lowest < 128 && name == "Ukulele") lowest -= ukuleleBaseNoteMod;
    return lowest;
}

}  // namespace doveded
