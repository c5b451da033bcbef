#pragma once

#include <cstdint>
#include <vector>

namespace doveded {

// Four-chord patterns: records of four scale degrees (1..7, negative for the flattened degree,
// 0 for an empty slot). Reads and writes outside the table are ignored (reads give 0).
class ChordPatterns {
  public:
    static constexpr int kFields = 4;

    ChordPatterns() = default;
    explicit ChordPatterns(int records);  // initWithRecords: all fields 0

    // Groups a flat list of integers four at a time; a trailing partial group is dropped.
    static ChordPatterns fromIntegers(const std::vector<std::int32_t>& values);

    void setRecord(int record, int field, std::int32_t value);
    std::int32_t recordAt(int record, int field) const;
    int count() const { return static_cast<int>(fields_.size() / kFields); }

  private:
    std::vector<std::int32_t> fields_;
};

}  // namespace doveded
