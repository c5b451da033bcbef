/*
 * Tests the Note Finder screen by driving a NoteFinderViewController on a FretboardRig and reading
 * back what it leaves on the view: the coloured, visible fretboard buttons, piano keys, guide line
 * and guitar lights. The fixture sets the hub to C Major with a stored show map, loads and shows
 * the screen, then advances virtual time so scale lookups queued off the main queue can land.
 * Tests then change the hub or press screen buttons, calling updateNotes or settle where a change
 * must reach the view. They compare marks() with positions worked out from each string's open
 * note. A few cases build fixture subclasses by hand to vary the stored map or the instrument.
 */
#include "screens/note_finder/note_finder_view_controller.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "fretboard/fretboard_rig.h"
#include "fretlight/fret_light.h"
#include "fretlight/light_frame.h"
#include "store/doveded_shared_data.h"

namespace doveded {
namespace {

using testing::FretboardRig;

// A position the Note Finder coloured: its title and colour.
struct Mark {
    std::string title;
    NoteColour colour;
    // The defaulted comparison lets whole Marks maps be compared with one EXPECT_EQ.
    bool operator==(const Mark&) const = default;
};
using Marks = std::map<std::pair<int, int>, Mark>;

// The Note Finder in front on a real fretboard, on virtual time, with the show map it finds
// stored in "noteFinderMap".
class NoteFinderTest : public ::testing::Test {
  public:
    // Order matters: note state is reset and the hub configured before viewDidLoad, so the screen
    // reads this key, scale and map when it loads.
    explicit NoteFinderTest(int storedMap = 1, const std::string& instrument = "Electric Guitar")
        : rig(instrument) {
        // NoteFinderNotes is reached through static calls, so it is reset here so that one test's
        // shown elements do not carry into the next.
        NoteFinderNotes::resetForTesting();
        hub().setCurrentKey("C");
        hub().setScaleType("Major");
        hub().setNoteFinderMap(storedMap);
        // With intervals off the board titles are note names such as "C", which the tests below
        // expect until they switch the display mode.
        hub().settings().setShowNoteFinderInterval(false);
        screen.viewDidLoad();
        appear();
    }

    DovededSharedData& hub() { return rig.frame.hub; }
    void appear() {
        screen.viewWillAppear();
        screen.viewDidAppear();
        settle();
    }
    // Lets the scale lookups on the chord queue come back to the main queue.
    void settle() { rig.frame.platform.advance(0.5); }

    // Only buttons that have a colour and are not hidden count, keyed by (string, fret);
    // uncoloured or hidden buttons are left out.
    Marks marks() const {
        Marks out;
        for (const auto& row : rig.view.buttons())
            for (const auto& b : row)
                if (b.colour && !b.hidden) out[{b.string, b.fret}] = {b.title, *b.colour};
        return out;
    }
    std::set<int> shownPitchClasses() const {
        std::set<int> pcs;
        // The pitch class is the open note plus the fret, mod 12: an open note of 4 at fret 3
        // gives 7.
        for (const auto& [at, mark] : marks())
            pcs.insert((rig.view.openNoteForString(at.first) + at.second) % 12);
        return pcs;
    }
    // Every position of the pitch class on the board, each string at f and f + 12.
    std::set<std::pair<int, int>> positionsOf(int pitchClass) const {
        std::set<std::pair<int, int>> out;
        for (int s = 0; s < rig.view.numberOfStrings(); ++s) {
            const int highest = static_cast<int>(rig.view.buttons()[s].size()) - 1;
            // The double modulo keeps f in 0..11 when the pitch class is below the open note:
            // pitch class 0 on open note 4 gives (-4 + 12) % 12 = 8.
            const int f = ((pitchClass - rig.view.openNoteForString(s)) % 12 + 12) % 12;
            out.insert({s, f});
            // The octave above is added only if the string has a button at that fret, highest
            // being the last button index.
            if (f + 12 <= highest) out.insert({s, f + 12});
        }
        return out;
    }
    std::vector<std::string> titles() const {
        std::vector<std::string> out;
        for (const auto& d : screen.noteFinderState().degrees) out.push_back(d.title);
        return out;
    }

    FretboardRig rig;
    // Declared after rig, so rig is built first and deps() is ready when the screen is
    // constructed.
    NoteFinderViewController screen{rig.deps()};
};

// For stored maps of 2 or more, bit j turns on slot j: 21 = 1 + 4 + 16 sets slots 0, 2 and 4 (C,
// E, G), and 20 drops the root. Maps 0 and 1 both show only the root.
TEST(NoteFinderStoredMap, ZeroOrOneShowsTheRootAndOtherValuesTheirBits) {
    struct Case {
        int stored;
        std::set<int> pitchClasses;  // of C major
    };
    for (const Case& c : {Case{0, {0}}, Case{1, {0}}, Case{21, {0, 4, 7}}, Case{20, {4, 7}},
                          Case{127, {0, 2, 4, 5, 7, 9, 11}}}) {
        // testing::Test declares TestBody pure virtual, so a local subclass with an empty body is
        // needed to build one fixture per case.
        struct Fixture : NoteFinderTest {
            explicit Fixture(int stored) : NoteFinderTest(stored) {}
            void TestBody() override {}
        } f(c.stored);
        EXPECT_EQ(f.shownPitchClasses(), c.pitchClasses) << c.stored;
        for (int j = 0; j < NoteFinderViewController::kSlots; ++j)
            EXPECT_EQ(f.screen.showMap()[j], c.stored < 2 ? j == 0 : ((c.stored >> j) & 1) != 0)
                << c.stored << " slot " << j;
    }
}

TEST_F(NoteFinderTest, RootThirdAndFifthLieAtAllTheirPositionsInTheirColours) {
    EXPECT_EQ(titles(), (std::vector<std::string>{"C", "D", "E", "F", "G", "A", "B"}));
    EXPECT_EQ(screen.noteFinderState().keyLabel, "C Major");
    // From here the test expects exactly the 1, 3 and 5 to be shown.
    screen.coreButtonSelected();
    const Marks shown = marks();
    struct Degree {
        int pitchClass;
        std::string name;
        NoteColour colour;
    };
    std::size_t expected = 0;
    for (const Degree& d :
         {Degree{0, "C", NoteColour::Root}, Degree{4, "E", NoteColour::SelectedFretboardButton},
          Degree{7, "G", NoteColour::Alternate}}) {
        for (const auto& at : positionsOf(d.pitchClass)) {
            ASSERT_TRUE(shown.count(at)) << d.name << " at " << at.first << "/" << at.second;
            EXPECT_EQ(shown.at(at), (Mark{d.name, d.colour}));
            ++expected;
        }
    }
    // Each expected position was checked above, so an equal count means no other button is
    // coloured.
    EXPECT_EQ(shown.size(), expected) << "nothing else is marked";
    // The guide line stands at the first shown position.
    ASSERT_TRUE(rig.view.guideFret().has_value());
    EXPECT_TRUE(shown.count({0, *rig.view.guideFret()}));
    const auto state = screen.noteFinderState();
    // Only the core slots 0, 2 and 4 are highlighted.
    for (int j = 0; j < 7; ++j) EXPECT_EQ(state.degrees[j].highlighted, j % 2 == 0 && j < 5) << j;
}

// 1 ♭3 4 ♭5 5 ♭7: the 5 moves on to the slot after the one its ♭5 took, and there is no 2.
TEST_F(NoteFinderTest, AFlattenedAndANaturalFifthTakeTwoSlotsAndTheSecondStaysEmpty) {
    hub().setScaleType("Minor Blues");
    screen.updateNotes();
    const auto state = screen.noteFinderState();
    // Minor Blues has six notes for seven slots; the ♭5 takes slot 4, pushing the 5 to slot 5 and
    // leaving slot 1 empty.
    const std::vector<std::string> degrees{"1", "", "♭3", "4", "♭5", "5", "♭7"};
    for (int j = 0; j < 7; ++j) {
        EXPECT_EQ(state.degrees[j].degreeLabel, degrees[j]) << j;
        EXPECT_EQ(state.degrees[j].enabled, j != 1) << j;
        EXPECT_EQ(state.degrees[j].title.empty(), j == 1) << j;
    }
    EXPECT_EQ(state.degrees[5].title, "G");
    EXPECT_EQ(screen.slotIndex()[1], NoteFinderViewController::kNoElement);

    // The empty slot's button does nothing; the 5's shows G in the 6th slot's amber.
    screen.viewButtonSelected(1);
    EXPECT_EQ(shownPitchClasses(), std::set<int>{0});
    screen.viewButtonSelected(5);
    EXPECT_EQ(shownPitchClasses(), (std::set<int>{0, 7}));
    // Slot colours follow the NoteColour value of the slot index, as the crowded-scale test
    // checks, so slot 5 is Amber while G in major sits in slot 4.
    for (const auto& at : positionsOf(7)) EXPECT_EQ(marks().at(at).colour, NoteColour::Amber);
    screen.viewButtonSelected(4);
    // The ♭5 (pitch class 6) takes slot 4 and so its Alternate colour.
    for (const auto& at : positionsOf(6)) EXPECT_EQ(marks().at(at).colour, NoteColour::Alternate);
}

// Scales of eight or more elements crowd the slots: whatever a slot's button names is what it
// shows, in its colour.
TEST_F(NoteFinderTest, EachButtonShowsTheNoteItNamesEvenInCrowdedScales) {
    hub().settings().setAdvanced(true);
    for (const char* type : {"Bebop Major", "Chromatic", "Diminished Half Whole", "Altered"}) {
        hub().setScaleType(type);
        screen.updateNotes();
        const auto state = screen.noteFinderState();
        for (int j = 0; j < 7; ++j) {
            // Disabled slots have no button to press and are skipped.
            if (!state.degrees[j].enabled) continue;
            // This slot alone.
            for (int k = 0; k < 7; ++k)
                if (screen.showMap()[k] != (k == j)) screen.viewButtonSelected(k);
            ASSERT_EQ(screen.showMap()[j], true);
            const Marks shown = marks();
            ASSERT_FALSE(shown.empty()) << type << " slot " << j;
            for (const auto& [at, mark] : shown) {
                EXPECT_EQ(mark.title, state.degrees[j].title) << type << " slot " << j;
                EXPECT_EQ(mark.colour, static_cast<NoteColour>(j)) << type << " slot " << j;
            }
        }
    }
}

TEST_F(NoteFinderTest, ShowAllThenHideAllKeepsTheRootAsItWas) {
    screen.allViewButtonSelected();
    EXPECT_EQ(shownPitchClasses(), (std::set<int>{0, 2, 4, 5, 7, 9, 11}));
    EXPECT_EQ(screen.noteFinderState().allTitle, "HIDE ALL");
    screen.allViewButtonSelected();
    EXPECT_EQ(shownPitchClasses(), std::set<int>{0});
    EXPECT_EQ(screen.noteFinderState().allTitle, "SHOW ALL");

    // Root switched off while everything shows: hiding all leaves it off.
    screen.allViewButtonSelected();
    // Switching the root off while all are shown means the later hide-all has no root to restore.
    screen.viewButtonSelected(0);
    screen.allViewButtonSelected();
    EXPECT_TRUE(shownPitchClasses().empty());
}

TEST_F(NoteFinderTest, DegreesAreShownWhereTheNamesWereInTheSameColours) {
    hub().setScaleType("Minor");
    screen.updateNotes();
    screen.allViewButtonSelected();
    const Marks names = marks();
    // A known menu item returns true and flips the interval setting; an unknown one returns false,
    // as checked at the end.
    EXPECT_TRUE(screen.processMenuItem("Show Notes/Position"));
    EXPECT_TRUE(hub().settings().showNoteFinderInterval());
    EXPECT_FALSE(screen.noteFinderState().noteNamesHighlighted);
    const Marks degrees = marks();
    ASSERT_EQ(names.size(), degrees.size());
    const std::map<std::string, std::string> degreeOf{
        {"C", "1"}, {"D", "2"}, {"E♭", "♭3"}, {"F", "4"}, {"G", "5"}, {"A♭", "♭6"}, {"B♭", "♭7"}};
    for (const auto& [at, mark] : names) {
        ASSERT_TRUE(degrees.count(at));
        ASSERT_TRUE(degreeOf.count(mark.title)) << mark.title;
        EXPECT_EQ(degrees.at(at), (Mark{degreeOf.at(mark.title), mark.colour}));
    }
    // Switching the display mode back brings the original names and colours back exactly.
    screen.changeNoteDisplayMode();
    EXPECT_EQ(marks(), names);
    EXPECT_FALSE(screen.processMenuItem("No Such Item"));
}

TEST_F(NoteFinderTest, LeavingEmptiesBoardAndGuitarAndComingBackRestoresTheSelection) {
    hub().setFretlightEnabled(true);
    screen.coreButtonSelected();
    screen.viewButtonSelected(3);
    auto& guitar = hub().fretlight();
    for (const auto& [at, mark] : marks())
        if (at.second <= LightFrame::kHighestFret) {
            EXPECT_TRUE(guitar.isLit(at.first, at.second));
        }
    const Marks before = marks();

    screen.viewWillDisappear();
    // Leaving stores the selection as a bit map: slots 0, 2, 3 and 4 give 1 + 4 + 8 + 16 = 29.
    EXPECT_EQ(hub().noteFinderMap(), 1 + 4 + 8 + 16);
    EXPECT_TRUE(marks().empty());
    EXPECT_FALSE(rig.view.guideFret().has_value());
    for (int s = 0; s < 6; ++s)
        for (int f = 0; f <= 22; ++f) EXPECT_FALSE(guitar.isLit(s, f)) << s << "/" << f;
    for (int e = 0; e < 7; ++e) EXPECT_FALSE(NoteFinderNotes::show(e));

    appear();
    // Coming back reads the stored 29 again, the same slots that were on before leaving.
    EXPECT_EQ(screen.showMap(), (std::array<bool, 7>{true, false, true, true, true, false, false}));
    EXPECT_EQ(marks(), before);
}

TEST_F(NoteFinderTest, TheWheelsChooseKeyAndScaleAndALaterChoiceOvertakesAnEarlierOne) {
    using P = ScaleAndKeyOnlyPicker;
    const auto& picker = screen.picker();
    const int keys = picker.count(P::kKey), types = picker.count(P::kScaleType);
    ASSERT_GT(keys, 0);
    ASSERT_GT(types, 0);
    // At rest in their middle band, on the hub's key and scale.
    EXPECT_EQ(picker.entryForRow(picker.selectedRow(P::kKey), P::kKey), "C");
    EXPECT_EQ(picker.entryForRow(picker.selectedRow(P::kScaleType), P::kScaleType), "Major");
    // The wheels repeat their entries, row = index + n * count; at rest the selection sits past
    // the first copy.
    EXPECT_GE(picker.selectedRow(P::kKey), keys);

    // Rows in the fourth and fifth copies are chosen; the later D must win over E.
    screen.processSelectRow(picker.indexOf("E", P::kKey) + 3 * keys, P::kKey);
    screen.processSelectRow(picker.indexOf("D", P::kKey) + 4 * keys, P::kKey);
    screen.processSelectRow(picker.indexOf("Dorian", P::kScaleType), P::kScaleType);
    // After a choice the key wheel is moved back to the same entry in its second copy.
    EXPECT_EQ(picker.selectedRow(P::kKey), picker.indexOf("D", P::kKey) + keys);
    // The key reaches the hub only after the queued lookup returns.
    settle();
    EXPECT_EQ(hub().currentKey(), "D");
    EXPECT_EQ(screen.noteFinderState().keyLabel, "D Dorian");
    EXPECT_EQ(screen.noteFinderState().noteLabel, "1(D)  2(E)  ♭3(F)  4(G)  5(A)  6(B)  ♭7(C)");
    EXPECT_EQ(titles(), (std::vector<std::string>{"D", "E", "F", "G", "A", "B", "C"}));
    // The hub's selected scale is the scale wheel's index for Dorian.
    EXPECT_EQ(hub().currentlySelectedScale(), picker.indexOf("Dorian", P::kScaleType));

    screen.minorButtonPushed();
    settle();
    EXPECT_EQ(hub().scaleType(), "Minor");
    EXPECT_EQ(picker.entryForRow(picker.selectedRow(P::kScaleType), P::kScaleType), "Minor");
    EXPECT_EQ(screen.noteFinderState().degrees[2].degreeLabel, "♭3");
    screen.majorButtonPushed();
    settle();
    EXPECT_EQ(screen.noteFinderState().keyLabel, "D Major");
}

// The buttons and the board write each degree on its own letter in keys the tables spell
// otherwise: F♯ major's 7 is E♯, C♭ major's notes are all flats (F♭ among them).
TEST_F(NoteFinderTest, ButtonsAndBoardWriteEachDegreeOnItsOwnLetter) {
    using Names = std::vector<std::string>;
    // Each key with the seven names its major scale must use, one per letter.
    const std::pair<const char*, Names> cases[] = {
        {"F♯", {"F♯", "G♯", "A♯", "B", "C♯", "D♯", "E♯"}},
        {"C♭", {"C♭", "D♭", "E♭", "F♭", "G♭", "A♭", "B♭"}},
        {"E♭", {"E♭", "F", "G", "A♭", "B♭", "C", "D"}},
    };
    for (const auto& [key, names] : cases) {
        hub().setCurrentKey(key);
        hub().setScaleType("Major");
        screen.updateNotes();
        settle();
        EXPECT_EQ(titles(), names) << key;
        screen.allViewButtonSelected();
        settle();
        const Marks shown = marks();
        ASSERT_FALSE(shown.empty()) << key;
        for (const auto& [at, mark] : shown)
            EXPECT_THAT(names, ::testing::Contains(mark.title)) << key;
    }
}

TEST_F(NoteFinderTest, SwitchingTheFretboardNotesModeKeepsTheDegreesDrawn) {
    screen.coreButtonSelected();
    const Marks before = marks();
    for (int i = 0; i < 3; ++i) {
        // Three selections step the notes mode through its values; the drawn degrees must not
        // change in any of them.
        screen.menuStringItemSelected("Fretboard Notes");
        EXPECT_EQ(marks(), before) << "mode " << hub().showNotesMode();
    }
}

struct NoteFinderPianoTest : NoteFinderTest {
    // Stored map 21 shows slots 0, 2 and 4, so C, E and G on a piano.
    NoteFinderPianoTest() : NoteFinderTest(21, "Piano") {}
};

TEST_F(NoteFinderPianoTest, EveryKeyOfAShownDegreeLightsInItsColour) {
    ASSERT_TRUE(rig.view.pianoMode());
    std::map<int, NoteColour> colourOf{{0, NoteColour::Root},
                                       {4, NoteColour::SelectedFretboardButton},
                                       {7, NoteColour::Alternate}};
    int lit = 0;
    for (const auto& k : rig.view.pianoKeys()) {
        const auto it = colourOf.find(k.key.note % 12);
        if (it == colourOf.end()) {
            EXPECT_FALSE(k.colour.has_value()) << k.key.note;
            continue;
        }
        ASSERT_TRUE(k.colour.has_value()) << k.key.note;
        EXPECT_EQ(*k.colour, it->second);
        ++lit;
    }
    // Three shown pitch classes, each expected on seven keys of the piano view.
    EXPECT_EQ(lit, 3 * 7);
}

}  // namespace
}  // namespace doveded
