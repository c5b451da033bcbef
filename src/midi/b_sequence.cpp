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

void BSequence::reserve(std::size_t events, std::size_t notes, std::size_t channelMessages) {
    events_.reserve(events_.size() + events);
    notes_.reserve(notes);
    channels_.reserve(channelMessages);
}

void BSequence::sortSequenceByStartTime() {
    // The reader adds each track in time order, so the list is a few sorted runs. Merging
    // neighbouring runs keeps equal times in the order they were added and costs n log(runs)
    // rather than n log n; the times are copied beside the events first, so that merging
    // compares neighbouring memory instead of following every pointer.
    struct Keyed {
        std::int64_t start;
        const BMidiEvent* event;
    };
    const std::size_t n = events_.size();
    std::vector<Keyed> a(n);
    std::vector<std::size_t> bounds{0};
    for (std::size_t i = 0; i < n; ++i) {
        a[i] = {events_[i]->startTime(), events_[i]};
        if (i > 0 && a[i].start < a[i - 1].start) bounds.push_back(i);
    }
    bounds.push_back(n);
    if (bounds.size() <= 2) return;  // already in order

    std::vector<Keyed> b(n);
    const auto earlier = [](const Keyed& x, const Keyed& y) { return x.start < y.start; };
    while (bounds.size() > 2) {
        std::vector<std::size_t> merged{0};
        for (std::size_t r = 0; r + 1 < bounds.size(); r += 2) {
            const auto first = a.begin() + static_cast<std::ptrdiff_t>(bounds[r]);
            const auto middle = a.begin() + static_cast<std::ptrdiff_t>(bounds[r + 1]);
            const std::size_t last = r + 2 < bounds.size() ? bounds[r + 2] : bounds[r + 1];
            const auto out = b.begin() + static_cast<std::ptrdiff_t>(bounds[r]);
            // std::merge takes from the first range on equal keys: stable.
            std::merge(first, middle, middle, a.begin() + static_cast<std::ptrdiff_t>(last), out,
                       earlier);
            merged.push_back(last);
        }
        a.swap(b);
        bounds = std::move(merged);
    }
    for (std::size_t i = 0; i < n; ++i) events_[i] = a[i].event;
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
