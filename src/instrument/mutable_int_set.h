#pragma once

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace doveded {

// An insertion-ordered set of integers: adding a value already present does nothing. The sets
// of a fretboard hold a handful of frets each, so a linear scan beats hashing.
class MutableIntSet {
  public:
    MutableIntSet() = default;
    explicit MutableIntSet(int value) : values_{value} {}
    MutableIntSet(std::initializer_list<int> values) {
        for (int v : values) add(v);
    }

    // True when the value was not there yet.
    bool add(int value) {
        if (contains(value)) return false;
        values_.push_back(value);
        return true;
    }
    bool contains(int value) const {
        return std::find(values_.begin(), values_.end(), value) != values_.end();
    }
    void remove(int value) { std::erase(values_, value); }
    void clear() { values_.clear(); }

    int count() const { return static_cast<int>(values_.size()); }
    bool empty() const { return values_.empty(); }
    int at(int index) const { return values_[std::size_t(index)]; }
    const std::vector<int>& values() const { return values_; }
    auto begin() const { return values_.begin(); }
    auto end() const { return values_.end(); }

    bool operator==(const MutableIntSet&) const = default;

  private:
    std::vector<int> values_;
};

}  // namespace doveded
