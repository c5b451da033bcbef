/*
 * Writes a small, fixed theory vocabulary as property-list files into a temporary folder, then
 * builds a KeyTheory over it for tests. The helpers texts, ints and rows turn initializer lists
 * into Value lists, and writeResource serializes one Value per file. writeSmallVocabulary writes
 * every resource defined below, including deliberate gaps and odd entries. SmallTheory wires the
 * pieces in a fixed order: member initialisation creates the folder, the memory settings and the
 * key state; the constructor then clears the chord position marks, writes the files, loads the
 * resources, builds the theory and finally restores the key state.
 */
#pragma once

// A small, fully known theory vocabulary written to a temporary resources folder, with a key
// state kept in memory, for the key and recognition tests.

#include <memory>
#include <string>
#include <vector>

#include "platform/property_list.h"
#include "platform/value.h"
#include "support/test_support.h"
#include "theory/chord_definition.h"
#include "theory/key_memory_settings.h"
#include "theory/key_state.h"
#include "theory/key_theory.h"
#include "theory/theory_resources.h"

namespace doveded::testing {

// Each C string becomes one text element, in the given order; an empty initializer list yields an
// empty list Value.
inline Value texts(std::initializer_list<const char*> items) {
    Value::List list;
    for (const char* s : items) list.emplace_back(s);
    return Value(std::move(list));
}

inline Value ints(std::initializer_list<int> items) {
    Value::List list;
    for (int i : items) list.emplace_back(i);
    return Value(std::move(list));
}

// Builds a list of integer lists by sending each inner list through ints, so {{3, 4, 5}, {4}}
// becomes a two-element list whose first element holds three integers.
inline Value rows(std::initializer_list<std::initializer_list<int>> items) {
    Value::List list;
    for (const auto& r : items) list.push_back(ints(r));
    return Value(std::move(list));
}

// The file is named after the resource plus ".plist" inside the folder, so "NoteNames" lands in
// NoteNames.plist as property-list XML.
inline void writeResource(const TempDir& dir, const std::string& name, const Value& root) {
    writeFile(dir / (name + ".plist"), toPropertyListXml(root));
}

// Flat spellings in NoteNames (F♯ at 6), sharp ones in NoteNames-alternate (G♭ at 6).
inline void writeNoteNames(const TempDir& dir) {
    writeResource(dir, "NoteNames",
                  texts({"C", "D♭", "D", "E♭", "E", "F", "F♯", "G", "A♭", "A", "B♭", "B"}));
    writeResource(dir, "NoteNames-alternate",
                  texts({"C", "C♯", "D", "D♯", "E", "F", "G♭", "G", "G♯", "A", "A♯", "B"}));
    // Unlike the two twelve-entry lists, this one has fourteen mixed spellings, so an index into
    // it is not a pitch class.
    writeResource(
        dir, "NoteNamesAll",
        texts({"C", "C♯", "D♭", "D", "E♭", "E", "F", "F♯", "G♭", "G", "A♭", "A", "B♭", "B"}));
}

inline void writeSmallVocabulary(const TempDir& dir) {
    writeNoteNames(dir);
    writeResource(dir, "ScaleIntervals",
                  Value(Value::Dict{
                      {"Major", texts({"1", "2", "3", "4", "5", "6", "7"})},
                      {"Minor", texts({"1", "2", "♭3", "4", "5", "♭6", "♭7"})},
                      {"Dorian", texts({"1", "2", "♭3", "4", "5", "6", "♭7"})},
                      {"Major Pentatonic", texts({"1", "2", "3", "5", "6"})},
                  }));
    // Whole Tone exists only in the advanced file, so a lookup that finds it must search beyond
    // ScaleIntervals.
    writeResource(dir, "ScaleIntervalsAdvanced",
                  Value(Value::Dict{{"Whole Tone", texts({"1", "2", "3", "♯4", "♯5", "♭7"})}}));
    writeResource(dir, "ChordDefinitionsBasic",
                  Value(Value::Dict{
                      {"Major", texts({"1", "3", "5"})},
                      {"Minor", texts({"1", "♭3", "5"})},
                      {"Diminished", texts({"1", "♭3", "♭5"})},
                      {"Augmented", texts({"1", "3", "♯5"})},
                      {"7", texts({"1", "3", "5", "♭7"})},
                      {"Minor 7", texts({"1", "♭3", "5", "♭7"})},
                      {"Major 7", texts({"1", "3", "5", "7"})},
                      {"Sus4", texts({"1", "4", "5"})},
                  }));
    writeResource(dir, "ChordDefinitionsAdvanced",
                  Value(Value::Dict{
                      {"Add 9", texts({"1", "3", "5", "(9)"})},
                      {"6", texts({"1", "3", "5", "6"})},
                  }));
    // Maps short suffixes to full chord names that ChordDefinitionsBasic defines.
    writeResource(dir, "ChordAbbreviations",
                  Value(Value::Dict{{"m", Value("Minor")}, {"maj7", Value("Major 7")}}));
    writeResource(
        dir, "IntervalNames",
        texts({"Unison", "Minor 2nd", "Major 2nd", "Minor 3rd", "Major 3rd", "Perfect 4th",
               "Tritone", "Perfect 5th", "Minor 6th", "Major 6th", "Minor 7th", "Major 7th"}));
    writeResource(dir, "IntervalNamesFlat",
                  texts({"R", "♭2", "2", "♭3", "3", "4", "♭5", "5", "♭6", "6", "♭7", "7"}));
    writeResource(dir, "IntervalNamesSharp",
                  texts({"R", "♯1", "2", "♯2", "3", "4", "♯4", "5", "♯5", "6", "♯6", "7"}));
    // Two records and a dangling integer, which is not a record.
    writeResource(dir, "ChordPatterns1", ints({1, 5, 6, 4}));
    writeResource(dir, "ChordPatterns2", ints({1, 4, -7, 0, 2}));

    // The lists run in parallel by degree: index i of "Notes" is a semitone offset from the key
    // and index i of "Type" its chord quality. For example, index 4 is 7 semitones with "Major",
    // or "7" in the 7th lists, so in C it names G Major or G 7.
    Value::Dict major{
        {"Notes", ints({0, 2, 4, 5, 7, 9, 11})},
        {"Type", texts({"Major", "Minor", "Minor", "Major", "Major", "Minor", "Diminished"})},
        {"7th Notes", ints({0, 2, 4, 5, 7, 9, 11})},
        {"7th Type", texts({"Major 7", "Minor 7", "Minor 7", "Major 7", "7", "Minor 7", "m7♭5"})},
    };
    Value::Dict minor{
        {"Notes", ints({0, 2, 3, 5, 7, 8, 10})},
        {"Type", texts({"Minor", "Diminished", "Major", "Minor", "Minor", "Major", "Major"})},
        {"7th Notes", ints({0, 2, 3, 5, 7, 8, 10})},
        {"7th Type", texts({"Minor 7", "m7♭5", "Major 7", "Minor 7", "Minor 7", "Major 7", "7"})},
    };
    // Six borrowed chords on roots that mostly lie outside the major scale. Offset 10 with "Major"
    // is B♭ Major in C, and offset 5 appears twice, once as Minor and once as Major; all four
    // lists must stay six long.
    Value::Dict majorAlternate{
        {"Notes", ints({10, 5, 8, 5, 7, 0})},
        {"Type", texts({"Major", "Minor", "Major", "Major", "Major", "Major"})},
        {"7th Notes", ints({10, 5, 8, 5, 7, 0})},
        {"7th Type", texts({"7", "Minor 7", "Major 7", "Major 7", "7", "Major 7"})},
    };
    Value::Dict minorAlternate{
        {"Notes", ints({7, 10})},
        {"Type", texts({"Major", "Major"})},
        {"7th Notes", ints({7, 10})},
        {"7th Type", texts({"7", "7"})},
    };
    // Each "Follow" table has one row per scale position, and each row lists indices into the
    // matching "Notes" and "Type" lists. For example, row 0 of "Follow Major" is {3, 4, 5}, which
    // in C gives F Major, G Major and A Minor.
    writeResource(
        dir, "Progressions",
        Value(Value::Dict{
            {"Major", Value(major)},
            {"Minor", Value(minor)},
            {"Major Alternate", Value(majorAlternate)},
            {"Minor Alternate", Value(minorAlternate)},
            {"Follow Major", rows({{3, 4, 5}, {4}, {5}, {4, 0}, {0, 5}, {1, 3}, {0, 4}})},
            {"Follow Alternate Major", rows({{2}, {2}, {2}, {2}, {2}, {2}, {0, 4, 5, 1, 3}})},
            {"Follow Minor", rows({{3}, {4}, {5}, {6}, {0}, {1}, {2}})},
            {"Follow Alternate Minor", rows({{0}, {0}, {0}, {0}, {0}, {1}, {0, 1}})},
        }));
}

// Resources from the small vocabulary and a key state over memory-only settings.
struct SmallTheory {
    // Defaults to C Major; the providers are passed through unchanged to TheoryResources.
    explicit SmallTheory(std::string key = "C", std::string scale = "Major",
                         TheoryResources::Providers providers = {})
        : settings(std::move(key), std::move(scale)) {
        // Position marks are class-wide state on ChordDefinition. Clearing them here and again in
        // the destructor stops one test's marks from reaching the next.
        ChordDefinition::resetPositionMarksForTesting();
        writeSmallVocabulary(dir);
        resources = std::make_unique<TheoryResources>(dir.path(), std::move(providers));
        // The theory keeps references to the resources and the key state. Declaration order
        // destroys theory first, so both stay valid for its whole life.
        theory = std::make_unique<KeyTheory>(*resources, keyState);
        // Restoring only after the theory exists loads the key and scale from the memory settings
        // into the key state before any test call.
        keyState.restore();
    }
    ~SmallTheory() { ChordDefinition::resetPositionMarksForTesting(); }

    // Declared first, so the folder is constructed before and destroyed after every other member.
    TempDir dir;
    KeyMemorySettings settings;
    // Holds the settings declared just above; declaring it earlier would bind it to an
    // unconstructed object.
    KeyState keyState{settings};
    std::unique_ptr<TheoryResources> resources;
    std::unique_ptr<KeyTheory> theory;
};

}  // namespace doveded::testing
