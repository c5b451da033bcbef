#pragma once

#include <cstddef>
#include <optional>
#include <vector>

namespace doveded {

// A fixed-capacity window of recent positive values with their median; the tuner steadies its
// reading with one of capacity 5. Not thread-safe: it lives on the main thread.
class FastDoubleArray {
  public:
    // Capacity must be at least 1.
    explicit FastDoubleArray(std::size_t capacity);

    // Keeps x when it is positive (zero, negatives and NaN are ignored), overwriting the oldest
    // value once the window is full.
    void addNumber(double x);

    // Median of the values held; nothing while the window is empty.
    std::optional<double> median();

    void clear();

    std::size_t capacity() const { return values_.size(); }
    std::size_t count() const { return filled_; }

  private:
    std::vector<double> values_;
    std::vector<double> sorted_;  // scratch for the median, allocated once
    std::size_t writeIndex_ = 0;
    std::size_t filled_ = 0;
};

}  // namespace doveded
