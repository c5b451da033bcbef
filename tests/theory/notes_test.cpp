/*
 * Tests the theory building blocks that need no resource files. These are pitch-class reduction,
 * fixed spelling tables, the flat-key rule, name lookup from resource-style lists, chord-name
 * shortening and MidiNote defaults. Frequency tests cover conversions around a reference pitch,
 * the replaceable reference provider and non-positive input. KeyState runs over MemoryKeySettings,
 * which counts writes so tests can tell reads from write-through. NoteFinderNotes keeps class-wide
 * show flags and colour references, so its fixture resets them before and after each test.
 */
#include "theory/notes.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/test_support.h"
#include "theory/frequency_tools.h"
#include "theory/key_state.h"
#include "theory/midi_note.h"
#include "theory/note_finder_notes.h"

namespace doveded {
namespace {

// Resource-style name lists: flat spellings except F♯ at 6, sharp spellings except G♭ at 6.
const std::vector<std::string> kFlatList = {"C",  "D♭", "D",  "E♭", "E",  "F",
                                            "F♯", "G",  "A♭", "A",  "B♭", "B"};
// Pitch class 6 is G♭ here and F♯ in kFlatList; the swap lets the tests see which list
// realNoteForKey reads at that position.
const std::vector<std::string> kSharpList = {"C",  "C♯", "D",  "D♯", "E",  "F",
                                             "G♭", "G",  "G♯", "A",  "A♯", "B"};

// Gives 24 entries, flat list first. A sharp name such as "C♯" sits at index 13, yet the parse
// cases still expect pitch class 1.
std::vector<std::string> bothLists() {
    auto both = kFlatList;
    both.insert(both.end(), kSharpList.begin(), kSharpList.end());
    return both;
}

TEST(PitchClass, ReducesNegativeNotesUpward) {
    EXPECT_EQ(pitchClass(60), 0);
    EXPECT_EQ(pitchClass(69), 9);
    // C++ % alone would give -1 for -1; the helper reduces upward to 11, and -121 likewise gives
    // 11.
    EXPECT_EQ(pitchClass(-1), 11);
    EXPECT_EQ(pitchClass(-120), 0);
    EXPECT_EQ(pitchClass(-121), 11);
}

TEST(NoteTables, FixedSpellings) {
    EXPECT_EQ(sharpNoteArray()[1], "C♯");
    EXPECT_EQ(flatNoteArray()[10], "B♭");
    // The combined table joins the two spellings of a black key with a slash.
    EXPECT_EQ(combinedNoteArray()[6], "F♯/G♭");
    // This table starts at A, so C is at index 3 and G♯/A♭ at index 11.
    EXPECT_EQ(scaleReferenceNoteArray()[0], "A");
    EXPECT_EQ(scaleReferenceNoteArray()[3], "C");
    EXPECT_EQ(scaleReferenceNoteArray()[11], "G♯/A♭");
}

TEST(CheckKeyIsFlat, FollowsTheFlatKeyRule) {
    struct Case {
        const char* key;
        bool minor;
        bool flat;
    };
    // C major counts as flat, and the minor keys A, D, G and F count as flat while their majors,
    // except F, do not. Minors named with a sharp are not flat; an empty key and a glued "Cm" are
    // not flat either.
    const Case cases[] = {
        {"B♭", false, true}, {"E♭", false, true},  {"G♭", true, true},  {"C", false, true},
        {"C", true, true},   {"F", false, true},   {"F", true, true},   {"A", false, false},
        {"A", true, true},   {"D", false, false},  {"D", true, true},   {"G", false, false},
        {"G", true, true},   {"E", true, false},   {"B", true, false},  {"F♯", true, false},
        {"C♯", true, false}, {"G♯", true, false},  {"D♯", true, false}, {"A♯", true, false},
        {"", false, false},  {"Cm", false, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(checkKeyIsFlat(c.key, c.minor), c.flat) << c.key << " minor=" << c.minor;
}

TEST(RealNoteForKey, PicksTheListByKeyAndSwapsAtPitchClassSix) {
    // 61 reduces to pitch class 1, so the flat flag picks D♭ and the sharp flag C♯.
    EXPECT_EQ(realNoteForKey(61, true, kFlatList, kSharpList), "D♭");
    EXPECT_EQ(realNoteForKey(61, false, kFlatList, kSharpList), "C♯");
    // Pitch class 6: flat keys read the alternate list, sharp keys the first list.
    EXPECT_EQ(realNoteForKey(66, true, kFlatList, kSharpList), "G♭");
    EXPECT_EQ(realNoteForKey(66, false, kFlatList, kSharpList), "F♯");
    EXPECT_EQ(realNoteForKey(-1, false, kFlatList, kSharpList), "B");
    EXPECT_EQ(realNoteForKey(-120, true, kFlatList, kSharpList), "C");
    EXPECT_EQ(realNoteForKey(-121, true, kFlatList, kSharpList), "");
}

TEST(RealNoteForKey, ShortOrMissingListsGiveEmptyNames) {
    // Empty lists yield an empty name rather than failing.
    EXPECT_EQ(realNoteForKey(61, true, {}, {}), "");
    // 71 is pitch class 11, past the end of the two-entry list, so the result is empty; 61 is
    // pitch class 1 and still fits.
    EXPECT_EQ(realNoteForKey(71, false, kFlatList, {"C", "C♯"}), "");
    EXPECT_EQ(realNoteForKey(61, false, kFlatList, {"C", "C♯"}), "C♯");
}

TEST(NoteNumberForString, ParsesNamesFromBothLists) {
    const auto both = bothLists();
    struct Case {
        const char* text;
        std::optional<int> pc;
    };
    // A name followed by a space and chord words still parses, but a suffix glued to the note or
    // an ASCII accidental gives no pitch class.
    const Case cases[] = {
        {"C", 0},
        {"C♯", 1},
        {"D♭", 1},
        {"G♭", 6},
        {"F♯", 6},
        {"B", 11},
        {"C♯ Major", 1},
        {"B♭ Minor 7", 10},
        {"Cm", std::nullopt},
        {"Db", std::nullopt},
        {"C#", std::nullopt},
        {"", std::nullopt},
        {"H", std::nullopt},
        {"C♯m", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(noteNumberForString(c.text, both, kSharpList), c.pc) << c.text;
}

TEST(NoteNumberForString, AlternateListIsSearchedWhenTheFirstLacksTheName) {
    // A♯ is absent from the flat list and is found in the second list at pitch class 10.
    EXPECT_EQ(noteNumberForString("A♯", kFlatList, kSharpList), 10);
    EXPECT_EQ(noteNumberForString("A♯", {}, {}), std::nullopt);
}

TEST(SanitizedChordName, ShortensMinorAndDropsMajor) {
    // " Minor" shrinks to "m" and " Major" is dropped at every place in the text. A bare "Minor"
    // has no preceding space and stays as it is.
    EXPECT_EQ(sanitizedChordName("C Minor"), "Cm");
    EXPECT_EQ(sanitizedChordName("C Major"), "C");
    EXPECT_EQ(sanitizedChordName("E♭ Minor 7"), "E♭m 7");
    EXPECT_EQ(sanitizedChordName("A Major 7, D Minor"), "A 7, Dm");
    EXPECT_EQ(sanitizedChordName("Minor"), "Minor");
}

TEST(MidiNote, StartsUntiedToAString) {
    // -1 in the string field marks a note not tied to any string.
    EXPECT_EQ(MidiNote(64).string, -1);
    EXPECT_EQ(MidiNote(64).note, 64);
    EXPECT_EQ(MidiNote(64, 2), MidiNote(64, 2));
}

// ---------------------------------------------------------------- frequencies

TEST(FrequencyTools, ConvertsAroundTheReference) {
    // With reference 440: note 69 gives 440, note 81 is an octave higher at 880, and note 60 gives
    // 440 × 2^(-9/12) ≈ 261.63.
    EXPECT_DOUBLE_EQ(FrequencyTools::frequencyForMidiNote(69, 440), 440.0);
    EXPECT_DOUBLE_EQ(FrequencyTools::frequencyForMidiNote(81, 440), 880.0);
    EXPECT_NEAR(FrequencyTools::frequencyForMidiNote(60, 440), 261.6256, 1e-3);
    // Twelve semitones below a 442 Hz A4 is exactly half, 221 Hz.
    EXPECT_NEAR(FrequencyTools::frequencyForNoteRelativeToA4(-12, 442), 221.0, 1e-9);
    EXPECT_EQ(FrequencyTools::midiNoteForFrequency(440, 440), 69);
    // 445 Hz is about 19.6 cents above 440, still nearest note 69.
    EXPECT_EQ(FrequencyTools::midiNoteForFrequency(445, 440), 69);
    EXPECT_EQ(FrequencyTools::midiNoteForFrequency(440, 442), 69);
    EXPECT_EQ(FrequencyTools::midiNoteForFrequency(82.41, 440), 40);
    EXPECT_EQ(FrequencyTools::semiTonesFromA4(220, 440), -12);
    // 1000 / 440 ≈ 2.27, whose base-2 logarithm ≈ 1.18 becomes 1.
    EXPECT_EQ(FrequencyTools::octavesFromA4(1000, 440), 1);
    EXPECT_EQ(FrequencyTools::octavesFromA4(200, 440), -1);  // -1.14 truncates toward zero
    // 1200 × log2(445 / 440) ≈ 19.56 comes out as 19, and 435 Hz ≈ -19.75 as -19, so cents are
    // truncated toward zero.
    EXPECT_EQ(FrequencyTools::centsFromA4(445, 440), 19);
    EXPECT_EQ(FrequencyTools::centsFromA4(435, 440), -19);
    EXPECT_EQ(FrequencyTools::centsFromReference(445, 440), 19);
    EXPECT_EQ(FrequencyTools::octave(440, 440), 3);
    EXPECT_EQ(FrequencyTools::octave(523.25, 440), 4);
    // Exact doublings fall on either side because the rounding is symmetric about zero.
    EXPECT_EQ(FrequencyTools::octave(879, 440), 4);
    EXPECT_EQ(FrequencyTools::octave(880, 440), 5);
    EXPECT_EQ(FrequencyTools::octave(221, 440), 3);
    EXPECT_EQ(FrequencyTools::octave(220, 440), 2);
}

TEST(FrequencyTools, ReadsTheReferenceAtEveryCall) {
    double reference = 442;
    // The provider captures reference by reference, so each later call sees the changed value.
    // Setting an empty provider returns to the 440 default.
    FrequencyTools::setReferenceFrequencyProvider([&] { return reference; });
    EXPECT_DOUBLE_EQ(FrequencyTools::frequencyForMidiNote(69), 442.0);
    reference = 432;
    EXPECT_DOUBLE_EQ(FrequencyTools::frequencyForMidiNote(69), 432.0);
    EXPECT_EQ(FrequencyTools::centsFromA4(432), 0);
    FrequencyTools::setReferenceFrequencyProvider({});
    EXPECT_DOUBLE_EQ(FrequencyTools::referenceFrequency(), 440.0);

    // An owner clears only its own provider.
    int first = 0, second = 0;
    // Each provider is tagged with its owner's address; clearing the first owner leaves the second
    // provider in force.
    FrequencyTools::setReferenceFrequencyProvider([] { return 441.0; }, &first);
    FrequencyTools::setReferenceFrequencyProvider([] { return 443.0; }, &second);
    FrequencyTools::clearReferenceFrequencyProvider(&first);
    EXPECT_DOUBLE_EQ(FrequencyTools::referenceFrequency(), 443.0);
    FrequencyTools::clearReferenceFrequencyProvider(&second);
    EXPECT_DOUBLE_EQ(FrequencyTools::referenceFrequency(), 440.0);
    EXPECT_EQ(FrequencyTools::midiNoteForFrequency(440), 69);
}

TEST(FrequencyTools, NonPositiveFrequenciesGiveZeroNotUndefinedResults) {
    // Zero, negative and NaN frequencies all give 0 from every conversion, and so does an infinite
    // frequency below.
    for (double f : {0.0, -440.0, std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_EQ(FrequencyTools::midiNoteForFrequency(f, 440), 0);
        EXPECT_EQ(FrequencyTools::semiTonesFromA4(f, 440), 0);
        EXPECT_EQ(FrequencyTools::centsFromReference(f, 440), 0);
        EXPECT_EQ(FrequencyTools::centsFromReference(440, f), 0);
        EXPECT_EQ(FrequencyTools::octave(f, 440), 0);
        EXPECT_EQ(FrequencyTools::octavesFromA4(f, 440), 0);
    }
    EXPECT_EQ(FrequencyTools::midiNoteForFrequency(std::numeric_limits<double>::infinity(), 440),
              0);
}

// ---------------------------------------------------------------- key state

class MemoryKeySettings : public KeySettings {
  public:
    // Keeps values in memory and counts every write, so tests can check when KeyState writes
    // through to the settings.
    std::string key() const override { return key_; }
    void setKey(const std::string& k) override {
        key_ = k;
        ++keyWrites;
    }
    std::string scale() const override { return scale_; }
    void setScale(const std::string& s) override {
        scale_ = s;
        ++scaleWrites;
    }
    std::string key_ = "C";
    std::string scale_ = "Major";
    int keyWrites = 0;
    int scaleWrites = 0;
};

TEST(KeyState, LoadsTheKeyAndTypesLazilyFromTheSettings) {
    MemoryKeySettings settings;
    settings.key_ = "B♭";
    settings.scale_ = "Dorian";
    KeyState state(settings);
    EXPECT_EQ(state.currentKey(), "B♭");
    EXPECT_TRUE(state.currentKeyIsFlat());
    EXPECT_EQ(state.chordType(), "Dorian");
    EXPECT_EQ(state.scaleType(), "Dorian");
    EXPECT_FALSE(state.isCurrentlyMinor());
    // Loading only reads the settings; no write happens until a setter is called.
    EXPECT_EQ(settings.keyWrites + settings.scaleWrites, 0);
}

TEST(KeyState, SetCurrentKeyWritesThroughAndRefusesNull) {
    MemoryKeySettings settings;
    KeyState state(settings);
    state.setCurrentKey("E");
    EXPECT_EQ(settings.key_, "E");
    EXPECT_FALSE(state.currentKeyIsFlat());
    state.setCurrentKey("E♭");
    EXPECT_TRUE(state.currentKeyIsFlat());

    testing::LogCapture log;
    // A null key is logged and ignored, leaving the key, the setting and the write count of 2
    // unchanged.
    state.setCurrentKey(std::nullopt);
    EXPECT_TRUE(log.contains("set to null"));
    EXPECT_EQ(state.currentKey(), "E♭");
    EXPECT_EQ(settings.key_, "E♭");
    EXPECT_EQ(settings.keyWrites, 2);
}

TEST(KeyState, ChordTypesDriveTheMinorFlagAndTheScaleSetting) {
    MemoryKeySettings settings;
    settings.key_ = "D";
    KeyState state(settings);
    EXPECT_FALSE(state.currentKeyIsFlat());

    // A chord type containing "Minor" sets the minor flag and writes the scale type "Minor" to the
    // settings. D minor then counts as flat, as does G.
    state.setChordType("Minor 7");
    EXPECT_TRUE(state.isCurrentlyMinor());
    EXPECT_EQ(state.chordType(), "Minor 7");
    EXPECT_EQ(state.scaleType(), "Minor");
    EXPECT_EQ(settings.scale_, "Minor");
    EXPECT_TRUE(state.currentKeyIsFlat());  // D is flat while minor
    EXPECT_TRUE(state.checkKeyIsFlat("G"));

    // Neither minor nor major: the minor flag drops, the scale type and setting stay.
    state.setChordType("Dominant 7");
    EXPECT_FALSE(state.isCurrentlyMinor());
    EXPECT_EQ(state.scaleType(), "Minor");
    EXPECT_EQ(settings.scale_, "Minor");
    // With the minor flag dropped, D is read as a major key again and is not flat.
    EXPECT_FALSE(state.currentKeyIsFlat());

    state.setChordType("Major 7");
    EXPECT_EQ(state.scaleType(), "Major");
    EXPECT_EQ(settings.scale_, "Major");
    EXPECT_FALSE(state.isCurrentlyMinor());
}

TEST(KeyState, ScaleTypesWriteTheChordTypeToTheScaleSetting) {
    MemoryKeySettings settings;
    settings.key_ = "G";
    settings.scale_ = "Sus 4";
    KeyState state(settings);

    // A scale type that names neither minor nor major leaves the chord type and its setting as
    // they were.
    state.setScaleType("Dorian");
    EXPECT_EQ(state.scaleType(), "Dorian");
    EXPECT_EQ(state.chordType(), "Sus 4");
    EXPECT_EQ(settings.scale_, "Sus 4");
    EXPECT_FALSE(state.isCurrentlyMinor());

    // A minor scale type sets the chord type to "Minor", writes it, and makes G flat.
    state.setScaleType("Harmonic Minor");
    EXPECT_EQ(state.chordType(), "Minor");
    EXPECT_EQ(settings.scale_, "Minor");
    EXPECT_TRUE(state.isCurrentlyMinor());
    EXPECT_TRUE(state.currentKeyIsFlat());

    state.setScaleType("Major Pentatonic");
    EXPECT_EQ(state.chordType(), "Major");
    EXPECT_EQ(settings.scale_, "Major");
    EXPECT_FALSE(state.currentKeyIsFlat());
}

TEST(KeyState, RestoreClearsTheMinorFlag) {
    MemoryKeySettings settings;
    settings.key_ = "A";
    KeyState state(settings);
    state.setChordType("Minor");
    EXPECT_TRUE(state.currentKeyIsFlat());
    settings.key_ = "F♯";
    // Restore re-reads the key from the settings and clears the minor flag, so F♯ is read as a
    // major key and is not flat.
    state.restore();
    EXPECT_EQ(state.currentKey(), "F♯");
    EXPECT_FALSE(state.isCurrentlyMinor());
    EXPECT_FALSE(state.currentKeyIsFlat());
}

// ---------------------------------------------------------------- note finder

class NoteFinderNotesTest : public ::testing::Test {
  protected:
    // Both classes keep class-wide state, so each test starts from cleared marks and leaves
    // NoteFinderNotes cleared.
    void SetUp() override {
        ChordDefinition::resetPositionMarksForTesting();
        NoteFinderNotes::resetForTesting();
    }
    void TearDown() override { NoteFinderNotes::resetForTesting(); }
};

TEST_F(NoteFinderNotesTest, NamesTheDegreesOfAScaleInAKey) {
    auto minor = std::make_shared<const ScaleDefinition>(
        std::vector<std::string>{"1", "2", "♭3", "4", "5", "♭6", "♭7"}, "Minor");
    // -10 reduces upward to pitch class 2. Each degree adds its semitone offset: ♭3 gives 2 + 3 =
    // 5 and ♭7 gives 2 + 10 = 12, which wraps to 0.
    NoteFinderNotes notes(-10, minor);  // -10 reduces to D
    EXPECT_EQ(notes.key(), 2);
    EXPECT_EQ(notes.notes(), (std::vector<int>{2, 4, 5, 7, 9, 10, 0}));
    EXPECT_EQ(notes.names(), minor->rawNoteTypeArray());
    EXPECT_EQ(notes.degreeName(2), "♭3");
    // Indices outside the seven degrees give an empty name.
    EXPECT_EQ(notes.degreeName(7), "");
    EXPECT_EQ(notes.degreeName(-1), "");

    const std::vector<std::string> expected = {"D", "E", "F", "G", "A", "B♭", "C"};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(notes.noteName(i, true), expected[static_cast<std::size_t>(i)]);
    EXPECT_EQ(notes.noteName(7, true), "");
    EXPECT_EQ(notes.scaleDefinition(), minor);
}

TEST_F(NoteFinderNotesTest, HoldsItsDefinitionWeakly) {
    auto lydian = std::make_shared<const ScaleDefinition>(
        std::vector<std::string>{"1", "2", "3", "♯4", "5", "6", "7"}, "Lydian");
    NoteFinderNotes notes(6, lydian);
    // Key 6 plus 6 semitones for ♯4 is pitch class 0, spelled B♯.
    EXPECT_EQ(notes.noteName(3, false), "B♯");  // the fourth degree keeps its letter
    // Once the last shared owner is gone, the note names come back empty. The degree name still
    // resolves because the object keeps its own copy of the names.
    lydian.reset();
    EXPECT_EQ(notes.scaleDefinition(), nullptr);
    EXPECT_EQ(notes.noteName(3, false), "");
    EXPECT_EQ(notes.degreeName(3), "♯4");
}

TEST_F(NoteFinderNotesTest, ShowFlagsAndColoursAreSharedAndBounded) {
    // At start only degree 0 is shown. Indices 7 and -1 fall outside 0–6 and are ignored.
    EXPECT_TRUE(NoteFinderNotes::show(0));
    for (int d = 1; d < 7; ++d) EXPECT_FALSE(NoteFinderNotes::show(d));
    NoteFinderNotes::showForIndex(3, true);
    NoteFinderNotes::showForIndex(7, true);
    NoteFinderNotes::showForIndex(-1, true);
    EXPECT_TRUE(NoteFinderNotes::show(3));
    EXPECT_FALSE(NoteFinderNotes::show(7));
    EXPECT_FALSE(NoteFinderNotes::show(-1));

    // Indexed by reference code. Codes 1–6 are checked, while code 42 and the initial -1 fall back
    // to Root.
    const NoteColour byCode[] = {
        NoteColour::Root,   NoteColour::Brown,     NoteColour::SelectedFretboardButton,
        NoteColour::Purple, NoteColour::Alternate, NoteColour::Amber,
        NoteColour::Grey};
    EXPECT_EQ(NoteFinderNotes::getColour(2), NoteColour::Root);  // code -1 at start
    for (int code = 1; code <= 6; ++code) {
        NoteFinderNotes::setReference(2, code);
        EXPECT_EQ(NoteFinderNotes::getColour(2), byCode[code]);
    }
    NoteFinderNotes::setReference(2, 42);
    EXPECT_EQ(NoteFinderNotes::getColour(2), NoteColour::Root);
    // Setting code 3 for reference index 9 still reads back as Root.
    NoteFinderNotes::setReference(9, 3);
    EXPECT_EQ(NoteFinderNotes::getColour(9), NoteColour::Root);
}

}  // namespace
}  // namespace doveded
