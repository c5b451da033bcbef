/*
 * Steps a position through the given key names, wrapping at both ends, and reports the outcome to
 * a delegate. ok sends the current name, cancel sends only the cancellation, and either one marks
 * the model closed.
 */
#include "choosers/key_chooser_model.h"

#include <algorithm>

#include "theory/notes.h"

namespace doveded {

KeyChooserModel::KeyChooserModel(std::vector<std::string> keyNames) : names_(std::move(keyNames)) {}

void KeyChooserModel::setKey(std::string_view keyName) {
    const auto it = std::find(names_.begin(), names_.end(), keyName);
    // An unknown name leaves the chooser on the first position.
    position_ = it == names_.end() ? 0 : static_cast<std::size_t>(it - names_.begin());
}

void KeyChooserModel::forward() {
    if (names_.empty()) return;
    position_ = (position_ + 1) % names_.size();
}

void KeyChooserModel::back() {
    if (names_.empty()) return;
    // Back from the first name goes to the last: with 12 names, 0 becomes 11.
    position_ = position_ == 0 ? names_.size() - 1 : position_ - 1;
}

void KeyChooserModel::ok() {
    closed_ = true;
    // With no names the delegate receives an empty string.
    if (delegate_) delegate_->keyChange(currentName());
}

void KeyChooserModel::cancel() {
    closed_ = true;
    if (delegate_) delegate_->keyChangeCancelled();
}

std::string KeyChooserModel::currentName() const {
    return names_.empty() ? std::string() : names_[position_];
}

std::string KeyChooserModel::label() const {
    // The line break puts the key name above the chord type; both are upper-cased together.
    return asciiUpper(currentName() + "\n" + chordType_);
}

}  // namespace doveded
