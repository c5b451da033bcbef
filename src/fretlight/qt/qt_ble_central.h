#pragma once

#include "fretlight/ble_central.h"

namespace doveded {

// Bluetooth LE centrals over QtBluetooth (BlueZ over D-Bus on Linux). Make them on the Qt
// thread; writes may come from any thread and are carried over to it. Without an adapter, or
// without BlueZ, a central reports CentralState::Unsupported (Unauthorized when refused) and
// does nothing else.
BleCentralFactory qtBleCentralFactory();

}  // namespace doveded
