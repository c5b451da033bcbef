#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "theory/chord_definition.h"

namespace doveded {

// Which finger holds which fret over which strings. Slots 1 to 4 are the index, middle, ring
// and little finger (slot 0 exists but the search never fills it); a slot over more than one
// string is a barre. Fret -1 marks an unused slot.
class FingeringPriority {
  public:
    static constexpr int kSlots = 5;

    void setFingeringForFinger(int finger, int fret, int firstString, int lastString) {
        if (finger < 0 || finger >= kSlots) return;
        slots_[std::size_t(finger)] =
            Slot{static_cast<std::int16_t>(fret), static_cast<std::int8_t>(firstString),
                 static_cast<std::int8_t>(lastString)};
    }
    bool fingerisUsed(int finger) const { return slot(finger).fret != -1; }
    int fretForFinger(int finger) const { return slot(finger).fret; }
    int startForFinger(int finger) const { return slot(finger).first; }
    int endForFinger(int finger) const { return slot(finger).last; }
    // Finger numbers above 4 are clamped to the little finger.
    static int translateFinger(int finger) { return finger > 4 ? 4 : finger; }

    int priority() const { return priority_; }
    void setPriority(int priority) { priority_ = priority; }

    bool operator==(const FingeringPriority&) const = default;

  private:
    struct Slot {
        std::int16_t fret = -1;
        std::int8_t first = -1;
        std::int8_t last = -1;
        bool operator==(const Slot&) const = default;
    };
    const Slot& slot(int finger) const {
        static constexpr Slot kUnused{};
        return finger < 0 || finger >= kSlots ? kUnused : slots_[std::size_t(finger)];
    }

    std::array<Slot, kSlots> slots_{};
    int priority_ = 0;
};

// One fingering of a chord: a fret per string index (-99 muted, 0 open), its score (lower is
// better) and its finger assignment. Holds at most twelve strings.
class Chord {
  public:
    static constexpr int kMaxStrings = 12;
    static constexpr int kMuted = -99;

    // An empty fingering with room for `size` strings (initWithSize).
    explicit Chord(int size = 0);
    // initWithArray: the frets in string order (entries beyond twelve are ignored).
    Chord(std::span<const int> frets, std::shared_ptr<const ChordDefinition> definition);

    int priority = 0;
    // Pitch class of the chord's root; -1 until set.
    int keyNote = -1;
    // The slash suffix: "" or "/" and the bass note's name.
    std::string name;
    std::string rootName;
    FingeringPriority fingering;

    int count() const { return count_; }
    void addNote(int fret);
    // -99 beyond the filled strings.
    int noteAtIndex(int index) const;
    void replaceNoteAtIndex(int index, int fret);
    // Removes every occurrence of the fret value.
    void removeNote(int fret);
    std::span<const std::int16_t> notes() const { return {frets_.data(), std::size_t(count_)}; }

    const std::shared_ptr<const ChordDefinition>& chordDefinition() const { return definition_; }
    void setChordDefinition(std::shared_ptr<const ChordDefinition> d) {
        definition_ = std::move(d);
    }
    // The chord definition's name, "" without one.
    const std::string& type() const;
    // "rootName type".
    std::string fullName() const { return rootName + " " + type(); }

    // Sum over strings of fret × (index + 151), in 32-bit arithmetic.
    std::int32_t checksum() const;
    // Orders by checksum: -1, 0 or 1.
    int compare(const Chord& other) const;
    // isEqual: the same number of strings and the same frets in order.
    bool operator==(const Chord& other) const;
    // Ascending priority.
    static bool comparePriority(const Chord& a, const Chord& b) { return a.priority < b.priority; }
    Chord copy() const { return *this; }

  private:
    std::array<std::int16_t, kMaxStrings> frets_{};
    int count_ = 0;
    std::shared_ptr<const ChordDefinition> definition_;
};

}  // namespace doveded
