/*
 * Tests the text layer that turns recognition records into display strings for the chord detector,
 * the keyboard and the chord-name parser, using the small theory fixture. Detector pairs that
 * fixture with a recogniser built from its resources. recognise takes the recognition key from the
 * fixture's key state on each call, so changing that state between calls changes the readings.
 * detect hands the records, the raw notes and the detector switch to detectChord, which returns
 * the chord text, the chosen key and type, and a line of note labels.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "key_theory_fixture.h"
#include "theory/chord_recogniser.h"
#include "theory/chord_recognition_texts.h"

namespace doveded {
namespace {

using testing::SmallTheory;
using Notes = std::vector<int>;

struct Detector {
    SmallTheory t;
    // Members initialise in declaration order, so t and its resources exist before fromResources
    // reads them here.
    ChordRecogniser recogniser = ChordRecogniser::fromResources(*t.resources);

    std::optional<std::vector<ChordRecord>> recognise(const Notes& notes) const {
        return recogniser.chordRecogniser(notes, RecognitionKey::current(*t.resources, t.keyState));
    }
    ChordDetection detect(const Notes& notes, bool detectorOn) const {
        return detectChord(recognise(notes), notes, detectorOn, *t.theory);
    }
};

TEST(ChordDetector, ListsEveryReadingAndTakesTheFirstAsTheChord) {
    Detector d;
    // C E G: Major, and Add 9 (its ninth is optional).
    const auto off = d.detect({48, 52, 55, -1}, false);
    // Each reading is written as key, type and padding, and the readings are joined by a comma.
    // The first reading supplies detectedKey and detectedType.
    EXPECT_EQ(off.text, "C Major ,  C Add 9  ");
    EXPECT_EQ(off.detectedKey, "C");
    EXPECT_EQ(off.detectedType, "Major");
    // With the detector off each note is labelled by its degree and name against the detected
    // root; the trailing -1 adds no label.
    EXPECT_EQ(off.noteText, "  1(C)    3(E)    5(G)  ");
    // With the detector on the notes themselves are listed.
    const auto on = d.detect({48, 52, 55, -1}, true);
    EXPECT_EQ(on.text, off.text);
    EXPECT_EQ(on.noteText, " C   E   G  ");
}

TEST(ChordDetector, SlashChordsKeepTheirTrailingSpace) {
    Detector d;
    const auto inversion = d.detect({52, 55, 60}, false);
    EXPECT_EQ(inversion.text, "C/E  Major ,  C/E  Add 9  ");
    // The fretboard takes the root from a slash reading; the keyboard's text does not.
    EXPECT_EQ(inversion.detectedKey, "C");
    EXPECT_EQ(inversion.detectedType, "Major");
    // Built from the records alone, this gives the same text but no detected key for a slash
    // reading.
    const auto plain = chordDetectionForArrayOfChords(d.recognise({52, 55, 60}));
    EXPECT_EQ(plain.text, inversion.text);
    EXPECT_EQ(plain.detectedKey, "");
}

TEST(ChordDetector, FallsBackForNoChordAndForNothingSelected) {
    Detector d;
    const auto power = d.detect({48, 55}, false);
    // The degree and the Power fallback are joined into one type, "5 Power", for both the text and
    // the detected type.
    EXPECT_EQ(power.text, "C 5 Power");
    EXPECT_EQ(power.detectedType, "5 Power");
    EXPECT_EQ(power.noteText, " C   G  ");  // "5 Power" is no chord type: the notes instead
    // The double space is the empty modifier between the key and the fallback type.
    EXPECT_EQ(d.detect({48, 49, 50}, false).text, "C  rooted Chord");
    EXPECT_EQ(d.detect({60}, false).text, "C  Not a valid Chord");

    // No notes give nullopt records, and every path turns that into the fixed zero-notes message
    // with empty key and note text.
    const auto none = d.detect({}, false);
    EXPECT_EQ(none.text, "Not a Valid Chord Structure - 0 notes");
    EXPECT_EQ(none.detectedKey, "");
    EXPECT_EQ(none.noteText, "");
    EXPECT_EQ(chordNameForArrayOfChords(std::nullopt), "Not a Valid Chord Structure - 0 notes");
}

TEST(ChordDetector, UpdateShowsTheCurrentKeyWhileTheDetectorIsOff) {
    Detector d;
    // While the detector is off, the text comes from the key state rather than the notes, so a
    // Minor chord type shows "C Minor" over a C major triad.
    d.t.keyState.setChordType("Minor");
    const Notes notes{48, 52, 55};
    EXPECT_EQ(updateChordDetectorText(d.recognise(notes), notes, false, *d.t.theory).text,
              "C Minor");
    EXPECT_EQ(updateChordDetectorText(d.recognise(notes), notes, true, *d.t.theory).text,
              "C Major ,  C Add 9  ");
}

TEST(ChordDetector, KeyboardNamesTheChordFromTheLowestPitchClass) {
    Detector d;
    const auto key = RecognitionKey::current(*d.t.resources, d.t.keyState);
    // E4 G4 C5: C is the root although E is the lowest key.
    EXPECT_EQ(detectKeyboardChord(Notes{64, 67, 72}, d.recogniser, key), "C Major ,  C Add 9  ");
    EXPECT_EQ(detectKeyboardChord(Notes{}, d.recogniser, key),
              "Not a Valid Chord Structure - 0 notes");
    EXPECT_EQ(chordNameForNotes(Notes{64, 67, 72}, d.recogniser, key),
              "C/E  Major ,  C/E  Add 9  ");
}

TEST(ChordNames, DetermineNoteAndChordType) {
    SmallTheory t;
    struct Case {
        std::optional<std::string_view> name;
        std::optional<NoteAndChordType> expected;
    };
    const Case cases[] = {
        {"C♯m 7", NoteAndChordType{"C♯", "Minor 7"}},
        {"Cm", NoteAndChordType{"C", "Minor"}},
        {"Cm7", NoteAndChordType{"C", "Major"}},  // the tail m7 is ignored
        {"E♭ o", NoteAndChordType{"E♭", "Diminished"}},
        {"B♭+", NoteAndChordType{"B♭", "Augmented"}},
        {"D m", NoteAndChordType{"D", "Minor"}},
        {"G Major 7", NoteAndChordType{"G", "Major 7"}},
        {"F maj7", NoteAndChordType{"F", "maj7"}},  // resolves through the abbreviations
        {"A", NoteAndChordType{"A", "Major"}},
        // Chord texts of the key's degrees end in a space.
        {"G ", NoteAndChordType{"G", "Major"}},
        {"Em ", NoteAndChordType{"E", "Minor"}},
        {"Bo ", NoteAndChordType{"B", "Diminished"}},
        {"C Nonesuch", std::nullopt},
        {"_", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    // A missing name, an unknown type and a lone underscore each give nullopt; degree texts with a
    // trailing space still resolve.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name.value_or("(none)")));
        EXPECT_EQ(determineNoteAndchordType(c.name, *t.resources), c.expected);
    }
}

}  // namespace
}  // namespace doveded
