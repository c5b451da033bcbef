#pragma once

#include <any>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/main_queue.h"

namespace doveded {

struct Notification {
    std::string name;  // the full name: application identifier, a dot, the suffix
    std::any object;   // what the poster hands along, or empty
    std::map<std::string, std::string> userInfo;
};

using ObserverFn = std::function<void(const Notification&)>;

// Notifications by name, in process. Posting calls the observers synchronously on the posting
// thread, in the order they were added; postOnMain defers the whole post to the main queue.
// An observer removed while a post is under way is not called after its removal.
class NotificationCenter {
  public:
    explicit NotificationCenter(std::string appIdentifier);

    const std::string& appIdentifier() const { return prefix_; }
    // The application's identifier, a dot and the suffix.
    std::string fullName(std::string_view suffix) const;

    // Observers are grouped by owner so that an object can drop all of its own at once.
    std::uint64_t addObserver(const void* owner, std::string_view suffix, ObserverFn fn);
    void removeObserver(const void* owner);
    void removeObserver(const void* owner, std::string_view suffix);
    void removeObserverById(std::uint64_t id);

    void post(std::string_view suffix, std::any object = {},
              std::map<std::string, std::string> userInfo = {});
    void postOnMain(MainQueue& main, std::string_view suffix, std::any object = {},
                    std::map<std::string, std::string> userInfo = {});

    std::size_t observerCount(std::string_view suffix) const;

  private:
    struct Observer {
        std::uint64_t id;
        const void* owner;
        ObserverFn fn;
        std::atomic<bool> alive{true};
    };
    using List = std::vector<std::shared_ptr<Observer>>;

    std::string prefix_;
    mutable std::mutex mutex_;
    // Lists are replaced, never edited in place, so that a post can hold a snapshot cheaply.
    std::unordered_map<std::string, std::shared_ptr<const List>> byName_;
    std::uint64_t nextId_ = 1;
};

}  // namespace doveded
