/*
 * Tests the helpers that map notes onto the piano keyboard and the fretboard. They cover the fixed
 * seven-octave key list, the keys lit by a fingering or scale layout, the positions of the degrees
 * the note finder shows, and the key-display positions under a capo or on a banjo.
 */
#include "instrument/fretboard_note_map.h"

#include <gtest/gtest.h>

#include "instrument_fixture.h"
#include "theory/note_finder_notes.h"

namespace doveded {
namespace {

TEST(Keyboard, SevenOctavesOfKeys) {
    const auto keys = pianoKeys();
    // Seven octaves of 12 keys each give 84, running from note 24 to note 107; five black keys per
    // octave give 35.
    ASSERT_EQ(keys.size(), 84u);
    EXPECT_EQ(keys.front().note, 24);
    EXPECT_EQ(keys.front().octave, 1);
    EXPECT_EQ(keys.back().note, 107);
    EXPECT_EQ(std::count_if(keys.begin(), keys.end(), [](const PianoKey& k) { return k.black; }),
              35);
    EXPECT_TRUE(isBlackKey(61));
    EXPECT_FALSE(isBlackKey(64));
    // Pitch class 4 falls once in each octave: 28, then every 12 up to 100, for seven keys.
    EXPECT_EQ(keyboardNotesForPitchClass(4), (std::vector<int>{28, 40, 52, 64, 76, 88, 100}));
}

TEST(Keyboard, FingeringsAndLayoutsLightTheirNotes) {
    testing::InstrumentWorld w;
    auto& piano = w.model("Piano");
    const auto notes = w.catalogue.instrumentStringNotes("Piano");
    const auto c = piano.chordsForNote(0, "Major", 0, 6)->front();  // x 3 2 0 1 0
    // The first string is muted in x 3 2 0 1 0, so only the five played strings light keys, each
    // at its string note plus its fret.
    EXPECT_EQ(keyboardNotesForFingering(c, notes), (std::vector<int>{48, 52, 55, 60, 64}));
    const auto layout = piano.scalesForScaleType(0, "Major", 0, 6).front();
    for (int note : keyboardNotesForScale(layout, notes))
        EXPECT_TRUE(std::set<int>({0, 2, 4, 5, 7, 9, 11}).contains(note % 12)) << note;
}

TEST(NoteFinder, ShownDegreesOnEveryString) {
    testing::InstrumentWorld w;
    // Resets the shown degrees so that only degree 0 is shown.
    NoteFinderNotes::resetForTesting();  // only degree 0 shown
    const NoteFinderNotes notes(9, w.theory.getScaleDefinition("Major"));
    const auto positions = noteFinderPositions(w.model("Electric Guitar"), notes);
    std::vector<std::pair<int, int>> got;
    for (const auto& p : positions) got.emplace_back(p.string, p.fret);
    // Root 9 with only its first degree shown gives two positions per string, 12 frets apart, for
    // example string 0 at frets 5 and 17.
    EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{0, 5},
                                                     {0, 17},
                                                     {1, 0},
                                                     {1, 12},
                                                     {2, 7},
                                                     {2, 19},
                                                     {3, 2},
                                                     {3, 14},
                                                     {4, 10},
                                                     {4, 22},
                                                     {5, 5},
                                                     {5, 17}}));
    // The banjo's short string has nothing below its fifth fret.
    for (const auto& p : noteFinderPositions(w.model("Banjo"), notes)) {
        // String 0 is the banjo's short string; no position lies below its fifth fret.
        if (p.string == 0) {
            EXPECT_GE(p.fret, 5);
        }
    }
}

TEST(KeyDisplay, CapoAndBanjoHidePositions) {
    testing::InstrumentWorld w;
    const auto major = w.theory.getChordTypeDefinition("Major");
    // With a capo at 4, no fret below 4 is listed on any string.
    const auto shown = keyDisplayPositions(w.model("Electric Guitar"), 0, *major, 4, false);
    for (const auto& string : shown)
        for (int f : string) EXPECT_GE(f, 4);
    EXPECT_EQ(shown[1].front(), 7);  // E on the A string, the first C-major tone from fret 4
    // On the banjo with no capo, the short string's first listed position is its fifth fret, while
    // the next string starts at its open string.
    const auto all = keyDisplayPositions(w.model("Banjo"), 0, *major, 0, true);
    EXPECT_EQ(all[0].front(), 5);
    EXPECT_EQ(all[1].front(), 0);
}

}  // namespace
}  // namespace doveded
