/*
 * Implements Chord's fixed twelve-slot fret storage, where count_ marks how many slots are filled;
 * reads outside the filled range return the muted marker and writes there are ignored. Equality
 * compares the filled frets in order, while compare() orders only by checksum, so two different
 * fingerings with equal checksums compare as 0.
 */
#include "instrument/chord.h"

#include <algorithm>

namespace doveded {

Chord::Chord(int size) {
    (void)size;  // the storage is fixed; the size is only a hint
}

Chord::Chord(std::span<const int> frets, std::shared_ptr<const ChordDefinition> definition)
    : definition_(std::move(definition)) {
    for (int f : frets) addNote(f);
}

void Chord::addNote(int fret) {
    // Notes past the twelfth are dropped, so count never exceeds kMaxStrings.
    if (count_ >= kMaxStrings) return;
    frets_[std::size_t(count_++)] = static_cast<std::int16_t>(fret);
}

int Chord::noteAtIndex(int index) const {
    if (index < 0 || index >= count_) return kMuted;
    return frets_[std::size_t(index)];
}

void Chord::replaceNoteAtIndex(int index, int fret) {
    if (index < 0 || index >= count_) return;
    frets_[std::size_t(index)] = static_cast<std::int16_t>(fret);
}

void Chord::removeNote(int fret) {
    // std::remove shifts the kept frets forward in order. For example, removing 2 from {2,0,2,3}
    // leaves {0,3} with count 2.
    auto end = std::remove(frets_.begin(), frets_.begin() + count_, fret);
    count_ = static_cast<int>(end - frets_.begin());
}

const std::string& Chord::type() const {
    static const std::string kNone;
    return definition_ ? definition_->name() : kNone;
}

std::int32_t Chord::checksum() const {
    std::uint32_t sum = 0;  // wraps like the 32-bit integer it stands for
    // For example, frets {0,2} give 0×151 + 2×152 = 304.
    for (int i = 0; i < count_; ++i)
        sum += static_cast<std::uint32_t>(frets_[std::size_t(i)] * (i + 151));
    return static_cast<std::int32_t>(sum);
}

int Chord::compare(const Chord& other) const {
    const auto a = checksum(), b = other.checksum();
    return a < b ? -1 : (a > b ? 1 : 0);
}

bool Chord::operator==(const Chord& other) const {
    return count_ == other.count_ &&
           std::equal(frets_.begin(), frets_.begin() + count_, other.frets_.begin());
}

}  // namespace doveded
