#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "instrument/mutable_int_set.h"
#include "theory/chord_definition.h"

namespace doveded {

// Where a chord's tones lie on each string: per string the frets (0 to 23) of every element's
// pitch class, in definition order. A minus-marked element's frets are stored negated (fret 0
// cannot carry the mark), as scale layouts store them.
class ChordTone {
  public:
    // initWithData, with the sounding open notes of the instrument's strings.
    ChordTone(std::int64_t rootNote, std::shared_ptr<const ChordDefinition> definition,
              std::span<const int> openNotes);

    std::int64_t rootNote() const { return rootNote_; }
    const std::shared_ptr<const ChordDefinition>& chordDefinition() const { return definition_; }
    const std::vector<MutableIntSet>& tones() const { return tones_; }
    int count() const { return static_cast<int>(tones_.size()); }

  private:
    std::int64_t rootNote_;
    std::shared_ptr<const ChordDefinition> definition_;
    std::vector<MutableIntSet> tones_;
};

}  // namespace doveded
