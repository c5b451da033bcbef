/*
 * Builds the tuner's view of a catalogue instrument and answers two queries on its open-string
 * notes.
 */
#include "tuner/tuner_instrument.h"

#include <algorithm>

#include "instrument/instrument_catalogue.h"

namespace doveded {

int TunerInstrument::openStringNumberForMIDINote(int note) const {
    const auto it = std::find(openStringNotes.begin(), openStringNotes.end(), note);
    if (it == openStringNotes.end()) return -1;
    // Counted from the end: with six strings, a match at index 0 gives string 6 and one at index 5
    // gives string 1.
    return static_cast<int>(openStringNotes.end() - it);
}

int TunerInstrument::baseNote(int ukuleleBaseNoteMod) const {
    // 128 lies above every MIDI note, so it survives only when there are no strings, which also
    // skips the ukulele offset.
    int lowest = 128;
    for (int note : openStringNotes) lowest = std::min(lowest, note);
    if (lowest < 128 && name == "Ukulele") lowest -= ukuleleBaseNoteMod;
    return lowest;
}

std::optional<TunerInstrument> tunerInstrumentFor(InstrumentCatalogue& catalogue,
                                                  std::string_view name) {
    const std::string instrument = name.empty() ? catalogue.currentInstrument() : std::string(name);
    InstrumentToolsModel* model = catalogue.getInstrumentModel(instrument);
    if (model == nullptr) return std::nullopt;
    TunerInstrument tuner;
    tuner.name = instrument;
    tuner.icon = catalogue.instrumentIcon(instrument);
    for (int i = 0; i < model->numberOfStrings(); ++i) {
        // Only string index 0 of a five-string banjo gets the 5 semitones.
        const int shortString = model->isABanjo5String() && i == 0 ? 5 : 0;
        tuner.openStringNotes.push_back(model->actualStringReferenceNote(i) + shortString);
    }
    return tuner;
}

}  // namespace doveded
