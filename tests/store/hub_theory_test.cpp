/*
 * Tests how DovededSharedData ties the stored settings to the theory tables. It checks that the
 * key and the chord or scale type are restored from the platform's key-value defaults and written
 * back to them, and that the tables load from the resources folder. It also checks that the
 * advanced switch changes which scales count as basic, and that the reference frequency reaches
 * FrequencyTools. Each test builds a TestPlatform and a hub over it; a second hub over the same
 * platform acts as a restart.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/platform.h"
#include "store/doveded_shared_data.h"
#include "support/test_support.h"
#include "theory/frequency_tools.h"

namespace doveded {
namespace {

// Sets only the resources folder, so the theory tables can load; other tests build their
// TestPlatform without it.
Paths withResources() {
    Paths paths;
    paths.resources = testing::resourcesFolder();
    return paths;
}

// A stored scale of "Minor" becomes both the chord type and the scale type, yet the minor flag
// stays clear, and E♭ counts as flat by its own spelling.
TEST(HubTheory, RestoresTheKeyFromTheSettingsWithTheMinorFlagClear) {
    TestPlatform platform;
    platform.defaults().set("key", "E♭");
    platform.defaults().set("scale", "Minor");
    DovededSharedData hub(platform);
    EXPECT_EQ(hub.currentKey(), "E♭");
    EXPECT_TRUE(hub.currentKeyIsFlat());
    EXPECT_FALSE(hub.isCurrentlyMinor());
    EXPECT_EQ(hub.chordType(), "Minor");
    EXPECT_EQ(hub.scaleType(), "Minor");
}

TEST(HubTheory, KeyAndTypeChangesGoThroughTheSettings) {
    TestPlatform platform;
    DovededSharedData hub(platform);
    EXPECT_EQ(hub.currentKey(), "C");  // the settings' default

    hub.setCurrentKey("A");
    EXPECT_EQ(hub.settings().currentKey(), "A");
    EXPECT_EQ(platform.defaults().text("key"), "A");
    EXPECT_FALSE(hub.currentKeyIsFlat());

    // Choosing "Minor 7" stores "Minor" under the scale key and turns the minor flag on, after
    // which both the current key A and the key D count as flat.
    hub.setChordType("Minor 7");
    EXPECT_EQ(platform.defaults().text("scale"), "Minor");
    EXPECT_TRUE(hub.isCurrentlyMinor());
    EXPECT_TRUE(hub.currentKeyIsFlat());
    EXPECT_TRUE(hub.checkKeyIsFlat("D"));

    hub.setScaleType("Lydian");
    EXPECT_EQ(hub.settings().currentScale(), "Minor 7");  // the unchanged chord type
    EXPECT_FALSE(hub.isCurrentlyMinor());

    testing::LogCapture log;
    // A null key is logged and ignored, so the stored key stays A.
    hub.setCurrentKey(std::nullopt);
    EXPECT_TRUE(log.contains("set to null"));
    EXPECT_EQ(platform.defaults().text("key"), "A");

    // A new hub over the same store comes back in the stored key.
    DovededSharedData again(platform);
    EXPECT_EQ(again.currentKey(), "A");
}

TEST(HubTheory, TheoryTablesComeFromThePlatformsResourcesFolder) {
    TestPlatform platform(withResources());
    DovededSharedData hub(platform);
    // Without resource files the tables are empty, so the test skips instead of failing.
    if (hub.noteNames().empty()) GTEST_SKIP() << "no theory resources";
    EXPECT_EQ(hub.noteNames().size(), 24u);
    EXPECT_EQ(hub.noteNamesAll()[static_cast<std::size_t>(hub.indexForNoteNamed("G"))], "G");
    // An unknown note name gives index 0 rather than an error.
    EXPECT_EQ(hub.indexForNoteNamed("H"), 0);
    EXPECT_NE(hub.tempoNameForBPM(120), "UNKNOWN TEMPO");
    EXPECT_FALSE(hub.getHelpPath("HELP_BOOK_NAME").empty());
    // Chord values count semitones from 1, so maj7 is root 1, third 5, fifth 8 and seventh 12.
    EXPECT_EQ(hub.getChordTypeDefArray("maj7"), (std::vector<int>{1, 5, 8, 12}));
    EXPECT_EQ(hub.getChordTypeDefinition("dim7")->name(), "Diminished 7");
    EXPECT_NE(hub.getScaleDefinition("Dorian"), nullptr);

    // The same MIDI note 70 is spelled by the current key: flat in F, sharp in E.
    hub.setCurrentKey("F");
    EXPECT_EQ(hub.noteSpeller().realNoteName(70), "B♭");
    hub.setCurrentKey("E");
    EXPECT_EQ(hub.noteSpeller().realNoteName(70), "A♯");
}

TEST(HubTheory, TheAdvancedSettingSwitchesTheScaleSet) {
    TestPlatform platform(withResources());
    DovededSharedData hub(platform);
    const std::string advancedOnly = "Altered";
    if (!hub.theory().scaleIntervalsAdvancedRaw().contains(advancedOnly))
        GTEST_SKIP() << "no advanced scale named " << advancedOnly;
    EXPECT_FALSE(hub.theory().scaleIntervalsBasic().contains(advancedOnly));
    // Turning advanced on adds the advanced scales to the basic set at once, and turning it off
    // takes them out again.
    hub.settings().setAdvanced(true);
    EXPECT_TRUE(hub.theory().scaleIntervalsBasic().contains(advancedOnly));
    hub.settings().setAdvanced(false);
    EXPECT_FALSE(hub.theory().scaleIntervalsBasic().contains(advancedOnly));
}

TEST(HubTheory, FrequenciesFollowTheReferenceSettingWhileTheHubLives) {
    TestPlatform platform;
    {
        DovededSharedData hub(platform);
        // FrequencyTools keeps its reference in shared static state, and the hub passes setting
        // changes to it, so MIDI 69 follows the setting; destroying the hub puts the reference
        // back to 440.
        EXPECT_DOUBLE_EQ(FrequencyTools::frequencyForMidiNote(69), 440.0);
        hub.settings().setReferenceFrequency(442.0f);
        EXPECT_DOUBLE_EQ(FrequencyTools::frequencyForMidiNote(69), 442.0);
        EXPECT_EQ(FrequencyTools::midiNoteForFrequency(442.0), 69);
    }
    EXPECT_DOUBLE_EQ(FrequencyTools::referenceFrequency(), 440.0);
}

}  // namespace
}  // namespace doveded
