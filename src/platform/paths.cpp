/*
 * Works out the program's folders from environment variables, falling back to the XDG and
 * home-folder conventions, and encodes a folder as a file URL. fromEnvironment only computes paths
 * and warns about a missing resources folder; nothing is created until ensureWritableFolders is
 * called.
 */
#include "platform/paths.h"

#include <unistd.h>

#include <cstdlib>
#include <system_error>

#include "platform/log.h"

#ifndef DOVEDED_SOURCE_RESOURCES
#define DOVEDED_SOURCE_RESOURCES ""
#endif

namespace doveded {

namespace {

// An unset variable and one set to an empty text both come back as an empty path, which callers
// take as no override.
std::filesystem::path envPath(const char* name) {
    const char* v = std::getenv(name);
    return (v && *v) ? std::filesystem::path(v) : std::filesystem::path();
}

std::filesystem::path home() {
    auto h = envPath("HOME");
    return h.empty() ? std::filesystem::temp_directory_path() : h;
}

std::filesystem::path executableFolder() {
    std::error_code ec;
    // Reads the link that the Linux /proc file system keeps to the running program; on error, the
    // empty path tells the caller there is no installed layout to check.
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe.parent_path();
}

}  // namespace

std::filesystem::path defaultResourcesFolder() {
    std::error_code ec;
    auto exeDir = executableFolder();
    if (!exeDir.empty()) {
        // For a program at /usr/bin/doveded, this checks /usr/share/doveded/resources.
        auto installed = exeDir.parent_path() / "share" / "doveded" / "resources";
        if (std::filesystem::is_directory(installed, ec)) return installed;
    }
    return std::filesystem::path(DOVEDED_SOURCE_RESOURCES);
}

Paths Paths::fromEnvironment() {
    Paths p;
    p.resources = envPath("DOVEDED_RESOURCES");
    if (p.resources.empty()) p.resources = defaultResourcesFolder();

    p.config = envPath("DOVEDED_CONFIG_DIR");
    if (p.config.empty()) {
        auto xdg = envPath("XDG_CONFIG_HOME");
        // With HOME=/home/u and no XDG_CONFIG_HOME, this gives /home/u/.config/doveded.
        p.config = (xdg.empty() ? home() / ".config" : xdg) / "doveded";
    }
    p.data = envPath("DOVEDED_DATA_DIR");
    if (p.data.empty()) {
        auto xdg = envPath("XDG_DATA_HOME");
        p.data = (xdg.empty() ? home() / ".local" / "share" : xdg) / "doveded";
    }
    p.documents = envPath("DOVEDED_DOCUMENTS_DIR");
    if (p.documents.empty()) p.documents = p.data / "Documents";

    std::error_code ec;
    if (!std::filesystem::is_directory(p.resources, ec))
        logOnce("resources-missing", LogLevel::Warning,
                "Resource folder " + p.resources.string() + " does not exist");
    return p;
}

bool Paths::ensureWritableFolders() const {
    bool ok = true;
    for (const auto* dir : {&config, &data, &documents}) {
        std::error_code ec;
        std::filesystem::create_directories(*dir, ec);
        // create_directories succeeds on a folder that already exists, so the access check is what
        // catches a read-only folder; one failure does not stop the other folders being tried.
        if (ec || ::access(dir->c_str(), W_OK) != 0) {
            logOnce("unwritable:" + dir->string(), LogLevel::Warning,
                    "Folder " + dir->string() + " cannot be written; running on defaults");
            ok = false;
        }
    }
    std::error_code ec;
    // The inbox sits under documents, so it is made after that folder; if it cannot be made, the
    // result does not change.
    std::filesystem::create_directories(inbox(), ec);
    return ok;
}

std::string fileUrl(const std::filesystem::path& folder) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out = "file://";
    for (unsigned char c : folder.generic_string()) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    if (out.back() != '/') out += '/';
    return out;
}

}  // namespace doveded
