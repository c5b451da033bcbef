/*
 * Drives FretboardView through FretboardRig, a frame on virtual time, and checks what its buttons,
 * piano keys, lights and callbacks show after each call. Tests set hub state such as capo, key,
 * mode or instrument before calling the view, so the marks checked reflect that state. Timed
 * behaviour such as strums, scale steps and key releases is checked by advancing the platform
 * clock. Screens are attached with setViewController so that reports to a MainViewController or
 * the recording ReportingScreen can be counted. Pitches are MIDI-style numbers on the open strings
 * 40, 45, 50, 55, 59 and 64, so a position's note is its open string plus the fret.
 */
#include "fretboard/fretboard_view.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <any>

#include "fretboard/fretboard_rig.h"
#include "fretlight/fret_light.h"
#include "instrument/instrument_tools_model.h"
#include "platform/notification_names.h"

namespace doveded {
namespace {

using testing::FretboardRig;

// Builds a Chord from one fret per string, lowest string first, with -99 standing for a muted
// string in these tests. The key is the chord's key note, and type names a chord type definition
// fetched from the hub.
Chord fingering(FretboardRig& rig, std::vector<int> frets, int key = 0,
                const std::string& type = "Major") {
    Chord chord(std::span<const int>(frets.data(), frets.size()),
                rig.frame.hub.getChordTypeDefinition(type));
    chord.keyNote = key;
    return chord;
}

// Counts the buttons that are both visible and titled; the blank clear modes are expected to leave
// this at zero.
int visibleTitles(const FretboardView& view) {
    int n = 0;
    for (const auto& row : view.buttons())
        for (const auto& b : row)
            if (!b.hidden && !b.title.empty()) ++n;
    return n;
}

TEST(FretboardGrid, IsSizedToTheInstrumentAndHidesTheBanjosShortStringBelowItsNut) {
    struct Case {
        const char* instrument;
        int strings;
        int frets;
    };
    // A board has one row per string, and each row has one button per fret plus one, because fret
    // 0 is the open position: a 22-fret guitar gives 6 rows of 23.
    for (const Case& c : {Case{"Electric Guitar", 6, 22}, Case{"8-String Guitar", 8, 24},
                          Case{"Ukulele", 4, 18}, Case{"Banjo", 5, 22}}) {
        FretboardRig rig(c.instrument);
        ASSERT_EQ(rig.view.buttons().size(), std::size_t(c.strings)) << c.instrument;
        EXPECT_EQ(rig.view.numberOfStrings(), c.strings);
        for (const auto& row : rig.view.buttons())
            EXPECT_EQ(row.size(), std::size_t(c.frets + 1)) << c.instrument;
        // Only the banjo's string 0, its short string, hides frets 0 to 4; fret 5 is visible on
        // string 0 for every instrument listed.
        const bool banjo = std::string(c.instrument) == "Banjo";
        for (int f = 0; f < 5; ++f) EXPECT_EQ(rig.view.button(0, f).hidden, banjo) << f;
        EXPECT_FALSE(rig.view.button(0, 5).hidden);
    }
    // The grid's own limits: nothing answers outside it.
    FretboardRig rig;
    // Out-of-range lookups return a button whose string is -1 rather than failing: 6 is one past
    // the last string and 23 one past fret 22.
    EXPECT_EQ(rig.view.button(6, 0).string, -1);
    EXPECT_EQ(rig.view.button(0, 23).string, -1);
}

TEST(FretboardMarks, AFingeringNamesItsNotesMarksTheRootAndTheMutedStringsOpenPosition) {
    FretboardRig rig;
    // Muted string 0 is drawn at its open position with the unused image and faded to 0.2. String
    // 1 fret 3 is 45 + 3 = 48, C, the root for key note 0, so it takes the Root look; E at string
    // 2 fret 2 is a plain chord tone.
    rig.view.showNotePositions(std::optional(fingering(rig, {-99, 3, 2, 0, 1, 0})));
    const auto& v = rig.view;
    EXPECT_EQ(v.button(0, 0).image, FretboardView::kUnusedStringImage);
    EXPECT_DOUBLE_EQ(v.stringOpacity(0), 0.2);
    EXPECT_DOUBLE_EQ(v.stringOpacity(1), 1.0);
    EXPECT_EQ(v.selectedNotes()[0], FretboardView::kNotUsed);
    EXPECT_EQ(v.button(1, 3).title, "C");
    EXPECT_EQ(v.button(1, 3).look, ButtonLook::Root);
    EXPECT_EQ(v.button(2, 2).title, "E");
    EXPECT_EQ(v.button(2, 2).look, ButtonLook::Selected);
    EXPECT_EQ(v.button(3, 0).title, "G");
    EXPECT_EQ(v.selectedNotes()[1], 48);

    // The open position of a muted string moves with the capo.
    rig.frame.hub.setCapoPosition(3);
    // With the capo at 3, the same shape moves up three frets and the muted mark follows to fret
    // 3, while fret 0 loses its image.
    rig.view.showNotePositions(std::optional(fingering(rig, {-99, 6, 5, 3, 4, 3})));
    EXPECT_EQ(v.button(0, 3).image, FretboardView::kUnusedStringImage);
    EXPECT_TRUE(v.button(0, 0).image.empty());
    // No fingering at all: every string is marked unused.
    rig.view.showNotePositions(std::optional<Chord>{});
    // An empty optional marks all six strings unused, here at the capo's fret 3.
    for (int s = 0; s < 6; ++s) EXPECT_EQ(v.button(s, 3).image, FretboardView::kUnusedStringImage);
}

TEST(FretboardMarks, ChordTonesAndTheKeyDisplayAreNamedByTheirDegrees) {
    FretboardRig rig;
    const std::vector<int> open{40, 45, 50, 55, 59, 64};
    // C diminished seventh: its seventh is B𝄫 wherever it lies.
    rig.view.showChordTone(ChordTone(0, rig.frame.hub.getChordTypeDefinition("Diminished 7"), open));
    // Spelling goes by degree: the open A string (45, pitch class 9) is the diminished seventh of
    // C, so it reads B𝄫, and string 0 fret 2 (42) is the flat fifth, G♭.
    EXPECT_EQ(rig.view.button(1, 0).title, "B𝄫");  // the open A string
    EXPECT_EQ(rig.view.button(0, 2).title, "G♭");
    // The key display of C♯ major names F as E♯.
    rig.frame.hub.setCurrentKey("C♯");
    // In C♯ major, string 0 fret 1 is 41, the key's third, spelled E♯, and string 1 fret 4 is 49,
    // the tonic C♯. Mode 2 is set so that the key display titles its positions.
    rig.frame.hub.setChordType("Major");
    rig.view.setClearFretboardMode(2);
    rig.view.showButtonsScaleDef("C♯", *rig.frame.hub.getChordTypeDefArray("Major"));
    EXPECT_EQ(rig.view.button(0, 1).title, "E♯");
    EXPECT_EQ(rig.view.button(1, 4).title, "C♯");
}

TEST(FretboardMarks, ABanjosMutedShortStringIsMarkedAtItsOwnNutBelowACapoAtFive) {
    FretboardRig rig("Banjo");
    // Key note 2 with string 0 muted. With capo 0, which is below the short string's nut at fret
    // 5, the muted mark goes to fret 5. With capo 7, above that nut, the mark follows the capo to
    // fret 7.
    rig.view.showNotePositions(std::optional(fingering(rig, {-99, 2, 0, 1, 2}, 2)));
    EXPECT_EQ(rig.view.button(0, 5).image, FretboardView::kUnusedStringImage);
    rig.frame.hub.setCapoPosition(7);
    rig.view.showNotePositions(std::optional(fingering(rig, {-99, 9, 7, 8, 9}, 2)));
    EXPECT_EQ(rig.view.button(0, 7).image, FretboardView::kUnusedStringImage);
}

// Below its own nut the short string has no positions: a fingering that puts it there marks
// nothing, and the string plays nothing rather than keeping the last chord's note.
TEST(FretboardMarks, ABanjoFingeringBelowTheShortStringsNutMarksNothingThere) {
    // Frets 0 and 3 both lie below the nut at 5. The first fingering, at fret 7, gives string 0 a
    // note, so the test can see that note cleared rather than kept.
    for (const int fret : {0, 3}) {
        SCOPED_TRACE(fret);
        FretboardRig rig("Banjo");
        rig.view.showNotePositions(std::optional(fingering(rig, {7, 2, 0, 1, 2})));
        ASSERT_GE(rig.view.selectedNotes()[0], 0);
        rig.view.showFingerPositions(std::optional(fingering(rig, {fret, 2, 0, 1, 2})));
        for (int f = 0; f < 5; ++f) {
            EXPECT_TRUE(rig.view.button(0, f).hidden) << f;
            EXPECT_EQ(rig.view.button(0, f).look, ButtonLook::Clear) << f;
        }
        EXPECT_EQ(rig.view.selectedNotes()[0], FretboardView::kNotUsed);
        // The other strings are still marked: string 2 fret 2 remains a selected chord tone.
        EXPECT_EQ(rig.view.button(1, 2).look, ButtonLook::Selected);
    }
}

// The board scrolls to the lowest position a chord plays: open strings keep the nut in sight.
TEST(FretboardMarks, TheOriginIsTheChordsLowestPlayedPositionOpenStringsIncluded) {
    struct Case {
        std::vector<int> frets;
        int capo;
        int origin;
    };
    // Muted strings never count toward the origin. An open string pulls it to 0 (case 1), a capo
    // makes its own fret the lowest open position (case 4 gives 3), and a fully muted chord falls
    // back to 0.
    for (const Case& c : {Case{{0, 2, 2, 0, 0, 3}, 0, 0}, Case{{-99, 5, 7, 7, 6, 5}, 0, 5},
                          Case{{-99, -99, 9, 9, 10, 12}, 0, 9}, Case{{3, 5, 5, 3, 3, 6}, 3, 3},
                          Case{{-99, -99, -99, -99, -99, -99}, 0, 0}}) {
        FretboardRig rig;
        rig.frame.hub.setCapoPosition(static_cast<std::int8_t>(c.capo));
        rig.view.showNotePositions(std::optional(fingering(rig, c.frets)));
        rig.view.resetOrigin();
        EXPECT_EQ(rig.view.originFret(), c.origin) << c.frets[1] << " capo " << c.capo;
    }
}

// A layout that fits in twelve frets scrolls to its highest fret with its lowest kept in sight,
// so that a first-position layout keeps its open strings; a wider one to its lowest fretted note.
TEST(FretboardMarks, AScaleLayoutsOriginSpansItsFrets) {
    struct Case {
        std::vector<MutableIntSet> strings;
        int low, high;
    };
    // Each entry lists one string's frets, and 10000 plus a fret is how these tests write a tonic
    // position. Case 1 spans frets 0 to 3 and case 2 frets 5 to 8, both within twelve, so low and
    // high are their ends. Case 3 reaches fret 15, which is too wide, so both become 1, its lowest
    // fretted note, with open strings left aside.
    const std::vector<Case> cases{
        {{{0, 10003}, {0, 2, 3}, {0, 2}, {0, 2}, {0, 1, 3}, {0, 3}}, 0, 3},
        {{{10005, 8}, {5, 7}, {5, 10007}, {5, 7}, {5, 8}, {5, 8}}, 5, 8},
        {{{0, 10003}, {2, 3}, {2}, {2}, {1, 3}, {12, 15}}, 1, 1},
    };
    for (const Case& c : cases) {
        FretboardRig rig;
        ScaleLayout layout;
        // The key note and root count are the same in every case; only the fret sets differ.
        layout.keyNote = 7;
        layout.rootNotes = 1;
        layout.strings = c.strings;
        rig.view.showScalePositions(layout);
        EXPECT_EQ(rig.view.originLowFret(), c.low) << c.high;
        EXPECT_EQ(rig.view.originFret(), c.high) << c.low;
    }
}

// A note of a minus-marked element takes the alternate look while the first mode is chosen and
// the plain selected look in any other mode, both in a scale layout and in chord tones.
TEST(FretboardMarks, AMinusMarkedNoteLooksAlternateOnlyInTheFirstMode) {
    FretboardRig rig;
    // C, E and a minus-marked G.
    auto definition = std::make_shared<const ChordDefinition>(
        std::vector<std::string>{"1", "3", "-5"}, "Minus Fifth");
    const std::vector<int> open{40, 45, 50, 55, 59, 64};
    // The definition's third element is written "-5", the minus mark under test; C, E and G are
    // drawn as chord tones on the standard open strings.
    const ChordTone tones(0, definition, open);
    ScaleLayout layout;
    layout.keyNote = 0;
    layout.rootNotes = 1;
    // String 1 fret 3 is a tonic C, string 2 fret 2 is E, and -5 on string 3 puts a minus-marked
    // note at fret 5 (55 + 5 = 60).
    layout.strings = {{}, {10003}, {2}, {-5}, {}, {}};  // C, E, minus-marked C on the G string
    struct Case {
        int mode;
        ButtonLook minus;
    };
    // Mode 0 gives Alternate, while modes 1 and 3 give Selected. The same board is reused across
    // cases, so each showChordTone and showScalePositions call must overwrite the looks left by
    // the previous case.
    for (const Case& c : {Case{0, ButtonLook::Alternate}, Case{1, ButtonLook::Selected},
                          Case{3, ButtonLook::Selected}}) {
        SCOPED_TRACE(c.mode);
        rig.frame.hub.setCurrentMode(static_cast<std::int8_t>(c.mode));
        rig.view.showChordTone(tones);
        EXPECT_EQ(rig.view.button(0, 3).look, c.minus);  // G, the minus-marked fifth
        EXPECT_EQ(rig.view.button(2, 2).look, ButtonLook::Selected);  // E
        EXPECT_EQ(rig.view.button(1, 3).look, ButtonLook::Root);      // C
        rig.view.showScalePositions(layout);
        EXPECT_EQ(rig.view.button(3, 5).look, c.minus);
        EXPECT_EQ(rig.view.button(2, 2).look, ButtonLook::Selected);
        EXPECT_EQ(rig.view.button(1, 3).look, ButtonLook::Root);
    }
}

TEST(FretboardModes, BlankModesShowNoTitleAndTheGeneralModeNamesEveryPosition) {
    FretboardRig rig;
    // Mode 3 titles every button with its own note name and gives it the Default look. Button
    // (0,5) is 40 + 5 = 45, A, and button (5,1) is 64 + 1 = 65, F.
    rig.view.setClearFretboardMode(3);
    rig.view.clearNotes();
    for (const auto& row : rig.view.buttons())
        for (const auto& b : row) {
            EXPECT_EQ(b.title, rig.view.noteName(b.string, b.fret));
            EXPECT_EQ(b.look, ButtonLook::Default);
        }
    EXPECT_EQ(rig.view.button(0, 5).title, "A");
    EXPECT_EQ(rig.view.button(5, 1).title, "F");
    // Modes 0 and 1 both leave no visible title. They differ only in showAllButtonsOnFretboard,
    // which is false for 0 and true for 1.
    for (int mode : {0, 1}) {
        rig.view.setClearFretboardMode(mode);
        rig.view.clearNotes();
        EXPECT_EQ(visibleTitles(rig.view), 0) << mode;
        EXPECT_EQ(rig.view.showAllButtonsOnFretboard(), mode != 0);
    }
}

TEST(FretboardModes, TheKeyDisplayHidesPositionsBelowTheCapoAndNotesOutsideTheChord) {
    FretboardRig rig;
    // With capo 4 and mode 3, every position below fret 4 is hidden on all six strings; frets 4
    // and up stay shown.
    rig.frame.hub.setCapoPosition(4);
    rig.view.setClearFretboardMode(3);
    rig.view.showButtonsScaleDef(0, {1, 5, 8});
    for (int s = 0; s < 6; ++s)
        for (int f = 0; f <= 22; ++f) EXPECT_EQ(rig.view.button(s, f).hidden, f < 4) << s << f;

    rig.frame.hub.setCapoPosition(0);
    // Mode 2 with key C and degrees {1, 5, 8}: on string 0, E (fret 0) and G (fret 3) are shown,
    // while F (fret 1) is hidden as outside the set.
    rig.view.setClearFretboardMode(2);
    rig.view.showButtonsScaleDef("C", {1, 5, 8});
    EXPECT_FALSE(rig.view.button(0, 0).hidden);  // E
    EXPECT_TRUE(rig.view.button(0, 1).hidden);   // F
    EXPECT_FALSE(rig.view.button(0, 3).hidden);  // G
    EXPECT_EQ(rig.view.button(0, 3).title, "G");
}

TEST(FretboardTouches, TappingAChosenNoteAgainInNoteSelectionDeselectsItAndReportsMinus99) {
    FretboardRig rig;
    // ReportingScreen records what the view reports to it, so the screen's per-string frets can be
    // compared with the view's notes.
    testing::ReportingScreen screen(rig.deps());
    rig.view.setViewController(&screen);
    screen.setChordDetectorOn(true);
    // Entering note selection sets every string to kNothingChosen, which differs from the kNotUsed
    // that a deselected string receives.
    rig.view.setupNoteSelectionMode(true);
    for (int s = 0; s < 6; ++s)
        EXPECT_EQ(rig.view.selectedNotes()[s], FretboardView::kNothingChosen);

    // String 1 fret 3 stores 45 + 3 = 48 on the view, while the screen receives the fret, 3.
    rig.view.fretboardButton(1, 3);
    EXPECT_EQ(rig.view.selectedNotes()[1], 48);
    EXPECT_EQ(screen.selectedNotes()[1], 3);
    EXPECT_EQ(rig.view.button(1, 3).look, ButtonLook::Selected);
    // Another fret on the same string takes its place.
    rig.view.fretboardButton(1, 5);
    EXPECT_EQ(rig.view.selectedNotes()[1], 50);
    EXPECT_NE(rig.view.button(1, 3).look, ButtonLook::Selected);
    // Tapping the chosen fret again deselects it: the view stores kNotUsed, the screen stores
    // kNotPlayed, and the open position shows the unused image.
    rig.view.fretboardButton(1, 5);
    EXPECT_EQ(rig.view.selectedNotes()[1], FretboardView::kNotUsed);
    EXPECT_EQ(screen.selectedNotes()[1], MainViewController::kNotPlayed);
    EXPECT_EQ(rig.view.button(1, 0).image, FretboardView::kUnusedStringImage);
    EXPECT_EQ(rig.strums.size(), 3u);  // every tap sounds

    // Leaving note selection turns the detector off with that text and chooses the open strings
    // again, so string 0 returns to 40.
    rig.view.setupNoteSelectionMode(false);
    ASSERT_FALSE(screen.detectorTexts.empty());
    EXPECT_EQ(screen.detectorTexts.back(), "Chord Detective Off");
    EXPECT_EQ(rig.view.selectedNotes()[0], 40);  // the open strings are chosen again
}

TEST(FretboardTouches, StringSelectionCanvasModeAndTheTouchNotification) {
    // On a banjo, (0,5) is the first shown position of the short string.
    FretboardRig rig("Banjo");
    testing::ReportingScreen screen(rig.deps());
    rig.view.setViewController(&screen);
    const auto& selected = screen.selectedStrings;
    std::vector<std::pair<int, int>> touched;
    // The observer is keyed by the vector's address so it can be removed at the end; each
    // notification carries the touched StringButton.
    rig.frame.hub.notifications().addObserver(
        &touched, kStringButtonTouched, [&](const Notification& n) {
            const auto b = std::any_cast<StringButton>(n.object);
            touched.emplace_back(b.string, b.fret);
        });
    // In string selection, a touch reports its string only when the string changes: the two
    // touches on string 1 give one report, while the touch notification fires for all three
    // touches.
    rig.view.setStringSelectionMode(true);
    rig.view.touchBegan(0, 5);  // the short string's open position
    rig.view.touchBegan(1, 0);
    rig.view.touchBegan(1, 2);
    EXPECT_THAT(selected, ::testing::ElementsAre(0, 1));
    EXPECT_THAT(touched, ::testing::ElementsAre(std::pair(0, 5), std::pair(1, 0), std::pair(1, 2)));
    // Canvas mode leaves the touch with no effect: nothing is selected and nothing strums, so the
    // counts stay at 2 and 3.
    rig.view.setCanvasMode(true);
    rig.view.touchBegan(2, 0);
    EXPECT_EQ(selected.size(), 2u);
    EXPECT_EQ(rig.strums.size(), 3u);
    rig.frame.hub.notifications().removeObserver(&touched);
}

TEST(FretboardTouches, ASwipeWithoutASoundedStringStrumsTheChosenNotesHighStringFirst) {
    FretboardRig rig;
    MainViewController screen(rig.deps());
    rig.view.setViewController(&screen);
    // The fingering uses key 4. A drag that ends with no string sounded strums all six chosen
    // notes from string 5 down, with the first and last 150 ms apart; advancing by 1.0 lets the
    // animation finish.
    rig.view.showNotePositions(std::optional(fingering(rig, {0, 2, 2, 1, 0, 0}, 4)));
    rig.view.dragEnded(/*upward=*/false);
    rig.frame.platform.advance(1.0);
    ASSERT_EQ(rig.strums.size(), 6u);
    EXPECT_EQ(rig.strums.front().second, 5);
    EXPECT_NEAR(rig.strums.back().first - rig.strums.front().first, 0.150, 1e-9);

    // Crossing strings sounds each one once per entry, later on the main queue.
    rig.strums.clear();
    // Each crossing is queued on the main queue, so no strum exists until advance(0) runs the
    // queue; two crossings give two strums.
    rig.view.dragCrossedString(2);
    rig.view.dragCrossedString(3);
    EXPECT_TRUE(rig.strums.empty());
    rig.frame.platform.advance(0);
    EXPECT_EQ(rig.strums.size(), 2u);
    // Strings already sounded during this drag, so its end adds no strum.
    rig.view.dragEnded(true);  // it sounded: nothing more
    rig.frame.platform.advance(1.0);
    EXPECT_EQ(rig.strums.size(), 2u);
}

TEST(FretboardScales, APlayedScaleRunsFromTheFirstTonicToTheLastOnTicks) {
    FretboardRig rig;
    // A minor pentatonic around the fifth fret: tonics on string 0 fret 5 and string 2 fret 7.
    ScaleLayout layout;
    // Key 9 with tonics at string 0 fret 5 (10005) and string 2 fret 7 (10007). The scale plays
    // from tonic to tonic: string 0 frets 5 and 8, string 1 frets 5 and 7, and string 2 frets 5
    // and 7. That makes six notes on strings 0, 0, 1, 1, 2, 2.
    layout.keyNote = 9;
    layout.rootNotes = 2;
    layout.strings = {MutableIntSet{3, 10005, 8}, MutableIntSet{5, 7}, MutableIntSet{5, 10007},
                      MutableIntSet{5, 7},        MutableIntSet{5, 8}, MutableIntSet{3, 8}};
    std::vector<bool> completed;
    // Collects the bool carried by each completion notification; exactly one false is expected
    // after this run.
    rig.frame.hub.notifications().addObserver(
        &completed, kPlayScaleComplete,
        [&](const Notification& n) { completed.push_back(std::any_cast<bool>(n.object)); });
    auto& hub = rig.frame.hub;
    hub.pauseDisplayLink(true);  // idle, as the program leaves it
    rig.view.playSelectedScale(layout, false);
    EXPECT_EQ(rig.view.queuedScaleNotes(false), 6u);
    EXPECT_FALSE(hub.displayLinkTimer().isPaused()) << "the scale steps on the display timer";
    rig.view.playSelectedScale(layout, false);  // already running: ignored
    EXPECT_EQ(rig.view.queuedScaleNotes(false), 6u);
    // Each tick plays one note and lets 0.1 s of virtual time pass. Six ticks drain the six-note
    // queue, after which completion is posted and the display timer is paused.
    for (int tick = 0; tick < 6; ++tick) {
        rig.view.playNextNoteDirection();
        rig.frame.platform.advance(0.1);
    }
    EXPECT_THAT(completed, ::testing::ElementsAre(false));
    std::vector<int> strings;
    for (const auto& s : rig.strums) strings.push_back(s.second);
    EXPECT_THAT(strings, ::testing::ElementsAre(0, 0, 1, 1, 2, 2));
    EXPECT_FALSE(rig.view.playingScale(false));
    EXPECT_TRUE(hub.displayLinkTimer().isPaused()) << "finished, it lets the timer sleep";

    // Stopping empties the queue and tells the screen.
    testing::ReportingScreen screen(rig.deps());
    rig.view.setViewController(&screen);
    // A run started with true is stopped partway: stopPlayScale empties its queue, calls the
    // screen's stopAllPlaying once and pauses the timer again.
    rig.view.playSelectedScale(layout, true);
    EXPECT_TRUE(rig.view.playingScale(true));
    EXPECT_FALSE(hub.displayLinkTimer().isPaused());
    rig.view.stopPlayScale();
    EXPECT_EQ(screen.playingStops, 1);
    EXPECT_TRUE(hub.displayLinkTimer().isPaused());
    EXPECT_EQ(rig.view.queuedScaleNotes(true), 0u);
    rig.frame.hub.notifications().removeObserver(&completed);
}

TEST(FretboardPiano, AChordToneLightsItsPitchClassesInEveryOctaveTheRootInTheRootColour) {
    FretboardRig rig("Piano");
    ASSERT_TRUE(rig.view.isPiano());
    // 84 keys are seven octaves of twelve.
    ASSERT_EQ(rig.view.pianoKeys().size(), 84u);
    const std::vector<int> open{40, 45, 50, 55, 59, 64};
    ChordTone tones(0, rig.frame.hub.getChordTypeDefinition("Major"), open);
    // C major on the keyboard: pitch class 0 keys up to 96 take Root, pitch classes 4 and 7 up to
    // 100 and 103 take Selected, and all other pitch classes are Clear; keys of chord pitch
    // classes above those limits are not checked.
    rig.view.showChordTone(tones);
    for (const auto& k : rig.view.pianoKeys()) {
        const int pc = k.key.note % 12;
        if (pc == 0 && k.key.note <= 96) {
            EXPECT_EQ(k.look, ButtonLook::Root) << k.key.note;
        } else if ((pc == 4 || pc == 7) && k.key.note <= 96 + pc) {
            EXPECT_EQ(k.look, ButtonLook::Selected) << k.key.note;
        } else if (pc != 0 && pc != 4 && pc != 7) {
            EXPECT_EQ(k.look, ButtonLook::Clear) << k.key.note;
        }
    }
    // Labels: on lit keys in mode 2, on every key in mode 3, on none in blank modes.
    rig.view.setClearFretboardMode(2);
    // Label visibility follows the clear mode while the chord stays shown: 60, a lit C, is
    // labelled in mode 2; 62, an unlit D, is labelled only in mode 3; and mode 1 labels nothing.
    EXPECT_TRUE(rig.view.pianoKey(60)->labelShown);
    EXPECT_FALSE(rig.view.pianoKey(62)->labelShown);
    rig.view.setClearFretboardMode(3);
    EXPECT_TRUE(rig.view.pianoKey(62)->labelShown);
    rig.view.setClearFretboardMode(1);
    EXPECT_FALSE(rig.view.pianoKey(60)->labelShown);
    // Lit keys are named as the chord's tones: C♯ major's third is E♯, unlit keys keep the
    // key's own spelling.
    rig.frame.hub.setCurrentKey("C♯");
    // Key C♯ with root 1: key 65 is the major third, spelled E♯, while key 66 is unlit and keeps
    // the key's own spelling, F♯.
    rig.view.showChordTone(ChordTone(1, rig.frame.hub.getChordTypeDefinition("Major"), open));
    rig.view.setClearFretboardMode(3);
    EXPECT_EQ(rig.view.pianoKey(61)->label, "C♯");
    EXPECT_EQ(rig.view.pianoKey(65)->label, "E♯");
    EXPECT_EQ(rig.view.pianoKey(68)->label, "G♯");
    EXPECT_EQ(rig.view.pianoKey(66)->label, "F♯");

    // The keys' drawing: seven octaves, black keys between their white neighbours.
    const auto keys = rig.view.pianoGeometry();
    // Seven octaves hold 7 × 7 = 49 white keys. Each inner black key is half a white key wide,
    // starts right of the key before it, and ends before the right edge of the key after it.
    ASSERT_EQ(keys.size(), 84u);
    EXPECT_EQ(std::count_if(keys.begin(), keys.end(), [](const auto& k) { return !k.black; }), 49);
    const double w = rig.frame.hub.instrumentCatalogue().instrumentFretElementWidth("Piano");
    for (std::size_t i = 1; i + 1 < keys.size(); ++i) {
        if (!keys[i].black) continue;
        EXPECT_DOUBLE_EQ(keys[i].width, 0.5 * w);
        EXPECT_GT(keys[i].x, keys[i - 1].x);
        EXPECT_LT(keys[i].x + keys[i].width, keys[i + 1].x + keys[i + 1].width);
        EXPECT_EQ(keys[i].black, isBlackKey(keys[i].note));
    }
    // keys[1] is C♯1, placed at 0.9w − 0.40w = 0.5w, so it covers the right half of C1.
    EXPECT_DOUBLE_EQ(keys[1].x, 0.9 * w - 0.40 * w);  // C♯1 reaches back over C1

    // The key stays down for the given duration of 1.0 s and is released once that much virtual
    // time has passed.
    rig.view.playKeyboardNote(60, 1.0);
    EXPECT_TRUE(rig.view.pianoKey(60)->down);
    rig.frame.platform.advance(1.0);
    EXPECT_FALSE(rig.view.pianoKey(60)->down);
}

TEST(FretboardGuitar, EveryMarkIsMirroredOnTheLightUpGuitarAndClearedWithTheBoard) {
    FretboardRig rig;
    // Fretlight is enabled in the hub before drawing, so the marks reach fl as they are made.
    rig.frame.hub.setFretlightEnabled(true);
    auto& fl = rig.frame.hub.fretlight();
    // Strings 1 to 5 light at their fingered positions. Muted string 0 lights nowhere, not even at
    // its unused-string mark, and at least one frame is queued for the guitar.
    rig.view.showNotePositions(std::optional(fingering(rig, {-99, 3, 2, 0, 1, 0})));
    for (auto [s, f] :
         {std::pair(1, 3), std::pair(2, 2), std::pair(3, 0), std::pair(4, 1), std::pair(5, 0)})
        EXPECT_TRUE(fl.isLit(s, f)) << s << "/" << f;
    for (int f = 0; f < 22; ++f) EXPECT_FALSE(fl.isLit(0, f));
    EXPECT_GT(fl.queuedFrameCount(), 0u);

    // Note selection wipes the board and its lights; each tap then toggles the light at that
    // position.
    rig.view.setupNoteSelectionMode(true);
    for (int s = 0; s < 6; ++s)
        for (int f = 0; f < 22; ++f) EXPECT_FALSE(fl.isLit(s, f));
    rig.view.fretboardButton(2, 7);
    EXPECT_TRUE(fl.isLit(2, 7));
    rig.view.fretboardButton(2, 7);
    EXPECT_FALSE(fl.isLit(2, 7));

    // The comparison board never drives the guitar.
    FretboardView second(rig.frame.hub, &rig.frame.players, /*secondary=*/true);
    // A secondary board on the same hub draws a fingering that covers (0,3), yet the guitar's
    // light there stays off.
    second.showNotePositions(std::optional(fingering(rig, {3, 2, 0, 0, 3, 3}, 7)));
    EXPECT_FALSE(fl.isLit(0, 3));
}

// Handing the board back marks its open strings again; the guitar must still end up dark.
TEST(FretboardGuitar, AScreenLeavingInNoteSelectionModeLeavesEveryLightOff) {
    FretboardRig rig;
    rig.frame.hub.setFretlightEnabled(true);
    auto& fl = rig.frame.hub.fretlight();
    MainViewController screen(rig.deps());
    // The screen runs its load and appear calls before note selection begins, so viewWillDisappear
    // meets the state the program would leave.
    screen.viewDidLoad();
    screen.viewWillAppear();
    screen.viewDidAppear();
    rig.view.setupNoteSelectionMode(true);
    rig.view.fretboardButton(2, 7);
    ASSERT_TRUE(fl.isLit(2, 7));
    // After the screen leaves, all six strings are checked across frets 0 to 21.
    screen.viewWillDisappear();
    for (int s = 0; s < 6; ++s)
        for (int f = 0; f < 22; ++f) EXPECT_FALSE(fl.isLit(s, f)) << s << "/" << f;
}

TEST(FretboardMarks, FingerNumbersGoOnTheirButtonsAndABarreBecomesOneLabel) {
    FretboardRig rig;
    // Key 5 (F). The calls pass finger, fret, first string and last string: finger 1 barres
    // strings 0 to 5 at fret 1, matching the BarreLabel below, and fingers 2 to 4 each hold a
    // single position whose button shows the finger number.
    auto chord = fingering(rig, {1, 3, 3, 2, 1, 1}, 5);
    chord.fingering.setFingeringForFinger(1, 1, 0, 5);
    chord.fingering.setFingeringForFinger(2, 2, 3, 3);
    chord.fingering.setFingeringForFinger(3, 3, 1, 1);
    chord.fingering.setFingeringForFinger(4, 3, 2, 2);
    rig.view.showFingerPositions(std::optional(chord));
    EXPECT_EQ(rig.view.button(3, 2).title, "2");
    EXPECT_EQ(rig.view.button(1, 3).title, "3");
    EXPECT_EQ(rig.view.button(2, 3).title, "4");
    // Buttons under the barre carry no number, since the single label shows it, but they keep
    // their look; (0,1) is F, the root.
    EXPECT_TRUE(rig.view.button(0, 1).title.empty());
    EXPECT_EQ(rig.view.button(0, 1).look, ButtonLook::Root);  // still shown
    EXPECT_THAT(rig.view.barreLabels(), ::testing::ElementsAre(BarreLabel{1, 1, 0, 5, "1"}));
    EXPECT_FALSE(rig.view.barreLabelsHidden());
    // Clearing a string that the barre covers hides the barre labels.
    rig.view.clearFretboardButtonStatusForString(0);
    EXPECT_TRUE(rig.view.barreLabelsHidden());
}

TEST(FretboardMarks, ASnapshotRestoresTitlesLooksAndBarres) {
    FretboardRig rig;
    rig.view.setClearFretboardMode(3);
    rig.view.showNotePositions(std::optional(fingering(rig, {-99, 3, 2, 0, 1, 0})));
    // The snapshot is taken in mode 3. After note selection and a "?" highlight,
    // restoreCurrentState must make the grid equal to that snapshot again.
    rig.view.storeCurrentState();
    const auto before = rig.view.buttons();
    rig.view.setupNoteSelectionMode(true);
    rig.view.highlitedNote(4, 8);
    EXPECT_EQ(rig.view.button(4, 8).title, "?");
    rig.view.restoreCurrentState();
    EXPECT_EQ(rig.view.buttons(), before);
}

TEST(FretboardMarks, ClearingANoteKeepsOnlyItsAccidentalWhenAskedAndIgnoresNegativeFrets) {
    FretboardRig rig;
    // Highlighting F and then clearing it leaves the button Clear and untitled.
    rig.view.highlitedNote(0, 1);
    rig.view.clearNote(0, 1);
    EXPECT_TRUE(rig.view.button(0, 1).title.empty());
    EXPECT_EQ(rig.view.button(0, 1).look, ButtonLook::Clear);
    // With sharps and flats shown, clearing a position keeps only its accidental with the Default
    // look (string 0 fret 2 is 42, F♯ or G♭), whereas a natural F is cleared entirely.
    rig.frame.hub.settings().setShowSharpFlatNotes(true);
    const std::string accidental = rig.view.noteName(0, 2).substr(1);  // F♯ or G♭
    ASSERT_TRUE(accidental == "♯" || accidental == "♭");
    rig.view.clearNote(0, 2);
    EXPECT_EQ(rig.view.button(0, 2).title, accidental);
    EXPECT_EQ(rig.view.button(0, 2).look, ButtonLook::Default);
    rig.view.clearNote(0, 1);  // F
    EXPECT_TRUE(rig.view.button(0, 1).title.empty());
    // clearFretboardButtonLabels(true) puts "?" on naturals, such as E at (0,0), and leaves the
    // kept accidental in place.
    rig.view.clearFretboardButtonLabels(true);
    EXPECT_EQ(rig.view.button(0, 0).title, "?");
    EXPECT_EQ(rig.view.button(0, 2).title, accidental);
    const auto before = rig.view.buttons();
    // Negative frets are ignored by both calls, so the grid is unchanged.
    rig.view.highlitedNote(0, -1);
    rig.view.clearNote(0, -3);
    EXPECT_EQ(rig.view.buttons(), before);
}

TEST(FretboardMarks, AGivenTitleKeepsThePositionsMarkAndTheOriginStaysOnTheBoard) {
    FretboardRig rig;
    // Titling a plain position keeps its Default look, and titling (1,4) keeps the Root look that
    // setFretButtonState gave it just before.
    rig.view.setFretButtonTitle(2, 5, "G");
    EXPECT_EQ(rig.view.button(2, 5).title, "G");
    EXPECT_EQ(rig.view.button(2, 5).look, ButtonLook::Default);
    rig.view.setFretButtonState(3, 1, 4);
    rig.view.setFretButtonTitle(1, 4, "C♯");
    EXPECT_EQ(rig.view.button(1, 4).look, ButtonLook::Root);
    EXPECT_EQ(rig.view.button(1, 4).title, "C♯");
    const auto before = rig.view.buttons();
    // String 9, fret 99 and fret -1 lie off the grid, so these calls change nothing.
    rig.view.setFretButtonTitle(9, 1, "X");
    rig.view.setFretButtonTitle(1, 99, "X");
    rig.view.setFretButtonTitle(1, -1, "X");
    EXPECT_EQ(rig.view.buttons(), before);

    // resetOriginForFret clamps its argument to the range 0 to supportedFrets(): 7 stays 7, 40
    // goes to the top, and -2 goes to 0.
    rig.view.resetOriginForFret(7);
    EXPECT_EQ(rig.view.originFret(), 7);
    rig.view.resetOriginForFret(40);
    EXPECT_EQ(rig.view.originFret(), rig.view.supportedFrets());
    rig.view.resetOriginForFret(-2);
    EXPECT_EQ(rig.view.originFret(), 0);
}

TEST(FretboardCapo, MovingTheCapoOpensTheStringsThereAndClampsAtTwelve) {
    FretboardRig rig;
    testing::ReportingScreen screen(rig.deps());
    rig.view.setViewController(&screen);
    const auto& moves = screen.capoMoves;
    // Moving the capo to 2 shows it, stores 2 in the hub and makes fret 2 each string's open
    // position: string 0 is selected there with 40 + 2 = 42.
    rig.view.moveCapo(2);
    EXPECT_TRUE(rig.view.capoVisible());
    EXPECT_EQ(rig.frame.hub.capoPosition(), 2);
    EXPECT_EQ(rig.view.button(0, 2).look, ButtonLook::Selected);
    EXPECT_EQ(rig.view.selectedNotes()[0], 42);
    // An x past the board releases the capo at the highest allowed fret, 12.
    rig.view.releaseCapo(1e9);  // dragged past the end
    EXPECT_EQ(rig.frame.hub.capoPosition(), 12);
    // toggleCapo hides the capo and resets it to 0. The screen is told of each move in order, and
    // the settings end up holding 0.
    rig.view.toggleCapo();
    EXPECT_FALSE(rig.view.capoVisible());
    EXPECT_EQ(rig.frame.hub.capoPosition(), 0);
    EXPECT_THAT(moves, ::testing::ElementsAre(2, 12, 0));
    EXPECT_EQ(rig.frame.hub.settings().capoPosition(), 0);
}

// The second board's capo is instrument 2's: a screen that does not show that board is not
// told of it as a move of its own capo.
TEST(FretboardCapo, TheSecondBoardsCapoIsItsOwn) {
    FretboardRig rig;
    // The second board is built as secondary and passed to the screen as deps.fretboard2. Its capo
    // writes capoPosition2, leaves the first board's capo and visibility untouched, and never
    // calls the screen's updateAfterCapoMove.
    FretboardView second{rig.frame.hub, &rig.frame.players, /*secondary=*/true};
    auto deps = rig.deps();
    deps.fretboard2 = &second;
    testing::ReportingScreen screen(deps);
    second.setViewController(&screen);
    second.moveCapo(4);
    EXPECT_EQ(rig.frame.hub.capoPosition2(), 4);
    EXPECT_EQ(rig.frame.hub.capoPosition(), 0);
    EXPECT_TRUE(second.capoVisible());
    EXPECT_FALSE(rig.view.capoVisible());
    EXPECT_TRUE(screen.capoMoves.empty());
}

TEST(FretboardGeometryTest, FretsShrinkInlaysSitWhereTheRecordSaysAndOrientationMirrors) {
    FretboardRig rig;
    // 22 frets give 23 fret entries, counting fret 0. Each fret from 2 on is 0.985 times the
    // previous fret's width and lies further along x.
    const auto g = rig.view.geometry();
    ASSERT_EQ(g.frets.size(), 23u);
    for (int f = 2; f <= 22; ++f) EXPECT_NEAR(g.frets[f].width / g.frets[f - 1].width, 0.985, 1e-9);
    for (int f = 1; f <= 22; ++f) EXPECT_GT(g.frets[f].x, g.frets[f - 1].x);
    // One dot on 3, 5, 7, 9; two on 12.
    std::vector<int> dotted;
    // The inlay frets must include 3, 5, 7 and 9, and 12 twice; other inlays are allowed. The 12th
    // fret's two dots sit at one quarter and three quarters of the height.
    for (const auto& inlay : g.inlays) dotted.push_back(inlay.fret);
    EXPECT_THAT(dotted, ::testing::IsSupersetOf({3, 5, 7, 9, 12, 12}));
    for (const auto& inlay : g.inlays) {
        if (inlay.fret == 12) {
            EXPECT_TRUE(inlay.y == g.height / 4 || inlay.y == g.height * 3 / 4);
        }
    }
    // The lowest string is at the bottom and the thickest.
    EXPECT_GT(g.strings[0].y, g.strings[5].y);
    // String 0 is the lowest on screen, with the larger y, and is 4 thick; string 5 is 1 thick. A
    // guitar has no banjo nut.
    EXPECT_DOUBLE_EQ(g.strings[0].thickness, 4.0);
    EXPECT_DOUBLE_EQ(g.strings[5].thickness, 1.0);
    EXPECT_FALSE(g.banjoNutX);
    // capoFretForPoint maps a point just past fret 4's x to 4 whatever its y, and the board's
    // right edge clamps to 12.
    EXPECT_EQ(g.capoFretForPoint(g.frets[4].x + 1, 0), 4);
    EXPECT_EQ(g.capoFretForPoint(g.frets[4].x + 1, 10), 4);
    EXPECT_EQ(g.capoFretForPoint(g.width, 0), 12);

    struct Case {
        bool left, flip, mirrorX, mirrorY;
    };
    // mirrorY follows flip alone, while mirrorX is set when exactly one of left-handed and flip is
    // set.
    for (const Case& c : {Case{false, false, false, false}, Case{true, false, true, false},
                          Case{false, true, true, true}, Case{true, true, false, true}}) {
        rig.frame.hub.setLeftHandedNess(c.left);
        rig.frame.hub.setFlipGuitar(c.flip);
        const auto o = rig.view.geometry();
        EXPECT_EQ(o.mirrorX, c.mirrorX) << c.left << c.flip;
        EXPECT_EQ(o.mirrorY, c.mirrorY) << c.left << c.flip;
    }

    // A ukulele's re-entrant G is thin; a banjo has its fifth-string nut at fret 5.
    rig.useInstrument("Ukulele");
    // useInstrument updates the settings, the hub and the view together, so geometry reflects the
    // new instrument. The ukulele's string 0 is thinner than its string 1.
    const auto u = rig.view.geometry();
    EXPECT_LT(u.strings[0].thickness, u.strings[1].thickness);
    rig.useInstrument("Banjo");
    const auto b = rig.view.geometry();
    // The banjo nut sits at fret 4's wire x, and string 0 starts at fret 5.
    ASSERT_TRUE(b.banjoNutX);
    EXPECT_DOUBLE_EQ(*b.banjoNutX, b.frets[4].wireX);
    EXPECT_EQ(b.strings[0].firstFret, 5);
}

}  // namespace
}  // namespace doveded

namespace doveded {
namespace {

// Each position marked as held: (string, fret) to its look.
std::map<std::pair<int, int>, ButtonLook> heldLooks(const FretboardView& view) {
    // Maps each button that carries a held overlay to that overlay's look, keyed by (string,
    // fret); buttons without an overlay are skipped.
    std::map<std::pair<int, int>, ButtonLook> looks;
    for (const auto& row : view.buttons())
        for (const auto& b : row)
            if (b.held) looks[{b.string, b.fret}] = b.held->look;
    return looks;
}

TEST(FretboardHeldNotes, HeldNotesShowOverTheMarksAtPlayablePositionsInTheKeysColours) {
    FretboardRig rig;
    rig.frame.hub.setCurrentKey("A");
    // Key A. The A major shape is drawn first so the test can show that held notes sit over it
    // without changing the buttons.
    rig.view.showNotePositions(fingering(rig, {0, 0, 2, 2, 2, 0}, 9));  // A major's shape
    const auto marks = rig.view.buttons();
    // A2 (the key's root), C3 (outside A major), E4 (in the key).
    rig.view.showHeldNotes({45, 48, 64});
    using L = ButtonLook;
    // Held pitches 45, 48 and 64 appear at every playable position. 45 is at (0,5) and (1,0), 48
    // at (0,8) and (1,3), and 64 at (2,14), (3,9), (4,5), (5,0) and (1,19); string 0 would need
    // fret 24, past its 22. The root A takes Root, C (outside A major) takes Alternate, and E (in
    // the key) takes Selected.
    EXPECT_EQ(heldLooks(rig.view), (std::map<std::pair<int, int>, L>{
                                       {{0, 5}, L::Root},
                                       {{1, 0}, L::Root},
                                       {{0, 8}, L::Alternate},
                                       {{1, 3}, L::Alternate},
                                       {{2, 14}, L::Selected},
                                       {{3, 9}, L::Selected},
                                       {{4, 5}, L::Selected},
                                       {{5, 0}, L::Selected},
                                       {{1, 19}, L::Selected},
                                   }));
    EXPECT_EQ(rig.view.button(0, 8).held->title, "C");
    // What the board showed is untouched beneath, and back once the notes are let go.
    rig.view.showHeldNotes({});
    // An empty set removes every overlay, leaving the buttons equal to the marks snapshot.
    EXPECT_EQ(rig.view.buttons(), marks);

    // Below a capo nothing is played.
    rig.view.showHeldNotes({45});
    // With capo 3, position (1,0) for 45 lies below the capo and drops out, leaving only (0,5).
    rig.view.moveCapo(3);
    EXPECT_EQ(heldLooks(rig.view), (std::map<std::pair<int, int>, L>{{{0, 5}, L::Root}}));
    rig.view.moveCapo(-1);

    // The keyboard presses the held key in the same colour.
    rig.useInstrument("Piano");
    // Held state carries over to the piano: key 45 shows Root, while 57, an octave up, is not
    // held, because only the exact pitch is marked.
    ASSERT_NE(rig.view.pianoKey(45), nullptr);
    EXPECT_EQ(rig.view.pianoKey(45)->held, L::Root);
    EXPECT_FALSE(rig.view.pianoKey(57)->held);
    rig.view.showHeldNotes({});
    EXPECT_FALSE(rig.view.pianoKey(45)->held);
}

}  // namespace
}  // namespace doveded
