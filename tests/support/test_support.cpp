/*
 * Provides helpers the tests share: a temporary folder removed on destruction, a log sink that
 * records lines while it is in scope, whole-file write and read, and the resources folder taken
 * from Paths::fromEnvironment.
 */
#include "support/test_support.h"

#include <fstream>
#include <iterator>
#include <random>
#include <system_error>

#include "platform/paths.h"

namespace doveded::testing {

TempDir::TempDir() {
    std::random_device rd;
    // Each try uses a random name, and create_directory returns false when that name exists, so a
    // clash is tried again; after 100 failures the constructor throws.
    for (int i = 0; i < 100; ++i) {
        auto candidate =
            std::filesystem::temp_directory_path() / ("doveded-test-" + std::to_string(rd()));
        std::error_code ec;
        if (std::filesystem::create_directory(candidate, ec)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
    std::error_code ec;
    // Give back write permission that a test may have taken away, then remove.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    // remove_all cannot delete entries inside a folder without write permission, so each entry
    // gets owner rights back first; every error goes to ec, so the destructor never throws.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
    }
    std::filesystem::remove_all(path_, ec);
}

LogCapture::LogCapture() {
    // The sink appends under the mutex, and lines and contains read under the same lock.
    previous_ = setLogSink([this](LogLevel, std::string_view line) {
        std::lock_guard lock(mutex_);
        lines_.emplace_back(line);
    });
}

LogCapture::~LogCapture() {
    // Putting back the saved sink makes nested captures unwind in reverse order.
    setLogSink(previous_);
}

std::vector<std::string> LogCapture::lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

bool LogCapture::contains(const std::string& fragment) const {
    std::lock_guard lock(mutex_);
    for (const auto& l : lines_)
        if (l.find(fragment) != std::string::npos) return true;
    return false;
}

void writeFile(const std::filesystem::path& path, const std::string& content) {
    // Parent folders are created first, so a test can write to a path that does not exist yet.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << content;
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as an empty string.
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::filesystem::path resourcesFolder() {
    return Paths::fromEnvironment().resources;
}

}  // namespace doveded::testing
