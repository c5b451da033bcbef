#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "midi/midi_output.h"
#include "platform/main_queue.h"

namespace doveded {

class Settings;

// The logic of the settings screen's MIDI section: the output switch, the channel stepper, the
// network-session switch, and the list of destinations with its status text. It works on its
// own copies of the settings, written back by ok() alone (the network session is the exception:
// it changes at once and stays changed). Main thread only.
class MidiSettingsSection {
  public:
    static constexpr const char* kTitle = "MIDI DESTINATION";
    static constexpr const char* kNoneAvailable = "NONE AVAILABLE";
    static constexpr const char* kCellIdentifier = "MIDI_CELL";
    static constexpr double kRowHeight = 70.0;
    static constexpr const char* kRowFont = "HelveticaNeue";
    static constexpr double kRowFontSize = 17.0;
    static constexpr double kSessionSettleSeconds = 2.0;

    struct Hooks {
        // The hub's MIDI object, created on first request.
        std::function<MIDI&()> midi;
        // The hub's enableMidi.
        std::function<void(bool)> enableMidi;
        // Told whenever what the section shows has changed.
        std::function<void()> changed;
    };

    MidiSettingsSection(Settings& settings, MainQueue& mainQueue, Hooks hooks);
    ~MidiSettingsSection();
    MidiSettingsSection(const MidiSettingsSection&) = delete;
    MidiSettingsSection& operator=(const MidiSettingsSection&) = delete;

    // The screen appears: the section takes the stored values and updates its display.
    void appear();
    void pressedMidiButton();
    // 16 becomes 1.
    void advanceMidiChannel();
    // 1 becomes 16.
    void reverseMidiChannel();
    // Applies the network session at once and looks again on the next turn of the main queue
    // and 2 s later, since the session's destination may appear late.
    void useNetworkButtonPushed();
    void updateMidiDisplay();
    void updateMidiInterfaces();
    // Writes the section: MIDI output through the hub, then the network and channel settings.
    void ok();
    // Writes nothing.
    void cancel() {}

    bool midiSetting() const { return midiSetting_; }
    std::uint8_t midiChannel() const { return midiChannel_; }
    bool midiUseNetworkSetting() const { return midiUseNetworkSetting_; }
    // The two-digit channel display.
    std::string channelText() const;
    // Blue seven-segment colours while output is on, red while off.
    bool displayOn() const { return displayOn_; }
    const std::string& statusText() const { return statusText_; }
    const std::vector<MidiEndpoint>& midiDestinationArray() const { return midiDestinationArray_; }
    // The table's rows: each destination's name in upper case.
    std::vector<std::string> destinationRows() const;

  private:
    void notify();

    Settings& settings_;
    MainQueue& mainQueue_;
    Hooks hooks_;
    std::shared_ptr<MidiSettingsSection*> self_;  // lets delayed updates see we are gone

    bool midiSetting_ = false;
    std::uint8_t midiChannel_ = 1;
    bool midiUseNetworkSetting_ = false;
    bool displayOn_ = false;
    std::string statusText_;
    std::vector<MidiEndpoint> midiDestinationArray_;
};

// Upper case as the status text and the table show names (ASCII letters; other characters as
// they are).
std::string upperCased(std::string text);

}  // namespace doveded
