/*
 * Checks the render-notes command, which plays a list of notes with a named sound into a WAV file.
 * RenderNotesTest::samplesOf reads a written file back and requires 44100 Hz mono. The tests then
 * measure loudness and pitch over set stretches of its samples with the shared sound helpers.
 * Beyond the good path they cover the reference pitch, how sound names resolve, argument errors
 * that print one line and write nothing, and a SoundFont that cannot be used.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "cli/cli_test_support.h"
#include "sound/sound_test_support.h"
#include "sound/wav_file.h"
#include "support/test_support.h"

namespace doveded::cli {
namespace {

class RenderNotesTest : public CliFixture {
  protected:
    std::vector<float> samplesOf(const std::string& file) {
        const WavReadResult read = readWav(file);
        EXPECT_TRUE(read.audio) << read.error;
        // Returns no samples when the file cannot be read, so the caller's later checks fail
        // instead of reaching into absent audio.
        if (!read.audio) return {};
        EXPECT_EQ(read.audio->sampleRate, 44100);
        EXPECT_EQ(read.audio->channels, 1);
        return read.audio->samples;
    }
};

// Two notes a gap apart, each heard at its pitch in its own stretch of the file, the second
// held a second and then let ring for another.
TEST_F(RenderNotesTest, NotesArePlayedAGapApartIntoAMonoWavFile) {
    const std::string out = (dir / "notes.wav").string();
    // Two notes with a 700 ms gap: the second starts at 0.7 s, is held for 1 s and rings for 1 s
    // more, so the file runs 0.7 + 1 + 1 = 2.7 s.
    const CliResult r = run({"--json", "render-notes", "--sound", "Piano", "--notes", "A3,64",
                             "--gap", "700", "--out", out});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\"out\": \"" + out + "\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"seconds\": 2.7"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"sound\": \"Piano\""), std::string::npos) << r.out;

    const std::vector<float> samples = samplesOf(out);
    // 2.7 s at 44100 Hz is 119070 samples.
    ASSERT_EQ(samples.size(), static_cast<std::size_t>(2.7 * 44100));
    EXPECT_GT(testing::rms(std::span(samples).first(4410)), 0.005);  // from the start
    // Note 57 (A3) is measured from sample 4410, which is 0.1 s; note 64 is measured from sample
    // 33075, which is 0.75 s, just after its start at 0.7 s.
    const auto first = testing::notePitch(samples, 4410, testing::frequencyOf(57));
    const auto second = testing::notePitch(samples, 33075, testing::frequencyOf(64));
    ASSERT_TRUE(first && second);
    EXPECT_NEAR(testing::centsBetween(testing::frequencyOf(57), *first), 0.0, 10.0);
    EXPECT_NEAR(testing::centsBetween(testing::frequencyOf(64), *second), 0.0, 10.0);
    // Held, then released: sound to the end of the held second, fading after it.
    const double held = testing::rms(std::span(samples).subspan(70000, 4410));
    const double tail = testing::rms(std::span(samples).last(4410));
    EXPECT_GT(held, 0.001);
    EXPECT_LT(tail, held / 4.0);

    // Without --json, one line for people.
    const CliResult plain = run({"render-notes", "--sound", "Bass", "--notes", "E1", "--out", out});
    ASSERT_EQ(plain.status, 0) << plain.err;
    // One note with no gap: 1 s held plus 1 s of ring gives 2.00 s.
    EXPECT_EQ(plain.out, out + ": 1 note as \"Bass\", A4 = 440.0 Hz: 2.00 s\n");
}

// The reference pitch moves every note (442 Hz: about 7.85 cents up); an identifier the note
// players map elsewhere, or do not know, says which sound played.
TEST_F(RenderNotesTest, ReferencePitchAndSoundChoice) {
    // Renders note 57 with the given reference and measures its pitch from sample 6615 (0.15 s),
    // still searching near note 57's 440 Hz frequency.
    auto pitchWith = [&](const std::string& reference) {
        const std::string out = (dir / ("ref" + reference + ".wav")).string();
        const CliResult r = run({"render-notes", "--sound", "Acoustic", "--notes", "57",
                                 "--reference", reference, "--out", out});
        EXPECT_EQ(r.status, 0) << r.err;
        return testing::notePitch(samplesOf(out), 6615, testing::frequencyOf(57));
    };
    const auto at440 = pitchWith("440"), at442 = pitchWith("442");
    ASSERT_TRUE(at440 && at442);
    // 1200 × log2(442 / 440) comes to about 7.85 cents.
    EXPECT_NEAR(testing::centsBetween(*at440, *at442), 7.85, 1.5);

    const std::string out = (dir / "other.wav").string();
    // "Overdrive" is played by the "Electric" sound, and the JSON reports that name.
    const CliResult overdrive =
        run({"--json", "render-notes", "--sound", "Overdrive", "--notes", "E2", "--out", out});
    ASSERT_EQ(overdrive.status, 0) << overdrive.err;
    EXPECT_NE(overdrive.out.find("\"sound\": \"Electric\""), std::string::npos) << overdrive.out;
    const CliResult unknown =
        run({"render-notes", "--sound", "Theremin", "--notes", "E2", "--out", out});
    // An unknown sound still renders with status 0; the command only warns on the error stream.
    ASSERT_EQ(unknown.status, 0) << unknown.err;
    EXPECT_NE(unknown.err.find("no sound is called \"Theremin\""), std::string::npos)
        << unknown.err;

    // An instrument's name plays that instrument's sound.
    const CliResult byInstrument =
        run({"--json", "render-notes", "--sound", "Bass Guitar", "--notes", "E1", "--out", out});
    ASSERT_EQ(byInstrument.status, 0) << byInstrument.err;
    EXPECT_NE(byInstrument.out.find("\"sound\": \"Bass\""), std::string::npos) << byInstrument.out;
    EXPECT_EQ(byInstrument.err.find("no sound is called"), std::string::npos) << byInstrument.err;
}

TEST_F(RenderNotesTest, BadArgumentsAndUnwritableFilesFailWithOneLine) {
    const std::string out = (dir / "bad.wav").string();
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{"render-notes", "--notes", "60", "--out", out}, 2, "--sound"},
        {{"render-notes", "--sound", "Piano", "--out", out}, 2, "--notes"},
        {{"render-notes", "--sound", "Piano", "--notes", "60"}, 2, "--out"},
        {{"render-notes", "--sound", "Piano", "--notes", "60,,62", "--out", out}, 2, "empty entry"},
        {{"render-notes", "--sound", "Piano", "--notes", "60,", "--out", out}, 2, "empty entry"},
        {{"render-notes", "--sound", "Piano", "--notes", "128", "--out", out}, 2, "128"},
        {{"render-notes", "--sound", "Piano", "--notes", "-1", "--out", out}, 2, "-1"},
        {{"render-notes", "--sound", "Piano", "--notes", "H4", "--out", out}, 2, "H4"},
        {{"render-notes", "--sound", "Piano", "--notes", "60", "--gap", "-5", "--out", out},
         2,
         "--gap"},
        {{"render-notes", "--sound", "Piano", "--notes", "60", "--reference", "500", "--out", out},
         2,
         "--reference takes a number from 410"},
        {{"render-notes", "--sound", "Piano", "--notes", "60", "--out", out, "extra"},
         2,
         "unexpected \"extra\""},
        {{"render-notes", "--sound", "Piano", "--notes", "60", "--out",
          (dir / "no" / "such" / "folder" / "x.wav").string()},
         1,
         "x.wav"},
    };
    // Each failure must print exactly one line on the error stream, starting with the program's
    // prefix and naming the fault, and nothing on standard output; bad arguments give status 2,
    // and the unwritable file gives 1.
    for (const Case& c : cases) {
        const CliResult r = run(c.args);
        EXPECT_EQ(r.status, c.status) << ::testing::PrintToString(c.args);
        EXPECT_EQ(r.err.rfind("doveded-cli: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // The first newline is the last character, so the message is a single line.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
    // No failing case, including the missing folder, may create bad.wav.
    EXPECT_FALSE(std::filesystem::exists(out));
}

// A bank file that is no SoundFont: the render fails plainly and writes nothing.
TEST_F(RenderNotesTest, AnUnusableSoundFontFailsAndWritesNothing) {
    testing::writeFile(dir / "junk.sf2", "RIFF but not really a SoundFont");
    ::setenv("DOVEDED_SOUNDFONT", (dir / "junk.sf2").c_str(), 1);
    const std::string out = (dir / "silent.wav").string();
    const CliResult r = run({"render-notes", "--sound", "Piano", "--notes", "60", "--out", out});
    ::unsetenv("DOVEDED_SOUNDFONT");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("doveded-cli: nothing sounded: the SoundFont"), std::string::npos)
        << r.err;
    EXPECT_FALSE(std::filesystem::exists(out));
}

}  // namespace
}  // namespace doveded::cli
