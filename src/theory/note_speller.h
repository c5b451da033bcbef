#pragma once

#include <string>
#include <string_view>

namespace doveded {

class TheoryResources;
class KeyState;

// Spells note numbers in a key from the resource name lists; what the instrument models
// answer for realNoteForKey, realNoteNameForKeyName and realNoteName.
class NoteSpeller {
  public:
    NoteSpeller(const TheoryResources& resources, const KeyState& keyState)
        : resources_(resources), keyState_(keyState) {}

    std::string realNoteForKey(int note, bool keyIsFlat) const;
    // Flat or sharp by the flat-key rule for the key name (under the current minor flag).
    std::string realNoteNameForKeyName(int note, std::string_view keyName) const;
    // In the current key.
    std::string realNoteName(int note) const;

  private:
    const TheoryResources& resources_;
    const KeyState& keyState_;
};

}  // namespace doveded
