#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

#include "support/test_support.h"

namespace {

struct RunResult {
    int status = -1;
    std::string output;
};

RunResult runApp(const std::string& env, const std::string& args) {
    std::string cmd = env + " '" DOVEDED_APP_BINARY "' " + args + " 2>&1";
    RunResult r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 512> buf{};
    while (fgets(buf.data(), buf.size(), p)) r.output += buf.data();
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

}  // namespace

TEST(AppStart, ShowsItsWindowOffscreenAndQuitsCleanly) {
    doveded::testing::TempDir dir;
    std::string env = "QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software DOVEDED_CONFIG_DIR='" +
                      (dir / "config").string() + "' DOVEDED_DATA_DIR='" + (dir / "data").string() +
                      "'";
    // Runs until the screen in front, built after the first frame, is drawn too.
    auto r = runApp(env, "--quit-when-ready --report-startup");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("first-frame-monotonic-ns"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("screen-ready-monotonic-ns"), std::string::npos) << r.output;
    // QML problems show up as warnings on the console; a clean start has none.
    EXPECT_EQ(r.output.find("qrc:"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("QML"), std::string::npos) << r.output;
    // The settings store is created in the configuration folder it was pointed at.
    EXPECT_TRUE(std::filesystem::exists(dir / "config" / "settings.plist"));
}

TEST(AppStart, RunsOnDefaultsWhenTheConfigurationFolderCannotBeWritten) {
    doveded::testing::TempDir dir;
    // A file where the folder should be: not writable even for root.
    doveded::testing::writeFile(dir / "ro", "not a folder");
    std::string env = "QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software DOVEDED_CONFIG_DIR='" +
                      (dir / "ro" / "config").string() + "' DOVEDED_DATA_DIR='" +
                      (dir / "data").string() + "'";
    auto r = runApp(env, "--quit-after-first-frame");
    EXPECT_EQ(r.status, 0) << r.output;
}
