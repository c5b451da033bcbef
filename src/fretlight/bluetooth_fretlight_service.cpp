/*
 * Acts as the GATT delegate of one peripheral and decides whether it is a guitar. Each discover
 * call raises a count of expected service reports. The first report that holds the Fretlight
 * service registers this object with the host and asks for the characteristic; if the reports run
 * out without it, the unusable callback is called. Once the characteristic is stored, the main
 * queue sends the greeting frames. Writes are paced twice: writeFretLightData reserves 15 ms slots
 * under writeMutex_, and writeNow on the Fretlight queue checks the gap again from the last write
 * that actually ran.
 */
#include "fretlight/bluetooth_fretlight_service.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "platform/log.h"

namespace doveded {

namespace {

// Compares UUID texts without regard to letter case, so a lower-case report still matches the
// upper-case constants; texts of different lengths never match.
bool sameUuid(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

// Prints each byte as two upper-case hex digits separated by spaces: {0x0A, 0xFF} gives "0A FF",
// and no bytes give an empty string.
std::string hexText(const std::vector<std::uint8_t>& bytes) {
    std::string out;
    char part[4];
    for (auto v : bytes) {
        std::snprintf(part, sizeof part, "%02X ", v);
        out += part;
    }
    if (!out.empty()) out.pop_back();
    return out;
}

}  // namespace

// The raw pointer is used only for the address comparison in isOurs and is never dereferenced.
BluetoothFretlightService::BluetoothFretlightService(FretlightHost& host,
                                                     const std::shared_ptr<BlePeripheral>& p)
    : host_(host), servicePeripheral_(p), peripheralIdentity_(p.get()) {}

// The constructor is private so that every instance is owned by a shared_ptr, which
// shared_from_this in the callbacks and write tasks depends on. A null peripheral yields a service
// whose callbacks are all ignored and whose discover calls do nothing.
std::shared_ptr<BluetoothFretlightService> BluetoothFretlightService::create(
    FretlightHost& host, const std::shared_ptr<BlePeripheral>& peripheral) {
    std::shared_ptr<BluetoothFretlightService> service(
        new BluetoothFretlightService(host, peripheral));
    if (peripheral) peripheral->setDelegate(service);
    return service;
}

// A callback counts only if it comes from the object this service was made for and that object is
// still alive; after reset() every callback is ignored.
bool BluetoothFretlightService::isOurs(const BlePeripheral& peripheral) const {
    return &peripheral == peripheralIdentity_ && !servicePeripheral_.expired();
}

void BluetoothFretlightService::discoverFretlightServices() {
    auto p = servicePeripheral_.lock();
    if (!p) return;
    // One more report is now expected. Calling both discover methods gives a count of 2: a first
    // report without the service lowers it to 1 and waits, and the second lowers it to 0 and gives
    // up.
    ++pendingServiceReports_;
    p->discoverServices({fretlight_ble::kServiceUuid});
}

void BluetoothFretlightService::discoverAllServices() {
    auto p = servicePeripheral_.lock();
    if (!p) return;
    ++pendingServiceReports_;
    p->discoverServices({});
}

// Once the weak reference is dropped, isOurs fails, discovery requests return early and queued
// writes report the guitar as gone.
void BluetoothFretlightService::reset() {
    servicePeripheral_.reset();
}

bool BluetoothFretlightService::hasCharacteristic() const {
    std::lock_guard lock(writeMutex_);
    return fretlightInterfaceCharacteristic_.has_value();
}

double BluetoothFretlightService::timeofLast() const {
    std::lock_guard lock(writeMutex_);
    return timeofLast_.value_or(0.0);
}

void BluetoothFretlightService::giveUp(const std::string& why) {
    auto p = servicePeripheral_.lock();
    logWarning("Peripheral " + (p ? p->name() : std::string("(gone)")) + " " + why +
               "; letting it go");
    if (onUnusable_) onUnusable_();
}

void BluetoothFretlightService::didDiscoverServices(BlePeripheral& peripheral,
                                                    const std::optional<BleError>& error) {
    // After one report has found the service, later reports, such as the answer to the unfiltered
    // request, are ignored.
    if (discovered_ || !isOurs(peripheral)) return;
    if (pendingServiceReports_ > 0) --pendingServiceReports_;
    if (error) {
        logWarning("The guitar's services could not be discovered: " + error->description);
    } else {
        const auto services = peripheral.services();
        auto it = std::find_if(services.begin(), services.end(), [](const BleService& s) {
            return sameUuid(s.uuid, fretlight_ble::kServiceUuid);
        });
        if (it != services.end()) {
            host_.setBluetoothStatus(bluetooth_status::kFoundService);
            fretlightService_ = *it;
            discovered_ = true;
            host_.setLeFretlightService(shared_from_this());
            peripheral.discoverCharacteristics({fretlight_ble::kCharacteristicUuid}, *it);
            return;
        }
    }
    // Every report is in and none had the service: this is not a guitar.
    if (pendingServiceReports_ == 0) giveUp("offers no Fretlight service");
}

void BluetoothFretlightService::didDiscoverCharacteristics(
    BlePeripheral& peripheral, const BleService& service,
    const std::vector<BleCharacteristic>& characteristics, const std::optional<BleError>& error) {
    if (!isOurs(peripheral)) return;
    // An error that carries code 0 is treated as success, and the list is still searched.
    if (error && error->code != 0) {
        logWarning("Error With Characteristics  " + error->description + "\n");
        giveUp("did not list its Fretlight characteristic");
        return;
    }
    bool found = false;
    for (const auto& c : characteristics) {
        if (!sameUuid(c.uuid, fretlight_ble::kCharacteristicUuid)) continue;
        found = true;
        {
            std::lock_guard lock(writeMutex_);
            fretlightInterfaceCharacteristic_ = c;
            fretlightInterfaceCharacteristic_->serviceUuid = service.uuid;
        }
        host_.setFretlightEnabled(true);
        host_.setLeFretlightService(shared_from_this());
        // The greeting is posted through a weak reference, so it is skipped if the service is gone
        // by then. Its frames go through writeFretLightData and are paced like any other frame.
        std::weak_ptr<BluetoothFretlightService> weak = shared_from_this();
        host_.queueMain().post([weak] {
            auto self = weak.lock();
            if (!self) return;
            self->host_.setBluetoothStatus(bluetooth_status::kConnected);
            self->host_.setFretlightEnabled(true);
            for (const auto& frame : greetingFrames()) self->writeFretLightData(frame);
        });
    }
    if (!found) giveUp("has the Fretlight service but not its characteristic");
}

int BluetoothFretlightService::writeFretLightData(FrameReference frame) {
    double delay = 0.0;
    {
        std::lock_guard lock(writeMutex_);
        // Without a frame, or before the characteristic is known, the frame is only logged; the
        // result is 0 in every case.
        if (!frame || !fretlightInterfaceCharacteristic_) {
            const std::string text = frame ? frameHex(frame->bytes()) : "(none)";
            logWarning("Failed to write Data.....'" + text + "'");
            return 0;
        }
        // Each write takes the next free slot: at once when the last one was given at least
        // 15 ms ago, else 15 ms after it. Reserving the slot here keeps a burst of requests
        // (the greeting's three frames) 15 ms apart as well.
        const double t = host_.platform().clock().now();
        // Example: a last slot of 1.000 s and a request at 1.005 s give slot 1.015 and a delay of
        // 0.010. A second request at 1.006 s gets slot 1.030 and waits 0.024. A request at 1.040 s
        // is sent at once.
        double slot = t;
        if (timeofLast_ && t - *timeofLast_ < kMinimumWriteInterval)
            slot = *timeofLast_ + kMinimumWriteInterval;
        timeofLast_ = slot;
        delay = slot - t;
    }
    auto self = shared_from_this();
    // The task holds a strong reference, so the service outlives every queued write.
    auto task = [self, frame = std::move(frame)] { self->writeNow(frame); };
    if (delay > 0)
        host_.queueFretlight().asyncAfter(delay, std::move(task));
    else
        host_.queueFretlight().async(std::move(task));
    return 0;
}

void BluetoothFretlightService::writeNow(const FrameReference& frame) {
    // A write that runs late (a busy machine wakes the queue after its slot) would otherwise
    // follow the one before it at once; the guitar drops frames that come that close, so it
    // waits out the rest of the interval. Only this queue touches lastWriteRan_.
    const double now = host_.platform().clock().now();
    // The 1e-9 tolerance stops a gap that is 15 ms up to rounding from being put back. Example: if
    // the last write ran at 2.000 s and now is 2.010 s, this frame is rescheduled 0.005 s later.
    if (lastWriteRan_ && now - *lastWriteRan_ < kMinimumWriteInterval - 1e-9) {
        auto self = shared_from_this();
        host_.queueFretlight().asyncAfter(*lastWriteRan_ + kMinimumWriteInterval - now,
                                          [self, frame] { self->writeNow(frame); });
        return;
    }
    std::optional<BleCharacteristic> characteristic;
    {
        std::lock_guard lock(writeMutex_);
        characteristic = fretlightInterfaceCharacteristic_;
    }
    auto p = servicePeripheral_.lock();
    // The bytes as they are now: one atomic read, never half of an update.
    const auto bytes = frame->bytes();
    std::optional<BleError> error;
    // A missing peripheral or characteristic counts as a failed write, just like an error returned
    // by writeValue.
    if (!p || !characteristic) {
        error = BleError{1, "the guitar is gone"};
    } else {
        error = p->writeValue(std::vector<std::uint8_t>(bytes.begin(), bytes.end()),
                              *characteristic, WriteType::WithoutResponse);
    }
    // Counted from the write's end, so that a thread paused inside it cannot squeeze the gap.
    lastWriteRan_ = host_.platform().clock().now();
    if (error) {
        ++writeFailures_;
        // Said once per run of failures, not 60 times a second.
        if (!failing_.exchange(true))
            logWarning("Failed to write frame " + frameHex(bytes) + ": " + error->description);
        return;
    }
    // Clearing the flag after a success lets the next run of failures be logged again.
    failing_.store(false);
    ++framesWritten_;
}

void BluetoothFretlightService::didWriteValue(BlePeripheral& peripheral,
                                              const BleCharacteristic& characteristic,
                                              const std::optional<BleError>& error) {
    if (!isOurs(peripheral)) return;
    if (error) {
        logWarning("Write to " + characteristic.uuid + " failed: " + error->description);
        return;
    }
    // After a successful write to a readable characteristic, the value is read back;
    // didUpdateValue only logs it.
    if (characteristic.properties & ble_property::kRead) peripheral.readValue(characteristic);
}

void BluetoothFretlightService::didUpdateValue(BlePeripheral& peripheral,
                                               const BleCharacteristic& characteristic,
                                               const std::vector<std::uint8_t>& value,
                                               const std::optional<BleError>& error) {
    if (!isOurs(peripheral)) return;
    if (error) {
        logInfo("Read of " + characteristic.uuid + " failed: " + error->description);
        return;
    }
    log(LogLevel::Debug, "Read " + characteristic.uuid + ": " + hexText(value));
}

}  // namespace doveded
