// The instrument chooser, the visible-instrument list and the string tuner over a hub of
// their own, without a display.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "choosers/instrument_list_model.h"
#include "choosers/instrument_selection_model.h"
#include "choosers/string_tuner_model.h"
#include "platform/platform.h"
#include "store/doveded_shared_data.h"
#include "support/test_support.h"

namespace doveded {
namespace {

using ::testing::ElementsAre;

// Paths with only the resources folder set, leaving every other folder at its default.
Paths resourcesAt(const std::filesystem::path& folder) {
    Paths paths;
    paths.resources = folder;
    return paths;
}

// A small catalogue: a hidden instrument (no "Visible"), names whose plain order differs from
// their order without case, a piano, and three woods.
const char* kInstruments = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>Lute</key><dict><key>StringNotes</key><array><integer>50</integer></array>
    <key>Strings</key><integer>1</integer><key>Material</key><string>Maple</string></dict>
  <key>Zither</key><dict><key>StringNotes</key><array><integer>60</integer></array>
    <key>Strings</key><integer>1</integer><key>Visible</key><true/>
    <key>FretsToDisplay</key><integer>11</integer><key>InstrumentIcon</key><string>zitherIcon</string>
    <key>Material</key><string>Ebony</string></dict>
  <key>banjolele</key><dict><key>StringNotes</key><array><integer>67</integer></array>
    <key>Strings</key><integer>1</integer><key>Visible</key><string>yes</string>
    <key>FretsToDisplay</key><integer>2</integer></dict>
  <key>Piano</key><dict><key>StringNotes</key><array><integer>40</integer></array>
    <key>Visible</key><true/><key>FretsToDisplay</key><integer>7</integer></dict>
</dict></plist>)";

// The woods in list order: Maple, RoseWood, Ebony.
const char* kMaterials = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>Maple</key><dict><key>Icon</key><string>MapleIcon</string></dict>
  <key>RoseWood</key><dict><key>Icon</key><string>RoseWoodIcon</string></dict>
  <key>Ebony</key><dict><key>Icon</key><string>EbonyIcon</string></dict>
</dict></plist>)";

// Records each delegate call, in order, for both the chooser and the string tuner.
struct Recorder : InstrumentSelectionDelegate, StringTunerDelegate {
    std::vector<std::pair<std::string, int>> selected;
    int cancelled = 0;
    std::vector<bool> tuned;
    void instrumentSelected(const std::string& name, int slot) override {
        selected.emplace_back(name, slot);
    }
    void instrumentSelectionCancelled() override { ++cancelled; }
    void tuneComplete(bool modified) override { tuned.push_back(modified); }
};

class SmallCatalogue : public ::testing::Test {
  protected:
    // Both catalogues are written into the temporary folder before the platform and hub exist, so
    // the hub reads them as its resources.
    SmallCatalogue() {
        testing::writeFile(dir_ / "Instruments.plist", kInstruments);
        testing::writeFile(dir_ / "FretboardMaterials.plist", kMaterials);
        platform_ = std::make_unique<TestPlatform>(resourcesAt(dir_.path()));
        restart();
    }
    // A new hub over the same stored settings, as after a restart of the program.
    void restart() {
        // The old hub is destroyed before the new one is built, so the two never exist together
        // over the same platform.
        hub_.reset();
        hub_ = std::make_unique<DovededSharedData>(*platform_);
    }
    InstrumentCatalogue& catalogue() { return hub_->instrumentCatalogue(); }
    // A chooser for one slot. Its apply callback records the name, reverb and distortion it is
    // given.
    InstrumentSelectionModel chooser(int slot = 1) {
        InstrumentSelectionModel m(catalogue(), slot,
                                   [this](const std::string& name, double r, double d) {
                                       applied_.push_back({name, r, d});
                                   });
        m.setDelegate(&recorder_);
        return m;
    }

    struct Applied {
        std::string name;
        double reverb, distortion;
    };
    testing::TempDir dir_;
    std::unique_ptr<TestPlatform> platform_;
    std::unique_ptr<DovededSharedData> hub_;
    Recorder recorder_;
    std::vector<Applied> applied_;
};

// In byte order capitals sort first, so the visible list is Piano, Zither, banjolele. Stepping
// from Zither goes to banjolele; going back runs Zither, Piano, then wraps to banjolele. The
// "Visible" entry given as the string "yes" still counts as visible.
TEST_F(SmallCatalogue, ChooserStepsThroughVisibleInstrumentsWrappingAtBothEnds) {
    catalogue().setCurrentInstrument("Zither");
    auto m = chooser();
    // Plain string order, and "Lute" has no "Visible": never offered.
    ASSERT_EQ(m.count(), 3u);
    EXPECT_EQ(m.instrumentName(), "Zither");
    EXPECT_EQ(m.displayName(), "ZITHER");
    EXPECT_EQ(m.icon(), "zitherIcon");
    m.nextInstrument();
    EXPECT_EQ(m.instrumentName(), "banjolele") << "after the last comes the first";
    EXPECT_EQ(m.icon(), "guitarIcon") << "a record without an icon shows the default";
    m.previousInstrument();
    m.previousInstrument();
    EXPECT_EQ(m.instrumentName(), "Piano");
    m.previousInstrument();
    EXPECT_EQ(m.instrumentName(), "banjolele") << "before the first comes the last";
    m.previousInstrument();
    EXPECT_EQ(m.instrumentName(), "Zither");
}

// The catalogue keeps a hidden instrument as current, but the chooser cannot show it and opens on
// position 0 instead.
TEST_F(SmallCatalogue, ChooserOnAHiddenInstrumentOpensOnTheFirstVisibleOne) {
    catalogue().setCurrentInstrument("Lute");
    ASSERT_EQ(catalogue().currentInstrument(), "Lute");
    auto m = chooser();
    EXPECT_EQ(m.position(), 0u);
    EXPECT_EQ(m.instrumentName(), "Piano");
}

// For the piano, the sound is forced on and toggling it does nothing. Wood cannot be chosen, and
// the width reads as key width. Its text "09" comes from 16 − 7, where 7 is the piano's
// FretsToDisplay.
TEST_F(SmallCatalogue, PianoForcesItsSoundAndHasNoWoodToChoose) {
    catalogue().setCurrentInstrument("Piano");
    auto m = chooser();
    EXPECT_TRUE(m.pianoSound());
    EXPECT_FALSE(m.pianoSoundEnabled());
    m.togglePianoSound();
    EXPECT_TRUE(m.pianoSound());
    EXPECT_FALSE(m.materialEnabled());
    const std::string wood = m.material();
    m.nextMaterial();
    EXPECT_EQ(m.material(), wood);
    EXPECT_EQ(m.fretWidthLabel(), "KEY WIDTH");
    EXPECT_EQ(m.fretWidthText(), "09");

    // On a non-piano instrument the sound toggle and the wood choice are both enabled again.
    m.nextInstrument();  // Zither
    EXPECT_FALSE(m.pianoSound());
    EXPECT_TRUE(m.pianoSoundEnabled());
    m.togglePianoSound();
    EXPECT_TRUE(m.pianoSound());
    EXPECT_TRUE(m.materialEnabled());
    EXPECT_EQ(m.fretWidthLabel(), "FRET WIDTH");
}

// The width is 16 − FretsToDisplay, held within 0 … 12 and shown with two digits. Twenty presses
// either way stop at the ends of that range.
TEST_F(SmallCatalogue, FretWidthAndWoodStepWithinTheirRanges) {
    catalogue().setCurrentInstrument("Zither");
    auto m = chooser();
    EXPECT_EQ(m.fretWidth(), 5);  // 16 − 11
    EXPECT_EQ(m.fretWidthText(), "05");
    for (int i = 0; i < 20; ++i) m.decreaseFretWidth();
    EXPECT_EQ(m.fretWidth(), 0);
    EXPECT_FALSE(m.canDecreaseFretWidth());
    for (int i = 0; i < 20; ++i) m.increaseFretWidth();
    EXPECT_EQ(m.fretWidth(), 12);
    EXPECT_FALSE(m.canIncreaseFretWidth());
    EXPECT_EQ(m.fretWidthText(), "12");

    // Woods in the list's order; the record's own is shown first.
    EXPECT_EQ(m.material(), "Ebony");
    EXPECT_EQ(m.materialIcon(), "EbonyIcon");
    m.nextMaterial();
    EXPECT_EQ(m.material(), "Maple") << "after the last wood comes the first";
    m.previousMaterial();
    EXPECT_EQ(m.material(), "RoseWood") << "back from the first wood shows the second";
    m.previousMaterial();
    EXPECT_EQ(m.material(), "Maple");

    // A record that shows more frets than the range allows reads as the widest setting.
    m.previousInstrument();
    EXPECT_EQ(m.instrumentName(), "Piano");
    m.previousInstrument();
    EXPECT_EQ(m.instrumentName(), "banjolele");
    EXPECT_EQ(m.fretWidth(), 12);
}

// Slot 2 starts on Piano, and one step forward reaches Zither. A reverb set there is lost after
// stepping away and back. On OK the remaining edits are written. The width goes from 5 to 4, so
// FretsToDisplay is stored as 12. The wood goes from Ebony to Maple. Because the piano sound is
// on, the effective sound becomes Piano.
TEST_F(SmallCatalogue, OkWritesTheShownRecordAppliesTheSoundAndSurvivesARestart) {
    catalogue().setCurrentInstrument2("Piano");
    auto m = chooser(2);
    m.nextInstrument();  // edits of an instrument stepped away from are dropped
    m.setReverb(0.9);
    m.nextInstrument();
    m.previousInstrument();
    EXPECT_EQ(m.reverb(), 0.0);
    ASSERT_EQ(m.instrumentName(), "Zither");
    m.setReverb(0.6);
    m.setDistortion(1.7);  // kept within 0 … 1
    m.togglePianoSound();
    m.decreaseFretWidth();
    m.nextMaterial();
    m.ok();

    // OK closes the chooser and reports the shown name with the chooser's own slot. It applies the
    // sound once, with distortion clamped to 1.0.
    EXPECT_TRUE(m.closed());
    EXPECT_THAT(recorder_.selected, ElementsAre(std::make_pair(std::string("Zither"), 2)));
    ASSERT_EQ(applied_.size(), 1u);
    EXPECT_EQ(applied_[0].name, "Zither");
    EXPECT_DOUBLE_EQ(applied_[0].reverb, 0.6);
    EXPECT_DOUBLE_EQ(applied_[0].distortion, 1.0);

    restart();
    EXPECT_DOUBLE_EQ(catalogue().instrumentReverb("Zither"), 0.6);
    EXPECT_DOUBLE_EQ(catalogue().instrumentDistortion("Zither"), 1.0);
    EXPECT_TRUE(catalogue().instrumentPianoSound("Zither"));
    EXPECT_EQ(catalogue().instrumentFretsToDisplay("Zither"), 12);
    EXPECT_EQ(catalogue().instrumentFretboardMaterial("Zither"), "Maple");
    EXPECT_EQ(catalogue().effectiveSoundIdentifier("Zither"), "Piano");

    // Closed: a second OK or a Cancel does nothing more.
    m.cancel();
    EXPECT_EQ(recorder_.cancelled, 0);
}

// Cancel discards every edit. The OK after it neither selects nor applies anything, and after a
// restart the stored record equals the one before.
TEST_F(SmallCatalogue, CancelChangesNothing) {
    catalogue().setCurrentInstrument("Zither");
    const auto before = catalogue().record("Zither");
    auto m = chooser();
    m.setReverb(0.8);
    m.togglePianoSound();
    m.increaseFretWidth();
    m.nextMaterial();
    m.cancel();
    m.ok();
    EXPECT_EQ(recorder_.cancelled, 1);
    EXPECT_TRUE(recorder_.selected.empty());
    EXPECT_TRUE(applied_.empty());
    restart();
    EXPECT_EQ(catalogue().record("Zither"), before);
}

// The list sorts without case: banjolele, Lute, Piano, Zither. Toggling an index past the end is
// ignored, and flags are written only by OK. After the restart the visible instruments come back
// in byte order, capitals first.
TEST_F(SmallCatalogue, VisibleListSortsWithoutCaseAndOkWritesEveryFlag) {
    InstrumentListModel list(catalogue());
    ASSERT_EQ(list.rows().size(), 4u);
    std::vector<std::pair<std::string, bool>> rows;
    for (const auto& r : list.rows()) rows.emplace_back(r.name, r.visible);
    EXPECT_THAT(rows, ElementsAre(std::make_pair(std::string("banjolele"), true),
                                  std::make_pair(std::string("Lute"), false),
                                  std::make_pair(std::string("Piano"), true),
                                  std::make_pair(std::string("Zither"), true)));
    list.toggle(1);  // show the lute
    list.toggle(3);  // hide the zither
    list.toggle(9);  // no such row
    EXPECT_TRUE(catalogue().instrumentVisible("Zither")) << "nothing is written before OK";
    list.ok();
    EXPECT_TRUE(list.closed());

    restart();
    EXPECT_THAT(catalogue().sortedInstrumentList(), ElementsAre("Lute", "Piano", "banjolele"));
}

// An OK after Cancel writes nothing, so banjolele stays visible.
TEST_F(SmallCatalogue, VisibleListCancelChangesNothing) {
    InstrumentListModel list(catalogue());
    list.toggle(0);
    list.cancel();
    list.ok();
    restart();
    EXPECT_TRUE(catalogue().instrumentVisible("banjolele"));
}

// With no visible instrument the chooser has nothing to show and its display name is empty. Steps
// and width presses change nothing, and OK reports a cancel instead of a selection.
TEST_F(SmallCatalogue, EveryInstrumentHiddenLeavesAChooserThatOnlyCancels) {
    InstrumentListModel list(catalogue());
    for (std::size_t i = 0; i < list.rows().size(); ++i)
        if (list.rows()[i].visible) list.toggle(i);
    EXPECT_EQ(list.visibleCount(), 0u);
    list.ok();

    auto m = chooser();
    EXPECT_FALSE(m.hasInstrument());
    EXPECT_EQ(m.displayName(), "");
    m.nextInstrument();
    m.increaseFretWidth();
    m.ok();
    EXPECT_EQ(recorder_.cancelled, 1);
    EXPECT_TRUE(recorder_.selected.empty());
    EXPECT_TRUE(applied_.empty());
}

// The string tuner on the shipped instruments.
class StringTuner : public ::testing::Test {
  protected:
    // These tests use the instruments shipped with the program, not the small catalogue.
    Paths shipped() {
        Paths paths;
        paths.resources = testing::resourcesFolder();
        return paths;
    }
    // A tuner over the named instrument's model. Every note it sounds is recorded in played_.
    StringTunerModel tuner(const std::string& instrument) {
        InstrumentToolsModel* model = hub_.getInstrumentModel(instrument);
        EXPECT_NE(model, nullptr);
        StringTunerModel t(*model, [this](int note) { played_.push_back(note); });
        t.setDelegate(&recorder_);
        return t;
    }

    // Members are built in declaration order, so the platform exists before the hub that is made
    // over it.
    TestPlatform platform_{shipped()};
    DovededSharedData hub_{platform_};
    Recorder recorder_;
    std::vector<int> played_;
};

// On the electric guitar, string 1 is A at 45. Each case starts from a fresh tuner. Offsets stop
// at ±5: seven presses down stop at −5, which is E at 40, and three up give C at 48. The lower
// text shows only negative offsets and the raise text only positive ones.
TEST_F(StringTuner, RowsRunFromTheHighestIndexDownAndStepWithinFiveSemitones) {
    auto t = tuner("Electric Guitar");
    EXPECT_THAT(t.rowOrder(), ElementsAre(5, 4, 3, 2, 1, 0));
    EXPECT_EQ(t.noteLabel(0), "E");
    EXPECT_EQ(t.noteLabel(1), "A");

    struct Case {
        int steps;  // negative: lower presses
        const char* lowerText;
        const char* raiseText;
        bool canLower, canRaise;
        const char* label;
    };
    const Case cases[] = {
        {0, "", "", true, true, "A"},     {-2, "-2", "", true, true, "G"},
        {-5, "-5", "", false, true, "E"}, {-7, "-5", "", false, true, "E"},
        {3, "", "+3", true, true, "C"},   {5, "", "+5", true, false, "D"},
        {8, "", "+5", true, false, "D"},
    };
    for (const auto& c : cases) {
        auto fresh = tuner("Electric Guitar");
        for (int i = 0; i < (c.steps < 0 ? -c.steps : c.steps); ++i)
            c.steps < 0 ? fresh.lower(1) : fresh.raise(1);
        SCOPED_TRACE(c.steps);
        EXPECT_EQ(fresh.lowerText(1), c.lowerText);
        EXPECT_EQ(fresh.raiseText(1), c.raiseText);
        EXPECT_EQ(fresh.canLower(1), c.canLower);
        EXPECT_EQ(fresh.canRaise(1), c.canRaise);
        EXPECT_EQ(fresh.noteLabel(1), c.label);
        EXPECT_EQ(fresh.soundingNote(1), 45 + std::clamp(c.steps, -5, 5));
    }
    // A string the instrument does not have reads nothing and changes nothing.
    t.raise(6);
    EXPECT_EQ(t.offset(6), 0);
    EXPECT_EQ(t.noteLabel(6), "");
}

// String 0 starts at 40, so two presses down sound 39 and then 38. OK stores −2 and reports true.
// The next tuner shows that −2. Its reset clears only the working offsets, and the OK after it
// reports false and puts the string back at 40.
TEST_F(StringTuner, OkWritesTheOffsetsAndTheNextTunerShowsThem) {
    InstrumentToolsModel& model = *hub_.getInstrumentModel("Electric Guitar");
    const auto hashBefore = model.stringNoteModifierHash();
    auto t = tuner("Electric Guitar");
    t.lower(0);
    t.lower(0);
    EXPECT_THAT(played_, ElementsAre(39, 38)) << "each step sounds the string's new note";
    EXPECT_EQ(model.stringNoteModifierForString(0), 0) << "nothing applied before OK";
    t.ok();
    EXPECT_THAT(recorder_.tuned, ElementsAre(true));
    EXPECT_EQ(model.actualStringReferenceNote(0), 38);
    EXPECT_NE(model.stringNoteModifierHash(), hashBefore);

    auto again = tuner("Electric Guitar");
    EXPECT_EQ(again.lowerText(0), "-2");
    EXPECT_EQ(again.noteLabel(0), "D");
    again.reset();
    EXPECT_EQ(again.lowerText(0), "");
    EXPECT_EQ(model.stringNoteModifierForString(0), -2) << "reset applies nothing by itself";
    again.ok();
    EXPECT_THAT(recorder_.tuned, ElementsAre(true, false));
    EXPECT_EQ(model.actualStringReferenceNote(0), 40);
}

// The bass has four strings, so only the first four offsets are kept and each is clamped: 9
// becomes 5 and −9 becomes −5. A shorter list sets the strings it does not cover to 0.
TEST_F(StringTuner, ANamedTuningBecomesTheWorkingOffsetsWithinTheStringsAndTheRange) {
    auto t = tuner("Bass Guitar");
    t.applyOffsets({-2, 9, -9, 0, 3, 3});  // two offsets too many, two out of range
    EXPECT_EQ(t.workingOffsets(), (std::vector<int>{-2, 5, -5, 0}));
    EXPECT_EQ(t.noteLabel(0), "D");
    EXPECT_EQ(t.lowerText(0), "-2");
    EXPECT_FALSE(t.canRaise(1));
    t.applyOffsets({1});
    EXPECT_EQ(t.workingOffsets(), (std::vector<int>{1, 0, 0, 0}));
    EXPECT_EQ(hub_.getInstrumentModel("Bass Guitar")->stringNoteModifierForString(0), 0)
        << "applied only by OK";
    t.ok();
    EXPECT_EQ(hub_.getInstrumentModel("Bass Guitar")->stringNoteModifierForString(0), 1);
}

// An offset of +1 already stored on string 3 shows as "+1". Cancel after reset and raise leaves
// both strings as stored, and the later OK reports nothing.
TEST_F(StringTuner, CancelLeavesTheTuning) {
    InstrumentToolsModel& model = *hub_.getInstrumentModel("Bass Guitar");
    model.setStringNoteModifierForString(3, 1);
    auto t = tuner("Bass Guitar");
    EXPECT_EQ(t.raiseText(3), "+1");
    t.reset();
    t.raise(0);
    t.cancel();
    t.ok();
    EXPECT_TRUE(recorder_.tuned.empty());
    EXPECT_EQ(model.stringNoteModifierForString(3), 1);
    EXPECT_EQ(model.stringNoteModifierForString(0), 0);
}

// In low G mode string 0 of the ukulele is still named G but sounds 55. Raising it sounds 56.
TEST_F(StringTuner, LowGUkuleleNamesAndSoundsItsFirstStringAnOctaveDown) {
    hub_.settings().setLowGMode(true);
    auto t = tuner("Ukulele");
    EXPECT_THAT(t.rowOrder(), ElementsAre(3, 2, 1, 0));
    EXPECT_EQ(t.noteLabel(0), "G");
    EXPECT_EQ(t.soundingNote(0), 55);
    t.raise(0);
    EXPECT_THAT(played_, ElementsAre(56));
}

}  // namespace
}  // namespace doveded
