#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <utility>

namespace doveded {

// Song files the program was asked to open from outside (named on the command line), kept
// until the screen that opens such files comes to the front and takes them.
class DocumentRequests {
  public:
    static DocumentRequests& shared() {
        static DocumentRequests requests;
        return requests;
    }
    void request(std::filesystem::path file) {
        std::lock_guard lock(mutex_);
        file_ = std::move(file);
    }
    std::optional<std::filesystem::path> take() {
        std::lock_guard lock(mutex_);
        return std::exchange(file_, std::nullopt);
    }

  private:
    std::mutex mutex_;
    std::optional<std::filesystem::path> file_;
};

}  // namespace doveded
