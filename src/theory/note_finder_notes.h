#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "theory/scale_definition.h"
#include "theory/spelling.h"

namespace doveded {

// Display colours a degree of the Note Finder can take; the screens map them to their palette.
enum class NoteColour { Root, Brown, SelectedFretboardButton, Purple, Alternate, Amber, Grey };

// The degrees of a scale in a key, with their labels, for the Note Finder. The seven show
// flags and colour codes are shared by the whole process (the Note Finder screen sets them,
// the fretboard reads them).
class NoteFinderNotes {
  public:
    static constexpr int kDegrees = 7;

    // initWithKeyAndScale
    NoteFinderNotes(int key, std::shared_ptr<const ScaleDefinition> scaleDefinition);

    std::int8_t key() const { return key_; }
    // Pitch class of each element, in definition order.
    const std::vector<int>& notes() const { return notes_; }
    // The definition's degree labels (1, ♭3, 5 ...).
    const std::vector<std::string>& names() const { return names_; }
    // Held weakly: nothing once the definition is gone.
    std::shared_ptr<const ScaleDefinition> scaleDefinition() const { return definition_.lock(); }

    // Degree label at the index, "" out of range.
    std::string degreeName(int index) const;
    // Note name of the element at the index in the record's key, "" out of range. With the
    // key's written name given, each note is written on its degree's letter (F♯ major's 7 is
    // E♯, C♭ major's 4 is F♭); without it, from the sharp or flat table.
    std::string noteName(int index, bool currentKeyIsFlat) const;
    void setWrittenKey(std::optional<SpelledNote> tonic) { writtenKey_ = tonic; }

    // Process-wide show flags: degree 0 shown, 1..6 hidden at start; other degrees read false
    // and cannot be set.
    static bool show(int degree);
    static void showForIndex(int degree, bool flag);
    // Process-wide colour codes, -1 at start.
    static void setReference(int degree, int code);
    static int reference(int degree);
    // 1 brown, 2 selected button, 3 purple, 4 alternate, 5 amber, 6 grey, else root colour.
    static NoteColour getColour(int degree);
    // Back to the start values. Only tests need this.
    static void resetForTesting();

  private:
    std::int8_t key_ = 0;
    std::vector<int> notes_;
    std::vector<std::string> names_;
    std::weak_ptr<const ScaleDefinition> definition_;
    std::optional<SpelledNote> writtenKey_;
};

}  // namespace doveded
