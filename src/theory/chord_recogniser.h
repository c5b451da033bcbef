#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/value.h"
#include "theory/chord_definition.h"

namespace doveded {

class TheoryResources;
class KeyState;

// One way of naming the recognised notes.
struct ChordRecord {
    // Root name; for a match re-rooted on a second note "root/bass " (with the trailing space).
    std::string key;
    // "" for a chord-type match, else "rooted Chord", "Power" or "Not a valid Chord".
    std::string type;
    // The matched chord type; for two notes the degree of the upper one; else "".
    std::string modifier;
    // Distinct intervals among the notes.
    int numbersFound = 0;

    // {"Key", "Type", "Modifier", "NumbersFound"}, as the detectors and the command line show it.
    Value toValue() const;
    bool operator==(const ChordRecord&) const = default;
};

// What recognition needs of the current key: its pitch class (a second note on the key is
// preferred for re-rooting) and how to name the notes: `names` per pitch class when set (the
// key's own spelling, or the names a user typed), else the flat or sharp table by `keyIsFlat`.
struct RecognitionKey {
    std::optional<int> keyPitchClass;
    bool keyIsFlat = false;
    std::optional<std::array<std::string, 12>> names;

    static RecognitionKey current(const TheoryResources& resources, const KeyState& keyState);
};

// True when the intervals (1..12, the semitones above the root plus 1) are an instance of the
// chord type: every interval is an element of the definition (in the first or second octave)
// and every required element is present. An interval whose first matching element is optional
// is accepted but does not count toward the required ones.
bool chordMatch(const ChordDefinition& definition, std::span<const int> intervals);

// "♭n" with n the 1-based position of semitones + 1 in the major scale's relative scale values;
// nothing when it is not there.
std::optional<std::string> noteDegree(int semitones, std::span<const int> majorScaleValues);

// Names chords from the notes played. Built once per chord-type list (the combined set as it
// fits the current instrument); afterwards it only reads its own tables, so any thread may use
// it. Each chord type is reduced to bit masks over the twelve intervals when the recogniser is
// built, and every possible interval set is mapped to the chord types it matches, so one
// recognition is a few table look-ups plus the building of the result records.
class ChordRecogniser {
  public:
    struct ChordType {
        std::string name;
        std::shared_ptr<const ChordDefinition> definition;
    };

    // `majorScaleValues`: relative scale values of "Major" (degree texts of two-note chords).
    // `flatNames`/`sharpNames`: the spelling of each pitch class in flat and in sharp keys.
    ChordRecogniser(std::vector<ChordType> chordTypes, std::vector<int> majorScaleValues,
                    std::array<std::string, 12> flatNames, std::array<std::string, 12> sharpNames);

    // The combined chord set in `allChordTypes` order, "Major" from `scaleIntervalsBasic` and
    // the note names of the resource lists.
    static ChordRecogniser fromResources(const TheoryResources& resources);

    // Skips negative values, then recognises. Nothing when no note is left.
    std::optional<std::vector<ChordRecord>> chordRecogniser(std::span<const int> values,
                                                            const RecognitionKey& key) const;
    // Recognises a buffer whose root-marked values (10000 + note) are rewritten in place to
    // the plain note. Negative values are skipped. Nothing when no note is given.
    std::optional<std::vector<ChordRecord>> chordRecogniserRaw(std::span<int> values,
                                                               const RecognitionKey& key) const;
    // The same into a caller's list, reusing its storage; false (and `out` empty) when no
    // note is given. For callers that recognise at every event.
    bool recognise(std::span<const int> values, const RecognitionKey& key,
                   std::vector<ChordRecord>& out) const;

    const std::vector<ChordType>& chordTypes() const { return chordTypes_; }
    // Chord types matching an interval set given as bits (bit i = interval i + 1), in
    // chord-type order; the table recognition reads.
    std::span<const std::uint16_t> matchesForMask(unsigned mask) const;

  private:
    std::vector<ChordType> chordTypes_;
    std::array<std::string, 12> flatNames_;
    std::array<std::string, 12> sharpNames_;
    // Degree text of a two-note chord, by the semitones of the upper note.
    std::array<std::string, 12> twoNoteDegrees_;
    // For each of the 4096 interval sets, the matching chord types: indices into matchList_
    // from matchStart_[mask] to matchStart_[mask + 1].
    std::vector<std::uint32_t> matchStart_;
    std::vector<std::uint16_t> matchList_;
};

}  // namespace doveded
