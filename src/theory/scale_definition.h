#pragma once

#include <optional>
#include <string>
#include <vector>

#include "theory/chord_definition.h"

namespace doveded {

// A scale type: parsed exactly like a chord type, with two scale-flavoured operations.
class ScaleDefinition : public ChordDefinition {
  public:
    ScaleDefinition() = default;
    ScaleDefinition(const std::vector<std::string>& elements, std::string name)
        : ChordDefinition(elements, std::move(name)) {}

    using ChordDefinition::realNoteNameForNote;
    // Name of the note as a member of this scale in the key; "X" when it is not a member.
    std::string realNoteNameForNote(int note, int key, bool currentKeyIsFlat) const {
        return realNoteNameForNote(note, key, 0, currentKeyIsFlat);
    }
    // The definition value at the position (-128..127 in the tables), nothing out of range.
    std::optional<int> noteValue(int position) const;
};

}  // namespace doveded
