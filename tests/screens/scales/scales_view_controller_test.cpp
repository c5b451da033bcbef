/*
 * Tests the Scales presenter without any view: each test builds a FretboardRig, hands its
 * dependencies to a ScalesViewController, and reads back the presenter's state and picker, the
 * rig's board buttons and piano keys, and its recorded strums. The fixture sets the key, scale
 * type and playback interval on the hub before the lifecycle calls viewDidLoad, viewWillAppear and
 * viewDidAppear, so the screen first shows A minor pentatonic. Playback moves only when a test
 * advances the platform's virtual clock. Each finished run arrives as a kPlayScaleComplete
 * notification, and its bool is appended to runs.
 */
#include "screens/scales/scales_view_controller.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <any>

#include "fretboard/fretboard_rig.h"
#include "platform/notification_names.h"

namespace doveded {
namespace {

using testing::FretboardRig;

// The Scales screen in front on a six-string guitar in A minor pentatonic, on virtual time: the
// hub's display timer posts the note ticks that step a playing scale.
class ScalesScreenTest : public ::testing::Test {
  protected:
    // The hub is set up before the lifecycle calls, and the closing half second of virtual time
    // lets the first display ticks run before any test starts.
    ScalesScreenTest() {
        auto& hub = rig.frame.hub;
        hub.setCurrentKey("A");
        hub.setScaleType("Minor Pentatonic");
        hub.settings().setScaleIntervalPlayback(2);  // a note every 0.2 s
        hub.notifications().addObserver(this, kPlayScaleComplete, [this](const Notification& n) {
            // The notification's object is the run's reverse flag; std::any_cast throws
            // std::bad_any_cast if it holds another type.
            runs.push_back(std::any_cast<bool>(n.object));
        });
        screen.viewDidLoad();
        screen.viewWillAppear();
        screen.viewDidAppear();
        rig.frame.platform.advance(0.5);
    }
    // The observer's lambda captures this, so it is removed before the fixture is destroyed.
    ~ScalesScreenTest() override { rig.frame.hub.notifications().removeObserver(this); }

    void advance(double seconds) { rig.frame.platform.advance(seconds); }
    std::string mode() { return screen.scalesState().modeText; }

    FretboardRig rig;
    // Declared after rig, so the rig exists when its deps are handed over, and it outlives the
    // controller.
    ScalesViewController screen{rig.deps()};
    std::vector<bool> runs;  // the reverse flag of each finished run
};

TEST_F(ScalesScreenTest, ShowsTheLayoutsOfTheKeyAndScaleWithTheNotesFromTheTonic) {
    const auto state = screen.scalesState();
    EXPECT_EQ(state.nameText, "A Minor Pentatonic");
    // Notes are listed from the tonic, degree 1 on A.
    EXPECT_THAT(state.noteText, ::testing::StartsWith("1(A)  "));
    // Five notes, so the index of the last one is 4.
    EXPECT_EQ(screen.lastNoteOfScaleIndex(), 4);
    const auto& layouts = screen.currentScaleArray();
    ASSERT_GE(layouts.size(), 3u);
    // There are at least three layouts, and the last one is flagged isUnion.
    EXPECT_TRUE(layouts.back().isUnion);
    EXPECT_EQ(screen.pickerScales().size(), layouts.size());
    EXPECT_EQ(screen.picker().numberOfRows(ScalePicker::kLayout), static_cast<int>(layouts.size()));
    // The chosen layout is on the board: its tonics in the root look, every lit note of the scale.
    auto litOnBoard = [&] {
        std::set<std::pair<int, int>> lit;
        for (const auto& string : rig.view.buttons())
            for (const auto& b : string)
                if (!b.hidden && (b.look == ButtonLook::Root || b.look == ButtonLook::Selected)) {
                    const int pc = (rig.view.openNoteForString(b.string) + b.fret) % 12;
                    EXPECT_THAT((std::set<int>{9, 0, 2, 4, 7}), ::testing::Contains(pc));
                    // Every lit button must be A, C, D, E or G (9, 0, 2, 4, 7), and it has the
                    // root look exactly when it is A.
                    EXPECT_EQ(b.look == ButtonLook::Root, pc == 9);
                    lit.emplace(b.string, b.fret);
                }
        return lit;
    };
    auto layoutPositions = [&](int row) {
        std::set<std::pair<int, int>> positions;
        const auto& layout = layouts[static_cast<std::size_t>(row)];
        for (std::size_t s = 0; s < layout.strings.size(); ++s)
            for (int v : layout.strings[s])
                positions.emplace(static_cast<int>(s), ScaleLayout::fret(v));
        return positions;
    };
    EXPECT_EQ(litOnBoard(), layoutPositions(0));
    // Layout 0 is on the board at first; choosing row 2 in the layout column records it on the hub
    // and redraws the board with that layout.
    screen.processSelectRow(2, ScalePicker::kLayout);
    EXPECT_EQ(rig.frame.hub.currentlySelectedScale(), 2);
    EXPECT_EQ(litOnBoard(), layoutPositions(2));
    // Each diagram spans its layout and is labelled with its lowest fret.
    for (const auto& d : screen.pickerScales()) {
        // Each diagram is labelled with its lowest fret as text, and no dot falls outside its fret
        // span.
        EXPECT_EQ(d.fretLabel, std::to_string(d.lowestFret));
        for (const auto& dot : d.dots) {
            EXPECT_GE(dot.fret, d.lowestFret);
            EXPECT_LE(dot.fret, d.highestFret);
        }
    }
}

TEST_F(ScalesScreenTest, RepeatAlternatesDirectionsUntilStop) {
    screen.toggleRepeat();
    EXPECT_TRUE(screen.scalesState().repeatHighlighted);
    rig.strums.clear();
    screen.playButtonPushed();
    EXPECT_TRUE(screen.scalesState().playHighlighted);
    // Thirty seconds at a note every 0.2 s leaves room for several runs, and at least four must
    // finish.
    advance(30);
    ASSERT_GE(runs.size(), 4u);
    // The runs alternate: even ones ascend (flag false) and odd ones descend (flag true).
    for (std::size_t i = 0; i < runs.size(); ++i) EXPECT_EQ(runs[i], i % 2 == 1) << i;
    // The strings of the first run climb; those of the second come back down.
    const std::size_t notes = rig.strums.size() / runs.size();
    ASSERT_GT(notes, 5u);
    for (std::size_t i = 1; i < notes; ++i) {
        EXPECT_GE(rig.strums[i].second, rig.strums[i - 1].second);
        EXPECT_LE(rig.strums[notes + i].second, rig.strums[notes + i - 1].second);
    }

    // Stop clears repeat and both play highlights and leaves neither direction playing; ten more
    // seconds then add no runs and no strums.
    screen.stopButtonPushed();
    const auto state = screen.scalesState();
    EXPECT_FALSE(state.repeatHighlighted);
    EXPECT_FALSE(state.playHighlighted || state.reverseHighlighted);
    EXPECT_FALSE(rig.view.playingScale(false) || rig.view.playingScale(true));
    const std::size_t finished = runs.size(), strummed = rig.strums.size();
    advance(10);
    EXPECT_EQ(runs.size(), finished);
    EXPECT_EQ(rig.strums.size(), strummed);
}

TEST_F(ScalesScreenTest, WithoutRepeatARunEndsAndItsButtonGoesDark) {
    // A reverse run without repeat finishes once, with flag true, and its highlight goes off.
    screen.reversePlayButtonPushed();
    EXPECT_TRUE(screen.scalesState().reverseHighlighted);
    advance(15);
    EXPECT_THAT(runs, ::testing::ElementsAre(true));
    EXPECT_FALSE(screen.scalesState().reverseHighlighted);
}

TEST_F(ScalesScreenTest, ASecondAscendingRunWhileOneIsPlayingIsIgnored) {
    screen.playButtonPushed();
    // The queue is read before any time passes; half a second then plays some of it. A second push
    // must leave the remaining queue unchanged, so the total strummed equals the first queue.
    const std::size_t queued = rig.view.queuedScaleNotes(false);
    ASSERT_GT(queued, 5u);
    advance(0.5);
    const std::size_t left = rig.view.queuedScaleNotes(false);
    ASSERT_LT(left, queued);
    screen.playButtonPushed();
    EXPECT_EQ(rig.view.queuedScaleNotes(false), left);
    advance(15);
    EXPECT_THAT(runs, ::testing::ElementsAre(false));
    EXPECT_EQ(rig.strums.size(), queued);
}

// Every mode of a seven-note scale is reached with + and −, the last one too.
TEST_F(ScalesScreenTest, PlusAndMinusReachEveryModeAndModesOffReturnsToTheScale) {
    rig.frame.hub.setCurrentKey("C");
    rig.frame.hub.setScaleType("Major");
    // Hub changes reach the presenter through selectedNewKey; C major has seven notes, so the last
    // index is 6.
    screen.selectedNewKey();
    EXPECT_EQ(screen.lastNoteOfScaleIndex(), 6);
    screen.incrementMode();  // modes are off: nothing happens
    EXPECT_EQ(rig.frame.hub.currentMode(), 0);
    screen.showScaleModesButtonPushed();
    EXPECT_EQ(mode(), "Mode: Major");
    EXPECT_EQ(screen.scalesState().modeOtherText, "1st Mode");

    // Minus from mode 0 wraps round to mode 6, Locrian, whose notes are listed from the 7th
    // degree, B.
    screen.decrementMode();
    EXPECT_EQ(rig.frame.hub.currentMode(), 6);
    EXPECT_EQ(mode(), "Mode: Locrian");
    EXPECT_EQ(screen.scalesState().modeOtherText, "7th Mode");
    EXPECT_THAT(screen.scalesState().noteText, ::testing::StartsWith("7(B)  1(C)"));

    const std::vector<std::string> names{"Major",      "Dorian",  "Phrygian", "Lydian",
                                         "Mixolydian", "Aeolian", "Locrian",  "Major"};
    screen.incrementMode();  // past the last comes the scale itself
    // The loop takes eight steps of plus: modes 0 to 6, then mode 0 again. Each layout starts on
    // the mode's tonic, majorDegree[m % 7] semitones above C, and the loop ends on mode 1.
    for (std::size_t m = 0; m < names.size(); ++m) {
        EXPECT_EQ(rig.frame.hub.currentMode(), static_cast<int>(m % 7));
        EXPECT_EQ(mode(), "Mode: " + names[m]);
        // The layouts start on the mode's tonic.
        ASSERT_FALSE(screen.currentScaleArray().empty());
        const auto& layout = screen.currentScaleArray().front();
        const int majorDegree[] = {0, 2, 4, 5, 7, 9, 11};
        EXPECT_EQ(layout.modeNoteOffet, majorDegree[m % 7]);
        screen.incrementMode();
    }
    // Two more steps from mode 1 reach mode 3, Lydian, listed from F.
    screen.incrementMode();
    screen.incrementMode();
    EXPECT_EQ(rig.frame.hub.currentMode(), 3);
    EXPECT_THAT(screen.scalesState().noteText, ::testing::StartsWith("4(F)  5(G)"));

    // Turning modes off returns to mode 0, with no mode text and layouts starting from C.
    screen.showScaleModesButtonPushed();
    EXPECT_EQ(rig.frame.hub.currentMode(), 0);
    EXPECT_TRUE(mode().empty());
    EXPECT_THAT(screen.scalesState().noteText, ::testing::StartsWith("1(C)  2(D)"));
    EXPECT_EQ(screen.currentScaleArray().front().modeNoteOffet, 0);
}

TEST_F(ScalesScreenTest, AKeyOrScaleTypeChangeGoesBackToTheScaleItself) {
    screen.showScaleModesButtonPushed();
    screen.incrementMode();
    screen.incrementMode();
    ASSERT_EQ(rig.frame.hub.currentMode(), 2);
    // The row is D's row plus five full bands of keys, far outside the middle band. The presenter
    // must still take D, reset the mode to 0 and put the wheel back into the band from count to
    // 2·count − 1.
    screen.processSelectRow(screen.picker().rowForEntry("D", ScalePicker::kKey) +
                                5 * static_cast<int>(screen.picker().keys().size()),
                            ScalePicker::kKey);
    EXPECT_EQ(rig.frame.hub.currentKey(), "D");
    EXPECT_EQ(rig.frame.hub.currentMode(), 0);
    EXPECT_EQ(mode(), "Mode: Minor Pentatonic");
    EXPECT_EQ(screen.scalesState().nameText, "D Minor Pentatonic");
    // The wheel is back in its middle band, on D.
    const int row = screen.picker().selectedRow(ScalePicker::kKey);
    const int count = static_cast<int>(screen.picker().keys().size());
    EXPECT_GE(row, count);
    EXPECT_LT(row, 2 * count);
    EXPECT_EQ(screen.picker().entryForRow(row, ScalePicker::kKey), "D");

    // A scale type change also drops the mode that was just raised.
    screen.incrementMode();
    screen.processSelectRow(screen.picker().rowForEntry("Major", ScalePicker::kScaleType),
                            ScalePicker::kScaleType);
    EXPECT_EQ(rig.frame.hub.currentMode(), 0);
    EXPECT_EQ(screen.scalesState().nameText, "D Major");
}

TEST_F(ScalesScreenTest, ACapoAtFiveKeepsEveryLayoutAtOrAboveFive) {
    // Moving the capo on the board records it on the hub. Every layout fret, every diagram's
    // lowest fret and every lit button must then sit at fret 5 or above.
    rig.view.moveCapo(5);
    EXPECT_EQ(rig.frame.hub.capoPosition(), 5);
    ASSERT_GE(screen.currentScaleArray().size(), 2u);
    for (const auto& layout : screen.currentScaleArray())
        for (const auto& string : layout.strings)
            for (int v : string) EXPECT_GE(ScaleLayout::fret(v), 5);
    for (const auto& d : screen.pickerScales()) EXPECT_GE(d.lowestFret, 5);
    for (const auto& string : rig.view.buttons())
        for (const auto& b : string)
            if (b.look == ButtonLook::Root || b.look == ButtonLook::Selected) {
                EXPECT_GE(b.fret, 5) << b.string;
            }
}

TEST_F(ScalesScreenTest, LeavingStopsThePlayingScaleAndTurnsRepeatOff) {
    // With repeat on and a second of playing, leaving must turn repeat off on the hub and stop the
    // ascending run; ten more seconds strum nothing.
    screen.toggleRepeat();
    screen.playButtonPushed();
    advance(1);
    screen.viewWillDisappear();
    EXPECT_FALSE(rig.frame.hub.repeatMode());
    EXPECT_FALSE(rig.view.playingScale(false));
    const std::size_t strummed = rig.strums.size();
    advance(10);
    EXPECT_EQ(rig.strums.size(), strummed);
}

TEST_F(ScalesScreenTest, OnThePianoALayoutLightsKeysAndPlayedNotesPressThem) {
    // On the piano, keys take the layout's looks: each lit key is in the scale, the root look is
    // on A only, and at least ten keys light.
    screen.instrumentSelected("Piano", 1);
    ASSERT_TRUE(rig.view.isPiano());
    ASSERT_FALSE(screen.currentScaleArray().empty());
    int lit = 0;
    for (const auto& k : rig.view.pianoKeys()) {
        if (k.look != ButtonLook::Root && k.look != ButtonLook::Selected) continue;
        ++lit;
        EXPECT_THAT((std::set<int>{9, 0, 2, 4, 7}), ::testing::Contains(k.key.note % 12));
        EXPECT_EQ(k.look == ButtonLook::Root, k.key.note % 12 == 9);
    }
    EXPECT_GE(lit, 10);
    std::vector<int> pressed;
    // Played keys are recorded through onKeyPlayed. The run must start and end on A, and each key
    // must be higher than the one before.
    rig.view.onKeyPlayed = [&](int note) { pressed.push_back(note); };
    screen.playButtonPushed();
    advance(15);
    ASSERT_GE(pressed.size(), 6u);
    EXPECT_EQ(pressed.front() % 12, 9);
    EXPECT_EQ(pressed.back() % 12, 9);
    for (std::size_t i = 1; i < pressed.size(); ++i) EXPECT_GT(pressed[i], pressed[i - 1]);
}

}  // namespace
}  // namespace doveded
