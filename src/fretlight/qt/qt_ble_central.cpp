/*
 * Implements the central and peripheral interfaces on QtBluetooth. QtBleCentral reports state from
 * the local adapter's power mode and runs a discovery agent whose sightings become shared
 * QtPeripheral objects, one per address and device UUID. Each QtPeripheral builds a
 * QLowEnergyController on connect, turns its signals into connect, fail and disconnect events, and
 * serves service discovery, characteristic discovery, reads and writes. Every event goes through a
 * shared Link onto the platform's main queue and is dropped once the central has reset the Link's
 * alive token, so nothing reaches the delegate after the central is destroyed.
 */
#include "fretlight/qt/qt_ble_central.h"

#include <QBluetoothDeviceDiscoveryAgent>
#include <QBluetoothDeviceInfo>
#include <QBluetoothLocalDevice>
#include <QBluetoothUuid>
#include <QLowEnergyController>
#include <QLowEnergyService>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>

#include "platform/log.h"

namespace doveded {

namespace {

// Upper case without braces, so the same UUID always gives the same text for use as a map key or
// in logs.
std::string uuidText(const QBluetoothUuid& uuid) {
    return uuid.toString(QUuid::WithoutBraces).toUpper().toStdString();
}

QBluetoothUuid qtUuid(const std::string& text) {
    return QBluetoothUuid(QString::fromStdString(text));
}

// Compares parsed values, so case and braces do not matter: "abc…" and "{ABC…}" are equal.
bool sameUuid(const std::string& a, const std::string& b) {
    return qtUuid(a) == qtUuid(b);
}

// Events go to the delegate on the platform's main queue, and never after the central is gone.
struct Link {
    // A plain pointer, used only while the alive token lives; the central resets that token first
    // in its destructor.
    BleCentralDelegate* delegate;
    MainQueue& queue;
    std::shared_ptr<int> alive = std::make_shared<int>(0);

    // The delegate pointer is copied when posting, and the token is checked when the task runs.
    void post(std::function<void(BleCentralDelegate&)> fn) {
        std::weak_ptr<int> token = alive;
        BleCentralDelegate* d = delegate;
        queue.post([token, d, fn = std::move(fn)] {
            if (token.lock()) fn(*d);
        });
    }
    // For peripheral events, which find their own delegate when they run but share the central's
    // token.
    void postPeripheral(std::function<void()> fn) {
        std::weak_ptr<int> token = alive;
        queue.post([token, fn = std::move(fn)] {
            if (token.lock()) fn();
        });
    }
};

class QtPeripheral final : public BlePeripheral, public std::enable_shared_from_this<QtPeripheral> {
  public:
    // owner_ becomes the parent of every controller this peripheral creates.
    QtPeripheral(std::shared_ptr<Link> link, QObject* owner, QBluetoothDeviceInfo info)
        : link_(std::move(link)), owner_(owner), info_(std::move(info)) {}
    ~QtPeripheral() override {
        // deleteLater rather than delete, since the controller may still be delivering a signal.
        if (controller_) controller_->deleteLater();
    }

    std::string identifier() const override {
        // BlueZ gives addresses; other platforms give device identifiers.
        return info_.address().isNull() ? uuidText(info_.deviceUuid())
                                        : info_.address().toString().toStdString();
    }
    std::string name() const override { return info_.name().toStdString(); }
    PeripheralState state() const override { return state_.load(); }
    void setDelegate(std::weak_ptr<BlePeripheralDelegate> delegate) override {
        std::lock_guard lock(mutex_);
        delegate_ = std::move(delegate);
    }

    void connect() {
        // Each connect discards any earlier controller and builds a new one; the handlers use it
        // as their context, so they end when it is deleted.
        if (controller_) controller_->deleteLater();
        state_ = PeripheralState::Connecting;
        controller_ = QLowEnergyController::createCentral(info_, owner_);
        std::weak_ptr<QtPeripheral> weak = weak_from_this();
        QLowEnergyController* c = controller_;
        QObject::connect(c, &QLowEnergyController::connected, c, [this, weak] {
            if (weak.expired()) return;
            // Stored before posting, so state() already reads Connected when didConnectPeripheral
            // runs.
            state_ = PeripheralState::Connected;
            auto self = shared_from_this();
            link_->post([self](BleCentralDelegate& d) { d.didConnectPeripheral(self); });
        });
        QObject::connect(c, &QLowEnergyController::disconnected, c,
                         [this, weak] { lost(weak, std::nullopt); });
        QObject::connect(c, &QLowEnergyController::errorOccurred, c,
                         [this, weak, c](QLowEnergyController::Error e) {
                             // A code of 0 is reported as 1.
                             lost(weak, BleError{static_cast<int>(e) == 0 ? 1 : static_cast<int>(e),
                                                 c->errorString().toStdString()});
                         });
        QObject::connect(c, &QLowEnergyController::discoveryFinished, c, [this, weak] {
            if (weak.expired()) return;
            servicesDiscovered();
        });
        controller_->connectToDevice();
    }

    void disconnect() {
        if (controller_ && state_ != PeripheralState::Disconnected)
            controller_->disconnectFromDevice();
    }

    // The UUID list is ignored and all services are discovered. Each call adds one pending report:
    // with services already known they are reported at once, otherwise a single controller
    // discovery serves every waiting call. Two calls before it finishes give two
    // didDiscoverServices.
    void discoverServices(const std::vector<std::string>&) override {
        if (!controller_ || state_ != PeripheralState::Connected) {
            reportServices(BleError{7, "not connected"});
            return;
        }
        ++pendingServiceReports_;
        if (servicesKnown_) {
            servicesDiscovered();
        } else if (!discovering_) {
            discovering_ = true;
            controller_->discoverServices();
        }
    }

    std::vector<BleService> services() const override {
        std::lock_guard lock(mutex_);
        return services_;
    }

    // Handlers are connected to the service object on each call; a service whose details are
    // already discovered has its stateChanged emitted by hand so the same handler answers at once.
    void discoverCharacteristics(const std::vector<std::string>& uuids,
                                 const BleService& service) override {
        QLowEnergyService* s = serviceObject(service.uuid);
        if (!s) {
            reportCharacteristics(service, {}, BleError{8, "the service cannot be reached"});
            return;
        }
        std::weak_ptr<QtPeripheral> weak = weak_from_this();
        QObject::connect(
            s, &QLowEnergyService::stateChanged, s,
            [this, weak, s, uuids, service](QLowEnergyService::ServiceState st) {
                if (weak.expired() || st != QLowEnergyService::RemoteServiceDiscovered) return;
                std::vector<BleCharacteristic> found;
                for (const auto& c : s->characteristics()) {
                    const std::string id = uuidText(c.uuid());
                    // An empty list wants every characteristic; otherwise the UUIDs are compared
                    // as parsed values.
                    const bool wanted =
                        uuids.empty() || std::any_of(uuids.begin(), uuids.end(),
                                                     [&](auto& u) { return sameUuid(u, id); });
                    if (wanted)
                        found.push_back(
                            {service.uuid, id, static_cast<std::uint8_t>(c.properties().toInt())});
                }
                reportCharacteristics(service, found, std::nullopt);
            });
        QObject::connect(s, &QLowEnergyService::errorOccurred, s,
                         [this, weak, service](QLowEnergyService::ServiceError e) {
                             if (weak.expired()) return;
                             reportCharacteristics(
                                 service, {},
                                 BleError{static_cast<int>(e),
                                          "service error " + std::to_string(static_cast<int>(e))});
                         });
        if (s->state() == QLowEnergyService::RemoteServiceDiscovered)
            Q_EMIT s->stateChanged(QLowEnergyService::RemoteServiceDiscovered);
        else
            s->discoverDetails();
    }

    // Only a missing connection is reported as an error; the write itself runs later, and a
    // characteristic it cannot find is only logged, once.
    std::optional<BleError> writeValue(const std::vector<std::uint8_t>& value,
                                       const BleCharacteristic& characteristic,
                                       WriteType type) override {
        if (state_ != PeripheralState::Connected) return BleError{7, "not connected"};
        QPointer<QLowEnergyController> controller;
        {
            std::lock_guard lock(mutex_);
            // Copied under the lock into a QPointer so that a controller deleted meanwhile reads
            // as null.
            controller = controller_;
        }
        if (!controller) return BleError{7, "not connected"};
        const QByteArray bytes(reinterpret_cast<const char*>(value.data()),
                               static_cast<qsizetype>(value.size()));
        std::weak_ptr<QtPeripheral> weak = weak_from_this();
        // QtBluetooth objects belong to the Qt thread; the write is carried over to it.
        QMetaObject::invokeMethod(
            controller,
            [this, weak, bytes, characteristic, type] {
                if (weak.expired()) return;
                QLowEnergyService* s = serviceObject(characteristic.serviceUuid);
                const auto c =
                    s ? s->characteristic(qtUuid(characteristic.uuid)) : QLowEnergyCharacteristic();
                if (!c.isValid()) {
                    logOnce("fretlight.qt.write", LogLevel::Warning,
                            "Cannot write to characteristic " + characteristic.uuid);
                    return;
                }
                // WithoutResponse maps to Qt's write without response; every other type to a write
                // with response.
                s->writeCharacteristic(c, bytes,
                                       type == WriteType::WithoutResponse
                                           ? QLowEnergyService::WriteWithoutResponse
                                           : QLowEnergyService::WriteWithResponse);
            },
            Qt::QueuedConnection);
        return std::nullopt;
    }

    // Nothing happens without a service object. The single-shot handler is removed after the first
    // characteristicRead on that service, and reports the value with an empty service UUID.
    void readValue(const BleCharacteristic& characteristic) override {
        QLowEnergyService* s = serviceObject(characteristic.serviceUuid);
        if (!s) return;
        std::weak_ptr<QtPeripheral> weak = weak_from_this();
        QObject::connect(
            s, &QLowEnergyService::characteristicRead, s,
            [this, weak](const QLowEnergyCharacteristic& c, const QByteArray& v) {
                if (weak.expired()) return;
                auto self = shared_from_this();
                BleCharacteristic ch{"", uuidText(c.uuid()),
                                     static_cast<std::uint8_t>(c.properties().toInt())};
                std::vector<std::uint8_t> bytes(v.begin(), v.end());
                link_->postPeripheral([self, ch, bytes] {
                    if (auto d = self->delegate())
                        d->didUpdateValue(*self, ch, bytes, std::nullopt);
                });
            },
            Qt::SingleShotConnection);
        s->readCharacteristic(s->characteristic(qtUuid(characteristic.uuid)));
    }

  private:
    // Locked because setDelegate may run on another thread.
    std::shared_ptr<BlePeripheralDelegate> delegate() const {
        std::lock_guard lock(mutex_);
        return delegate_.lock();
    }

    // Service objects are cached by UUID text and parented to the controller; an entry whose
    // object was deleted is created again. Null while there is no controller.
    QLowEnergyService* serviceObject(const std::string& uuid) {
        if (!controller_) return nullptr;
        std::lock_guard lock(mutex_);
        auto it = serviceObjects_.find(uuid);
        if (it != serviceObjects_.end() && it->second) return it->second;
        QLowEnergyService* s = controller_->createServiceObject(qtUuid(uuid), controller_);
        serviceObjects_[uuid] = s;
        return s;
    }

    // Rebuilds services_ under the lock, then answers every pending discoverServices call,
    // counting the pending reports down to zero.
    void servicesDiscovered() {
        discovering_ = false;
        servicesKnown_ = true;
        {
            std::lock_guard lock(mutex_);
            services_.clear();
            for (const auto& u : controller_->services()) services_.push_back({uuidText(u)});
        }
        for (; pendingServiceReports_ > 0; --pendingServiceReports_) reportServices(std::nullopt);
    }

    void reportServices(const std::optional<BleError>& error) {
        auto self = shared_from_this();
        link_->postPeripheral([self, error] {
            if (auto d = self->delegate()) d->didDiscoverServices(*self, error);
        });
    }

    void reportCharacteristics(const BleService& service,
                               const std::vector<BleCharacteristic>& found,
                               const std::optional<BleError>& error) {
        auto self = shared_from_this();
        link_->postPeripheral([self, service, found, error] {
            if (auto d = self->delegate())
                d->didDiscoverCharacteristics(*self, service, found, error);
        });
    }

    // The exchange lets the first of disconnected or errorOccurred win; a second signal for the
    // same loss returns. Loss while Connecting reports a failed connection (code 2 if no error
    // came with it); loss while Connected reports a disconnect with the error as given.
    void lost(const std::weak_ptr<QtPeripheral>& weak, std::optional<BleError> error) {
        if (weak.expired()) return;
        const PeripheralState was = state_.exchange(PeripheralState::Disconnected);
        if (was == PeripheralState::Disconnected) return;
        discovering_ = false;
        servicesKnown_ = false;
        pendingServiceReports_ = 0;
        {
            std::lock_guard lock(mutex_);
            // The cached service objects are dropped so that a new connection creates its own.
            serviceObjects_.clear();
        }
        auto self = shared_from_this();
        if (was == PeripheralState::Connecting) {
            BleError e = error.value_or(BleError{2, "the connection was not made"});
            link_->post(
                [self, e](BleCentralDelegate& d) { d.didFailToConnectPeripheral(self, e); });
        } else {
            link_->post(
                [self, error](BleCentralDelegate& d) { d.didDisconnectPeripheral(self, error); });
        }
    }

    std::shared_ptr<Link> link_;
    QObject* owner_;
    QBluetoothDeviceInfo info_;
    QPointer<QLowEnergyController> controller_;
    std::atomic<PeripheralState> state_{PeripheralState::Disconnected};
    bool discovering_ = false;
    bool servicesKnown_ = false;
    int pendingServiceReports_ = 0;
    mutable std::mutex mutex_;
    std::weak_ptr<BlePeripheralDelegate> delegate_;
    std::vector<BleService> services_;
    std::map<std::string, QPointer<QLowEnergyService>> serviceObjects_;
};

class QtBleCentral final : public BleCentral {
  public:
    // With no adapter the state is Unsupported and local_ and agent_ stay null, so later scan
    // calls do nothing.
    QtBleCentral(BleCentralDelegate& delegate, MainQueue& queue)
        : link_(std::make_shared<Link>(Link{&delegate, queue})) {
        const auto adapters = QBluetoothLocalDevice::allDevices();
        if (adapters.isEmpty()) {
            setState(CentralState::Unsupported);
            return;
        }
        local_ = new QBluetoothLocalDevice(&context_);
        QObject::connect(local_, &QBluetoothLocalDevice::hostModeStateChanged, &context_,
                         [this](QBluetoothLocalDevice::HostMode mode) {
                             // Any host mode other than powered off counts as PoweredOn.
                             setState(mode == QBluetoothLocalDevice::HostPoweredOff
                                          ? CentralState::PoweredOff
                                          : CentralState::PoweredOn);
                         });
        agent_ = new QBluetoothDeviceDiscoveryAgent(&context_);
        agent_->setLowEnergyDiscoveryTimeout(0);  // until stopped
        QObject::connect(agent_, &QBluetoothDeviceDiscoveryAgent::deviceDiscovered, &context_,
                         [this](const QBluetoothDeviceInfo& info) { seen(info); });
        QObject::connect(
            agent_, &QBluetoothDeviceDiscoveryAgent::deviceUpdated, &context_,
            [this](const QBluetoothDeviceInfo& info, QBluetoothDeviceInfo::Fields) { seen(info); });
        QObject::connect(agent_, &QBluetoothDeviceDiscoveryAgent::errorOccurred, &context_,
                         [this](QBluetoothDeviceDiscoveryAgent::Error e) { scanFailed(e); });
        // Valid and not off gives PoweredOn, valid and off PoweredOff, invalid Unsupported; posted
        // like every other state change.
        setState(local_->isValid() && local_->hostMode() != QBluetoothLocalDevice::HostPoweredOff
                     ? CentralState::PoweredOn
                     : (local_->isValid() ? CentralState::PoweredOff : CentralState::Unsupported));
    }

    ~QtBleCentral() override {
        // Reset first, so events posted by stopping or disconnecting below never reach the
        // delegate.
        link_->alive.reset();
        if (agent_) agent_->stop();
        for (auto& [id, p] : peripherals_) p->disconnect();
    }

    CentralState state() const override { return state_.load(); }

    // The filter is replaced on each call; an agent already running keeps running and the new
    // filter applies in seen.
    void scanForPeripherals(const std::vector<std::string>& serviceUuids) override {
        if (!agent_ || state() != CentralState::PoweredOn) return;
        filter_ = serviceUuids;
        scanning_ = true;
        if (!agent_->isActive()) agent_->start(QBluetoothDeviceDiscoveryAgent::LowEnergyMethod);
    }

    void stopScan() override {
        // Cleared first, so sightings arriving before the agent stops are ignored.
        scanning_ = false;
        if (agent_ && agent_->isActive()) agent_->stop();
    }

    void connectPeripheral(const std::shared_ptr<BlePeripheral>& peripheral) override {
        // Peripherals of any other type are ignored.
        if (auto p = std::dynamic_pointer_cast<QtPeripheral>(peripheral)) p->connect();
    }

    void cancelPeripheralConnection(const std::shared_ptr<BlePeripheral>& peripheral) override {
        if (auto p = std::dynamic_pointer_cast<QtPeripheral>(peripheral)) p->disconnect();
    }

  private:
    void setState(CentralState s) {
        state_ = s;
        link_->post([s](BleCentralDelegate& d) { d.centralManagerDidUpdateState(s); });
    }

    void seen(const QBluetoothDeviceInfo& info) {
        // Sightings count only while scanning and only for Low Energy devices.
        if (!scanning_ ||
            !(info.coreConfigurations() & QBluetoothDeviceInfo::LowEnergyCoreConfiguration))
            return;
        AdvertisementData data;
        if (!info.name().isEmpty()) data.localName = info.name().toStdString();
        for (const auto& u : info.serviceUuids()) data.serviceUuids.push_back(uuidText(u));
        // A non-empty filter needs at least one advertised service UUID to match, so a device
        // advertising none never passes.
        if (!filter_.empty() &&
            !std::any_of(data.serviceUuids.begin(), data.serviceUuids.end(), [&](auto& u) {
                return std::any_of(filter_.begin(), filter_.end(),
                                   [&](auto& f) { return sameUuid(f, u); });
            }))
            return;
        // Keyed by address text plus device UUID text, so a device seen again maps to the same
        // QtPeripheral and keeps its state and controller.
        auto& slot =
            peripherals_[info.address().toString().toStdString() + uuidText(info.deviceUuid())];
        if (!slot) slot = std::make_shared<QtPeripheral>(link_, &context_, info);
        auto p = slot;
        const int rssi = info.rssi();
        link_->post(
            [p, data, rssi](BleCentralDelegate& d) { d.didDiscoverPeripheral(p, data, rssi); });
    }

    // Powered off maps to PoweredOff, missing permissions or location services off to
    // Unauthorized, and any other error to Unsupported.
    void scanFailed(QBluetoothDeviceDiscoveryAgent::Error e) {
        scanning_ = false;
        logWarning("Bluetooth LE scan failed: " + agent_->errorString().toStdString());
        switch (e) {
            case QBluetoothDeviceDiscoveryAgent::PoweredOffError:
                setState(CentralState::PoweredOff);
                break;
            case QBluetoothDeviceDiscoveryAgent::MissingPermissionsError:
            case QBluetoothDeviceDiscoveryAgent::LocationServiceTurnedOffError:
                setState(CentralState::Unauthorized);
                break;
            default:
                setState(CentralState::Unsupported);
                break;
        }
    }

    QObject context_;  // owns the Qt objects and ends their connections with us
    std::shared_ptr<Link> link_;
    QBluetoothLocalDevice* local_ = nullptr;
    QBluetoothDeviceDiscoveryAgent* agent_ = nullptr;
    std::atomic<CentralState> state_{CentralState::Unknown};
    bool scanning_ = false;
    std::vector<std::string> filter_;
    std::map<std::string, std::shared_ptr<QtPeripheral>> peripherals_;
};

}  // namespace

// Each call of the returned factory builds a new central for the given delegate and queue.
BleCentralFactory qtBleCentralFactory() {
    return [](BleCentralDelegate& delegate, MainQueue& queue) -> std::unique_ptr<BleCentral> {
        return std::make_unique<QtBleCentral>(delegate, queue);
    };
}

}  // namespace doveded
