#include "app/bluetooth_button.h"

#include "fretlight/fretlight_host.h"

namespace doveded {

bool pressBluetoothButton(FretlightHost& hub, bool setting) {
    if (hub.bluetoothStatus() == "Starting...") {
        hub.setBluetoothStatus("Not Connected.");
        setting = false;
    } else {
        setting = !setting;
    }
    hub.setFretlightEnabled(setting);
    return setting;
}

QString bluetoothGlow(const std::string& status) {
    if (status == "Starting...") return QStringLiteral("amber");
    if (status == "Connected to Fretlight!") return QStringLiteral("green");
    return QStringLiteral("red");
}

}  // namespace doveded
