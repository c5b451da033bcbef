/*
 * Tests UserLibrary, through which a user saves and deletes their own tunings and their own chord
 * or scale types. ProgramRun builds a platform, a hub and a library over one data folder, so a
 * second run over the same folder shows what was persisted. A save returns nothing on success and
 * a message when it refuses. Saved types reach the hub's theory tables and its instrument model at
 * once.
 */
#include "store/user_library.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/platform.h"
#include "store/doveded_shared_data.h"
#include "support/test_support.h"

namespace doveded {
namespace {

Paths pathsWithData(const std::filesystem::path& data) {
    Paths paths;
    paths.resources = testing::resourcesFolder();
    paths.data = data;
    return paths;
}

// A program run over one data folder; a second run over the same folder is a restart.
struct ProgramRun {
    // Members are built in declaration order: the hub needs the platform, and the library needs
    // the hub.
    explicit ProgramRun(const std::filesystem::path& data) : platform(pathsWithData(data)) {}
    TestPlatform platform;
    DovededSharedData hub{platform};
    UserLibrary library{hub};
};

const NamedTuning* find(const std::vector<NamedTuning>& tunings, std::string_view name) {
    const auto it = std::find_if(tunings.begin(), tunings.end(),
                                 [&](const NamedTuning& t) { return t.name == name; });
    return it == tunings.end() ? nullptr : &*it;
}

bool has(const std::vector<std::string>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

TEST(UserLibrary, ASavedTuningSurvivesARestartAndBuiltInNamesAreRefused) {
    testing::TempDir dir;
    {
        ProgramRun run(dir.path());
        // An empty result means the save was accepted.
        EXPECT_FALSE(
            run.library.saveTuning("Electric Guitar", "Low Rock", {-2, -2, -2, -2, -2, -2}));
        EXPECT_EQ(run.library.saveTuning("Electric Guitar", "Drop D", {-2, 0, 0, 0, 0, 0}),
                  "\"Drop D\" is a built-in tuning; choose another name.");
        // A name made only of blanks counts as no name.
        EXPECT_EQ(run.library.saveTuning("Electric Guitar", "  ", {}), "Give the tuning a name.");
        // An offset of 6 is outside the accepted range for a string.
        EXPECT_EQ(run.library.saveTuning("Electric Guitar", "Wild", {6}),
                  "A string is tuned beyond five semitones.");
        EXPECT_EQ(run.library.saveTuning("Piano", "Stretched", {}),
                  "Piano has no tunings to choose.");
        // The bass tuning is saved only so it can be deleted; deleting a built-in name is then
        // refused.
        EXPECT_FALSE(run.library.saveTuning("Bass Guitar", "Gone Soon", {1, 1, 1, 1}));
        EXPECT_TRUE(run.library.deleteTuning("Bass Guitar", "Gone Soon"));
        EXPECT_FALSE(run.library.deleteTuning("Bass Guitar", "Drop D")) << "built-in ones stay";
    }
    ProgramRun again(dir.path());
    const auto tunings = again.library.tunings("Electric Guitar");
    const auto* mine = find(tunings, "Low Rock");
    ASSERT_NE(mine, nullptr);
    EXPECT_TRUE(mine->user);
    EXPECT_EQ(mine->offsets, (std::vector<int>{-2, -2, -2, -2, -2, -2}));
    // Notes are the instrument's open strings plus the offsets, so each note is two below its
    // usual value; 38, for example, comes from 40.
    EXPECT_EQ(mine->notes, (std::vector<int>{38, 43, 48, 53, 57, 62}));
    EXPECT_EQ(tunings.back().name, "Low Rock") << "the user's own come after the built-in ones";
    ASSERT_NE(find(tunings, "Drop D"), nullptr);
    EXPECT_FALSE(find(tunings, "Drop D")->user);
    EXPECT_EQ(find(again.library.tunings("Bass Guitar"), "Gone Soon"), nullptr);
    EXPECT_EQ(find(again.library.tunings("Bass Guitar"), "Low Rock"), nullptr)
        << "a tuning belongs to its instrument";
}

TEST(UserLibrary, AUserTypeIsOfferedEverywhereAtOnceAndAfterARestart) {
    testing::TempDir dir;
    {
        ProgramRun run(dir.path());
        auto& theory = run.hub.theory();
        ASSERT_FALSE(has(theory.allChordTypes(), "Mystic"));  // the tables are built already
        // saveType returns nullopt on success, and splitDegrees accepts # and b in the text.
        EXPECT_EQ(run.library.saveType({"Mystic", false, splitDegrees("1 #4 b7 3")}), std::nullopt);
        EXPECT_EQ(run.library.saveType({"Mine", true, splitDegrees("1 2 b3 5 6")}), std::nullopt);
        EXPECT_TRUE(has(theory.allChordTypesBasic(), "Mystic"));
        EXPECT_TRUE(has(theory.scaleTypeNamesBasic(), "Mine"));
        EXPECT_NE(run.hub.getChordTypeDefinition("Mystic"), nullptr);

        // Saved again under its name, the type is replaced; fingerings follow the new notes.
        auto* guitar = run.hub.instrumentModel();
        // Fingerings for Mystic are fetched before the type is replaced, so they can be compared
        // with the ones fetched after.
        const auto before = guitar->chordsForNote(0, "Mystic", 0, 6);
        ASSERT_FALSE(before->empty());
        EXPECT_EQ(run.library.saveType({"Mystic", false, splitDegrees("1 #4 b7 3 6 9")}),
                  std::nullopt);
        const auto chords = guitar->chordsForNote(0, "Mystic", 0, 6);
        ASSERT_FALSE(chords->empty());
        EXPECT_NE(chords, before) << "the fingerings of the old definition were dropped";
        EXPECT_EQ(run.hub.getChordTypeDefinition("Mystic")->count(), 6);

        EXPECT_EQ(run.library.saveType({"Minor", false, splitDegrees("1 b3 5")}),
                  "\"Minor\" is a built-in chord type; choose another name.");
        // 2 and 9 name the same pitch class, so the type is refused.
        EXPECT_EQ(run.library.saveType({"Twin", false, splitDegrees("1 2 9")}),
                  "\"2\" and \"9\" are the same note.");
    }
    ProgramRun again(dir.path());
    auto& theory = again.hub.theory();
    EXPECT_TRUE(has(theory.allChordTypes(), "Mystic"));
    EXPECT_EQ(theory.getChordTypeDefinition("Mystic")->count(), 6);
    EXPECT_TRUE(has(theory.scaleTypeNamesAdvanced(), "Mine"));
    // The scale type is selected before it is deleted, so the delete has to move the hub off it.
    again.hub.setScaleType("Mine");
    EXPECT_TRUE(again.library.deleteType("Mine", true));
    EXPECT_FALSE(has(theory.scaleTypeNamesBasic(), "Mine"));
    EXPECT_EQ(again.hub.scaleType(), "Major") << "the screens are not left on a type that is gone";
    // Built-in types cannot be deleted.
    EXPECT_FALSE(again.library.deleteType("Major", true));
}

}  // namespace
}  // namespace doveded
