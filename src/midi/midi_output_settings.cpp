/*
 * Backs the MIDI settings screen with editable copies of the mode, channel and network flag,
 * loaded from the settings by appear and stored by ok. updateMidiDisplay rebuilds the status text
 * and the destination list, then reports the change through the changed hook. The network flag is
 * applied to the MIDI object at once when toggled, while the mode and channel take effect only in
 * ok.
 */
#include "midi/midi_output_settings.h"

#include <algorithm>

#include "store/settings.h"

namespace doveded {

// Only ASCII letters change; other bytes, such as those of UTF-8 names, are kept.
std::string upperCased(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; });
    return text;
}

MidiSettingsSection::MidiSettingsSection(Settings& settings, MainQueue& mainQueue, Hooks hooks)
    : settings_(settings),
      mainQueue_(mainQueue),
      hooks_(std::move(hooks)),
      self_(std::make_shared<MidiSettingsSection*>(this)) {}

MidiSettingsSection::~MidiSettingsSection() = default;

void MidiSettingsSection::appear() {
    midiSetting_ = settings_.midiMode();
    midiChannel_ = settings_.midiChannel();
    // A damaged settings file may hold any byte here; the stepper only knows 1 to 16.
    if (midiChannel_ < 1 || midiChannel_ > 16) midiChannel_ = 1;
    midiUseNetworkSetting_ = settings_.midiUseNetwork();
    updateMidiDisplay();
}

void MidiSettingsSection::pressedMidiButton() {
    midiSetting_ = !midiSetting_;
    updateMidiDisplay();
}

void MidiSettingsSection::advanceMidiChannel() {
    // Steps wrap around: 16 goes to 1, and in reverseMidiChannel 1 goes to 16.
    midiChannel_ = midiChannel_ >= 16 ? 1 : static_cast<std::uint8_t>(midiChannel_ + 1);
    updateMidiDisplay();
}

void MidiSettingsSection::reverseMidiChannel() {
    midiChannel_ = midiChannel_ <= 1 ? 16 : static_cast<std::uint8_t>(midiChannel_ - 1);
    updateMidiDisplay();
}

void MidiSettingsSection::useNetworkButtonPushed() {
    midiUseNetworkSetting_ = !midiUseNetworkSetting_;
    if (hooks_.midi) hooks_.midi().setNetworkEnabled(midiUseNetworkSetting_);
    if (midiUseNetworkSetting_) {
        updateMidiDisplay();
    } else {
        statusText_.clear();
        notify();
    }
    // The destination list is read again at once and after kSessionSettleSeconds.
    std::weak_ptr<MidiSettingsSection*> weak = self_;
    auto later = [weak] {
        if (auto self = weak.lock()) (*self)->updateMidiDisplay();
    };
    mainQueue_.post(later);
    mainQueue_.postAfter(kSessionSettleSeconds, later);
}

void MidiSettingsSection::updateMidiDisplay() {
    displayOn_ = midiSetting_;
    if (midiSetting_) {
        updateMidiInterfaces();
        return;
    }
    statusText_.clear();
    notify();
}

void MidiSettingsSection::updateMidiInterfaces() {
    midiDestinationArray_ =
        hooks_.midi ? hooks_.midi().destinations() : std::vector<MidiEndpoint>{};
    statusText_.clear();
    for (const auto& d : midiDestinationArray_)
        statusText_ = upperCased(statusText_ + d.name + "\n");
    if (statusText_.empty()) statusText_ = kNoneAvailable;
    notify();
}

void MidiSettingsSection::ok() {
    // The mode goes through the enableMidi hook; only the channel and network flag are written
    // here.
    if (hooks_.enableMidi) hooks_.enableMidi(midiSetting_);
    settings_.setMidiUseNetwork(midiUseNetworkSetting_);
    settings_.setMidiChannel(midiChannel_);
}

std::string MidiSettingsSection::channelText() const {
    return std::to_string(midiChannel_);
}

std::vector<std::string> MidiSettingsSection::destinationRows() const {
    std::vector<std::string> rows;
    for (const auto& d : midiDestinationArray_) rows.push_back(upperCased(d.name));
    return rows;
}

void MidiSettingsSection::notify() {
    if (hooks_.changed) hooks_.changed();
}

}  // namespace doveded
