#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <vector>

namespace doveded {

// A list whose elements never move once added, kept in a few large chunks: a song's events
// are referred to by address from its event list, and a song of many thousand events should
// cost a handful of allocations, not one per block of a dozen events as a deque makes.
template <typename T>
class StableStore {
  public:
    // Makes sure the next `count` additions land in one chunk.
    void reserve(std::size_t count) {
        if (!chunks_.empty() && chunks_.back().capacity() - chunks_.back().size() >= count) return;
        if (count == 0) return;
        chunks_.emplace_back().reserve(count);
    }

    template <typename... Args>
    T& emplace_back(Args&&... args) {
        if (chunks_.empty() || chunks_.back().size() == chunks_.back().capacity()) {
            const std::size_t last = chunks_.empty() ? 0 : chunks_.back().capacity();
            chunks_.emplace_back().reserve(std::max<std::size_t>(64, last * 2));
        }
        ++size_;
        return chunks_.back().emplace_back(std::forward<Args>(args)...);
    }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    template <typename Store, typename Value>
    class Iterator {
      public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = Value*;
        using reference = Value&;

        Iterator() = default;
        Iterator(Store* store, std::size_t chunk, std::size_t index)
            : store_(store), chunk_(chunk), index_(index) {
            skipEmpty();
        }
        reference operator*() const { return store_->chunks_[chunk_][index_]; }
        pointer operator->() const { return &**this; }
        Iterator& operator++() {
            ++index_;
            skipEmpty();
            return *this;
        }
        Iterator operator++(int) {
            Iterator old = *this;
            ++*this;
            return old;
        }
        bool operator==(const Iterator& o) const {
            return chunk_ == o.chunk_ && index_ == o.index_;
        }

      private:
        void skipEmpty() {
            while (chunk_ < store_->chunks_.size() && index_ >= store_->chunks_[chunk_].size()) {
                ++chunk_;
                index_ = 0;
            }
        }
        Store* store_ = nullptr;
        std::size_t chunk_ = 0;
        std::size_t index_ = 0;
    };
    using iterator = Iterator<StableStore, T>;
    using const_iterator = Iterator<const StableStore, const T>;

    iterator begin() { return {this, 0, 0}; }
    iterator end() { return {this, chunks_.size(), 0}; }
    const_iterator begin() const { return {this, 0, 0}; }
    const_iterator end() const { return {this, chunks_.size(), 0}; }

  private:
    std::vector<std::vector<T>> chunks_;  // each filled only up to its capacity
    std::size_t size_ = 0;
};

}  // namespace doveded
