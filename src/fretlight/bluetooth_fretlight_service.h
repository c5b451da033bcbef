#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "fretlight/ble_central.h"
#include "fretlight/fretlight_host.h"

namespace doveded {

// The GATT client of one connected guitar: finds the Fretlight service and its characteristic,
// greets the guitar and writes frames to it without response, at least 15 ms apart.
class BluetoothFretlightService final
    : public BlePeripheralDelegate,
      public FretlightFrameWriter,
      public std::enable_shared_from_this<BluetoothFretlightService> {
  public:
    static constexpr double kMinimumWriteInterval = 0.015;

    // Makes the service and the peripheral's delegate.
    static std::shared_ptr<BluetoothFretlightService> create(
        FretlightHost& host, const std::shared_ptr<BlePeripheral>& peripheral);

    // Asks for the Fretlight service, then for every service; the first report that has the
    // Fretlight service wins.
    void discoverFretlightServices();
    void discoverAllServices();
    int writeFretLightData(FrameReference frame) override;
    // Forgets the peripheral.
    void reset();
    // Called when the peripheral turned out not to be a guitar (no Fretlight service or no
    // characteristic), so that the link can let it go.
    void setOnUnusable(std::function<void()> onUnusable) { onUnusable_ = std::move(onUnusable); }

    void didDiscoverServices(BlePeripheral& peripheral,
                             const std::optional<BleError>& error) override;
    void didDiscoverCharacteristics(BlePeripheral& peripheral, const BleService& service,
                                    const std::vector<BleCharacteristic>& characteristics,
                                    const std::optional<BleError>& error) override;
    void didWriteValue(BlePeripheral& peripheral, const BleCharacteristic& characteristic,
                       const std::optional<BleError>& error) override;
    void didUpdateValue(BlePeripheral& peripheral, const BleCharacteristic& characteristic,
                        const std::vector<std::uint8_t>& value,
                        const std::optional<BleError>& error) override;

    std::shared_ptr<BlePeripheral> servicePeripheral() const { return servicePeripheral_.lock(); }
    bool discovered() const { return discovered_; }
    bool hasCharacteristic() const;
    // Time the last write was given: its request time, or the slot it waits for.
    double timeofLast() const;
    std::uint64_t framesWritten() const { return framesWritten_.load(); }
    std::uint64_t writeFailures() const { return writeFailures_.load(); }

  private:
    BluetoothFretlightService(FretlightHost& host, const std::shared_ptr<BlePeripheral>& p);
    bool isOurs(const BlePeripheral& peripheral) const;
    void writeNow(const FrameReference& frame);
    void giveUp(const std::string& why);

    FretlightHost& host_;
    std::weak_ptr<BlePeripheral> servicePeripheral_;
    const BlePeripheral* peripheralIdentity_;
    bool discovered_ = false;
    int pendingServiceReports_ = 0;
    std::optional<BleService> fretlightService_;
    std::function<void()> onUnusable_;

    mutable std::mutex writeMutex_;  // the characteristic and the pacing, read on any thread
    std::optional<BleCharacteristic> fretlightInterfaceCharacteristic_;
    std::optional<double> timeofLast_;
    std::optional<double> lastWriteRan_;  // when a write last ran, on the Fretlight queue
    std::atomic<std::uint64_t> framesWritten_{0};
    std::atomic<std::uint64_t> writeFailures_{0};
    std::atomic<bool> failing_{false};
};

}  // namespace doveded
