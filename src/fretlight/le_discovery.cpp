/*
 * Drives the guitar link from the central side. A hub hook calls discoverPeripherals, which builds
 * a central through the factory, and the central's PoweredOn callback then starts an unfiltered
 * scan. A peripheral whose advertised name matches is connected, and each connection becomes a new
 * BluetoothFretlightService held in service_ and connectedServices_. A failed connection is
 * forgotten and scanning resumes; a disconnect resets the services, clears the lists and drops the
 * central, so the next enable starts from a fresh one. Deferred work runs through later(), which
 * checks the lifetime_ token so that nothing runs after destruction.
 */
#include "fretlight/le_discovery.h"

#include <algorithm>
#include <cstdio>

#include "platform/log.h"

namespace doveded {

// Matches by substring, so a local name that merely contains any entry of fretlight_ble::kNames
// passes; an absent name never matches.
bool isFretlightName(const std::optional<std::string>& localName) {
    if (!localName) return false;
    for (const char* name : fretlight_ble::kNames)
        if (localName->find(name) != std::string::npos) return true;
    return false;
}

LeDiscovery::LeDiscovery(FretlightHost& host, BleCentralFactory factory)
    : host_(host), factory_(std::move(factory)) {
    // The hooks hold only a weak token, so that they are harmless once we are gone and a
    // replacement can install its own before this one is destroyed.
    std::weak_ptr<int> alive = lifetime_;
    host_.setFretlightHooks({[this, alive] {
                                 if (alive.lock()) discoverPeripherals();
                             },
                             [this, alive] {
                                 if (alive.lock()) stopScanning();
                             }});
}

// Clears the hub's writer only when it is one of our own services, so a writer installed by
// another object stays; the central is then destroyed at once rather than through dropCentral.
LeDiscovery::~LeDiscovery() {
    auto current = host_.leFretlightService();
    for (const auto& s : connectedServices_)
        if (current == s) host_.setLeFretlightService(nullptr);
    centralManager_.reset();
}

// The task captures this, but it runs only if lifetime_ still exists when the main queue reaches
// it.
void LeDiscovery::later(std::function<void()> task) {
    std::weak_ptr<int> alive = lifetime_;
    host_.queueMain().post([alive, task = std::move(task)] {
        if (alive.lock()) task();
    });
}

void LeDiscovery::dropCentral() {
    if (!centralManager_) return;
    // Not destroyed here: we may be inside one of its callbacks.
    std::shared_ptr<BleCentral> doomed(std::move(centralManager_));
    // The posted lambda holds the only reference left, so the central is destroyed when the main
    // queue runs it, after the current callback has returned.
    host_.queueMain().post([doomed] {});
}

// The warning is logged once under its key; the enable flag is cleared last, after the central is
// gone.
void LeDiscovery::endUnavailable(const std::string& why) {
    logOnce("fretlight.unavailable", LogLevel::Warning,
            "Bluetooth LE is not available (" + why + "); the guitar cannot be reached");
    clearDevices();
    dropCentral();
    host_.setFretlightEnabled(false);
}

// Three cases: no central yet, so one is built (or no support is reported later); the status
// already reads connected, so nothing happens; otherwise it rescans or confirms, depending on what
// is known of the guitar.
void LeDiscovery::discoverPeripherals() {
    if (!centralManager_) {
        host_.setBluetoothStatus(bluetooth_status::kStarting);
        // startTime_ is set only here, when a central is built, and is the start of the duration
        // logged on disconnect.
        startTime_ = host_.platform().clock().now();
        if (!factory_) {
            // Decided later: we are inside the hub's enable rule, which stores its flag last.
            later([this] {
                host_.setBluetoothProblem(bluetooth_problem::kNoSupport);
                endUnavailable("no Bluetooth support in this build");
            });
            return;
        }
        // The central receives this object as its delegate and the main queue, so its callbacks
        // arrive on the main thread.
        centralManager_ = factory_(*this, host_.queueMain());
        return;  // scanning starts from the state callback
    }
    const std::string status = host_.bluetoothStatus();
    if (status == bluetooth_status::kConnected) {
        logInfo("Dropping out... With bluetooth State " + status);
        return;
    }
    if (!fretlightPeripheral_) {
        // No guitar seen yet (an earlier search was given up): search again, or the button
        // could never find one without a restart. A central not powered on yet scans from its
        // state callback.
        host_.setBluetoothStatus(bluetooth_status::kStarting);
        startScanningForAnyDevices();
        return;
    }
    // The log shows 1 for Disconnected and 0 for any other state, Connecting included.
    const PeripheralState state = fretlightPeripheral_->state();
    char line[256];
    std::snprintf(line, sizeof line, "Checking Peripheral State %s with state %d ",
                  fretlightPeripheral_->name().c_str(),
                  state == PeripheralState::Disconnected ? 1 : 0);
    logInfo(line);
    if (state == PeripheralState::Disconnected) {
        host_.setBluetoothStatus(bluetooth_status::kStarting);
        // Unlike the first search, this rescan passes a service filter.
        startScanningForUUIDString(fretlight_ble::kRescanServiceUuid);
    } else if (state == PeripheralState::Connected && service_ && service_->hasCharacteristic()) {
        // The guitar never went away (the setting was only switched off): say so, rather than
        // "Starting..." while frames already flow again.
        host_.setBluetoothStatus(bluetooth_status::kConnected);
    }
}

void LeDiscovery::startScanningForUUIDString(const std::string& uuid) {
    // Dropped without a trace unless a central exists and is powered on; the PoweredOn callback
    // starts the scan later.
    if (!centralManager_ || centralManager_->state() != CentralState::PoweredOn) return;
    centralManager_->scanForPeripherals({uuid});
}

void LeDiscovery::startScanningForAnyDevices() {
    if (!centralManager_ || centralManager_->state() != CentralState::PoweredOn) return;
    centralManager_->scanForPeripherals({});
}

void LeDiscovery::stopScanning() {
    if (!centralManager_ || centralManager_->state() != CentralState::PoweredOn) return;
    centralManager_->stopScan();
}

// An already connected peripheral is not connected again.
void LeDiscovery::connectPeripheral(const std::shared_ptr<BlePeripheral>& peripheral) {
    if (!centralManager_ || !peripheral) return;
    if (peripheral->state() != PeripheralState::Connected)
        centralManager_->connectPeripheral(peripheral);
}

// While the hub still has the guitar enabled, only scanning stops and the lists and status are
// kept.
void LeDiscovery::shutdownDiscovery() {
    stopScanning();
    if (host_.fretlightEnabled()) return;
    host_.setBluetoothStatus(bluetooth_status::kNotConnected);
    foundPeripherals_.clear();
    connectedServices_.clear();
}

// Resets each service before dropping it; service_ and fretlightPeripheral_ are left as they are.
void LeDiscovery::clearDevices() {
    foundPeripherals_.clear();
    for (const auto& s : connectedServices_) s->reset();
    connectedServices_.clear();
}

void LeDiscovery::loadSavedDevices() {
    // Only read: nothing writes this list, and it does not change how a guitar is found.
    auto stored = host_.platform().defaults().list("StoredDevices");
    if (!stored) return;
    for (const auto& v : *stored)
        if (auto id = v.string()) log(LogLevel::Debug, "Stored device " + *id);
}

void LeDiscovery::centralManagerDidUpdateState(CentralState state) {
    switch (state) {
        case CentralState::Resetting:
            clearDevices();
            break;
        case CentralState::PoweredOn:
            // An empty text clears any earlier problem; the status is posted again only when this
            // changes it.
            host_.setBluetoothProblem({});
            loadSavedDevices();
            // Posted rather than called now; when it runs it checks again that the central is
            // powered on.
            later([this] { startScanningForAnyDevices(); });
            break;
        case CentralState::PoweredOff:
            host_.setBluetoothProblem(bluetooth_problem::kPoweredOff);
            clearDevices();
            // Skipped when this is the first state reported (lastState_ still -1), so a central
            // that starts powered off does not fire the handler.
            if (lastState_ != -1 && discoveryStatePoweredOff_) discoveryStatePoweredOff_();
            break;
        case CentralState::Unsupported:
            // Set before endUnavailable and returned from, so the common assignment below is not
            // reached for these two states.
            lastState_ = static_cast<int>(state);
            host_.setBluetoothProblem(bluetooth_problem::kNoAdapter);
            endUnavailable("no adapter or no Bluetooth service");
            return;
        case CentralState::Unauthorized:
            lastState_ = static_cast<int>(state);
            host_.setBluetoothProblem(bluetooth_problem::kNotPermitted);
            endUnavailable("not permitted");
            return;
        case CentralState::Unknown:
            break;
    }
    lastState_ = static_cast<int>(state);
}

void LeDiscovery::didDiscoverPeripheral(const std::shared_ptr<BlePeripheral>& peripheral,
                                        const AdvertisementData& advertisement, int) {
    // Advertisements without a matching name are ignored and scanning goes on.
    if (!peripheral || !isFretlightName(advertisement.localName)) return;
    // Scanning stops at the first guitar seen, and fretlightPeripheral_ always follows the latest
    // matching sighting.
    stopScanning();
    fretlightPeripheral_ = peripheral;
    bool known = false;
    // A repeat sighting only replaces the stored pointer for that identifier; connect is called
    // only for a new identifier.
    for (auto& p : foundPeripherals_) {
        if (p->identifier() == peripheral->identifier()) {
            p = peripheral;
            known = true;
        }
    }
    if (known) return;
    foundPeripherals_.push_back(peripheral);
    connectPeripheral(peripheral);
}

void LeDiscovery::didConnectPeripheral(const std::shared_ptr<BlePeripheral>& peripheral) {
    // Each connection gets a new service object, replacing service_; the unusable handler holds
    // the peripheral weakly and cancels the connection only while peripheral and central both
    // exist.
    service_ = BluetoothFretlightService::create(host_, peripheral);
    std::weak_ptr<BlePeripheral> weakPeripheral = peripheral;
    service_->setOnUnusable([this, weakPeripheral] {
        auto p = weakPeripheral.lock();
        if (p && centralManager_) centralManager_->cancelPeripheralConnection(p);
    });
    service_->discoverFretlightServices();
    if (std::find(connectedServices_.begin(), connectedServices_.end(), service_) ==
        connectedServices_.end())
        connectedServices_.push_back(service_);
    // Fretlight-specific discovery is requested before the service is registered, and the full
    // discovery after.
    service_->discoverAllServices();
}

void LeDiscovery::didFailToConnectPeripheral(const std::shared_ptr<BlePeripheral>& peripheral,
                                             const BleError& error) {
    logWarning("Attempted connection to peripheral " + (peripheral ? peripheral->name() : "") +
               " failed: " + error.description);
    // Forget it and keep looking, so that the guitar is connected when it is seen again
    // rather than skipped as already known.
    std::erase_if(foundPeripherals_, [&](const std::shared_ptr<BlePeripheral>& p) {
        // A null peripheral removes nothing.
        return peripheral && p->identifier() == peripheral->identifier();
    });
    if (fretlightPeripheral_ == peripheral) fretlightPeripheral_.reset();
    // Scanning resumes only while the setting is on or a start is under way.
    if (host_.fretlightEnabled() || host_.bluetoothStatus() == bluetooth_status::kStarting)
        startScanningForAnyDevices();
}

void LeDiscovery::didDisconnectPeripheral(const std::shared_ptr<BlePeripheral>& peripheral,
                                          const std::optional<BleError>& error) {
    // The flag is cleared and the writer detached before any service is reset.
    host_.setFretlightEnabled(false);
    host_.setLeFretlightService(nullptr);
    // For example, a central built at 10.0 and a disconnect at 72.5 log "after 62.5 seconds".
    endTime_ = host_.platform().clock().now();
    char line[128];
    std::snprintf(line, sizeof line, "Peripheral disconnected after %.1f seconds",
                  endTime_ - startTime_);
    std::string text = line;
    if (peripheral) text.append(" ").append(peripheral->name());
    if (error) text.append(" (").append(error->description).append(")");
    logInfo(text);
    // Writes still queued for the lost guitar fail quietly from here on.
    for (const auto& s : connectedServices_) s->reset();
    if (service_) service_->reset();
    // The flag is already false here, so this sets "Not Connected." and clears both lists.
    shutdownDiscovery();
    fretlightPeripheral_.reset();
    connectedServices_.clear();
    service_.reset();
    // The central goes too, so the next discoverPeripherals builds a fresh one and shows
    // "Starting..." again.
    dropCentral();
}

}  // namespace doveded
