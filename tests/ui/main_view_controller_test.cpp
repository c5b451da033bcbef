/*
 * Tests MainViewController, the base feature screen. It covers strumming over a fake fretboard
 * driven by the platform clock, MIDI output, the cycle of show-notes modes, menu notifications
 * de-duplicated by id, and menu items that toggle popovers and toolbar highlights. It also covers
 * instrument and tuning choices for two boards and the life-cycle hooks subclasses override.
 * ScreenTest makes the guitar current in both the settings and the hub, then runs load,
 * will-appear and did-appear on one screen, so each test starts with a screen in front that
 * listens for notifications. Leaving through viewWillDisappear ends that listening, as the leaving
 * test shows.
 */
#include "ui/main_view_controller.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "instrument/instrument_tools_model.h"
#include "metronome/metronome_model.h"
#include "ui/ui_test_support.h"

namespace doveded {
namespace {

using ::testing::ElementsAre;
using testing::Frame;
using ::testing::IsEmpty;

class ScreenTest : public ::testing::Test {
  protected:
    ScreenTest() {
        frame.hub.settings().setCurrentInstrument("Guitar");
        frame.hub.setCurrentInstrument("Guitar");
        screen.viewDidLoad();
        screen.viewWillAppear();
        screen.viewDidAppear();
    }
    // Posts the menu name with an "id" in the user info, which the screen uses to drop repeats.
    void tap(const std::string& item, const std::string& id) {
        frame.platform.notifications().post("HamburgerTapped", std::any(item), {{"id", id}});
    }
    // Keeps three-byte messages whose status high nibble is 0x90 (note on, any channel) and
    // returns their note numbers.
    std::vector<int> noteOns() const {
        std::vector<int> notes;
        for (const auto& m : frame.midiSent)
            if (m.size() == 3 && (m[0] & 0xF0) == 0x90) notes.push_back(m[1]);
        return notes;
    }

    Frame frame;
    // Declared after frame, so it is built once frame exists; members are initialised in
    // declaration order and frame.deps() needs the frame.
    MainViewController screen{frame.deps()};
};

// Six strings are strummed 30 ms apart, from string 0 at 0 s to string 5 at 0.150 s. selectedNotes
// pads to twelve entries with -99, and the board shows notes. Reversed, string 5 leads and string
// 0 comes last, 0.150 s after the start.
TEST_F(ScreenTest, AChordStrumsItsStrings30msApartLowStringFirstOrReversed) {
    screen.playChord({0, 2, 2, 1, 0, 0}, false);
    frame.platform.advance(1.0);
    ASSERT_EQ(frame.fretboard.strums.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(frame.fretboard.strums[i].second, i);
        EXPECT_NEAR(frame.fretboard.strums[i].first, 0.030 * i, 1e-9);
    }
    EXPECT_THAT(screen.selectedNotes(),
                ElementsAre(0, 2, 2, 1, 0, 0, -99, -99, -99, -99, -99, -99));
    EXPECT_EQ(frame.fretboard.shown.back(), "notes");

    frame.fretboard.strums.clear();
    const double start = frame.platform.clock().now();
    screen.playChord({0, 2, 2, 1, 0, 0}, true);
    frame.platform.advance(1.0);
    ASSERT_EQ(frame.fretboard.strums.size(), 6u);
    EXPECT_EQ(frame.fretboard.strums.front().second, 5);
    EXPECT_EQ(frame.fretboard.strums.back().second, 0);
    EXPECT_NEAR(frame.fretboard.strums.back().first - start, 0.150, 1e-9);
}

TEST_F(ScreenTest, MutedStringsAreMarkedAndSkippedAndAZeroDelayPlaysAtOnce) {
    // The chord has eight entries: -99 mutes string 0, and the last two exceed the six-string
    // view.
    screen.playNotes({-99, 3, 2, 0, 1, 0, 7, 7}, false, frame.fretboard, 30);
    frame.platform.advance(1.0);
    // The muted string is marked unused and gets no strum, so five strums remain and the first
    // lands at 30 ms.
    EXPECT_THAT(frame.fretboard.unused, ElementsAre(0));
    ASSERT_EQ(frame.fretboard.strums.size(), 5u);
    EXPECT_EQ(frame.fretboard.strums.front().second, 1);
    // The muted string keeps its place in the walk; strings beyond the view are left out.
    EXPECT_NEAR(frame.fretboard.strums.front().first, 0.030, 1e-9);
    EXPECT_EQ(frame.fretboard.chosen.size(), 6u);
    // String 1 at fret 3 is note 48 on this guitar (open A at 45, plus 3).
    EXPECT_EQ(frame.fretboard.chosen[1], std::make_pair(1, 48));

    frame.fretboard.strums.clear();
    const double start = frame.platform.clock().now();
    // A zero delay puts all six strums at the start time once the queue runs.
    screen.playNotes({0, 0, 0, 0, 0, 0}, false, frame.fretboard, 0);
    frame.platform.advance(0);
    ASSERT_EQ(frame.fretboard.strums.size(), 6u);
    EXPECT_EQ(frame.fretboard.strums.back().first, start);
}

// MIDI notes are sent at once. Each later note is moved into the octave above the first and
// repeats are dropped: 52 gives 40 (dropped), 56 gives 44, 59 gives 47 (dropped) and 64 gives 40
// (dropped), leaving 40 47 44. With MIDI off no note-on is sent, even after the clock runs.
TEST_F(ScreenTest, MidiModeSendsTheChordFoldedAroundTheFirstNoteWithoutDuplicates) {
    frame.hub.settings().setMidiMode(true);
    // E major: 40 47 52 56 59 64.
    screen.playNotes({0, 2, 2, 1, 0, 0}, false, frame.fretboard, 30);
    EXPECT_THAT(noteOns(), ElementsAre(40, 47, 44));
    frame.midiSent.clear();
    // Reversed, the high E leads and the rest are raised to within 11 below it.
    screen.playNotes({0, 2, 2, 1, 0, 0}, true, frame.fretboard, 30);
    EXPECT_THAT(noteOns(), ElementsAre(64, 59, 56));
    frame.midiSent.clear();
    frame.hub.settings().setMidiMode(false);
    screen.playNotes({0, 2, 2, 1, 0, 0}, false, frame.fretboard, 30);
    frame.platform.advance(1.0);
    EXPECT_THAT(noteOns(), IsEmpty());
}

// Each choice of "Fretboard Notes" moves the mode from 0 to 1, 2 and back to 0. The table gives,
// for each step, the item title, status and check mark, the toolbar glow and highlight, and the
// board's display mode.
TEST_F(ScreenTest, FretboardNotesCyclesThroughThreeModesBackToTheFirst) {
    frame.hub.setShowNotesMode(0);
    screen.updateShowNotesMode();
    struct Step {
        int mode;
        const char* title;
        Glow glow;
        int display;
    };
    for (const Step& s : {Step{1, "Show All Fretboard Notes", Glow::Blue, 2},
                          Step{2, "Hide General Fretboard Notes", Glow::Green, 3},
                          Step{0, "Show Key Fretboard Notes", Glow::Plain, 1}}) {
        screen.menuStringItemSelected("Fretboard Notes");
        EXPECT_EQ(frame.hub.showNotesMode(), s.mode);
        const auto item = frame.menu.item("Fretboard", "Fretboard Notes");
        EXPECT_EQ(item->title, s.title);
        EXPECT_EQ(item->status, s.mode);
        EXPECT_EQ(item->checked, s.mode > 0);
        EXPECT_EQ(screen.toolbar().notesGlow, s.glow);
        EXPECT_EQ(screen.toolbar().notesHighlighted, s.mode > 0);
        EXPECT_EQ(frame.fretboard.displayMode, s.display);
    }
    // The setting is stored.
    EXPECT_EQ(frame.platform.defaults().integer("showNotesMode").value_or(-1), 0);
}

TEST_F(ScreenTest, KeyNotesAreShownInTheKeysPitchClass) {
    // The key chooser's list interleaves sharps and flats, so a key's place in it is not its
    // pitch class: E is 4 whatever its index.
    for (const auto& [key, pitch] :
         {std::pair{"C", 0}, std::pair{"E", 4}, std::pair{"B♭", 10}, std::pair{"F♯", 6}}) {
        frame.hub.setCurrentKey(key);
        frame.fretboard.scaleKeys.clear();
        frame.hub.setShowNotesMode(1);
        // Mode 1 hands the board exactly one pitch class, that of the current key (e.g. 10 for
        // "B♭").
        screen.showOrHideNotes(frame.fretboard);
        ASSERT_EQ(frame.fretboard.scaleKeys.size(), 1u) << key;
        EXPECT_EQ(frame.fretboard.scaleKeys.front(), pitch) << key;
    }
}

// A second post with the same id is ignored, so the popover stays shown instead of toggling off; a
// new id toggles it. The two posts without an id toggle it on and off, and the last id stays "B".
TEST_F(ScreenTest, ARepeatedMenuNotificationIsIgnored) {
    tap("Settings", "A");
    EXPECT_TRUE(screen.showing(Popover::Settings));
    tap("Settings", "A");
    EXPECT_TRUE(screen.showing(Popover::Settings));
    tap("Settings", "B");
    EXPECT_FALSE(screen.showing(Popover::Settings));
    // Without an id every notification counts.
    frame.platform.notifications().post("HamburgerTapped", std::any(std::string("Settings")));
    frame.platform.notifications().post("HamburgerTapped", std::any(std::string("Settings")));
    EXPECT_FALSE(screen.showing(Popover::Settings));
    EXPECT_EQ(screen.lastMenuIDSelected(), "B");
}

// showItem queues its work on the main queue, so nothing shows until advance(0). Each choice then
// carries its own id, so both run and the popover ends hidden again; the id read afterwards is 36
// characters long.
TEST_F(ScreenTest, EachChoiceFromTheMenuCarriesAFreshId) {
    frame.root.showItem("Settings");
    frame.root.showItem("Settings");
    EXPECT_FALSE(screen.showing(Popover::Settings));  // not before the main queue runs
    frame.platform.advance(0);
    EXPECT_FALSE(screen.showing(Popover::Settings));  // shown, then hidden again
    EXPECT_EQ(screen.lastMenuIDSelected().size(), 36u);
}

// The member pointer picks each case's highlight. Every base item toggles its popover and
// highlight on, then off; items the base does not handle return false.
TEST_F(ScreenTest, MenuItemsToggleTheirPopoversAndHighlights) {
    struct Case {
        const char* item;
        Popover popover;
        bool ToolbarState::*highlight;
    };
    for (const Case& c :
         {Case{"Settings", Popover::Settings, &ToolbarState::settingsHighlighted},
          Case{"Metromome", Popover::Metronome, &ToolbarState::metronomeHighlighted},
          Case{"Instrument Tuner", Popover::Tuner, &ToolbarState::tunerHighlighted},
          Case{"String Tuning", Popover::StringTuner, &ToolbarState::tuningHighlighted},
          Case{"Fretlight Guitar Config", Popover::FretlightConfig,
               &ToolbarState::fretlightHighlighted},
          Case{"Scale Table", Popover::ScaleTable, &ToolbarState::scaleTableHighlighted},
          Case{"Instrument List Selection", Popover::InstrumentList,
               &ToolbarState::instrumentListHighlighted}}) {
        EXPECT_TRUE(screen.processMenuItem(c.item));
        EXPECT_TRUE(screen.showing(c.popover)) << c.item;
        EXPECT_TRUE(screen.toolbar().*c.highlight) << c.item;
        EXPECT_TRUE(screen.processMenuItem(c.item));
        EXPECT_FALSE(screen.showing(c.popover)) << c.item;
        EXPECT_FALSE(screen.toolbar().*c.highlight) << c.item;
    }
    EXPECT_FALSE(screen.processMenuItem("Save Song"));  // not the base's
    EXPECT_FALSE(screen.processMenuItem("Nonsense"));
}

TEST_F(ScreenTest, OpeningTheTunerStopsTheMetronomeAndItsHighlight) {
    auto& metronome = frame.hub.metronomeModel();
    // The metronome popover is shown, set playing and then dismissed by the user.
    screen.processMenuItem("Metromome");
    metronome.setPlaying(true);
    screen.popoverDismissedByUser(Popover::Metronome);
    // Minimised while it plays, its button stays lit.
    EXPECT_TRUE(screen.toolbar().metronomeHighlighted);
    EXPECT_TRUE(metronome.minimised());
    // Opening the tuner stops the metronome and moves the highlight to the tuner.
    screen.processMenuItem("Instrument Tuner");
    EXPECT_FALSE(metronome.playing());
    EXPECT_FALSE(screen.toolbar().metronomeHighlighted);
    EXPECT_TRUE(screen.toolbar().tunerHighlighted);
    // The metronome's check mark follows it the next time the screen sets its menu.
    metronome.setPlaying(true);
    // The check mark is set when the screen configures its menu status, so it follows the
    // metronome started just before.
    screen.configureMenuItemStatus();
    EXPECT_TRUE(frame.menu.item("Tools", "Metromome")->checked);
    metronome.stop();
}

// Opening the chooser closes the string tuner. Choosing Piano closes the chooser, names it on the
// toolbar, stores it and disables Capo and String Tuning. After the screen reappears no Capo item
// is listed at all, and choosing Guitar enables it again.
TEST_F(ScreenTest, TheInstrumentChooserClosesTheStringTunerAndAPianoDropsCapoAndTuning) {
    screen.processMenuItem("String Tuning");
    screen.showInstrumentChooser(1);
    EXPECT_FALSE(screen.showing(Popover::StringTuner));
    EXPECT_TRUE(screen.toolbar().instrumentHighlighted);
    screen.instrumentSelected("Piano", 1);
    EXPECT_FALSE(screen.showing(Popover::InstrumentChooser));
    EXPECT_EQ(screen.toolbar().instrumentName, "Piano");
    EXPECT_EQ(frame.hub.settings().currentInstrument(), "Piano");
    EXPECT_FALSE(frame.menu.item("Fretboard", "Capo")->enabled);
    EXPECT_FALSE(frame.menu.item("Fretboard", "String Tuning")->enabled);

    // The next screen still goes without them.
    screen.viewWillDisappear();
    screen.viewWillAppear();
    screen.viewDidAppear();
    for (const auto& s : frame.menu.sections())
        for (const auto& item : s.items) EXPECT_NE(item->identifier, "Capo");

    screen.instrumentSelected("Guitar", 1);
    EXPECT_TRUE(frame.menu.item("Fretboard", "Capo")->enabled);
}

// Showing and hiding the capo changes the title and check mark but not the identifier, and the
// comparison board's capo item works the same way. With a chord set, switching on fingering lights
// the toolbar and shows fingers on the board.
TEST_F(ScreenTest, CapoAndChordFingeringRetitleTheirItemsButKeepTheirIdentifiers) {
    screen.processMenuItem("Capo");
    EXPECT_TRUE(frame.fretboard.capo);
    EXPECT_EQ(frame.menu.item("Fretboard", "Capo")->title, "Hide Capo");
    EXPECT_TRUE(frame.menu.item("Fretboard", "Capo")->checked);
    screen.processMenuItem("Capo");
    EXPECT_EQ(frame.menu.item("Fretboard", "Capo")->title, "Show Capo");
    EXPECT_EQ(frame.menu.item("Fretboard", "Capo")->identifier, "Capo");
    screen.processMenuItem("Instrument 2 Capo");
    EXPECT_EQ(frame.menu.item("Comparison", "Instrument 2 Capo")->title, "Hide Instrument 2 Capo");

    screen.setCurrentChord(std::vector<int>{0, 2, 2, 1, 0, 0});
    frame.fretboard.shown.clear();
    screen.processMenuItem("Chord Fingering");
    EXPECT_TRUE(frame.hub.showChordFingering());
    EXPECT_TRUE(screen.toolbar().fingeringHighlighted);
    EXPECT_THAT(frame.fretboard.shown, ElementsAre("fingers"));
    EXPECT_EQ(frame.menu.item("Fretboard", "Chord Fingering")->title,
              frame.hub.chordFingeringMenuTitle());
}

// Without the metronome, each posted note tick steps the board once after the queue runs. While
// the metronome plays, ticks are ignored and beats step instead: of beats 0, 1, 3 and 2 three
// step, taking the count from 1 to 4. After the screen leaves, ticks do nothing.
TEST_F(ScreenTest, ScaleTicksFollowTheNoteTimerOrTheMetronomeBeats) {
    auto noteTimer = [&] {
        frame.platform.notifications().post("playNoteNotification");
        frame.platform.advance(0);
    };
    noteTimer();
    EXPECT_EQ(frame.fretboard.nextNoteSteps, 1);
    frame.hub.metronomeModel().setPlaying(true);
    noteTimer();
    EXPECT_EQ(frame.fretboard.nextNoteSteps, 1);
    for (int beat : {0, 1, 3, 2})
        frame.platform.notifications().post("updateBeatNotification", beat);
    EXPECT_EQ(frame.fretboard.nextNoteSteps, 4);  // the silent beat does not advance
    frame.hub.metronomeModel().stop();
    screen.viewWillDisappear();
    noteTimer();
    EXPECT_EQ(frame.fretboard.nextNoteSteps, 4);
}

// noteTick queues work; the screen is destroyed before the queue runs, and the test expects no
// step.
TEST(ScreenLifetimeTest, ANoteTickForAScreenThatHasGoneIsDropped) {
    Frame frame;
    auto screen = std::make_unique<MainViewController>(frame.deps());
    screen->noteTick();
    screen.reset();
    frame.platform.advance(0);
    EXPECT_EQ(frame.fretboard.nextNoteSteps, 0);
}

// Leaving clears the board's lights once, disables Chord Fingering, and stops the screen reacting
// to menu notifications.
TEST_F(ScreenTest, LeavingTheScreenClearsTheGuitarAndReversesItsMenuChanges) {
    EXPECT_TRUE(frame.menu.item("Fretboard", "Chord Fingering")->enabled);
    screen.viewWillDisappear();
    EXPECT_EQ(frame.fretboard.lightsCleared, 1);
    EXPECT_FALSE(frame.menu.item("Fretboard", "Chord Fingering")->enabled);
    frame.platform.notifications().post("HamburgerTapped", std::any(std::string("Settings")));
    EXPECT_FALSE(screen.showing(Popover::Settings));
}

// Key down and up keep the set of held keys. playKeyboardNote adds the key and, in MIDI mode,
// sends its note-on. The octave is held to the range -4 to +4: six steps up stop at 4 and ten down
// reach -4. The text carries a sign, and 0 gives "".
TEST_F(ScreenTest, PianoKeysAndOctaveSteps) {
    screen.keyBoardKeyDown(60);
    screen.keyBoardKeyDown(64);
    screen.keyBoardKeyUp(60);
    EXPECT_THAT(screen.selectedKeys(), ElementsAre(64));
    frame.hub.settings().setMidiMode(true);
    screen.playKeyboardNote(67);
    EXPECT_THAT(screen.selectedKeys(), ElementsAre(64, 67));
    EXPECT_THAT(noteOns(), ElementsAre(67));

    for (int i = 0; i < 6; ++i) screen.stepOctave(+1);
    EXPECT_EQ(screen.octave(), 4);
    EXPECT_EQ(screen.toolbar().octaveText, "+4");
    for (int i = 0; i < 10; ++i) screen.stepOctave(-1);
    EXPECT_EQ(screen.toolbar().octaveText, "-4");
    EXPECT_EQ(MainViewController::octaveText(0), "");
}

// Help with no page opens on the hub's context; showHelpForItem opens the page named.
TEST_F(ScreenTest, HelpOpensOnTheContextOrTheGivenPage) {
    frame.hub.setContext("Scales");
    screen.processMenuItem("Help");
    EXPECT_TRUE(screen.showing(Popover::Help));
    EXPECT_EQ(screen.helpPage(), "Scales");
    screen.showHelpForItem("Metromome");
    EXPECT_EQ(screen.helpPage(), "Metromome");
}

// A tuner marked as shown by the app counts as shown when the screen appears again, and the tuner
// window's resign step clears both flags.
TEST_F(ScreenTest, SecondaryWindowsShownElsewhereCountAsShownWhenTheScreenAppears) {
    frame.app.setTunerShowing(true);
    screen.viewWillDisappear();
    screen.viewWillAppear();
    EXPECT_TRUE(screen.showing(Popover::Tuner));
    frame.app.tunerSceneWillResignActive();
    EXPECT_FALSE(screen.showing(Popover::Tuner));
    EXPECT_FALSE(frame.app.tunerShowing());
}

// A screen that counts how often it recomputes its chords.
class CountingScreen final : public MainViewController {
  public:
    using MainViewController::MainViewController;
    // Only counts calls, so tests can see when a tuning change makes the screen recompute its
    // chords.
    void updateChordValues() override { ++chordUpdates; }
    int chordUpdates = 0;
};

// Adds a second screen that never goes through the life cycle, beside the fixture's screen that
// has appeared; guitar() dereferences the hub's instrument model.
class TuningTest : public ScreenTest {
  protected:
    InstrumentToolsModel& guitar() { return *frame.hub.instrumentModel(); }
    CountingScreen counting{frame.deps()};
};

// Lowering string 0 by two and completing the main board's tuning with true closes the tuner,
// relabels the board once and recomputes chords once. It also sets the flag and highlight and
// stores the offsets -2, 0, 0, 0, 0, 0.
TEST_F(TuningTest, ARetunedStringIsSavedRelabelledAndLightsTheTuningButtonUntilReset) {
    const int openLow = guitar().actualStringReferenceNote(0);
    ASSERT_TRUE(guitar().setStringNoteModifierForString(0, -2));
    counting.togglePopover(Popover::StringTuner);
    counting.tuneComplete(frame.fretboard, true);

    EXPECT_FALSE(counting.showing(Popover::StringTuner));
    EXPECT_EQ(frame.fretboard.relabels, 1);
    EXPECT_EQ(counting.chordUpdates, 1);
    EXPECT_TRUE(frame.hub.alternateTuning());
    EXPECT_TRUE(counting.toolbar().tuningHighlighted);
    ASSERT_TRUE(frame.hub.settings().alternateTuning());
    EXPECT_THAT(*frame.hub.settings().alternateTuning(), ElementsAre(-2, 0, 0, 0, 0, 0));

    // The saved tuning is the application's: another screen refreshing keeps it.
    screen.refresh();
    EXPECT_EQ(guitar().actualStringReferenceNote(0), openLow - 2);
    EXPECT_TRUE(screen.toolbar().tuningHighlighted);

    // Reset and OK: the flag and the highlight go, and the stored offsets are zeros.
    guitar().setStringNoteModifierForString(0, 0);
    counting.tuneComplete(frame.fretboard, false);
    EXPECT_FALSE(frame.hub.alternateTuning());
    EXPECT_FALSE(counting.toolbar().tuningHighlighted);
    EXPECT_THAT(*frame.hub.settings().alternateTuning(), ElementsAre(0, 0, 0, 0, 0, 0));
    EXPECT_EQ(guitar().actualStringReferenceNote(0), openLow);
}

// Completing the second board's tuning sets only its own flag, stores no offsets, relabels only
// that board and recomputes no chords.
TEST_F(TuningTest, RetuningTheSecondFretboardSetsOnlyItsOwnFlagAndSavesNothing) {
    counting.showStringTuner(1);
    ASSERT_TRUE(counting.toolbar().tuningHighlighted);
    // The toolbar's tuning button is the main board's: the second board's tuner leaves it.
    counting.showStringTuner(2);
    EXPECT_TRUE(counting.showing(Popover::StringTuner));
    EXPECT_FALSE(counting.toolbar().tuningHighlighted);
    counting.tuneComplete(frame.fretboard2, true);
    EXPECT_FALSE(counting.showing(Popover::StringTuner));
    EXPECT_FALSE(counting.toolbar().tuningHighlighted);
    EXPECT_TRUE(frame.hub.alternateTuning2());
    EXPECT_FALSE(frame.hub.alternateTuning());
    EXPECT_FALSE(frame.hub.settings().alternateTuning());
    EXPECT_EQ(frame.fretboard2.relabels, 1);
    EXPECT_EQ(counting.chordUpdates, 0);
}

// A chooser or tuner shown for one board turns to the other when asked for it, and closes
// when asked for its own board again.
TEST_F(ScreenTest, AShownChooserOrTunerTurnsToTheOtherBoardAndClosesOnItsOwn) {
    // Each case pairs the call that shows a popover for a board with the reader of the board it is
    // showing for.
    struct Case {
        Popover popover;
        std::function<void(int)> show;
        std::function<int()> slot;
    };
    const Case cases[] = {
        {Popover::InstrumentChooser, [&](int k) { screen.showInstrumentChooser(k); },
         [&] { return screen.instrumentChooserSlot(); }},
        {Popover::StringTuner, [&](int k) { screen.showStringTuner(k); },
         [&] { return screen.stringTunerSlot(); }},
    };
    for (const auto& c : cases) {
        c.show(1);
        EXPECT_TRUE(screen.showing(c.popover));
        EXPECT_EQ(c.slot(), 1);
        c.show(2);
        EXPECT_TRUE(screen.showing(c.popover));
        EXPECT_EQ(c.slot(), 2);
        EXPECT_FALSE(screen.toolbar().instrumentHighlighted) << "the toolbar's is the main board's";
        c.show(2);
        EXPECT_FALSE(screen.showing(c.popover));
    }
    // The menu's "String Tuning" is the main board's.
    screen.showStringTuner(2);
    // The menu's "String Tuning" turns a tuner shown for board 2 to board 1 rather than closing
    // it.
    screen.menuStringItemSelected("String Tuning");
    EXPECT_EQ(screen.stringTunerSlot(), 1);
    EXPECT_TRUE(screen.showing(Popover::StringTuner));
}

// The chooser's choice arrives by a direct call or by "selectedNewInstrument"; either way the
// choice becomes current, the chooser closes and the detective is switched off.
TEST_F(ScreenTest, AChosenInstrumentBecomesCurrentByCallOrNotification) {
    // The notification carries an InstrumentChoice whose board pointer decides which instrument it
    // sets. Choosing for the main board also closes the chooser, clears its highlight and switches
    // the chord detector off.
    screen.showInstrumentChooser(1);
    screen.setChordDetectorOn(true);
    frame.platform.notifications().post("selectedNewInstrument",
                                        std::any(InstrumentChoice{"Ukulele", &frame.fretboard}));
    EXPECT_EQ(frame.hub.currentInstrument(), "Ukulele");
    EXPECT_EQ(frame.hub.settings().currentInstrument(), "Ukulele");
    EXPECT_EQ(screen.toolbar().instrumentName, "Ukulele");
    EXPECT_FALSE(screen.showing(Popover::InstrumentChooser));
    EXPECT_FALSE(screen.toolbar().instrumentHighlighted);
    EXPECT_FALSE(screen.chordDetectorOn());

    // The second fretboard's choice only goes to the settings' second instrument.
    frame.platform.notifications().post(
        "selectedNewInstrument", std::any(InstrumentChoice{"Bass Guitar", &frame.fretboard2}));
    EXPECT_EQ(frame.hub.settings().currentInstrument2(), "Bass Guitar");
    EXPECT_EQ(frame.hub.currentInstrument(), "Ukulele");
    // A notification without a choice changes nothing.
    frame.platform.notifications().post("selectedNewInstrument", std::any(std::string("Piano")));
    EXPECT_EQ(frame.hub.currentInstrument(), "Ukulele");

    screen.showInstrumentChooser(1);
    frame.platform.notifications().post("closedInstrumentPopover");
    EXPECT_FALSE(screen.showing(Popover::InstrumentChooser));
}

// A saved tuning applies to the instrument chosen next: its flag follows the loaded offsets.
TEST_F(ScreenTest, TheTuningFlagFollowsTheChosenInstrumentsOffsets) {
    // A saved non-zero offset makes the next chosen instrument tuned, and all-zero offsets leave
    // the flag and highlight off.
    frame.hub.settings().setAlternateTuning({1, 0, 0, 0});
    screen.instrumentSelected("Ukulele", 1);
    EXPECT_TRUE(frame.hub.alternateTuning());
    EXPECT_TRUE(screen.toolbar().tuningHighlighted);
    frame.hub.settings().setAlternateTuning({0, 0, 0, 0, 0, 0});
    screen.instrumentSelected("Electric Guitar", 1);
    EXPECT_FALSE(frame.hub.alternateTuning());
    EXPECT_FALSE(screen.toolbar().tuningHighlighted);
}

// A screen that shows more than the key's notes, and puts it away as it leaves.
class DrawingScreen : public MainViewController {
  public:
    using MainViewController::MainViewController;
    // Adds a count to each base redraw, so tests can see which paths redraw through this hook.
    void showOrHideNotes(ScreenFretboard& view) override {
        MainViewController::showOrHideNotes(view);
        ++redraws;
    }
    // Records whether the board still points at this screen when the hook runs.
    void viewWillDisappearLocal() override {
        heldBoardOnLeaving = fretboard()->viewController() == this;
        ++leavings;
    }
    int redraws = 0;
    int leavings = 0;
    bool heldBoardOnLeaving = false;
};

// Each of the three paths must raise the redraw count. On leaving, the hook runs once while the
// screen still holds the board, and the board is released afterwards.
TEST(ScreenHooksTest, EveryNotesRedrawReachesTheScreenAndLeavingRunsItsHookFirst) {
    Frame frame;
    DrawingScreen screen(frame.deps());
    screen.viewDidLoad();
    screen.viewWillAppear();
    screen.viewDidAppear();
    // The show-notes mode, the settings' OK and a retuned string all redraw through the hook.
    for (const auto& redraw : std::vector<std::function<void()>>{
             [&] { screen.menuStringItemSelected("Fretboard Notes"); },
             [&] {
                 screen.togglePopover(Popover::Settings);
                 screen.updateSettings();
             },
             [&] { screen.tuneComplete(frame.fretboard, false); }}) {
        const int before = screen.redraws;
        redraw();
        EXPECT_GT(screen.redraws, before);
    }
    screen.viewWillDisappear();
    EXPECT_EQ(screen.leavings, 1);
    EXPECT_TRUE(screen.heldBoardOnLeaving);
    EXPECT_EQ(frame.fretboard.viewController(), nullptr);
}

}  // namespace
}  // namespace doveded
