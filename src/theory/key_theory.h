#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/value.h"
#include "theory/scale_definition.h"

namespace doveded {

class TheoryResources;
class KeyState;

// What a player asks about a key: the notes of a scale and their spelling, the chord on each
// degree, four-chord patterns, follow-up chords, and the texts the chord detector shows. The
// instrument models answer these through one of these (no instrument data is involved).
//
// Degrees are 1..7, negative for the degree lowered by a semitone, 0 for "no chord". Chord
// texts are a note name followed by a quality suffix: " " major, "m " minor, "o " diminished.
// Names are spelled in the current key (its flat flag picks the spelling).
class KeyTheory {
  public:
    // Chord text for a degree that names no chord (0, or a degree the scale does not have).
    static constexpr std::string_view kNoChord = "_ ";

    KeyTheory(const TheoryResources& resources, const KeyState& keyState);
    KeyTheory(const KeyTheory&) = delete;
    KeyTheory& operator=(const KeyTheory&) = delete;

    // --- scale notes
    // The seven notes of the major scale in the key; empty for an unknown key name.
    std::vector<std::string> notesOfMajorKey(std::string_view keyName) const;
    // The scale type's definition (basic set, then advanced), else "Major"'s. The key name
    // plays no part.
    std::shared_ptr<const ScaleDefinition> scaleDefinitionForKey(std::string_view keyName,
                                                                 std::string_view scaleType) const;
    // "label(name)" per element, such as ♭3(E♭); empty for an unknown key name.
    std::vector<std::string> scaleNotesOfKey(std::string_view keyName,
                                             std::string_view scaleType) const;

    // --- chords of a scale (key and root as pitch classes)
    // Root name of the chord on the degree in the mode (index into the major scale);
    // kNoChord for degree 0 or a degree or mode outside the scale.
    std::string noteOfScale(std::string_view scaleType, int degree, int mode, int key) const;
    // The root name followed by the quality suffix; "Major" has its own pattern, every other
    // scale type follows the minor one.
    std::string chordOfScale(std::string_view scaleType, int degree, int mode, int key) const;
    // One text per record of the chord pattern table: its four chords joined by spaces.
    std::vector<std::string> chordProgressionArrayForScale(
        int key, std::string_view scaleType = "Major") const;
    std::vector<std::string> chordPattern(std::string_view keyName,
                                          std::string_view scaleType) const;

    // --- follow-up chords
    // Suggestions after the chord on `root`: "name type" texts from the progressions file,
    // then the alternate (borrowed) ones; a borrowed chord already suggested leaves an empty
    // text in its place (none when it is the first suggestion).
    std::vector<std::string> nextLogicalChordsOfScale(std::string_view scaleType, int key, int root,
                                                      bool seventh = false) const;

    // --- detector texts
    // " name  " for each distinct name among the non-negative notes, in order.
    std::string selectedNoteText(std::span<const int> notes) const;
    // "  label(name)  " per element of the chord type in the key; "" when the type or the key
    // is unknown.
    std::string chordDetailString(std::string_view keyName, std::string_view chordType) const;

    // The name of the pitch class in the current key.
    std::string realNoteName(int note) const;

    const TheoryResources& resources() const { return resources_; }
    const KeyState& keyState() const { return keyState_; }

  private:
    std::optional<int> pitchClassOf(std::string_view keyName) const;
    bool currentKeyIsFlat() const;
    // The progressions file, read on first use; tried again while it is missing.
    const Value::Dict* progressions() const;

    const TheoryResources& resources_;
    const KeyState& keyState_;
    mutable std::mutex progressionsMutex_;
    mutable std::optional<Value::Dict> progressions_;
};

}  // namespace doveded
