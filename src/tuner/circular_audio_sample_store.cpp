/*
 * Keeps the most recent max samples of a stream in a fixed ring. addSamples() writes at endIndex_
 * and wraps to position 0, and lastNRecords() reads back the n positions before endIndex_,
 * splitting the copy at the wrap. One mutex guards the ring, endIndex_ and size_. The constructor
 * zero-fills the ring, so positions never written read as zero.
 */
#include "tuner/circular_audio_sample_store.h"

#include <algorithm>
#include <stdexcept>

namespace doveded {

CircularAudioSampleStore::CircularAudioSampleStore(std::size_t max) : max_(max) {
    if (max_ == 0) throw std::invalid_argument("sample store capacity must be at least 1");
    samples_.assign(max_, 0);
}

void CircularAudioSampleStore::clear() {
    std::lock_guard lock(mutex_);
    std::fill(samples_.begin(), samples_.end(), std::int16_t{0});
    endIndex_ = 0;
    size_ = 0;
}

void CircularAudioSampleStore::addSamples(const std::int16_t* samples, std::size_t count) {
    // For example, max 4 and count 10 skip the first 6 samples and copy the last 4.
    if (count > max_) {
        // Older samples of an oversized block would be overwritten within this call anyway.
        samples += count - max_;
        count = max_;
    }
    if (count == 0) return;
    std::lock_guard lock(mutex_);
    std::int16_t* ring = samples_.data();
    // For example, max 8, endIndex_ 6 and count 5 give wrapped 3 and head 2: positions 6 and 7,
    // then 0 to 2, are filled, and endIndex_ becomes 3.
    if (endIndex_ + count > max_) {
        const std::size_t wrapped = endIndex_ + count - max_;
        const std::size_t head = count - wrapped;
        std::copy_n(samples, head, ring + endIndex_);
        std::copy_n(samples + head, wrapped, ring);
        endIndex_ = wrapped;
        size_ = max_;
    } else {
        std::copy_n(samples, count, ring + endIndex_);
        endIndex_ += count;
        // endIndex_ may reach max_ exactly here; the next call then takes the branch above with
        // head 0, so all of its samples go from position 0.
        size_ = std::min(max_, size_ + count);
    }
}

bool CircularAudioSampleStore::lastNRecords(std::size_t n, std::span<std::int16_t> out) const {
    // Checked before locking, since max_ never changes.
    if (n > max_ || n > out.size()) return false;
    std::lock_guard lock(mutex_);
    const std::int16_t* ring = samples_.data();
    if (endIndex_ >= n) {
        std::copy_n(ring + (endIndex_ - n), n, out.data());
    } else {
        // The older part ends at the end of the ring, the newer part starts at position 0.
        const std::size_t older = n - endIndex_;
        // For example, max 8, endIndex_ 2 and n 5 give older 3: positions 5 to 7, then 0 and 1.
        std::copy_n(ring + (max_ - older), older, out.data());
        std::copy_n(ring, endIndex_, out.data() + older);
    }
    return true;
}

std::size_t CircularAudioSampleStore::size() const {
    std::lock_guard lock(mutex_);
    return size_;
}

std::size_t CircularAudioSampleStore::endIndex() const {
    std::lock_guard lock(mutex_);
    return endIndex_;
}

}  // namespace doveded
