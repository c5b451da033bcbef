/*
 * Exercises the Jam screen, RozazideviViewController, by writing small MIDI files with
 * MidiFileWriter, opening them, and advancing virtual time frame by frame while reading its state,
 * transport and audio manager. SongPlan describes a two-track song, songBytes turns it into bytes,
 * and JamTest writes them under the rig's directory before opening, so each test controls tempo,
 * metre, length, markers and key. With the default plan, 96 pulses a quarter at 120 BPM and a note
 * every beat from 0 to 3840, a song is 40 beats, 20 seconds and 41 notes; most timings below
 * follow from that. Sound is rendered offline into buffers to check transposition by measured
 * pitch.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "fretboard/fretboard_rig.h"
#include "midi/midi_file_writer.h"
#include "screens/jam/rozazidevi_view_controller.h"
#include "sound/audio_manager.h"
#include "sound/sound_test_support.h"

namespace doveded {
namespace {

using ::testing::ElementsAre;
using testing::FretboardRig;

// A song made for a test: one track of notes, and what goes on the tempo track.
struct SongPlan {
    // Pulses per quarter note; a four-quarter measure is 4 × 96 = 384 pulses.
    int division = 96;
    // Beats per minute written to the tempo track; at 120 one beat is half a second.
    double tempo = 120.0;
    int numerator = 4;
    int denominator = 4;
    std::int64_t length = 3840;                               // where the last note starts
    std::optional<int> keySharps;                             // a key signature
    std::vector<std::pair<std::int64_t, std::string>> texts;  // markers on the notes' track
    // MIDI note number of every note in the song.
    int note = 60;
    std::int64_t noteLength = 48;
    std::int64_t step = 96;  // one note a beat
};

// Builds a format-1 file: a conductor track with tempo, time signature and an optional key, then a
// track named "Lead" with program 0, its text markers and a note every step from 0 through length.
std::vector<std::uint8_t> songBytes(const SongPlan& s) {
    MidiFileWriter writer(1, s.division);
    auto& conductor = writer.addTrack();
    conductor.tempo(0, s.tempo).timeSignature(0, s.numerator, s.denominator);
    if (s.keySharps) conductor.keySignature(0, *s.keySharps, false);
    auto& notes = writer.addTrack();
    notes.trackName(0, "Lead").programChange(0, 0, 0);
    for (const auto& [tick, text] : s.texts) notes.text(tick, text);
    // The bound is inclusive: 0 to 3840 in steps of 96 is 41 notes.
    for (std::int64_t t = 0; t <= s.length; t += s.step)
        notes.note(t, s.noteLength, 0, s.note, 100);
    return writer.bytes();
}

// The Jam screen in front on a six-string guitar, its songs played on virtual time and their
// sound rendered offline.
class JamTest : public ::testing::Test {
  protected:
    // Key C major is set before the screen loads, and 0.1 s of display ticks run before any test
    // begins.
    JamTest() {
        rig.frame.hub.setCurrentKey("C");
        rig.frame.hub.setScaleType("Major");
        screen.viewDidLoad();
        screen.viewWillAppear();
        screen.viewDidAppear();
        advance(0.1);
    }

    void advance(double seconds) { rig.frame.platform.advance(seconds); }
    // Writes the bytes as a binary file under the rig's directory, replacing any file of that
    // name, and returns its path.
    std::filesystem::path write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const auto path = rig.frame.dir / name;
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    std::filesystem::path writeSong(const std::string& name, const SongPlan& plan) {
        return write(name, songBytes(plan));
    }
    bool open(const std::string& name, const SongPlan& plan) {
        // Returns whatever the screen reports for opening the file, false when it yields no song.
        return screen.openMidiFileWithFullPath(writeSong(name, plan));
    }
    JamScreenState state() { return screen.jamState(); }
    // Plays on and records the beat and measure after every display frame.
    std::vector<std::pair<std::int64_t, std::int64_t>> positions(double seconds) {
        // Steps 1/60 s per display frame and keeps only changes of (beat, measure), so each entry
        // is a new position.
        std::vector<std::pair<std::int64_t, std::int64_t>> out;
        for (double t = 0; t < seconds; t += 1.0 / 60) {
            advance(1.0 / 60);
            const std::pair<std::int64_t, std::int64_t> p{screen.currentBeat(),
                                                          screen.currentMeasure()};
            if (out.empty() || out.back() != p) out.push_back(p);
        }
        return out;
    }

    FretboardRig rig;
    // Declared after rig because members are built in declaration order and the screen takes
    // rig.deps().
    RozazideviViewController screen{rig.deps()};
};

TEST_F(JamTest, ShowsTheSongsLengthAndTempoAtEverySpeed) {
    SongPlan slow;
    slow.tempo = 60;
    // At 60 BPM the 40 beats last 40 s.
    ASSERT_TRUE(open("forty.mid", slow));
    EXPECT_EQ(state().durationText, "00:40") << "at the song's own tempo before it plays";
    ASSERT_TRUE(open("twenty.mid", SongPlan{}));
    EXPECT_EQ(screen.totalSequenceLength(), 3840);
    EXPECT_EQ(state().durationText, "00:20");
    EXPECT_EQ(state().tempoText, "120 BPM");
    EXPECT_EQ(state().speedText, "100%");
    // autoChangeSpeed goes from 100% to 50% and back; at half speed the 20 s song takes 40 s.
    screen.autoChangeSpeed();
    EXPECT_EQ(state().tempoText, "60 BPM");
    EXPECT_EQ(state().speedText, "50%");
    EXPECT_EQ(state().durationText, "00:40");
    screen.autoChangeSpeed();
    EXPECT_EQ(state().tempoText, "120 BPM");

    // The slider snaps strictly between 0.95 and 1.05 to 100 %.
    struct Case {
        double value;
        const char* speed;
        double applied;
    };
    // Inside the open interval, 0.96 and 1.04, the speed snaps to 1.0; 0.9, 1.1 and 0.5 stay as
    // given.
    for (const Case c : {Case{0.96, "100%", 1.0}, Case{1.04, "100%", 1.0}, Case{0.9, "90%", 0.9},
                         Case{1.1, "110%", 1.1}, Case{0.5, "50%", 0.5}}) {
        screen.changeTempoSlider(c.value);
        EXPECT_EQ(state().speedText, c.speed) << c.value;
        EXPECT_DOUBLE_EQ(state().speed, c.applied) << c.value;
        // The player tempo is the native BPM times the applied speed, e.g. 120 × 0.9 = 108.
        EXPECT_NEAR(screen.playerTempo(), screen.nativeBPM() * c.applied, 1e-9) << c.value;
    }
}

TEST_F(JamTest, AnOddTempoFromTheFileReadsAsTheWholeTempo) {
    SongPlan plan;
    plan.tempo = 119.996;
    ASSERT_TRUE(open("odd.mid", plan));
    // The native tempo read back is not the written 119.996, yet it shows as 120 BPM, and half
    // speed as 60.
    EXPECT_NEAR(screen.nativeBPM(), 119.999, 1e-9);
    screen.changeTempoSlider(0.5);
    EXPECT_EQ(state().tempoText, "60 BPM");
    screen.changeTempoSlider(1.0);
    EXPECT_EQ(state().tempoText, "120 BPM");
    EXPECT_EQ(state().speedText, "100%");
}

TEST_F(JamTest, PlaysToTheEndOnTheDisplayTickAndStopsAtTheStart) {
    ASSERT_TRUE(open("twenty.mid", SongPlan{}));
    std::vector<std::uint8_t> started;
    // Status 144 is MIDI note-on, so only note starts are collected.
    screen.audioManager().setNoteObserver(
        [&](std::uint8_t status, std::uint8_t note, std::uint8_t, std::int32_t) {
            if (status == 144) started.push_back(note);
        });
    screen.playCurrentTrack();
    EXPECT_TRUE(screen.playing());
    // 10.1 s at 120 BPM is 20 beats, five four-quarter measures, halfway through the song.
    advance(10.1);
    EXPECT_EQ(state().timeText, "00:10");
    EXPECT_EQ(screen.currentMeasure(), 5);
    // The progress bar moves on as the shown second changes.
    EXPECT_NEAR(state().progress, 0.5, 0.03);
    // 21 s in all passes the last note, which starts at 20 s.
    advance(10.9);
    EXPECT_FALSE(screen.playing()) << "the song stops after its last note";
    // Every note of the song, once (41 beats of 20 s, the last one included).
    EXPECT_EQ(started.size(), 41u);
    // Once stopped, the display goes back to measure 0, beat 1.
    EXPECT_EQ(state().measureText, "0");
    EXPECT_EQ(state().beatText, "1");
}

TEST_F(JamTest, PauseDoesNotCountAndMeasuresMoveWithFastForwardAndRewind) {
    ASSERT_TRUE(open("twenty.mid", SongPlan{}));
    screen.playCurrentTrack();
    advance(4.05);  // two measures
    EXPECT_EQ(screen.currentMeasure(), 2);
    screen.playPause();
    EXPECT_TRUE(screen.paused());
    // Pausing mutes the audio manager; playing again restores volume 1.
    EXPECT_EQ(screen.audioManager().volume(), 0.0f);
    advance(30.0);
    EXPECT_EQ(screen.currentMeasure(), 2);
    screen.playPause();
    EXPECT_EQ(screen.audioManager().volume(), 1.0f);
    // Two more seconds add four beats: measure 3.
    advance(2.0);
    EXPECT_EQ(screen.currentMeasure(), 3);
    // Fast forward moves one measure on and each rewind one back, so 3 + 1 - 2 = 2.
    screen.ffButtonPushed();
    EXPECT_EQ(screen.currentMeasure(), 4);
    screen.rewindButtonPushed();
    screen.rewindButtonPushed();
    EXPECT_EQ(screen.currentMeasure(), 2);
    advance(0.2);
    // At 384 pulses a measure, pulse / 384 gives the measure, 2.
    EXPECT_EQ(screen.clockPulse() / 384, 2);
}

TEST_F(JamTest, AThreeFourSongCountsThreeBeatsWhileAMeasureIsFourQuarters) {
    SongPlan plan;
    plan.numerator = 3;
    ASSERT_TRUE(open("waltz.mid", plan));
    EXPECT_EQ(state().timeSignatureText, "3/4");
    screen.playCurrentTrack();
    // 4.2 s at 120 BPM is about 8.4 quarters, enough for the nine positions read below.
    const auto seen = positions(4.2);
    std::vector<std::int64_t> beats;
    for (const auto& [beat, measure] : seen) beats.push_back(beat);
    EXPECT_THAT(std::vector<std::int64_t>(beats.begin(), beats.begin() + 9),
                ElementsAre(1, 2, 3, 1, 2, 3, 1, 2, 3));
    // The measure changes every four quarter notes: 2 s at 120 BPM.
    EXPECT_EQ(seen[3].second, 0);
    EXPECT_EQ(seen[4].second, 1);  // the fifth quarter
    // The fifth quarter is beat 2 of the second 3/4 bar, yet still measure 1 of four-quarter
    // measures.
    EXPECT_EQ(seen[4].first, 2);
}

TEST_F(JamTest, TheLoopEndRepeatsFromTheLoopStartOrStops) {
    ASSERT_TRUE(open("twenty.mid", SongPlan{}));
    screen.updatedLoopSliderValues(0.25, 0.5);  // pulses 960 to 1920: measures 2 to 5
    EXPECT_EQ(screen.loopStartPoint(), 960);
    EXPECT_EQ(screen.loopEndPoint(), 1920);
    // Repeat is switched on before play, and play starts at the loop start.
    screen.repeatButtonPushed();
    screen.playCurrentTrack();
    advance(0.1);
    EXPECT_GE(screen.clockPulse(), 960);
    advance(5.2);  // past the end: back to the start
    EXPECT_TRUE(screen.playing());
    EXPECT_GE(screen.clockPulse(), 960);
    EXPECT_LT(screen.clockPulse(), 1100);

    // With repeat off, play reaches the loop end and stops, then returns to the start: 960 pulses
    // is 10 beats, 5 s, so "00:05" and measure 960 / 384 = 2.
    screen.repeatButtonPushed();
    advance(5.5);
    EXPECT_FALSE(screen.playing());
    EXPECT_EQ(screen.currentMeasure(), 2) << "the position returns to the loop start";
    EXPECT_EQ(state().timeText, "00:05");

    // A double tap sets the loop to the whole song again.
    screen.resetLoopSlider();
    EXPECT_EQ(screen.loopStartPoint(), 0);
    EXPECT_GE(screen.loopEndPoint(), 3840);
}

TEST_F(JamTest, HoldingTheLoopSliderPausesAndLettingGoWaitsAtTheLoopStart) {
    ASSERT_TRUE(open("twenty.mid", SongPlan{}));
    screen.playCurrentTrack();
    advance(3.0);
    // Touching the slider pauses playback and marks the pause as the slider's.
    screen.rangeSliderTouched();
    EXPECT_TRUE(screen.paused());
    EXPECT_TRUE(screen.pausedBySlider());
    screen.updatedLoopSliderValues(0.5, 1.0);
    // Cancelling the touch keeps the pause and moves to the new loop start, 0.5 × 3840 = 1920.
    screen.rangeSliderTouchCancelled();
    advance(1.0);
    EXPECT_TRUE(screen.paused());
    EXPECT_EQ(screen.clockPulse(), 1920);
    screen.playCurrentTrack();  // play resumes
    advance(1.0);
    EXPECT_FALSE(screen.paused());
    EXPECT_GT(screen.clockPulse(), 1920);
}

TEST_F(JamTest, ScalesAutoStepsThroughThePositionsEveryFewMeasures) {
    SongPlan plan;
    plan.length = 96 * 4 * 34;  // 34 measures
    ASSERT_TRUE(open("long.mid", plan));
    // A scale step every 8 measures.
    rig.frame.hub.settings().setMeasuresPerScaleIncrement(8);
    // The positions of the song's scale, the last being all of them together.
    const int layouts = static_cast<int>(screen.layouts().size());
    ASSERT_GE(layouts, 4);
    screen.modeSelected(RozazideviViewController::kScalesAuto);
    EXPECT_EQ(state().displayMode, 1);
    EXPECT_EQ(rig.frame.hub.currentlySelectedScale(), 0);
    screen.playCurrentTrack();
    std::vector<std::pair<std::int64_t, int>> steps;  // (measure, position)
    int last = rig.frame.hub.currentlySelectedScale();
    // 66 s at 120 BPM is 132 beats, 33 measures, so steps come at measures 8, 16, 24 and 32.
    for (int frame = 0; frame < 60 * 66; ++frame) {
        advance(1.0 / 60);
        if (rig.frame.hub.currentlySelectedScale() != last) {
            last = rig.frame.hub.currentlySelectedScale();
            steps.emplace_back(screen.currentMeasure(), last);
        }
    }
    std::vector<std::pair<std::int64_t, int>> expected;
    // Position i % (layouts - 1) skips the last, all-positions layout; with 5 layouts the fourth
    // step wraps to 0.
    for (int i = 1; i <= 4; ++i) expected.emplace_back(8 * i, i % (layouts - 1));
    EXPECT_EQ(steps, expected);
}

TEST_F(JamTest, ScalesAutoWithFivePositionsGoesRoundFourOfThem) {
    // Five positions: 0 → 1 → 2 → 3 → 0, the fifth (all together) left out.
    SongPlan plan;
    plan.length = 96 * 4 * 34;
    ASSERT_TRUE(open("long.mid", plan));
    rig.frame.hub.settings().setMeasuresPerScaleIncrement(8);
    // The first instrument and scale type with five positions.
    std::string five;
    // Searches every instrument and advanced scale type for one with five layouts, calling refresh
    // after each change so the layouts match it before they are counted.
    for (const auto& instrument : rig.frame.hub.instrumentCatalogue().instrumentNames()) {
        rig.useInstrument(instrument);
        for (const auto& type : rig.frame.hub.theory().scaleTypeNamesAdvanced()) {
            rig.frame.hub.setScaleType(type);
            screen.refresh();
            if (screen.layouts().size() == 5u) {
                five = instrument + " " + type;
                break;
            }
        }
        if (!five.empty()) break;
    }
    ASSERT_FALSE(five.empty()) << "no scale type has five positions";
    screen.modeSelected(RozazideviViewController::kScalesAuto);
    screen.playCurrentTrack();
    std::vector<int> seen{rig.frame.hub.currentlySelectedScale()};
    for (int frame = 0; frame < 60 * 66; ++frame) {
        advance(1.0 / 60);
        if (rig.frame.hub.currentlySelectedScale() != seen.back())
            seen.push_back(rig.frame.hub.currentlySelectedScale());
    }
    EXPECT_THAT(seen, ElementsAre(0, 1, 2, 3, 0));
}

TEST_F(JamTest, TwoIdenticalChordMarkersUpdateTheDisplayOnce) {
    SongPlan plan;
    // Markers at 0, 384 and 768 pulses, 0, 2 and 4 s into the song.
    plan.texts = {{0, "@IMP_CHORD:Minor:A"}, {384, "@IMP_CHORD:Minor:A"}, {768, "@IMP_CHORD:m7:D"}};
    ASSERT_TRUE(open("chords.mid", plan));
    screen.modeSelected(RozazideviViewController::kChords);
    const int before = screen.chordDisplayUpdates();
    screen.playCurrentTrack();
    advance(1.5);
    EXPECT_EQ(state().chordText, "A Minor");
    // The first marker updates the chord display once.
    EXPECT_EQ(screen.chordDisplayUpdates(), before + 1);
    EXPECT_FALSE(screen.currentChords().empty());
    advance(1.0);
    // The identical marker at 2 s leaves the update count alone.
    EXPECT_EQ(screen.chordDisplayUpdates(), before + 1);
    // By 4.2 s from play the D m7 marker has passed, and the count rises by one.
    advance(1.7);
    EXPECT_EQ(state().chordText, "D m7");
    EXPECT_EQ(screen.chordDisplayUpdates(), before + 2);
    // The abbreviation is the song's; the fingerings are of D minor seventh.
    ASSERT_FALSE(screen.currentChords().empty());
    // keyNote 2 is D, two semitones above C.
    EXPECT_EQ(screen.currentChords().front().keyNote, 2);
}

TEST_F(JamTest, TheSongsKeyComesFromItsMarkersOrFromItsNotes) {
    SongPlan marked;
    marked.texts = {{0, "@IMP_PATTERN_SCALE:MINOR:E"}};
    ASSERT_TRUE(open("marked.mid", marked));
    EXPECT_EQ(screen.rootKeyString(), "E");
    EXPECT_EQ(screen.rootKeyIndex(), 4);
    EXPECT_EQ(rig.frame.hub.scaleType(), "Minor");
    // Minor shows as the root with "m"; the title is the file name capitalised, and a local file
    // gets the fixed comment.
    EXPECT_EQ(state().keyText, "Em");
    EXPECT_EQ(state().titleText, "Marked");
    EXPECT_EQ(state().commentText, "Local Midi file.");

    // G major's notes, G most of all.
    MidiFileWriter writer(1, 96);
    writer.addTrack().tempo(0, 120);
    auto& t = writer.addTrack();
    std::int64_t at = 0;
    // G, 67, is five of the twelve notes, and every other note here lies in G major.
    for (int n : {67, 71, 74, 67, 66, 69, 72, 67, 64, 67, 71, 67}) {
        t.note(at, 90, 0, n, 100);
        at += 96;
    }
    ASSERT_TRUE(screen.openMidiFileWithFullPath(write("guess.mid", writer.bytes())));
    EXPECT_EQ(screen.rootKeyString(), "G");
    // The index counts semitones up from C, so G is 7.
    EXPECT_EQ(screen.rootKeyIndex(), 7);
}

// The song in B played in C sounds a semitone higher, through the song's own sampler graph.
TEST_F(JamTest, AnotherKeyMovesTheSoundOfTheSong) {
    SongPlan plan;
    // One B3 held for 16 beats, 8 s, longer than each one-second capture.
    plan.keySharps = 5;  // B major
    plan.note = 59;      // B3, held
    plan.noteLength = 96 * 16;
    plan.step = 96 * 16;
    plan.length = 96 * 16;
    ASSERT_TRUE(open("b.mid", plan));
    ASSERT_EQ(screen.rootKeyString(), "B");
    ASSERT_FALSE(screen.audioManager().soundFontFile().empty());

    // Restarts playback and renders one second as 60 frames of 735 samples, 44100 in all,
    // averaging left and right into one channel.
    const auto heard = [&] {
        screen.stop();
        screen.playCurrentTrack();
        std::vector<float> sound;
        float left[735], right[735];
        for (int frame = 0; frame < 60; ++frame) {  // one second
            advance(1.0 / 60);
            // The buffers are cleared before each render so nothing from the previous frame
            // remains.
            std::fill(std::begin(left), std::end(left), 0.0f);
            std::fill(std::begin(right), std::end(right), 0.0f);
            screen.audioManager().render(735, left, right);
            for (int i = 0; i < 735; ++i) sound.push_back(0.5f * (left[i] + right[i]));
        }
        return sound;
    };
    const auto inB = heard();
    // C is one semitone above B: modifier +1.
    screen.selectedNewKey("C");
    EXPECT_EQ(screen.audioManager().noteModifier(), 1);
    EXPECT_EQ(state().transposition, 1);
    const auto inC = heard();
    // A♯ is one semitone below B: modifier -1.
    screen.selectedNewKey("A♯");
    EXPECT_EQ(screen.audioManager().noteModifier(), -1);
    const auto inBflat = heard();
    screen.selectedNewKey("F");  // a tritone: the fold takes it down
    EXPECT_EQ(screen.audioManager().noteModifier(), -6);

    const auto pitch = [](const std::vector<float>& s, int note) {
        return testing::notePitch(s, 8000, testing::frequencyOf(note));
    };
    // Each capture is measured at the note it should sound: 59, 60 and 58.
    const auto b = pitch(inB, 59), c = pitch(inC, 60), bFlat = pitch(inBflat, 58);
    ASSERT_TRUE(b && c && bFlat);
    // A semitone is 100 cents; the shifts must fall within 20 cents of it, and the B capture
    // within 25 cents of B3.
    EXPECT_NEAR(testing::centsBetween(*b, *c), 100.0, 20.0);
    EXPECT_NEAR(testing::centsBetween(*b, *bFlat), -100.0, 20.0);
    EXPECT_NEAR(testing::centsBetween(testing::frequencyOf(59), *b), 0.0, 25.0);

    // A tap on the key label plays the song in its own key again.
    screen.selectedKeyLabel();
    EXPECT_EQ(screen.audioManager().noteModifier(), 0);
    EXPECT_EQ(rig.frame.hub.currentKey(), "B");
}

TEST_F(JamTest, SwitchedOffTracksFallSilentWhilePlaying) {
    // Two named tracks, bass on channel 0 playing note 40 and lead on channel 1 playing note 72,
    // one note a beat for 16 beats.
    MidiFileWriter writer(1, 96);
    writer.addTrack().tempo(0, 120);
    auto& bass = writer.addTrack();
    bass.trackName(0, "Bass").programChange(0, 0, 33);
    auto& lead = writer.addTrack();
    lead.trackName(0, "Lead").programChange(0, 1, 0);
    for (std::int64_t t = 0; t < 96 * 16; t += 96) {
        bass.note(t, 48, 0, 40, 100);
        lead.note(t, 48, 1, 72, 100);
    }
    ASSERT_TRUE(screen.openMidiFileWithFullPath(write("two.mid", writer.bytes())));
    ASSERT_EQ(screen.trackNames().size(), 2u);
    EXPECT_TRUE(screen.trackEnabled(0));
    std::vector<std::uint8_t> started;
    screen.audioManager().setNoteObserver(
        [&](std::uint8_t status, std::uint8_t note, std::uint8_t, std::int32_t) {
            if (status == 144) started.push_back(note);
        });
    screen.showMIDITracks();
    EXPECT_TRUE(screen.trackListShown());
    screen.playCurrentTrack();
    advance(1.0);
    EXPECT_NE(std::count(started.begin(), started.end(), 40), 0);
    // The bass track is switched off while playing.
    screen.toggleTrack(0);
    EXPECT_FALSE(screen.trackEnabled(0));
    started.clear();
    advance(2.0);
    // No bass note starts in the next two seconds, while lead notes still do.
    EXPECT_EQ(std::count(started.begin(), started.end(), 40), 0);
    EXPECT_NE(std::count(started.begin(), started.end(), 72), 0);
    screen.okTrackSelection();
    EXPECT_FALSE(screen.trackListShown());
}

// Files that give no song: the alert, and the song already set up stays playable.
TEST_F(JamTest, AFileThatYieldsNoSongGivesTheAlertAndKeepsTheSong) {
    ASSERT_TRUE(open("good.mid", SongPlan{}));
    const auto good = songBytes(SongPlan{});
    std::vector<std::uint8_t> damaged = good;
    damaged[9] = 0x7F;  // the format: no such format
    std::vector<std::uint8_t> badChunk = good;
    badChunk[18] = 0x7F;  // the first track's length claims more than there is
    // Only the first 40 bytes of the good file.
    const std::vector<std::uint8_t> truncated(good.begin(), good.begin() + 40);
    // A file with only a tempo track holds no notes.
    MidiFileWriter tempoOnly(1, 96);
    tempoOnly.addTrack().tempo(0, 100);
    const std::string text = "This is not a song, only words.\n";

    struct Case {
        std::string name;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Case> cases = {{"damaged.mid", damaged},
                               {"length.mid", badChunk},
                               {"truncated.mid", truncated},
                               {"empty.mid", {}},
                               {"tempo only.mid", tempoOnly.bytes()},
                               {"words.mid", {text.begin(), text.end()}}};
    // Every case gives the same alert, and after it is dismissed the good song is still loaded.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(screen.openMidiFileWithFullPath(write(c.name, c.bytes)));
        ASSERT_TRUE(screen.alert());
        EXPECT_EQ(screen.alert()->title, "Error");
        EXPECT_EQ(screen.alert()->message, "Unable to open MIDI file.");
        EXPECT_EQ(screen.alert()->action, "Cancel");
        screen.dismissAlert();
        EXPECT_EQ(screen.currentTrackName(), "good");
        EXPECT_EQ(screen.totalSequenceLength(), 3840);
    }
    // Larger than any song: refused before it is read.
    {
        const auto huge = rig.frame.dir / "huge.mid";
        // The first 14 bytes of the good file, then the file is grown past kMaximumFileSize, so
        // only its size is out of bounds.
        std::ofstream(huge, std::ios::binary).write(reinterpret_cast<const char*>(good.data()), 14);
        std::filesystem::resize_file(huge, MidiFile::kMaximumFileSize + 1);
        EXPECT_FALSE(screen.openMidiFileWithFullPath(huge));
        EXPECT_TRUE(screen.alert());
        screen.dismissAlert();
    }
    // A missing file, and a picked file of another kind (ignored without a word).
    EXPECT_FALSE(screen.pickedFile(rig.frame.dir / "gone.mid"));
    EXPECT_TRUE(screen.alert());
    screen.dismissAlert();
    // Valid MIDI bytes under a .txt name are ignored without an alert.
    EXPECT_FALSE(screen.pickedFile(write("notes.txt", good)));
    EXPECT_FALSE(screen.alert());

    // 2.1 s at 120 BPM is about four beats, measure 1, so the good song still plays.
    screen.playCurrentTrack();
    advance(2.1);
    EXPECT_TRUE(screen.playing());
    EXPECT_EQ(screen.currentMeasure(), 1);
}

TEST_F(JamTest, TheBrowserListsTheBuiltInAndImportedSongsWithAPreview) {
    const auto inbox = rig.frame.platform.paths().inbox();
    std::filesystem::create_directories(inbox);
    // The comments run from their marker to the key signature.
    MidiFileWriter commented(1, 96);
    // 99.95 BPM shows as 100 bpm; its 40 beats take about 24.01 s, shown as 00:24.
    commented.addTrack().tempo(0, 99.95).timeSignature(0, 4, 4);
    auto& part = commented.addTrack();
    part.text(0, "@IMP_COMMENTS Practise the turnaround.\n").keySignature(0, 0, false);
    for (std::int64_t t = 0; t <= 3840; t += 96) part.note(t, 48, 0, 60, 100);
    write("x.mid", commented.bytes());
    // Copied into the inbox with a .midi extension beside a .txt file, which the inbox list leaves
    // out.
    std::filesystem::copy_file(rig.frame.dir / "x.mid", inbox / "Turnaround.midi");
    std::ofstream(inbox / "readme.txt") << "not a song";

    screen.showOpenFile();
    ASSERT_TRUE(screen.browserShown());
    auto& browser = screen.browser();
    const auto& builtIn = browser.list(OpenFileViewController::kBuiltIn);
    // Nine built-in songs, each row shown with its 1-based number.
    ASSERT_EQ(builtIn.size(), 9u);
    EXPECT_EQ(builtIn[0], (SongListEntry{"Ballad in F", "mid"}));
    EXPECT_EQ(OpenFileViewController::rowText(1, builtIn[0].name), "1 Ballad in F");
    EXPECT_THAT(browser.list(OpenFileViewController::kInbox),
                ElementsAre(SongListEntry{"Turnaround", "midi"}));

    browser.selectRow(OpenFileViewController::kInbox, 0);
    EXPECT_EQ(browser.preview().tempo, "100 bpm");
    EXPECT_EQ(browser.preview().length, "00:24");
    EXPECT_EQ(browser.preview().timeSignature, "4/4");
    EXPECT_THAT(browser.preview().comments, ::testing::HasSubstr("Practise the turn"));
    EXPECT_TRUE(browser.canOpen());
    // Selecting a built-in row clears the inbox selection.
    browser.selectRow(OpenFileViewController::kBuiltIn, 8);
    EXPECT_EQ(browser.selectedRow(OpenFileViewController::kInbox), -1);
    EXPECT_EQ(browser.preview().title.empty(), false);
    EXPECT_EQ(browser.preview().timeSignature, "3/4");  // the waltz
    // Opens the selection with the browser's folder, name, extension, title and comments, after
    // which the browser is expected closed.
    screen.setNewTrack(browser.selectedFolder(), browser.selectedEntry()->name,
                       browser.selectedEntry()->extension, browser.preview().title,
                       browser.preview().comments, true);
    EXPECT_FALSE(screen.browserShown());
    EXPECT_EQ(screen.currentTrackName(), "Waltz in G");
    EXPECT_EQ(screen.barBeats(), 3);
    EXPECT_EQ(screen.rootKeyString(), "G");

    // Cancel keeps the song that was set up.
    screen.showOpenFile();
    // A row selected and then cancelled is not loaded.
    screen.browser().selectRow(OpenFileViewController::kBuiltIn, 0);
    screen.cancelOpen();
    EXPECT_EQ(screen.currentTrackName(), "Waltz in G");
    EXPECT_EQ(screen.barBeats(), 3);
}

TEST_F(JamTest, ADroppedFileIsKeptInTheInboxAndPlayed) {
    const auto outside = writeSong("dropped song.mid", SongPlan{});
    ASSERT_TRUE(screen.importFile(outside));
    const auto inbox = rig.frame.platform.paths().inbox();
    EXPECT_TRUE(std::filesystem::exists(inbox / "dropped song.mid"));
    // The title is the file name with each word capitalised.
    EXPECT_EQ(state().titleText, "Dropped Song");
    EXPECT_THAT(screen.browser().list(OpenFileViewController::kInbox),
                ElementsAre(SongListEntry{"dropped song", "mid"}));
    // Again: a second copy beside the first, not over it.
    ASSERT_TRUE(screen.importFile(outside));
    EXPECT_TRUE(std::filesystem::exists(inbox / "dropped song 2.mid"));
    // A damaged file leaves nothing behind.
    EXPECT_FALSE(screen.importFile(write("broken.mid", {'M', 'T', 'h', 'd'})));
    // The failed import leaves no copy in the inbox.
    EXPECT_FALSE(std::filesystem::exists(inbox / "broken.mid"));
}

TEST_F(JamTest, DisplayModesCycleAndLeavingStopsTheSong) {
    ASSERT_TRUE(open("twenty.mid", SongPlan{}));
    std::vector<int> modes;
    // incrementDisplayMode cycles four modes, 0 to 3, and wraps to 0.
    for (int i = 0; i < 5; ++i) {
        modes.push_back(screen.displayMode());
        screen.incrementDisplayMode();
    }
    EXPECT_THAT(modes, ElementsAre(0, 1, 2, 3, 0));
    // The chord button toggles between mode 3 and mode 0; the scale auto loop button selects mode
    // 1.
    screen.chordButtonPushed();
    EXPECT_EQ(screen.displayMode(), 3);
    screen.chordButtonPushed();
    EXPECT_EQ(screen.displayMode(), 0);
    screen.scaleAutoLoopButtonPushed();
    EXPECT_EQ(screen.displayMode(), 1);
    // In Scales the whole neck (the last position) is shown.
    screen.modeSelected(0);
    EXPECT_EQ(rig.frame.hub.currentlySelectedScale(),
              static_cast<int>(screen.layouts().size()) - 1);
    // Advance wraps from the last layout to 0, and rewind wraps back to the last.
    screen.advanceScaleButtonPushed();
    EXPECT_EQ(rig.frame.hub.currentlySelectedScale(), 0);
    screen.rewindScaleButtonPushed();
    EXPECT_EQ(rig.frame.hub.currentlySelectedScale(),
              static_cast<int>(screen.layouts().size()) - 1);

    screen.playCurrentTrack();
    advance(1.0);
    // While playing, the display link timer runs.
    EXPECT_FALSE(rig.frame.hub.displayLinkTimer().isPaused());
    screen.viewWillDisappear();
    EXPECT_FALSE(screen.playing());
    EXPECT_EQ(screen.audioManager().volume(), 0.0f);
    advance(1.0);
    // Leaving stops and mutes the song, and a second later the display link timer is paused.
    EXPECT_TRUE(rig.frame.hub.displayLinkTimer().isPaused()) << "nothing else holds the tick";
}

TEST_F(JamTest, PlayWithoutASongOpensTheBrowserAndTheMenuReachesTheScreen) {
    // With no song loaded, play opens the browser instead.
    screen.playCurrentTrack();
    EXPECT_TRUE(screen.browserShown());
    screen.cancelOpen();
    EXPECT_TRUE(screen.processMenuItem("Internal MIDI Browser"));
    EXPECT_TRUE(screen.browserShown());
    EXPECT_TRUE(screen.processMenuItem("Open MIDI File"));
    // Open MIDI File asks for a file dialog; closing it leaves the context as Jam.
    EXPECT_TRUE(screen.fileDialogRequested());
    screen.fileDialogClosed();
    EXPECT_EQ(rig.frame.hub.context(), "Jam");
    EXPECT_THAT(screen.contextualMenuItems().at("File"),
                ElementsAre("Internal MIDI Browser", "Open MIDI File", "Enable/Disable Tracks"));
}

TEST(JamTexts, DurationsRoundToTheSecondAndTitlesTakeCapitals) {
    // Durations round to the nearest second: 59.6 gives 01:00, and 125.2 gives 125 s, 02:05.
    EXPECT_EQ(RozazideviViewController::durationText(20.0), "00:20");
    EXPECT_EQ(RozazideviViewController::durationText(59.6), "01:00");
    EXPECT_EQ(RozazideviViewController::durationText(125.2), "02:05");
    // Every word starts with a capital, short ones included.
    EXPECT_EQ(RozazideviViewController::capitalised("my blues in e"), "My Blues In E");
}

}  // namespace
}  // namespace doveded
