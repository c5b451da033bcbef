/*
 * Edits per-string tuning offsets in a working array copied from the tools model, playing each
 * changed string's sounding note, and writes every offset back on OK. Offsets stay within
 * kMinOffset … kMaxOffset. The array holds kStrings entries, of which only the first
 * numberOfStrings are shown. Once ok or cancel closes the model, lower, raise, reset, applyOffsets
 * and ok do nothing.
 */
#include "choosers/string_tuner_model.h"

#include <algorithm>

namespace doveded {

StringTunerModel::StringTunerModel(InstrumentToolsModel& model, std::function<void(int)> playNote)
    : model_(model), playNote_(std::move(playNote)) {
    for (int i = 0; i < kStrings; ++i)
        offsets_[static_cast<std::size_t>(i)] = model_.stringNoteModifierForString(i);
}

std::vector<int> StringTunerModel::rowOrder() const {
    std::vector<int> order;
    // Rows run from the highest string index down to 0: with 6 strings the order is 5, 4, 3, 2, 1,
    // 0.
    for (int i = numberOfStrings() - 1; i >= 0; --i) order.push_back(i);
    return order;
}

int StringTunerModel::offset(int string) const {
    return valid(string) ? offsets_[static_cast<std::size_t>(string)] : 0;
}

bool StringTunerModel::canLower(int string) const {
    return valid(string) && offset(string) > kMinOffset;
}

bool StringTunerModel::canRaise(int string) const {
    return valid(string) && offset(string) < kMaxOffset;
}

void StringTunerModel::lower(int string) {
    if (closed_ || !canLower(string)) return;
    --offsets_[static_cast<std::size_t>(string)];
    // The note plays after the offset changes, so the new pitch is heard.
    play(string);
}

void StringTunerModel::raise(int string) {
    if (closed_ || !canRaise(string)) return;
    ++offsets_[static_cast<std::size_t>(string)];
    play(string);
}

std::string StringTunerModel::lowerText(int string) const {
    const int v = offset(string);
    // Only a negative offset shows on the lower button (−2 gives "-2"), and only a positive one on
    // the raise button (3 gives "+3"); zero shows nothing on either.
    return v < 0 ? std::to_string(v) : std::string();
}

std::string StringTunerModel::raiseText(int string) const {
    const int v = offset(string);
    return v > 0 ? "+" + std::to_string(v) : std::string();
}

std::string StringTunerModel::noteLabel(int string) const {
    if (!valid(string)) return {};
    // The name is that of the string's base note moved by the working offset.
    return model_.context().noteName(model_.stringNoteForString(string) + offset(string));
}

int StringTunerModel::soundingNote(int string) const {
    if (!valid(string)) return -1;
    // The model's open note carries its own offset (and low G); swap in the working one.
    return model_.actualStringReferenceNote(string) - model_.stringNoteModifierForString(string) +
           offset(string);
}

void StringTunerModel::play(int string) {
    if (valid(string) && playNote_) playNote_(soundingNote(string));
}

void StringTunerModel::reset() {
    if (!closed_) offsets_.fill(0);
}

void StringTunerModel::applyOffsets(const std::vector<int>& offsets) {
    if (closed_) return;
    // Strings past the end of the given list stay at 0, and each given value is clamped into the
    // allowed range.
    offsets_.fill(0);
    for (int i = 0; i < numberOfStrings() && i < static_cast<int>(offsets.size()); ++i)
        offsets_[static_cast<std::size_t>(i)] =
            std::clamp(offsets[static_cast<std::size_t>(i)], kMinOffset, kMaxOffset);
}

std::vector<int> StringTunerModel::workingOffsets() const {
    // Only the strings shown are returned.
    return {offsets_.begin(), offsets_.begin() + numberOfStrings()};
}

bool StringTunerModel::modified() const {
    // Checks all kStrings entries, including strings beyond numberOfStrings.
    return std::any_of(offsets_.begin(), offsets_.end(), [](int v) { return v != 0; });
}

void StringTunerModel::ok() {
    if (closed_) return;
    // All kStrings offsets are written, including strings beyond numberOfStrings.
    for (int i = 0; i < kStrings; ++i)
        model_.setStringNoteModifierForString(i, offsets_[static_cast<std::size_t>(i)]);
    closed_ = true;
    // The delegate learns whether any offset is non-zero, not whether anything differs from the
    // stored values.
    if (delegate_) delegate_->tuneComplete(modified());
}

void StringTunerModel::cancel() {
    // Closes without writing anything and without telling the delegate.
    closed_ = true;
}

}  // namespace doveded
