/*
 * Lets the user step through the catalogue's sorted instrument list and edit the shown
 * instrument's sound, fret width and fretboard material in working fields. load copies the
 * catalogue's values for the shown instrument into those fields, clamped, each time the shown
 * instrument changes, so unconfirmed edits are dropped when stepping away. ok writes the working
 * values back, runs the sound applier and then tells the delegate; cancel only tells the delegate.
 * Both close the model, and once it is closed they do nothing.
 */
#include "choosers/instrument_selection_model.h"

#include <algorithm>
#include <cstdio>

#include "choosers/text_case.h"
#include "instrument/instrument_catalogue.h"

namespace doveded {

InstrumentSelectionModel::InstrumentSelectionModel(InstrumentCatalogue& catalogue, int slot,
                                                   SoundApplier applySound)
    : catalogue_(catalogue), slot_(slot == 2 ? 2 : 1), applySound_(std::move(applySound)) {
    names_ = catalogue_.sortedInstrumentList();
    // materialPosition_ indexes this list, in the order the catalogue yields the materials.
    for (const auto& [name, record] : catalogue_.fretboardMaterials()) materials_.push_back(name);
    const std::string current =
        slot_ == 2 ? catalogue_.currentInstrument2() : catalogue_.currentInstrument();
    // An instrument that is hidden (or gone) opens the chooser on the first visible one.
    const auto it = std::find(names_.begin(), names_.end(), current);
    position_ = it == names_.end() ? 0 : static_cast<std::size_t>(it - names_.begin());
    // With an empty list load does nothing, so the working fields keep their defaults.
    load();
}

std::string InstrumentSelectionModel::instrumentName() const {
    return hasInstrument() ? names_[position_] : std::string();
}

std::string InstrumentSelectionModel::displayName() const {
    return upperCase(instrumentName());
}

void InstrumentSelectionModel::load() {
    if (!hasInstrument()) return;
    const std::string name = instrumentName();
    icon_ = catalogue_.instrumentIcon(name);
    // The piano always gets piano sound, whatever its stored flag says.
    pianoSound_ = isPiano() || catalogue_.instrumentPianoSound(name);
    reverb_ = std::clamp(catalogue_.instrumentReverb(name), 0.0, 1.0);
    distortion_ = std::clamp(catalogue_.instrumentDistortion(name), 0.0, 1.0);
    // Width is 16 minus the frets to display, clamped to 0 … 12: 12 frets give 4, 2 frets would
    // give 14 and are held at 12, and 20 frets give 0.
    fretWidth_ =
        std::clamp(kFretWidthBase - catalogue_.instrumentFretsToDisplay(name), 0, kMaxFretWidth);
    const std::string material = catalogue_.instrumentFretboardMaterial(name);
    const auto it = std::find(materials_.begin(), materials_.end(), material);
    // A stored material that is not in the list shows the first one.
    materialPosition_ =
        it == materials_.end() ? 0 : static_cast<std::size_t>(it - materials_.begin());
}

void InstrumentSelectionModel::nextInstrument() {
    if (!hasInstrument()) return;
    position_ = (position_ + 1) % names_.size();
    load();
}

void InstrumentSelectionModel::previousInstrument() {
    if (!hasInstrument()) return;
    // Adding the size before subtracting keeps the unsigned index from wrapping: from position 0
    // of 5, (0 + 5 − 1) % 5 = 4.
    position_ = (position_ + names_.size() - 1) % names_.size();
    load();
}

void InstrumentSelectionModel::togglePianoSound() {
    if (pianoSoundEnabled()) pianoSound_ = !pianoSound_;
}

void InstrumentSelectionModel::setReverb(double amount) {
    reverb_ = std::clamp(amount, 0.0, 1.0);
}

void InstrumentSelectionModel::setDistortion(double amount) {
    distortion_ = std::clamp(amount, 0.0, 1.0);
}

std::string InstrumentSelectionModel::fretWidthText() const {
    char text[8];
    // Always two digits with a leading zero: a width of 4 shows "04".
    std::snprintf(text, sizeof text, "%02d", fretWidth_);
    return text;
}

std::string InstrumentSelectionModel::fretWidthLabel() const {
    return isPiano() ? "KEY WIDTH" : "FRET WIDTH";
}

void InstrumentSelectionModel::decreaseFretWidth() {
    if (canDecreaseFretWidth()) --fretWidth_;
}

void InstrumentSelectionModel::increaseFretWidth() {
    if (canIncreaseFretWidth()) ++fretWidth_;
}

std::string InstrumentSelectionModel::material() const {
    return materials_.empty() ? std::string() : materials_[materialPosition_];
}

std::string InstrumentSelectionModel::materialIcon() const {
    return materials_.empty() ? std::string() : catalogue_.fretboardMaterialIcon(material());
}

void InstrumentSelectionModel::nextMaterial() {
    if (!materialEnabled() || materials_.empty()) return;
    materialPosition_ = (materialPosition_ + 1) % materials_.size();
}

void InstrumentSelectionModel::previousMaterial() {
    if (!materialEnabled() || materials_.empty()) return;
    // Back from the first wood shows the second one, as the chooser always has.
    const auto back = static_cast<long>(materialPosition_) - 1;
    // From position 0, back is −1 and its magnitude 1, so position 1; from position 3 it goes to 2
    // as usual.
    materialPosition_ = static_cast<std::size_t>(back < 0 ? -back : back) % materials_.size();
}

void InstrumentSelectionModel::ok() {
    if (closed_) return;
    if (!hasInstrument()) {
        // With no instrument, OK behaves as Cancel, so nothing is written.
        cancel();
        return;
    }
    const std::string name = instrumentName();
    // Converts the width back to frets to display: width 4 stores 12.
    catalogue_.setInstrumentFretScale(name, kFretWidthBase - fretWidth_);
    if (!materials_.empty()) catalogue_.setInstrumentFretboardMaterial(name, material());
    catalogue_.setInstrumentDistortion(name, distortion_);
    catalogue_.setInstrumentReverb(name, reverb_);
    catalogue_.setInstrumentPianoSound(name, pianoSound_);
    // The applier runs before the model closes and before the delegate hears, so the new sound is
    // already in place when the delegate reacts.
    if (applySound_) applySound_(name, reverb_, distortion_);
    closed_ = true;
    if (delegate_) delegate_->instrumentSelected(name, slot_);
}

void InstrumentSelectionModel::cancel() {
    if (closed_) return;
    closed_ = true;
    if (delegate_) delegate_->instrumentSelectionCancelled();
}

}  // namespace doveded
