// Recognition against the definitions the application ships.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/test_support.h"
#include "theory/chord_recogniser.h"
#include "theory/chord_recognition_texts.h"
#include "theory/key_memory_settings.h"
#include "theory/key_state.h"
#include "theory/theory_resources.h"

namespace doveded {
namespace {

using Notes = std::vector<int>;

// A fixture that builds one TheoryResources and one recogniser for the whole suite rather than per
// test, so every test reads the same shipped tables; the two static pointers are owned here and
// live from SetUpTestSuite until TearDownTestSuite.
class ShippedRecognition : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        resources_ = new TheoryResources(testing::resourcesFolder());
        // The recogniser is built from the resources, so resources_ has to exist before this line
        // runs.
        recogniser_ = new ChordRecogniser(ChordRecogniser::fromResources(*resources_));
    }
    static void TearDownTestSuite() {
        // Deletes in the reverse order of creation, the recogniser before the resources it was
        // built from.
        delete recogniser_;
        delete resources_;
    }

    // Readings of the notes in the key, as "Key|Modifier|Type".
    static std::vector<std::string> readings(const Notes& notes, const std::string& key) {
        // Each call builds fresh settings and state for the named key and restores them before the
        // recognition key is taken, so no key from an earlier call leaks into this reading.
        KeyMemorySettings settings(key);
        KeyState state(settings);
        state.restore();
        const auto records =
            recogniser_->chordRecogniser(notes, RecognitionKey::current(*resources_, state));
        std::vector<std::string> out;
        // A nullopt result leaves the list empty. Each record becomes key|modifier|type: the
        // matched chord type sits in the modifier slot and fallbacks such as Power sit in the type
        // slot. So C E G reads "C|Major|" and C with E♭ reads "C|♭3|Power".
        if (records)
            for (const auto& r : *records) out.push_back(r.key + "|" + r.modifier + "|" + r.type);
        return out;
    }

    // Null outside the suite's setup and teardown; shared by every test in the suite.
    static TheoryResources* resources_;
    static ChordRecogniser* recogniser_;
};

TheoryResources* ShippedRecognition::resources_ = nullptr;
ChordRecogniser* ShippedRecognition::recogniser_ = nullptr;

TEST_F(ShippedRecognition, UsesTheCombinedChordSet) {
    // Later tests dereference each definition without checking it, which is why every entry must
    // carry one.
    ASSERT_GT(recogniser_->chordTypes().size(), 100u);
    EXPECT_EQ(recogniser_->chordTypes().front().name, "Major");
    for (const auto& t : recogniser_->chordTypes()) EXPECT_TRUE(t.definition) << t.name;
}

TEST_F(ShippedRecognition, CommonChordsInRootPositionAndInversions) {
    struct Case {
        const char* what;
        Notes notes;
        const char* key;
        const char* reading;  // must be among the readings
        bool first;           // and be the first one
    };
    // Muted strings (-1) are skipped and octave duplicates count once. So open G, 43 47 50 55 59
    // 67, reduces to pitch classes 7, 11 and 2, which is G B D.
    const Case cases[] = {
        {"C major", {48, 52, 55}, "C", "C|Major|", true},
        {"C major, first inversion", {52, 55, 60}, "C", "C/E |Major|", false},
        {"C major, second inversion", {43, 48, 52}, "C", "C/G |Major|", true},
        {"A minor", {57, 60, 64}, "A", "A|Minor|", true},
        {"A minor, first inversion", {48, 52, 57}, "A", "A/C |Minor|", false},
        {"G7", {43, 47, 50, 53}, "G", "G|7|", true},
        {"G7 over F", {41, 43, 47, 50}, "G", "G/F |7|", false},
        {"C major 7", {48, 52, 55, 59}, "C", "C|Major 7|", true},
        {"D minor 7", {50, 53, 57, 60}, "C", "D|Minor 7|", true},
        {"B diminished", {47, 50, 53}, "C", "B|Diminished|", true},
        {"F♯ diminished 7", {54, 57, 60, 63}, "G", "F♯|Diminished 7|", true},
        {"D sus4", {50, 55, 57}, "D", "D|Sus4|", true},
        {"E♭ augmented", {51, 55, 59}, "E♭", "E♭|Augmented|", true},
        {"C7 without its fifth", {48, 52, 58}, "C", "C|7|", true},
        // Guitar shapes, muted strings given as -1.
        {"open C (x32010)", {-1, 48, 52, 55, 60, 64}, "C", "C|Major|", true},
        {"open G (320003)", {43, 47, 50, 55, 59, 67}, "G", "G|Major|", true},
        {"open E minor (022000)", {40, 47, 52, 55, 59, 64}, "G", "E|Minor|", true},
        {"open strings E A D G B E", {40, 45, 50, 55, 59, 64}, "E", "E|Minor 7 Add 11|", false},
        {"E, A, D, G, B, E as Em11", {40, 45, 50, 55, 59, 64}, "E", "E|Minor 11|", false},
        {"C 13", {48, 52, 58, 62, 69}, "C", "C|13|", false},
        {"fifth", {48, 55}, "C", "C|Power|", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto found = readings(c.notes, c.key);
        ASSERT_FALSE(found.empty());
        // Where several types fit the same notes only membership is checked, because the order of
        // readings then follows the order of the shipped chord types.
        if (c.first) {
            EXPECT_EQ(found.front(), c.reading);
        } else {
            EXPECT_NE(std::find(found.begin(), found.end(), c.reading), found.end())
                << ::testing::PrintToString(found);
        }
    }
}

TEST_F(ShippedRecognition, DegenerateInputs) {
    EXPECT_TRUE(readings({}, "C").empty());
    EXPECT_TRUE(readings({-1, -1, -99}, "C").empty());
    // 60, 72 and 84 are one pitch class, so the single remaining note falls back to "Not a valid
    // Chord".
    EXPECT_EQ(readings({60, 72, 84}, "C"), std::vector<std::string>{"C||Not a valid Chord"});
    // A minor third: no two-note chord type, so the degree names it.
    EXPECT_EQ(readings({60, 63}, "C"), std::vector<std::string>{"C|♭3|Power"});
    EXPECT_EQ(readings({60, 66}, "C"), std::vector<std::string>{"C|♭5|Power"});
    // Every pitch class at once names nothing.
    Notes all;
    for (int n = 60; n < 72; ++n) all.push_back(n);
    // All twelve pitch classes match no type and fall back to the rooted-chord text.
    EXPECT_EQ(readings(all, "C"), std::vector<std::string>{"C||rooted Chord"});
}

TEST_F(ShippedRecognition, TablesAgreeWithChordMatchForEveryShippedType) {
    // Walks all 4096 subsets of intervals 1..12, where bit c−1 set means interval c is present.
    // For example, mask 145 sets bits 0, 4 and 7, giving {1, 5, 8}: root, major third and fifth.
    // The lookup table and chordMatch must agree for every shipped type, and ASSERT stops at the
    // first mask where they differ.
    for (unsigned mask = 0; mask < 4096; ++mask) {
        std::vector<int> intervals;
        for (int c = 1; c <= 12; ++c)
            if (mask & (1u << (c - 1))) intervals.push_back(c);
        const auto matches = recogniser_->matchesForMask(mask);
        const auto& types = recogniser_->chordTypes();
        for (std::size_t t = 0; t < types.size(); ++t) {
            const bool expected = chordMatch(*types[t].definition, intervals);
            const bool listed = std::find(matches.begin(), matches.end(), t) != matches.end();
            ASSERT_EQ(listed, expected) << types[t].name << " mask " << mask;
        }
    }
}

TEST_F(ShippedRecognition, ChordNamesResolveAgainstTheShippedTypes) {
    using R = std::optional<NoteAndChordType>;
    EXPECT_EQ(determineNoteAndchordType("C♯m 7", *resources_), (R{{"C♯", "Minor 7"}}));
    EXPECT_EQ(determineNoteAndchordType("Cm", *resources_), (R{{"C", "Minor"}}));
    // This pins the shipped behaviour in which a trailing m7 is not read, and "dim7" comes back as
    // the abbreviation itself rather than the full name.
    EXPECT_EQ(determineNoteAndchordType("Cm7", *resources_), (R{{"C", "Major"}}));
    EXPECT_EQ(determineNoteAndchordType("E♭ o", *resources_), (R{{"E♭", "Diminished"}}));
    EXPECT_EQ(determineNoteAndchordType("A dim7", *resources_), (R{{"A", "dim7"}}));
}

}  // namespace
}  // namespace doveded
