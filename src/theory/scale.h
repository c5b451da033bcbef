#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "theory/scale_definition.h"

namespace doveded {

// A scale placed in a key. Its creator (the fretboard layout) gives meaning to keyNote,
// rootNotes, modeNoteOffet and the numbers in data.
class Scale {
  public:
    Scale() = default;
    explicit Scale(std::vector<int> data) : data_(std::move(data)) {}

    std::int32_t keyNote = 0;
    std::int32_t rootNotes = 0;
    std::int32_t modeNoteOffet = 0;
    std::string name;

    const std::vector<int>& data() const { return data_; }
    void setData(std::vector<int> data) { data_ = std::move(data); }
    std::int32_t count() const { return static_cast<std::int32_t>(data_.size()); }

    // The definition it was built from; an empty definition when none was set.
    std::shared_ptr<const ScaleDefinition> scaleDefinition() const;
    void setScaleDefinition(std::shared_ptr<const ScaleDefinition> definition) {
        definition_ = std::move(definition);
    }

    // Sum of (i + 33) * data[i], wrapping in 16 bits.
    std::int16_t checksum() const;
    // Orders by checksum: -1, 0 or 1.
    int compare(const Scale& other) const;
    // Equal when the data are equal, number by number.
    bool operator==(const Scale& other) const { return data_ == other.data_; }
    // Copies share the definition (the copy constructor does the same).
    Scale copy() const { return *this; }

  private:
    std::vector<int> data_;
    std::shared_ptr<const ScaleDefinition> definition_;
};

}  // namespace doveded
