/*
 * Holds the chord picker's three wheel states: key and chord-type lists shown as endless wheels,
 * and a plain fingering count. Each setter keeps its wheel's selected row valid for the new
 * contents. A row maps back to an entry by row mod count. rowForKey and rowForChordType return the
 * entry's row in the middle band count … 2·count−1, and recentre moves selections into that same
 * band.
 */
#include "choosers/chord_picker.h"

#include <algorithm>

namespace doveded {

void ChordPicker::setKeys(std::vector<std::string> keys) {
    keys_ = std::move(keys);
    // A new list pulls the old selection into the middle band: with 12 keys and row 5 selected,
    // the row becomes 17, which still shows entry 5.
    selected_[kKey] = keys_.empty() ? 0 : recentre(selected_[kKey], static_cast<int>(keys_.size()));
}

void ChordPicker::setChordTypes(std::vector<std::string> types) {
    types_ = std::move(types);
    selected_[kChordType] =
        types_.empty() ? 0 : recentre(selected_[kChordType], static_cast<int>(types_.size()));
}

void ChordPicker::setFingeringCount(int count) {
    fingerings_ = std::max(0, count);
    // A selection beyond the new count goes back to the first fingering; a count of zero leaves
    // row 0 selected.
    if (selected_[kFingering] >= fingerings_) selected_[kFingering] = 0;
}

const std::vector<std::string>* ChordPicker::entries(int component) const {
    if (component == kKey) return &keys_;
    if (component == kChordType) return &types_;
    return nullptr;
}

int ChordPicker::numberOfRows(int component) const {
    if (component == kFingering) return fingerings_;
    const auto* list = entries(component);
    // A key or chord-type wheel has kEndlessRows rows once it has entries; an empty list, or any
    // component number not handled above, has none.
    return list && !list->empty() ? kEndlessRows : 0;
}

int ChordPicker::selectedRow(int component) const {
    if (component < 0 || component > 2) return -1;
    return selected_[static_cast<std::size_t>(component)];
}

void ChordPicker::selectRow(int row, int component) {
    // numberOfRows bounds the row, so any row below 10000 on an endless wheel is stored as given,
    // without recentring.
    if (component < 0 || component > 2 || row < 0 || row >= numberOfRows(component)) return;
    selected_[static_cast<std::size_t>(component)] = row;
}

std::string ChordPicker::keyForRow(int row) const {
    if (keys_.empty() || row < 0) return {};
    // Row 17 on a 12-key wheel shows keys_[5].
    return keys_[static_cast<std::size_t>(row) % keys_.size()];
}

std::string ChordPicker::chordTypeForRow(int row) const {
    if (types_.empty() || row < 0) return {};
    return types_[static_cast<std::size_t>(row) % types_.size()];
}

int ChordPicker::rowForKey(const std::string& key) const {
    const auto it = std::find(keys_.begin(), keys_.end(), key);
    if (it == keys_.end()) return -1;
    // Returns the copy in the middle band: the key at index 2 of 12 gives row 14.
    return static_cast<int>(keys_.size()) + static_cast<int>(it - keys_.begin());
}

int ChordPicker::rowForChordType(const std::string& type) const {
    const auto it = std::find(types_.begin(), types_.end(), type);
    if (it == types_.end()) return -1;
    return static_cast<int>(types_.size()) + static_cast<int>(it - types_.begin());
}

int ChordPicker::recentre(int row, int count) {
    // A non-positive count leaves the row untouched.
    if (count <= 0) return row;
    // The double mod keeps negative rows in range: with count 12, row −1 gives 12 + 11 = 23, and
    // row 30 gives 12 + 6 = 18.
    if (row < count || row >= 2 * count) return count + ((row % count) + count) % count;
    return row;
}

}  // namespace doveded
