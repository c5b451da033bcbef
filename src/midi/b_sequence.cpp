#include "midi/b_sequence.h"

#include <algorithm>

namespace doveded {

BMidiNote& BSequence::addEvent(const BMidiNote& note) {
    BMidiNote& stored = notes_.emplace_back(note);
    events_.push_back(&stored);
    ++eventCount_;
    return stored;
}

BTempoEvent& BSequence::addEvent(BTempoEvent event) {
    BTempoEvent& stored = tempos_.emplace_back(std::move(event));
    events_.push_back(&stored);
    ++eventCount_;
    return stored;
}

BChannelEvent& BSequence::addEvent(const BChannelEvent& event) {
    BChannelEvent& stored = channels_.emplace_back(event);
    events_.push_back(&stored);
    ++eventCount_;
    return stored;
}

void BSequence::reserve(std::size_t events) {
    events_.reserve(events_.size() + events);
}

void BSequence::sortSequenceByStartTime() {
    // The reader adds each track in time order, so the list is a few sorted runs; merging
    // neighbouring runs keeps equal times in the order they were added and costs n log(runs)
    // rather than n log n.
    auto& v = events_;
    const auto before = [](const BMidiEvent* a, const BMidiEvent* b) {
        return BMidiEvent::compare(*a, *b);
    };
    std::vector<std::size_t> bounds{0};
    for (std::size_t i = 1; i < v.size(); ++i)
        if (before(v[i], v[i - 1])) bounds.push_back(i);
    bounds.push_back(v.size());
    while (bounds.size() > 2) {
        std::vector<std::size_t> merged{0};
        for (std::size_t r = 0; r + 1 < bounds.size(); r += 2) {
            if (r + 2 < bounds.size()) {
                std::inplace_merge(v.begin() + static_cast<std::ptrdiff_t>(bounds[r]),
                                   v.begin() + static_cast<std::ptrdiff_t>(bounds[r + 1]),
                                   v.begin() + static_cast<std::ptrdiff_t>(bounds[r + 2]), before);
                merged.push_back(bounds[r + 2]);
            } else {
                merged.push_back(bounds[r + 1]);
            }
        }
        bounds = std::move(merged);
    }
}

void BSequence::addTrackName(const std::string& name, std::int64_t trackNumber) {
    rowMap_.push_back(trackNumber);
    addTrackToMap(trackNumber);
    trackNames_.push_back(name);
}

std::int64_t BSequence::trackNumberForRow(std::int64_t row) const {
    if (row < 0 || row >= static_cast<std::int64_t>(rowMap_.size())) return -1;
    return rowMap_[static_cast<std::size_t>(row)];
}

bool BSequence::checkTrack(std::int64_t trackNumber) const {
    if (!hasBit(trackNumber)) return false;
    return (trackMap() >> trackNumber) & 1u;
}

void BSequence::addTrackToMap(std::int64_t trackNumber) {
    if (!hasBit(trackNumber)) return;
    trackMap_.fetch_or(std::uint64_t{1} << trackNumber, std::memory_order_relaxed);
}

void BSequence::removeTrackFromMap(std::int64_t trackNumber) {
    if (!hasBit(trackNumber)) return;
    trackMap_.fetch_and(~(std::uint64_t{1} << trackNumber), std::memory_order_relaxed);
}

bool BSequence::isTrackAudible(std::int64_t trackNumber) const {
    return !hasBit(trackNumber) || checkTrack(trackNumber);
}

std::int64_t BSequence::getSequenceLength() {
    eventCount_ = static_cast<std::int64_t>(events_.size());
    return events_.empty() ? 0 : events_.back()->startTime();
}

double BSequence::getSequenceLengthInSeconds() {
    const auto length = static_cast<double>(getSequenceLength());
    if (bpm_ <= 0.0 || ppqn_ <= 0) return 0.0;
    return length * 60.0 / (bpm_ * static_cast<double>(ppqn_));
}

std::int64_t BSequence::endOfLastNote() const {
    std::int64_t end = 0;
    for (const BMidiEvent* e : events_) end = std::max(end, e->startTime());
    for (const BMidiNote& n : notes_) end = std::max(end, n.endTime());
    return end;
}

}  // namespace doveded
