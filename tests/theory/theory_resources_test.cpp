/*
 * Tests for TheoryResources, which reads the theory tables (note names, chord and scale
 * definitions, abbreviations, mode and tempo names, chord patterns, sounds and help paths) from
 * property-list files in one folder. Each fixture test writes the files it needs into a fresh
 * temporary folder, builds a TheoryResources on that folder and checks both the tables and the
 * lookups built on them. Files must be written before the first use of a table: a table read
 * non-empty is kept, while definition sets are built once even when empty. Free helpers that turn
 * property-list values into integers and booleans are checked on their own.
 */
#include "theory/theory_resources.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/property_list.h"
#include "support/test_support.h"
#include "theory/key_state.h"
#include "theory/note_speller.h"
#include "theory/resource_files.h"

namespace doveded {
namespace {

using Texts = std::vector<std::string>;

// Builds a property-list array of texts in the given order, so a test can write a file whose root
// is a list of strings.
Value texts(std::initializer_list<const char*> items) {
    Value::List list;
    for (const char* s : items) list.emplace_back(s);
    return Value(std::move(list));
}

// Same as texts but with integer entries, which the loaders treat differently from numeric texts
// in some tables.
Value ints(std::initializer_list<int> items) {
    Value::List list;
    for (int i : items) list.emplace_back(i);
    return Value(std::move(list));
}

// A resources folder in a temporary directory, filled per test.
class ResourcesFixture : public ::testing::Test {
  protected:
    // resetPositionMarksForTesting is a static call on ChordDefinition, so its state is
    // class-wide; resetting it before and after each test keeps one test's definitions from
    // reaching the next.
    void SetUp() override { ChordDefinition::resetPositionMarksForTesting(); }
    void TearDown() override { ChordDefinition::resetPositionMarksForTesting(); }

    // Serialises the value to property-list XML and stores it as <name>.plist in the temporary
    // folder.
    void write(const std::string& name, const Value& root) {
        testing::writeFile(dir / (name + ".plist"), toPropertyListXml(root));
    }
    // Writes the bytes unchanged, for files that are empty or are not a well-formed property list.
    void writeRaw(const std::string& name, const std::string& bytes) {
        testing::writeFile(dir / (name + ".plist"), bytes);
    }
    // Writes three name tables: twelve names leaning flat, twelve leaning sharp, and the fourteen
    // spellings the lookups accept.
    void writeNoteNames() {
        write("NoteNames",
              texts({"C", "D♭", "D", "E♭", "E", "F", "F♯", "G", "A♭", "A", "B♭", "B"}));
        write("NoteNames-alternate",
              texts({"C", "C♯", "D", "D♯", "E", "F", "G♭", "G", "G♯", "A", "A♯", "B"}));
        write("NoteNamesAll",
              texts({"C", "C♯", "D♭", "D", "E♭", "E", "F", "F♯", "G♭", "G", "A♭", "A", "B♭", "B"}));
    }

    // The temporary folder lives as long as the test, so every file written above stays readable
    // until TearDown.
    testing::TempDir dir;
};

TEST_F(ResourcesFixture, AMissingFolderGivesEmptyTablesAndSafeAnswers) {
    // The folder does not exist, so every file read fails.
    TheoryResources r(dir / "nowhere");
    EXPECT_TRUE(r.noteNames().empty());
    EXPECT_TRUE(r.noteNamesAll().empty());
    EXPECT_TRUE(r.scaleIntervalsBasicRaw().empty());
    EXPECT_TRUE(r.chordTypeDefinitionsRaw().empty());
    EXPECT_TRUE(r.chordTypeDefinitions().empty());
    EXPECT_TRUE(r.scaleIntervalsBasic().empty());
    EXPECT_TRUE(r.allChordTypes().empty());
    EXPECT_TRUE(r.scaleTypeNamesAdvanced().empty());
    // Even without its file, minorIntervalsRaw returns a definition named Minor with no notes, so
    // callers may dereference it without a null check.
    EXPECT_EQ(r.minorIntervalsRaw()->name(), "Minor");
    EXPECT_EQ(r.minorIntervalsRaw()->count(), 0);
    EXPECT_TRUE(r.minorIntervals().empty());
    EXPECT_EQ(r.chordPatternArray().count(), 0);
    EXPECT_EQ(r.noteNumberForString("C"), std::nullopt);
    // An unknown name gives index 0 rather than an empty result.
    EXPECT_EQ(r.indexForNoteNamed("C"), 0);
    EXPECT_EQ(r.realNoteForKey(60, true), "");
    EXPECT_EQ(r.getChordTypeDefinition("Major"), nullptr);
    EXPECT_EQ(r.getChordTypeDefArray("Major"), std::nullopt);
    EXPECT_EQ(r.getScaleDefinition("Major"), nullptr);
    // A chord type with no abbreviation entry is returned under its own name.
    EXPECT_EQ(r.chordAbbreviation("Major"), "Major");
    EXPECT_EQ(r.scaleModeNameForScale("Major", 0), std::nullopt);
    EXPECT_EQ(r.tempoNameForBPM(120), "UNKNOWN TEMPO");
    EXPECT_EQ(r.getHelpPath("HELP_BOOK_NAME"), "");
    EXPECT_TRUE(r.helpBundle().empty());
    EXPECT_EQ(r.baseLocalURL(), "");
    EXPECT_EQ(r.soundIcon("Guitar"), std::nullopt);
    EXPECT_TRUE(r.generalMidi().empty());
    EXPECT_EQ(r.propertyList("Instruments"), nullptr);
}

// Each file is unreadable in a different way: empty, not XML, a dictionary where a list is
// expected, a list or single value where a dictionary is expected, an empty dictionary, or XML cut
// off mid-entry.
TEST_F(ResourcesFixture, EmptyGarbageAndWrongRootFilesReadAsNothing) {
    writeRaw("NoteNames", "");
    writeRaw("NoteNames-alternate", "this is not a property list");
    write("NoteNamesAll", Value(Value::Dict{{"C", Value("C")}}));
    write("ScaleIntervals", texts({"1", "2", "3"}));
    write("ChordDefinitionsBasic", Value("Major"));
    write("TempoNames", texts({"Largo"}));
    write("ChordAbbreviations", ints({1, 2}));
    write("ScaleModeNames", Value(3));
    write("MinorIntervals", Value(Value::Dict{}));
    write("ChordPatterns1", Value(Value::Dict{}));
    writeRaw("HelpPaths", "<?xml version=\"1.0\"?><plist><dict><key>A</key>");

    TheoryResources r(dir.path());
    EXPECT_TRUE(r.noteNames().empty());
    EXPECT_TRUE(r.noteNamesAlternate().empty());
    EXPECT_TRUE(r.noteNamesAll().empty());
    EXPECT_TRUE(r.scaleIntervalsBasicRaw().empty());
    EXPECT_TRUE(r.chordTypeDefinitionsBasicRaw().empty());
    EXPECT_EQ(r.tempoNameForBPM(50), "UNKNOWN TEMPO");
    EXPECT_TRUE(r.chordAbbreviationMap().empty());
    EXPECT_TRUE(r.scaleModeNames().empty());
    EXPECT_EQ(r.minorIntervalsRaw()->count(), 0);
    EXPECT_EQ(r.chordPatternArray().count(), 0);
    EXPECT_TRUE(r.helpPaths().empty());
}

// Plain tables that came out empty are read again on the next call, so files added later are
// picked up; a definition set, once built, is not rebuilt.
TEST_F(ResourcesFixture, TablesKeptAsReadAreRetriedButDefinitionSetsStayEmpty) {
    TheoryResources r(dir.path());
    EXPECT_TRUE(r.noteNamesAll().empty());
    EXPECT_TRUE(r.chordTypeDefinitionsBasicRaw().empty());
    EXPECT_EQ(r.tempoNameForBPM(50), "UNKNOWN TEMPO");

    writeNoteNames();
    write("ChordDefinitionsBasic", Value(Value::Dict{{"Major", texts({"1", "3", "5"})}}));
    write("TempoNames", Value(Value::Dict{{"Largo", ints({40, 60})}}));
    EXPECT_EQ(r.noteNamesAll().size(), 14u);
    // Twenty-four names: the twelve of NoteNames followed by the twelve of NoteNames-alternate.
    EXPECT_EQ(r.noteNames().size(), 24u);
    // 50 lies in the inclusive range 40 to 60, and the tempo name comes back upper-cased.
    EXPECT_EQ(r.tempoNameForBPM(50), "LARGO");
    // The basic chord set was built empty at the first call above and stays so although the file
    // now exists.
    EXPECT_TRUE(r.chordTypeDefinitionsBasicRaw().empty());

    // Once read, a table no longer follows the file.
    write("NoteNamesAll", texts({"C"}));
    EXPECT_EQ(r.noteNamesAll().size(), 14u);
}

TEST_F(ResourcesFixture, NoteNamesSpellAndParse) {
    writeNoteNames();
    TheoryResources r(dir.path());
    EXPECT_EQ(r.noteNames().size(), 24u);
    // Index 13 is the second entry of the alternate list, after the twelve flat-leaning names.
    EXPECT_EQ(r.noteNames()[13], "C♯");
    EXPECT_EQ(r.noteNamesFlat().size(), 12u);
    // The flag gives the flat name: key 61 (pitch class 1) is D♭ and key 66 (pitch class 6) is G♭,
    // while false gives F♯.
    EXPECT_EQ(r.realNoteForKey(61, true), "D♭");
    EXPECT_EQ(r.realNoteForKey(66, true), "G♭");
    EXPECT_EQ(r.realNoteForKey(66, false), "F♯");
    EXPECT_EQ(r.realNoteForKey(-121, false), "");
    // Only the leading note name of the text is read, so "C♯ Major" gives 1; the ASCII "b" in "Gb"
    // is not taken for ♭.
    EXPECT_EQ(r.noteNumberForString("C♯ Major"), 1);
    EXPECT_EQ(r.noteNumberForString("G♭"), 6);
    EXPECT_EQ(r.noteNumberForString("Gb"), std::nullopt);
    // Indices count through the fourteen-name list: D♭ is its third entry (index 2) and B its last
    // (13).
    EXPECT_EQ(r.indexForNoteNamed("D♭"), 2);
    EXPECT_EQ(r.indexForNoteNamed("B"), 13);
    EXPECT_EQ(r.indexForNoteNamed("H"), 0);
}

TEST_F(ResourcesFixture, NoteSpellerUsesTheKeyState) {
    writeNoteNames();
    // In-memory KeySettings holding key and scale in two strings, starting on E♭ major.
    struct Settings : KeySettings {
        std::string key() const override { return k; }
        void setKey(const std::string& v) override { k = v; }
        std::string scale() const override { return s; }
        void setScale(const std::string& v) override { s = v; }
        std::string k = "E♭", s = "Major";
    } settings;
    TheoryResources r(dir.path());
    KeyState state(settings);
    const NoteSpeller speller(r, state);
    // Key 70 is spelled from the key state: B♭ in E♭, then A♯ once the key is E.
    EXPECT_EQ(speller.realNoteName(70), "B♭");
    state.setCurrentKey("E");
    EXPECT_EQ(speller.realNoteName(70), "A♯");
    EXPECT_EQ(speller.realNoteForKey(63, true), "E♭");
    EXPECT_EQ(speller.realNoteNameForKeyName(68, "A♭"), "A♭");
    // The named key decides here, not the state's key: G♯ in D major.
    EXPECT_EQ(speller.realNoteNameForKeyName(68, "D"), "G♯");
    state.setChordType("Minor");
    // With a minor chord type current, the same key D gives the flat spelling A♭.
    EXPECT_EQ(speller.realNoteNameForKeyName(68, "D"), "A♭");
}

// A number at index 1 of NoteNames keeps its slot: the list still has twelve entries and every
// later name sits one place further on.
TEST_F(ResourcesFixture, NonTextEntriesOfNameListsKeepTheirPlaces) {
    Value::List names;
    for (const char* n : {"C", "D♭", "D", "E♭", "E", "F", "F♯", "G", "A♭", "A", "B♭"})
        names.emplace_back(n);
    names.insert(names.begin() + 1, Value(7));
    write("NoteNames", Value(names));
    write("NoteNames-alternate",
          texts({"C", "C♯", "D", "D♯", "E", "F", "G♭", "G", "G♯", "A", "A♯", "B"}));
    testing::LogCapture log;
    TheoryResources r(dir.path());
    // Slot 1 holds the stray number, so pitch class 1 has no name.
    EXPECT_EQ(r.realNoteForKey(61, true), "");
    EXPECT_EQ(r.realNoteForKey(62, true), "D♭");  // shifted by the stray entry, not lost
    EXPECT_TRUE(log.contains("NoteNames: entry 1 is not a text"));
}

// Each chord entry is malformed in a different way: a text instead of a list, a list with a
// dictionary inside, integers instead of texts, and unreadable degree texts.
TEST_F(ResourcesFixture, DefinitionEntriesOfTheWrongTypeAreSkippedOrRead) {
    Value::List mixed = {Value("1"), Value(Value::Dict{}), Value("5")};
    write("ChordDefinitionsBasic",
          Value(Value::Dict{{"Major", texts({"1", "3", "5"})},
                            {"Bad", Value("1 3 5")},
                            {"Mixed", Value(mixed)},
                            {"Numbers", ints({1, 3, 5})},
                            {"Broken", texts({"1", "(9", "15", "♭3", "5"})}}));
    testing::LogCapture log;
    TheoryResources r(dir.path());
    const auto& raw = r.chordTypeDefinitionsBasicRaw();
    // Bad is skipped whole; names come out in the order the dictionary was written, not sorted.
    EXPECT_EQ(raw.names(), (Texts{"Major", "Mixed", "Numbers", "Broken"}));
    // Stored values are semitones above the root plus one: degree 1 is 1 and degree 5 (7
    // semitones) is 8; the dictionary entry is dropped.
    EXPECT_EQ((*raw.find("Mixed"))->noteArray(), (std::vector<int>{1, 8}));
    EXPECT_EQ((*raw.find("Numbers"))->noteArray(), (std::vector<int>{1, 5, 8}));
    // "(9" and "15" are dropped and logged, and ♭3 (3 semitones) becomes 4.
    EXPECT_EQ((*raw.find("Broken"))->noteArray(), (std::vector<int>{1, 4, 8}));
    EXPECT_TRUE(log.contains("\"Bad\" is not a list"));
    EXPECT_TRUE(log.contains("\"(9\""));
    EXPECT_TRUE(log.contains("\"15\""));
}

// An advanced definition with the same name as a basic one replaces it in the combined set.
TEST_F(ResourcesFixture, AdvancedChordEntriesReplaceBasicOnesEverywhere) {
    write("ChordDefinitionsBasic", Value(Value::Dict{{"Major", texts({"1", "3", "5"})},
                                                     {"Seventh", texts({"1", "3", "5", "♭7"})}}));
    write("ChordDefinitionsAdvanced",
          Value(Value::Dict{{"Seventh", texts({"1", "3", "(5)", "♭7"})},
                            {"Ninth", texts({"1", "3", "5", "♭7", "9"})}}));
    TheoryResources r(dir.path());
    const auto& raw = r.chordTypeDefinitionsRaw();
    EXPECT_EQ(raw.names(), (Texts{"Major", "Seventh", "Ninth"}));
    // The combined entry is the same shared object as the advanced one, so pointer comparison
    // suffices.
    EXPECT_EQ(*raw.find("Seventh"), *r.chordTypeDefinitionsAdvancedRaw().find("Seventh"));
    EXPECT_NE(*raw.find("Seventh"), *r.chordTypeDefinitionsBasicRaw().find("Seventh"));
    // The parenthesised (5) is optional, leaving three of the four notes required.
    EXPECT_EQ((*raw.find("Seventh"))->requiredNotes(), 3);

    EXPECT_EQ(r.chordTypeDefinitionsBasic().names(), (Texts{"Major", "Seventh"}));
    EXPECT_EQ(r.chordTypeDefinitionsAdvanced().names(), (Texts{"Seventh", "Ninth"}));
    EXPECT_EQ(r.chordTypeDefinitions().names(), (Texts{"Major", "Seventh", "Ninth"}));
    // The processed array is folded into one octave and sorted: the ninth (14 semitones) folds to
    // 2, is stored as 3 and sorts before the third's 5.
    EXPECT_EQ(*r.chordTypeDefinitions().find("Ninth"), (std::vector<int>{1, 3, 5, 8, 11}));
    EXPECT_EQ(r.getChordTypeDefinition("Seventh"), *raw.find("Seventh"));
    EXPECT_EQ(r.getChordTypeDefArray("Major"), (std::vector<int>{1, 5, 8}));
}

// Chord type lists are filtered by required note count against the string count: Ninth needs five
// notes, Seventh four, and Add 9 only three because (9) is optional.
TEST_F(ResourcesFixture, ChordTypeListsFollowTheNumberOfStrings) {
    write("ChordDefinitionsBasic", Value(Value::Dict{{"Major", texts({"1", "3", "5"})},
                                                     {"Seventh", texts({"1", "3", "5", "♭7"})},
                                                     {"Add 9", texts({"1", "3", "5", "(9)"})}}));
    write("ChordDefinitionsAdvanced",
          Value(Value::Dict{{"Ninth", texts({"1", "3", "5", "♭7", "9"})},
                            {"Power", texts({"1", "5"})}}));
    int strings = 4;
    // The option is a callback read on each computation, captured by reference so changing strings
    // takes effect.
    TheoryResources r(dir.path(), {.numberOfStrings = [&] { return strings; }});
    EXPECT_EQ(r.allChordTypesBasic(), (Texts{"Major", "Seventh", "Add 9"}));
    EXPECT_EQ(r.allChordTypes(), (Texts{"Major", "Seventh", "Add 9", "Power"}));
    strings = 3;
    r.dropChordTypeLists();
    // With three strings Seventh drops out while Add 9 stays.
    EXPECT_EQ(r.allChordTypes(), (Texts{"Major", "Add 9", "Power"}));
    strings = 6;  // not announced: the list still follows
    EXPECT_EQ(r.allChordTypes(), (Texts{"Major", "Seventh", "Add 9", "Ninth", "Power"}));
    EXPECT_EQ(r.allChordTypesBasic(), (Texts{"Major", "Seventh", "Add 9"}));
}

// The advanced switch decides whether the advanced scales join the basic set.
TEST_F(ResourcesFixture, ScaleSetsFollowTheAdvancedSwitch) {
    write("ScaleIntervals",
          Value(Value::Dict{{"Major", texts({"1", "2", "3", "4", "5", "6", "7"})},
                            {"Blues", texts({"1", "♭3", "4", "♭5", "5", "♭7"})}}));
    write("ScaleIntervalsAdvanced",
          Value(Value::Dict{{"Dorian", texts({"1", "2", "♭3", "4", "5", "6", "♭7"})},
                            {"Blues", texts({"1", "♭3", "4", "5", "♭7"})}}));
    bool advanced = false;
    // Like numberOfStrings, the switch is a callback consulted on each call.
    TheoryResources r(dir.path(), {.advancedSwitch = [&] { return advanced; }});
    EXPECT_EQ(r.scaleIntervalsBasic().names(), (Texts{"Major", "Blues"}));
    EXPECT_EQ(r.scaleIntervalsBasic().find("Dorian"), nullptr);
    // getScaleDefinition looks in both files whatever the switch says.
    ASSERT_NE(r.getScaleDefinition("Dorian"), nullptr);
    EXPECT_EQ(r.getScaleDefinition("Blues")->count(), 6);  // basic first
    // Processed scale arrays are semitone offsets from the root starting at 0, unlike the chord
    // arrays above.
    EXPECT_EQ(*r.scaleIntervalsBasic().find("Major"), (std::vector<int>{0, 2, 4, 5, 7, 9, 11}));

    advanced = true;
    EXPECT_EQ(*r.scaleIntervalsBasic().find("Dorian"), (std::vector<int>{0, 2, 3, 5, 7, 9, 10}));
    // With the switch on, the advanced Blues of five notes replaces the basic one of six.
    EXPECT_EQ(*r.scaleIntervalsBasic().find("Blues"), (std::vector<int>{0, 3, 5, 7, 10}));
    // Type name lists are sorted alphabetically.
    EXPECT_EQ(r.scaleTypeNamesBasic(), (Texts{"Blues", "Major"}));
    EXPECT_EQ(r.scaleTypeNamesAdvanced(), (Texts{"Blues", "Dorian", "Major"}));
    advanced = false;
    EXPECT_EQ(r.scaleIntervalsBasic().size(), 2u);
    EXPECT_EQ(r.scaleIntervalsAdvanced().size(), 3u);
}

// The root of MinorIntervals is a single list, read as one definition named Minor.
TEST_F(ResourcesFixture, MinorIntervalsAreOneDefinitionNamedMinor) {
    write("MinorIntervals", texts({"1", "2", "♭3", "4", "5", "♭6", "♭7"}));
    TheoryResources r(dir.path());
    EXPECT_EQ(r.minorIntervalsRaw()->name(), "Minor");
    // Values are semitones plus one: ♭3 (3 semitones) becomes 4 and ♭6 (8 semitones) becomes 9.
    EXPECT_EQ(r.minorIntervals(), (std::vector<int>{1, 3, 4, 6, 8, 9, 11}));
}

// Abbreviations map to a definition name or to a shorthand; lookups accept the exact name or an
// abbreviation in any letter case.
TEST_F(ResourcesFixture, ChordNamesResolveThroughAbbreviationsAndShorthands) {
    write("ChordDefinitionsBasic",
          Value(Value::Dict{{"Major", texts({"1", "3", "5"})},
                            {"Minor", texts({"1", "♭3", "5"})},
                            {"Augmented", texts({"1", "3", "♯5"})},
                            {"Diminished7", texts({"1", "♭3", "♭5", "♭♭7"})},
                            {"Dominant7", texts({"1", "3", "5", "♭7"})}}));
    write("ChordAbbreviations", Value(Value::Dict{{"maj", Value("Major")},
                                                  {"m", Value("Minor")},
                                                  {"min", Value("Minor")},
                                                  {"dim7", Value("o7")},
                                                  {"aug", Value("+")},
                                                  {"x", Value("Nothing")},
                                                  {"broken", Value(3)}}));
    testing::LogCapture log;
    TheoryResources r(dir.path());
    struct Case {
        const char* name;
        std::optional<std::string> resolved;
    };
    // dim7 and aug resolve through their shorthands o7 and +, yet o7 typed directly does not
    // resolve; x points at no definition, Dominant 7 differs from Dominant7 by a space, and
    // broken's value is a number.
    const Case cases[] = {
        {"Major", "Major"},   {"maj", "Major"},         {"MAJ", "Major"},
        {"min", "Minor"},     {"dim7", "Diminished7"},  {"aug", "Augmented"},
        {"o7", std::nullopt}, {"x", std::nullopt},      {"Dominant 7", std::nullopt},
        {"", std::nullopt},   {"broken", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(r.resolveChordTypeName(c.name), c.resolved) << c.name;
        const auto definition = r.getChordTypeDefinition(c.name);
        EXPECT_EQ(definition ? std::optional(definition->name()) : std::nullopt, c.resolved);
        EXPECT_EQ(r.getChordTypeDefArray(c.name).has_value(), c.resolved.has_value());
    }
    // The diminished seventh's ♭3, ♭5 and ♭♭7 are 3, 6 and 9 semitones, stored plus one.
    EXPECT_EQ(r.getChordTypeDefArray("dim7"), (std::vector<int>{1, 4, 7, 10}));
    EXPECT_TRUE(log.contains("\"broken\" is not a text"));

    EXPECT_EQ(r.chordAbbreviation("Minor"), "min");  // the last abbreviation wins
    EXPECT_EQ(r.chordAbbreviation("Major"), "maj");
    EXPECT_EQ(r.chordAbbreviation("Dominant7"), "Dominant7");
    // chordAbbreviations is keyed by the value written in the file and gives back the
    // abbreviation.
    EXPECT_EQ(*r.chordAbbreviations().find("o7"), "dim7");
}

// Mode names are looked up by index in the scale's list; a scale with no list, or whose entry is
// not a list, uses Other's list.
TEST_F(ResourcesFixture, ModeNamesFallBackToOther) {
    write("ScaleModeNames", Value(Value::Dict{{"Major", texts({"Ionian", "Dorian", "Phrygian"})},
                                              {"Other", texts({"Mode 1", "Mode 2"})},
                                              {"Odd", Value(5)}}));
    testing::LogCapture log;
    TheoryResources r(dir.path());
    EXPECT_EQ(r.scaleModeNameForScale("Major", 1), "Dorian");
    // Index 3 is past the end of Major's three names, and negative indices give nothing.
    EXPECT_EQ(r.scaleModeNameForScale("Major", 3), std::nullopt);
    EXPECT_EQ(r.scaleModeNameForScale("Major", -1), std::nullopt);
    EXPECT_EQ(r.scaleModeNameForScale("Blues", 1), "Mode 2");
    EXPECT_EQ(r.scaleModeNameForScale("Blues", 2), std::nullopt);
    EXPECT_EQ(r.scaleModeNameForScale("Odd", 0), "Mode 1");
}

// The seven files are read as one stream of integers cut into records of four, so a record can
// span two files and an empty file adds nothing.
TEST_F(ResourcesFixture, ChordPatternFilesAreReadFourIntegersAtATime) {
    // 33 integers in all give eight records; one is left over.
    const int sizes[] = {10, 8, 0, 4, 4, 4, 3};
    for (int file = 1; file <= 7; ++file) {
        Value::List list;
        for (int i = 0; i < sizes[file - 1]; ++i) list.emplace_back(file * 100 + i);
        write("ChordPatterns" + std::to_string(file), Value(list));
    }
    TheoryResources r(dir.path());
    const auto& patterns = r.chordPatternArray();
    EXPECT_EQ(patterns.count(), 8);
    EXPECT_EQ(patterns.recordAt(0, 0), 100);
    EXPECT_EQ(patterns.recordAt(2, 0), 108);  // the ninth integer of the first file
    EXPECT_EQ(patterns.recordAt(2, 1), 109);
    // Record 2 holds integers 8 to 11 of the stream: 108 and 109 from the first file, then 200 and
    // 201 from the second.
    EXPECT_EQ(patterns.recordAt(2, 2), 200);
    // Record 6 holds stream integers 24 to 27: 502 and 503 from file five, then 600 and 601 from
    // file six.
    EXPECT_EQ(patterns.recordAt(6, 2), 600);
    EXPECT_EQ(patterns.recordAt(7, 3), 701);  // the last integer, 702, makes no record
    // A record or field outside the table reads as 0.
    EXPECT_EQ(patterns.recordAt(8, 0), 0);
    EXPECT_EQ(patterns.recordAt(0, 4), 0);
    EXPECT_EQ(patterns.recordAt(-1, 0), 0);
}

// The decimal text "5" and the whole double 2.0 are read as integers; "six" and the empty list
// leave a 0 in their slot, so the record layout does not shift.
TEST_F(ResourcesFixture, ChordPatternEntriesThatAreNotIntegersBecomeEmptySlots) {
    Value::List list = {Value(1), Value("5"), Value("six"),
                        Value(4), Value(2.0), Value(Value::List{})};
    write("ChordPatterns1", Value(list));
    write("ChordPatterns2", ints({-7, 4}));
    TheoryResources r(dir.path());
    const auto& patterns = r.chordPatternArray();
    ASSERT_EQ(patterns.count(), 2);
    EXPECT_EQ(patterns.recordAt(0, 1), 5);
    EXPECT_EQ(patterns.recordAt(0, 2), 0);
    // The second record spans both files: 2.0, the empty list, then -7 and 4 from ChordPatterns2.
    EXPECT_EQ(patterns.recordAt(1, 0), 2);
    EXPECT_EQ(patterns.recordAt(1, 1), 0);
    EXPECT_EQ(patterns.recordAt(1, 2), -7);
}

// Writes to a record or field out of range are ignored, and a negative record count gives an empty
// table.
TEST(ChordPatterns, RecordsAreBoundsChecked) {
    ChordPatterns patterns(2);
    EXPECT_EQ(patterns.count(), 2);
    patterns.setRecord(1, 3, -4);
    patterns.setRecord(2, 0, 9);
    patterns.setRecord(0, -1, 9);
    EXPECT_EQ(patterns.recordAt(1, 3), -4);
    EXPECT_EQ(patterns.recordAt(2, 0), 0);
    EXPECT_EQ(ChordPatterns(-3).count(), 0);
}

// Only two-entry ranges count, inclusive at both ends; numeric texts are accepted, and overlapping
// ranges are decided by dictionary order.
TEST_F(ResourcesFixture, TempoNamesTakeTheFirstMatchingRangeOfTwo) {
    write("TempoNames", Value(Value::Dict{{"Largo", ints({40, 60})},
                                          {"Wide", ints({1, 200, 300})},
                                          {"Adagio", ints({66, 76})},
                                          {"Moderato", texts({"108", "120"})},
                                          {"Allegro", ints({110, 168})},
                                          {"Broken", Value("fast")}}));
    TheoryResources r(dir.path());
    EXPECT_EQ(r.tempoNameForBPM(40), "LARGO");
    EXPECT_EQ(r.tempoNameForBPM(60), "LARGO");
    EXPECT_EQ(r.tempoNameForBPM(61), "UNKNOWN TEMPO");  // the three-entry range is skipped
    EXPECT_EQ(r.tempoNameForBPM(70), "ADAGIO");
    // 115 lies in both Moderato (108 to 120) and Allegro (110 to 168); Moderato comes first.
    EXPECT_EQ(r.tempoNameForBPM(115), "MODERATO");
    EXPECT_EQ(r.tempoNameForBPM(121), "ALLEGRO");
    EXPECT_EQ(r.tempoNameForBPM(500), "UNKNOWN TEMPO");
    // tempoDict keeps all six entries, the unusable ones included.
    EXPECT_EQ(r.tempoDict().size(), 6u);
}

TEST_F(ResourcesFixture, SoundsGeneralMidiIntervalsAndHelp) {
    write("SoundNames", Value(Value::Dict{{"Guitar", Value("guitar.png")}, {"Odd", Value(3)}}));
    write("generalMidi", texts({"Acoustic Grand Piano", "Bright Acoustic Piano"}));
    write("IntervalNames", texts({"Root", "Minor 2nd"}));
    write("IntervalNamesFlat", texts({"1", "♭2"}));
    write("IntervalNamesSharp", texts({"1", "♯1"}));
    write("HelpPaths", Value(Value::Dict{{"HELP_BOOK_NAME", Value("Help Book")},
                                         {"HELP_FILES_PATH", Value("pages")},
                                         {"Odd", Value(1)}}));
    write("Instruments", Value(Value::List{Value(Value::Dict{{"Name", Value("Ukulele")}})}));
    TheoryResources r(dir.path());
    // Identifiers list every key, including one whose value is not a text; soundIcon gives only
    // text values.
    EXPECT_EQ(r.soundIdentifiers(), (Texts{"Guitar", "Odd"}));
    EXPECT_EQ(r.soundIcon("Guitar"), "guitar.png");
    EXPECT_EQ(r.soundIcon("Odd"), std::nullopt);
    EXPECT_EQ(r.generalMidi()[1], "Bright Acoustic Piano");
    EXPECT_EQ(r.intervalNames()[1], "Minor 2nd");
    EXPECT_EQ(r.intervalNamesFlat()[1], "♭2");
    EXPECT_EQ(r.intervalNamesSharp()[1], "♯1");
    EXPECT_EQ(r.getHelpPath("HELP_FILES_PATH"), "pages");
    EXPECT_EQ(r.getHelpPath("Odd"), "");
    EXPECT_EQ(r.getHelpPath("Missing"), "");
    // The help bundle is the resources folder joined with the HELP_BOOK_NAME value.
    EXPECT_EQ(r.helpBundle(), dir / "Help Book");
    EXPECT_EQ(r.baseLocalURL().rfind("file:///", 0), 0u);
    // The base URL is a file URL with the space in the book name percent-encoded.
    EXPECT_NE(r.baseLocalURL().find("/Help%20Book/"), std::string::npos);
    const Value* instruments = r.propertyList("Instruments");
    ASSERT_NE(instruments, nullptr);
    // A second call returns the same address, so the list is loaded once and kept.
    EXPECT_EQ(instruments, r.propertyList("Instruments"));
    EXPECT_EQ(instruments->list()->size(), 1u);
}

TEST_F(ResourcesFixture, PerInstrumentFilesLoadAsDictionaries) {
    // Missing file gives no value; a root that is not a dictionary gives none either.
    EXPECT_EQ(loadProgressions(dir.path()), std::nullopt);
    write("Progressions",
          Value(Value::Dict{{"Major", Value(Value::Dict{{"Notes", ints({0, 5})}})}}));
    write("MovableChordShapes", texts({"not", "a", "dictionary"}));
    const auto progressions = loadProgressions(dir.path());
    ASSERT_TRUE(progressions.has_value());
    EXPECT_TRUE(progressions->contains("Major"));
    EXPECT_EQ(loadMovableChordShapes(dir.path()), std::nullopt);
}

// Numbers count by their whole part, so 0.5 is false and 1.5 true; texts count only when they are
// yes or true in any case, with no spaces around.
TEST(BooleanValueForKey, ReadsNumbersAndYesOrTrueTexts) {
    struct Case {
        std::optional<Value> value;
        bool expected;
    };
    const Case cases[] = {
        {std::nullopt, false},  {Value(0), false},
        {Value(2), true},       {Value(-1), true},
        {Value(0.5), false},    {Value(1.5), true},
        {Value(true), true},    {Value(false), false},
        {Value("YES"), true},   {Value("True"), true},
        {Value("yes "), false}, {Value("1"), false},
        {Value("no"), false},   {Value(Value::List{}), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(booleanValueForKey(c.value ? &*c.value : nullptr), c.expected)
            << (c.value ? c.value->toJson() : "absent");
}

// Doubles are truncated toward zero; texts may carry surrounding spaces and a sign but must be
// whole decimals that fit.
TEST(IntegerValue, AcceptsNumbersAndDecimalTexts) {
    EXPECT_EQ(integerValue(Value(12)), 12);
    EXPECT_EQ(integerValue(Value(3.9)), 3);
    EXPECT_EQ(integerValue(Value("-7")), -7);
    EXPECT_EQ(integerValue(Value(" 40 ")), 40);
    EXPECT_EQ(integerValue(Value("+5")), 5);
    EXPECT_EQ(integerValue(Value("1.5")), std::nullopt);
    EXPECT_EQ(integerValue(Value("abc")), std::nullopt);
    EXPECT_EQ(integerValue(Value("")), std::nullopt);
    // Twenty digits exceed the range of a 64-bit signed integer, so the text is rejected rather
    // than wrapped.
    EXPECT_EQ(integerValue(Value("99999999999999999999")), std::nullopt);
    EXPECT_EQ(integerValue(Value(true)), std::nullopt);
}

// Loading from several threads at once must build each table once and hand out the same one.
TEST_F(ResourcesFixture, ConcurrentFirstUseBuildsOneTable) {
    writeNoteNames();
    write("ChordDefinitionsBasic", Value(Value::Dict{{"Major", texts({"1", "3", "5"})},
                                                     {"Minor", texts({"1", "♭3", "5"})}}));
    write("ScaleIntervals",
          Value(Value::Dict{{"Major", texts({"1", "2", "3", "4", "5", "6", "7"})}}));
    TheoryResources r(dir.path());
    // Sized up front so each thread writes its own element with no reallocation while the threads
    // run.
    std::vector<const void*> seen(8);
    // Atomic because any of the eight threads may count a failure at the same time.
    std::atomic<int> failures = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            // The address of the chord set each thread receives; equal addresses mean one set was
            // built and shared.
            seen[static_cast<std::size_t>(t)] = &r.chordTypeDefinitionsRaw();
            if (r.allChordTypes().size() != 2) ++failures;
            if (r.scaleIntervalsBasic().size() != 1) ++failures;
            if (r.noteNumberForString("E♭") != 3) ++failures;
            if (!r.getChordTypeDefArray("Minor")) ++failures;
        });
    }
    // Joining first makes every write to seen and failures visible before they are checked.
    for (auto& th : threads) th.join();
    EXPECT_EQ(failures, 0);
    for (const void* p : seen) EXPECT_EQ(p, seen[0]);
}

}  // namespace
}  // namespace doveded
