/*
 * Tests build the program's folders from environment variables: specific overrides take
 * precedence, and otherwise the XDG folders get the program's own subfolder appended. The
 * documents folder, inbox and settings file are derived from the config and data folders. Creating
 * missing folders is recursive, and a failure returns false with a log line instead of stopping.
 * fileUrl turns a path into a percent-encoded folder URL.
 */
#include "platform/paths.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "support/test_support.h"

namespace doveded {
namespace {

// Sets an environment variable for the scope of the object. On destruction, it restores the
// earlier value or removes the variable if there was none. name_ is kept as a pointer, so the name
// must outlive the object.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        // The old value is copied at once, because setenv may overwrite the storage that getenv's
        // pointer refers to.
        if (const char* old = getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(Paths, EnvironmentOverridesEveryFolderAndMissingOnesAreCreated) {
    testing::TempDir dir;
    // Two levels are missing here, so ensureWritableFolders must create parent folders as well.
    ScopedEnv c("DOVEDED_CONFIG_DIR", (dir / "c" / "deep").string());
    ScopedEnv d("DOVEDED_DATA_DIR", (dir / "d").string());
    ScopedEnv r("DOVEDED_RESOURCES", (dir / "missing-resources").string());
    testing::LogCapture logs;
    Paths p = Paths::fromEnvironment();
    EXPECT_EQ(p.config, dir / "c" / "deep");
    EXPECT_EQ(p.data, dir / "d");
    EXPECT_EQ(p.documents, dir / "d" / "Documents");
    EXPECT_EQ(p.inbox(), dir / "d" / "Documents" / "Inbox");
    EXPECT_EQ(p.settingsFile(), dir / "c" / "deep" / "settings.plist");
    EXPECT_TRUE(p.ensureWritableFolders());
    EXPECT_TRUE(std::filesystem::is_directory(p.config));
    EXPECT_TRUE(std::filesystem::is_directory(p.inbox()));
}

TEST(Paths, XdgFoldersAreUsedWithoutOverrides) {
    testing::TempDir dir;
    ScopedEnv x("XDG_CONFIG_HOME", (dir / "xc").string());
    ScopedEnv y("XDG_DATA_HOME", (dir / "xd").string());
    unsetenv("DOVEDED_CONFIG_DIR");
    unsetenv("DOVEDED_DATA_DIR");
    unsetenv("DOVEDED_DOCUMENTS_DIR");
    Paths p = Paths::fromEnvironment();
    // The program's own folder name is appended to each XDG base folder.
    EXPECT_EQ(p.config, dir / "xc" / "doveded");
    EXPECT_EQ(p.data, dir / "xd" / "doveded");
}

TEST(Paths, AFolderThatCannotBeMadeIsReportedNotFatal) {
    testing::TempDir dir;
    testing::writeFile(dir / "file", "x");
    Paths p;
    // The config path runs through a regular file, so it cannot be created, while the data folders
    // can.
    p.config = dir / "file" / "config";
    p.data = dir / "data";
    p.documents = dir / "data" / "Documents";
    testing::LogCapture logs;
    EXPECT_FALSE(p.ensureWritableFolders());
    EXPECT_TRUE(logs.contains("cannot be written"));
}

// Help pages and other local files are opened by URL: the path's unsafe bytes (spaces,
// reserved characters, each byte of a non-ASCII letter) are percent-encoded, and the URL always
// names a folder.
TEST(Paths, FileUrlEncodesWhatAUrlCannotHoldAndEndsInASlash) {
    struct Case {
        const char* path;
        const char* url;
    };
    for (const Case& c : {
             Case{"/res/help", "file:///res/help/"},
             Case{"/res/./help/", "file:///res/./help/"},
             Case{"/a b/c%d#e?f", "file:///a%20b/c%25d%23e%3Ff/"},
             Case{"/Gitarre/Übung~1_x-y.z", "file:///Gitarre/%C3%9Cbung~1_x-y.z/"},
             Case{"/", "file:///"},
         }) {
        EXPECT_EQ(fileUrl(c.path), c.url) << c.path;
    }
}

}  // namespace
}  // namespace doveded
