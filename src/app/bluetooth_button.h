#pragma once

#include <QString>
#include <string>

namespace doveded {

class FretlightHost;

// The Bluetooth button of the Fretlight configuration and settings screens: while the link is
// still looking for the guitar a press gives up; otherwise it turns the screen's setting over.
// The hub is told the new setting at once. Returns the new setting.
bool pressBluetoothButton(FretlightHost& hub, bool setting);

// The button's glow for the link's status: "amber" while looking, "green" when connected,
// "red" otherwise.
QString bluetoothGlow(const std::string& status);

}  // namespace doveded
