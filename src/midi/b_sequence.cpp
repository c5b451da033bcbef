#include "midi/b_sequence.h"

#include <algorithm>
#include <memory>

namespace doveded {

BMidiNote& BSequence::addEvent(const BMidiNote& note) {
    BMidiNote& stored = notes_.emplace_back(note);
    events_.push_back(&stored);
    ++eventCount_;
    return stored;
}

BMidiNote& BSequence::addNote(std::int64_t startTime) {
    BMidiNote& stored = notes_.emplace_back(startTime);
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
    // The reader adds each track in time order, so the list is a few sorted runs, except that
    // a recognised chord's event is added once the next note shows the chord has ended, a
    // place or two after where it belongs. Such an event is moved back into its run on the way
    // (so that a chord does not start a run of its own); then neighbouring runs are merged,
    // which keeps equal times in the order they were added and costs n log(runs) rather than
    // n log n. Each run lies in order in memory, so merging reads the events front to back.
    constexpr std::size_t kMaxStepBack = 8;
    const std::size_t n = events_.size();
    if (n < 2) return;
    const auto start = [](const BMidiEvent* e) { return e->startTime(); };
    std::vector<std::size_t> bounds{0};
    for (std::size_t i = 1; i < n; ++i) {
        const BMidiEvent* e = events_[i];
        const std::int64_t t = start(e);
        const std::size_t runStart = bounds.back();
        if (t >= start(events_[i - 1])) continue;
        // Only past later events, so that equal times keep their order.
        std::size_t j = i;
        while (j > runStart && i - j < kMaxStepBack && start(events_[j - 1]) > t) --j;
        if (j == runStart || start(events_[j - 1]) > t) {
            bounds.push_back(i);  // too far back, or earlier than its run: a run of its own
            continue;
        }
        std::copy_backward(events_.begin() + static_cast<std::ptrdiff_t>(j),
                           events_.begin() + static_cast<std::ptrdiff_t>(i),
                           events_.begin() + static_cast<std::ptrdiff_t>(i) + 1);
        events_[j] = e;
    }
    bounds.push_back(n);
    if (bounds.size() <= 2) return;

    const auto scratch = std::make_unique_for_overwrite<const BMidiEvent*[]>(n);
    const BMidiEvent** from = events_.data();
    const BMidiEvent** to = scratch.get();
    const auto earlier = [](const BMidiEvent* x, const BMidiEvent* y) {
        return x->startTime() < y->startTime();
    };
    while (bounds.size() > 2) {
        std::vector<std::size_t> merged{0};
        for (std::size_t r = 0; r + 1 < bounds.size(); r += 2) {
            const std::size_t last = r + 2 < bounds.size() ? bounds[r + 2] : bounds[r + 1];
            // std::merge takes from the first range on equal keys: stable.
            std::merge(from + bounds[r], from + bounds[r + 1], from + bounds[r + 1], from + last,
                       to + bounds[r], earlier);
            merged.push_back(last);
        }
        std::swap(from, to);
        bounds = std::move(merged);
    }
    if (from != events_.data()) std::copy(from, from + n, events_.data());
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
