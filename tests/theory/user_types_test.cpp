/*
 * Tests user-defined chord and scale types end to end: splitDegrees turns typed text into degree
 * texts, spellUserType spells a scale from any root, userTypeProblem returns the exact reason a
 * definition is refused, and TheoryResources merges accepted user types into its chord and scale
 * tables. In these tests the tables ask a provider callback for the definitions once, even across
 * several lookups. setUserTypes replaces them and moves a generation counter that callers compare
 * to notice the change. A built-in name always wins over a user type with the same name.
 */
#include "theory/user_types.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/test_support.h"
#include "theory/chord_recogniser.h"
#include "theory/theory_resources.h"

namespace doveded {
namespace {

// Linear search for an exact match of name.
bool has(const std::vector<std::string>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

TEST(UserTypes, TypedDegreesBecomeElementTexts) {
    // ASCII b and # become ♭ and ♯, and the parentheses marking an optional degree are kept in the
    // text.
    EXPECT_EQ(splitDegrees("1 b3 5 (9)"), (std::vector<std::string>{"1", "♭3", "5", "(9)"}));
    // Commas and runs of spaces both separate degrees; bb becomes a double flat.
    EXPECT_EQ(splitDegrees(" 1,#4,  bb7 ,♭6"), (std::vector<std::string>{"1", "♯4", "♭♭7", "♭6"}));
    // Separators alone yield no degrees at all.
    EXPECT_TRUE(splitDegrees("  ,  ").empty());
}

// A scale of the user's spelled from every root: each degree on its own letter, double flats
// where the degree asks for them.
TEST(UserTypes, AUserScaleIsSpelledInAllTwelveKeys) {
    // The bool is true for a scale and false for a chord, as the chord and scale lambdas below
    // also show.
    const UserTypeDefinition scale{"Phrygian Dominant Mine", true,
                                   splitDegrees("1 b2 3 4 5 b6 b7")};
    // Each pair is a root and its expected space-joined spelling; in D♭ the ♭2 is E𝄫, one semitone
    // above D♭ but kept on the next letter.
    const std::pair<const char*, const char*> keys[] = {
        {"C", "C D♭ E F G A♭ B♭"},     {"D♭", "D♭ E𝄫 F G♭ A♭ B𝄫 C♭"}, {"D", "D E♭ F♯ G A B♭ C"},
        {"E♭", "E♭ F♭ G A♭ B♭ C♭ D♭"}, {"E", "E F G♯ A B C D"},       {"F", "F G♭ A B♭ C D♭ E♭"},
        {"F♯", "F♯ G A♯ B C♯ D E"},    {"G", "G A♭ B C D E♭ F"},      {"A♭", "A♭ B𝄫 C D♭ E♭ F♭ G♭"},
        {"A", "A B♭ C♯ D E F G"},      {"B♭", "B♭ C♭ D E♭ F G♭ A♭"},  {"B", "B C D♯ E F♯ G A"},
    };
    for (const auto& [key, expected] : keys) {
        const auto root = parseSpelledNote(key);
        ASSERT_TRUE(root) << key;
        std::string spelled;
        // Joins the spelled notes with single spaces and no leading space.
        for (const auto& n : spellUserType(scale, *root))
            spelled += (spelled.empty() ? "" : " ") + n;
        EXPECT_EQ(spelled, expected) << "in " << key;
    }
    // Half-typed degrees spell nothing (and are not parsed as a definition).
    EXPECT_TRUE(spellUserType({"X", false, {"1", "♭"}}, *parseSpelledNote("C")).empty());
}

// One invalid definition paired with the exact message userTypeProblem must return.
struct Refusal {
    UserTypeDefinition definition;
    const char* reason;
};

TEST(UserTypes, BadDefinitionsAreRefusedWithTheReason) {
    TheoryResources theory(testing::resourcesFolder());
    auto chord = [](std::string name, std::string degrees) {
        return UserTypeDefinition{std::move(name), false, splitDegrees(degrees)};
    };
    auto scale = [](std::string name, std::string degrees) {
        return UserTypeDefinition{std::move(name), true, splitDegrees(degrees)};
    };
    // The 41-character name is one over the 40 limit; 10 is 3 an octave up, so they clash; maj7
    // collides with a name that already stands for a built-in type.
    const Refusal cases[] = {
        {chord("", "1 3 5"), "Give the chord type a name."},
        {chord(" Mine", "1 3 5"), "The name may not begin or end with a space."},
        {chord(std::string(41, 'x'), "1 3 5"), "The name is too long: at most 40 characters."},
        {chord("Mine", ""), "Type the degrees, for example 1 ♭3 5."},
        {chord("Mine", "1 3 x5"),
         "\"x5\" is not a degree: write a number, with ♭ or ♯ (b or #) before it, in parentheses "
         "when it may be left out."},
        {chord("Mine", "1 (3 5"),
         "\"(3\" is not a degree: write a number, with ♭ or ♯ (b or #) before it, in parentheses "
         "when it may be left out."},
        {chord("Mine", "1 3 15"), "\"15\" is out of range: degrees run from 1 to 14."},
        {chord("Mine", "1 3 b1"), "\"♭1\" lies below the root."},
        {chord("Mine", "3 5 1"), "The first degree must be the root, 1."},
        {chord("Mine", "1 #4 b5"), "\"♯4\" and \"♭5\" are the same note."},
        {chord("Mine", "1 3 10"), "\"3\" and \"10\" are the same note."},
        {chord("Mine", "1"), "A chord needs at least two degrees."},
        {scale("Mine", "1 2 (3) 5"), "A scale has no optional degrees: \"(3)\"."},
        {scale("Mine", "1 2 9"),
         "\"9\" lies beyond the octave: a scale's degrees run from 1 to 7."},
        {scale("Mine", "1 3 2 5"), "List a scale's degrees from low to high."},
        {scale("Mine", "1 5"), "A scale needs at least three degrees."},
        {chord("Major", "1 3 5"), "\"Major\" is a built-in chord type; choose another name."},
        {chord("maj7", "1 3 5 7"),
         "\"maj7\" already stands for the chord type Major 7; choose another name."},
        {scale("Major", "1 2 3 4 5 6 7"), "\"Major\" is a built-in scale; choose another name."},
        // The advanced file's names are built-in too.
        {scale("Lydian Dominant", "1 2 3 #4 5 6 b7"),
         "\"Lydian Dominant\" is a built-in scale; choose another name."},
    };
    for (const auto& c : cases) {
        const auto why = userTypeProblem(c.definition, theory);
        // ASSERT stops the loop before a missing reason would be dereferenced.
        ASSERT_TRUE(why) << c.definition.name << ": " << c.reason;
        EXPECT_EQ(*why, c.reason);
    }
    // Chord degrees need not be in order; only scales are refused when out of order.
    EXPECT_FALSE(userTypeProblem(chord("Mystic", "1 #4 b7 3 6 9"), theory));
    // The same name is free for the other kind and for a power-chord-like pair.
    EXPECT_FALSE(userTypeProblem(scale("Mystic", "1 2 3 #4 6 b7"), theory));
    // Two degrees are enough for a chord, while a scale needs three.
    EXPECT_FALSE(userTypeProblem(chord("Fifths", "1 5"), theory));
}

TEST(UserTypes, TheTablesOfferUserTypesBesideTheBuiltInOnes) {
    TheoryResources theory(testing::resourcesFolder());
    int asked = 0;
    // Counts provider calls so the test can show the tables ask only once.
    theory.setUserTypesProvider([&] {
        ++asked;
        // The Major entry is dropped in favour of the built-in type, which is why userTypes()
        // holds only 2.
        return std::vector<UserTypeDefinition>{
            {"Mystic", false, splitDegrees("1 #4 b7 3 6 9")},
            {"Enigmatic Mine", true, splitDegrees("1 b2 3 #4 #5 #6 7")},
            // A name a built-in type has is never taken over.
            {"Major", false, splitDegrees("1 2 5")},
        };
    });
    // Kept so the count can be checked for a change after the replacement below.
    const int generation = theory.userTypesGeneration();
    EXPECT_TRUE(has(theory.allChordTypesBasic(), "Mystic"));
    EXPECT_TRUE(has(theory.allChordTypes(), "Mystic"));
    EXPECT_TRUE(has(theory.scaleTypeNamesBasic(), "Enigmatic Mine"));
    EXPECT_TRUE(has(theory.scaleTypeNamesAdvanced(), "Enigmatic Mine"));
    // Four table queries so far, yet the provider ran only once.
    EXPECT_EQ(asked, 1);
    ASSERT_NE(theory.getScaleDefinition("Enigmatic Mine"), nullptr);
    // Semitones above the root: ♭2=1, 3=4, ♯4=6, ♯5=8, ♯6=10, 7=11.
    EXPECT_EQ(*theory.scaleIntervalsBasic().find("Enigmatic Mine"),
              (std::vector<int>{0, 1, 4, 6, 8, 10, 11}));
    // The built-in Major definition is still returned, not the user's 1 2 5.
    EXPECT_EQ(theory.getChordTypeDefinition("Major")->rawChordToRelative(),
              (std::vector<int>{1, 5, 8}));
    EXPECT_TRUE(theory.isUserType("Mystic", false));
    EXPECT_FALSE(theory.isUserType("Major", false));
    EXPECT_EQ(theory.userTypes().size(), 2u);

    // The chord detective names the user's chord.
    {
        const auto recogniser = ChordRecogniser::fromResources(theory);
        // Offsets from 48 are 0, 6, 10, 16, 21, 26, matching Mystic's 1 ♯4 ♭7 3 6 9 with 3, 6 and
        // 9 an octave up.
        const int notes[] = {48, 54, 58, 64, 69, 74};  // C F♯ B♭ E A D
        const auto records = recogniser.chordRecogniser(notes, RecognitionKey{0, false, {}});
        ASSERT_TRUE(records);
        EXPECT_TRUE(std::any_of(records->begin(), records->end(), [](const ChordRecord& r) {
            return r.key == "C" && r.modifier == "Mystic";
        }));
    }

    // Replaced: the tables follow and the generation moves on.
    theory.setUserTypes({{"Enigmatic Mine", true, splitDegrees("1 b2 3 #4 #5 #6 7")}});
    // setUserTypes replaces the whole set, so Mystic disappears from the tables.
    EXPECT_NE(theory.userTypesGeneration(), generation);
    EXPECT_FALSE(has(theory.allChordTypes(), "Mystic"));
    EXPECT_EQ(theory.getChordTypeDefinition("Mystic"), nullptr);
    EXPECT_TRUE(has(theory.scaleTypeNamesBasic(), "Enigmatic Mine"));
    EXPECT_TRUE(has(theory.allChordTypes(), "Major"));
    // The provider is not called again: the set given directly is used as it stands.
    EXPECT_EQ(asked, 1);
}

}  // namespace
}  // namespace doveded
