#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "instrument/chord.h"
#include "instrument/chord_tone.h"
#include "instrument/instrument_context.h"
#include "instrument/scale_layout.h"

namespace doveded {

// The strings of an instrument as its catalogue record gives them.
struct InstrumentStrings {
    int strings = 6;               // "Strings", at most 12
    std::vector<int> stringNotes;  // "StringNotes": open note of each string, index 0 first
    int supportedFrets = 22;       // "SupportedFrets"
};

// One instrument's fretboard: which note sounds at every string and fret in the current
// tuning, the ranked fingerings of any chord, chord tones and scale layouts. One per
// instrument name, kept by the catalogue.
//
// Thread-safe: searches may run on several threads at once while the tuning is changed; each
// search works on a snapshot of the tuning and settings taken when it starts.
class InstrumentToolsModel {
  public:
    static constexpr int kMaxStrings = Chord::kMaxStrings;
    // The string tuner's range of a string's offset, in semitones.
    static constexpr int kMinOffset = -5;
    static constexpr int kMaxOffset = 5;

    using ChordList = std::shared_ptr<const std::vector<Chord>>;

    // initWithInstrument. An empty name stands for "Electric Guitar".
    InstrumentToolsModel(std::string name, InstrumentStrings strings, InstrumentContext& context);
    InstrumentToolsModel(const InstrumentToolsModel&) = delete;
    InstrumentToolsModel& operator=(const InstrumentToolsModel&) = delete;

    std::string currentInstrument() const;
    void setCurrentInstrument(std::string name);
    bool isABanjo5String() const { return banjo_; }
    // The strings that have an open note (the record's "Strings", limited by its notes).
    int numberOfStrings() const { return strings_; }
    int supportedFrets() const { return supportedFrets_; }
    // Open notes as the record gives them.
    const std::array<std::int16_t, kMaxStrings>& stringNotes() const { return stringNotes_; }

    // --- tuning
    // The string's offset, and 12 lower on string 0 of the ukulele in low-G mode.
    int getStringModifier(int string) const;
    // The sounding open note: the record's note plus the modifier; fret f sounds this plus f.
    int actualStringReferenceNote(int string) const;
    // The open note as the tuner labels it: no offset; low-G applied; a banjo's short string
    // named at its own nut (fret 5).
    int stringNoteForString(int string) const;
    int stringNoteModifierForString(int string) const;
    // False (nothing changed) for a string beyond twelve or an offset outside -5..+5.
    bool setStringNoteModifierForString(int string, int offset);
    // Loads the saved offsets ("AlternateTuning"); true when any loaded entry is not 0.
    // Entries outside -5..+5 are clamped, and said in the log.
    bool loadStringNoteModifiers();
    // Saves the first numberOfStrings() offsets and loads them back.
    void saveStringNoteModifiers();
    // checkAlternateTuningForInstrument: any of the twelve offsets is not 0.
    bool hasAlternateTuning() const;
    // Identifies the tuning in cache keys.
    std::int64_t stringNoteModifierHash() const;
    // The string number (strings − index) of the first string whose open note is the note,
    // or -1.
    int openStringNumberForMIDINote(int note) const;

    // --- fingerings
    // The ranked fingerings; an empty list for an unknown chord type.
    ChordList chordsForNote(int root, std::string_view type, int capo, int strings,
                            int highestFret);
    // The highest fret from the record's "SupportedFrets".
    ChordList chordsForNote(int root, std::string_view type, int capo, int strings);
    ChordList chordsForNoteName(std::string_view noteName, std::string_view type, int capo,
                                int strings);
    ChordList chordsForNoteName(std::string_view noteName, std::string_view type, int capo,
                                int strings, int highestFret);
    // The fingerings without capo, every played fret raised by the offset (chord transposer).
    std::vector<Chord> chordsForNoteNameWithOffset(std::string_view noteName, std::string_view type,
                                                   int offset, int strings);
    // The best fingering of a chord name such as "C♯m 7" with the main capo, its rootName set.
    std::optional<Chord> determineChordNotes(std::string_view chordName);
    std::shared_ptr<const ChordTone> chordToneForNote(
        int note, std::string_view type, std::shared_ptr<const ChordDefinition> definition);
    void clearChordArrayCache();
    void clearChordToneArrayCache();
    // Both caches; the catalogue calls it when memory runs short.
    void clearCaches();
    // 5 with the advanced switch on, else 4; set at the start of every search.
    int maxChordSpan() const { return maxChordSpan_.load(); }
    void setMaxChordSpanValue();

    // --- scale layouts
    std::vector<ScaleLayout> scalesForScaleTypeWithMode(int mode, int key,
                                                        std::string_view scaleType, int lowestFret,
                                                        int strings) const;
    std::vector<ScaleLayout> scalesForScaleType(int key, std::string_view scaleType, int lowestFret,
                                                int strings) const {
        return scalesForScaleTypeWithMode(0, key, scaleType, lowestFret, strings);
    }

    InstrumentContext& context() const { return context_; }

  private:
    struct Tuning {
        std::array<int, kMaxStrings> open{};
        std::int64_t hash = 0;
    };
    Tuning tuning() const;
    int modifierLocked(int string) const;
    bool lowG() const;

    InstrumentContext& context_;
    mutable std::mutex nameMutex_;
    std::string name_;
    bool banjo_ = false;
    bool ukulele_ = false;
    int strings_ = 0;
    int supportedFrets_ = 22;
    std::array<std::int16_t, kMaxStrings> stringNotes_{};

    mutable std::mutex tuningMutex_;
    std::array<std::int8_t, kMaxStrings> modifiers_{};
    std::atomic<int> maxChordSpan_{4};

    std::mutex cacheMutex_;
    std::unordered_map<std::string, ChordList> chordArrayCache_;
    std::unordered_map<std::string, std::shared_ptr<const ChordTone>> chordToneArrayCache_;
};

}  // namespace doveded
