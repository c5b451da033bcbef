/*
 * Tests the comparison screen, which drives two fretboards at once: the rig's main board for
 * instrument 1 and a secondary board for instrument 2. The fixture makes the ukulele instrument 2,
 * runs the screen's load and appear calls, then advances virtual time so the first fingering
 * searches land on the wheels. Each test then acts through wheel rows, key and chord-type choices,
 * capo moves, the chooser and tuner popovers and menu items. It checks the wheels against a direct
 * model search, the frets each board shows, which board strummed, and the hub's state. Main-board
 * strums collect in rig.strums and second-board strums in strums2, each with its virtual time.
 */
#include "screens/comparison/comparison_view_controller.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <any>

#include "fretboard/fretboard_rig.h"
#include "instrument/instrument_tools_model.h"
#include "platform/notification_names.h"
#include "ui/menu_controller.h"

namespace doveded {
namespace {

using testing::FretboardRig;

// The Comparison screen in front: an electric guitar on the main board and a ukulele on the
// second, on virtual time, with the fingering searches' results taken on the main queue.
class ComparisonScreenTest : public ::testing::Test {
  protected:
    ComparisonScreenTest() {
        auto& hub = rig.frame.hub;
        // Instrument 2 is set in the settings, the catalogue and on the second board before the
        // lifecycle calls below, so the screen's first search is already for the ukulele.
        hub.settings().setCurrentInstrument2("Ukulele");
        hub.instrumentCatalogue().setCurrentInstrument2("Ukulele");
        second.setInstrument("Ukulele");
        // Each strum is recorded as a pair of virtual time and string index; tests check whether
        // the list is empty and which string came first.
        second.onStrum = [this](int string) {
            strums2.emplace_back(rig.frame.platform.clock().now(), string);
        };
        hub.setCurrentKey("C");
        hub.setChordType("Major");
        screen.viewDidLoad();
        screen.viewWillAppear();
        screen.viewDidAppear();
        // Without this advance the search results would still be queued, and the wheels read by
        // every test would be empty.
        settle();
    }

    // The rig's dependencies, with fretboard2 pointed at the second board; it runs from the
    // screen's initializer, after second has been built.
    ScreenDependencies deps() {
        auto d = rig.deps();
        d.fretboard2 = &second;
        return d;
    }
    DovededSharedData& hub() { return rig.frame.hub; }
    // Lets the pending search results and the strums run out.
    void settle() { rig.frame.platform.advance(1.0); }
    void clearStrums() {
        rig.strums.clear();
        strums2.clear();
    }
    static std::vector<int> fretsOf(const Chord& c) { return {c.notes().begin(), c.notes().end()}; }
    // Reads one side's wheel, in wheel order, as fret lists in the same form as search() returns,
    // so the two can be compared directly.
    std::vector<std::vector<int>> fingerings(int instrument) const {
        std::vector<std::vector<int>> out;
        for (const auto& d : screen.side(instrument).diagrams) out.push_back(fretsOf(d.fingering));
        return out;
    }
    // Asks the instrument's model directly, with the model's own string count, which gives the
    // content a wheel should hold for that key, type and capo.
    std::vector<std::vector<int>> search(const std::string& instrument, const std::string& key,
                                         const std::string& type, int capo) {
        auto* model = hub().getInstrumentModel(instrument);
        std::vector<std::vector<int>> out;
        for (const auto& c : *model->chordsForNoteName(key, type, capo, model->numberOfStrings()))
            out.push_back(fretsOf(c));
        return out;
    }
    // The frets a board shows as chosen (played), string by string.
    static std::vector<int> shownFrets(const FretboardView& view) {
        std::vector<int> frets;
        for (int s = 0; s < view.numberOfStrings(); ++s) {
            const int note = view.selectedNotes()[static_cast<std::size_t>(s)];
            // A negative selected note becomes Chord::kMuted; otherwise the fret is the shown note
            // minus the string's open note, so note 43 on a string whose open note is 40 gives
            // fret 3.
            frets.push_back(note < 0 ? Chord::kMuted : note - view.openNoteForString(s));
        }
        return frets;
    }
    std::vector<int> firstShown(int instrument) const { return fingeringsOrEmpty(instrument, 0); }
    // A row past the end yields an empty list; compared with shownFrets, which has one entry per
    // string, it then fails instead of indexing out of range.
    std::vector<int> fingeringsOrEmpty(int instrument, int row) const {
        const auto all = fingerings(instrument);
        return row < static_cast<int>(all.size()) ? all[static_cast<std::size_t>(row)]
                                                  : std::vector<int>{};
    }
    // Players are looked up by the catalogue's effective sound identifier, so two instruments
    // share a player whenever their identifiers match.
    std::shared_ptr<DovededAudioPlayer> playerOf(const std::string& instrument) {
        return rig.frame.players.playerFor(
            hub().instrumentCatalogue().effectiveSoundIdentifier(instrument));
    }
    void chooseKey(const std::string& key) {
        // Goes through processSelectRow with the picker's row for the key, the same path a turn of
        // the key wheel takes, then lets the results and strums run out.
        screen.processSelectRow(screen.picker().rowForKey(key), ChordPicker::kKey);
        settle();
    }

    FretboardRig rig;
    // Shares the rig's hub and players with the main board; the flag makes it the instrument-2
    // board.
    FretboardView second{rig.frame.hub, &rig.frame.players, /*secondary=*/true};
    std::vector<std::pair<double, int>> strums2;
    // Declared last, so rig and second already exist when deps() passes the second board's
    // address.
    ComparisonViewController screen{deps()};
};

TEST_F(ComparisonScreenTest, AKeyChangeResetsBothWheelsAndPlaysBothFirstFingerings) {
    ASSERT_EQ(fingerings(1), search("Electric Guitar", "C", "Major", 0));
    ASSERT_EQ(fingerings(2), search("Ukulele", "C", "Major", 0));
    EXPECT_EQ(screen.chordLabel(), "C Major");
    // Arguments are row then instrument: wheel 1 goes to row 2 and wheel 2 to row 3, so the key
    // change below has non-zero rows to reset.
    screen.selectRow(2, 1);
    screen.selectRow(3, 2);
    settle();
    EXPECT_EQ(shownFrets(rig.view), fingeringsOrEmpty(1, 2));
    EXPECT_EQ(shownFrets(second), fingeringsOrEmpty(2, 3));

    int keyPosts = 0;
    // Counts kSelectedNewKey posts to show one key choice posts exactly once; the observer is
    // removed right after so later posts are not counted.
    hub().notifications().addObserver(&keyPosts, kSelectedNewKey,
                                      [&](const Notification&) { ++keyPosts; });
    clearStrums();
    chooseKey("E");
    hub().notifications().removeObserver(&keyPosts);
    EXPECT_EQ(keyPosts, 1);
    EXPECT_EQ(hub().currentKey(), "E");
    EXPECT_EQ(screen.side(1).selectedRow, 0);
    EXPECT_EQ(screen.side(2).selectedRow, 0);
    EXPECT_EQ(fingerings(1), search("Electric Guitar", "E", "Major", 0));
    EXPECT_EQ(fingerings(2), search("Ukulele", "E", "Major", 0));
    // Each board plays and shows its own first fingering, low string first.
    EXPECT_EQ(shownFrets(rig.view), firstShown(1));
    EXPECT_EQ(shownFrets(second), firstShown(2));
    EXPECT_FALSE(rig.strums.empty());
    EXPECT_FALSE(strums2.empty());
    // The second board's first strum is on string 0, the low string.
    EXPECT_EQ(strums2.front().second, 0);
    EXPECT_EQ(screen.chordLabel(), "E Major");

    // A chord type from its wheel does the same.
    screen.processSelectRow(screen.picker().rowForChordType("Minor"), ChordPicker::kChordType);
    settle();
    EXPECT_EQ(fingerings(2), search("Ukulele", "E", "Minor", 0));
    EXPECT_EQ(screen.chordLabel(), "E Minor");
}

TEST_F(ComparisonScreenTest, EachInstrumentSoundsThroughItsOwnNotePlayer) {
    // If both names gave one identifier they would share a player, and the empty-guitar check at
    // the end could not tell them apart.
    ASSERT_NE(hub().instrumentCatalogue().effectiveSoundIdentifier("Ukulele"),
              hub().instrumentCatalogue().effectiveSoundIdentifier("Electric Guitar"));
    for (const char* name : {"Ukulele", "Electric Guitar"}) {
        // Both players are stopped and their note lists cleared, so only notes from the replay
        // below are seen.
        playerOf(name)->stopAllNotes();
        playerOf(name)->player().allNotesOff();
    }
    screen.reselectRow(2);
    settle();
    std::set<int> ukulele, guitar;
    for (const auto& [note, start] : playerOf("Ukulele")->player().playingNotes())
        ukulele.insert(note);
    for (const auto& [note, start] : playerOf("Electric Guitar")->player().playingNotes())
        guitar.insert(note);
    const auto frets = firstShown(2);
    // Every string with a fret of zero or more in the ukulele's first fingering must sound as its
    // open note plus that fret.
    for (int s = 0; s < static_cast<int>(frets.size()); ++s)
        if (frets[s] >= 0) {
            EXPECT_TRUE(ukulele.count(second.openNoteForString(s) + frets[s])) << "string " << s;
        }
    EXPECT_TRUE(guitar.empty());
}

TEST_F(ComparisonScreenTest, ACapoOnInstrument2ChangesOnlyItsFingerings) {
    const auto guitarBefore = fingerings(1);
    // Only capoPosition2 and the second board take the capo; the NE check below guards that capo 3
    // really changes the ukulele's results.
    screen.moveCapoPosition2(3);
    settle();
    EXPECT_EQ(hub().capoPosition2(), 3);
    EXPECT_EQ(hub().capoPosition(), 0);
    EXPECT_EQ(second.capoPosition(), 3);
    EXPECT_EQ(fingerings(2), search("Ukulele", "C", "Major", 3));
    EXPECT_NE(fingerings(2), search("Ukulele", "C", "Major", 0));
    EXPECT_EQ(fingerings(1), guitarBefore);

    // Dragged on the second board itself: the same.
    clearStrums();
    // Moving the capo on the board goes through the same path to the hub, re-searches only
    // instrument 2 and strums only the second board.
    second.moveCapo(5);
    settle();
    EXPECT_EQ(hub().capoPosition2(), 5);
    EXPECT_EQ(fingerings(2), search("Ukulele", "C", "Major", 5));
    EXPECT_EQ(fingerings(1), guitarBefore);
    EXPECT_TRUE(rig.strums.empty()) << "instrument 1 is not played again";
    EXPECT_FALSE(strums2.empty());

    // The main board's capo is instrument 1's.
    rig.view.moveCapo(2);
    settle();
    EXPECT_EQ(hub().capoPosition(), 2);
    EXPECT_EQ(hub().capoPosition2(), 5);
    EXPECT_EQ(fingerings(1), search("Electric Guitar", "C", "Major", 2));
}

TEST_F(ComparisonScreenTest, ChoosingInstrument2AgainChangesNothingButAnotherOneIsSearched) {
    // Set beforehand so the test can show that choosing the same instrument leaves the flag while
    // switching to another clears it.
    hub().setAlternateTuning2(true);  // as a tuning left from before would
    const auto before = fingerings(2);
    screen.showInstrumentChooser(2);
    ASSERT_TRUE(screen.showing(Popover::InstrumentChooser));
    screen.instrumentSelected("Ukulele", 2);
    settle();
    EXPECT_EQ(hub().currentInstrument2(), "Ukulele");
    EXPECT_TRUE(hub().alternateTuning2()) << "not recomputed for the same instrument";
    EXPECT_FALSE(screen.showing(Popover::InstrumentChooser)) << "the base still closes it";
    EXPECT_EQ(fingerings(2), before);

    // Switching to the four-string bass updates the hub, the settings, the board and the screen,
    // re-searches with the bass and leaves instrument 1 untouched.
    screen.instrumentSelected("Bass Guitar", 2);
    settle();
    EXPECT_EQ(hub().currentInstrument2(), "Bass Guitar");
    EXPECT_EQ(hub().settings().currentInstrument2(), "Bass Guitar");
    EXPECT_FALSE(hub().alternateTuning2());
    EXPECT_EQ(second.instrument(), "Bass Guitar");
    EXPECT_EQ(second.numberOfStrings(), 4);
    EXPECT_EQ(screen.instrument2(), "Bass Guitar");
    EXPECT_EQ(fingerings(2), search("Bass Guitar", "C", "Major", 0));
    EXPECT_EQ(hub().currentInstrument(), "Electric Guitar");
    EXPECT_EQ(fingerings(1), search("Electric Guitar", "C", "Major", 0));
}

TEST_F(ComparisonScreenTest, RetuningInstrument2SetsItsFlagAndLeavesInstrument1s) {
    hub().setAlternateTuning(false);
    const auto guitarBefore = fingerings(1);
    screen.tuneStrings2();
    ASSERT_TRUE(screen.showing(Popover::StringTuner));
    EXPECT_EQ(screen.stringTunerSlot(), 2);
    // The tuner's OK: the offsets are in instrument 2's model already.
    auto* ukulele = hub().getInstrumentModel("Ukulele");
    const int openBefore = second.openNoteForString(0);
    // The offset is written straight into the model, as the tuner would have done before its OK.
    ASSERT_TRUE(ukulele->setStringNoteModifierForString(0, 2));
    // An accepted tune sets alternateTuning2 only, closes the tuner and re-searches instrument 2
    // with the new offsets.
    screen.tuneComplete(second, true);
    settle();
    EXPECT_TRUE(hub().alternateTuning2());
    EXPECT_FALSE(hub().alternateTuning());
    EXPECT_FALSE(screen.showing(Popover::StringTuner));
    EXPECT_EQ(fingerings(2), search("Ukulele", "C", "Major", 0));
    EXPECT_EQ(fingerings(1), guitarBefore);
    // The first string sounds two semitones higher on the board.
    EXPECT_EQ(second.openNoteForString(0), openBefore + 2);
    // Puts string 0's offset back so the model is left as it was found.
    ukulele->setStringNoteModifierForString(0, 0);
}

TEST_F(ComparisonScreenTest, TappingAWheelReplaysItsFingeringAndOnlyItsOwn) {
    // Row 1 on wheel 2; the reselect below must replay that row on the second board alone.
    screen.selectRow(1, 2);
    settle();
    clearStrums();
    screen.reselectRow(2);
    settle();
    EXPECT_TRUE(rig.strums.empty());
    EXPECT_FALSE(strums2.empty());
    EXPECT_EQ(shownFrets(second), fingeringsOrEmpty(2, 1));

    clearStrums();
    screen.reselectRow(1);
    settle();
    EXPECT_FALSE(rig.strums.empty());
    EXPECT_TRUE(strums2.empty());

    // "SelectedNewChord" without a wheel plays both; with something else, nothing.
    clearStrums();
    // A payload naming another picker is ignored, while a post with no payload plays both boards.
    hub().notifications().post(kSelectedNewChord, std::any(std::string("another picker")));
    settle();
    EXPECT_TRUE(rig.strums.empty());
    EXPECT_TRUE(strums2.empty());
    hub().notifications().post(kSelectedNewChord);
    settle();
    EXPECT_FALSE(rig.strums.empty());
    EXPECT_FALSE(strums2.empty());
}

TEST_F(ComparisonScreenTest, MenuItemsOpenInstrument2sChooserTunerAndCapo) {
    auto& menu = rig.frame.menu;
    // These items are enabled while the screen is up, and the hub's context names it.
    for (const char* name : {"Chord Fingering", "Instrument 2 Capo", "String Tuning Instrument 2"})
        EXPECT_TRUE(menu.item("Fretboard", name)->enabled) << name;
    EXPECT_EQ(hub().context(), "Comparison");

    screen.menuStringItemSelected("Change Instrument 2");
    EXPECT_TRUE(screen.showing(Popover::InstrumentChooser));
    EXPECT_EQ(screen.instrumentChooserSlot(), 2);
    // Instrument 1's tuner closes the chooser; asking for instrument 2's turns it over.
    screen.menuStringItemSelected("String Tuning");
    EXPECT_FALSE(screen.showing(Popover::InstrumentChooser));
    EXPECT_TRUE(screen.showing(Popover::StringTuner));
    EXPECT_EQ(screen.stringTunerSlot(), 1);
    screen.menuStringItemSelected("String Tuning Instrument 2");
    EXPECT_TRUE(screen.showing(Popover::StringTuner));
    EXPECT_EQ(screen.stringTunerSlot(), 2);
    // Choosing the instrument-2 tuner while it is already open closes it.
    screen.menuStringItemSelected("String Tuning Instrument 2");
    EXPECT_FALSE(screen.showing(Popover::StringTuner));

    // "Instrument 2 Capo" puts a capo on the second board; its fingerings follow.
    screen.menuStringItemSelected("Instrument 2 Capo");
    settle();
    EXPECT_TRUE(second.capoVisible());
    EXPECT_FALSE(rig.view.capoVisible());
    // The menu item picks some capo above zero; the wheel is checked against a search at whatever
    // position it chose.
    EXPECT_GT(hub().capoPosition2(), 0);
    EXPECT_EQ(fingerings(2), search("Ukulele", "C", "Major", hub().capoPosition2()));
    EXPECT_EQ(menu.item("Fretboard", "Instrument 2 Capo")->title, "Hide Instrument 2 Capo");

    // The fingering switch redraws both boards' chords with finger numbers.
    screen.menuStringItemSelected("Chord Fingering");
    EXPECT_TRUE(hub().showChordFingering());

    // Leaving gives both boards back and drops results that come in afterwards.
    chooseKey("G");
    // No settle here, so the results for A are still pending when the screen disappears; after the
    // advance below they must cause no strums.
    screen.processSelectRow(screen.picker().rowForKey("A"), ChordPicker::kKey);
    screen.viewWillDisappear();
    clearStrums();
    settle();
    EXPECT_TRUE(rig.strums.empty());
    EXPECT_TRUE(strums2.empty());
    // Both boards have their view controller cleared, and the instrument-2 tuning item is disabled
    // again.
    EXPECT_EQ(second.viewController(), nullptr);
    EXPECT_EQ(rig.view.viewController(), nullptr);
    EXPECT_FALSE(menu.item("Fretboard", "String Tuning Instrument 2")->enabled);
}

}  // namespace
}  // namespace doveded
