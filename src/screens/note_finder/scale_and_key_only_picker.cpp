/*
 * Holds the Note Finder's two wheel lists and each wheel's selected row, mapping rows to entries
 * by modulo and entries back to rows in a chosen band. Any component other than key or scale type
 * has no list, reads as empty and is ignored.
 */
#include "screens/note_finder/scale_and_key_only_picker.h"

#include <algorithm>

namespace doveded {

const std::vector<std::string>* ScaleAndKeyOnlyPicker::entries(int component) const {
    if (component == kKey) return &keys_;
    if (component == kScaleType) return &types_;
    return nullptr;
}

int ScaleAndKeyOnlyPicker::count(int component) const {
    const auto* list = entries(component);
    return list ? static_cast<int>(list->size()) : 0;
}

int ScaleAndKeyOnlyPicker::selectedRow(int component) const {
    return entries(component) ? selected_[static_cast<std::size_t>(component)] : -1;
}

void ScaleAndKeyOnlyPicker::selectRow(int row, int component) {
    // Rows must lie in 0 to 499 whatever the list size.
    if (!entries(component) || row < 0 || row >= kRows) return;
    selected_[static_cast<std::size_t>(component)] = row;
}

std::string ScaleAndKeyOnlyPicker::entryForRow(int row, int component) const {
    const auto* list = entries(component);
    if (!list || list->empty() || row < 0) return "";
    return (*list)[static_cast<std::size_t>(row) % list->size()];
}

int ScaleAndKeyOnlyPicker::indexOf(const std::string& entry, int component) const {
    const auto* list = entries(component);
    if (!list) return -1;
    const auto it = std::find(list->begin(), list->end(), entry);
    return it == list->end() ? -1 : static_cast<int>(it - list->begin());
}

int ScaleAndKeyOnlyPicker::rowInBand(int index, int component, int band) const {
    const int n = count(component);
    if (n == 0 || index < 0 || index >= n) return -1;
    const int wholeBands = kRows / n;
    // Example with 12 keys and band 10: 500 / 12 = 41 whole bands, so the row is index + 120; a
    // list of over 500 entries has no whole band and uses band 0.
    return index + n * std::clamp(band, 0, std::max(0, wholeBands - 1));
}

}  // namespace doveded
