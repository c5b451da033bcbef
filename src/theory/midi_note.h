#pragma once

#include <cstdint>

namespace doveded {

// A note handed to the note players: the note number and the string that plays it.
struct MidiNote {
    std::int32_t note = 0;
    std::int32_t string = -1;  // -1: not tied to a string

    MidiNote() = default;
    explicit MidiNote(std::int32_t n) : note(n) {}
    MidiNote(std::int32_t n, std::int32_t s) : note(n), string(s) {}
    bool operator==(const MidiNote&) const = default;
};

}  // namespace doveded
