// The key chooser and the scale reference table over a small, fully known theory vocabulary.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "choosers/key_chooser_model.h"
#include "choosers/scale_reference_model.h"
#include "theory/key_theory_fixture.h"

namespace doveded {
namespace {

using Texts = std::vector<std::string>;
using testing::SmallTheory;

// ---------------------------------------------------------------- key chooser

struct RecordingDelegate : KeyChooserDelegate {
    // Records each key change in order and counts cancels, so a test can check what a chooser
    // reported and how often.
    void keyChange(const std::string& k) override { changes.push_back(k); }
    void keyChangeCancelled() override { ++cancels; }
    Texts changes;
    int cancels = 0;
};

TEST(KeyChooserModel, StepsThroughTheNamesWrappingAtBothEnds) {
    SmallTheory t;
    KeyChooserModel chooser(t.resources->noteNamesAll());
    chooser.setChordType("Minor");
    chooser.setKey("C");
    // C is the first name in the small theory's list, so stepping back from it wraps round to the
    // last name, B.
    chooser.back();
    EXPECT_EQ(chooser.currentName(), "B");
    // The label is the current name, a newline, then the chord type in capitals.
    EXPECT_EQ(chooser.label(), "B\nMINOR");
    chooser.forward();
    chooser.forward();
    // Two steps forward from B pass C and land on C♯, so C♯ follows C in this list.
    EXPECT_EQ(chooser.label(), "C♯\nMINOR");
    chooser.setKey("B");
    chooser.forward();
    EXPECT_EQ(chooser.currentName(), "C");
    // A name that is not in the list leaves the current name as it was.
    chooser.setKey("Nonesuch");
    EXPECT_EQ(chooser.currentName(), "C");
    EXPECT_EQ(chooser.title(), "KEY SELECTION");
}

TEST(KeyChooserModel, OkAndCancelReachTheDelegate) {
    RecordingDelegate delegate;
    KeyChooserModel chooser({"C", "D♭", "D"});
    // Before any chord type is set, the label shows MAJOR.
    EXPECT_EQ(chooser.label(), "C\nMAJOR");
    chooser.setDelegate(&delegate);
    chooser.setKey("D♭");
    // ok hands the current key to the delegate once and closes the chooser.
    chooser.ok();
    EXPECT_EQ(delegate.changes, (Texts{"D♭"}));
    EXPECT_TRUE(chooser.closed());
    KeyChooserModel other({"C"});
    other.setDelegate(&delegate);
    // cancel only counts a cancel; the single change recorded earlier stays the only one.
    other.cancel();
    EXPECT_EQ(delegate.cancels, 1);
    EXPECT_EQ(delegate.changes.size(), 1u);

    // An empty name list can be stepped in both directions, and its current name is the empty
    // string.
    KeyChooserModel empty({});
    empty.forward();
    empty.back();
    EXPECT_EQ(empty.currentName(), "");
}

// ---------------------------------------------------------------- scale reference table

Texts rowTexts(const ScaleReferenceModel::Row& row) {
    // Collects each cell's text in order, so a whole row can be compared with one expected list.
    Texts out;
    for (const auto& c : row.cells) out.push_back(c.text);
    return out;
}

TEST(ScaleReferenceModel, ShowsTheCurrentScaleInTheCurrentKey) {
    SmallTheory t("D", "Major");
    t.keyState.setScaleType("Minor");  // D minor: a flat key
    const auto model = ScaleReferenceModel::fromCurrentKey(*t.resources, t.keyState);
    // The scale array holds semitone offsets from the root: 0, 2, 3, 5, 7, 8, 10 for D minor.
    EXPECT_EQ(model.currentScaleArray(), (std::vector<int>{0, 2, 3, 5, 7, 8, 10}));
    const auto sections = model.sections();
    ASSERT_EQ(sections.size(), 2u);
    const auto& current = sections[0];
    EXPECT_EQ(current.title, "Scale Reference for D Minor");
    ASSERT_EQ(current.rows.size(), 2u);
    EXPECT_EQ(current.rows[0].header, "Name:");
    // The Name row labels all twelve semitones, written with flats here because D minor is a flat
    // key.
    EXPECT_EQ(rowTexts(current.rows[0]),
              (Texts{"R", "♭2", "2", "♭3", "3", "4", "♭5", "5", "♭6", "6", "♭7", "7"}));
    EXPECT_EQ(current.rows[1].header, "Notes:");
    // The Notes row puts each scale note under its offset and leaves the other cells empty; for
    // example, offset 8 from D is B♭.
    EXPECT_EQ(rowTexts(current.rows[1]),
              (Texts{"D", "", "E", "F", "", "G", "", "A", "B♭", "", "C", ""}));
    // Empty cells are greyed and scale cells are not.
    EXPECT_TRUE(current.rows[1].cells[1].greyed);
    EXPECT_FALSE(current.rows[1].cells[2].greyed);

    // A sharp key takes the sharp interval labels.
    t.keyState.setCurrentKey("E");
    t.keyState.setScaleType("Major");
    const auto sharp = ScaleReferenceModel::fromCurrentKey(*t.resources, t.keyState).sections();
    // In E major, semitone 1 reads ♯1 instead of ♭2, and offset 4 from E is G♯.
    EXPECT_EQ(sharp[0].rows[0].cells[1].text, "♯1");
    EXPECT_EQ(sharp[0].rows[1].cells[4].text, "G♯");

    // The notes are the scale's own, one letter per degree: F♯ major's seventh is E♯, and
    // C♭ major (not in the small name lists) is written from C♭.
    t.keyState.setCurrentKey("F♯");
    EXPECT_EQ(rowTexts(ScaleReferenceModel::fromCurrentKey(*t.resources, t.keyState)
                           .sections()[0]
                           .rows[1]),
              (Texts{"F♯", "", "G♯", "", "A♯", "B", "", "C♯", "", "D♯", "", "E♯"}));
    t.keyState.setCurrentKey("C♭");
    EXPECT_EQ(rowTexts(ScaleReferenceModel::fromCurrentKey(*t.resources, t.keyState)
                           .sections()[0]
                           .rows[1]),
              (Texts{"C♭", "", "D♭", "", "E♭", "F♭", "", "G♭", "", "A♭", "", "B♭"}));
}

TEST(ScaleReferenceModel, GenericTableListsIntervalsDegreesAndEveryRoot) {
    SmallTheory t;
    const auto sections = ScaleReferenceModel::fromCurrentKey(*t.resources, t.keyState).sections();
    const auto& generic = sections[1];
    EXPECT_EQ(generic.title, "Generic Scale/Interval Reference Table");
    // There are 15 rows: semitone numbers, interval names and scale degrees, then one row for each
    // of the twelve roots.
    ASSERT_EQ(generic.rows.size(), 15u);
    EXPECT_EQ(rowTexts(generic.rows[0]),
              (Texts{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"}));
    EXPECT_EQ(generic.rows[1].cells[7].text, "Perfect 5th");
    EXPECT_EQ(rowTexts(generic.rows[2]),
              (Texts{"1", "", "2/9", "", "3", "4/11", "", "5", "", "6/13", "", "7"}));
    // The root rows start at A and rise by semitone, so C is the fourth root row; offset 4 from C
    // is E.
    EXPECT_EQ(generic.rows[3].header, "A");
    EXPECT_EQ(generic.rows[3].cells[1].text, "A♯/B♭");
    EXPECT_EQ(generic.rows[6].header, "C");
    EXPECT_EQ(generic.rows[6].cells[4].text, "E");
    EXPECT_EQ(generic.rows[14].header, "G♯/A♭");
    // G♯/A♭ is the last root, and its offset 11 wraps round to G.
    EXPECT_EQ(generic.rows[14].cells[11].text, "G");
    // Semitones outside the major scale are faint in the root rows only.
    EXPECT_TRUE(generic.rows[6].cells[1].halfOpacity);
    EXPECT_FALSE(generic.rows[6].cells[2].halfOpacity);
    EXPECT_FALSE(generic.rows[0].cells[1].halfOpacity);
}

}  // namespace
}  // namespace doveded
