#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fretlight/ble_central.h"
#include "fretlight/bluetooth_fretlight_service.h"
#include "fretlight/fretlight_host.h"

namespace doveded {

// The central side of the guitar link: scans for a guitar by its advertised name, connects,
// hands it to a BluetoothFretlightService and keeps the hub's status text. It installs itself
// as the hub's discovery hooks; destroy it before the hub.
class LeDiscovery final : public BleCentralDelegate {
  public:
    // An empty factory stands for a build or machine without Bluetooth LE: requests end in
    // "Not Connected.".
    LeDiscovery(FretlightHost& host, BleCentralFactory factory);
    ~LeDiscovery() override;
    LeDiscovery(const LeDiscovery&) = delete;
    LeDiscovery& operator=(const LeDiscovery&) = delete;

    void discoverPeripherals();
    void startScanningForUUIDString(const std::string& uuid);
    void startScanningForAnyDevices();
    void stopScanning();
    void connectPeripheral(const std::shared_ptr<BlePeripheral>& peripheral);
    void shutdownDiscovery();
    void clearDevices();
    void loadSavedDevices();

    void centralManagerDidUpdateState(CentralState state) override;
    void didDiscoverPeripheral(const std::shared_ptr<BlePeripheral>& peripheral,
                               const AdvertisementData& advertisement, int rssi) override;
    void didConnectPeripheral(const std::shared_ptr<BlePeripheral>& peripheral) override;
    void didFailToConnectPeripheral(const std::shared_ptr<BlePeripheral>& peripheral,
                                    const BleError& error) override;
    void didDisconnectPeripheral(const std::shared_ptr<BlePeripheral>& peripheral,
                                 const std::optional<BleError>& error) override;

    // Told when Bluetooth is switched off after it had been seen in some state.
    void setDiscoveryStatePoweredOff(std::function<void()> handler) {
        discoveryStatePoweredOff_ = std::move(handler);
    }

    bool hasCentralManager() const { return centralManager_ != nullptr; }
    const std::vector<std::shared_ptr<BlePeripheral>>& foundPeripherals() const {
        return foundPeripherals_;
    }
    const std::vector<std::shared_ptr<BluetoothFretlightService>>& connectedServices() const {
        return connectedServices_;
    }
    const std::shared_ptr<BluetoothFretlightService>& service() const { return service_; }
    const std::shared_ptr<BlePeripheral>& fretlightPeripheral() const {
        return fretlightPeripheral_;
    }
    double startTime() const { return startTime_; }
    double endTime() const { return endTime_; }
    // The last state the central reported, or -1 before any.
    int lastCentralState() const { return lastState_; }

  private:
    void dropCentral();
    void endUnavailable(const std::string& why);
    // Runs the task on the main queue later, unless this object is gone by then.
    void later(std::function<void()> task);

    FretlightHost& host_;
    BleCentralFactory factory_;
    std::unique_ptr<BleCentral> centralManager_;
    double startTime_ = 0.0;
    double endTime_ = 0.0;
    std::vector<std::shared_ptr<BlePeripheral>> foundPeripherals_;
    std::vector<std::shared_ptr<BluetoothFretlightService>> connectedServices_;
    std::shared_ptr<BluetoothFretlightService> service_;
    std::shared_ptr<BlePeripheral> fretlightPeripheral_;
    std::function<void()> discoveryStatePoweredOff_;
    int lastState_ = -1;
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

// Whether an advertised local name is a guitar's.
bool isFretlightName(const std::optional<std::string>& localName);

}  // namespace doveded
