#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "key_theory_fixture.h"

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
    // Named as members of the key: in C a lowered second and a raised fourth.
    EXPECT_EQ(t.theory->selectedNoteText(std::vector<int>{61, 66}), " D♭   F♯  ");
    EXPECT_EQ(t.theory->selectedNoteText(std::vector<int>{-1, -99}), "");
    t.keyState.setCurrentKey("E");
    EXPECT_EQ(t.theory->selectedNoteText(std::vector<int>{61, 66}), " C♯   F♯  ");
}

TEST(KeyTheory, ChordDetailStringSpellsEachElement) {
    SmallTheory t;
    EXPECT_EQ(t.theory->chordDetailString("C", "Minor"), "  1(C)    ♭3(E♭)    5(G)  ");
    // The root given writes the chord, whatever the current key.
    EXPECT_EQ(t.theory->chordDetailString("D", "Major"), "  1(D)    3(F♯)    5(A)  ");
    EXPECT_EQ(t.theory->chordDetailString("G♭", "Major"), "  1(G♭)    3(B♭)    5(D♭)  ");
    EXPECT_EQ(t.theory->chordDetailString("F♯", "Major"), "  1(F♯)    3(A♯)    5(C♯)  ");
    t.keyState.setCurrentKey("D");
    EXPECT_EQ(t.theory->chordDetailString("D", "Add 9"), "  1(D)    3(F♯)    5(A)    9(E)  ");
    EXPECT_EQ(t.theory->chordDetailString("C", "Nonesuch"), "");
    EXPECT_EQ(t.theory->chordDetailString("C", "m"), "");  // no resolving of abbreviations
    EXPECT_EQ(t.theory->chordDetailString("H", "Major"), "");
}

}  // namespace
}  // namespace doveded
