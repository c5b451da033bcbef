/*
 * Runs the theory commands (identify, key, chord, scales and chord-types) through the CliFixture
 * runner and checks both their JSON and their plain output. TheoryCommands adds helpers that build
 * the exact JSON document a --json run prints, so some tests compare whole outputs while others
 * only look for fragments. The tests cover chord naming and inversions, note spelling by key and
 * degree, the basic, advanced and user vocabularies, and the advancedSwitch setting that gates
 * advanced scale types. They also cover user types saved directly into the record store, and bad
 * input, which must be a one-line usage error.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "cli/cli_test_support.h"
#include "platform/value.h"
#include "store/record_store.h"
#include "support/test_support.h"

namespace doveded::cli {
namespace {

class TheoryCommands : public CliFixture {
  protected:
    // The one JSON document a --json run prints for the value.
    static std::string json(const Value& v) { return v.toJson(true) + "\n"; }

    // Wraps C strings as a Value list of texts, used for a chord's expected "elements" and
    // "notes".
    static Value texts(std::initializer_list<const char*> items) {
        Value::List list;
        for (const char* s : items) list.emplace_back(s);
        return Value(std::move(list));
    }

    // Builds one entry of identify's "records" list, with its four fields named as the command
    // prints them.
    static Value record(const char* key, const char* type, const char* modifier, int found) {
        return Value(Value::Dict{{"Key", Value(key)},
                                 {"Type", Value(type)},
                                 {"Modifier", Value(modifier)},
                                 {"NumbersFound", Value(found)}});
    }

    static bool contains(const std::string& text, const std::string& part) {
        return text.find(part) != std::string::npos;
    }
};

TEST_F(TheoryCommands, IdentifyNamesRootPositionAndInversions) {
    // C4 E4 G4 is C major in root position: one record with key "C", an empty type, modifier
    // "Major" and three notes found.
    auto r = run({"--json", "identify", "C4", "E4", "G4"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              json(Value(Value::Dict{{"key", Value("C")},
                                     {"records", Value(Value::List{record("C", "", "Major", 3)})},
                                     {"text", Value("C Major ")}})));

    // Note numbers and names mix; the inversion is named over its bass.
    r = run({"--json", "identify", "64", "G4", "C5"});
    ASSERT_EQ(r.status, 0) << r.err;
    // 64 is E4, so E, G and C over an E bass form the first inversion, named "C/E " with the bass
    // after the slash.
    EXPECT_EQ(
        r.out,
        json(Value(Value::Dict{{"key", Value("C")},
                               {"records", Value(Value::List{record("C/E ", "", "Major", 3)})},
                               {"text", Value("C/E  Major ")}})));

    // --key spells in that key (E: sharps) and prefers the key note for re-rooting.
    r = run({"--json", "identify", "--key", "E", "C#4", "F4", "Ab4", "B4"});
    // C♯ F A♭ B are C♯ E♯ G♯ B spelled differently; with --key E the root is written C♯ and the
    // chord is a 7.
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(contains(r.out, R"("Key": "C♯")")) << r.out;
    EXPECT_TRUE(contains(r.out, R"("Modifier": "7")")) << r.out;

    r = run({"--json", "identify", "C4", "G4"});
    // Two notes a fifth apart are named a power chord.
    EXPECT_TRUE(contains(r.out, R"("Modifier": "Power")")) << r.out;
    r = run({"--json", "identify", "C4", "C5"});
    // C4 and C5 are one pitch class, so only one note is found and the record says it is not a
    // valid chord.
    EXPECT_EQ(r.out, json(Value(Value::Dict{
                         {"key", Value("C")},
                         {"records", Value(Value::List{record("C", "Not a valid Chord", "", 1)})},
                         {"text", Value("C  Not a valid Chord")}})));
}

TEST_F(TheoryCommands, IdentifyPrintsAnAlignedTableAndLeavesTheStoredKeyAlone) {
    auto r = run({"identify", "--key", "D", "D3", "F#3", "A3", "C4"});
    ASSERT_EQ(r.status, 0) << r.err;
    // With --key D the plain output is a table with aligned columns, followed by a "Detector:"
    // line naming the chord.
    EXPECT_TRUE(contains(r.out, "Key  Modifier  Type  Intervals\n  D    7               4\n"))
        << r.out;
    EXPECT_TRUE(contains(r.out, "Detector: D 7 \n")) << r.out;
    r = run({"settings", "get", "key"});
    // --key applies only to its own run: the stored key is still C.
    EXPECT_EQ(r.out, "C\n");
}

TEST_F(TheoryCommands, KeyListsNotesDegreesPatternsAndFollowUps) {
    auto r = run({"--json", "key", "--key", "G", "--scale", "Major"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The scale's notes are written as degree(note), with F♯ as G major's seventh.
    EXPECT_TRUE(contains(r.out, R"-("notes": [
    "1(G)",
    "2(A)",
    "3(B)",
    "4(C)",
    "5(D)",
    "6(E)",
    "7(F♯)"
  ],)-"))
        << r.out;
    // Each degree's chord is listed, with the seventh degree diminished (F♯o).
    for (const char* chord :
         {"\"degree\": 1,\n      \"chord\": \"G \"", "\"degree\": 2,\n      \"chord\": \"Am \"",
          "\"degree\": 7,\n      \"chord\": \"F♯o \""})
        EXPECT_TRUE(contains(r.out, chord)) << chord;
    EXPECT_TRUE(contains(r.out, "\"patterns\": [\n    \"G  D  Em  C \",")) << r.out;
    // After A minor (degree 2): the progressions' row for degree 2, then the borrowed chords.
    EXPECT_TRUE(contains(r.out, R"-("Am ": [
      "D Major",
      "F♯ Diminished",
      "B Minor",
      "G Major",
      "D Minor",)-"))
        << r.out;

    r = run({"key", "--key", "A", "--scale", "Minor", "--mode", "dorian"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The heading names the mode by both its number and its name.
    EXPECT_TRUE(contains(r.out, "A Minor, mode 3 (Dorian)\n")) << r.out;
    EXPECT_TRUE(contains(r.out, "Notes:     1(A)  2(B)  ♭3(C)  4(D)  5(E)  ♭6(F)  ♭7(G)\n"))
        << r.out;
    EXPECT_TRUE(contains(r.out, "  1  Dm    -> ")) << r.out;

    // An advanced scale type needs the switch; a scale with five notes has five degrees.
    EXPECT_EQ(run({"key", "--key", "C", "--scale", "Whole Tone"}).status, 2);
    r = run({"--json", "--set", "advancedSwitch=1", "key", "--key", "C", "--scale", "Whole Tone"});
    EXPECT_EQ(r.status, 0) << r.err;
    r = run({"--json", "key", "--key", "Eb", "--scale", "Major Pentatonic"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Major Pentatonic has five notes, so its degrees stop at 5.
    EXPECT_TRUE(contains(r.out, R"("degree": 5,)"));
    EXPECT_FALSE(contains(r.out, R"("degree": 6,)"));
}

TEST_F(TheoryCommands, ChordDescribesAResolvedChordType) {
    auto r = run({"--json", "chord", "--root", "Bb", "--type", "m7"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Bb is written B♭ and m7 resolves to "Minor 7", whose fifth is optional, shown as (5),
    // leaving 3 required notes and 1 optional. Each value is the element's semitones above the
    // root plus one: ♭3 (3 semitones) is 4, and ♭7 (10) is 11.
    EXPECT_EQ(r.out, json(Value(Value::Dict{
                         {"root", Value("B♭")},
                         {"type", Value("m7")},
                         {"resolved", Value("Minor 7")},
                         {"elements", texts({"1", "♭3", "(5)", "♭7"})},
                         {"values", Value(Value::List{Value(1), Value(4), Value(8), Value(11)})},
                         {"requiredNotes", Value(3)},
                         {"optionalCount", Value(1)},
                         {"notes", texts({"B♭", "D♭", "F", "A♭"})},
                         {"detail", Value("  1(B♭)    ♭3(D♭)    5(F)    ♭7(A♭)  ")}})));
    // Spelled in the root's own key: sharps for F♯.
    r = run({"--json", "chord", "--root", "F#", "--type", "Major"});
    // F♯ major is spelled with sharps: F♯ A♯ C♯.
    EXPECT_TRUE(contains(r.out, R"("notes": [
    "F♯",
    "A♯",
    "C♯"
  ],)")) << r.out;
    r = run({"chord", "--root", "C", "--type", "Add 9"});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(contains(r.out, "C Add 9\n")) << r.out;
    // The 9 of C is D, with value 15: 14 semitones plus one.
    EXPECT_TRUE(contains(r.out, "  9       D     15\n")) << r.out;
}

TEST_F(TheoryCommands, NotesAreWrittenByDegreeInKeysAndAsTypedWithoutOne) {
    // Without --key a note keeps the name it was typed with; MIDI numbers take the tables of
    // the stored key (C).
    auto r = run({"--json", "identify", "C#4", "E4", "G#4"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Without --key, C#4 keeps the sharp it was typed with and is written C♯.
    EXPECT_TRUE(contains(r.out, R"("Key": "C♯")")) << r.out;
    r = run({"identify", "C#4", "E4", "G#4"});
    EXPECT_TRUE(contains(r.out, "Notes: C♯   E   G♯   (key C)\n")) << r.out;
    r = run({"--json", "identify", "61", "64", "68"});
    // MIDI 61 takes the stored key C's spelling, D♭, not C♯.
    EXPECT_TRUE(contains(r.out, R"("Key": "D♭")")) << r.out;
    // In a key the notes are its members: A minor's leading tone is G♯.
    r = run({"identify", "--key", "A", "E3", "G#3", "B3", "D4"});
    // With --key A, G#3 is written G♯, the leading tone of A minor.
    EXPECT_TRUE(contains(r.out, "Notes: E   G♯   B   D   (key A)\n")) << r.out;
    // The lowest note is the bass whatever the order given: E4 G4 C4 is C major.
    r = run({"--json", "identify", "E4", "G4", "C4"});
    // The notes are given out of order, but the lowest, C4, is the bass, so the chord is C major
    // in root position.
    EXPECT_TRUE(contains(r.out, R"("Key": "C",)")) << r.out;
    // An inversion whose root is neither of the first two notes is named over its bass.
    r = run({"--json", "identify", "--key", "C", "G3", "B3", "E4"});
    // G3 B3 E4 is E minor over G; its root E is the third note given, yet the chord is still named
    // E/G over its bass.
    EXPECT_TRUE(contains(r.out, R"("Key": "E/G ")")) << r.out;
    EXPECT_TRUE(contains(r.out, R"("text": "E/G  Minor )")) << r.out;

    struct Case {
        const char* key;
        const char* scale;
        const char* notes;
    };
    // Spellings follow the scale degrees, so a note can be E♯ in F♯ major, or C♭ and F♭ in E♭
    // minor and C♭ major, rather than its enharmonic white key.
    const Case cases[] = {
        {"A", "Harmonic Minor", "1(A)  2(B)  ♭3(C)  4(D)  5(E)  ♭6(F)  7(G♯)"},
        {"D", "Harmonic Minor", "1(D)  2(E)  ♭3(F)  4(G)  5(A)  ♭6(B♭)  7(C♯)"},
        {"F#", "Major", "1(F♯)  2(G♯)  3(A♯)  4(B)  5(C♯)  6(D♯)  7(E♯)"},
        {"Eb", "Minor", "1(E♭)  2(F)  ♭3(G♭)  4(A♭)  5(B♭)  ♭6(C♭)  ♭7(D♭)"},
        {"Cb", "Major", "1(C♭)  2(D♭)  3(E♭)  4(F♭)  5(G♭)  6(A♭)  7(B♭)"},
    };
    for (const auto& c : cases) {
        r = run({"key", "--key", c.key, "--scale", c.scale});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(contains(r.out, std::string("Notes:     ") + c.notes + "\n")) << r.out;
    }
    r = run({"--json", "key", "--key", "A", "--scale", "Harmonic Minor"});
    // The raised seventh of A harmonic minor puts degree 7's chord on G♯.
    EXPECT_TRUE(contains(r.out, "\"degree\": 7,\n      \"chord\": \"G♯")) << r.out;

    r = run({"--json", "chord", "--root", "C", "--type", "dim7"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The diminished seventh of C is B𝄫, degree 7 lowered twice, not A.
    EXPECT_TRUE(contains(r.out, R"("notes": [
    "C",
    "E♭",
    "G♭",
    "B𝄫"
  ],)")) << r.out;
    r = run({"--json", "chord", "--root", "E", "--type", "7 Sharp 9"});
    // The ♯9 of E is F𝄪: the 9 is F♯, raised once more.
    EXPECT_TRUE(contains(r.out, "♯9(F𝄪)")) << r.out;
}

TEST_F(TheoryCommands, ScalesAndChordTypesListBothVocabularies) {
    auto r = run({"--json", "scales"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(contains(r.out, R"("basic": [
    "Dorian",)"))
        << r.out;
    EXPECT_TRUE(contains(r.out, R"("Whole Tone")"));
    r = run({"--json", "chord-types"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(contains(r.out, R"("basic": [
    "Major",
    "Minor",)"))
        << r.out;
    EXPECT_TRUE(contains(r.out, R"("7 Sharp 9")"));
    r = run({"scales"});
    // The plain listing heads each list with its name and count, then prints one name a line,
    // indented by two spaces.
    EXPECT_TRUE(contains(r.out, "Basic (13):\n  Dorian\n")) << r.out;
}

// The wider vocabulary: at least 130 chord types and 120 scale types as the lists show them
// (on the six strings of the default guitar), the additions only in the advanced lists, and
// the new types and their abbreviations resolved and spelled by the other commands.
TEST_F(TheoryCommands, TheAdvancedVocabularyHoldsTheWiderTables) {
    // The names of one list of the people's output ("Basic (13):" then one name a line).
    const auto names = [&](const std::string& command, const std::string& list) {
        // Even with the switch off, the plain listing prints both the basic and the advanced
        // lists.
        const auto r = run({"--set", "advancedSwitch=0", command});
        EXPECT_EQ(r.status, 0) << r.err;
        std::vector<std::string> out;
        std::istringstream lines(r.out);
        std::string line;
        bool inList = false;
        while (std::getline(lines, line)) {
            // A line without the two-space indent is a heading; it turns collection on only if it
            // starts with the wanted list's name, and off otherwise.
            if (line.rfind("  ", 0) != 0) {
                inList = line.rfind(list, 0) == 0;
                continue;
            }
            // Strips the indent and keeps the name.
            if (inList) out.push_back(line.substr(2));
        }
        return out;
    };
    const auto in = [](const std::vector<std::string>& list, const std::string& name) {
        return std::find(list.begin(), list.end(), name) != list.end();
    };
    const auto chordsBasic = names("chord-types", "Basic");
    const auto chordsAll = names("chord-types", "Advanced");
    const auto scalesBasic = names("scales", "Basic");
    const auto scalesAll = names("scales", "Advanced");
    EXPECT_GE(chordsAll.size(), 130u);
    EXPECT_GE(scalesAll.size(), 120u);
    // A set built from each list must be as large as the list, so no name appears twice.
    EXPECT_EQ(std::set<std::string>(chordsAll.begin(), chordsAll.end()).size(), chordsAll.size());
    EXPECT_EQ(std::set<std::string>(scalesAll.begin(), scalesAll.end()).size(), scalesAll.size());
    // Each new type must be in the advanced list and absent from the basic one.
    for (const char* chord : {"7 Sharp 9 Flat 13", "Minor Major 7 Flat 6", "13 Sus4 Flat 9",
                              "Minor 13 Sharp 11", "Augmented 11"}) {
        EXPECT_TRUE(in(chordsAll, chord)) << chord;
        EXPECT_FALSE(in(chordsBasic, chord)) << chord;
    }
    for (const char* scale : {"Messiaen Mode 3", "Bebop Locrian", "Raga Yaman", "Man Gong",
                              "Two Semitone Tritone"}) {
        EXPECT_TRUE(in(scalesAll, scale)) << scale;
        EXPECT_FALSE(in(scalesBasic, scale)) << scale;
    }

    struct Chord {
        const char* root;
        const char* typed;
        const char* resolved;
        const char* notes;
    };
    // Each typed abbreviation must resolve to its full name and spell its notes; for example, C
    // with 7#9b13 gives C E G B♭ D♯ A♭.
    for (const Chord& c : {Chord{"C", "7#9b13", "7 Sharp 9 Flat 13", "C E G B♭ D♯ A♭"},
                           Chord{"A", "m(maj7)b6", "Minor Major 7 Flat 6", "A C E F G♯"},
                           Chord{"E♭", "13sus4b9", "13 Sus4 Flat 9", "E♭ A♭ B♭ D♭ F♭ C"},
                           Chord{"D", "m13#11", "Minor 13 Sharp 11", "D F A C E G♯ B"},
                           Chord{"B♭", "dim7b13", "Diminished 7 Add Flat 13", "B♭ D♭ F♭ A𝄫 G♭"}}) {
        SCOPED_TRACE(c.typed);
        const auto r = run({"--json", "chord", "--root", c.root, "--type", c.typed});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(has(r.out, std::string(R"("resolved": ")") + c.resolved + "\"")) << r.out;
        std::string notes;
        std::istringstream words(c.notes);
        // Builds the compact array text, so "C E G" becomes "C","E","G" for the bracketed match.
        for (std::string w; words >> w;) notes += (notes.empty() ? "\"" : ",\"") + w + "\"";
        EXPECT_TRUE(has(r.out, "\"notes\": [" + notes + "]")) << r.out;
    }
    const auto key = run({"--json", "--set", "advancedSwitch=1", "key", "--key", "C", "--scale",
                          "Messiaen Mode 3"});
    ASSERT_EQ(key.status, 0) << key.err;
    // Messiaen Mode 3 on C has nine notes, spelled by degree.
    EXPECT_TRUE(has(key.out, R"j("notes": ["1(C)", "2(D)", "♭3(E♭)", "3(E)", "♯4(F♯)", "5(G)",
                                           "♭6(A♭)", "♭7(B♭)", "7(B)"])j"))
        << key.out;
    // With the switch off the new scale types are out of reach, as the pickers hide them.
    const auto hidden = run({"--set", "advancedSwitch=0", "key", "--key", "C", "--scale",
                             "Messiaen Mode 3"});
    // With the switch off the scale is refused, and the error mentions "advanced".
    EXPECT_NE(hidden.status, 0);
    EXPECT_NE(hidden.err.find("advanced"), std::string::npos) << hidden.err;
}

TEST_F(TheoryCommands, TheUsersOwnTypesAreListedAndUsable) {
    {
        // Held in a block of its own, so this store object ends before the commands run on the
        // same data folder.
        RecordStore store{std::filesystem::path(data)};
        // The third field is false for the chord type and true for the scale type; each shows up
        // in the matching user list below.
        StoredUserType chord{std::nullopt, "Mystic", false, {"1", "♯4", "♭7", "3", "6", "9"}};
        StoredUserType scale{std::nullopt, "Zz Mine", true, {"1", "♭2", "3", "4", "5", "♭6", "♭7"}};
        ASSERT_TRUE(store.saveUserType(chord) && store.saveUserType(scale));
    }
    auto r = run({"--json", "scales"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(contains(r.out, R"("user": [
    "Zz Mine"
  ])")) << r.out;
    // In the basic list, the advanced list and the user list.
    std::size_t listed = 0;
    for (auto at = r.out.find("\"Zz Mine\""); at != std::string::npos;
         at = r.out.find("\"Zz Mine\"", at + 1))
        ++listed;
    // Zz Mine appears in the basic, advanced and user lists, so three times.
    EXPECT_EQ(listed, 3u) << r.out;
    r = run({"--json", "chord-types"});
    EXPECT_TRUE(contains(r.out, R"("user": [
    "Mystic"
  ])")) << r.out;
    r = run({"--json", "key", "--key", "D♭", "--scale", "Zz Mine"});
    ASSERT_EQ(r.status, 0) << r.err;
    // In D♭ the user scale is spelled by degree: ♭2 is E𝄫 and ♭6 is B𝄫.
    EXPECT_TRUE(
        contains(squeezed(r.out),
                 R"x("notes":["1(D♭)","♭2(E𝄫)","3(F)","4(G♭)","5(A♭)","♭6(B𝄫)","♭7(C♭)"])x"))
        << r.out;
    // Measured from C, these notes are 1, ♯4, ♭7, 3, 6 and 9, the elements of Mystic, so identify
    // names that type.
    r = run({"--json", "identify", "C3", "F♯3", "B♭3", "E4", "A4", "D5"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(contains(r.out, R"("Modifier": "Mystic")")) << r.out;
}

TEST_F(TheoryCommands, BadInputIsAUsageErrorOnOneLine) {
    const std::vector<std::vector<std::string>> bad = {
        {"identify"},
        {"identify", "H4"},
        {"identify", "128"},
        {"identify", "-1"},
        {"identify", "C4", "--key", "H"},
        {"identify", "C4", "--key", "E#"},
        {"key", "--key", "C"},
        {"key", "--key", "C", "--scale", "Nonesuch"},
        {"key", "--key", "X", "--scale", "Major"},
        {"key", "--key", "C", "--scale", "Major", "--mode", "9"},
        {"key", "--key", "C", "--scale", "Major", "extra"},
        {"chord", "--root", "C", "--type", "nonesuch"},
        {"chord", "--root", "Q", "--type", "Major"},
        {"chord", "--root", "C"},
        {"scales", "extra"},
        {"chord-types", "--frob"},
    };
    // Each bad input must be a usage error (status 2) printed as one prefixed line, with nothing
    // on standard output.
    for (const auto& args : bad) {
        const auto r = run(args);
        EXPECT_EQ(r.status, 2) << ::testing::PrintToString(args);
        EXPECT_EQ(r.err.rfind("doveded-cli: ", 0), 0u) << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
}

}  // namespace
}  // namespace doveded::cli
