#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/main_queue.h"

namespace doveded {

// A small Bluetooth LE central abstraction: just what the guitar link uses. Implemented over
// QtBluetooth (BlueZ) and by the simulated guitar. Identifiers are upper-case UUID texts.

// Values as the platform's central manager numbers them.
enum class CentralState : int {
    Unknown = 0,
    Resetting = 1,
    Unsupported = 2,   // no adapter, or no Bluetooth stack
    Unauthorized = 3,  // not allowed to use Bluetooth
    PoweredOff = 4,
    PoweredOn = 5,
};

enum class PeripheralState : int { Disconnected = 0, Connecting = 1, Connected = 2 };

enum class WriteType : int { WithResponse = 0, WithoutResponse = 1 };

struct BleError {
    int code = 1;
    std::string description;
};

// Characteristic property bits, as advertised in the GATT declaration.
namespace ble_property {
inline constexpr std::uint8_t kRead = 0x02;
inline constexpr std::uint8_t kWriteWithoutResponse = 0x04;
inline constexpr std::uint8_t kWrite = 0x08;
}  // namespace ble_property

struct BleService {
    std::string uuid;
};

struct BleCharacteristic {
    std::string serviceUuid;
    std::string uuid;
    std::uint8_t properties = 0;
};

struct AdvertisementData {
    std::optional<std::string> localName;  // "kCBAdvDataLocalName"; nothing when not advertised
    std::vector<std::string> serviceUuids;
};

class BlePeripheral;

// Receives a peripheral's GATT results. Called on the main queue.
class BlePeripheralDelegate {
  public:
    virtual ~BlePeripheralDelegate() = default;
    virtual void didDiscoverServices(BlePeripheral& peripheral,
                                     const std::optional<BleError>& error) = 0;
    virtual void didDiscoverCharacteristics(BlePeripheral& peripheral, const BleService& service,
                                            const std::vector<BleCharacteristic>& characteristics,
                                            const std::optional<BleError>& error) = 0;
    virtual void didWriteValue(BlePeripheral&, const BleCharacteristic&,
                               const std::optional<BleError>&) {}
    virtual void didUpdateValue(BlePeripheral&, const BleCharacteristic&,
                                const std::vector<std::uint8_t>&, const std::optional<BleError>&) {}
};

// A remote device as the central sees it.
class BlePeripheral {
  public:
    virtual ~BlePeripheral() = default;
    // Stable while the process runs; equal identifiers are the same device.
    virtual std::string identifier() const = 0;
    virtual std::string name() const = 0;
    virtual PeripheralState state() const = 0;
    virtual void setDelegate(std::weak_ptr<BlePeripheralDelegate> delegate) = 0;
    // An empty filter asks for every service. Results arrive through the delegate.
    virtual void discoverServices(const std::vector<std::string>& serviceUuids) = 0;
    // The services found so far.
    virtual std::vector<BleService> services() const = 0;
    virtual void discoverCharacteristics(const std::vector<std::string>& characteristicUuids,
                                         const BleService& service) = 0;
    // May be called from any thread. Without response nothing comes back; a failure that is
    // known at once is answered here.
    virtual std::optional<BleError> writeValue(const std::vector<std::uint8_t>& value,
                                               const BleCharacteristic& characteristic,
                                               WriteType type) = 0;
    virtual void readValue(const BleCharacteristic& characteristic) = 0;
};

// Receives the central's events. Called on the main queue.
class BleCentralDelegate {
  public:
    virtual ~BleCentralDelegate() = default;
    virtual void centralManagerDidUpdateState(CentralState state) = 0;
    virtual void didDiscoverPeripheral(const std::shared_ptr<BlePeripheral>& peripheral,
                                       const AdvertisementData& advertisement, int rssi) = 0;
    virtual void didConnectPeripheral(const std::shared_ptr<BlePeripheral>& peripheral) = 0;
    virtual void didFailToConnectPeripheral(const std::shared_ptr<BlePeripheral>& peripheral,
                                            const BleError& error) = 0;
    virtual void didDisconnectPeripheral(const std::shared_ptr<BlePeripheral>& peripheral,
                                         const std::optional<BleError>& error) = 0;
};

// The central side. A state update follows creation. Events go to the delegate on the main
// queue it was made with; none arrive after the central is destroyed.
class BleCentral {
  public:
    virtual ~BleCentral() = default;
    virtual CentralState state() const = 0;
    // An empty filter scans for every device.
    virtual void scanForPeripherals(const std::vector<std::string>& serviceUuids) = 0;
    virtual void stopScan() = 0;
    virtual void connectPeripheral(const std::shared_ptr<BlePeripheral>& peripheral) = 0;
    virtual void cancelPeripheralConnection(const std::shared_ptr<BlePeripheral>& peripheral) = 0;
};

using BleCentralFactory =
    std::function<std::unique_ptr<BleCentral>(BleCentralDelegate& delegate, MainQueue& queue)>;

// The guitar's identifiers.
namespace fretlight_ble {
inline constexpr const char* kServiceUuid = "0BD51666-E7CB-469B-8E4D-2742F1BA77CC";
inline constexpr const char* kCharacteristicUuid = "E7ADD780-B042-4876-AAE1-112855353CC1";
// The service a known guitar is looked for again after it was lost.
inline constexpr const char* kRescanServiceUuid = "B2F8A280-B9FB-F8DF-B733-0813F27FCF92";
inline constexpr const char* kNames[] = {"IVT DATA", "Fretlight Guitar"};
}  // namespace fretlight_ble

}  // namespace doveded
