/*
 * Tests read and write settings through an in-memory store and a property-list file store. Typed
 * reads return an empty optional when the key is absent or its value is of another kind, and
 * registered defaults sit beneath stored values. The file store writes the whole file on every set
 * and keeps every value type across a reopen. A damaged file is moved aside with its bytes
 * unchanged, and a location that cannot be written leaves the store working in memory with a
 * single log line.
 */
#include "platform/key_value_store.h"

#include <gtest/gtest.h>

#include "platform/property_list.h"
#include "support/test_support.h"

namespace doveded {
namespace {

using testing::LogCapture;
using testing::TempDir;

TEST(KeyValueStore, TypedReadsAndRegisteredDefaults) {
    InMemoryKeyValueStore s;
    // Registered defaults are a lower layer: "both" also gets a stored value, and that stored
    // value wins until it is removed.
    s.registerDefaults({{"reg", Value(7)}, {"both", Value("registered")}});
    s.set("flag", Value(true));
    s.set("count", Value(3));
    s.set("ref", Value(442.5));
    s.set("name", Value("C♯"));
    s.set("both", Value("stored"));
    EXPECT_EQ(s.boolean("flag"), true);
    EXPECT_EQ(s.integer("count"), 3);
    // Reading a real as an integer drops the fraction: 442.5 reads as 442.
    EXPECT_EQ(s.integer("ref"), 442);  // numbers convert among themselves
    EXPECT_EQ(s.real("ref"), 442.5);
    EXPECT_EQ(s.text("name"), "C♯");
    EXPECT_EQ(s.integer("reg"), 7);
    EXPECT_EQ(s.text("both"), "stored");
    // A value of another kind reads as absent.
    EXPECT_EQ(s.integer("name"), std::nullopt);
    EXPECT_EQ(s.text("count"), std::nullopt);
    EXPECT_EQ(s.list("flag"), std::nullopt);
    // Removing the stored values leaves the registered defaults, so "both" falls back to its
    // default and "flag", never registered, is gone.
    s.removePersistentDomain();
    EXPECT_EQ(s.text("both"), "registered");
    EXPECT_FALSE(s.contains("flag"));
}

TEST(FileKeyValueStore, EveryTypeSurvivesARestart) {
    TempDir dir;
    auto file = dir / "config" / "settings.plist";
    Value::Dict record{{"StringNotes", Value(Value::List{Value(40), Value(45)})},
                       {"Enabled", Value(true)}};
    {
        FileKeyValueStore s(file);
        s.set("b", Value(false));
        s.set("i", Value(-1));
        // This value is larger than a 32-bit integer can hold, so 64-bit integers must survive the
        // file.
        s.set("big", Value(std::int64_t{5000000000}));
        s.set("r", Value(441.5));
        s.set("t", Value("Electric Guitar"));
        s.set("l", Value(Value::List{Value(1), Value(-2), Value(0)}));
        s.set("d", Value(record));
        s.set("when", Value(Value::Date{1700000000.0}));
    }
    FileKeyValueStore s(file);
    EXPECT_EQ(s.boolean("b"), false);
    EXPECT_EQ(s.integer("i"), -1);
    EXPECT_EQ(s.integer("big"), 5000000000);
    EXPECT_EQ(s.real("r"), 441.5);
    EXPECT_EQ(s.text("t"), "Electric Guitar");
    EXPECT_EQ(s.list("l"), (Value::List{Value(1), Value(-2), Value(0)}));
    EXPECT_EQ(s.dictionary("d"), record);
    ASSERT_TRUE(s.object("when"));
    // The date is compared within a millisecond rather than exactly.
    EXPECT_NEAR(s.object("when")->date()->secondsSinceEpoch, 1700000000.0, 1e-3);
    // The file read cleanly, so nothing was moved aside.
    EXPECT_FALSE(s.damagedCopy());
}

TEST(FileKeyValueStore, EveryWriteReplacesTheFileWhole) {
    TempDir dir;
    auto file = dir / "settings.plist";
    FileKeyValueStore s(file);
    s.set("key", Value("D"));
    // No temporary file is left behind and the file on disk already holds the change.
    auto onDisk = readPropertyList(file);
    ASSERT_TRUE(onDisk);
    EXPECT_EQ(*onDisk->find("key"), Value("D"));
    int files = 0;
    // Only the settings file is in the folder, so no temporary or backup file remains next to it.
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++files;
    EXPECT_EQ(files, 1);
}

struct DamagedFileCase {
    const char* name;
    std::string content;
};

// Each case's name becomes its test name through the name generator at the end of the
// instantiation.
class DamagedSettingsFile : public ::testing::TestWithParam<DamagedFileCase> {};

TEST_P(DamagedSettingsFile, IsMovedAsideAndDefaultsAreUsed) {
    TempDir dir;
    auto file = dir / "settings.plist";
    testing::writeFile(file, GetParam().content);
    LogCapture logs;
    FileKeyValueStore s(file);
    EXPECT_FALSE(s.contains("key"));
    ASSERT_TRUE(s.damagedCopy());
    // The moved-aside copy keeps the damaged bytes exactly.
    EXPECT_EQ(testing::readFile(*s.damagedCopy()), GetParam().content);
    EXPECT_TRUE(logs.contains("damaged"));
    // The store carries on and writes a good file again.
    s.set("key", Value("E"));
    // A fresh store on the original path reads the new value, so the good file took the place of
    // the damaged one.
    FileKeyValueStore again(file);
    EXPECT_EQ(again.text("key"), "E");
}

// The cases are: XML cut off mid-string, plain text, a plist whose root is an array instead of a
// dictionary, and non-XML bytes given with an explicit length.
INSTANTIATE_TEST_SUITE_P(
    BadInput, DamagedSettingsFile,
    ::testing::Values(
        DamagedFileCase{"truncated",
                        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n"
                        "<dict>\n<key>key</key>\n<string>C"},
        DamagedFileCase{"notAPlist", "key = C\nscale = Major\n"},
        DamagedFileCase{"wrongRoot",
                        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n"
                        "<array><string>C</string></array></plist>\n"},
        DamagedFileCase{"binaryGarbage", std::string("bplist00\x01\x02\xff\xfe", 12)}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(FileKeyValueStore, AnUnwritableFolderKeepsWorkingInMemoryAndSaysSoOnce) {
    TempDir dir;
    testing::writeFile(dir / "blocker", "a file where the folder should be");
    LogCapture logs;
    // A regular file sits where the settings folder must go, so the folder can never be created.
    FileKeyValueStore s(dir / "blocker" / "settings.plist");
    s.set("a", Value(1));
    s.set("b", Value(2));
    EXPECT_EQ(s.integer("a"), 1);
    EXPECT_FALSE(s.synchronize());
    EXPECT_FALSE(s.isWritable());
    int mentions = 0;
    for (const auto& l : logs.lines())
        if (l.find("cannot be saved") != std::string::npos) ++mentions;
    // Two sets fail to save, yet the failure is logged only once.
    EXPECT_EQ(mentions, 1);
}

}  // namespace
}  // namespace doveded
