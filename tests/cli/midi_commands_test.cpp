/*
 * Tests the midi and render commands and the playback rules they share: foldTransposition,
 * snapSpeed and secondsAtTick. midi reads a file as the Jam screen does and reports its timing,
 * track rows, markers, comments and key. render writes chosen rows to a mono 44.1 kHz WAV.
 * Built-in songs come from the resources folder; other input files are built with MidiFileWriter
 * in the fixture's temporary folder. Rendered audio is read back and its pitch measured with
 * PitchAnalyzer, so that transposition and note timing are checked by ear rather than by counters.
 */
#include "cli/midi_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "cli/cli_test_support.h"
#include "midi/b_midi_manager.h"
#include "midi/midi_file_writer.h"
#include "sound/wav_file.h"
#include "support/test_support.h"
#include "tuner/pitch_analyzer.h"

namespace doveded::cli {
namespace {

class MidiCommands : public CliFixture {
  protected:
    static std::string song(const std::string& name) {
        return (testing::resourcesFolder() / "Rozazidevi" / (name + ".mid")).string();
    }
    // The test fails if MidiFileWriter::write gives a true result.
    std::string write(const MidiFileWriter& w, const std::string& name) {
        const auto path = dir / name;
        EXPECT_FALSE(w.write(path));
        return path.string();
    }
};

// Rows number the named tracks in order, while the track numbers are the file's own. Bar 13 starts
// at 12 bars of 4 beats of 480 ticks, which is 23040. The length is 36 bars of 1920 ticks, 69120;
// at 96 bpm a bar lasts 2.5 s, so 36 bars last 90 s.
TEST_F(MidiCommands, MidiReportsABuiltInSongAsTheJamScreenReadsIt) {
    const auto r = run({"--json", "midi", song("Twelve Bar Blues")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(has(r.out, R"("ppqn": 480, "tempo": 96.0, "timeSignature": "4/4")")) << r.out;
    EXPECT_TRUE(has(r.out, R"("tracks": [{"row": 0, "track": 1, "name": "Piano"},
                                         {"row": 1, "track": 2, "name": "Bass"},
                                         {"row": 2, "track": 3, "name": "Drums"}])"));
    EXPECT_TRUE(has(r.out, R"({"tick": 0, "fields": ["@IMP_CHORD", "7", "A"]})"));
    // Bar 13 of four quarters of 480 ticks: the blues scale takes over.
    EXPECT_TRUE(
        has(r.out, R"({"tick": 23040, "fields": ["@Imp_Pattern_Scale", "Minor Blues", "A"]})"));
    EXPECT_TRUE(has(r.out, R"("comments": "A shuffle in A.\nPlay the A minor pentatonic)"));
    EXPECT_TRUE(has(r.out, R"("key": {"tonic": "A", "mode": "Minor Pentatonic",
                                      "from": "markers"})"));
    // Three choruses of 12 bars at 96 bpm; the closing chord starts after 36 bars.
    EXPECT_TRUE(has(r.out, R"("lengthTicks": 69120, "seconds": 90.0)")) << r.out;

    const auto text = run({"midi", song("Twelve Bar Blues")});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("key A Minor Pentatonic (from the file's markers)"), std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("| Play the A minor pentatonic"), std::string::npos);
}

// A format-0 file at 96 ticks per quarter holds a C major triad and then a rising C major scale,
// with no markers. The key therefore comes from an estimate, and a chord marker is made up from
// the notes; the track takes the name of program 0.
TEST_F(MidiCommands, MidiEstimatesTheKeyAndNamesChordsOfAFileWithoutMarkers) {
    MidiFileWriter w(0, 96);
    auto& t = w.addTrack();
    t.timeSignature(0, 6, 8).programChange(0, 0, 0);
    for (int n : {48, 52, 55}) t.note(0, 192, 0, n, 90);  // C major
    std::int64_t tick = 192;
    for (int n : {60, 62, 64, 65, 67, 69, 71, 72}) {
        t.note(tick, 96, 0, n, 90);
        tick += 96;
    }
    const auto file = write(w, "scale.mid");
    const auto r = run({"--json", "midi", file});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(has(r.out, R"("timeSignature": "6/8")"));
    EXPECT_TRUE(
        has(r.out, R"("tracks": [{"row": 0, "track": 0, "name": "Acoustic Grand Piano"}])"));
    EXPECT_TRUE(has(r.out, R"({"tick": 0, "fields": ["@IMP_CHORD", "maj", "C"]})"));
    EXPECT_TRUE(has(r.out, R"("key": {"tonic": "C", "mode": "Major", "from": "estimate"})"));
    EXPECT_TRUE(has(r.out, R"("comments": "")"));
    // Analysing a file leaves the user's stored scale alone.
    const auto scale = run({"settings", "get", "scale"});
    EXPECT_EQ(scale.out, "Major\n");
}

// A file with a bad header and a missing file both give the same status-1 message, for midi and
// for render alike, and render leaves no output file.
TEST_F(MidiCommands, UnreadableFilesFailWithThePlainMessage) {
    testing::writeFile(dir / "notes.mid", "MThd but then nothing useful");
    for (const std::string& file : {(dir / "notes.mid").string(), (dir / "absent.mid").string()}) {
        for (const char* command : {"midi", "render"}) {
            std::vector<std::string> args{command, file};
            if (std::string(command) == "render") args.push_back((dir / "out.wav").string());
            const auto r = run(args);
            EXPECT_EQ(r.status, 1) << command << " " << file;
            EXPECT_NE(r.err.find("doveded-cli: Unable to open MIDI file."), std::string::npos)
                << r.err;
        }
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "out.wav"));
    // The rest are usage errors with status 2: a missing file, a missing output path, an empty
    // entry in --tracks and a --speed of 9. A row the song lacks is status 1 instead.
    EXPECT_EQ(run({"midi"}).status, 2);
    EXPECT_EQ(run({"render", song("Jig in D")}).status, 2);
    EXPECT_EQ(run({"render", song("Jig in D"), "x.wav", "--tracks", "1,,2"}).status, 2);
    EXPECT_EQ(run({"render", song("Jig in D"), "x.wav", "--speed", "9"}).status, 2);
    const auto noRow = run({"render", song("Jig in D"), (dir / "x.wav").string(), "--tracks", "3"});
    EXPECT_EQ(noRow.status, 1);
    EXPECT_NE(noRow.err.find("no track row 3"), std::string::npos) << noRow.err;
}

// Values reduce modulo 12 into the range -6..+5: 7 becomes -5, 6 becomes -6, -7 becomes 5 and 13
// becomes 1.
TEST(JamPlaybackRules, TranspositionFoldsIntoSixDownToFiveUp) {
    const std::vector<std::pair<int, int>> cases = {{0, 0},  {1, 1},   {5, 5},   {6, -6},
                                                    {7, -5}, {-1, -1}, {-6, -6}, {-7, 5},
                                                    {12, 0}, {13, 1},  {-13, -1}};
    for (const auto& [in, out] : cases) EXPECT_EQ(foldTransposition(in), out) << in;
}

// Speeds strictly within 0.05 of 1.0 become exactly 1.0, while 0.95 and 1.05 stay as given.
TEST(JamPlaybackRules, SpeedsNearNormalSnapToNormal) {
    const std::vector<std::pair<double, double>> cases = {
        {0.96, 1.0}, {1.04, 1.0}, {0.95, 0.95}, {1.05, 1.05}, {0.9, 0.9}, {1.1, 1.1}, {0.5, 0.5}};
    for (const auto& [in, out] : cases) EXPECT_DOUBLE_EQ(snapSpeed(in), out) << in;
}

// At 96 ppqn and 120 bpm, 960 ticks are 10 beats of 0.5 s, which is 5 s. The next 96 ticks at 60
// bpm add 1 s, and speed 2 halves the total.
TEST(JamPlaybackRules, SecondsFollowTheTempoChangesAndTheSpeed) {
    BSequence s;
    s.setPPQN(96);
    s.setBPM(120.0);
    BTempoEvent first(BTempoEvent::kTempoChange, 0);
    first.setBPM(120.0f);
    BTempoEvent slower(BTempoEvent::kTempoChange, 960);
    slower.setBPM(60.0f);
    s.addEvent(std::move(first));
    s.addEvent(std::move(slower));
    EXPECT_DOUBLE_EQ(secondsAtTick(s, 960, 1.0), 5.0);
    EXPECT_DOUBLE_EQ(secondsAtTick(s, 1056, 1.0), 6.0);
    EXPECT_DOUBLE_EQ(secondsAtTick(s, 1056, 2.0), 3.0);
}

TEST_F(MidiCommands, RenderWritesTheSongAndAppliesSpeedAndTransposition) {
    MidiFileWriter w(0, 480);
    // A 1920-tick A3 at 480 ppqn and 120 bpm lasts 4 beats, 2 s. Speed 0.96 snaps to 1.0 and a
    // transposition of 7 folds to -5.
    w.addTrack().tempo(0, 120).programChange(0, 0, 0).note(0, 1920, 0, 57, 100);
    const auto file = write(w, "two-seconds.mid");
    const auto normal = (dir / "normal.wav").string();
    auto r = run({"--json", "render", file, normal, "--speed", "0.96", "--transpose", "7"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(has(r.out, R"("transpose": -5, "speed": 1.0, "tracks": [0], "notes": 1)")) << r.out;
    const auto a = readWav(normal);
    ASSERT_TRUE(a.audio) << a.error;
    EXPECT_EQ(a.audio->sampleRate, 44100);
    EXPECT_EQ(a.audio->channels, 1);
    // Two seconds of song and the ring-out.
    EXPECT_NEAR(a.audio->seconds(), 3.5, 0.05);

    const auto slow = (dir / "slow.wav").string();
    r = run({"--json", "render", file, slow, "--speed", "0.5"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto b = readWav(slow);
    ASSERT_TRUE(b.audio) << b.error;
    // At half speed the note lasts 4 s, plus the same 1.5 s ring-out, which gives 5.5 s.
    EXPECT_NEAR(b.audio->seconds(), 5.5, 0.05);

    // A3 moved down five semitones is E3 (164.8 Hz), half a second in.
    PitchAnalyzer analyzer(44100.0f, 50.0f, 1500.0f);
    const auto samples = a.audio->mono16();
    const auto at = static_cast<std::size_t>(0.5 * 44100);
    const auto hz =
        analyzer.analyse(std::span<const std::int16_t>(samples).subspan(at, analyzer.bufferSize()));
    ASSERT_TRUE(hz);
    EXPECT_NEAR(*hz, 164.81, 164.81 * 0.01);
}

TEST_F(MidiCommands, RenderPlaysOnlyTheRowsAskedFor) {
    // A channel that never chose a program belongs to no row: it sounds unless rows are named.
    MidiFileWriter single(0, 480);
    // The channel-0 note follows a program change and the channel-4 note has none. Without
    // --tracks both sound (2 notes); --tracks 0 keeps only the channel-0 note.
    single.addTrack().programChange(0, 0, 0).note(0, 240, 0, 60, 90).note(0, 240, 4, 64, 90);
    const auto f0 = write(single, "single.mid");
    auto r = run({"--json", "render", f0, (dir / "a.wav").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(has(r.out, R"("tracks": [0], "notes": 2)")) << r.out;
    r = run({"--json", "render", f0, (dir / "a.wav").string(), "--tracks", "0"});
    EXPECT_TRUE(has(r.out, R"("tracks": [0], "notes": 1)")) << r.out;

    // Tracks beyond the track map's range are chosen by their rows all the same.
    MidiFileWriter many(1, 480);
    // Twenty tracks each hold one note on channel t % 9; choosing row 18 must give exactly that
    // track's single note.
    for (int t = 0; t < 20; ++t) many.addTrack().note(t * 10, 240, t % 9, 48 + t, 90);
    const auto f1 = write(many, "many.mid");
    r = run({"--json", "render", f1, (dir / "b.wav").string(), "--tracks", "18"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(has(r.out, R"("tracks": [18], "notes": 1)")) << r.out;
}

// The bass of a built-in song, rendered alone (and moved up a tone), sounds the bass notes of
// the file at the times the file gives them.
TEST_F(MidiCommands, RenderedBassFollowsTheSong) {
    const std::string file = song("Ballad in F");
    BMidiManager reader(BMidiManager::Context{});
    const auto sequence = reader.processMidiFile(std::filesystem::path(file), "Ballad in F");
    ASSERT_TRUE(sequence) << reader.lastError();
    ASSERT_EQ(sequence->trackNames().at(1), "Bass");
    // Notes carry the file's track number, so row 1 is mapped to it before the notes are filtered.
    const std::int64_t bassTrack = sequence->trackNumberForRow(1);

    const auto out = (dir / "bass.wav").string();
    const auto r = run({"--json", "render", file, out, "--tracks", "1", "--transpose", "2"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto wav = readWav(out);
    ASSERT_TRUE(wav.audio) << wav.error;
    const auto samples = wav.audio->mono16();

    PitchAnalyzer analyzer(44100.0f, 50.0f, 1000.0f);
    int checked = 0;
    for (const BMidiNote& n : sequence->notes()) {
        if (n.track() != bassTrack) continue;
        const double start = secondsAtTick(*sequence, n.startTime(), 1.0);
        const double end = secondsAtTick(*sequence, n.endTime(), 1.0);
        // Only notes of at least 0.6 s are checked, so the window starting 0.2 s in lies inside
        // the note.
        if (end - start < 0.6) continue;
        // A window after the attack, well inside the note.
        const auto from = static_cast<std::size_t>((start + 0.2) * 44100);
        ASSERT_LT(from + analyzer.bufferSize(), samples.size());
        const auto hz = analyzer.analyse(
            std::span<const std::int16_t>(samples).subspan(from, analyzer.bufferSize()));
        ASSERT_TRUE(hz) << "no pitch at " << start << " s";
        // Frequency becomes a MIDI number: 110 Hz gives 69 + 12·log2(0.25), which is 45. remainder
        // by 12 folds an octave error to 0, so only the note name must match.
        const double heard = 69.0 + 12.0 * std::log2(*hz / 440.0);
        const int expected = n.note() + 2;
        // The detector may land an octave off on a bass; the note itself must be right.
        const double offset = std::remainder(heard - expected, 12.0);
        EXPECT_NEAR(offset, 0.0, 0.3)
            << "at " << start << " s heard " << *hz << " Hz for note " << expected;
        if (++checked == 12) break;
    }
    EXPECT_EQ(checked, 12);
}

}  // namespace
}  // namespace doveded::cli
