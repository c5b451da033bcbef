/*
 * Runs the command-line entry point inside the process and checks its exit status, standard output
 * and standard error. It covers typed settings access and persistence, one-run --set overrides,
 * argument errors, version and help, and the note-argument parser. Each fixture test gets its own
 * temporary config and data folders, so a setting written by one run is seen by later runs in the
 * same test only.
 */
#include "cli/cli.h"

#include <gtest/gtest.h>

#include <sstream>

#include "cli/cli_test_support.h"
#include "platform/property_list.h"
#include "support/test_support.h"

namespace doveded::cli {
namespace {

CliResult run(std::vector<std::string> args) {
    // Unlike CliFixture::run, arguments are passed unchanged, so each test names --config itself
    // where it wants isolation.
    return runCliWith(std::move(args));
}

struct CliTest : ::testing::Test {
    testing::TempDir dir;
    std::string config = (dir / "config").string();
    std::string data = (dir / "data").string();
};

TEST_F(CliTest, SettingsGetAndSetAreTypedAndPersist) {
    auto r = run({"--json", "--config", config, "--data", data, "settings", "get", "key"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(R"("key": "key")"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(R"("value": "C")"), std::string::npos) << r.out;

    r = run({"settings", "set", "referenceFrequency", "442", "--json", "--config", config});
    EXPECT_EQ(r.status, 0) << r.err;
    // referenceFrequency is stored as a real, so 442 comes back as 442.0.
    EXPECT_NE(r.out.find(R"("value": 442.0)"), std::string::npos) << r.out;
    r = run({"--config", config, "settings", "set", "advancedSwitch", "true"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "true\n");

    // Settings are written to settings.plist in the config folder, keeping their real and boolean
    // types.
    auto stored = readPropertyList(dir / "config" / "settings.plist");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->find("referenceFrequency")->toReal(), 442.0);
    EXPECT_EQ(stored->find("advancedSwitch")->toBool(), true);
    r = run({"--config", config, "settings", "get", "referenceFrequency"});
    EXPECT_EQ(r.out, "442.0\n");
}

TEST_F(CliTest, SetOverridesLastForOneRunOnly) {
    // --set changes the value for this run; the next run without it sees the stored default, C.
    auto r = run({"--config", config, "--set", "key=G", "settings", "get", "key"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "G\n");
    r = run({"--config", config, "settings", "get", "key"});
    EXPECT_EQ(r.out, "C\n");
}

TEST_F(CliTest, BadArgumentsExitWithStatusTwoAndOneLine) {
    // Covers unknown keys, out-of-range and non-boolean values, an unknown subcommand or command,
    // a missing subcommand, malformed --set, --config with no value, and no arguments.
    const std::vector<std::vector<std::string>> bad = {
        {"--config", config, "settings", "get", "noSuchKey"},
        {"--config", config, "settings", "set", "midiChannel", "300"},
        {"--config", config, "settings", "set", "referenceFrequency", "500"},
        {"--config", config, "settings", "set", "advancedSwitch", "perhaps"},
        {"--config", config, "settings", "frobnicate"},
        {"--config", config, "settings"},
        {"--config", config, "nosuchcommand"},
        {"--config", config, "--set", "novalue", "settings", "get", "key"},
        {"--config", config, "--set", "midiChannel=x", "settings", "get", "key"},
        {"--config"},
        {},
    };
    for (const auto& args : bad) {
        auto r = run(args);
        EXPECT_EQ(r.status, 2) << ::testing::PrintToString(args);
        EXPECT_EQ(r.err.rfind("doveded-cli: ", 0), 0u) << r.err;
        // Errors print one prefixed line on standard error and nothing on standard output.
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
}

TEST_F(CliTest, VersionAndHelp) {
    auto r = run({"--version"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("doveded-cli ", 0), 0u);
    r = run({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("settings get KEY"), std::string::npos);
}

TEST(NoteArgument, NumbersAndNamesWithOctaves) {
    struct Case {
        const char* text;
        int note;
    };
    // C4 is 60, so octave -1 starts at 0 and G9 reaches 127; sharps and flats accept both ♯/# and
    // ♭/b.
    for (auto c : {Case{"60", 60}, Case{"C4", 60}, Case{"E2", 40}, Case{"C♯4", 61}, Case{"C#4", 61},
                   Case{"Bb3", 58}, Case{"B♭3", 58}, Case{"F#5", 78}, Case{"A-1", 9},
                   Case{"G9", 127}, Case{"0", 0}}) {
        EXPECT_EQ(parseNoteArgument(c.text), c.note) << c.text;
    }
    // Rejected are empty text, unknown letters, values beyond 0..127 (128, -1, G#9, Cb-1), a
    // missing octave, trailing text and fractions.
    for (const char* badNote : {"", "H2", "128", "-1", "C", "C4x", "G#9", "Cb-1", "60.5"}) {
        EXPECT_THROW(parseNoteArgument(badNote), UsageError) << badNote;
    }
}

}  // namespace
}  // namespace doveded::cli
