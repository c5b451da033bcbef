// Checks the theory tables that ship in resources/ against the parser and the spelling rules.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_support.h"
#include "theory/notes.h"
#include "theory/resource_files.h"
#include "theory/theory_resources.h"

namespace doveded {
namespace {

// Every test starts and ends with ChordDefinition's position marks reset, so that static state
// does not carry from one test into the next. A test is skipped when the basic chord definitions
// file is absent from the resources folder.
class ShippedTheory : public ::testing::Test {
  protected:
    void SetUp() override {
        ChordDefinition::resetPositionMarksForTesting();
        if (!std::filesystem::exists(
                resourceFilePath(testing::resourcesFolder(), "ChordDefinitionsBasic")))
            GTEST_SKIP() << "no theory resources in " << testing::resourcesFolder();
    }
    void TearDown() override { ChordDefinition::resetPositionMarksForTesting(); }
};

std::string join(const std::vector<std::string>& parts) {
    std::string out;
    // Joins the parts with single spaces and no leading space; an empty list gives an empty
    // string.
    for (const auto& p : parts) out += (out.empty() ? "" : " ") + p;
    return out;
}

template <typename Set>
void expectEveryDefinitionSpells(const TheoryResources& r, const Set& set, const char* file) {
    for (const auto& [name, definition] : set) {
        SCOPED_TRACE(std::string(file) + ": " + name);
        ASSERT_GT(definition->count(), 0);
        EXPECT_GT(definition->requiredNotes(), 0);
        EXPECT_EQ(definition->rawNoteTypeArray().size(),
                  static_cast<std::size_t>(definition->count()));
        for (int key = 0; key < 12; ++key) {
            for (bool flat : {false, true}) {
                for (int i = 0; i < definition->count(); ++i) {
                    const int v = definition->noteArray()[static_cast<std::size_t>(i)];
                    // Element values count from 1 at the root, and abs drops the sign of
                    // minus-marked elements. For example, key 2 with v = 5 gives mod12(2 + 5 − 1)
                    // = 6.
                    const int pc = mod12(key + std::abs(v) - 1);
                    const auto spelled = definition->realNoteName(i, key, flat);
                    ASSERT_TRUE(spelled.has_value());
                    // The spelling must name the element's pitch and be a known note name.
                    EXPECT_EQ(r.noteNumberForString(*spelled), pc) << *spelled << " key " << key;
                    // Naming the pitch as a member finds an element of the same pitch.
                    const auto member = definition->realNoteNameForNote(pc + 48, key, 0, flat);
                    EXPECT_EQ(r.noteNumberForString(member), pc) << member;
                }
            }
        }
    }
}

TEST_F(ShippedTheory, EveryDefinitionParsesCleanlyAndSpellsInAllTwelveKeys) {
    testing::LogCapture log;
    TheoryResources r(testing::resourcesFolder());
    ASSERT_EQ(r.noteNames().size(), 24u);
    ASSERT_FALSE(r.chordTypeDefinitionsBasicRaw().empty());
    ASSERT_FALSE(r.chordTypeDefinitionsAdvancedRaw().empty());
    ASSERT_FALSE(r.scaleIntervalsBasicRaw().empty());
    ASSERT_FALSE(r.scaleIntervalsAdvancedRaw().empty());
    ASSERT_EQ(r.minorIntervalsRaw()->count(), 7);
    // The streamed front() is evaluated only when the expectation fails, that is, when there is at
    // least one logged line, so it never reads an empty list.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();

    expectEveryDefinitionSpells(r, r.chordTypeDefinitionsBasicRaw(), "ChordDefinitionsBasic");
    expectEveryDefinitionSpells(r, r.chordTypeDefinitionsAdvancedRaw(), "ChordDefinitionsAdvanced");
    expectEveryDefinitionSpells(r, r.scaleIntervalsBasicRaw(), "ScaleIntervals");
    expectEveryDefinitionSpells(r, r.scaleIntervalsAdvancedRaw(), "ScaleIntervalsAdvanced");
    // The processed basic scale list must keep one entry per raw definition.
    EXPECT_EQ(r.scaleIntervalsBasic().size(), r.scaleIntervalsBasicRaw().size());
}

TEST_F(ShippedTheory, EveryAbbreviationNamesAChordType) {
    TheoryResources r(testing::resourcesFolder());
    ASSERT_FALSE(r.chordAbbreviationMap().empty());
    for (const auto& [abbreviation, name] : r.chordAbbreviationMap()) {
        // Lookups lower-case their input, so a key with capitals could never be found.
        EXPECT_EQ(abbreviation, asciiLower(abbreviation))
            << "abbreviations are looked up lower-cased";
        EXPECT_EQ(r.resolveChordTypeName(abbreviation), name) << abbreviation;
    }
    EXPECT_EQ(r.resolveChordTypeName("Maj7"), "Major 7");
    // Compares the whole name and definition pair from the map; the abbreviation must land on that
    // exact entry.
    EXPECT_EQ(r.getChordTypeDefArray("dim7"), *r.chordTypeDefinitions().find("Diminished 7"));
}

TEST_F(ShippedTheory, NameListsCoverEveryKeyName) {
    TheoryResources r(testing::resourcesFolder());
    for (const auto& key : r.noteNamesAll())
        EXPECT_TRUE(r.noteNumberForString(key).has_value()) << key;
    for (int pc = 0; pc < 12; ++pc) {
        // Both the sharp and the flat spelling of each pitch class must parse back to it, and
        // realNoteForKey picks between them by the flat flag.
        EXPECT_EQ(r.noteNumberForString(sharpNoteArray()[static_cast<std::size_t>(pc)]), pc);
        EXPECT_EQ(r.noteNumberForString(flatNoteArray()[static_cast<std::size_t>(pc)]), pc);
        // Flat keys spell flat and sharp keys sharp, from the resource lists.
        EXPECT_EQ(r.realNoteForKey(pc + 60, true), flatNoteArray()[static_cast<std::size_t>(pc)]);
        EXPECT_EQ(r.realNoteForKey(pc + 60, false), sharpNoteArray()[static_cast<std::size_t>(pc)]);
    }
}

// Spellings written out by hand. The root decides the pitches and, with each element's degree,
// the letters; the current key's flat flag only writes a root given as a pitch class.
TEST_F(ShippedTheory, SampleChordsAndScalesSpellAsExpected) {
    struct Case {
        bool scale;
        const char* type;
        const char* root;
        const char* currentKey;
        bool minor;
        const char* expected;
    };
    // Letters follow each element's degree, not the nearest note name. So a sharp fifth on C♯ is
    // written G𝄪 and its major third is E♯, while the Chromatic rows show the flat flag choosing
    // between spellings.
    const Case cases[] = {
        {false, "Major", "C", "C", false, "C E G"},
        {false, "Major", "E", "E", false, "E G♯ B"},
        {false, "Minor", "E", "E", false, "E G B"},
        {false, "Minor", "D", "F", false, "D F A"},
        {false, "7", "C", "F", false, "C E G B♭"},
        {false, "Major 7", "D", "D", false, "D F♯ A C♯"},
        {false, "Minor 7", "B♭", "B♭", false, "B♭ D♭ F A♭"},
        {false, "Diminished", "G♯", "E", false, "G♯ B D"},
        {false, "Diminished 7", "B", "B", false, "B D F A♭"},
        {false, "Augmented", "E♭", "E♭", false, "E♭ G B"},
        {false, "Augmented 7", "C♯", "C♯", false, "C♯ E♯ G𝄪 B"},
        {false, "Minor 7 Flat 5", "F♯", "F♯", false, "F♯ A C E"},
        {false, "7 Flat 9", "C", "E♭", false, "C E G B♭ D♭"},
        {false, "7 Sharp 9", "E", "E", false, "E G♯ B D F𝄪"},
        {false, "7 Sharp 5 Flat 9", "B♭", "B♭", false, "B♭ D F♯ A♭ C♭"},
        {false, "9 Sharp 11", "A♭", "A♭", false, "A♭ C E♭ G♭ B♭ D"},
        {false, "13", "G", "G", false, "G B D F A C E"},
        {false, "Sus4", "A", "A", false, "A D E"},
        {false, "Add 9", "D♭", "D♭", false, "D♭ F A♭ E♭"},
        {false, "Minor Major 7", "G", "G", false, "G B♭ D F♯"},
        {false, "Minor", "A", "A", true, "A C E"},
        {true, "Major", "C", "C", false, "C D E F G A B"},
        {true, "Major", "F♯", "F♯", false, "F♯ G♯ A♯ B C♯ D♯ E♯"},
        {true, "Major", "E♭", "E♭", false, "E♭ F G A♭ B♭ C D"},
        {true, "Minor", "C", "C", true, "C D E♭ F G A♭ B♭"},
        {true, "Minor", "G", "G", true, "G A B♭ C D E♭ F"},
        {true, "Lydian", "F♯", "F♯", false, "F♯ G♯ A♯ B♯ C♯ D♯ E♯"},
        {true, "Dorian", "D", "D", false, "D E F G A B C"},
        {true, "Phrygian", "E", "E", false, "E F G A B C D"},
        {true, "Mixolydian", "G", "G", false, "G A B C D E F"},
        {true, "Locrian", "B", "B", false, "B C D E F G A"},
        {true, "Harmonic Minor", "A", "A", false, "A B C D E F G♯"},
        {true, "Minor Pentatonic", "A", "A", false, "A C D E G"},
        {true, "Major Pentatonic", "B♭", "B♭", false, "B♭ C D F G"},
        {true, "Minor Blues", "E", "E", false, "E G A B♭ B D"},
        {true, "Altered", "G", "G", false, "G A♭ B♭ C♭ D♭ E♭ F"},
        {true, "Hungarian Minor", "D", "D", false, "D E F G♯ A B♭ C♯"},
        {true, "Whole Tone", "C", "C", false, "C D E F♯ G♯ B♭"},
        {true, "Bebop Dominant", "F", "F", false, "F G A B♭ C D E♭ E"},
        {true, "Diminished Half Whole", "A", "A", false, "A B♭ B♯ C♯ D♯ E F♯ G"},
        {true, "Chromatic", "C", "C", false, "C D♭ D E♭ E F F♯ G A♭ A B♭ B"},
        {true, "Chromatic", "E", "E", false, "E F F♯ G G♯ A A♯ B C C♯ D D♯"},
    };
    TheoryResources r(testing::resourcesFolder());
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " on " + c.root + " in key " + c.currentKey);
        std::shared_ptr<const ChordDefinition> definition;
        if (c.scale)
            definition = r.getScaleDefinition(c.type);
        else
            definition = r.getChordTypeDefinition(c.type);
        ASSERT_NE(definition, nullptr);
        // The root name is reduced to a pitch class here, so its own spelling is lost. The flat
        // flag from checkKeyIsFlat then decides how that root is written back.
        const auto root = r.noteNumberForString(c.root);
        ASSERT_TRUE(root.has_value());
        const bool flat = checkKeyIsFlat(c.currentKey, c.minor);
        std::vector<std::string> names;
        for (int i = 0; i < definition->count(); ++i)
            names.push_back(definition->realNoteName(i, *root, flat).value_or("?"));
        EXPECT_EQ(join(names), c.expected);
    }
}

TEST_F(ShippedTheory, OtherTablesAreReadable) {
    TheoryResources r(testing::resourcesFolder());
    EXPECT_GT(r.chordPatternArray().count(), 0);
    for (int i = 0; i < r.chordPatternArray().count(); ++i)
        for (int f = 0; f < ChordPatterns::kFields; ++f)
            EXPECT_LE(std::abs(r.chordPatternArray().recordAt(i, f)), 7);
    EXPECT_EQ(r.intervalNames().size(), 12u);
    EXPECT_EQ(r.intervalNamesFlat().size(), 12u);
    EXPECT_EQ(r.intervalNamesSharp().size(), 12u);
    EXPECT_EQ(r.generalMidi().size(), 128u);
    EXPECT_NE(r.tempoNameForBPM(120), "UNKNOWN TEMPO");
    // A BPM beyond every tempo range falls back to the unknown-tempo text.
    EXPECT_EQ(r.tempoNameForBPM(100000), "UNKNOWN TEMPO");
    EXPECT_TRUE(r.scaleModeNameForScale("Major", 0).has_value());
    EXPECT_TRUE(r.scaleModeNameForScale("No Such Scale", 0).has_value());  // "Other"
    EXPECT_FALSE(r.getHelpPath("HELP_BOOK_NAME").empty());
    // Progressions load from the same folder the resources were read from.
    EXPECT_TRUE(loadProgressions(r.folder()).has_value());
}

}  // namespace
}  // namespace doveded
