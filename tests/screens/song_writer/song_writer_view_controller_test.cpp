/*
 * Drives the Song Writer screen on a six-string fretboard rig under virtual time and checks what
 * it shows, sounds, records, stores and exports. The fixture sets key, chord type and scale on the
 * shared hub, pins the wall clock, then runs the view lifecycle in order before any test acts.
 * Tests read sound from rig.strums through onsets() and move time only with advance(). Songs are
 * parallel notes and intervals lists: a string entry is a chord name, an integer is the string
 * number times 1000 plus a MIDI note (strings counted from 0), and -99 is a rest.
 */
#include "screens/song_writer/song_writer_view_controller.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "fretboard/fretboard_rig.h"
#include "metronome/metronome_model.h"
#include "midi/midi_file.h"
#include "platform/notification_names.h"
#include "screens/song_writer/song_export.h"
#include "sqlite3.h"

namespace doveded {
namespace {

using ::testing::ElementsAre;
using testing::FretboardRig;

// The Song Writer in front on a six-string guitar in C major, on virtual time.
class SongWriterTest : public ::testing::Test {
  protected:
    // Hub settings come before viewDidLoad so the screen builds its chord buttons for C major; the
    // pinned clock makes the date part of generated song names fixed.
    SongWriterTest() {
        auto& hub = rig.frame.hub;
        hub.setCurrentKey("C");
        hub.setChordType("Major");
        hub.setScaleType("Major");
        screen.setWallClock([] { return std::int64_t{1797275462}; });  // 2026-12-14 19:11:02 UTC
        screen.viewDidLoad();
        screen.viewWillAppear();
        screen.viewDidAppear();
        advance(0.5);
    }

    void advance(double seconds) { rig.frame.platform.advance(seconds); }
    double now() { return rig.frame.platform.clock().now(); }
    // The times at which chords or notes started sounding: the first strum after a quiet spell.
    std::vector<double> onsets(double since = 0) {
        std::vector<double> out;
        double last = -10;
        for (const auto& [t, s] : rig.strums) {
            if (t < since) continue;
            if (t - last > 0.25) out.push_back(t - since);
            last = t;
        }
        return out;
    }
    // Builds an unsaved song named "Test" on the electric guitar in Major. Callers pass notes and
    // times of equal length, except where a mismatch is wanted on purpose.
    SongUnmanaged song(std::vector<Value> notes, std::vector<double> times, std::string key = "C") {
        SongUnmanaged s;
        s.songName = "Test";
        s.instrument = "Electric Guitar";
        s.key = std::move(key);
        s.chordType = "Major";
        s.notes = std::move(notes);
        s.intervals = std::move(times);
        return s;
    }
    // Stores a song and loads it into the screen.
    void load(const SongUnmanaged& s) {
        // Passing through toStored and the record store means the screen opens the song the way it
        // opens a saved one. selectSongByName only finds it after readSongData has reread the
        // list.
        StoredSong record = toStored(s);
        ASSERT_TRUE(rig.frame.hub.managedObjectContext().saveSong(record));
        screen.readSongData();
        ASSERT_TRUE(screen.selectSongByName(s.songName));
    }

    // rig is declared before screen so it is built first; the screen's initialiser reads
    // rig.deps().
    FretboardRig rig;
    SongWriterViewController screen{rig.deps()};
};

TEST_F(SongWriterTest, OffersTheChordsOfTheKeyOnPrimaryAndAlternateButtons) {
    EXPECT_EQ(rig.frame.hub.context(), "Song Writer");
    // Thirteen places: the seven triads of the key, then six alternates.
    ASSERT_EQ(screen.pickerScaleNotes().size(), 13u);
    EXPECT_EQ(screen.alternateNote(), "B♭");
    std::vector<std::string> titles;
    for (const auto& b : screen.chordButtons()) titles.push_back(b.title);
    // Without the advanced switch, alternates 1 and 4 stay empty in the first mode.
    EXPECT_THAT(titles, ElementsAre("C", "Dm", "Em", "F", "G", "Am", "B Diminished", "Cm", "", "E♭",
                                    "Fm", "", "A♭"));
    // Modes move every button by one degree and bring the alternates back.
    screen.showModesButtonPushed();
    // incrementMode only takes effect once showModesButtonPushed has shown the modes. In mode 1,
    // button 0 holds the second degree.
    screen.incrementMode();
    const auto moved = screen.chordButtons();
    EXPECT_EQ(moved[0].title, "Dm");
    EXPECT_EQ(moved[6].title, "C");
    EXPECT_EQ(moved[7].title, "D Diminished");
    EXPECT_EQ(moved[12].title, "Cm");
    // In mode 1, scale index 1 sits on button 0.
    EXPECT_EQ(screen.buttonIndexForIndex(1), 0);
    // Sevenths: the same places, the seventh chords.
    screen.add7thButtonPushed();
    EXPECT_EQ(screen.chordButtons()[0].title, "Dm 7");
    EXPECT_EQ(screen.chordButtons()[6].title, "C Major 7");
    EXPECT_EQ(screen.chordButtons()[3].title, "G 7");
    // A second push turns the sevenths off again.
    screen.add7thButtonPushed();
}

TEST_F(SongWriterTest, SeventhChordsSoundTheirOwnNotes) {
    // The major seventh keeps its quality; the dominant seventh is the dominant one. A
    // fingering may leave the fifth out; root, third and seventh are always there.
    const auto notes = songChordNotes(rig.frame.hub, "Electric Guitar");
    struct Case {
        std::string chord;
        std::set<int> chordTones;
        std::set<int> required;
    };
    for (const auto& c : std::vector<Case>{{"C Major 7", {0, 4, 7, 11}, {0, 4, 11}},
                                           {"G 7", {7, 11, 2, 5}, {7, 11, 5}},
                                           {"Dm 7", {2, 5, 9, 0}, {2, 5, 0}}}) {
        const auto sounded = notes(c.chord);
        ASSERT_TRUE(sounded) << c.chord;
        std::set<int> pcs;
        // Octaves are folded away: MIDI 52 gives pitch class 4 (E), and 60 gives 0 (C).
        for (int n : *sounded) pcs.insert(n % 12);
        // std::includes needs sorted ranges, which std::set gives. This first check says nothing
        // outside the chord sounds; the second says the required tones all sound.
        EXPECT_TRUE(std::includes(c.chordTones.begin(), c.chordTones.end(), pcs.begin(), pcs.end()))
            << c.chord;
        EXPECT_TRUE(std::includes(pcs.begin(), pcs.end(), c.required.begin(), c.required.end()))
            << c.chord;
    }
    // "Minor" shortens to "m", a plain "Major" is dropped, and "Major 7" stays in full.
    EXPECT_EQ(shortChordName("A Minor 7"), "Am 7");
    EXPECT_EQ(shortChordName("F Major"), "F");
    EXPECT_EQ(shortChordName("F Major 7"), "F Major 7");
}

TEST_F(SongWriterTest, AChordButtonSoundsAndMakesTheUsualNextChordsGlow) {
    screen.playChordButton("Dm");
    advance(0.5);
    EXPECT_EQ(onsets().size(), 1u);
    EXPECT_EQ(screen.nowPlaying(), "Dm");
    const auto buttons = screen.chordButtons();
    // Blue marks the chord just played, Green the usual next chords, and Amber the rest.
    EXPECT_EQ(buttons[1].glow, ChordGlow::Blue);
    EXPECT_EQ(buttons[4].glow, ChordGlow::Green);  // G follows Dm
    EXPECT_EQ(buttons[0].glow, ChordGlow::Green);  // C too
    EXPECT_EQ(buttons[3].glow, ChordGlow::Amber);  // F usually does not
    EXPECT_EQ(buttons[5].glow, ChordGlow::Amber);  // nor Am
}

// Recording locks the instrument choice; stopRecording unlocks it.
TEST_F(SongWriterTest, RecordingLeavesPausedTimeOut) {
    screen.recordButtonPushed();
    EXPECT_TRUE(screen.recording());
    EXPECT_TRUE(screen.toolbar().instrumentLocked);
    // Recorded time runs 0.5 s before the pause and 0.5 s after it, so Am lands at 1.0. The 2 s
    // pause and the G played during it are not kept.
    screen.playChordButton("C");
    advance(0.5);
    screen.pauseButtonPushed();
    screen.playChordButton("G");  // heard, not recorded
    advance(2.0);
    screen.pauseButtonPushed();
    advance(0.5);
    screen.playChordButton("Am");
    // String 1 with MIDI 48 is stored as 1048. The keyboard key 60 has no string and is stored as
    // 60. recordTick adds the -99 rest.
    screen.selectedNoteOnFretboard(1, 48);
    screen.keyBoardKeyDown(60);
    screen.recordTick();
    screen.stopRecording();
    EXPECT_FALSE(screen.recording());
    EXPECT_FALSE(screen.toolbar().instrumentLocked);
    const auto& s = screen.currentSong();
    EXPECT_THAT(s.notes, ElementsAre(Value("C"), Value("Am"), Value(std::int64_t{1048}),
                                     Value(std::int64_t{60}), Value(std::int64_t{-99})));
    ASSERT_EQ(s.intervals.size(), 5u);
    EXPECT_NEAR(s.intervals[0], 0.0, 1e-9);
    EXPECT_NEAR(s.intervals[1], 1.0, 1e-9);
    EXPECT_EQ(s.instrument, "Electric Guitar");
    EXPECT_EQ(s.key, "C");
    EXPECT_TRUE(screen.showSongDetail());
}

// The three entries are C, the rest from recordTick and G. The name is built from the key, the
// scale type, the pinned clock, the entry count and the instrument.
TEST_F(SongWriterTest, SavingNamesANewSongAndRefusesNothingChanged) {
    screen.recordButtonPushed();
    screen.playChordButton("C");
    advance(1);
    screen.recordTick();
    advance(1);
    screen.playChordButton("G");
    screen.saveSong();
    // Two blanks after the time: the date part ends with one. Rests count as entries.
    EXPECT_EQ(screen.currentSongName(),
              "C Major - 2026-12-14 19:11:02  - 3 notes - Electric Guitar");
    ASSERT_EQ(screen.allSongList().size(), 1u);
    // Saved again unchanged: nothing is stored, the button flashes for 0.2 s.
    screen.saveSong();
    // saveFlashing goes true and then false after about 0.2 s, so 0.25 s later it is already off.
    EXPECT_TRUE(screen.saveFlashing());
    advance(0.25);
    EXPECT_FALSE(screen.saveFlashing());
    EXPECT_EQ(rig.frame.hub.managedObjectContext().fetchSongs().size(), 1u);
    // An empty song is not stored either.
    screen.recordButtonPushed();
    screen.saveSong();
    EXPECT_TRUE(screen.saveFlashing());
    EXPECT_EQ(rig.frame.hub.managedObjectContext().fetchSongs().size(), 1u);
}

TEST_F(SongWriterTest, RenamingToATakenNameAppendsTwoAgainAndAgain) {
    // " 2" is appended to the whole candidate until it is free: "Blues" is taken, so "Blues 2";
    // that is taken too, so "Blues 2 2".
    EXPECT_EQ(uniqueSongName("Blues", {"Blues", "Blues 2"}), "Blues 2 2");
    EXPECT_EQ(uniqueSongName("Blues", {"Rock"}), "Blues");
    for (const char* name : {"Blues", "Blues 2"}) {
        auto s = song({Value("C"), Value("G")}, {0, 1});
        s.songName = name;
        StoredSong r = toStored(s);
        ASSERT_TRUE(rig.frame.hub.managedObjectContext().saveSong(r));
    }
    load(song({Value("F"), Value("C")}, {0, 2}));
    // Renaming replaces the loaded record "Test" rather than adding a copy, so only three names
    // remain.
    screen.renameSong("Blues");
    EXPECT_EQ(screen.currentSongName(), "Blues 2 2");
    const auto stored = rig.frame.hub.managedObjectContext().fetchSongs();
    std::vector<std::string> names;
    for (const auto& s : stored) names.push_back(s.songName);
    EXPECT_THAT(names, ElementsAre("Blues", "Blues 2", "Blues 2 2"));
    // The list rows are numbered from 1.
    EXPECT_EQ(screen.songListRows()[2].text, "3 - Blues 2 2");
}

TEST_F(SongWriterTest, PlaybackSoundsEachEntryAtItsTimeAndEnds) {
    // Entries fall at 0, 0.5, 1.0 and 2.0 s. The rest at 0.5 makes no strum, so three onsets are
    // expected.
    load(song({Value("C"), Value(std::int64_t{-99}), Value("F"), Value(std::int64_t{1048})},
              {0.0, 0.5, 1.0, 2.0}));
    const double start = now();
    screen.playBackButtonPushed();
    EXPECT_TRUE(screen.playing());
    advance(2.5);
    const auto times = onsets(start);
    ASSERT_EQ(times.size(), 3u);  // the rest sounds nothing
    EXPECT_NEAR(times[0], 0.0, 0.05);
    EXPECT_NEAR(times[1], 1.0, 0.05);
    EXPECT_NEAR(times[2], 2.0, 0.05);
    EXPECT_TRUE(screen.playing());
    // That makes 3.1 s in all. Playback ends by 3.0 s, one second after the entry at 2.0, and
    // cancels every timer.
    advance(0.6);  // one second after the last entry
    EXPECT_FALSE(screen.playing());
    EXPECT_EQ(screen.activeTimerCount(), 0u);
}

TEST_F(SongWriterTest, PauseResumesFromTheEntryReached) {
    // Pausing at 1.5 s, after C at 0 and F at 1, leaves position 2: the next entry, G.
    load(song({Value("C"), Value("F"), Value("G"), Value("C")}, {0, 1, 2, 3}));
    screen.playBackButtonPushed();
    advance(1.5);  // C and F played
    screen.pauseButtonPushed();
    EXPECT_TRUE(screen.paused());
    EXPECT_EQ(screen.playbackPosition(), 2);
    EXPECT_EQ(screen.activeTimerCount(), 0u);
    advance(5);
    const double resumed = now();
    screen.pauseButtonPushed();
    // The 5 s spent paused do not count. G sounds at resume and C one interval (3 − 2) later.
    advance(1.5);
    // G at once, then C one second later: the spacing kept.
    const auto times = onsets(resumed);
    ASSERT_EQ(times.size(), 2u);
    EXPECT_NEAR(times[0], 0.0, 0.05);
    EXPECT_NEAR(times[1], 1.0, 0.05);
    screen.stopButtonPushed();
    EXPECT_FALSE(screen.playing());
    // Stop both ends playback and rewinds the position to the first entry.
    EXPECT_EQ(screen.playbackPosition(), 0);
}

TEST_F(SongWriterTest, RepeatPlaysTheSongAgain) {
    // With repeat on, the song ends one second after G (at 2 s) and restarts: C at 0, G at 1, C at
    // 2, G at 3, so four onsets by 3.5 s.
    load(song({Value("C"), Value("G")}, {0, 1}));
    screen.repeatButtonPushed();
    const double start = now();
    screen.playBackButtonPushed();
    advance(3.5);  // C, G, a second of silence, C, G
    EXPECT_EQ(onsets(start).size(), 4u);
    EXPECT_TRUE(screen.playing());
    screen.stopButtonPushed();
    // Stopping also turns repeat off.
    EXPECT_FALSE(screen.repeat());
}

TEST_F(SongWriterTest, OneEntryPlaysNothingAndStopsAfterASecond) {
    // A single entry sounds nothing, yet playback still lasts the one second after its last entry.
    load(song({Value("C")}, {0}));
    const double start = now();
    screen.playBackButtonPushed();
    advance(0.9);
    EXPECT_TRUE(screen.playing());
    advance(0.2);
    EXPECT_FALSE(screen.playing());
    EXPECT_TRUE(onsets(start).empty());
}

TEST_F(SongWriterTest, TransposingFromGToCShiftsDownSevenAndKeepsRests) {
    // In these three cases keyShift(from, to) is to minus from, with no wrapping: G (7) to C (0)
    // gives −7.
    EXPECT_EQ(keyShift(7, 0), -7);
    EXPECT_EQ(keyShift(0, 7), 7);
    EXPECT_EQ(keyShift(11, 0), -11);
    load(song({Value("G7"), Value("Em"), Value(std::int64_t{1055}), Value(std::int64_t{-99}),
               Value("F♯ Diminished")},
              {0, 1, 2, 3, 4}, "G"));
    // keyChange moves the hub's current key as well. Chord roots move by the shift, and so does
    // the integer 1055, keeping its string. The rest also moves by −7 to −106 but still reads as a
    // rest.
    screen.keyChange("C");
    const auto& s = screen.currentSong();
    EXPECT_EQ(s.key, "C");
    // 55 on string 1 down 7 is 48, still on string 1 (fret 3, the lowest).
    EXPECT_THAT(s.notes, ElementsAre(Value("C7"), Value("Am"), Value(std::int64_t{1048}),
                                     Value(std::int64_t{-106}), Value("B Diminished")));
    EXPECT_EQ(songEntry(s.notes[3]).kind, SongEntry::Kind::Rest);
    EXPECT_EQ(rig.frame.hub.currentKey(), "C");
    // The transposed song plays: a rest at −106 sounds nothing.
    const double start = now();
    screen.playBackButtonPushed();
    advance(4.5);
    // C7, Am, 1048 and B Diminished sound; the rest does not, so four onsets.
    EXPECT_EQ(onsets(start).size(), 4u);
}

TEST_F(SongWriterTest, MovingASongToTheUkuleleRefitsItsNotes) {
    // Guitar notes: E4 on string 5, A2 on string 1, C4 on string 3 fret 5.
    load(song({Value(std::int64_t{5064}), Value(std::int64_t{1045}), Value(std::int64_t{3060}),
               Value("C"), Value(std::int64_t{-99})},
              {0, 1, 2, 3, 4}));
    // The song and the hub's current instrument both switch. Each integer entry is refitted to the
    // ukulele's open strings.
    screen.instrumentSelected("Ukulele", 1);
    const auto& s = screen.currentSong();
    EXPECT_EQ(s.instrument, "Ukulele");
    EXPECT_EQ(rig.frame.hub.currentInstrument(), "Ukulele");
    // Ukulele G4 C4 E4 A4: E4 is string 2 open; A2 is out of reach and rises to A4, string 3
    // open; C4 is string 1 open. Chords and rests stay as they are.
    EXPECT_THAT(s.notes,
                ElementsAre(Value(std::int64_t{2064}), Value(std::int64_t{3069}),
                            Value(std::int64_t{1060}), Value("C"), Value(std::int64_t{-99})));
}

// Each case fits one entry on the given open-string MIDI notes. An input already carrying a string
// number, like 5059, is refitted from its note alone. A note on string 0 has no thousands part, so
// E string fret 4 is plain 44.
TEST(SongFitting, ChoosesTheLowestFretThenTheLowerStringAndMovesByOctaves) {
    struct Case {
        std::int64_t in;
        std::vector<int> open;
        bool banjo;
        std::int64_t out;
    };
    const std::vector<Case> cases = {
        {64, {40, 45, 50, 55, 59, 64}, false, 5064},    // open high E beats fret 5 on B
        {5059, {40, 45, 50, 55, 59, 64}, false, 4059},  // B: string 4 open
        {100, {40, 45, 50, 55, 59, 64}, false, 5064},   // above every string: down octaves
        {20, {40, 45, 50, 55, 59, 64}, false, 44},      // below: up an octave, E string fret 4
        {52, {40, 52}, false, 1052},                    // fret 0 on string 1 beats 12 (too high)
        {45, {40, 45}, false, 1045},                    // fret 0 beats fret 5
        {72, {67, 50, 55, 59, 62}, true, 72},           // banjo: the short string counts 5 less
        {69, {67, 50, 55, 59, 62}, true, 4069},         // ... and out of its reach
    };
    for (const auto& c : cases) {
        SongUnmanaged s;
        // append adds one entry and its time; fitSongNotesToInstrument then rewrites the notes in
        // place.
        s.append(Value(c.in), 0);
        fitSongNotesToInstrument(s, c.open, c.banjo);
        EXPECT_EQ(s.notes[0], Value(c.out)) << c.in;
    }
}

TEST_F(SongWriterTest, TheStripFollowsPlaybackAndATappedTileSoundsAtOnce) {
    std::vector<Value> notes;
    std::vector<double> times;
    for (int i = 0; i < 8; ++i) {
        // Eight entries alternate C and G every 0.5 s, at 0, 0.5 … 3.5.
        notes.emplace_back(i % 2 ? "G" : "C");
        times.push_back(i * 0.5);
    }
    load(song(notes, times));
    EXPECT_TRUE(screen.showSongDetail());
    ASSERT_EQ(screen.songTiles().size(), 8u);
    EXPECT_EQ(screen.songTiles()[0].frets.size(), 6u);  // the fingering on the guitar
    screen.playBackButtonPushed();
    // At 1.1 s, entries at 0, 0.5 and 1.0 have played, so tile 2 is lit.
    advance(1.1);  // entries 0, 1 and 2: still near the start
    EXPECT_EQ(screen.highlightedTile(), 2);
    EXPECT_EQ(screen.stripScroll(), 0);
    // At 2.6 s the entry at 2.5 s is the latest played. The strip scrolls so that this tile sits
    // 200 points from its left edge.
    advance(1.5);  // entry 5, at 600 points: scrolled to 400
    EXPECT_EQ(screen.highlightedTile(), 5);
    EXPECT_EQ(screen.stripScroll(), 5 * SongWriterViewController::kTileWidth - 200);
    screen.stopButtonPushed();
    // Stopping clears the highlight at once; the scroll back to the start comes later.
    EXPECT_EQ(screen.highlightedTile(), -1);
    advance(2.1);  // the strip back at its start a moment after stopping
    EXPECT_EQ(screen.stripScroll(), 0);
    const double tapped = now();
    // A tapped tile sounds its entry and is lit without starting playback.
    screen.tileTapped(3);
    advance(0.3);
    EXPECT_EQ(onsets(tapped).size(), 1u);
    EXPECT_EQ(screen.nowPlaying(), "G");
    EXPECT_EQ(screen.highlightedTile(), 3);
    EXPECT_FALSE(screen.playing());
}

TEST_F(SongWriterTest, ASongWhoseRecordWentIsStoredAgainUnderItsName) {
    load(song({Value("C"), Value("G")}, {0, 1}));
    auto& store = rig.frame.hub.managedObjectContext();
    // The record is deleted behind the screen's back. The loaded song still counts as unchanged.
    ASSERT_TRUE(store.deleteSong(*store.fetchSongs().at(0).id));
    screen.saveSong();  // unchanged, but its record is gone
    // No flash: because the record is gone, the save stores the song again under its old name.
    EXPECT_FALSE(screen.saveFlashing());
    const auto songs = store.fetchSongs();
    ASSERT_EQ(songs.size(), 1u);
    EXPECT_EQ(songs[0].songName, "Test");
}

TEST_F(SongWriterTest, ModesWrapAtBothEnds) {
    // The C major scale here has 7 as its last index, and modes run 0 to 6.
    EXPECT_EQ(screen.lastNoteOfScaleIndex(), 7);
    screen.showModesButtonPushed();
    // Below mode 0 it wraps to 6, and above 6 it wraps back to 0.
    screen.decrementMode();
    EXPECT_EQ(screen.currentMode(), 6);
    screen.incrementMode();
    EXPECT_EQ(screen.currentMode(), 0);
    screen.decrementMode();
    // Hiding the modes resets the mode to 0 whatever it was.
    screen.showModesButtonPushed();  // hidden: back to the key itself
    EXPECT_EQ(screen.currentMode(), 0);
}

TEST_F(SongWriterTest, KeySteppingWrapsAndMajorMinorToggles) {
    const auto& names = rig.frame.hub.noteNamesAll();
    // Stepping back from C wraps to the last name in the hub's note list; stepping forward returns
    // to C.
    screen.rewindNoteButtonPushed();
    EXPECT_EQ(rig.frame.hub.currentKey(), names.back());
    screen.advanceNoteButtonPushed();
    EXPECT_EQ(rig.frame.hub.currentKey(), "C");
    // The toggle changes the hub's scale type and rebuilds the buttons, so the first button reads
    // Cm.
    screen.toggleMajorMinor();
    EXPECT_EQ(rig.frame.hub.scaleType(), "Minor");
    EXPECT_EQ(screen.chordButtons()[0].title, "Cm");
    screen.toggleMajorMinor();
    EXPECT_EQ(rig.frame.hub.scaleType(), "Major");
}

TEST_F(SongWriterTest, APatternPlaysOneChordAGapApartAndIsRecorded) {
    ASSERT_FALSE(screen.chordPatterns().empty());
    screen.recordButtonPushed();
    const double start = now();
    // Without the metronome, the pattern plays one entry per second: C at 0, G at 1, the "_" as a
    // silent rest at 2, and F at 3. It is recorded as it plays, with -99 in place of the "_".
    screen.playChordSequence("C G _ F");
    advance(4);
    const auto times = onsets(start);
    ASSERT_EQ(times.size(), 3u);
    EXPECT_NEAR(times[1], 1.0, 0.05);
    EXPECT_NEAR(times[2], 3.0, 0.05);
    screen.stopRecording();
    EXPECT_THAT(screen.currentSong().notes,
                ElementsAre(Value("C"), Value("G"), Value(std::int64_t{-99}), Value("F")));
}

TEST_F(SongWriterTest, WithTheMetronomeRunningAPatternTakesOneChordPerBeat) {
    auto& metronome = rig.frame.hub.metronomeModel();
    metronome.setBPM(60);
    // Each beat notification carries an int beat kind in its object, stored here with the time it
    // arrived.
    std::vector<std::pair<double, int>> beats;
    rig.frame.hub.notifications().addObserver(
        this, kUpdateBeatNotification,
        [&](const Notification& n) { beats.emplace_back(now(), std::any_cast<int>(n.object)); });
    metronome.start();
    advance(0.3);
    // Fixture time 0.5 plus 0.3 puts the pattern at 0.8 s absolute, hence the 0.8 cut-off below.
    // All four chords are queued to wait for beats rather than played at once.
    screen.playChordSequence("C Am F G");
    EXPECT_EQ(screen.queuedNoteCount(), 4u);
    std::vector<std::string> heard;
    std::string last;
    // Sampling every 0.1 s for at most 6 s; a chord is recorded each time nowPlaying changes.
    for (int i = 0; i < 60 && heard.size() < 4; ++i) {
        advance(0.1);
        if (screen.nowPlaying() != last) heard.push_back(last = screen.nowPlaying());
    }
    metronome.stop();
    rig.frame.hub.notifications().removeObserver(this);
    EXPECT_THAT(heard, ElementsAre("C", "Am", "F", "G"));
    // One chord on each of four successive sounding beats.
    std::vector<double> beatTimes;
    for (auto [t, kind] : beats)
        if (kind != 3 && t > 0.8) beatTimes.push_back(t);
    ASSERT_GE(beatTimes.size(), 4u);
    const auto times = onsets();
    ASSERT_GE(times.size(), 4u);
    // The last four onsets must fall within 0.05 s of the first four beats taken after the pattern
    // started.
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(times[times.size() - 4 + i], beatTimes[i], 0.05) << i;
}

TEST_F(SongWriterTest, SongListWrapsAndDeletes) {
    for (const char* name : {"A", "B", "C"}) {
        auto s = song({Value("C"), Value("G")}, {0, 1});
        s.songName = name;
        StoredSong r = toStored(s);
        ASSERT_TRUE(rig.frame.hub.managedObjectContext().saveSong(r));
    }
    // The list opens with row 0 selected, and moving the selection wraps both ways: −1 from row 0
    // gives row 2, +1 from row 2 gives row 0.
    screen.processMenuItem("Open Song List");
    EXPECT_TRUE(screen.songListShown());
    EXPECT_EQ(screen.songListSelection(), 0);
    screen.moveSongListSelection(-1);
    EXPECT_EQ(screen.songListSelection(), 2);
    screen.moveSongListSelection(1);
    EXPECT_EQ(screen.songListSelection(), 0);
    // Row 1 is "B"; deleting it removes the stored record and the list row alike.
    screen.deleteSongAtRow(1);
    std::vector<std::string> names;
    for (const auto& s : rig.frame.hub.managedObjectContext().fetchSongs())
        names.push_back(s.songName);
    EXPECT_THAT(names, ElementsAre("A", "C"));
    EXPECT_EQ(screen.songListRows().size(), 2u);
}

TEST_F(SongWriterTest, ASongForAMissingInstrumentPlaysOnTheCurrentOne) {
    auto s = song({Value("C"), Value("G")}, {0, 1});
    s.instrument = "Theremin";
    StoredSong r = toStored(s);
    ASSERT_TRUE(rig.frame.hub.managedObjectContext().saveSong(r));
    screen.readSongData();
    // An unknown instrument marks the row with a problem but leaves it openable. The song then
    // plays on the current instrument, and the message names the stored one.
    EXPECT_THAT(screen.songListRows()[0].problem, ::testing::HasSubstr("unknown instrument"));
    EXPECT_TRUE(screen.selectSongByName("Test"));
    EXPECT_EQ(screen.currentSong().instrument, "Electric Guitar");
    EXPECT_THAT(screen.message(), ::testing::HasSubstr("Theremin"));
}

TEST_F(SongWriterTest, DamagedRecordsAreListedWithAMarkAndKeptAsTheyAre) {
    auto& store = rig.frame.hub.managedObjectContext();
    auto good = song({Value("C"), Value("G")}, {0, 1});
    good.songName = "Good";
    // One interval for two notes makes the record inconsistent.
    auto mismatched = song({Value("C"), Value("G")}, {0});
    mismatched.songName = "Mismatched";
    // A real number is neither a chord name nor an integer entry.
    auto badEntry = song({Value("C"), Value(1.5)}, {0, 1});
    badEntry.songName = "Bad entry";
    for (auto* s : {&good, &mismatched, &badEntry}) {
        StoredSong r = toStored(*s);
        ASSERT_TRUE(store.saveSong(r));
    }
    // A record whose notes list is not a list at all.
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(store.file().c_str(), &db), SQLITE_OK);
        // Raw SQL overwrites the stored notes of "Good" with text that is not a list. The store
        // file is reached through store.file().
        ASSERT_EQ(sqlite3_exec(db, "UPDATE songs SET notes='garbage' WHERE songName='Good'",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    screen.readSongData();
    const auto rows = screen.songListRows();
    ASSERT_EQ(rows.size(), 3u);
    for (const auto& row : rows) {
        // All three records count as damaged, each problem begins "damaged: ", and none can be
        // opened.
        EXPECT_TRUE(row.damaged) << row.name;
        EXPECT_THAT(row.problem, ::testing::StartsWith("damaged: ")) << row.name;
        EXPECT_FALSE(screen.selectSongByName(row.name));
        EXPECT_THAT(screen.message(), ::testing::HasSubstr("cannot be opened"));
    }
    // The damaged record cannot be written over: what it holds stays for repair.
    StoredSong damaged = store.fetchSongs()[1];
    ASSERT_EQ(damaged.songName, "Good");
    ASSERT_TRUE(damaged.readProblem);
    // The store refuses to write a record that was read with a problem. The raw read below shows
    // its column still holds "garbage".
    EXPECT_FALSE(store.saveSong(damaged));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(store.file().c_str(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT notes FROM songs WHERE songName='Good'", -1, &st, nullptr);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "garbage");
    sqlite3_finalize(st);
    sqlite3_close(db);
}

TEST(SongStore, AHundredSongsSurviveARestartUnchanged) {
    testing::TempDir dir;
    std::vector<StoredSong> written;
    {
        RecordStore store(dir.path());
        for (int i = 0; i < 100; ++i) {
            SongUnmanaged s;
            s.songName = "Song " + std::to_string(1000 + i);
            s.instrument = i % 2 ? "Ukulele" : "Electric Guitar";
            s.key = i % 3 ? "F♯" : "B♭";
            s.chordType = i % 2 ? "Minor" : "Major";
            s.mode = i % 7;
            // i % 17 gives 0 to 16 entries, so some songs are empty. The times add i × 1e-9 to
            // repeating thirds, so any loss of double precision on the way through storage breaks
            // the equality check.
            for (int e = 0; e < i % 17; ++e)
                s.append(e % 3 == 0   ? Value("C♯m 7")
                         : e % 3 == 1 ? Value(static_cast<std::int64_t>(1000 * (e % 6) + 40 + e))
                                      : Value(std::int64_t{-99}),
                         e * 0.3333333333333333 + i * 1e-9);
            written.push_back(toStored(s));
        }
        std::vector<StoredSong*> all;
        for (auto& s : written) all.push_back(&s);
        ASSERT_TRUE(store.saveSongs(all));
    }
    RecordStore reopened(dir.path());
    const auto read = reopened.fetchSongs();
    ASSERT_EQ(read.size(), 100u);
    for (std::size_t i = 0; i < 100; ++i) {
        EXPECT_EQ(read[i], written[i]) << i;
        // After the round trip each record reads back equal and shows no problem.
        EXPECT_FALSE(songProblem(read[i])) << i;
    }
}

TEST_F(SongWriterTest, SongsSurviveARestartOfTheProgram) {
    screen.recordButtonPushed();
    screen.playChordButton("C");
    advance(1);
    screen.playChordButton("G");
    screen.saveSong();
    const std::string name = screen.currentSongName();
    const SongUnmanaged before = screen.currentSong();
    // Another hub over the same folders: the program started again.
    TestPlatform platform{rig.frame.platform.paths()};
    DovededSharedData hub{platform};
    const auto songs = hub.managedObjectContext().fetchSongs();
    ASSERT_EQ(songs.size(), 1u);
    EXPECT_EQ(songs[0].songName, name);
    const auto after = fromStored(songs[0]);
    // The song rebuilt with fromStored must match the one in the screen, both by isEqual and entry
    // by entry.
    EXPECT_TRUE(after.isEqual(before));
    EXPECT_EQ(after.notes, before.notes);
}

TEST_F(SongWriterTest, ExportedMidiHoldsTheChordsAtTheirTimes) {
    auto s = song({Value("C"), Value(std::int64_t{-99}), Value("Am"), Value(std::int64_t{1048})},
                  {0.0, 0.75, 1.5, 2.25});
    load(s);
    const auto path = rig.frame.dir / "song.mid";
    // A false result means the export reported nothing wrong.
    ASSERT_FALSE(screen.exportMidi(path.string()));
    const auto result = MidiFile::read(path);
    ASSERT_TRUE(result.file) << result.error;
    const MidiFile& file = *result.file;
    // Track 1 carries the song: note events and text meta events (status 0x01) naming each chord.
    ASSERT_EQ(file.tracks().size(), 2u);
    std::map<std::int64_t, std::set<int>> notesAt;
    std::vector<std::pair<std::int64_t, std::string>> texts;
    for (const auto& e : file.tracks()[1].events) {
        if (e.kind == MidiFileEvent::Kind::Note) notesAt[e.tick].insert(e.data1);
        if (e.kind == MidiFileEvent::Kind::Meta && e.status == 0x01)
            texts.emplace_back(e.tick, textFromBytes(file.metaBytes(e)));
    }
    // Ticks per beat times two beats a second: with a resolution of 480, Am at 1.5 s falls on tick
    // 1440.
    const double perSecond = file.resolution() * 2.0;  // 120 beats a minute
    EXPECT_THAT(texts, ElementsAre(std::pair<std::int64_t, std::string>{0, "C"},
                                   std::pair<std::int64_t, std::string>{
                                       std::llround(1.5 * perSecond), "Am"}));
    // Three note times: C at 0, Am at 1.5 and the single note 1048 at 2.25, which is MIDI 48 with
    // no text. The rest at 0.75 adds nothing.
    ASSERT_EQ(notesAt.size(), 3u);
    // The chords sound their fingerings' notes: C major's pitch classes, then A minor's.
    auto pitchClasses = [](const std::set<int>& notes) {
        std::set<int> pcs;
        for (int n : notes) pcs.insert(n % 12);
        return pcs;
    };
    EXPECT_EQ(pitchClasses(notesAt.at(0)), (std::set<int>{0, 4, 7}));
    EXPECT_EQ(pitchClasses(notesAt.at(std::llround(1.5 * perSecond))), (std::set<int>{9, 0, 4}));
    EXPECT_EQ(notesAt.at(std::llround(2.25 * perSecond)), (std::set<int>{48}));
    const auto info = file.infoDictionary();
    const auto tempo = info.find("tempo");
    ASSERT_NE(tempo, info.end());
    EXPECT_EQ(tempo->second.toReal().value_or(0), 120.0);
}

TEST_F(SongWriterTest, TheChordSheetIsAPdfWithEveryChord) {
    load(song({Value("C"), Value("G"), Value("Am"), Value("F")}, {0, 1, 2, 3}));
    const auto path = rig.frame.dir / "song.pdf";
    ASSERT_FALSE(screen.exportChordSheet(path.string()));
    std::ifstream in(path, std::ios::binary);
    const std::string pdf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The file must start with the PDF 1.4 header, and each chord name appears as a PDF string
    // literal in parentheses.
    EXPECT_EQ(pdf.rfind("%PDF-1.4", 0), 0u);
    EXPECT_NE(pdf.find("%%EOF"), std::string::npos);
    for (const char* chord : {"(C)", "(G)", "(Am)", "(F)"})
        EXPECT_NE(pdf.find(chord), std::string::npos);
    // The cross-reference table points at each object.
    const auto xref = std::stoul(pdf.substr(pdf.rfind("startxref") + 10));
    EXPECT_EQ(pdf.compare(xref, 4, "xref"), 0);
    // Many chords run onto more pages.
    std::vector<ChordSheetEntry> many(60, ChordSheetEntry{"C", {-99, 3, 2, 0, 1, 0}});
    int pages = 0;
    // chordSheetPdf reports through its last argument how many pages it laid out; sixty entries
    // fill three.
    chordSheetPdf({"Title"}, many, &pages);
    EXPECT_EQ(pages, 3);
}

TEST_F(SongWriterTest, MenuItemsOpenTheListAndSave) {
    // The File menu offers exactly these two items.
    EXPECT_EQ(screen.contextualMenuItems().at("File"),
              (std::vector<std::string>{"Open Song List", "Save Song"}));
    screen.recordButtonPushed();
    screen.playChordButton("C");
    // Saving from the menu ends the recording first and then stores the song; processMenuItem
    // returns true for an item it handled.
    EXPECT_TRUE(screen.processMenuItem("Save Song"));
    EXPECT_FALSE(screen.recording());
    EXPECT_EQ(rig.frame.hub.managedObjectContext().fetchSongs().size(), 1u);
    EXPECT_TRUE(screen.processMenuItem("Open Song List"));
    EXPECT_TRUE(screen.songListShown());
}

}  // namespace
}  // namespace doveded
