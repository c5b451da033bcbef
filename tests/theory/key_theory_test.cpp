#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "key_theory_fixture.h"
#include "theory/key_chooser_model.h"
#include "theory/scale_reference_model.h"

namespace doveded {
namespace {

using Texts = std::vector<std::string>;
using testing::SmallTheory;

TEST(KeyTheory, NotesOfMajorKeyAreSpelledForTheKey) {
    SmallTheory t;
    EXPECT_EQ(t.theory->notesOfMajorKey("F"), (Texts{"F", "G", "A", "B♭", "C", "D", "E"}));
    t.keyState.setCurrentKey("D");  // a sharp key spells the raised degrees with sharps
    EXPECT_EQ(t.theory->notesOfMajorKey("D"), (Texts{"D", "E", "F♯", "G", "A", "B", "C♯"}));
    EXPECT_TRUE(t.theory->notesOfMajorKey("H").empty());
}

TEST(KeyTheory, ScaleNotesCarryTheirLabelsAndFallBackToMajor) {
    SmallTheory t;
    EXPECT_EQ(t.theory->scaleNotesOfKey("C", "Minor"),
              (Texts{"1(C)", "2(D)", "♭3(E♭)", "4(F)", "5(G)", "♭6(A♭)", "♭7(B♭)"}));
    // Advanced scale types are found even with the advanced switch off.
    EXPECT_EQ(t.theory->scaleDefinitionForKey("C", "Whole Tone")->name(), "Whole Tone");
    EXPECT_EQ(t.theory->scaleDefinitionForKey("C", "No Such Scale")->name(), "Major");
    EXPECT_EQ(t.theory->scaleNotesOfKey("A", "No Such Scale").front(), "1(A)");
}

TEST(KeyTheory, ChordOfScaleFollowsTheMajorAndMinorPatterns) {
    SmallTheory t;
    struct Case {
        const char* scale;
        int degree;
        int mode;
        int key;
        const char* chord;
    };
    const Case cases[] = {
        {"Major", 1, 0, 0, "C "},
        {"Major", 2, 0, 0, "Dm "},
        {"Major", 3, 0, 0, "Em "},
        {"Major", 4, 0, 0, "F "},
        {"Major", 5, 0, 0, "G "},
        {"Major", 6, 0, 0, "Am "},
        {"Major", 7, 0, 0, "Bo "},
        {"Major", -7, 0, 0, "B♭ "},
        {"Major", -3, 0, 0, "E♭ "},
        {"Major", 0, 0, 0, "_ "},
        {"Major", 1, 1, 0, "D "},
        {"Major", 5, 0, 7, "D "},
        {"Dorian", 1, 0, 2, "Dm "},
        {"Dorian", 2, 0, 2, "Eo "},
        {"Dorian", 3, 0, 2, "F "},
        {"Dorian", 7, 0, 2, "C "},
        {"Minor", 4, 0, 9, "Dm "},
        // Degrees the scale lacks, and modes outside the major scale, name no chord.
        {"Major Pentatonic", 6, 0, 0, "_ "},
        {"Major", 8, 0, 0, "_ "},
        {"Major", 1, 7, 0, "_ "},
        {"Unknown", 1, 0, 0, "_ "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.scale) + " " + std::to_string(c.degree));
        EXPECT_EQ(t.theory->chordOfScale(c.scale, c.degree, c.mode, c.key), c.chord);
    }
    EXPECT_EQ(t.theory->noteOfScale("Major", 2, 0, 0), "D");
}

TEST(KeyTheory, ChordPatternsJoinFourChordsPerRecord) {
    SmallTheory t;
    // The suffixes keep their own trailing spaces, so words are two spaces apart; the trailing
    // integer of the second file makes no record.
    EXPECT_EQ(t.theory->chordPattern("G", "Major"), (Texts{"G  D  Em  C ", "G  C  F  _ "}));
    EXPECT_EQ(t.theory->chordProgressionArrayForScale(9, "Minor").front(), "Am  Em  F  Dm ");
    EXPECT_EQ(t.theory->chordProgressionArrayForScale(0).front(), "C  G  Am  F ");
    EXPECT_TRUE(t.theory->chordPattern("H", "Major").empty());
}

TEST(KeyTheory, FollowUpChordsInMajor) {
    SmallTheory t;
    // On the key: row 0 of "Follow Major", then the alternates through "Follow Major" too:
    // the borrowed F Major equals the first suggestion and is left out, G Major is already
    // there and leaves an empty text, C Major is new.
    EXPECT_EQ(t.theory->nextLogicalChordsOfScale("Major", 0, 0),
              (Texts{"F Major", "G Major", "A Minor", "", "C Major"}));
    EXPECT_EQ(t.theory->nextLogicalChordsOfScale("Major", 0, 0, true),
              (Texts{"F Major 7", "G 7", "A Minor 7", "", "C Major 7"}));
    // A root outside the scale: row 6 and "Follow Alternate Major". G Major is already there
    // (an empty text takes its place), C Major is the first suggestion (left out).
    EXPECT_EQ(t.theory->nextLogicalChordsOfScale("Major", 0, 1),
              (Texts{"C Major", "G Major", "B♭ Major", "", "F Minor", "F Major"}));
    // The key is relative: the same question in D (a sharp key for spelling the roots).
    t.keyState.setCurrentKey("D");
    EXPECT_EQ(t.theory->nextLogicalChordsOfScale("Major", 2, 9),
              (Texts{"D Major", "B Minor", "C Major"}));
}

TEST(KeyTheory, FollowUpChordsInMinorPickRowsFromTheScalePosition) {
    SmallTheory t("A", "Minor");
    t.keyState.setScaleType("Minor");
    const int a = 9;
    // E (position 4) keeps its row; F (position 5) uses row 5; G, the last position, row 6.
    EXPECT_EQ(t.theory->nextLogicalChordsOfScale("Minor", a, 4), (Texts{"A Minor", "E Major"}));
    EXPECT_EQ(t.theory->nextLogicalChordsOfScale("Minor", a, 5),
              (Texts{"B Diminished", "G Major"}));
    EXPECT_EQ(t.theory->nextLogicalChordsOfScale("Minor", a, 7),
              (Texts{"C Major", "E Major", "G Major"}));
    // Any scale type naming "Minor" takes the minor lists; its own entry gives the chords.
    EXPECT_TRUE(t.theory->nextLogicalChordsOfScale("Harmonic Minor", a, 4) == (Texts{"E Major"}));
}

TEST(KeyTheory, FollowUpChordsWithoutTheProgressionsFileAreEmpty) {
    SmallTheory t;
    std::filesystem::remove(t.dir / "Progressions.plist");
    EXPECT_TRUE(t.theory->nextLogicalChordsOfScale("Major", 0, 0).empty());
}

TEST(KeyTheory, SelectedNoteTextListsEachNameOnce) {
    SmallTheory t;
    EXPECT_EQ(t.theory->selectedNoteText(std::vector<int>{40, 52, 47, -1}), " E   B  ");
    // Pitch class 6 reads the other list: G♭ in flat keys, F♯ in sharp ones.
    EXPECT_EQ(t.theory->selectedNoteText(std::vector<int>{61, 66}), " D♭   G♭  ");
    EXPECT_EQ(t.theory->selectedNoteText(std::vector<int>{-1, -99}), "");
    t.keyState.setCurrentKey("E");
    EXPECT_EQ(t.theory->selectedNoteText(std::vector<int>{61, 66}), " C♯   F♯  ");
}

TEST(KeyTheory, ChordDetailStringSpellsEachElement) {
    SmallTheory t;
    EXPECT_EQ(t.theory->chordDetailString("C", "Minor"), "  1(C)    ♭3(E♭)    5(G)  ");
    // The key given decides the pitches, the current key the spelling.
    EXPECT_EQ(t.theory->chordDetailString("D", "Major"), "  1(D)    3(G♭)    5(A)  ");
    t.keyState.setCurrentKey("D");
    EXPECT_EQ(t.theory->chordDetailString("D", "Add 9"), "  1(D)    3(F♯)    5(A)    9(E)  ");
    EXPECT_EQ(t.theory->chordDetailString("C", "Nonesuch"), "");
    EXPECT_EQ(t.theory->chordDetailString("C", "m"), "");  // no resolving of abbreviations
    EXPECT_EQ(t.theory->chordDetailString("H", "Major"), "");
}

// ---------------------------------------------------------------- key chooser

struct RecordingDelegate : KeyChooserDelegate {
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
    chooser.back();
    EXPECT_EQ(chooser.currentName(), "B");
    EXPECT_EQ(chooser.label(), "B\nMINOR");
    chooser.forward();
    chooser.forward();
    EXPECT_EQ(chooser.label(), "C♯\nMINOR");
    chooser.setKey("B");
    chooser.forward();
    EXPECT_EQ(chooser.currentName(), "C");
    chooser.setKey("Nonesuch");
    EXPECT_EQ(chooser.currentName(), "C");
    EXPECT_EQ(chooser.title(), "KEY SELECTION");
}

TEST(KeyChooserModel, OkAndCancelReachTheDelegate) {
    RecordingDelegate delegate;
    KeyChooserModel chooser({"C", "D♭", "D"});
    EXPECT_EQ(chooser.label(), "C\nMAJOR");
    chooser.setDelegate(&delegate);
    chooser.setKey("D♭");
    chooser.ok();
    EXPECT_EQ(delegate.changes, (Texts{"D♭"}));
    EXPECT_TRUE(chooser.closed());
    KeyChooserModel other({"C"});
    other.setDelegate(&delegate);
    other.cancel();
    EXPECT_EQ(delegate.cancels, 1);
    EXPECT_EQ(delegate.changes.size(), 1u);

    KeyChooserModel empty({});
    empty.forward();
    empty.back();
    EXPECT_EQ(empty.currentName(), "");
}

// ---------------------------------------------------------------- scale reference table

Texts rowTexts(const ScaleReferenceModel::Row& row) {
    Texts out;
    for (const auto& c : row.cells) out.push_back(c.text);
    return out;
}

TEST(ScaleReferenceModel, ShowsTheCurrentScaleInTheCurrentKey) {
    SmallTheory t("D", "Major");
    t.keyState.setScaleType("Minor");  // D minor: a flat key
    const auto model = ScaleReferenceModel::fromCurrentKey(*t.resources, t.keyState);
    EXPECT_EQ(model.currentScaleArray(), (std::vector<int>{0, 2, 3, 5, 7, 8, 10}));
    const auto sections = model.sections();
    ASSERT_EQ(sections.size(), 2u);
    const auto& current = sections[0];
    EXPECT_EQ(current.title, "Scale Reference for D Minor");
    ASSERT_EQ(current.rows.size(), 2u);
    EXPECT_EQ(current.rows[0].header, "Name:");
    EXPECT_EQ(rowTexts(current.rows[0]),
              (Texts{"R", "♭2", "2", "♭3", "3", "4", "♭5", "5", "♭6", "6", "♭7", "7"}));
    EXPECT_EQ(current.rows[1].header, "Notes:");
    EXPECT_EQ(rowTexts(current.rows[1]),
              (Texts{"D", "", "E", "F", "", "G", "", "A", "B♭", "", "C", ""}));
    EXPECT_TRUE(current.rows[1].cells[1].greyed);
    EXPECT_FALSE(current.rows[1].cells[2].greyed);

    // A sharp key takes the sharp interval labels.
    t.keyState.setCurrentKey("E");
    t.keyState.setScaleType("Major");
    const auto sharp = ScaleReferenceModel::fromCurrentKey(*t.resources, t.keyState).sections();
    EXPECT_EQ(sharp[0].rows[0].cells[1].text, "♯1");
    EXPECT_EQ(sharp[0].rows[1].cells[4].text, "G♯");
}

TEST(ScaleReferenceModel, GenericTableListsIntervalsDegreesAndEveryRoot) {
    SmallTheory t;
    const auto sections = ScaleReferenceModel::fromCurrentKey(*t.resources, t.keyState).sections();
    const auto& generic = sections[1];
    EXPECT_EQ(generic.title, "Generic Scale/Interval Reference Table");
    ASSERT_EQ(generic.rows.size(), 15u);
    EXPECT_EQ(rowTexts(generic.rows[0]),
              (Texts{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"}));
    EXPECT_EQ(generic.rows[1].cells[7].text, "Perfect 5th");
    EXPECT_EQ(rowTexts(generic.rows[2]),
              (Texts{"1", "", "2/9", "", "3", "4/11", "", "5", "", "6/13", "", "7"}));
    EXPECT_EQ(generic.rows[3].header, "A");
    EXPECT_EQ(generic.rows[3].cells[1].text, "A♯/B♭");
    EXPECT_EQ(generic.rows[6].header, "C");
    EXPECT_EQ(generic.rows[6].cells[4].text, "E");
    EXPECT_EQ(generic.rows[14].header, "G♯/A♭");
    EXPECT_EQ(generic.rows[14].cells[11].text, "G");
    // Semitones outside the major scale are faint in the root rows only.
    EXPECT_TRUE(generic.rows[6].cells[1].halfOpacity);
    EXPECT_FALSE(generic.rows[6].cells[2].halfOpacity);
    EXPECT_FALSE(generic.rows[0].cells[1].halfOpacity);
}

}  // namespace
}  // namespace doveded
