/*
 * Keeps the patterns in one flat int32 vector, field f of record r at r * 4 + f, and every access
 * checks both indices first.
 */
#include "theory/chord_patterns.h"

namespace doveded {

// A zero or negative record count gives an empty table.
ChordPatterns::ChordPatterns(int records)
    : fields_(static_cast<std::size_t>(records > 0 ? records : 0) * kFields, 0) {}

ChordPatterns ChordPatterns::fromIntegers(const std::vector<std::int32_t>& values) {
    // Integer division drops a partial group: ten values give two records, and the last two values
    // go unused.
    const int records = static_cast<int>(values.size() / kFields);
    ChordPatterns table(records);
    for (int i = 0; i < records * kFields; ++i)
        table.fields_[static_cast<std::size_t>(i)] = values[static_cast<std::size_t>(i)];
    return table;
}

void ChordPatterns::setRecord(int record, int field, std::int32_t value) {
    if (record < 0 || record >= count() || field < 0 || field >= kFields) return;
    fields_[static_cast<std::size_t>(record * kFields + field)] = value;
}

std::int32_t ChordPatterns::recordAt(int record, int field) const {
    if (record < 0 || record >= count() || field < 0 || field >= kFields) return 0;
    return fields_[static_cast<std::size_t>(record * kFields + field)];
}

}  // namespace doveded
