/*
 * Drives the command-line front end through CliFixture's run, which hands back an exit status,
 * standard output and standard error, and checks the instruments, tunings, chords and scale
 * commands in both JSON and plain-text form. Most checks look for exact JSON fragments with has,
 * so a change in field order, spacing or spelling of the output breaks them. The tunings test
 * saves a user tuning through RecordStore into the fixture's data folder, inside a block that ends
 * the store's lifetime, before running the command again. In these tests, unknown names end with
 * status 1 and malformed arguments with status 2; parseRootName is also tested directly.
 */
#include "cli/instrument_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "cli/cli_test_support.h"
#include "store/record_store.h"
#include "support/test_support.h"

namespace doveded::cli {
namespace {

class InstrumentCommands : public CliFixture {
  protected:
};

// Each instrument lists its open strings as MIDI note numbers in string order, and that order need
// not be sorted: the Banjo starts at 62 and then drops to 50.
TEST_F(InstrumentCommands, InstrumentsListsTheCatalogue) {
    auto r = run({"--json", "instruments"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(has(
        r.out,
        R"({"name":"Electric Guitar","strings":6,"stringNotes":[40,45,50,55,59,64],"supportedFrets":22,"visible":true,"sound":"Electric"})"))
        << r.out;
    EXPECT_TRUE(has(r.out, R"({"name":"Banjo","strings":5,"stringNotes":[62,50,55,59,62])"));
    EXPECT_TRUE(has(
        r.out, R"({"name":"8-String Guitar","strings":8,"stringNotes":[30,35,40,45,50,55,59,64])"));
    EXPECT_TRUE(has(r.out, R"("sound":"Piano")"));

    // The plain form spells the same open strings as note names with octaves, e.g. the Ukulele's
    // G4 C4 E4 A4.
    r = run({"instruments"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Ukulele"), std::string::npos);
    EXPECT_NE(r.out.find("G4 C4 E4 A4"), std::string::npos) << r.out;
}

// Offsets are semitone shifts per string from the instrument's standard tuning, and notes are the
// result: Drop D's -2 on E2 gives D2. Because --instrument filters the list, no Banjo entry may
// appear.
TEST_F(InstrumentCommands, TuningsListsTheNamedTuningsAndTheUsersOwn) {
    auto r = run({"--json", "tunings", "--instrument", "Electric Guitar"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(has(
        r.out,
        R"({"instrument":"Electric Guitar","name":"Drop D","offsets":[-2,0,0,0,0,0],"notes":["D2","A2","D3","G3","B3","E4"],"user":false})"))
        << r.out;
    EXPECT_TRUE(has(
        r.out,
        R"("name":"Half Step Down","offsets":[-1,-1,-1,-1,-1,-1],"notes":["E♭2","A♭2","D♭3","G♭3","B♭3","E♭4"])"));
    EXPECT_FALSE(has(r.out, R"("instrument":"Banjo")"));

    {
        RecordStore store{std::filesystem::path(data)};
        StoredTuning mine{std::nullopt, "Banjo", "Mine", {0, -2, 0, 0, 0}};
        ASSERT_TRUE(store.saveTuning(mine));
    }
    r = run({"--json", "tunings"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Without --instrument every instrument's tunings are listed. Double C's +1 on the fourth
    // string turns B3 into C4, and no Piano entry appears.
    EXPECT_TRUE(has(
        r.out,
        R"({"instrument":"Banjo","name":"Double C","offsets":[0,-2,0,1,0],"notes":["G4","C3","G3","C4","D4"],"user":false})"));
    EXPECT_TRUE(has(
        r.out,
        R"({"instrument":"Banjo","name":"Mine","offsets":[0,-2,0,0,0],"notes":["G4","C3","G3","B3","D4"],"user":true})"))
        << r.out;
    EXPECT_TRUE(has(r.out, R"x("instrument":"Mandolin","name":"Cross A (AEAE)")x"));
    EXPECT_FALSE(has(r.out, R"("instrument":"Piano")"));

    r = run({"tunings", "--instrument", "Banjo"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The plain form marks the user's own tunings with "(yours)".
    EXPECT_NE(r.out.find("Mine (yours)"), std::string::npos) << r.out;
    // An unknown instrument is status 1; a stray positional argument is status 2.
    EXPECT_EQ(run({"tunings", "--instrument", "Lute"}).status, 1);
    EXPECT_EQ(run({"tunings", "extra"}).status, 2);
}

// With no --instrument or --capo the command answers for the Electric Guitar at capo 0, and the
// first fingering is the top-ranked one. String indexes count from 0 at the lowest string: in
// [-99,3,2,0,1,0], finger 3 on fret 3 is string 1, and first equal to last means one string.
TEST_F(InstrumentCommands, ChordsGivesTheRankedFingeringsWithFingers) {
    auto r = run({"--json", "chords", "--root", "C", "--type", "Major"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(has(
        r.out,
        R"({"instrument":"Electric Guitar","root":"C","type":"Major","capo":0,"fingerings":[{"frets":[-99,3,2,0,1,0],"priority":112,"name":"","keyNote":0,"fingers":[{"finger":1,"fret":1,"first":4,"last":4},{"finger":2,"fret":2,"first":2,"last":2},{"finger":3,"fret":3,"first":1,"last":1}]})"))
        << r.out;

    r = run({"--json", "chords", "--root", "G", "--type", "7", "--instrument", "Ukulele"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(has(r.out, R"("fingerings":[{"frets":[0,2,1,2])")) << r.out;

    // Drop D: the lowest string tuned down two semitones plays D open.
    r = run({"--json", "chords", "--root", "D", "--type", "Major", "--tuning", "-2"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(has(r.out, R"("fingerings":[{"frets":[0,0,0,2,3,2])")) << r.out;

    // With the capo at 2 every fret is at 2 or above.
    r = run({"--json", "chords", "--root", "A", "--type", "Minor", "--capo", "2"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(has(r.out, R"("capo":2)"));
    EXPECT_FALSE(has(r.out, "[-99,0,") || has(r.out, ",1,")) << r.out;

    // A setting changed for the run: inversions of a six-string chord, named by their bass.
    r = run({"--json", "--set", "showInversions=1", "chords", "--root", "C", "--type", "Major"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(has(r.out, R"("name":"/E")")) << r.out;
    r = run({"--json", "chords", "--root", "C", "--type", "Major"});
    EXPECT_FALSE(has(r.out, R"("name":"/E")"));
}

// The ranked line gives the frets low string first; for F the diagram row for fret 1 shows finger
// 1 on the strings sounding at fret 1 and | on the others.
TEST_F(InstrumentCommands, ChordsDrawsDiagramsForPeople) {
    auto r = run({"chords", "--root", "F", "--type", "Major"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("F Major on Electric Guitar"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("#1  1 3 3 2 1 1  priority"), std::string::npos) << r.out;
    // The barre: finger 1 on all six strings at fret 1.
    EXPECT_NE(r.out.find("   1  1 | | | 1 1 \n"), std::string::npos) << r.out;
}

// Each case gives the status it expects and a piece of text that must appear in stderr. A
// five-value tuning succeeds on the six-string default, but the same five values are refused on
// the four-string Ukulele.
TEST_F(InstrumentCommands, ChordsRefusesBadRequests) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{"chords", "--root", "C", "--type", "Major", "--instrument", "Theremin"},
         1,
         "unknown instrument \"Theremin\""},
        {{"chords", "--root", "C", "--type", "Nonsense"}, 1, "unknown chord type"},
        {{"chords", "--root", "H", "--type", "Major"}, 2, "not a note name"},
        {{"chords", "--root", "C", "--type", "Major", "--capo", "23"}, 2, "beyond the last fret"},
        {{"chords", "--root", "C", "--type", "Major", "--tuning", "0,7"}, 2, "outside -5..+5"},
        {{"chords", "--root", "C", "--type", "Major", "--tuning", "0,0,0,0,0"}, 0, ""},
        {{"chords", "--root", "C", "--type", "Major", "--instrument", "Ukulele", "--tuning",
          "0,0,0,0,0"},
         2,
         "4 strings"},
        {{"chords", "--root", "C", "--type", "Major", "--tuning", "1,x"}, 2, "--tuning"},
        {{"chords", "--type", "Major"}, 2, "--root"},
        {{"scale", "--key", "C", "--type", "Nonsense"}, 1, "unknown scale type"},
        {{"scale", "--key", "C", "--type", "Major", "--mode", "9"}, 2, "7 degrees"},
    };
    for (const auto& c : cases) {
        const auto r = run(c.args);
        EXPECT_EQ(r.status, c.status) << c.args[0] << " " << r.err;
        // An empty message matches any stderr, because find("") returns 0, so a successful case
        // only has its status checked.
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

TEST_F(InstrumentCommands, ScaleListsBoxesWithTheUnionLast) {
    auto r = run({"--json", "scale", "--key", "A", "--type", "Minor Pentatonic"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto s = squeezed(r.out);
    const auto lastLayout = s.rfind(R"({"rootNotes":)");
    ASSERT_NE(lastLayout, std::string::npos);
    EXPECT_NE(s.find(R"("union":true)", lastLayout), std::string::npos);
    EXPECT_EQ(s.find(R"("union":true)"), s.find(R"("union":true)", lastLayout));
    // The open A string carries a tonic at fret 0 in the first box.
    EXPECT_TRUE(has(r.out, R"({"fret":0,"tonic":true,"minus":false})")) << r.out;

    // Three strings: no layouts at all.
    r = run({"--json", "scale", "--key", "A", "--type", "Major", "--instrument", "Balalaika"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(has(r.out, R"("layouts":[])")) << r.out;

    // In plain text the union box is labelled "all boxes".
    r = run({"scale", "--key", "G", "--type", "Major", "--instrument", "Mandolin"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("all boxes"), std::string::npos) << r.out;
}

// Both # and ♯, and b and ♭, are accepted, the letter may be lower case ("bb" is 10), and the
// returned name uses the sign form. Cb wraps round to 11; H, an octave number and the empty string
// are rejected.
TEST(RootNames, ParseWithEitherAccidentalSpelling) {
    EXPECT_EQ(parseRootName("C#")->pitchClass, 1);
    EXPECT_EQ(parseRootName("C#")->name, "C♯");
    EXPECT_EQ(parseRootName("bb")->pitchClass, 10);
    EXPECT_EQ(parseRootName("B♭")->name, "B♭");
    EXPECT_EQ(parseRootName("Cb")->pitchClass, 11);
    EXPECT_FALSE(parseRootName("H"));
    EXPECT_FALSE(parseRootName("C4"));
    EXPECT_FALSE(parseRootName(""));
}

}  // namespace
}  // namespace doveded::cli
