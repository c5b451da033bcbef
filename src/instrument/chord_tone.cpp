/*
 * Fills each string's set with the frets of every definition element's pitch class: offset o from
 * the open note, and o + 12. Without a definition, each string's set stays empty.
 */
#include "instrument/chord_tone.h"

#include <cstdlib>

namespace doveded {

ChordTone::ChordTone(std::int64_t rootNote, std::shared_ptr<const ChordDefinition> definition,
                     std::span<const int> openNotes)
    : rootNote_(rootNote), definition_(std::move(definition)) {
    tones_.resize(openNotes.size());
    if (!definition_) return;
    for (std::size_t s = 0; s < openNotes.size(); ++s) {
        for (int value : definition_->noteArray()) {
            const int magnitude = std::abs(value);
            // For example, root 0, element 3 and open note 4 give (2 − 4 + 12) % 12 = 10, so frets
            // 10 and 22.
            const long long o = ((rootNote_ + magnitude - 1) % 12 - openNotes[s] % 12 + 12) % 12;
            const int sign = value < 0 ? -1 : 1;
            tones_[s].add(sign * static_cast<int>(o));
            tones_[s].add(sign * static_cast<int>(o + 12));
        }
    }
}

}  // namespace doveded
