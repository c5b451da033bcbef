#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

namespace doveded {

// A ring of 16-bit samples from which the pitch detector takes its analysis window: the
// newest n samples, oldest first.
//
// Appends and window copies may come from different threads (captured blocks arrive on the
// main thread, the window is taken on the analysis queue). A lock around each keeps them from
// overlapping; both are at most two block moves, so the lock is held only briefly.
class CircularAudioSampleStore {
  public:
    // Capacity in samples; must be at least 1.
    explicit CircularAudioSampleStore(std::size_t max);

    // Forgets every sample and zero-fills the ring.
    void clear();

    // Appends count samples. A block longer than the ring keeps only its newest max samples.
    void addSamples(const std::int16_t* samples, std::size_t count);

    // Copies the n most recent ring positions, oldest first, into out (which must hold at least
    // n). Positions never written read as zero: a caller that wants only real samples waits
    // until size() >= n. Returns false and copies nothing when n exceeds the capacity or out.
    bool lastNRecords(std::size_t n, std::span<std::int16_t> out) const;

    std::size_t max() const { return max_; }
    // Number of valid samples held, 0 to max(); never falls once the ring is full.
    std::size_t size() const;
    // Position where the next sample goes, 0 to max().
    std::size_t endIndex() const;

  private:
    const std::size_t max_;
    mutable std::mutex mutex_;
    std::vector<std::int16_t> samples_;
    std::size_t endIndex_ = 0;
    std::size_t size_ = 0;
};

}  // namespace doveded
