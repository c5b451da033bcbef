/*
 * Checks DovededSharedData's instrument side against the shipped resources: the instrument held by
 * each of the two slots and how unknown names fall back, the base note taken from the open
 * strings, chord lists that depend on the string count, chord caches emptied by clearUnused, the
 * hub's capo used in chord lookup, and records written to settings on first use.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/platform.h"
#include "store/doveded_shared_data.h"
#include "support/test_support.h"

namespace doveded {
namespace {

// Only the resources folder is set, so the catalogue is the one shipped with the program.
Paths shippedResources() {
    Paths paths;
    paths.resources = testing::resourcesFolder();
    return paths;
}

struct HubInstruments : ::testing::Test {
    TestPlatform platform{shippedResources()};
    DovededSharedData hub{platform};
};

TEST_F(HubInstruments, SlotsStartFromTheSettingsAndFallBackToTheDefaults) {
    EXPECT_EQ(hub.currentInstrument(), "Electric Guitar");
    EXPECT_EQ(hub.currentInstrument2(), "Ukulele");
    EXPECT_EQ(hub.defaultInstrument(), "Electric Guitar");  // the catalogue's first
    EXPECT_EQ(hub.defaultInstrument2(), "Ukulele");         // and its last
    // instrumentModel follows the first slot and is the object getInstrumentModel returns for that
    // name; an unknown name gives null.
    ASSERT_NE(hub.instrumentModel(), nullptr);
    EXPECT_EQ(hub.instrumentModel(), hub.getInstrumentModel("Electric Guitar"));
    EXPECT_EQ(hub.getInstrumentModel("Theremin"), nullptr);

    hub.setCurrentInstrument("Mandolin");
    EXPECT_EQ(hub.currentInstrument(), "Mandolin");
    EXPECT_EQ(hub.instrumentModel()->currentInstrument(), "Mandolin");
    EXPECT_EQ(hub.numberOfStrings(), 4);
    EXPECT_EQ(hub.instrumentSupportedFrets(), 20);
    // An unknown name sets the slot to the default, not back to the previous Mandolin.
    hub.setCurrentInstrument("Theremin");
    EXPECT_EQ(hub.currentInstrument(), "Electric Guitar");
    EXPECT_FALSE(hub.pianoMode());
    hub.setCurrentInstrument("Piano");
    EXPECT_TRUE(hub.pianoMode());
}

// A stored name missing from the catalogue is replaced by the default, while a known one is kept.
TEST_F(HubInstruments, AStoredSlotNameThatIsGoneTakesTheDefault) {
    TestPlatform other{shippedResources()};
    other.memoryDefaults().set("instrument", Value("Lute"));
    other.memoryDefaults().set("instrument2", Value("Banjo"));
    DovededSharedData h(other);
    EXPECT_EQ(h.currentInstrument(), "Electric Guitar");
    EXPECT_EQ(h.currentInstrument2(), "Banjo");
}

TEST_F(HubInstruments, BaseNoteIsTheLowestSoundingOpenString) {
    EXPECT_EQ(hub.baseNoteForCurrentInstrument(), 40);
    // Lowering string 0 by two semitones moves the base from 40 to 38, so string modifiers count.
    hub.instrumentModel()->setStringNoteModifierForString(0, -2);
    EXPECT_EQ(hub.baseNoteForCurrentInstrument(), 38);
    hub.setCurrentInstrument("Ukulele");  // G4 C4 E4 A4, taken an octave lower
    // C4 is 60, an octave lower 48.
    EXPECT_EQ(hub.baseNoteForCurrentInstrument(), 48);
    hub.setCurrentInstrument("8-String Guitar");
    EXPECT_EQ(hub.baseNoteForCurrentInstrument(), 30);
}

TEST_F(HubInstruments, ChordTypeListsFollowTheNumberOfStrings) {
    auto has = [](const std::vector<std::string>& v, const char* name) {
        return std::find(v.begin(), v.end(), name) != v.end();
    };
    EXPECT_TRUE(has(hub.theory().allChordTypesBasic(), "Major 6"));
    hub.setCurrentInstrument("Balalaika");  // three strings: no four-note chords
    EXPECT_FALSE(has(hub.theory().allChordTypesBasic(), "Major 6"));
    EXPECT_TRUE(has(hub.theory().allChordTypesBasic(), "Major"));
    hub.setCurrentInstrument("Electric Guitar");
    EXPECT_TRUE(has(hub.theory().allChordTypesBasic(), "Major 6"));
}

TEST_F(HubInstruments, MemoryPressureEmptiesTheChordCaches) {
    auto* model = hub.instrumentModel();
    // chordsForNote returns a handle: repeat calls give the same one while cached, and after
    // clearUnused a new handle with equal contents.
    const auto before = model->chordsForNote(0, "Major", 0, 6);
    EXPECT_EQ(model->chordsForNote(0, "Major", 0, 6), before);
    hub.clearUnused();
    const auto after = model->chordsForNote(0, "Major", 0, 6);
    EXPECT_NE(after, before);
    EXPECT_EQ(*after, *before);
}

TEST_F(HubInstruments, DetermineChordNotesUsesTheHubsCapo) {
    hub.setCapoPosition(3);
    const auto chord = hub.instrumentModel()->determineChordNotes("A Minor");
    ASSERT_TRUE(chord);
    // With the capo at 3, every string is muted or at fret 3 or above.
    for (int f : chord->notes()) EXPECT_TRUE(f == Chord::kMuted || f >= 3);
}

TEST_F(HubInstruments, FirstUseStoresEveryRecordInTheSettings) {
    // Reading the catalogue is what writes each record, so Banjo's five strings are stored
    // afterwards.
    hub.instrumentCatalogue().instruments();
    const auto stored = hub.settings().instrumentSettings("Banjo");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->find("Strings")->second.toInt(), 5);
}

}  // namespace
}  // namespace doveded
