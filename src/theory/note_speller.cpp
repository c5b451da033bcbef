/*
 * Each method settles the flat or sharp choice, from the caller, the key name or the current key
 * state, and hands the note to the resource name lists.
 */
#include "theory/note_speller.h"

#include "theory/key_state.h"
#include "theory/theory_resources.h"

namespace doveded {

std::string NoteSpeller::realNoteForKey(int note, bool keyIsFlat) const {
    return resources_.realNoteForKey(note, keyIsFlat);
}

std::string NoteSpeller::realNoteNameForKeyName(int note, std::string_view keyName) const {
    return realNoteForKey(note, keyState_.checkKeyIsFlat(keyName));
}

std::string NoteSpeller::realNoteName(int note) const {
    return realNoteForKey(note, keyState_.currentKeyIsFlat());
}

}  // namespace doveded
