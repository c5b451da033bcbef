#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <vector>

namespace doveded {

// A bounded ring read newest first: when full, a new item replaces the oldest one. The light
// frame queue of the guitar link is built on it. Items are held by value; hold a shared
// pointer to share one. No lock of its own: the owner decides which thread uses it.
template <typename T>
class CircularBuffer {
  public:
    // Capacity must be at least 1.
    explicit CircularBuffer(std::size_t capacity) : slots_(capacity) {
        if (capacity == 0)
            throw std::invalid_argument("CircularBuffer capacity must be at least 1");
    }

    void addItem(T item) {
        head_ = head_ + 1 == slots_.size() ? 0 : head_ + 1;
        if (count_ < slots_.size()) ++count_;
        slots_[head_] = std::move(item);
    }

    // The most recently added item still held, removed from the buffer; nothing when empty.
    std::optional<T> nextItem() {
        if (count_ == 0) return std::nullopt;
        std::optional<T> item = std::move(slots_[head_]);
        slots_[head_] = T{};
        --count_;
        head_ = head_ == 0 ? slots_.size() - 1 : head_ - 1;
        return item;
    }

    bool hasItems() const { return count_ > 0; }
    std::size_t count() const { return count_; }
    std::size_t capacity() const { return slots_.size(); }

    void clear() {
        for (auto& slot : slots_) slot = T{};
        count_ = 0;
        head_ = 0;
    }

  private:
    std::vector<T> slots_;
    std::size_t count_ = 0;
    std::size_t head_ = 0;
};

}  // namespace doveded
