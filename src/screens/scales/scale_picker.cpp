/*
 * Keeps the selection of three wheels: key and scale type are endless wheels over their lists,
 * while the layout wheel has one row per layout. New lists re-seat the selection in the middle
 * band, and rowForEntry returns rows in that band too.
 */
#include "screens/scales/scale_picker.h"

#include <algorithm>

namespace doveded {

namespace {

// The middle band: entry (row mod count) at row count + (row mod count).
int middle(int row, int count) {
    // Example with 12 entries: row 130 gives 22 and row -1 gives 23; with no entries the result is
    // row 0.
    return count <= 0 ? 0 : count + ((row % count) + count) % count;
}

}  // namespace

void ScalePicker::setKeys(std::vector<std::string> keys) {
    keys_ = std::move(keys);
    // The selection keeps its entry index modulo the new count, moved into the middle band.
    selected_[kKey] = middle(selected_[kKey], static_cast<int>(keys_.size()));
}

void ScalePicker::setScaleTypes(std::vector<std::string> types) {
    types_ = std::move(types);
    selected_[kScaleType] = middle(selected_[kScaleType], static_cast<int>(types_.size()));
}

void ScalePicker::setLayoutCount(int count) {
    layouts_ = std::max(0, count);
    // A selection past the new count goes back to the first layout.
    if (selected_[kLayout] >= layouts_) selected_[kLayout] = 0;
}

const std::vector<std::string>* ScalePicker::entries(int component) const {
    if (component == kKey) return &keys_;
    if (component == kScaleType) return &types_;
    return nullptr;
}

int ScalePicker::numberOfRows(int component) const {
    if (component == kLayout) return layouts_;
    const auto* list = entries(component);
    // An empty list has no rows, so selectRow refuses every row for it.
    return list && !list->empty() ? kEndlessRows : 0;
}

int ScalePicker::selectedRow(int component) const {
    if (component < 0 || component > 2) return -1;
    return selected_[static_cast<std::size_t>(component)];
}

void ScalePicker::selectRow(int row, int component) {
    if (component < 0 || component > 2 || row < 0 || row >= numberOfRows(component)) return;
    selected_[static_cast<std::size_t>(component)] = row;
}

std::string ScalePicker::entryForRow(int row, int component) const {
    const auto* list = entries(component);
    if (!list || list->empty() || row < 0) return {};
    return (*list)[static_cast<std::size_t>(row) % list->size()];
}

int ScalePicker::rowForEntry(const std::string& entry, int component) const {
    const auto* list = entries(component);
    if (!list) return -1;
    const auto it = std::find(list->begin(), list->end(), entry);
    if (it == list->end()) return -1;
    // Example: with 12 keys, the entry at index 3 gives row 15.
    return static_cast<int>(list->size()) + static_cast<int>(it - list->begin());
}

}  // namespace doveded
