#pragma once

#include <filesystem>
#include <string>

namespace doveded {

// Where the program finds and keeps its files. Each folder can be moved by an environment
// variable so that tests and the CLI run in temporary folders:
//   DOVEDED_RESOURCES   the shipped resources (property lists, songs, help, sounds)
//   DOVEDED_CONFIG_DIR  settings (default $XDG_CONFIG_HOME/doveded, else ~/.config/doveded)
//   DOVEDED_DATA_DIR    the record store and other data (default $XDG_DATA_HOME/doveded)
//   DOVEDED_DOCUMENTS_DIR  the user's documents and their "Inbox" (default <data>/Documents)
struct Paths {
    std::filesystem::path resources;
    std::filesystem::path config;
    std::filesystem::path data;
    std::filesystem::path documents;

    std::filesystem::path inbox() const { return documents / "Inbox"; }
    std::filesystem::path settingsFile() const { return config / "settings.plist"; }

    static Paths fromEnvironment();
    // Creates the writable folders that are missing; false (with a log line) when one cannot be.
    bool ensureWritableFolders() const;
};

// A folder as a file URL ending in "/": letters, digits, "/" and "-._~" as they are, every
// other byte of the path percent-encoded.
std::string fileUrl(const std::filesystem::path& folder);

// The resources folder when no override is given: beside the installed program, else the
// source tree's folder the build was configured from.
std::filesystem::path defaultResourcesFolder();

}  // namespace doveded
