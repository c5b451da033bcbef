/*
 * Checks the tune command, which reads a WAV file and prints a series of pitch readings, each with
 * time, frequency, median, note, octave, cents and string. TuneCommandTest writes test signals to
 * WAV files in the fixture's folder and pulls the values of one key out of the JSON output. The
 * tests cover readings against an instrument's strings and a reference pitch, conversion of stereo
 * 48000 Hz input, and silence. They also cover broken files and arguments, a truncated file tuned
 * as far as it goes, and a damaged stored reference pitch.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "cli/cli_test_support.h"
#include "platform/value.h"
#include "support/test_support.h"
#include "tuner/tuner_test_signals.h"
#include "tuner/wav_test_files.h"

namespace doveded::cli {
namespace {

class TuneCommandTest : public CliFixture {
  protected:
    // Writes the 16-bit samples as a mono WAV in the test folder and returns its path for the
    // command line.
    std::string wav(const std::string& name, const std::vector<std::int16_t>& samples) {
        const auto path = dir / name;
        testing::writeMonoWav(path, samples);
        return path.string();
    }

    // The readings of a --json run.
    static std::vector<std::string> field(const std::string& json, const std::string& key) {
        // Each value runs from just after the marker to the next comma, newline or closing brace,
        // so string values keep their quotes and an absent string reads null.
        std::vector<std::string> values;
        // The marker includes the closing quote and the colon, so "note" does not also match
        // "notes".
        const std::string marker = "\"" + key + "\": ";
        for (auto at = json.find(marker); at != std::string::npos; at = json.find(marker, at + 1)) {
            const auto start = at + marker.size();
            values.push_back(json.substr(start, json.find_first_of(",\n}", start) - start));
        }
        return values;
    }
};

// The low E string of a guitar, then A2 a little flat: each reading with its time, note,
// octave, cents and string, as JSON.
TEST_F(TuneCommandTest, PrintsEachReadingOfAWavFile) {
    // 82.41 Hz (the low E) for half a second, followed by A2 (110 Hz) lowered 12.5 cents for
    // another half second.
    auto samples = testing::sine(82.41, 12000, 44100 / 2);
    const auto flatA = testing::sine(110.0 * std::exp2(-12.5 / 1200.0), 12000, 44100 / 2, 0, 22050);
    samples.insert(samples.end(), flatA.begin(), flatA.end());
    const std::string file = wav("strings.wav", samples);

    const CliResult r = run({"--json", "tune", file, "--instrument", "Electric Guitar"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find("\"instrument\": \"Electric Guitar\""), std::string::npos);
    EXPECT_NE(r.out.find("\"reference\": 440.0"), std::string::npos);
    const auto notes = field(r.out, "note");
    const auto strings = field(r.out, "string");
    const auto octaves = field(r.out, "octave");
    const auto cents = field(r.out, "cents");
    const auto times = field(r.out, "time");
    ASSERT_GE(notes.size(), 20u);
    ASSERT_EQ(strings.size(), notes.size());
    EXPECT_EQ(notes.front(), "\"E\"");
    EXPECT_EQ(strings.front(), "6");
    EXPECT_EQ(octaves.front(), "2");
    EXPECT_EQ(cents.front(), "0");
    // 4096 / 44100 = 0.09288 s, the moment the first full window of samples has arrived.
    EXPECT_EQ(times.front(), "0.09288");  // the first whole window: 4096 samples
    EXPECT_EQ(notes.back(), "\"A\"");
    EXPECT_EQ(strings.back(), "5");
    // The A set 12.5 cents flat is reported as -12.
    EXPECT_EQ(cents.back(), "-12");
    EXPECT_EQ(field(r.out, "frequency").size(), notes.size());
    EXPECT_EQ(field(r.out, "median").size(), notes.size());

    // A reference pitch of its own, and a note between strings has no string.
    const CliResult high = run(
        {"--json", "tune", wav("f.wav", testing::sine(87.31, 12000, 22050)), "--reference", "442"});
    // 87.31 Hz is F2 at 440 Hz; against 442 Hz it sits about 7.8 cents low, reported as -7, and it
    // falls between strings, so its string is null.
    ASSERT_EQ(high.status, 0) << high.err;
    EXPECT_EQ(field(high.out, "note").back(), "\"F\"");
    EXPECT_EQ(field(high.out, "string").back(), "null");
    EXPECT_EQ(field(high.out, "cents").back(), "-7");

    // For people: a table.
    const CliResult text = run({"tune", file});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("time  frequency     median  note"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("E       "), std::string::npos) << text.out;
}

// Other formats are converted, and the conversion is said; a silent file has no readings.
TEST_F(TuneCommandTest, ConvertsOtherFormatsAndReportsNothingForSilence) {
    testing::WavBytes stereo;
    stereo.channels = 2;
    stereo.sampleRate = 48000;
    // The frequency is scaled by 44100/48000 so the tone, stored at 48000 Hz, comes out at 196 Hz,
    // the G of string 3; each sample is written to both channels.
    for (std::int16_t s : testing::sine(196.0 * 44100.0 / 48000.0, 9000, 24000)) {
        stereo.addSamples16({s, s});
    }
    stereo.write(dir / "stereo.wav");
    const CliResult r = run({"--json", "tune", (dir / "stereo.wav").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("mixed 2 channels to mono"), std::string::npos);
    EXPECT_NE(r.out.find("resampled from 48000 Hz to 44100 Hz"), std::string::npos);
    EXPECT_EQ(field(r.out, "note").back(), "\"G\"");
    EXPECT_EQ(field(r.out, "string").back(), "3");

    // One second of zeros gives an empty readings list and still status 0.
    const CliResult silent =
        run({"--json", "tune", wav("silence.wav", std::vector<std::int16_t>(44100, 0))});
    ASSERT_EQ(silent.status, 0) << silent.err;
    EXPECT_NE(silent.out.find("\"readings\": []"), std::string::npos) << silent.out;
}

TEST_F(TuneCommandTest, BadFilesAndArgumentsFailWithOneLine) {
    testing::writeFile(dir / "text.wav", "this is not a WAV file at all");
    testing::WavBytes truncated;
    truncated.addSamples16(testing::sine(110.0, 12000, 8192));
    // The header claims 100000 bytes of data although only 8192 samples follow.
    truncated.declaredDataSize = 100000;
    truncated.write(dir / "truncated.wav");
    testing::WavBytes adpcm;
    // Format tag 2 is not plain PCM (tag 1), so the reader must refuse the encoding as
    // unsupported.
    adpcm.formatTag = 2;
    adpcm.addSamples16({1, 2, 3});
    adpcm.write(dir / "adpcm.wav");
    const std::string empty = wav("empty.wav", {});
    const std::string good = wav("good.wav", testing::sine(110.0, 12000, 8192));

    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;
    };
    // Status 1 marks a file or instrument that cannot be used; status 2 marks a command line that
    // does not parse.
    const std::vector<Case> cases = {
        {{"tune", (dir / "text.wav").string()}, 1, "not a WAV file"},
        {{"tune", (dir / "adpcm.wav").string()}, 1, "unsupported WAV encoding"},
        {{"tune", (dir / "missing.wav").string()}, 1, "cannot open"},
        {{"tune", empty}, 1, "it holds no audio"},
        {{"tune", good, "--instrument", "Kazoo"}, 1, "unknown instrument \"Kazoo\""},
        {{"tune"}, 2, "usage: tune FILE.wav"},
        {{"tune", good, good}, 2, "usage: tune FILE.wav"},
        {{"tune", good, "--reference", "500"}, 2, "--reference takes a number from 410"},
        {{"tune", good, "--reference", "abc"}, 2, "--reference takes a number"},
        {{"tune", good, "--speed", "2"}, 2, "unknown option --speed"},
    };
    for (const Case& c : cases) {
        const CliResult r = run(c.args);
        EXPECT_EQ(r.status, c.status) << ::testing::PrintToString(c.args);
        EXPECT_EQ(r.err.rfind("doveded-cli: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // The only newline is the last character, so the message is one line.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
    }

    // A truncated file is tuned as far as it goes, with a warning.
    const CliResult r = run({"--json", "tune", (dir / "truncated.wav").string()});
    EXPECT_EQ(r.status, 0) << r.err;
    // A truncated file is not an error: the command tunes the 8192 frames present and warns on the
    // error stream.
    EXPECT_NE(r.err.find("is truncated; tuning the 8192 frames it holds"), std::string::npos);
    EXPECT_NE(r.out.find("\"truncated\": true"), std::string::npos);
    EXPECT_EQ(field(r.out, "note").back(), "\"A\"");
}

// A damaged stored reference pitch is not used: 440 Hz is.
TEST_F(TuneCommandTest, DamagedStoredReferenceReadsAs440) {
    const std::string file = wav("a.wav", testing::sine(440.0, 12000, 22050));
    // Written into the stored settings by hand: the command line refuses such a value itself.
    std::filesystem::create_directories(dir / "config");
    // The settings file is written before the run, so the command loads a stored reference of 9000
    // Hz, outside the accepted 410 to 470 Hz.
    std::ofstream(dir / "config" / "settings.plist")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>referenceFrequency</key><real>9000</real></dict></plist>\n";
    const CliResult r = run({"--json", "tune", file});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\"reference\": 440.0"), std::string::npos);
    // After falling back to 440 Hz, the 440 Hz sine reads 0 cents.
    EXPECT_EQ(field(r.out, "cents").back(), "0");
    EXPECT_NE(r.err.find("outside 410 to 470 Hz"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace doveded::cli
