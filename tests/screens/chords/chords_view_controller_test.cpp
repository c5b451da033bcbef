/*
 * Tests the Chords screen controller on a fretboard rig that runs on virtual time, so fingering
 * searches, strums and the MIDI release settle only happen when the platform clock is advanced.
 * Each fixture test starts on a six-string guitar in C Major with the screen taken through its
 * full appearing sequence and settled. The tests drive the controller through its buttons, picker
 * rows, taps and MIDI notes. They then read the results back from the hub, the picker, the rig's
 * view and recorded strums, and from the note player's rendered audio. The `completed` counter
 * follows the search completions the hub posts. A few stand-alone tests build their own rig or
 * check the chord diagram builder directly.
 */
#include "screens/chords/chords_view_controller.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "fretboard/fretboard_rig.h"
#include "sound/sound_test_support.h"
#include "theory/key_theory.h"

namespace doveded {
namespace {

using testing::FretboardRig;

// The Chords screen in front on a six-string guitar, on virtual time, with the fingering
// searches' results taken on the main queue.
class ChordsScreenTest : public ::testing::Test {
  protected:
    // The key and type are set before viewDidLoad so the first search is for C Major. The observer
    // is registered with the fixture as its token before any lifecycle call, so every completion
    // from the first search on is counted.
    ChordsScreenTest() {
        rig.frame.hub.setCurrentKey("C");
        rig.frame.hub.setChordType("Major");
        rig.frame.hub.notifications().addObserver(this, "CompletedUpdatedChordValues",
                                                  [this](const Notification&) { ++completed; });
        screen.viewDidLoad();
        screen.viewWillAppear();
        screen.viewDidAppear();
        // Runs the first search's queued results and the opening strum to their end, so each test
        // starts from a drawn, silent board.
        settle();
    }
    // Removes the observer by the same token, so the hub never calls the lambda on a fixture that
    // is already gone.
    ~ChordsScreenTest() override { rig.frame.hub.notifications().removeObserver(this); }

    // Lets the pending search results and the strum run out.
    void settle() { rig.frame.platform.advance(1.0); }
    // Turns the view's selected note per string back into a fret by subtracting that string's open
    // note, so it compares directly with fretsOf. A negative note means nothing is selected and
    // reads as Chord::kMuted. For example, open A (45) with 48 selected gives fret 3.
    std::vector<int> shownFrets() const {
        std::vector<int> frets;
        for (int s = 0; s < 6; ++s) {
            const int note = rig.view.selectedNotes()[s];
            frets.push_back(note < 0 ? Chord::kMuted : note - rig.view.openNoteForString(s));
        }
        return frets;
    }
    // Copies a chord's per-string frets into a vector, so gtest can compare and print two
    // fingerings.
    static std::vector<int> fretsOf(const Chord& c) { return {c.notes().begin(), c.notes().end()}; }
    // Calls the instrument model's search directly as the reference the screen's results must
    // match. It dereferences the result, so the call must return a value.
    std::vector<Chord> search(const std::string& key, const std::string& type, int capo) {
        return *rig.frame.hub.instrumentModel()->chordsForNoteName(key, type, capo, 6);
    }

    FretboardRig rig;
    ChordsViewController screen{rig.deps()};
    int completed = 0;
};

// Stepping wraps both ways: up from row 0 lands on the last row, and down from the last row
// returns to 0. The hub's selected chord and the drawn frets follow the picker row.
TEST_F(ChordsScreenTest, StepsWrapAroundAtBothEndsAndPlayTheSelectedFingering) {
    const int count = static_cast<int>(screen.currentChordArray().size());
    ASSERT_GT(count, 2);
    EXPECT_EQ(screen.picker().numberOfRows(ChordPicker::kFingering), count);
    EXPECT_EQ(shownFrets(), fretsOf(screen.currentChordArray()[0]));

    // settle() lets the selection's strum and redraw run before the board is read.
    screen.upButtonPushed();
    settle();
    EXPECT_EQ(screen.picker().selectedRow(ChordPicker::kFingering), count - 1);
    EXPECT_EQ(rig.frame.hub.currentlySelectedChord(), count - 1);
    EXPECT_EQ(shownFrets(), fretsOf(screen.currentChordArray()[count - 1]));
    screen.downButtonPushed();
    settle();
    EXPECT_EQ(screen.picker().selectedRow(ChordPicker::kFingering), 0);
    // The picker row changes at once, without advancing time. Two downs from row 0 reach row 2,
    // and home goes back to 0.
    screen.downButtonPushed();
    screen.downButtonPushed();
    EXPECT_EQ(screen.picker().selectedRow(ChordPicker::kFingering), 2);
    screen.homeButtonPushed();
    EXPECT_EQ(screen.picker().selectedRow(ChordPicker::kFingering), 0);
    // A row past the end reads as the first fingering.
    EXPECT_EQ(fretsOf(*screen.chordValueArrayForRow(count + 5)),
              fretsOf(screen.currentChordArray()[0]));
}

// Strums are recorded as (time, string) pairs, so the test clears the list first and counts only
// the home push's strum. Each string sounds at 30 ms times its string index, not its place in the
// strum. For x32010, string 1 sounds at 30 ms and string 5 at 150 ms.
TEST_F(ChordsScreenTest, AChordIsStrummedLowStringFirst30msApartThroughTheNotePlayer) {
    rig.strums.clear();
    const double start = rig.frame.platform.clock().now();
    screen.homeButtonPushed();
    settle();
    const auto frets = fretsOf(screen.currentChordArray()[0]);
    std::vector<int> played;
    for (int s = 0; s < 6; ++s)
        if (frets[s] >= 0) played.push_back(s);
    ASSERT_EQ(rig.strums.size(), played.size());
    for (std::size_t i = 0; i < played.size(); ++i) {
        EXPECT_EQ(rig.strums[i].second, played[i]);
        // A muted string keeps its place in the strum.
        EXPECT_NEAR(rig.strums[i].first - start, 0.030 * played[i], 1e-9);
    }
    // Outside the detective and the transposer, the detector shows just the key and type.
    EXPECT_EQ(screen.chordsState().detectorText, "C Major");
}

// Renders the chord the home button strums and checks that each of its notes is clearly present in
// the signal.
TEST_F(ChordsScreenTest, TheChordSoundsWithItsNotesWhenRenderedOffline) {
    auto player = rig.frame.players.playerFor(
        rig.frame.hub.instrumentCatalogue().effectiveSoundIdentifier("Electric Guitar"));
    // This first render drains whatever is still sounding, so the second render holds only the
    // home push's chord.
    player->player().renderMono(testing::kRate);  // whatever sounded before
    rig.frame.hub.settings().setMidiMode(false);
    screen.homeButtonPushed();
    settle();
    const auto samples = player->player().renderMono(testing::kRate);
    const auto frets = fretsOf(screen.currentChordArray()[0]);
    std::set<int> chordNotes;
    for (int s = 0; s < 6; ++s)
        if (frets[s] >= 0) chordNotes.insert(rig.view.openNoteForString(s) + frets[s]);
    ASSERT_GE(chordNotes.size(), 3u);
    // Every note is measured over the same sample window, so the levels can be compared with each
    // other.
    const std::size_t from = 2205, count = 16384;
    for (int note : chordNotes) {
        // The semitone above each chord note must not be a chord note itself, so it can serve as a
        // quiet reference. Each chord note must then be more than four times as loud as that
        // neighbour.
        EXPECT_TRUE(chordNotes.count(note + 1) == 0);
        const double inChord = testing::levelAt(samples, from, count, testing::frequencyOf(note));
        const double beside =
            testing::levelAt(samples, from, count, testing::frequencyOf(note + 1));
        EXPECT_GT(inChord, 4 * beside) << "note " << note;
    }
    // Every pitch class heard belongs to C major.
    for (int note : chordNotes)
        EXPECT_THAT((std::set<int>{0, 4, 7}), ::testing::Contains(note % 12));
}

// A type with no fingerings still completes its search and posts exactly one completion. It leaves
// an empty array, zero rows and a null row lookup. Every step, reselect and play call after that
// strums nothing.
TEST_F(ChordsScreenTest, AChordTypeWithoutFingeringsLeavesTheWheelEmptyAndPlaysNothing) {
    const int before = completed;
    rig.frame.hub.setChordType("No Such Chord");
    screen.initiateUpdate();
    settle();
    EXPECT_EQ(completed, before + 1);
    EXPECT_TRUE(screen.currentChordArray().empty());
    EXPECT_EQ(screen.picker().numberOfRows(ChordPicker::kFingering), 0);
    EXPECT_FALSE(screen.chordValueArrayForRow(0));
    EXPECT_TRUE(screen.pickerScaleChords().empty());
    rig.strums.clear();
    screen.downButtonPushed();
    screen.upButtonPushed();
    screen.reselectRow();
    screen.playChordButtonPushed();
    settle();
    EXPECT_TRUE(rig.strums.empty());
}

// Two key changes in a row both queue a search. advance(0) runs the queued main-queue work without
// moving time. Only one completion arrives, and its fingerings match G, so E's result was dropped.
TEST_F(ChordsScreenTest, SearchesDoNotHoldTheMainQueueAndAnOvertakenOneIsDropped) {
    const int before = completed;
    screen.processSelectRow(screen.picker().rowForKey("E"), ChordPicker::kKey);
    screen.processSelectRow(screen.picker().rowForKey("G"), ChordPicker::kKey);
    EXPECT_TRUE(screen.chordsState().searching);
    EXPECT_EQ(completed, before);  // the results wait for the main queue
    rig.frame.platform.advance(0);
    EXPECT_EQ(completed, before + 1);
    EXPECT_FALSE(screen.chordsState().searching);
    EXPECT_EQ(fretsOf(screen.currentChordArray()[0]), fretsOf(search("G", "Major", 0)[0]));
}

// The user moved to another screen before the fingerings came: the board is that screen's now.
TEST_F(ChordsScreenTest, ASearchThatEndsAfterTheScreenLeftDrawsNothing) {
    screen.processSelectRow(screen.picker().rowForKey("E"), ChordPicker::kKey);
    screen.viewWillDisappear();
    // The board is cleared and captured after the screen leaves. Any drawing by the late E result
    // would then show as a difference, and no completion may be posted either. The searching flag
    // still clears.
    rig.view.clearNotes();
    const auto board = rig.view.buttons();
    const int before = completed;
    settle();
    EXPECT_EQ(rig.view.buttons(), board);
    EXPECT_EQ(completed, before);
    EXPECT_FALSE(screen.chordsState().searching);
}

// The key wheel repeats its keys over kEndlessRows rows, and a selection recentres on the second
// band with the same key. With 12 keys, row 3 becomes row 15.
TEST_F(ChordsScreenTest, TheKeyAndTypeWheelsAreEndlessAndMinorKeepsTheKeyWheel) {
    const auto& picker = screen.picker();
    const int keys = static_cast<int>(picker.keys().size());
    // Selecting near an end comes back to the middle band with the same entry.
    screen.processSelectRow(3, ChordPicker::kKey);
    EXPECT_EQ(picker.selectedRow(ChordPicker::kKey), keys + 3);
    EXPECT_EQ(rig.frame.hub.currentKey(), picker.keys()[3]);
    screen.processSelectRow(ChordPicker::kEndlessRows - 1, ChordPicker::kKey);
    EXPECT_EQ(picker.selectedRow(ChordPicker::kKey), keys + (ChordPicker::kEndlessRows - 1) % keys);

    screen.processSelectRow(picker.rowForKey("E"), ChordPicker::kKey);
    // The Minor button changes only the type, so the key wheel stays on E and a new search runs
    // for E Minor.
    screen.minorButtonPushed();
    settle();
    EXPECT_EQ(rig.frame.hub.chordType(), "Minor");
    EXPECT_EQ(picker.keyForRow(picker.selectedRow(ChordPicker::kKey)), "E");
    EXPECT_EQ(picker.chordTypeForRow(picker.selectedRow(ChordPicker::kChordType)), "Minor");
    EXPECT_EQ(fretsOf(screen.currentChordArray()[0]), fretsOf(search("E", "Minor", 0)[0]));
    screen.majorButtonPushed();
    settle();
    EXPECT_EQ(rig.frame.hub.chordType(), "Major");
    EXPECT_EQ(picker.keyForRow(picker.selectedRow(ChordPicker::kKey)), "E");
    // The types are sorted by plain comparison.
    EXPECT_TRUE(std::is_sorted(picker.chordTypes().begin(), picker.chordTypes().end()));
}

// Turning the detective on switches the board to note selection with clear mode 3. The detector
// shows its placeholder, the Notes button is disabled and the chord-note text is emptied.
TEST_F(ChordsScreenTest, TheDetectiveNamesTappedNotesAndMovesTheWheelsWhenSwitchedOff) {
    screen.processSelectRow(screen.picker().rowForKey("E"), ChordPicker::kKey);
    screen.minorButtonPushed();
    settle();
    screen.toggleNoteDetectionMode();
    EXPECT_TRUE(screen.chordDetectorOn());
    EXPECT_TRUE(rig.view.noteSelectionMode());
    EXPECT_EQ(rig.view.clearFretboardMode(), 3);
    auto state = screen.chordsState();
    EXPECT_EQ(state.detectorText, "Chord Detective On");
    EXPECT_TRUE(state.detectiveHighlighted);
    EXPECT_FALSE(state.notesButtonEnabled);
    EXPECT_TRUE(state.chordNoteText.empty());

    // C, E and G on strings 1 to 3.
    rig.view.fretboardButton(1, 3);
    rig.view.fretboardButton(2, 2);
    rig.view.fretboardButton(3, 0);
    EXPECT_EQ(screen.detectedChordKey(), "C");
    EXPECT_EQ(screen.detectedChordType(), "Major");
    EXPECT_THAT(screen.chordsState().detectorText, ::testing::HasSubstr("Major"));

    // Turning the detective off hands the detected C Major to the hub and both wheels, and
    // searches again. settle() lets that search finish before the fingering is compared.
    screen.toggleNoteDetectionMode();
    settle();
    EXPECT_FALSE(rig.view.noteSelectionMode());
    EXPECT_EQ(rig.frame.hub.currentKey(), "C");
    EXPECT_EQ(rig.frame.hub.chordType(), "Major");
    const auto& picker = screen.picker();
    EXPECT_EQ(picker.keyForRow(picker.selectedRow(ChordPicker::kKey)), "C");
    EXPECT_EQ(picker.chordTypeForRow(picker.selectedRow(ChordPicker::kChordType)), "Major");
    EXPECT_EQ(fretsOf(screen.currentChordArray()[0]), fretsOf(search("C", "Major", 0)[0]));
    state = screen.chordsState();
    EXPECT_FALSE(state.detectiveHighlighted);
    EXPECT_TRUE(state.notesButtonEnabled);
}

// The detective tests the chord types the instrument has strings enough for: on a screen opened
// on a four-string ukulele, it still names a five-note chord once the screen is on a guitar.
TEST(ChordsDetectiveTest, NamesAFiveNoteChordOnAGuitarAfterAUkulele) {
    // A four-string rig, so the detective is first built on the ukulele.
    FretboardRig rig("Ukulele");
    rig.frame.hub.setCurrentKey("C");
    rig.frame.hub.setChordType("Major");
    ChordsViewController screen{rig.deps()};
    screen.viewDidLoad();
    screen.viewWillAppear();
    screen.viewDidAppear();
    rig.frame.platform.advance(1.0);
    ASSERT_EQ(rig.view.numberOfStrings(), 4);
    screen.toggleNoteDetectionMode();
    ASSERT_TRUE(screen.chordDetectorOn());
    // The ukulele's open strings G, C and E already make a C major triad.
    rig.view.fretboardButton(0, 0);  // G
    rig.view.fretboardButton(1, 0);  // C
    rig.view.fretboardButton(2, 0);  // E
    EXPECT_EQ(screen.detectedChordKey(), "C");
    EXPECT_EQ(screen.detectedChordType(), "Major");

    // Switching instrument may leave the detective off, so the test turns it back on only when it
    // is off.
    screen.instrumentSelected("Electric Guitar", 1);
    rig.frame.platform.advance(1.0);
    ASSERT_EQ(rig.view.numberOfStrings(), 6);
    if (!screen.chordDetectorOn()) screen.toggleNoteDetectionMode();
    // x 3 2 3 2 5: C, E, B♭, D♭ and A.
    rig.view.fretboardButton(1, 3);
    rig.view.fretboardButton(2, 2);
    rig.view.fretboardButton(3, 3);
    rig.view.fretboardButton(4, 2);
    rig.view.fretboardButton(5, 5);
    // The root comes out as C even though the tapped notes also include B♭, D♭ and A.
    EXPECT_EQ(screen.detectedChordKey(), "C");
    EXPECT_THAT(screen.chordsState().detectorText, ::testing::HasSubstr("C 13 Flat 9"));
}

// Fret 8 on the low E string (40 + 8 = 48) is above the open A string (45), so A is the lowest
// pitch. With the E at 50 + 2 = 52, the notes A, C and E read as A minor in root position.
TEST_F(ChordsScreenTest, TheDetectiveTakesTheLowestSoundingNoteAsTheBass) {
    screen.toggleNoteDetectionMode();
    // C3 on the low string sounds above the open A string: an A minor chord, not A over C.
    rig.view.fretboardButton(0, 8);
    rig.view.fretboardButton(1, 0);
    rig.view.fretboardButton(2, 2);
    EXPECT_EQ(screen.detectedChordKey(), "A");
    EXPECT_EQ(screen.detectedChordType(), "Minor");
    EXPECT_THAT(screen.chordsState().detectorText, ::testing::StartsWith("A Minor"));
    EXPECT_THAT(screen.chordsState().detectorText, ::testing::Not(::testing::HasSubstr("A/C")));
}

// The user's type is installed after the first tap, so naming the later notes needs a detective
// built from the new types. The notes are 48, 45 + 4 = 49 and 50 + 5 = 55: C, C♯ and G, which are
// 1, ♭2 and 5 over C.
TEST_F(ChordsScreenTest, TheDetectiveNamesTheUsersOwnChordTypesOnceTheyChange) {
    screen.toggleNoteDetectionMode();
    rig.view.fretboardButton(0, 8);  // C3: the detective is built with the types of now
    rig.frame.hub.theory().setUserTypes({{"Mine", false, {"1", "♭2", "5"}}});
    rig.view.fretboardButton(1, 4);  // C♯3
    rig.view.fretboardButton(2, 5);  // G3
    EXPECT_EQ(screen.detectedChordKey(), "C");
    EXPECT_EQ(screen.detectedChordType(), "Mine") << screen.chordsState().detectorText;
}

// E and G alone must not read as C major. Adding C5 (72) completes the triad.
TEST_F(ChordsScreenTest, TheKeyboardDetectiveNamesHeldKeys) {
    screen.toggleNoteDetectionMode();
    // E4, G4 and C5: named by pitch class, so C is the root whatever its octave.
    screen.keyBoardKeyDown(64);
    screen.keyBoardKeyDown(67);
    EXPECT_TRUE(screen.detectedChordType().empty() || screen.detectedChordKey() != "C");
    screen.keyBoardKeyDown(72);
    EXPECT_EQ(screen.detectedChordKey(), "C");
    EXPECT_EQ(screen.detectedChordType(), "Major");
}

// MIDI notes take the lowest pitch, not the lowest pitch class, as the bass. D4 (62) is the lowest
// pitch class here, but G3 (55) sounds lowest, so the chord is plain G major.
TEST_F(ChordsScreenTest, TheDetectiveNamesMidiNotesWithTheLowestAsTheBassAndRenamesWhatStaysHeld) {
    screen.toggleNoteDetectionMode();
    // G3, B3 and D4: G major, though D is the lowest pitch class.
    for (int note : {55, 59, 62}) screen.midiNoteOn(note);
    EXPECT_THAT(screen.chordsState().detectorText, ::testing::StartsWith("G Major"));
    EXPECT_EQ(screen.detectedChordKey(), "G");
    // D4, G4, B4 over a held D3: the same chord with D in the bass.
    for (int note : {55, 59}) screen.midiNoteOff(note);
    for (int note : {50, 67, 71}) screen.midiNoteOn(note);
    EXPECT_THAT(screen.chordsState().detectorText, ::testing::StartsWith("G/D"));

    // A finger lifted: what stays held is named a moment later.
    screen.midiNoteOff(67);  // no G left
    EXPECT_THAT(screen.chordsState().detectorText, ::testing::StartsWith("G/D"));
    // Lifting one finger among several renames the chord only after kMidiReleaseSettleSeconds.
    // Before that, the old name stays.
    rig.frame.platform.advance(MainViewController::kMidiReleaseSettleSeconds);
    EXPECT_THAT(screen.chordsState().detectorText, ::testing::Not(::testing::StartsWith("G/D")));
    // The whole chord let go together keeps its name.
    const std::string last = screen.chordsState().detectorText;
    for (int note : {50, 62, 71}) screen.midiNoteOff(note);
    rig.frame.platform.advance(1.0);
    EXPECT_EQ(screen.chordsState().detectorText, last);
}

// With a capo, the option's title reads TRANSPOSER. Turning it on raises every fretted note of
// each open-position fingering by the capo's 2 frets, and muted strings stay muted.
TEST_F(ChordsScreenTest, WithTheCapoAt2TheTransposerRaisesTheShapesAndNamesD) {
    rig.view.moveCapo(2);
    settle();
    EXPECT_EQ(screen.chordsState().transposerTitle, "TRANSPOSER");
    screen.togglechordTransposerAndToneButton();
    settle();
    EXPECT_TRUE(rig.frame.hub.chordTransposerOptionSelected());
    EXPECT_TRUE(screen.chordsState().transposerHighlighted);
    const auto open = search("C", "Major", 0);
    ASSERT_EQ(screen.currentChordArray().size(), open.size());
    for (std::size_t i = 0; i < open.size(); ++i) {
        auto raised = fretsOf(open[i]);
        for (int& f : raised)
            if (f != Chord::kMuted) f += 2;
        EXPECT_EQ(fretsOf(screen.currentChordArray()[i]), raised) << i;
    }
    // The chord is named and spelled as it sounds, the shape beside it.
    EXPECT_EQ(screen.chordsState().chordNoteText, "  1(D)    3(F♯)    5(A)  ");
    EXPECT_EQ(screen.chordsState().detectorText, "D Major  (C shape)");
    // The shapes sound D: its root is the root on the board, its third is F♯ there.
    const auto& shown = screen.currentChordArray()[0];
    for (int s = 0; s < 6; ++s) {
        const int fret = shown.noteAtIndex(s);
        if (fret < 0) continue;
        // Pitch class 2 is D and 6 is F♯. The test checks the root look and the note titles
        // against the sounding pitch, not the shape.
        const int pc = (rig.view.openNoteForString(s) + fret) % 12;
        EXPECT_EQ(rig.view.button(s, fret).look == ButtonLook::Root, pc == 2) << s;
        EXPECT_EQ(rig.view.button(s, fret).title, pc == 2 ? "D" : pc == 6 ? "F♯" : "A") << s;
    }
    // The transposer stays on while the capo moves: at capo 5 the C shape sounds F.
    rig.view.moveCapo(5);
    settle();
    ASSERT_TRUE(rig.frame.hub.chordTransposerOptionSelected());
    // At capo 5 the same C shape sounds F, so the spelling and name follow the capo with no second
    // toggle.
    EXPECT_EQ(screen.chordsState().chordNoteText, "  1(F)    3(A)    5(C)  ");
    EXPECT_EQ(screen.chordsState().detectorText, "F Major  (C shape)");
    // Taking the capo off turns the option's meaning back to chord tones.
    rig.view.moveCapo(0);
    settle();
    // At capo 0 the title returns to CHORD TONES and the fingerings are the open search's again.
    EXPECT_EQ(screen.chordsState().transposerTitle, "CHORD TONES");
    EXPECT_EQ(fretsOf(screen.currentChordArray()[0]), fretsOf(open[0]));
}

// With chord tones on, every position from fret 0 to 22 of pitch class C takes the root look and
// every E or G takes the selected look. No other pitch takes the root look.
TEST_F(ChordsScreenTest, ChordTonesLightEveryPositionOfTheChordsNotesTheRootInItsColour) {
    screen.togglechordTransposerAndToneButton();
    settle();
    EXPECT_TRUE(rig.frame.hub.chordToneOptionSelected());
    EXPECT_EQ(rig.view.clearFretboardMode(), 3);
    screen.homeButtonPushed();
    settle();
    for (int s = 0; s < 6; ++s) {
        for (int f = 0; f <= 22; ++f) {
            const int pc = (rig.view.openNoteForString(s) + f) % 12;
            const auto look = rig.view.button(s, f).look;
            if (pc == 0) {
                EXPECT_EQ(look, ButtonLook::Root) << s << "/" << f;
            } else if (pc == 4 || pc == 7) {
                EXPECT_EQ(look, ButtonLook::Selected) << s << "/" << f;
            } else {
                EXPECT_NE(look, ButtonLook::Root);
            }
        }
    }
    // Moving the capo turns the option off; leaving the screen does too.
    rig.view.moveCapo(3);
    settle();
    // Moving the capo turns chord tones off and resets the title to TRANSPOSER.
    EXPECT_FALSE(rig.frame.hub.chordToneOptionSelected());
    EXPECT_EQ(screen.chordsState().transposerTitle, "TRANSPOSER");
    EXPECT_FALSE(screen.chordsState().transposerHighlighted);
    rig.view.moveCapo(0);
    settle();
    // The test turns the option on again at capo 0 to check that viewWillDisappear alone clears
    // it.
    screen.togglechordTransposerAndToneButton();
    EXPECT_TRUE(rig.frame.hub.chordToneOptionSelected());
    screen.viewWillDisappear();
    EXPECT_FALSE(rig.frame.hub.chordToneOptionSelected());
    EXPECT_FALSE(screen.chordsState().transposerHighlighted);
}

TEST_F(ChordsScreenTest, TheFingeringAndNotesMenuItemsRedrawTheShownChord) {
    // Counts buttons titled with a single digit from 1 to 4, which are the finger numbers drawn
    // when fingering is shown.
    auto fingerTitles = [&] {
        int n = 0;
        for (const auto& row : rig.view.buttons())
            for (const auto& b : row)
                if (b.title.size() == 1 && b.title[0] >= '1' && b.title[0] <= '4') ++n;
        return n;
    };
    EXPECT_EQ(fingerTitles(), 0);
    EXPECT_TRUE(screen.processMenuItem("Chord Fingering"));
    EXPECT_TRUE(rig.frame.hub.showChordFingering());
    EXPECT_GT(fingerTitles(), 0);
    EXPECT_EQ(shownFrets(), fretsOf(screen.currentChordArray()[0]));
    EXPECT_TRUE(screen.processMenuItem("Chord Fingering"));
    EXPECT_EQ(fingerTitles(), 0);

    // From notes mode 0, each Fretboard Notes item steps the clear mode 2, then 3 (every position
    // named), then 1.
    rig.frame.hub.setShowNotesMode(0);
    EXPECT_TRUE(screen.processMenuItem("Fretboard Notes"));
    EXPECT_EQ(rig.view.clearFretboardMode(), 2);
    EXPECT_TRUE(screen.processMenuItem("Fretboard Notes"));
    EXPECT_EQ(rig.view.clearFretboardMode(), 3);
    EXPECT_EQ(rig.view.button(0, 1).title, "F");  // every position named
    EXPECT_TRUE(screen.processMenuItem("Fretboard Notes"));
    EXPECT_EQ(rig.view.clearFretboardMode(), 1);
    // The chord stays shown through the cycle.
    EXPECT_EQ(shownFrets(), fretsOf(screen.currentChordArray()[0]));
}

// The window cases, traced: x32010 spans frets 1 to 3 and starts at the nut. 575655 starts at its
// lowest fret, 5. xx0232 spans 2 to 3 and starts at the nut. All open gives 0. x24452 spans 2 to 5
// and starts at 2.
TEST(ChordDiagramTest, TheWindowStartsAtTheLowestFretOrAtTheNutForLowShapes) {
    const std::vector<int> open{40, 45, 50, 55, 59, 64};
    struct Case {
        std::vector<int> frets;
        int lowest, highest, window;
    };
    for (const Case& c : {Case{{-99, 3, 2, 0, 1, 0}, 1, 3, 0}, Case{{5, 7, 7, 6, 5, 5}, 5, 7, 5},
                          Case{{-99, -99, 0, 2, 3, 2}, 2, 3, 0}, Case{{0, 0, 0, 0, 0, 0}, 0, 0, 0},
                          Case{{-99, 2, 4, 4, 5, 2}, 2, 5, 2}}) {
        // Frets of -99 mark muted strings, and the chord is built with a null second argument.
        Chord chord(std::span<const int>(c.frets.data(), c.frets.size()), nullptr);
        chord.name = "/E";
        // A number argument of 4 is shown as the text "5", and the name label gains a trailing
        // space.
        const auto d = ChordDiagram::forFingering(chord, 4, 0, open, false, false);
        EXPECT_EQ(d.lowestFret, c.lowest);
        EXPECT_EQ(d.highestFret, c.highest);
        EXPECT_EQ(d.windowStart, c.window);
        EXPECT_EQ(d.fretLabel, std::to_string(c.lowest));
        EXPECT_EQ(d.numberText, "5");
        EXPECT_EQ(d.nameLabel, "/E ");
    }
    Chord c(std::vector<int>{-99, 3, 2, 0, 1, 0}, nullptr);
    const auto d = ChordDiagram::forFingering(c, 0, 0, open, true, false);
    EXPECT_THAT(d.mutedStrings, ::testing::ElementsAre(0));
    // The dot's flag marks the root. String 1 fret 3 (45 + 3 = 48) and string 4 fret 1 (59 + 1 =
    // 60) are C, while string 2 fret 2 is E.
    EXPECT_THAT(d.dots, ::testing::Contains(ChordDiagram::Dot{1, 3, true}));
    EXPECT_THAT(d.dots, ::testing::Contains(ChordDiagram::Dot{2, 2, false}));
    EXPECT_THAT(d.dots, ::testing::Contains(ChordDiagram::Dot{4, 1, true}));
    // Passing true then false as the last two arguments mirrors the diagram along x only.
    EXPECT_TRUE(d.mirrorX);
    EXPECT_FALSE(d.mirrorY);
}

}  // namespace
}  // namespace doveded
