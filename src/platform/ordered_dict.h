/*
 * Stores entries as a vector of key/value pairs, so iteration follows the order keys were first
 * added and every lookup is a linear scan with find. The adding members (the initializer-list
 * constructor, operator[], insert_or_assign and emplace) each call find before appending, so
 * through them a key is held at most once. They differ only in what happens when the key is
 * already there. Erasing shifts later entries down, which keeps the order of the rest; as with any
 * vector, appending or erasing can invalidate iterators that callers hold.
 */
#pragma once

#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace doveded {

// A dictionary that keeps its keys in insertion order, as property lists and JSON documents
// list them; lookups are linear, which suits the small dictionaries we keep.
template <typename V>
class BasicOrderedDict {
  public:
    using value_type = std::pair<std::string, V>;
    using Storage = std::vector<value_type>;
    using iterator = typename Storage::iterator;
    using const_iterator = typename Storage::const_iterator;

    BasicOrderedDict() = default;
    // Duplicates collapse: {{"a",1},{"b",2},{"a",3}} gives a=3 then b, and a keeps its first
    // position.
    BasicOrderedDict(std::initializer_list<value_type> init) {
        for (const auto& e : init) insert_or_assign(e.first, e.second);
    }

    iterator begin() { return items_.begin(); }
    iterator end() { return items_.end(); }
    const_iterator begin() const { return items_.begin(); }
    const_iterator end() const { return items_.end(); }
    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    void clear() { items_.clear(); }

    iterator find(std::string_view key) {
        return std::find_if(items_.begin(), items_.end(),
                            [&](const value_type& e) { return e.first == key; });
    }
    const_iterator find(std::string_view key) const {
        return std::find_if(items_.begin(), items_.end(),
                            [&](const value_type& e) { return e.first == key; });
    }
    bool contains(std::string_view key) const { return find(key) != end(); }

    const V& at(std::string_view key) const {
        auto it = find(key);
        if (it == end()) throw std::out_of_range("no such key");
        return it->second;
    }
    // Unlike at, a missing key is appended with a default-constructed value, so reading through
    // operator[] can grow the dictionary.
    V& operator[](std::string_view key) {
        auto it = find(key);
        if (it != end()) return it->second;
        items_.emplace_back(std::string(key), V{});
        return items_.back().second;
    }

    std::pair<iterator, bool> insert_or_assign(std::string_view key, V value) {
        auto it = find(key);
        if (it != end()) {
            it->second = std::move(value);
            return {it, false};
        }
        items_.emplace_back(std::string(key), std::move(value));
        // The new entry is the last one; the bool is true when the key was added and false when
        // its value was replaced in place.
        return {items_.end() - 1, true};
    }
    // Keeps an existing entry, as std::map::emplace does.
    std::pair<iterator, bool> emplace(std::string_view key, V value) {
        auto it = find(key);
        if (it != end()) return {it, false};
        items_.emplace_back(std::string(key), std::move(value));
        return {items_.end() - 1, true};
    }

    std::size_t erase(std::string_view key) {
        auto it = find(key);
        if (it == end()) return 0;
        items_.erase(it);
        return 1;
    }
    iterator erase(const_iterator it) { return items_.erase(it); }

    // Order counts too: the same pairs added in a different order compare unequal.
    bool operator==(const BasicOrderedDict& o) const { return items_ == o.items_; }

  private:
    Storage items_;
};

}  // namespace doveded
