/*
 * Each full name maps to an immutable shared list of observers. Adding or removing an observer
 * builds a new list and swaps it in under the mutex, so post only copies the list pointer and then
 * calls observers with the lock released. Removal also clears each dropped observer's alive flag,
 * which a post walking an older list checks before every call.
 */
#include "platform/notification_center.h"

namespace doveded {

NotificationCenter::NotificationCenter(std::string appIdentifier)
    : prefix_(std::move(appIdentifier)) {}

std::string NotificationCenter::fullName(std::string_view suffix) const {
    std::string name;
    name.reserve(prefix_.size() + 1 + suffix.size());
    name += prefix_;
    name += '.';
    name += suffix;
    return name;
}

std::uint64_t NotificationCenter::addObserver(const void* owner, std::string_view suffix,
                                              ObserverFn fn) {
    auto name = fullName(suffix);
    std::lock_guard lock(mutex_);
    auto obs = std::make_shared<Observer>();
    obs->id = nextId_++;
    obs->owner = owner;
    obs->fn = std::move(fn);
    auto& slot = byName_[name];
    // A post holding the old list keeps seeing it unchanged, so a new observer is not called by a
    // post already under way.
    auto next = std::make_shared<List>(slot ? *slot : List{});
    next->push_back(obs);
    slot = std::move(next);
    return obs->id;
}

void NotificationCenter::removeObserver(const void* owner) {
    std::lock_guard lock(mutex_);
    for (auto it = byName_.begin(); it != byName_.end();) {
        auto next = std::make_shared<List>();
        for (const auto& o : *it->second) {
            if (o->owner == owner) {
                // Clearing the flag reaches any list a running post holds, since the Observer
                // object is shared between the old and new lists.
                o->alive = false;
            } else {
                next->push_back(o);
            }
        }
        // Empty lists are erased, so post finds no entry and observerCount gives 0.
        if (next->empty()) {
            it = byName_.erase(it);
        } else {
            it->second = std::move(next);
            ++it;
        }
    }
}

void NotificationCenter::removeObserver(const void* owner, std::string_view suffix) {
    auto name = fullName(suffix);
    std::lock_guard lock(mutex_);
    auto it = byName_.find(name);
    if (it == byName_.end()) return;
    auto next = std::make_shared<List>();
    for (const auto& o : *it->second) {
        if (o->owner == owner) {
            o->alive = false;
        } else {
            next->push_back(o);
        }
    }
    if (next->empty()) {
        byName_.erase(it);
    } else {
        it->second = std::move(next);
    }
}

void NotificationCenter::removeObserverById(std::uint64_t id) {
    std::lock_guard lock(mutex_);
    for (auto it = byName_.begin(); it != byName_.end(); ++it) {
        auto next = std::make_shared<List>();
        bool found = false;
        for (const auto& o : *it->second) {
            if (o->id == id) {
                o->alive = false;
                found = true;
            } else {
                next->push_back(o);
            }
        }
        // Ids are unique across names, so the search stops at the first list that held the id; an
        // unknown id leaves everything unchanged.
        if (found) {
            if (next->empty()) {
                byName_.erase(it);
            } else {
                it->second = std::move(next);
            }
            return;
        }
    }
}

void NotificationCenter::post(std::string_view suffix, std::any object,
                              std::map<std::string, std::string> userInfo) {
    Notification n{fullName(suffix), std::move(object), std::move(userInfo)};
    std::shared_ptr<const List> snapshot;
    {
        std::lock_guard lock(mutex_);
        auto it = byName_.find(n.name);
        if (it == byName_.end()) return;
        snapshot = it->second;
    }
    for (const auto& o : *snapshot) {
        // An observer removed by an earlier callback in this same post is skipped here.
        if (o->alive.load(std::memory_order_acquire)) o->fn(n);
    }
}

void NotificationCenter::postOnMain(MainQueue& main, std::string_view suffix, std::any object,
                                    std::map<std::string, std::string> userInfo) {
    // The task captures this, so the center must outlive it; the name is built only when the task
    // runs on the main queue.
    main.post([this, s = std::string(suffix), o = std::move(object),
               u = std::move(userInfo)]() mutable { post(s, std::move(o), std::move(u)); });
}

std::size_t NotificationCenter::observerCount(std::string_view suffix) const {
    auto name = fullName(suffix);
    std::lock_guard lock(mutex_);
    auto it = byName_.find(name);
    return it == byName_.end() ? 0 : it->second->size();
}

}  // namespace doveded
