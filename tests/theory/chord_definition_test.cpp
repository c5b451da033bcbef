/*
 * Tests how ChordDefinition parses degree texts into note values, builds value variants and
 * relative forms, and spells notes; it also tests the Scale record's checksum, ordering, equality
 * and copying. A value counts semitones from 1 at the root, so 1 is the root, ♭3 is 4 and 5 is 8.
 * Each ♭ or ♯ moves a value by one, a minus sign negates it, and parentheses mark the element as
 * optional. The fixture resets ChordDefinition's static position marks before and after each test,
 * because parsing a sharp-named definition sets them for every later one.
 */
#include "theory/chord_definition.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "support/test_support.h"
#include "theory/notes.h"
#include "theory/scale.h"
#include "theory/scale_definition.h"

namespace doveded {
namespace {

using Texts = std::vector<std::string>;

class ChordDefinitionTest : public ::testing::Test {
  protected:
    void SetUp() override { ChordDefinition::resetPositionMarksForTesting(); }
    void TearDown() override { ChordDefinition::resetPositionMarksForTesting(); }
};

TEST_F(ChordDefinitionTest, ParsesEveryElementForm) {
    struct Case {
        const char* text;
        int value;
        int accidental;
        bool optional;
        const char* label;
    };
    // Each value is the major-scale semitone of its degree plus one: 9 is 14 semitones, so (9) is
    // 15, and 14 is 23 semitones, so it gives 24. The label keeps accidentals and leading blanks
    // but drops parentheses and the minus sign; in ♭(9), the flat outside the parentheses moves
    // the value yet is left out of the label.
    const Case cases[] = {
        {"1", 1, 0, false, "1"},      {"♭3", 4, -1, false, "♭3"},     {"3", 5, 0, false, "3"},
        {"♯5", 9, 1, false, "♯5"},    {"♭♭7", 10, -2, false, "♭♭7"},  {"(9)", 15, 0, true, "9"},
        {"♯11", 19, 1, false, "♯11"}, {"13", 22, 0, false, "13"},     {"-5", -8, 0, false, "5"},
        {"(♭9)", 14, -1, true, "♭9"}, {"♭(9)", 14, -1, true, "9"},    {"♯♯4", 8, 2, false, "♯♯4"},
        {" 5", 8, 0, false, " 5"},    {"(-♭7)", -11, -1, true, "♭7"}, {"14", 24, 0, false, "14"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const ChordDefinition d({c.text}, "T");
        ASSERT_EQ(d.count(), 1);
        EXPECT_EQ(d.noteArray()[0], c.value);
        EXPECT_EQ(d.noteTypeArray()[0], c.accidental);
        EXPECT_EQ(d.optionalArray()[0], c.optional);
        EXPECT_EQ(d.rawNoteTypeArray()[0], c.label);
        EXPECT_EQ(d.optionalCount(), c.optional ? 1 : 0);
        EXPECT_EQ(d.requiredNotes(), c.optional ? 0 : 1);
    }
}

TEST_F(ChordDefinitionTest, SkipsAndLogsElementsItCannotParse) {
    testing::LogCapture log;
    // Ten of the thirteen texts are refused, among them an unclosed parenthesis, the degrees 0 and
    // 15, an ASCII b, a flattened root and a bare minus; each refusal logs one line that quotes
    // the text and names the definition.
    const ChordDefinition d(
        {"1", "(9", "15", "0", "", "x", "b3", "♭1", "-", "()", "-99", "♭3", "5"}, "Broken");
    EXPECT_EQ(d.noteArray(), (std::vector<int>{1, 4, 8}));
    EXPECT_EQ(d.rawNoteTypeArray(), (Texts{"1", "♭3", "5"}));
    EXPECT_EQ(d.requiredNotes(), 3);
    EXPECT_EQ(d.optionalCount(), 0);
    EXPECT_TRUE(log.contains("\"(9\""));
    EXPECT_TRUE(log.contains("\"15\""));
    EXPECT_TRUE(log.contains("\"b3\""));
    EXPECT_TRUE(log.contains("Broken"));
    EXPECT_EQ(log.lines().size(), 10u);
}

TEST_F(ChordDefinitionTest, CountsAndNamesFollowTheElements) {
    const ChordDefinition d({"1", "3", "5", "(7)", "(9)"}, "Add 9 ♯");
    EXPECT_EQ(d.name(), "Add 9 ♯");
    // The ♯ in the name makes this definition sharp, while a name without one is not.
    EXPECT_TRUE(d.isSharp());
    EXPECT_FALSE(d.isScale());
    EXPECT_EQ(d.count(), 5);
    EXPECT_EQ(d.requiredNotes(), 3);
    EXPECT_EQ(d.optionalCount(), 2);
    EXPECT_FALSE(ChordDefinition({"1"}, "Major").isSharp());
}

TEST_F(ChordDefinitionTest, ValueVariantsDropOptionalElements) {
    EXPECT_EQ(
        ChordDefinition({"1", "3", "5", "(7)", "(9)"}, "T").possibleChordValues(),
        (std::vector<std::vector<int>>{{1, 5, 8}, {1, 3, 5, 8, 12}, {1, 3, 5, 8}, {1, 5, 8, 12}}));
    EXPECT_EQ(ChordDefinition({"1", "♭3", "5"}, "T").possibleChordValues(),
              (std::vector<std::vector<int>>{{1, 4, 8}}));
    EXPECT_EQ(ChordDefinition({"1", "3", "(5)", "♭7"}, "T").possibleChordValues(),
              (std::vector<std::vector<int>>{{1, 5, 11}, {1, 5, 8, 11}}));
    const ChordDefinition three({"1", "(3)", "(5)", "(♭7)"}, "T");
    EXPECT_EQ(three.possibleChordValues().size(), 5u);
    EXPECT_EQ(three.possibleChordValues()[0], (std::vector<int>{1}));
    EXPECT_EQ(three.possibleChordValues()[4], (std::vector<int>{1, 5, 8}));
    // An empty definition still gives one variant, the empty one.
    EXPECT_EQ(ChordDefinition().possibleChordValues(), (std::vector<std::vector<int>>{{}}));
}

TEST_F(ChordDefinitionTest, RelativeValuesReduceToOneOctaveSortedByMagnitude) {
    const ChordDefinition major({"1", "2", "3", "4", "5", "6", "7"}, "Major");
    // The scale form subtracts one so it counts from 0, while the chord form keeps counting from
    // 1.
    EXPECT_EQ(major.rawScaleToRelative(), (std::vector<int>{0, 2, 4, 5, 7, 9, 11}));
    EXPECT_EQ(major.rawChordToRelative(), (std::vector<int>{1, 3, 5, 6, 8, 10, 12}));

    const ChordDefinition ninth({"1", "3", "5", "♭7", "9", "13"}, "13");
    // Values above 12 fold into one octave before sorting: 15 becomes 3 and 22 becomes 10, which
    // gives 1, 3, 5, 8, 10, 11.
    EXPECT_EQ(ninth.rawChordToRelative(), (std::vector<int>{1, 3, 5, 8, 10, 11}));
    EXPECT_EQ(ninth.rawScaleToRelative(), (std::vector<int>{0, 2, 4, 7, 9, 10}));

    const ChordDefinition marked({"-1", "3", "-5"}, "T");
    // The sign of a marked value survives both forms: -8 stays -8 in the chord form and becomes -7
    // in the scale form.
    EXPECT_EQ(marked.rawChordToRelative(), (std::vector<int>{-1, 5, -8}));
    EXPECT_EQ(marked.rawScaleToRelative(), (std::vector<int>{0, 4, -7}));
}

TEST_F(ChordDefinitionTest, HelpersSortAndReduce) {
    // Sorting goes by magnitude and keeps the input order on ties, since 1 came before -1, and -5
    // before 5, in the input.
    EXPECT_EQ(ChordDefinition::sortChordNotes({-5, 3, 1, 5, -1}),
              (std::vector<int>{1, -1, 3, -5, 5}));
    EXPECT_EQ(ChordDefinition::fixScaleValue(-3, 0, 5, 0), 10);
    EXPECT_EQ(ChordDefinition::fixScaleValue(15, 2, 1, 1), 5);
    EXPECT_EQ(ChordDefinition::fixScaleValue(0, -30, 0, 0), 6);  // -6 before the 120 is added
}

TEST_F(ChordDefinitionTest, SpellsEachElementOnTheLetterOfItsDegree) {
    const ChordDefinition seventh({"1", "3", "5", "♭7"}, "7");
    const ChordDefinition augmented({"1", "3", "♯5"}, "Augmented");
    const ChordDefinition marked({"1", "-♯5", "(♭9)"}, "Odd");
    // Spells every element for a numeric key counted from C and a flat flag; the optional result
    // is dereferenced because every index here is in range.
    auto spell = [](const ChordDefinition& d, int key, bool flat) {
        Texts out;
        for (int i = 0; i < d.count(); ++i) out.push_back(*d.realNoteName(i, key, flat));
        return out;
    };
    EXPECT_EQ(spell(seventh, 0, true), (Texts{"C", "E", "G", "B♭"}));
    EXPECT_EQ(spell(seventh, 4, false), (Texts{"E", "G♯", "B", "D"}));
    // The flat flag writes the root (D♭ or C♯); the degrees write the rest: a seventh on D♭
    // is C♭, a third on C♯ is E♯.
    EXPECT_EQ(spell(seventh, 1, true), (Texts{"D♭", "F", "A♭", "C♭"}));
    EXPECT_EQ(spell(seventh, 1, false), (Texts{"C♯", "E♯", "G♯", "B"}));
    EXPECT_EQ(spell(augmented, 0, true), (Texts{"C", "E", "G♯"}));  // a sharp stays sharp
    EXPECT_EQ(spell(augmented, 5, false), (Texts{"F", "A", "C♯"}));
    // Minus-marked elements are spelled by their degree too; a flat ninth on D♭ is E𝄫.
    EXPECT_EQ(spell(marked, 0, false), (Texts{"C", "G♯", "D♭"}));
    EXPECT_EQ(spell(marked, -11, true), (Texts{"D♭", "A", "E𝄫"}));  // key reduces to 1
    // On a written root: C♭ major seventh, and a diminished seventh's double flat.
    const ChordDefinition majorSeventh({"1", "3", "5", "7"}, "Major 7");
    const ChordDefinition diminishedSeventh({"1", "♭3", "♭5", "♭♭7"}, "Diminished 7");
    auto spellOn = [](const ChordDefinition& d, const char* root) {
        Texts out;
        // Here the root is a parsed spelled note, so spelling starts from C♭ or G♯ exactly as
        // written.
        for (int i = 0; i < d.count(); ++i) out.push_back(*d.realNoteName(i, *parseSpelledNote(root)));
        return out;
    };
    EXPECT_EQ(spellOn(majorSeventh, "C♭"), (Texts{"C♭", "E♭", "G♭", "B♭"}));
    EXPECT_EQ(spellOn(diminishedSeventh, "C"), (Texts{"C", "E♭", "G♭", "B𝄫"}));
    EXPECT_EQ(spellOn(diminishedSeventh, "G♯"), (Texts{"G♯", "B", "D", "F"}));
    // The C♭ dominant seventh is C♭, E♭, G♭ and B𝄫, so MIDI 62 is none of them and gives X, while
    // 69 is spelled B𝄫.
    EXPECT_EQ(seventh.realNoteNameForNote(62, *parseSpelledNote("C♭")), "X");
    EXPECT_EQ(seventh.realNoteNameForNote(69, *parseSpelledNote("C♭")), "B𝄫");

    // An index past the last element, or below zero, gives nullopt.
    EXPECT_EQ(seventh.realNoteName(4, 0, true), std::nullopt);
    EXPECT_EQ(seventh.realNoteName(-1, 0, true), std::nullopt);
    // Element 3, the flat seventh, on key 7 (G) is F.
    EXPECT_EQ(seventh.realNoteNameForKey(3, 7, true), "F");
}

TEST_F(ChordDefinitionTest, SharpNamedDefinitionsMarkTheirFlatPositionsWithoutChangingSpelling) {
    const ChordDefinition seventh({"1", "3", "5", "♭7"}, "7");
    EXPECT_EQ(seventh.realNoteName(3, 0, false), "B♭");
    const ChordDefinition minorSeventh({"1", "♭3", "5", "♭7"}, "Minor 7");
    EXPECT_FALSE(ChordDefinition::positionMarked(3));  // not sharp-named

    // Parsing the sharp-named 7♯9 marks position 3, its flat seventh, in state shared by all
    // definitions; positions outside the element count read as unmarked.
    const ChordDefinition sharpNine({"1", "3", "5", "♭7", "♯9"}, "7♯9");
    EXPECT_TRUE(ChordDefinition::positionMarked(3));
    EXPECT_FALSE(ChordDefinition::positionMarked(4));
    EXPECT_FALSE(ChordDefinition::positionMarked(16));
    EXPECT_FALSE(ChordDefinition::positionMarked(-1));
    // A flat seventh stays a seventh whatever other definitions were parsed before.
    EXPECT_EQ(seventh.realNoteName(3, 0, false), "B♭");
    EXPECT_EQ(minorSeventh.realNoteName(3, 0, false), "B♭");
    EXPECT_EQ(minorSeventh.realNoteName(1, 0, false), "E♭");
    EXPECT_EQ(seventh.realNoteName(3, 0, true), "B♭");
}

TEST_F(ChordDefinitionTest, NamesNotesAsMembersOfTheChordOnKeyPlusOffset) {
    const ChordDefinition seventh({"1", "3", "5", "♭7"}, "7");
    // The arguments are note, key, offset and flat flag: the note is matched by pitch class
    // against the chord built on key plus offset, and a note outside the chord gives X.
    EXPECT_EQ(seventh.realNoteNameForNote(10, 0, 0, true), "B♭");
    EXPECT_EQ(seventh.realNoteNameForNote(64, 0, 0, true), "E");
    EXPECT_EQ(seventh.realNoteNameForNote(1, 0, 0, true), "X");
    // G7 as C + 7: F is its flat seventh, B its third.
    EXPECT_EQ(seventh.realNoteNameForNote(5, 0, 7, true), "F");
    EXPECT_EQ(seventh.realNoteNameForNote(71, 0, 7, false), "B");
    EXPECT_EQ(seventh.realNoteNameForNote(0, 0, 7, true), "X");
    // E7 in E: G♯ found by key 4, offset 0; negative notes count by their magnitude.
    EXPECT_EQ(seventh.realNoteNameForNote(8, 4, 0, false), "G♯");
    EXPECT_EQ(seventh.realNoteNameForNote(-4, 0, 0, true), "E");
    EXPECT_EQ(ChordDefinition().realNoteNameForNote(0, 0, 0, true), "X");

    const ScaleDefinition dorian({"1", "2", "♭3", "4", "5", "6", "♭7"}, "Dorian");
    EXPECT_EQ(dorian.realNoteNameForNote(3, 0, true), "E♭");
    EXPECT_EQ(dorian.realNoteNameForNote(4, 0, true), "X");
    // noteValue returns an element's value by index, so the ♭3 at index 2 gives 4, and indexes
    // outside the seven elements give nullopt.
    EXPECT_EQ(dorian.noteValue(2), 4);
    EXPECT_EQ(dorian.noteValue(7), std::nullopt);
    EXPECT_EQ(dorian.noteValue(-1), std::nullopt);
}

// Random element texts from the grammar's alphabet: nothing may crash or index out of range,
// and whatever is kept must be a valid element.
TEST_F(ChordDefinitionTest, ArbitraryElementTextsNeverBreakTheDefinition) {
    // The alphabet mixes valid pieces with ASCII look-alikes, an out-of-range degree, an overlong
    // number, and two single bytes that are not whole UTF-8 characters. The fixed seed makes every
    // run parse the same texts.
    const std::vector<std::string> alphabet = {
        "(", ")", "♭",  "♯",  "-", "+", " ",    "0",    "1",   "3",          "5",
        "7", "9", "13", "15", "x", "b", "\xE2", "\xFF", "200", "99999999999"};
    std::mt19937 rng(1234);
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::uniform_int_distribution<int> length(0, 6);
    testing::LogCapture quiet;
    for (int round = 0; round < 2000; ++round) {
        Texts elements;
        const int n = length(rng) + 1;
        for (int e = 0; e < n; ++e) {
            std::string t;
            for (int k = length(rng); k >= 0; --k) t += alphabet[pick(rng)];
            elements.push_back(t);
        }
        // Odd rounds use a ♯ name, so sharp-named parsing and its position marks are exercised as
        // well.
        const ChordDefinition d(elements, round % 2 ? "♯" : "T");
        // Every kept element is either required or optional, and the value and accidental arrays
        // stay the same length.
        ASSERT_EQ(d.requiredNotes() + d.optionalCount(), d.count());
        ASSERT_EQ(d.noteTypeArray().size(), d.noteArray().size());
        for (int i = 0; i < d.count(); ++i) {
            const int v = std::abs(d.noteArray()[static_cast<std::size_t>(i)]);
            // Whatever the text, each kept magnitude must lie between 1 and 26.
            ASSERT_GE(v, 1);
            ASSERT_LE(v, 26);
            // Keys from -13 to 12 cover negative keys and keys past an octave, and each must give
            // a name that is not empty.
            for (int key = -13; key < 13; ++key) {
                const auto name = d.realNoteName(i, key, round % 3 == 0);
                ASSERT_TRUE(name.has_value());
                ASSERT_FALSE(name->empty());
            }
        }
        for (int note = -30; note < 30; note += 7)
            d.realNoteNameForNote(note, note % 12, note, true);
        for (const auto& variant : d.possibleChordValues())
            for (int v : variant) ASSERT_TRUE(std::abs(v) >= 1 && std::abs(v) <= 12);
    }
}

// ---------------------------------------------------------------- Scale record

TEST(Scale, ChecksumWrapsInSixteenBits) {
    // The checksum weights element i by 33 plus i and wraps to a signed 16-bit value: 33 + 68 +
    // 105 is 206.
    EXPECT_EQ(Scale({1, 2, 3}).checksum(), 33 * 1 + 34 * 2 + 35 * 3);
    // 138 times 10000 is 1,380,000, which is 3744 above 21 times 65536.
    EXPECT_EQ(Scale({10000, 10000, 10000, 10000}).checksum(), 3744);
    // 33000 is above 32767, so it wraps to 33000 - 65536 = -32536.
    EXPECT_EQ(Scale({1000}).checksum(), -32536);
    EXPECT_EQ(Scale({-5}).checksum(), -165);
    EXPECT_EQ(Scale().checksum(), 0);
}

TEST(Scale, ComparesByChecksumAndEqualsByData) {
    const Scale low({1000});
    const Scale high({1});
    // Ordering uses the checksum alone: -32536 against 33 makes low the smaller, and 33 against 0
    // makes high the larger.
    EXPECT_EQ(low.compare(high), -1);
    EXPECT_EQ(high.compare(low), 1);
    EXPECT_EQ(high.compare(Scale({0, 0, 0, 0})), 1);

    Scale a({3, 10005, -7});
    a.name = "A";
    Scale b({3, 10005, -7});
    b.name = "B";
    b.keyNote = 4;
    // Equality compares the data only, so the differing name and keyNote are ignored.
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a == Scale({3, 10005}));
    EXPECT_FALSE(a == Scale({3, 10005, 7}));
    // Different data can share a checksum; equality still tells them apart.
    EXPECT_EQ(Scale({34, 0}).checksum(), Scale({0, 33}).checksum());
    EXPECT_FALSE(Scale({34, 0}) == Scale({0, 33}));
}

TEST(Scale, CopiesShareTheDefinitionAndAnUnsetOneReadsEmpty) {
    Scale s({1, 2});
    // A Scale with no definition set still returns a definition object, one that has no elements.
    EXPECT_NE(s.scaleDefinition(), nullptr);
    EXPECT_EQ(s.scaleDefinition()->count(), 0);

    auto definition = std::make_shared<const ScaleDefinition>(Texts{"1", "3", "5"}, "Tri");
    s.setScaleDefinition(definition);
    s.keyNote = 7;
    s.rootNotes = 2;
    s.modeNoteOffet = 1;
    s.name = "Tri";
    const Scale c = s.copy();
    // The copy holds the same definition pointer, and its count comes from the two data values,
    // not from the definition's three elements.
    EXPECT_EQ(c.scaleDefinition(), definition);
    EXPECT_EQ(c.keyNote, 7);
    EXPECT_EQ(c.rootNotes, 2);
    EXPECT_EQ(c.modeNoteOffet, 1);
    EXPECT_EQ(c.name, "Tri");
    EXPECT_EQ(c.count(), 2);
    EXPECT_TRUE(c == s);
}

}  // namespace
}  // namespace doveded
