/*
 * Works out what the fretboard and the piano keyboard light, as plain lists of note numbers and
 * fret positions, without drawing anything. A bitmask of white-key pitch classes sorts keys into
 * black and white. Fingerings and scale layouts become note numbers by adding each fret to its
 * string's open note. The Note Finder and key display positions read the string count, open notes,
 * banjo flag and fret limit from the model.
 */
#include "instrument/fretboard_note_map.h"

#include <cstdlib>

#include "instrument/instrument_tools_model.h"
#include "theory/note_finder_notes.h"
#include "theory/notes.h"

namespace doveded {

namespace {
constexpr int kWhiteKeys = 2741;  // bits 0, 2, 4, 5, 7, 9, 11
}

bool isBlackKey(int note) {
    // The mask is shifted right by the pitch class, and a clear bit means black: note 61 has pitch
    // class 1, bit 1 is 0, so the key is black.
    return ((kWhiteKeys >> mod12(note)) & 1) == 0;
}

std::vector<PianoKey> pianoKeys() {
    std::vector<PianoKey> keys;
    for (int note = kFirstPianoKey; note <= kLastPianoKey; ++note)
        keys.push_back({note, note / 12 - 1, isBlackKey(note)});
    return keys;
}

std::vector<int> keyboardNotesForFingering(const Chord& fingering,
                                           std::span<const int> stringNotes) {
    std::vector<int> notes;
    // The loop stops at whichever is shorter, the fingering's strings or the open-note list, so a
    // short tuning list drops the extra strings.
    for (int s = 0; s < fingering.count() && s < static_cast<int>(stringNotes.size()); ++s) {
        const int fret = fingering.noteAtIndex(s);
        // A negative fret pushes nothing, so muted strings leave no gap and the list can be
        // shorter than the string count.
        if (fret >= 0) notes.push_back(stringNotes[std::size_t(s)] + fret);
    }
    return notes;
}

std::vector<int> keyboardNotesForScale(const ScaleLayout& layout,
                                       std::span<const int> stringNotes) {
    std::vector<int> notes;
    for (std::size_t s = 0; s < layout.strings.size() && s < stringNotes.size(); ++s)
        for (int v : layout.strings[s]) notes.push_back(stringNotes[s] + ScaleLayout::fret(v));
    return notes;
}

std::vector<int> keyboardNotesForPitchClass(int pitchClass) {
    const int pc = mod12(pitchClass);
    std::vector<int> notes;
    // The upper bound 96 + pc keeps every octave inside the keyboard: pitch class 11 ends at 107,
    // which is kLastPianoKey, and pitch class 0 gives the seven notes 24, 36 … 96.
    for (int note = kFirstPianoKey + pc; note <= 96 + pc; note += 12) notes.push_back(note);
    return notes;
}

std::vector<NoteFinderPosition> noteFinderPositions(const InstrumentToolsModel& model,
                                                    const NoteFinderNotes& notes) {
    std::vector<NoteFinderPosition> out;
    const auto& pcs = notes.notes();
    for (int s = 0; s < model.numberOfStrings(); ++s) {
        const int open = model.actualStringReferenceNote(s);
        for (int i = 0; i < static_cast<int>(pcs.size()); ++i) {
            if (!NoteFinderNotes::show(i)) continue;
            const int fret = mod12(pcs[std::size_t(i)] - open);
            // Each octave is checked against the limits on its own, so fret + 12 can be dropped
            // while the lower fret is kept.
            for (int f : {fret, fret + 12}) {
                if (model.isABanjo5String() && s == 0 && f <= 4) continue;
                if (f > model.supportedFrets()) continue;
                out.push_back({s, f, i});
            }
        }
    }
    return out;
}

std::vector<std::vector<int>> keyDisplayPositions(const InstrumentToolsModel& model, int key,
                                                  const ChordDefinition& definition, int capo,
                                                  bool showAll) {
    unsigned members = 0;
    // Degrees are 1-based and may be negative, so the absolute value minus 1 is the interval: key
    // 2 with degree value 5 sets bit mod12(2 + 5 − 1) = 6.
    for (int v : definition.noteArray()) members |= 1u << mod12(key + std::abs(v) - 1);
    std::vector<std::vector<int>> shown(std::size_t(model.numberOfStrings()));
    for (int s = 0; s < model.numberOfStrings(); ++s) {
        const int open = model.actualStringReferenceNote(s);
        for (int fret = 0; fret <= model.supportedFrets(); ++fret) {
            // Frets below the capo are skipped even when showAll is set.
            if (fret < capo) continue;
            if (model.isABanjo5String() && s == 0 && fret < 5) continue;
            if (showAll || ((members >> mod12(open + fret)) & 1))
                shown[std::size_t(s)].push_back(fret);
        }
    }
    return shown;
}

}  // namespace doveded
