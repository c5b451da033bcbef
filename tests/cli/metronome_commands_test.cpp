/*
 * Runs the metronome command through CliFixture: the command writes a mono WAV of clicks to --out
 * and reports every beat, and the tests check that beat list, the written audio and the refusals.
 * peakBetween reads the file back so the tests can confirm that sounded beats start sharply at
 * their grid times and silent beats do not. Bad arguments give status 2 and leave no file; an
 * unwritable path gives status 1. Both kinds of failure put "doveded-cli: " at the start of
 * stderr.
 */
#include "cli/metronome_commands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "cli/cli_test_support.h"
#include "sound/wav_file.h"
#include "support/test_support.h"

namespace doveded::cli {
namespace {

struct MetronomeCommandTest : CliFixture {};

// The loudest sample of the mono audio in [from, to) seconds.
float peakBetween(const WavAudio& audio, double from, double to) {
    float peak = 0.0f;
    // The start is clamped to 0 and the end to the sample count, so windows that run past either
    // end stay in range. Seconds become sample indexes by truncation: 0.25 s at 44100 Hz is sample
    // 11025.
    const auto begin = static_cast<std::size_t>(std::max(0.0, from) * audio.sampleRate);
    const auto end =
        std::min(audio.samples.size(), static_cast<std::size_t>(to * audio.sampleRate));
    for (std::size_t i = begin; i < end; ++i) peak = std::max(peak, std::abs(audio.samples[i]));
    return peak;
}

// Eighth notes at 120 BPM come every 0.25 s, so two seconds hold beats 0 to 7 and none at 2.0 s.
// --kinds covers beats 1 to 3, and beat 4 falls back to kind 1, the HiHat.
TEST_F(MetronomeCommandTest, RendersTheClicksAndListsThem) {
    const auto wav = (dir / "click.wav").string();
    const auto r = run({"--json", "metronome", "--bpm", "120", "--beats", "4", "--note-value", "8",
                        "--kinds", "0,3,2", "--seconds", "2", "--out", wav});
    ASSERT_EQ(r.status, 0) << r.err;
    // Eighth notes at 120 BPM: a beat every 0.25 s; the kinds given, then tick 1 for beat 4.
    for (int n = 0; n < 8; ++n) {
        char entry[160];
        const int kind = (std::vector{0, 3, 2, 1})[static_cast<std::size_t>(n % 4)];
        const char* sound = (std::vector{"\"Kick\"", "null", "\"WoodBlock\"",
                                         "\"HiHat\""})[static_cast<std::size_t>(n % 4)];
        // The time goes through Value::toJson, so it is spelled exactly as the command prints it.
        std::snprintf(entry, sizeof entry,
                      "\"time\": %s,\n      \"kind\": %d,\n      \"sound\": %s",
                      Value(0.25 * n).toJson().c_str(), kind, sound);
        EXPECT_NE(r.out.find(entry), std::string::npos) << entry << "\n" << r.out;
    }
    EXPECT_EQ(r.out.find("\"time\": 2.0"), std::string::npos);
    EXPECT_NE(r.out.find("\"out\": \"" + wav + "\""), std::string::npos);

    const auto read = readWav(wav);
    ASSERT_TRUE(read.audio) << read.error;
    EXPECT_EQ(read.audio->sampleRate, 44100);
    EXPECT_EQ(read.audio->channels, 1);
    // Two seconds at 44100 Hz is 88200 frames.
    EXPECT_EQ(read.audio->frames(), 88200u);
    // Each sounded beat rises sharply right at its grid time; the silent ones add nothing.
    for (int n = 0; n < 8; ++n) {
        const double t = 0.25 * n;
        const float before = peakBetween(*read.audio, t - 0.005, t);
        const float after = peakBetween(*read.audio, t, t + 0.005);
        // n % 4 == 1 is the kind-3 beat, whose sound is null, so its level may not rise more than
        // 20% over the 5 ms before it.
        if (n % 4 == 1) {
            EXPECT_LT(after, 1.2f * before + 1e-4f) << t;
        } else {
            EXPECT_GT(after, 2.0f * before + 0.01f) << t;
        }
    }
}

TEST_F(MetronomeCommandTest, SaysWhatItWroteForPeople) {
    const auto wav = (dir / "people.wav").string();
    const auto r =
        run({"metronome", "--bpm", "60", "--beats", "3", "--seconds", "3.5", "--out", wav});
    ASSERT_EQ(r.status, 0) << r.err;
    // At 60 BPM, 3.5 s holds beats at 0, 1, 2 and 3 s, which is four beats. With no --note-value
    // given, the signature prints as 3/4.
    EXPECT_EQ(r.out, "Wrote " + wav + ": 4 beats (4 sounded) in 3.500 s at 60 BPM, 3/4\n");
}

TEST_F(MetronomeCommandTest, RefusesBadArguments) {
    const auto wav = (dir / "x.wav").string();
    // Each case breaks one rule: no --bpm, a --bpm of 19 or 321, zero beats, a note value of 3,
    // kind 4, more kinds than beats, an empty kind, zero seconds, no --out, or an extra argument.
    const std::vector<std::vector<std::string>> cases = {
        {"metronome", "--beats", "4", "--seconds", "1", "--out", wav},
        {"metronome", "--bpm", "19", "--beats", "4", "--seconds", "1", "--out", wav},
        {"metronome", "--bpm", "321", "--beats", "4", "--seconds", "1", "--out", wav},
        {"metronome", "--bpm", "120", "--beats", "0", "--seconds", "1", "--out", wav},
        {"metronome", "--bpm", "120", "--beats", "4", "--note-value", "3", "--seconds", "1",
         "--out", wav},
        {"metronome", "--bpm", "120", "--beats", "4", "--kinds", "0,4", "--seconds", "1", "--out",
         wav},
        {"metronome", "--bpm", "120", "--beats", "2", "--kinds", "0,1,1", "--seconds", "1", "--out",
         wav},
        {"metronome", "--bpm", "120", "--beats", "4", "--kinds", "0,,1", "--seconds", "1", "--out",
         wav},
        {"metronome", "--bpm", "120", "--beats", "4", "--seconds", "0", "--out", wav},
        {"metronome", "--bpm", "120", "--beats", "4", "--seconds", "1"},
        {"metronome", "--bpm", "120", "--beats", "4", "--seconds", "1", "--out", wav, "extra"},
    };
    for (const auto& args : cases) {
        const auto r = run(args);
        EXPECT_EQ(r.status, 2) << args[2] << " " << r.err;
        EXPECT_EQ(r.err.rfind("doveded-cli: ", 0), 0u) << r.err;
    }
    // None of the refused runs may leave the output file behind.
    EXPECT_FALSE(std::filesystem::exists(wav));
}

TEST_F(MetronomeCommandTest, AFileThatCannotBeWrittenFails) {
    // The missing folders make the write fail, which is a runtime error (status 1) rather than a
    // usage error.
    const auto r = run({"metronome", "--bpm", "120", "--beats", "4", "--seconds", "1", "--out",
                        (dir / "no" / "such" / "folder" / "x.wav").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind("doveded-cli: ", 0), 0u) << r.err;
}

}  // namespace
}  // namespace doveded::cli
