/*
 * Tests Settings, the typed layer over a key-value store. It covers the defaults on a fresh
 * install, writes that persist through a file store, the rules that treat some stored values as
 * missing, and text input checked against each key's type and range. Reads go through the Settings
 * object, while the store is inspected directly to see what was actually written.
 */
#include "store/settings.h"

#include <gtest/gtest.h>

#include "platform/key_value_store.h"
#include "support/test_support.h"

namespace doveded {
namespace {

TEST(Settings, AFreshInstallReadsTheDefaults) {
    InMemoryKeyValueStore store;
    Settings s(&store);
    EXPECT_EQ(s.currentKey(), "C");
    EXPECT_EQ(s.currentScale(), "Major");
    EXPECT_EQ(s.currentInstrument(), "Electric Guitar");
    EXPECT_EQ(s.currentInstrument2(), "Ukulele");
    EXPECT_EQ(s.fretboardMaterial(), "Maple");
    EXPECT_EQ(s.fretboardMaterial2(), "RoseWood");
    EXPECT_EQ(s.lastMetronome(), "4/4");
    EXPECT_FLOAT_EQ(s.referenceFrequency(), 440.0f);
    EXPECT_EQ(s.midiChannel(), 1);
    EXPECT_EQ(s.gameMinutes(), 1);
    EXPECT_EQ(s.gameSeconds(), 0);
    EXPECT_EQ(s.maxFretForGame(), 12);
    EXPECT_EQ(s.measuresPerScaleIncrement(), 8);
    EXPECT_EQ(s.scaleIntervalPlayback(), 4);
    EXPECT_EQ(s.capoPosition(), -1);
    EXPECT_EQ(s.capoPosition2(), -1);
    EXPECT_TRUE(s.showFretNumbering());
    EXPECT_TRUE(s.showFretNumbers());
    EXPECT_FALSE(s.advanced());
    EXPECT_EQ(s.midiInputPort(), "All");
    EXPECT_TRUE(s.midiInputSound());
    // The five keys whose default is written back, and no others.
    EXPECT_EQ(store.integer("capoPosition"), -1);
    EXPECT_EQ(store.integer("capoPosition2"), -1);
    EXPECT_EQ(store.integer("bestScore"), 0);
    EXPECT_EQ(store.integer("measuresPerScaleIncrement"), 8);
    EXPECT_EQ(store.integer("scaleIntervalPlayback"), 4);
    EXPECT_FALSE(store.contains("key"));
    EXPECT_FALSE(store.contains("midiChannel"));
}

TEST(Settings, ChangesAreWrittenThroughAndReloaded) {
    testing::TempDir dir;
    {
        // The file store is closed at the end of this scope, so the second store reads only what
        // reached the file.
        FileKeyValueStore store(dir / "settings.plist");
        Settings s(&store);
        s.setReferenceFrequency(442.0f);
        s.setCurrentKey("F♯");
        s.setAdvanced(true);
        s.setMidiChannel(10);
        s.setCapoPosition(3);
    }
    FileKeyValueStore store(dir / "settings.plist");
    Settings s(&store);
    EXPECT_FLOAT_EQ(s.referenceFrequency(), 442.0f);
    EXPECT_EQ(s.currentKey(), "F♯");
    EXPECT_TRUE(s.advanced());
    EXPECT_EQ(s.midiChannel(), 10);
    EXPECT_EQ(s.capoPosition(), 3);
}

TEST(Settings, ZeroCountsAsMissingExceptWhereAStoredFalseIsHonoured) {
    InMemoryKeyValueStore store;
    // A zero in these integer keys reads as missing and falls back to the default; for
    // capoPosition, the default -1 is also written to the store.
    store.set("capoPosition", Value(0));
    store.set("gameMinutes", Value(0));
    store.set("maxFretForGame", Value(0));
    store.set("midiChannel", Value(0));
    store.set("showFretNumbers", Value(false));    // plain boolean: false is "missing"
    store.set("showFretNumbering", Value(false));  // honoured
    store.set("showUnplayables", Value(true));
    store.set("midiInputSound", Value(false));  // honoured: on by default
    Settings s(&store);
    EXPECT_EQ(s.capoPosition(), -1);
    EXPECT_EQ(store.integer("capoPosition"), -1);
    EXPECT_EQ(s.gameMinutes(), 1);
    EXPECT_EQ(s.maxFretForGame(), 12);
    EXPECT_EQ(s.midiChannel(), 1);
    EXPECT_TRUE(s.showFretNumbers());
    EXPECT_FALSE(s.showFretNumbering());
    // A stored true is kept, and showUnplayables is read through showUnplayableChords.
    EXPECT_TRUE(s.showUnplayableChords());
    EXPECT_FALSE(s.midiInputSound());
}

TEST(Settings, ValuesOfTheWrongTypeLeaveTheDefault) {
    InMemoryKeyValueStore store;
    store.set("key", Value(5));
    store.set("referenceFrequency", Value("loud"));
    store.set("maxFretForGame", Value(300));  // does not fit the field
    // An empty list stands where a boolean is expected.
    store.set("advancedSwitch", Value(Value::List{}));
    store.set("scaleIntervalPlayback", Value(2.5));
    // The mismatches are logged, and each read on the following lines gives the key's default.
    testing::LogCapture logs;
    Settings s(&store);
    EXPECT_EQ(s.currentKey(), "C");
    EXPECT_FLOAT_EQ(s.referenceFrequency(), 440.0f);
    EXPECT_EQ(s.maxFretForGame(), 12);
    EXPECT_FALSE(s.advanced());
    EXPECT_EQ(s.scaleIntervalPlayback(), 4);
    EXPECT_TRUE(logs.contains("wrong type"));
}

TEST(Settings, SetterExceptions) {
    InMemoryKeyValueStore store;
    Settings s(&store);
    // The negative offset is refused, so 5 stays in both the field and the store.
    s.setFretboardGameStartNoteOffset(5);
    s.setFretboardGameStartNoteOffset(-3);
    EXPECT_EQ(s.fretboardGameStartNoteOffset(), 5);
    EXPECT_EQ(store.integer("fretboardGameStartNoteOffset"), 5);

    // These two setters change only the field; neither key reaches the store.
    s.setLastMetronome("3/4");
    s.setFretboardMaterial2("Ebony");
    EXPECT_EQ(s.lastMetronome(), "3/4");
    EXPECT_FALSE(store.contains("lastMetronome"));
    EXPECT_FALSE(store.contains("fretboardMaterial2"));

    std::vector<std::string> silenced;
    // The hook receives the name of the instrument being left: Electric Guitar for the first slot,
    // and Ukulele, the second slot's default, for the second.
    s.setInstrumentLeavingHook([&](const std::string& name) { silenced.push_back(name); });
    s.setCurrentInstrument("Electric Guitar");  // already held: nothing happens
    s.setCurrentInstrument("Banjo");
    s.setCurrentInstrument2("Mandolin");
    EXPECT_EQ(silenced, (std::vector<std::string>{"Electric Guitar", "Ukulele"}));
    EXPECT_EQ(store.text("instrument"), "Banjo");
    EXPECT_EQ(store.text("instrument2"), "Mandolin");
}

TEST(Settings, StructuredEntries) {
    InMemoryKeyValueStore store;
    Settings s(&store);
    // Per-instrument records are dictionaries stored under the instrument's name, and an
    // instrument with no record gives nullopt.
    EXPECT_EQ(s.instrumentSettings("Banjo"), std::nullopt);
    Value::Dict record{{"StringNotes", Value(Value::List{Value(67), Value(50)})}};
    s.setInstrumentSettings("Banjo", record);
    EXPECT_EQ(s.instrumentSettings("Banjo"), record);
    EXPECT_EQ(s.alternateTuning(), std::nullopt);
    s.setAlternateTuning({-2, 0, 0, 0, 0, -2});
    EXPECT_EQ(s.alternateTuning(), (std::vector<int>{-2, 0, 0, 0, 0, -2}));
    // A list holding text is not a tuning, so the read gives nullopt rather than a partial result.
    store.set("AlternateTuning", Value(Value::List{Value("x")}));
    EXPECT_EQ(s.alternateTuning(), std::nullopt);
}

TEST(Settings, WithoutAStoreOnlyTheFieldsChange) {
    // With a null store, setters still update the fields, and reads of stored records give
    // nullopt.
    Settings s(nullptr);
    s.setCurrentKey("E");
    EXPECT_EQ(s.currentKey(), "E");
    EXPECT_EQ(s.instrumentSettings("Banjo"), std::nullopt);
}

// setValueFromText parses the text by the type and range of the key. On success it writes the
// value and returns it; otherwise it returns an error text and no value.
TEST(Settings, TextValuesAreTypedByTheTable) {
    InMemoryKeyValueStore store;
    Settings s(&store);
    struct Case {
        const char* key;
        const char* text;
        std::optional<Value> stored;
    };
    // The cases mark the ranges: midiChannel takes 1 to 16; referenceFrequency takes 441.5 and 470
    // but refuses 409.9, 500 and nan; reverbAmount refuses 25 where 0.25 passes; and a key missing
    // from the table is refused.
    const Case cases[] = {
        {"advancedSwitch", "1", Value(true)},
        {"advancedSwitch", "false", Value(false)},
        {"advancedSwitch", "maybe", std::nullopt},
        {"midiChannel", "16", Value(16)},
        {"midiChannel", "256", std::nullopt},
        {"midiChannel", "-1", std::nullopt},
        {"midiChannel", "0", std::nullopt},
        {"midiChannel", "17", std::nullopt},
        {"maxFretForGame", "12x", std::nullopt},
        {"referenceFrequency", "441.5", Value(441.5)},
        {"referenceFrequency", "nan", std::nullopt},
        {"referenceFrequency", "500", std::nullopt},
        {"referenceFrequency", "409.9", std::nullopt},
        {"referenceFrequency", "470", Value(470.0)},
        {"reverbAmount", "0.25", Value(0.25)},
        {"reverbAmount", "25", std::nullopt},
        {"key", "B♭", Value("B♭")},
        {"noSuchKey", "1", std::nullopt},
    };
    for (const auto& c : cases) {
        auto r = s.setValueFromText(c.key, c.text);
        EXPECT_EQ(r.value, c.stored) << c.key << "=" << c.text;
        if (!c.stored) {
            EXPECT_FALSE(r.error.empty()) << c.key << "=" << c.text;
        }
    }
    // 16 was the last accepted midiChannel, and the four refused texts after it left it in place.
    EXPECT_EQ(store.integer("midiChannel"), 16);
    // A refused value leaves the stored one alone.
    EXPECT_FLOAT_EQ(s.referenceFrequency(), 470.0f);
    EXPECT_EQ(store.text("key"), "B♭");
}

}  // namespace
}  // namespace doveded
