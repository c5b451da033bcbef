#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "theory/chord_definition.h"
#include "theory/chord_recogniser.h"

namespace doveded {
namespace {

using Texts = std::vector<std::string>;
using Records = std::vector<ChordRecord>;

const std::array<std::string, 12> kFlat = {"C",  "D♭", "D",  "E♭", "E",  "F",
                                           "G♭", "G",  "A♭", "A",  "B♭", "B"};
const std::array<std::string, 12> kSharp = {"C",  "C♯", "D",  "D♯", "E",  "F",
                                            "F♯", "G",  "G♯", "A",  "A♯", "B"};
const std::vector<int> kMajorScale = {0, 2, 4, 5, 7, 9, 11};

struct TypeSpec {
    const char* name;
    Texts elements;
};

ChordRecogniser makeRecogniser(const std::vector<TypeSpec>& specs) {
    std::vector<ChordRecogniser::ChordType> types;
    for (const auto& s : specs)
        types.push_back({s.name, std::make_shared<ChordDefinition>(s.elements, s.name)});
    return ChordRecogniser(std::move(types), kMajorScale, kFlat, kSharp);
}

const std::vector<TypeSpec> kTriads = {
    {"Major", {"1", "3", "5"}},
    {"Minor", {"1", "♭3", "5"}},
    {"Minor ♯5", {"1", "♭3", "♯5"}},
    {"Add 9", {"1", "3", "5", "(9)"}},
};

const RecognitionKey kInC{0, true};

Records recognise(const ChordRecogniser& r, std::vector<int> notes,
                  const RecognitionKey& key = kInC) {
    auto result = r.chordRecogniser(notes, key);
    EXPECT_TRUE(result.has_value());
    return result.value_or(Records{});
}

TEST(ChordRecogniser, RootPositionTriadAndItsReRootedReading) {
    const auto r = makeRecogniser(kTriads);
    // The key note is the reference, so the second reading re-roots on the second note (E).
    EXPECT_EQ(recognise(r, {48, 52, 55}),
              (Records{{"C", "", "Major", 3}, {"C", "", "Add 9", 3}, {"E/C ", "", "Minor ♯5", 3}}));
}

TEST(ChordRecogniser, FirstInversionIsFoundByReRootingOnTheKeyNote) {
    const auto r = makeRecogniser({{"Major", {"1", "3", "5"}}});
    EXPECT_EQ(recognise(r, {52, 55, 60}), (Records{{"C/E ", "", "Major", 3}}));
    // Without the key note among the notes, the second note given becomes the new root.
    EXPECT_EQ(recognise(r, {52, 60, 55}, {2, true}), (Records{{"C/E ", "", "Major", 3}}));
    // Re-rooted on G (the second note) it is still no chord; the remaining note, C, names it
    // over the lowest note.
    EXPECT_EQ(recognise(r, {52, 55, 60}, {2, true}), (Records{{"C/E ", "", "Major", 3}}));
    // An unknown key re-roots on the second note too.
    EXPECT_EQ(recognise(r, {52, 60, 55}, {std::nullopt, true}),
              (Records{{"C/E ", "", "Major", 3}}));
}

TEST(ChordRecogniser, SecondInversionAndSeventhChords) {
    const auto r = makeRecogniser({{"Major", {"1", "3", "5"}},
                                   {"Minor", {"1", "♭3", "5"}},
                                   {"7", {"1", "3", "5", "♭7"}},
                                   {"Minor 7", {"1", "♭3", "5", "♭7"}},
                                   {"6", {"1", "3", "5", "6"}}});
    // G, C, E in key C: re-rooted on C, the second note and the key note.
    EXPECT_EQ(recognise(r, {43, 48, 52}), (Records{{"C/G ", "", "Major", 3}}));
    // C6 and Am7 are the same notes: C E G A reads as C 6, and re-rooted on A (the key is
    // A here) as A minor 7 over C.
    EXPECT_EQ(recognise(r, {48, 52, 55, 57}, {9, true}),
              (Records{{"C", "", "6", 4}, {"A/C ", "", "Minor 7", 4}}));
    // A dominant seventh with its seventh in the bass, named in a sharp key.
    EXPECT_EQ(recognise(r, {41, 43, 47, 50}, {7, false}), (Records{{"G/F ", "", "7", 4}}));
}

TEST(ChordRecogniser, OneNoteTwoNotesAndNoMatch) {
    const auto r = makeRecogniser(kTriads);
    EXPECT_EQ(recognise(r, {60}), (Records{{"C", "Not a valid Chord", "", 1}}));
    EXPECT_EQ(recognise(r, {60, 72, 48}), (Records{{"C", "Not a valid Chord", "", 1}}));
    struct Case {
        int upper;
        const char* degree;
    };
    const Case cases[] = {{55, "5"}, {51, "♭3"}, {54, "♭5"}, {49, "♭2"}, {52, "3"},
                          {59, "7"}, {58, "♭7"}, {56, "♭6"}, {57, "6"},  {50, "2"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.degree);
        EXPECT_EQ(recognise(r, {48, c.upper}), (Records{{"C", "Power", c.degree, 2}}));
    }
    EXPECT_EQ(recognise(r, {48, 49, 50}), (Records{{"C", "rooted Chord", "", 3}}));

    // A two-note chord type names the pair instead.
    const auto withFifths = makeRecogniser({{"Fifth", {"1", "5"}}});
    EXPECT_EQ(recognise(withFifths, {48, 55}), (Records{{"C", "", "Fifth", 2}}));
}

TEST(ChordRecogniser, NoNotesGiveNothing) {
    const auto r = makeRecogniser(kTriads);
    EXPECT_FALSE(r.chordRecogniser(std::vector<int>{}, kInC).has_value());
    EXPECT_FALSE(r.chordRecogniser(std::vector<int>{-1, -99, -10000}, kInC).has_value());
    std::vector<ChordRecord> out{{"stale", "", "", 9}};
    EXPECT_FALSE(r.recognise(std::vector<int>{}, kInC, out));
    EXPECT_TRUE(out.empty());
}

TEST(ChordRecogniser, RootMarksChooseTheReferenceNote) {
    const auto r = makeRecogniser(kTriads);
    // Negative entries (muted strings) are skipped; the marked C is the root, not the E.
    std::vector<int> buffer = {-1, 52, 55, 10060, -99};
    const auto result = r.chordRecogniserRaw(buffer, kInC);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->front(), (ChordRecord{"C", "", "Major", 3}));
    EXPECT_EQ(buffer, (std::vector<int>{-1, 52, 55, 60, -99}));
    // With several marks the last one wins.
    EXPECT_EQ(recognise(r, {10052, 55, 10048}).front().key, "C");
    // A marked note far above the others still reduces to its pitch class: G, B, D.
    EXPECT_EQ(recognise(r, {2, 11, 10127}, {7, false}).front(), (ChordRecord{"G", "", "Major", 3}));
    // Pitch classes and octave duplicates count once.
    EXPECT_EQ(recognise(r, {0, 4, 7, 12, 16, 19}).front(), (ChordRecord{"C", "", "Major", 3}));
}

TEST(ChordRecogniser, SpellsNamesByTheKeysFlatFlag) {
    const auto r = makeRecogniser(kTriads);
    EXPECT_EQ(recognise(r, {49, 53, 56}, {1, true}).front().key, "D♭");
    EXPECT_EQ(recognise(r, {49, 53, 56}, {1, false}).front().key, "C♯");
    EXPECT_EQ(recognise(r, {53, 56, 61}, {1, false}).back().key, "C♯/F ");
}

TEST(ChordRecogniser, MatchesFollowTheChordTypeOrderAndOptionalElements) {
    const auto r = makeRecogniser(kTriads);
    // C E G D: only the type with the optional ninth.
    EXPECT_EQ(recognise(r, {48, 52, 55, 62}), (Records{{"C", "", "Add 9", 4}}));
    const auto reversed = makeRecogniser({kTriads[3], kTriads[0]});
    EXPECT_EQ(recognise(reversed, {48, 52, 55}).front().modifier, "Add 9");
}

TEST(ChordMatch, FollowsTheElementRules) {
    const ChordDefinition ninth({"1", "3", "5", "(9)"}, "Add 9");
    EXPECT_TRUE(chordMatch(ninth, std::vector<int>{1, 5, 8}));
    EXPECT_TRUE(chordMatch(ninth, std::vector<int>{1, 3, 5, 8}));       // 9 matches as 3 + 12
    EXPECT_FALSE(chordMatch(ninth, std::vector<int>{1, 5}));            // too few notes
    EXPECT_FALSE(chordMatch(ninth, std::vector<int>{1, 3, 8}));         // the third is required
    EXPECT_FALSE(chordMatch(ninth, std::vector<int>{1, 3, 5, 8, 12}));  // more than count
    // An interval first matched by an optional element does not count for a later required
    // one: ♯9 (value 16) never counts while (♭3) (value 4) comes first.
    const ChordDefinition shadowed({"1", "(♭3)", "3", "5", "♯9"}, "Shadowed");
    EXPECT_FALSE(chordMatch(shadowed, std::vector<int>{1, 4, 5, 8}));
    // Minus-marked elements never match.
    const ChordDefinition minus({"1", "3", "5", "(-♭7)"}, "No seventh");
    EXPECT_TRUE(chordMatch(minus, std::vector<int>{1, 5, 8}));
    EXPECT_FALSE(chordMatch(minus, std::vector<int>{1, 5, 8, 11}));
}

TEST(ChordMatch, TheRecognisersTablesAgreeWithItForEveryIntervalSet) {
    const std::vector<TypeSpec> odd = {
        {"Major", {"1", "3", "5"}},
        {"Add 9", {"1", "3", "5", "(9)"}},
        {"Shadowed", {"1", "(♭3)", "3", "5", "♯9"}},
        {"Doubled", {"1", "3", "5", "8"}},  // the octave repeats the root: never complete
        {"Thirteenth", {"1", "3", "5", "♭7", "(9)", "(11)", "13"}},
        {"Minus", {"1", "3", "-5", "(♭7)"}},
        {"All optional", {"(1)", "(5)"}},
        {"Empty", {}},
        {"Two optional", {"1", "♭3", "(5)", "(♭7)", "(9)"}},
    };
    const auto r = makeRecogniser(odd);
    for (unsigned mask = 0; mask < 4096; ++mask) {
        std::vector<int> intervals;
        for (int c = 1; c <= 12; ++c)
            if (mask & (1u << (c - 1))) intervals.push_back(c);
        const auto matches = r.matchesForMask(mask);
        for (std::size_t t = 0; t < odd.size(); ++t) {
            const bool expected = chordMatch(*r.chordTypes()[t].definition, intervals);
            const bool listed = std::find(matches.begin(), matches.end(), t) != matches.end();
            ASSERT_EQ(listed, expected) << odd[t].name << " mask " << mask;
        }
    }
}

TEST(NoteDegree, NamesTheFlattenedDegree) {
    EXPECT_EQ(noteDegree(3, kMajorScale), "♭3");
    EXPECT_EQ(noteDegree(6, kMajorScale), "♭5");
    EXPECT_EQ(noteDegree(10, kMajorScale), "♭7");
    EXPECT_FALSE(noteDegree(2, kMajorScale));  // 3 semitones is not a major-scale step
    EXPECT_FALSE(noteDegree(1, std::vector<int>{}));
}

}  // namespace
}  // namespace doveded
