/*
 * Simulates both ends of a Bluetooth LE link in memory. SimulatedGuitar acts as the GATT server:
 * it accepts 8-byte light frames, keeps every accepted frame and the latest frame for each bank.
 * SimulatedBleEnvironment holds the devices in range and the adapter state, and hands out
 * centrals. Each central owns a shared Core with its delegate, its scan state and one Peripheral
 * proxy per device. Every event is posted to the central's MainQueue after a latency, and each
 * posted task holds the Core only weakly and checks its delegate, so once the central is destroyed
 * and detach() has run, those tasks do nothing.
 */
#include "fretlight/simulated_guitar.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace doveded {

namespace {

// Compares case-insensitively, character by character. Strings of different length never match, so
// both UUIDs must be in the same textual form: "0000180a-…" equals "0000180A-…", but a short
// "180A" never equals the long form.
bool sameUuid(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

// An empty filter accepts every UUID, as a scan or discovery with no UUIDs asks for everything.
bool matches(const std::vector<std::string>& filter, const std::string& uuid) {
    if (filter.empty()) return true;
    return std::any_of(filter.begin(), filter.end(),
                       [&](const std::string& f) { return sameUuid(f, uuid); });
}

// A device information service beside the guitar's own, as real devices have.
constexpr const char* kDeviceInformation = "0000180A-0000-1000-8000-00805F9B34FB";

}  // namespace

// ---------------------------------------------------------------- SimulatedGuitar

SimulatedGuitar::SimulatedGuitar(Profile profile) : profile_(std::move(profile)) {
    // One counter for every guitar in the process, atomic so guitars made on different threads
    // still get distinct identifiers.
    static std::atomic<int> next{1};
    char id[48];
    // The counter is zero-padded to twelve digits to finish a 36-character UUID. For example, the
    // seventh guitar ends in "-000000000007".
    std::snprintf(id, sizeof id, "5D0F0000-0000-4000-8000-%012d", next++);
    identifier_ = id;
    // Every bank starts dark, so banks(), isLit() and picture() report no lights before the first
    // frame arrives.
    for (int b = 0; b < 3; ++b) banks_[static_cast<std::size_t>(b)] = LightFrame::dark(b);
}

// Device information always comes first. The guitar's own service is added only when the profile
// has it.
std::vector<BleService> SimulatedGuitar::services() const {
    std::vector<BleService> out{{kDeviceInformation}};
    if (profile_.hasService) out.push_back({fretlight_ble::kServiceUuid});
    return out;
}

std::vector<BleCharacteristic> SimulatedGuitar::characteristics(
    const std::string& serviceUuid) const {
    std::vector<BleCharacteristic> out;
    // The device information service offers one readable characteristic.
    if (sameUuid(serviceUuid, kDeviceInformation)) {
        out.push_back(
            {kDeviceInformation, "00002A29-0000-1000-8000-00805F9B34FB", ble_property::kRead});
    } else if (profile_.hasService && sameUuid(serviceUuid, fretlight_ble::kServiceUuid)) {
        // A second characteristic, so that the client has to pick the right one.
        out.push_back({fretlight_ble::kServiceUuid, "E7ADD781-B042-4876-AAE1-112855353CC1",
                       ble_property::kRead});
        // Without hasCharacteristic, the service still exists but only offers the readable decoy,
        // so a client finds the service but nothing to write to.
        if (profile_.hasCharacteristic)
            out.push_back({fretlight_ble::kServiceUuid, fretlight_ble::kCharacteristicUuid,
                           ble_property::kWriteWithoutResponse | ble_property::kWrite});
    }
    // A service the device does not offer gives an empty list.
    return out;
}

// Checks run in a fixed order. Forced failure comes first and is not counted as refused. A wrong
// target and a malformed frame come next, and both are counted in refused_. The write type is
// ignored, so both kinds of write are accepted alike.
std::optional<BleError> SimulatedGuitar::receiveWrite(const std::vector<std::uint8_t>& value,
                                                      const BleCharacteristic& characteristic,
                                                      WriteType, double time) {
    // Error code 14 with failWrites_ set, before any other check.
    if (failWrites_) return BleError{14, "the guitar did not take the write"};
    if (!profile_.hasService || !profile_.hasCharacteristic ||
        !sameUuid(characteristic.uuid, fretlight_ble::kCharacteristicUuid)) {
        ++refused_;
        return BleError{3, "the characteristic is not writable"};
    }
    // Byte 6 selects the bank and byte 7 must be zero. For example, a frame ending {…, 2, 0} is
    // stored in banks_[1], and one ending {…, 4, 0} is refused with code 13.
    if (value.size() != 8 || value[6] < 1 || value[6] > 3 || value[7] != 0) {
        ++refused_;
        return BleError{13, "not a light frame"};
    }
    ReceivedFrame frame{time, {}};
    // The size check above guarantees exactly eight source bytes.
    std::copy(value.begin(), value.end(), frame.bytes.begin());
    // The callback is copied under the lock and called after it is released. It can therefore call
    // frameCount() or clearReceived(), which take mutex_ again, without deadlocking.
    std::function<void(const ReceivedFrame&)> onFrame;
    {
        std::lock_guard lock(mutex_);
        frames_.push_back(frame);
        banks_[static_cast<std::size_t>(value[6] - 1)] = frame.bytes;
        onFrame = onFrame_;
    }
    // Runs on the writer's thread, after the frame and its bank are already visible to readers.
    if (onFrame) onFrame(frame);
    return std::nullopt;
}

void SimulatedGuitar::setOnFrame(std::function<void(const ReceivedFrame&)> onFrame) {
    std::lock_guard lock(mutex_);
    onFrame_ = std::move(onFrame);
}

// Returns a copy taken under the lock, so callers can iterate it while frames keep arriving.
std::vector<SimulatedGuitar::ReceivedFrame> SimulatedGuitar::receivedFrames() const {
    std::lock_guard lock(mutex_);
    return frames_;
}

std::size_t SimulatedGuitar::frameCount() const {
    std::lock_guard lock(mutex_);
    return frames_.size();
}

// Only the history is cleared. banks_ keeps the latest frames, so isLit() and picture() are
// unchanged.
void SimulatedGuitar::clearReceived() {
    std::lock_guard lock(mutex_);
    frames_.clear();
}

std::array<LightFrame::Bytes, 3> SimulatedGuitar::banks() const {
    std::lock_guard lock(mutex_);
    return banks_;
}

// Positions outside the board read as dark instead of indexing past the banks.
bool SimulatedGuitar::isLit(int string, int fret) const {
    if (string < 0 || string >= LightFrame::kStrings || fret < 0 || fret > LightFrame::kHighestFret)
        return false;
    const LightAddress a = lightAddress(string, fret);
    std::lock_guard lock(mutex_);
    // lightAddress() maps the position to a bank, a byte and a bit. Shifting the byte right by
    // bitIndex and masking with 1 reads that one light.
    return (banks_[static_cast<std::size_t>(a.bankIndex)][static_cast<std::size_t>(a.byteIndex)] >>
            a.bitIndex) &
           1;
}

// Calls isLit() for each fret of each string, taking the lock once per light.
std::string SimulatedGuitar::picture() const {
    std::string out;
    for (int s = 0; s < LightFrame::kStrings; ++s) {
        for (int f = 0; f <= LightFrame::kHighestFret; ++f) out += isLit(s, f) ? '*' : '.';
        out += '\n';
    }
    return out;
}

// ---------------------------------------------------------------- the simulated central

struct SimulatedBleEnvironment::Core : std::enable_shared_from_this<Core> {
    // Owned by the SimulatedCentral through a shared_ptr. The environment, proxies and posted
    // tasks hold it only weakly. delegate is a raw pointer that detach() sets to null.
    Core(SimulatedBleEnvironment& e, BleCentralDelegate& d, MainQueue& q)
        : env(e), delegate(&d), queue(q) {}

    // Runs fn on the main queue after the delay, unless the central is gone by then.
    void post(double delay, std::function<void(Core&)> fn) {
        // Weak, so that a queued task does not keep a destroyed central's Core alive.
        std::weak_ptr<Core> weak = shared_from_this();
        queue.postAfter(delay, [weak, fn = std::move(fn)] {
            auto self = weak.lock();
            // Skips the task if the Core is gone, or if it is detached and delegate is null.
            if (self && self->delegate) fn(*self);
        });
    }
    // Returns this central's single proxy for a device, creating it on first use.
    std::shared_ptr<Peripheral> proxyFor(const std::shared_ptr<SimulatedGuitar>& device);
    void advertise(const std::shared_ptr<SimulatedGuitar>& device);
    void detach();

    SimulatedBleEnvironment& env;
    // Null after detach(). The environment's queries treat a Core with a null delegate as dead.
    BleCentralDelegate* delegate;
    MainQueue& queue;
    bool scanning = false;
    // The UUIDs of the current scan, checked against each device's advertised services.
    std::vector<std::string> filter;
    // Kept for the central's whole life. Repeated discoveries return the same proxy, and the
    // environment can change the state of every proxy.
    std::vector<std::shared_ptr<Peripheral>> proxies;
};

// The central's handle on one simulated device.
class SimulatedBleEnvironment::Peripheral final : public BlePeripheral {
  public:
    Peripheral(std::weak_ptr<Core> core, std::shared_ptr<SimulatedGuitar> device)
        : core_(std::move(core)), device_(std::move(device)) {}

    std::string identifier() const override { return device_->identifier(); }
    std::string name() const override { return device_->name(); }
    // state_ is atomic, so the state can be read and set without taking mutex_.
    PeripheralState state() const override { return state_.load(); }
    void setState(PeripheralState s) { state_.store(s); }
    const std::shared_ptr<SimulatedGuitar>& device() const { return device_; }

    // Held weakly. Every callback below first locks it and is silently dropped if the delegate is
    // gone.
    void setDelegate(std::weak_ptr<BlePeripheralDelegate> delegate) override {
        std::lock_guard lock(mutex_);
        delegate_ = std::move(delegate);
    }
    std::shared_ptr<BlePeripheralDelegate> delegate() const {
        std::lock_guard lock(mutex_);
        return delegate_.lock();
    }

    // Runs after the GATT latency. The connection is checked when the task runs, not when the call
    // is made.
    void discoverServices(const std::vector<std::string>& serviceUuids) override {
        auto core = core_.lock();
        if (!core) return;
        auto self = std::static_pointer_cast<Peripheral>(shared());
        core->post(core->env.latency().gatt, [self, serviceUuids](Core&) {
            auto d = self->delegate();
            if (!d) return;
            if (self->state() != PeripheralState::Connected) {
                d->didDiscoverServices(*self, BleError{7, "the device is not connected"});
                return;
            }
            {
                std::lock_guard lock(self->mutex_);
                // Adds to services_ instead of replacing it, skipping UUIDs already known. For
                // example, a discovery filtered to the guitar's service, followed by one with no
                // filter, leaves both services in the list.
                for (const auto& s : self->device_->services()) {
                    if (!matches(serviceUuids, s.uuid)) continue;
                    const bool known =
                        std::any_of(self->services_.begin(), self->services_.end(),
                                    [&](const BleService& k) { return sameUuid(k.uuid, s.uuid); });
                    if (!known) self->services_.push_back(s);
                }
            }
            // Reports success even when no service matched the filter.
            d->didDiscoverServices(*self, std::nullopt);
        });
    }

    std::vector<BleService> services() const override {
        std::lock_guard lock(mutex_);
        return services_;
    }

    void discoverCharacteristics(const std::vector<std::string>& uuids,
                                 const BleService& service) override {
        auto core = core_.lock();
        if (!core) return;
        auto self = std::static_pointer_cast<Peripheral>(shared());
        // The characteristics are looked up by the service's UUID on the device itself, and the
        // list is handed to the delegate without being stored on the proxy.
        core->post(core->env.latency().gatt, [self, uuids, service](Core&) {
            auto d = self->delegate();
            if (!d) return;
            if (self->state() != PeripheralState::Connected) {
                d->didDiscoverCharacteristics(*self, service, {},
                                              BleError{7, "the device is not connected"});
                return;
            }
            std::vector<BleCharacteristic> found;
            for (const auto& c : self->device_->characteristics(service.uuid))
                if (matches(uuids, c.uuid)) found.push_back(c);
            d->didDiscoverCharacteristics(*self, service, found, std::nullopt);
        });
    }

    // Delivered to the device at once, stamped with the environment's clock. The device's verdict
    // is returned directly. Only a disconnected proxy fails without reaching the device.
    std::optional<BleError> writeValue(const std::vector<std::uint8_t>& value,
                                       const BleCharacteristic& characteristic,
                                       WriteType type) override {
        if (state() != PeripheralState::Connected)
            return BleError{7, "the device is not connected"};
        auto error = device_->receiveWrite(value, characteristic, type, clock_->now());
        // Only writes with response also get a didWriteValue callback, after the GATT latency and
        // carrying the same error. Writes without response learn the outcome only from the return
        // value.
        if (type == WriteType::WithResponse) {
            auto core = core_.lock();
            // If the Core is gone, the write has still reached the device; only the callback is
            // lost.
            if (core) {
                auto self = std::static_pointer_cast<Peripheral>(shared());
                core->post(core->env.latency().gatt, [self, characteristic, error](Core&) {
                    if (auto d = self->delegate()) d->didWriteValue(*self, characteristic, error);
                });
            }
        }
        return error;
    }

    void readValue(const BleCharacteristic& characteristic) override {
        auto core = core_.lock();
        if (!core) return;
        auto self = std::static_pointer_cast<Peripheral>(shared());
        core->post(core->env.latency().gatt, [self, characteristic](Core&) {
            auto d = self->delegate();
            if (!d) return;
            // Readable characteristics answer with the three fixed bytes 'S', 'I', 'M'. Any other
            // characteristic answers with error code 2.
            if (characteristic.properties & ble_property::kRead)
                d->didUpdateValue(*self, characteristic, {'S', 'I', 'M'}, std::nullopt);
            else
                d->didUpdateValue(*self, characteristic, {},
                                  BleError{2, "the characteristic is not readable"});
        });
    }

    void setClock(const Clock* clock) { clock_ = clock; }
    // A weak self-reference lets callbacks hold a shared_ptr to this proxy without creating a
    // cycle. proxyFor() sets it before the proxy is handed out.
    void setSelf(const std::shared_ptr<Peripheral>& self) { self_ = self; }

  private:
    std::shared_ptr<BlePeripheral> shared() const { return self_.lock(); }

    std::weak_ptr<Core> core_;
    std::shared_ptr<SimulatedGuitar> device_;
    std::weak_ptr<Peripheral> self_;
    const Clock* clock_ = nullptr;
    std::atomic<PeripheralState> state_{PeripheralState::Disconnected};
    mutable std::mutex mutex_;
    std::weak_ptr<BlePeripheralDelegate> delegate_;
    std::vector<BleService> services_;
};

std::shared_ptr<SimulatedBleEnvironment::Peripheral> SimulatedBleEnvironment::Core::proxyFor(
    const std::shared_ptr<SimulatedGuitar>& device) {
    // Matches by device pointer, so each device gets exactly one proxy per central.
    for (const auto& p : proxies)
        if (p->device() == device) return p;
    // weak_from_this() requires this Core to be owned by a shared_ptr, which the factory's
    // make_shared ensures.
    auto p = std::make_shared<Peripheral>(weak_from_this(), device);
    p->setSelf(p);
    p->setClock(&env.clock_);
    proxies.push_back(p);
    return p;
}

void SimulatedBleEnvironment::Core::advertise(const std::shared_ptr<SimulatedGuitar>& device) {
    // One advertisement per call, delivered after the advertisement latency. Scanning and range
    // are checked on delivery, so a scan stopped or a device removed in between yields nothing.
    post(env.latency().advertisement, [device](Core& core) {
        if (!core.scanning || !core.env.inRange(*device)) return;
        const auto& advertised = device->profile().advertisedServices;
        // The filter is matched against the advertised services, not the GATT ones. A device that
        // advertises nothing is never found by a filtered scan.
        if (!core.filter.empty() &&
            !std::any_of(advertised.begin(), advertised.end(),
                         [&](const std::string& u) { return matches(core.filter, u); }))
            return;
        AdvertisementData data{device->profile().localName, advertised};
        // Every discovery carries the same RSSI of -52.
        core.delegate->didDiscoverPeripheral(core.proxyFor(device), data, -52);
    });
}

// The proxies are set to disconnected without a didDisconnectPeripheral callback, because no
// delegate is left to hear it.
void SimulatedBleEnvironment::Core::detach() {
    delegate = nullptr;
    scanning = false;
    for (const auto& p : proxies) p->setState(PeripheralState::Disconnected);
}

class SimulatedCentral final : public BleCentral {
  public:
    explicit SimulatedCentral(std::shared_ptr<SimulatedBleEnvironment::Core> core)
        : core_(std::move(core)) {}
    // Detaching, instead of relying on the Core's destruction, also stops tasks that still hold
    // the Core through a proxy.
    ~SimulatedCentral() override { core_->detach(); }

    CentralState state() const override { return core_->env.adapterState(); }

    void scanForPeripherals(const std::vector<std::string>& serviceUuids) override {
        // Ignored unless the adapter is powered on.
        if (state() != CentralState::PoweredOn) return;
        core_->scanning = true;
        core_->filter = serviceUuids;
        // Each in-range device is advertised once per call, so calling again advertises them all
        // again. Devices that arrive later are advertised by addDevice().
        for (const auto& d : core_->env.devices_) core_->advertise(d);
    }

    // Only clears the flag. Advertisements already queued are dropped when they check it.
    void stopScan() override { core_->scanning = false; }

    void connectPeripheral(const std::shared_ptr<BlePeripheral>& peripheral) override {
        auto p = std::dynamic_pointer_cast<SimulatedBleEnvironment::Peripheral>(peripheral);
        // Peripherals from another central are ignored without a callback.
        if (!p) return;
        // Every attempt is counted, even one that later fails or is cancelled.
        ++core_->env.connectionAttempts_;
        p->setState(PeripheralState::Connecting);
        core_->post(core_->env.latency().connect, [p](SimulatedBleEnvironment::Core& core) {
            // A cancel or a dropped link in the meantime moves the state away from Connecting, and
            // the attempt then ends silently. Power and range are checked only now, at delivery.
            if (p->state() != PeripheralState::Connecting) return;
            if (core.env.adapterState() == CentralState::PoweredOn &&
                core.env.inRange(*p->device())) {
                p->setState(PeripheralState::Connected);
                core.delegate->didConnectPeripheral(p);
            } else {
                p->setState(PeripheralState::Disconnected);
                core.delegate->didFailToConnectPeripheral(p,
                                                          BleError{2, "the device did not answer"});
            }
        });
    }

    void cancelPeripheralConnection(const std::shared_ptr<BlePeripheral>& peripheral) override {
        auto p = std::dynamic_pointer_cast<SimulatedBleEnvironment::Peripheral>(peripheral);
        if (!p) return;
        // Posted with no delay, so the delegate hears of it from the queue and not inside its own
        // call. Nothing is reported if the proxy is already disconnected.
        core_->post(0.0, [p](SimulatedBleEnvironment::Core& core) {
            if (p->state() == PeripheralState::Disconnected) return;
            p->setState(PeripheralState::Disconnected);
            core.delegate->didDisconnectPeripheral(p, std::nullopt);
        });
    }

  private:
    std::shared_ptr<SimulatedBleEnvironment::Core> core_;
};

// ---------------------------------------------------------------- SimulatedBleEnvironment

SimulatedBleEnvironment::SimulatedBleEnvironment(const Clock& clock) : clock_(clock) {}

// Detaches the centrals that are still alive, so their queued tasks, which reach the environment
// through Core::env, no longer run.
SimulatedBleEnvironment::~SimulatedBleEnvironment() {
    for (auto& weak : centrals_)
        if (auto core = weak.lock()) core->detach();
}

BleCentralFactory SimulatedBleEnvironment::centralFactory() {
    // Captures this, so the factory must not be called after the environment is destroyed.
    return [this](BleCentralDelegate& delegate, MainQueue& queue) -> std::unique_ptr<BleCentral> {
        auto core = std::make_shared<Core>(*this, delegate, queue);
        // Expired entries are pruned only here, when a new central is created.
        std::erase_if(centrals_, [](const std::weak_ptr<Core>& w) { return w.expired(); });
        centrals_.push_back(core);
        ++centralsCreated_;
        // The first state report always goes through the queue, even when the stateUpdate latency
        // is 0.
        core->post(latency_.stateUpdate,
                   [](Core& c) { c.delegate->centralManagerDidUpdateState(c.env.adapterState()); });
        return std::make_unique<SimulatedCentral>(core);
    };
}

// Counts centrals that still exist and have not been detached.
std::size_t SimulatedBleEnvironment::liveCentrals() const {
    return static_cast<std::size_t>(
        std::count_if(centrals_.begin(), centrals_.end(), [](const std::weak_ptr<Core>& w) {
            auto c = w.lock();
            return c && c->delegate;
        }));
}

bool SimulatedBleEnvironment::anyScanning() const {
    return std::any_of(centrals_.begin(), centrals_.end(), [](const std::weak_ptr<Core>& w) {
        auto c = w.lock();
        return c && c->delegate && c->scanning;
    });
}

// Searches every live central's proxies, so a link held by any central counts.
bool SimulatedBleEnvironment::isConnected(const SimulatedGuitar& device) const {
    for (const auto& w : centrals_) {
        auto c = w.lock();
        if (!c || !c->delegate) continue;
        for (const auto& p : c->proxies)
            if (p->device().get() == &device && p->state() == PeripheralState::Connected)
                return true;
    }
    return false;
}

// For any state other than PoweredOn, scans stop and proxies become disconnected at once, without
// disconnect callbacks. Connect attempts still queued then fail, because they check the adapter
// state. Every live central is sent the state, even if it is unchanged.
void SimulatedBleEnvironment::setAdapterState(CentralState state) {
    adapterState_ = state;
    for (const auto& w : centrals_) {
        auto c = w.lock();
        if (!c || !c->delegate) continue;
        if (state != CentralState::PoweredOn) {
            c->scanning = false;
            for (const auto& p : c->proxies) p->setState(PeripheralState::Disconnected);
        }
        c->post(latency_.stateUpdate,
                [state](Core& core) { core.delegate->centralManagerDidUpdateState(state); });
    }
}

void SimulatedBleEnvironment::addDevice(std::shared_ptr<SimulatedGuitar> device) {
    // Ignores null and devices already in range, so a device is never listed or advertised twice.
    if (!device || inRange(*device)) return;
    devices_.push_back(device);
    for (const auto& w : centrals_) {
        auto c = w.lock();
        // Only centrals scanning at this moment see the new device.
        if (c && c->delegate && c->scanning) c->advertise(device);
    }
}

// Compares identity, not identifier.
bool SimulatedBleEnvironment::inRange(const SimulatedGuitar& device) const {
    return std::any_of(
        devices_.begin(), devices_.end(),
        [&](const std::shared_ptr<SimulatedGuitar>& d) { return d.get() == &device; });
}

void SimulatedBleEnvironment::dropLinks(const SimulatedGuitar& device,
                                        const std::optional<BleError>& error) {
    for (const auto& w : centrals_) {
        auto c = w.lock();
        if (!c || !c->delegate) continue;
        for (const auto& p : c->proxies) {
            // Only Connected proxies are dropped. A proxy that is still connecting is left to its
            // queued attempt.
            if (p->device().get() != &device || p->state() != PeripheralState::Connected) continue;
            // The state changes at once, and the delegate hears of it from the queue with no
            // delay.
            p->setState(PeripheralState::Disconnected);
            c->post(0.0,
                    [p, error](Core& core) { core.delegate->didDisconnectPeripheral(p, error); });
        }
    }
}

void SimulatedBleEnvironment::removeDevice(const std::shared_ptr<SimulatedGuitar>& device) {
    if (!device) return;
    // Removed before the links drop, so queued advertisements and connect attempts for this device
    // find it out of range.
    std::erase(devices_, device);
    dropLinks(*device, BleError{6, "the connection timed out"});
}

void SimulatedBleEnvironment::disconnectDevice(const std::shared_ptr<SimulatedGuitar>& device) {
    if (!device) return;
    // The device stays in range, so it can be found and connected again.
    dropLinks(*device, BleError{7, "the device has disconnected from us"});
}

}  // namespace doveded
