/*
 * Turns a press of the Fretlight Bluetooth button into a new setting and status, and maps the
 * link's status string to the button's glow colour.
 */
#include "app/bluetooth_button.h"

#include "fretlight/fretlight_host.h"

namespace doveded {

bool pressBluetoothButton(FretlightHost& hub, bool setting) {
    if (hub.bluetoothStatus() == bluetooth_status::kStarting) {
        hub.setBluetoothStatus(bluetooth_status::kNotConnected);
        setting = false;
    } else {
        setting = !setting;
    }
    hub.setFretlightEnabled(setting);
    return setting;
}

QString bluetoothGlow(const std::string& status) {
    if (status == bluetooth_status::kStarting) return QStringLiteral("amber");
    if (status == bluetooth_status::kConnected) return QStringLiteral("green");
    return QStringLiteral("red");
}

}  // namespace doveded
