/*
 * Holds up to capacity positive values in a ring and returns their median. The median is taken by
 * sorting a copy in a preallocated scratch vector, so values_ keeps insertion order and the next
 * write still replaces the oldest value.
 */
#include "tuner/fast_double_array.h"

#include <algorithm>
#include <stdexcept>

namespace doveded {

FastDoubleArray::FastDoubleArray(std::size_t capacity) : values_(capacity), sorted_(capacity) {
    if (capacity == 0) throw std::invalid_argument("FastDoubleArray capacity must be at least 1");
}

void FastDoubleArray::addNumber(double x) {
    if (!(x > 0)) return;
    // Once writeIndex_ reaches capacity, the next write wraps to slot 0.
    const std::size_t slot = writeIndex_ >= values_.size() ? 0 : writeIndex_;
    values_[slot] = x;
    writeIndex_ = slot + 1;
    // filled_ grows until the first wrap, then stays at capacity.
    if (slot >= filled_) filled_ = slot + 1;
}

std::optional<double> FastDoubleArray::median() {
    if (filled_ == 0) return std::nullopt;
    if (filled_ == 1) return values_[0];
    std::copy_n(values_.begin(), filled_, sorted_.begin());
    std::sort(sorted_.begin(), sorted_.begin() + static_cast<std::ptrdiff_t>(filled_));
    const std::size_t m = filled_ / 2;
    // For example, {3, 1, 2, 5} sorts to 1 2 3 5, m is 2, and the median is 2.5.
    return filled_ % 2 == 1 ? sorted_[m] : (sorted_[m - 1] + sorted_[m]) * 0.5;
}

void FastDoubleArray::clear() {
    // Old values are left in place; they are never read, because reads stop at filled_.
    writeIndex_ = 0;
    filled_ = 0;
}

}  // namespace doveded
