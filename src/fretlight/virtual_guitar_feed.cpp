/*
 * Lets the link layer find one switchable virtual guitar alongside real ones. VirtualGuitarFeed
 * owns a shared Core holding a SimulatedBleEnvironment and its SimulatedGuitar. centralFactory()
 * wraps the platform's factory so that each central the link asks for is a MergedCentral: a
 * platform central and a simulated central behind one delegate, reporting one combined adapter
 * state. Real peripherals are wrapped in TappedPeripheral, which copies frames written to a real
 * guitar onto the virtual one. Every frame the virtual guitar accepts increments a counter and
 * calls the listener. setOn() runs on the main thread and tells every merged central.
 */
#include "fretlight/virtual_guitar_feed.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <vector>

namespace doveded {

namespace {

// Case-insensitive, and strings of different length never match.
bool sameUuid(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

// Enough history for a test or a diagnostic look; the picture itself is kept per bank.
constexpr std::size_t kKeptFrames = 2048;

// Declared early so that Core can keep weak pointers to the merged centrals.
class MergedCentral;

}  // namespace

// What the feed and its centrals share; the centrals keep it alive after the feed is gone.
struct VirtualGuitarFeed::Core {
    // The environment uses the same clock, and the configured latency is set before any central is
    // created.
    Core(const Clock& c, Options o) : clock(c), options(o), env(c) { env.setLatency(o.latency); }
    // A link may still hold the guitar; it must not call back into what is gone.
    ~Core() { guitar->setOnFrame({}); }
    // Not copyable: the guitar's frame callback holds a raw pointer to this Core.
    Core(const Core&) = delete;
    Core& operator=(const Core&) = delete;

    const Clock& clock;
    const Options options;
    SimulatedBleEnvironment env;
    // A single guitar with the default profile for the whole feed.
    std::shared_ptr<SimulatedGuitar> guitar = std::make_shared<SimulatedGuitar>();
    bool on = false;  // main thread
    // Weak, because each MergedCentralHandle is the only owner of its central.
    std::vector<std::weak_ptr<MergedCentral>> centrals;
    // Atomic because frames are counted on the writer's thread.
    std::atomic<std::uint64_t> frames{0};
    std::mutex listenerMutex;
    std::function<void()> listener;

    // Matches by identifier, which the simulated proxy takes from the guitar itself.
    bool isVirtual(const std::shared_ptr<BlePeripheral>& p) const {
        return p && p->identifier() == guitar->identifier();
    }
    template <typename Fn>
    void forEachCentral(Fn fn) {
        // Expired centrals are pruned on every pass.
        std::erase_if(centrals, [](const std::weak_ptr<MergedCentral>& w) { return w.expired(); });
        for (const auto& w : centrals)
            if (auto c = w.lock()) fn(*c);
    }
};

namespace {

// A real guitar as the link sees it: everything goes through to the platform's peripheral,
// and frames written to the guitar's characteristic are copied to the virtual guitar.
class TappedPeripheral final : public BlePeripheral,
                               public BlePeripheralDelegate,
                               public std::enable_shared_from_this<TappedPeripheral> {
  public:
    // Holds the Core strongly, so the virtual guitar exists for as long as any tap does.
    TappedPeripheral(std::shared_ptr<BlePeripheral> inner,
                     std::shared_ptr<VirtualGuitarFeed::Core> core)
        : inner_(std::move(inner)), core_(std::move(core)) {}

    const std::shared_ptr<BlePeripheral>& inner() const { return inner_; }
    bool mirrored() const { return mirrored_.load(); }

    std::string identifier() const override { return inner_->identifier(); }
    std::string name() const override { return inner_->name(); }
    PeripheralState state() const override { return inner_->state(); }
    // Keeps the link's delegate and puts itself in front as the platform peripheral's delegate.
    // Callbacks are then re-issued with this tap, so the link only ever sees the tap.
    // weak_from_this() requires that tap() created this object through make_shared.
    void setDelegate(std::weak_ptr<BlePeripheralDelegate> delegate) override {
        {
            std::lock_guard lock(mutex_);
            outer_ = std::move(delegate);
        }
        inner_->setDelegate(weak_from_this());
    }
    void discoverServices(const std::vector<std::string>& uuids) override {
        inner_->discoverServices(uuids);
    }
    std::vector<BleService> services() const override { return inner_->services(); }
    void discoverCharacteristics(const std::vector<std::string>& uuids,
                                 const BleService& service) override {
        inner_->discoverCharacteristics(uuids, service);
    }
    std::optional<BleError> writeValue(const std::vector<std::uint8_t>& value,
                                       const BleCharacteristic& characteristic,
                                       WriteType type) override {
        // The real write goes first. The frame is copied to the virtual guitar only when the real
        // write returned no error and the target was the guitar's characteristic.
        auto error = inner_->writeValue(value, characteristic, type);
        if (!error && sameUuid(characteristic.uuid, fretlight_ble::kCharacteristicUuid)) {
            // The virtual guitar takes only well-formed frames; it counts the rest.
            if (!core_->guitar->receiveWrite(value, characteristic, type, core_->clock.now()))
                mirrored_ = true;
        }
        return error;
    }
    void readValue(const BleCharacteristic& characteristic) override {
        inner_->readValue(characteristic);
    }

    // The platform's peripheral reference is dropped and replaced by this tap.
    void didDiscoverServices(BlePeripheral&, const std::optional<BleError>& error) override {
        if (auto d = outer()) d->didDiscoverServices(*this, error);
    }
    void didDiscoverCharacteristics(BlePeripheral&, const BleService& service,
                                    const std::vector<BleCharacteristic>& characteristics,
                                    const std::optional<BleError>& error) override {
        if (auto d = outer()) d->didDiscoverCharacteristics(*this, service, characteristics, error);
    }
    void didWriteValue(BlePeripheral&, const BleCharacteristic& characteristic,
                       const std::optional<BleError>& error) override {
        if (auto d = outer()) d->didWriteValue(*this, characteristic, error);
    }
    void didUpdateValue(BlePeripheral&, const BleCharacteristic& characteristic,
                        const std::vector<std::uint8_t>& value,
                        const std::optional<BleError>& error) override {
        if (auto d = outer()) d->didUpdateValue(*this, characteristic, value, error);
    }

  private:
    std::shared_ptr<BlePeripheralDelegate> outer() const {
        std::lock_guard lock(mutex_);
        return outer_.lock();
    }

    std::shared_ptr<BlePeripheral> inner_;
    std::shared_ptr<VirtualGuitarFeed::Core> core_;
    mutable std::mutex mutex_;
    std::weak_ptr<BlePeripheralDelegate> outer_;
    std::atomic<bool> mirrored_{false};
};

// One of the link's centrals: the platform's central and a simulated one behind one face.
// Everything runs on the main queue.
class MergedCentral final : public std::enable_shared_from_this<MergedCentral> {
  public:
    MergedCentral(std::shared_ptr<VirtualGuitarFeed::Core> core, BleCentralDelegate& delegate,
                  MainQueue& queue)
        : core_(std::move(core)), outer_(&delegate), queue_(queue) {}

    // Made after construction: the inner centrals report to this object's sides.
    void start(const BleCentralFactory& platform) {
        // The virtual radio counts as seen if it is already on when the central starts.
        sawVirtual_ = core_->on;
        virtual_ = core_->env.centralFactory()(virtualSide_, queue_);
        // Without a platform factory, real_ stays null and realState() reports Unsupported.
        if (platform) real_ = platform(realSide_, queue_);
    }

    // Clearing outer_ silences both sides. The inner centrals are then destroyed and stop their
    // own events.
    void detach() {
        outer_ = nullptr;
        queue_.cancel(graceTimer_);
        virtual_.reset();
        real_.reset();
    }

    // The virtual guitar being on overrides everything. For example, if it is off, was seen on
    // earlier, and the real adapter is Unsupported, the result is PoweredOff. If it was never on,
    // the result is Unsupported.
    CentralState state() const {
        if (core_->on) return CentralState::PoweredOn;
        const CentralState real = realState();
        // The virtual guitar's radio was seen on: without a real adapter it is now off.
        if (sawVirtual_ && real != CentralState::PoweredOn) return CentralState::PoweredOff;
        return real;
    }

    void scanForPeripherals(const std::vector<std::string>& filter) {
        if (state() != CentralState::PoweredOn) return;
        // The scan is remembered even when the real adapter is not on. RealSide restarts it once
        // the adapter reports PoweredOn.
        scanning_ = true;
        filter_ = filter;
        if (realState() == CentralState::PoweredOn) real_->scanForPeripherals(filter);
        armVirtualScan();
    }

    void stopScan() {
        scanning_ = false;
        queue_.cancel(graceTimer_);
        graceTimer_ = kNoTimer;
        if (real_) real_->stopScan();
        if (virtual_) virtual_->stopScan();
    }

    void connectPeripheral(const std::shared_ptr<BlePeripheral>& peripheral) {
        // Routed by identifier. Real peripherals are unwrapped, so the platform central receives
        // its own object back.
        if (core_->isVirtual(peripheral)) {
            if (virtual_) virtual_->connectPeripheral(peripheral);
        } else if (real_) {
            real_->connectPeripheral(unwrap(peripheral));
        }
    }

    void cancelPeripheralConnection(const std::shared_ptr<BlePeripheral>& peripheral) {
        if (core_->isVirtual(peripheral)) {
            if (virtual_) virtual_->cancelPeripheralConnection(peripheral);
        } else if (real_) {
            real_->cancelPeripheralConnection(unwrap(peripheral));
        }
    }

    // The virtual guitar was switched on or off.
    void virtualSwitched(bool on) {
        if (on) {
            sawVirtual_ = true;
            // A pending scan gets the virtual guitar armed again, subject to the grace delay.
            if (scanning_) {
                armVirtualScan();
            } else if (!anyConnected()) {
                // Told again, as by an adapter that has just powered on, so that an idle link
                // scans: a link that gave up a search does not scan on a new request.
                reported_.reset();
            }
        } else {
            queue_.cancel(graceTimer_);
            graceTimer_ = kNoTimer;
        }
        // Told later, after the dropped link if any: the link may be inside a call of ours.
        std::weak_ptr<MergedCentral> weak = weak_from_this();
        queue_.post([weak] {
            if (auto self = weak.lock()) self->reportState();
        });
    }

    // The virtual check covers every central of the environment. A real tap counts while
    // connecting as well as when connected.
    bool anyConnected() const {
        return core_->env.isConnected(*core_->guitar) ||
               std::any_of(taps_.begin(), taps_.end(),
                           [](const std::weak_ptr<TappedPeripheral>& w) {
                               auto t = w.lock();
                               return t && t->state() != PeripheralState::Disconnected;
                           });
    }

    // True only for a connected tap that has copied at least one frame.
    bool mirroring() const {
        return std::any_of(
            taps_.begin(), taps_.end(), [](const std::weak_ptr<TappedPeripheral>& w) {
                auto t = w.lock();
                return t && t->mirrored() && t->state() == PeripheralState::Connected;
            });
    }

  private:
    struct RealSide final : BleCentralDelegate {
        explicit RealSide(MergedCentral& m) : merged(m) {}
        void centralManagerDidUpdateState(CentralState state) override {
            // Resumes a requested scan once the platform adapter comes on.
            if (state == CentralState::PoweredOn && merged.scanning_ && merged.real_)
                merged.real_->scanForPeripherals(merged.filter_);
            merged.reportState();
        }
        void didDiscoverPeripheral(const std::shared_ptr<BlePeripheral>& p,
                                   const AdvertisementData& advertisement, int rssi) override {
            // Real peripherals are always wrapped, so the link gets the same tap for the same
            // platform peripheral.
            if (auto d = merged.outer_)
                d->didDiscoverPeripheral(merged.tap(p), advertisement, rssi);
        }
        void didConnectPeripheral(const std::shared_ptr<BlePeripheral>& p) override {
            if (auto d = merged.outer_) d->didConnectPeripheral(merged.tap(p));
        }
        void didFailToConnectPeripheral(const std::shared_ptr<BlePeripheral>& p,
                                        const BleError& error) override {
            if (auto d = merged.outer_) d->didFailToConnectPeripheral(merged.tap(p), error);
        }
        void didDisconnectPeripheral(const std::shared_ptr<BlePeripheral>& p,
                                     const std::optional<BleError>& error) override {
            if (auto d = merged.outer_) d->didDisconnectPeripheral(merged.tap(p), error);
        }
        MergedCentral& merged;
    };

    struct VirtualSide final : BleCentralDelegate {
        explicit VirtualSide(MergedCentral& m) : merged(m) {}
        // The simulated central's own state only prompts a report of the combined state.
        void centralManagerDidUpdateState(CentralState) override { merged.reportState(); }
        void didDiscoverPeripheral(const std::shared_ptr<BlePeripheral>& p,
                                   const AdvertisementData& advertisement, int rssi) override {
            if (auto d = merged.outer_) d->didDiscoverPeripheral(p, advertisement, rssi);
        }
        void didConnectPeripheral(const std::shared_ptr<BlePeripheral>& p) override {
            if (auto d = merged.outer_) d->didConnectPeripheral(p);
        }
        void didFailToConnectPeripheral(const std::shared_ptr<BlePeripheral>& p,
                                        const BleError& error) override {
            if (auto d = merged.outer_) d->didFailToConnectPeripheral(p, error);
        }
        void didDisconnectPeripheral(const std::shared_ptr<BlePeripheral>& p,
                                     const std::optional<BleError>& error) override {
            if (auto d = merged.outer_) d->didDisconnectPeripheral(p, error);
        }
        MergedCentral& merged;
    };

    CentralState realState() const { return real_ ? real_->state() : CentralState::Unsupported; }

    // The link hears of a change of the combined state only, as from one adapter.
    void reportState() {
        // After detach() there is nobody to tell.
        if (!outer_) return;
        const CentralState now = state();
        // Repeated reports of the same combined state are suppressed.
        if (reported_ && *reported_ == now) return;
        reported_ = now;
        outer_->centralManagerDidUpdateState(now);
    }

    // Any earlier timer is cancelled first, so at most one delayed virtual scan is pending.
    void armVirtualScan() {
        queue_.cancel(graceTimer_);
        graceTimer_ = kNoTimer;
        if (!core_->on || !virtual_) return;
        const double grace =
            realState() == CentralState::PoweredOn ? core_->options.realGuitarGrace : 0.0;
        if (grace <= 0.0) {
            virtual_->scanForPeripherals(filter_);
            return;
        }
        std::weak_ptr<MergedCentral> weak = weak_from_this();
        graceTimer_ = queue_.postAfter(grace, [weak] {
            auto self = weak.lock();
            if (!self) return;
            self->graceTimer_ = kNoTimer;
            // Scanning and power are checked again, since either may have changed during the grace
            // period.
            if (self->scanning_ && self->core_->on && self->virtual_)
                self->virtual_->scanForPeripherals(self->filter_);
        });
    }

    // taps_ holds the taps only weakly. Once the link lets go of a tap, the next event creates a
    // new tap for the same peripheral.
    std::shared_ptr<BlePeripheral> tap(const std::shared_ptr<BlePeripheral>& p) {
        if (!p) return p;
        std::erase_if(taps_, [](const std::weak_ptr<TappedPeripheral>& w) { return w.expired(); });
        for (const auto& w : taps_)
            if (auto t = w.lock(); t && t->inner() == p) return t;
        auto t = std::make_shared<TappedPeripheral>(p, core_);
        taps_.push_back(t);
        return t;
    }

    static std::shared_ptr<BlePeripheral> unwrap(const std::shared_ptr<BlePeripheral>& p) {
        if (auto t = std::dynamic_pointer_cast<TappedPeripheral>(p)) return t->inner();
        return p;
    }

    std::shared_ptr<VirtualGuitarFeed::Core> core_;
    BleCentralDelegate* outer_;
    MainQueue& queue_;
    RealSide realSide_{*this};
    VirtualSide virtualSide_{*this};
    // After the sides, so that they are gone before the sides they report to.
    std::unique_ptr<BleCentral> virtual_;
    std::unique_ptr<BleCentral> real_;
    bool scanning_ = false;
    bool sawVirtual_ = false;
    std::vector<std::string> filter_;
    TimerId graceTimer_ = kNoTimer;
    std::optional<CentralState> reported_;
    std::vector<std::weak_ptr<TappedPeripheral>> taps_;
};

class MergedCentralHandle final : public BleCentral {
  public:
    explicit MergedCentralHandle(std::shared_ptr<MergedCentral> merged)
        : merged_(std::move(merged)) {}
    // This handle is the MergedCentral's only strong owner, so detaching here comes just before it
    // is destroyed.
    ~MergedCentralHandle() override { merged_->detach(); }

    CentralState state() const override { return merged_->state(); }
    void scanForPeripherals(const std::vector<std::string>& uuids) override {
        merged_->scanForPeripherals(uuids);
    }
    void stopScan() override { merged_->stopScan(); }
    void connectPeripheral(const std::shared_ptr<BlePeripheral>& p) override {
        merged_->connectPeripheral(p);
    }
    void cancelPeripheralConnection(const std::shared_ptr<BlePeripheral>& p) override {
        merged_->cancelPeripheralConnection(p);
    }

  private:
    std::shared_ptr<MergedCentral> merged_;
};

}  // namespace

VirtualGuitarFeed::VirtualGuitarFeed(const Clock& clock, Options options)
    : core_(std::make_shared<Core>(clock, options)) {
    // The guitar owns this callback, so the raw pointers stay valid while it can run.
    Core* core = core_.get();
    SimulatedGuitar* guitar = core_->guitar.get();
    // The feed's lifetime bounds the callback: the destructor of Core removes it.
    core_->guitar->setOnFrame([core, guitar](const SimulatedGuitar::ReceivedFrame&) {
        // Counts every accepted frame, whether it came from the virtual link or was mirrored from
        // a real guitar.
        ++core->frames;
        // The history is emptied once it grows past kKeptFrames. For example, the 2049th frame
        // clears all 2049 frames, while the banks keep the picture.
        if (guitar->frameCount() > kKeptFrames) guitar->clearReceived();
        // The listener is copied under its lock and called outside it, on the writer's thread.
        std::function<void()> listener;
        {
            std::lock_guard lock(core->listenerMutex);
            listener = core->listener;
        }
        if (listener) listener();
    });
}

VirtualGuitarFeed::~VirtualGuitarFeed() {
    // The listener is cleared first, so switching off triggers no callback during teardown.
    setFrameListener({});
    setOn(false);
}

BleCentralFactory VirtualGuitarFeed::centralFactory(BleCentralFactory platform) {
    std::weak_ptr<Core> weak = core_;
    return [weak, platform = std::move(platform)](BleCentralDelegate& delegate,
                                                  MainQueue& queue) -> std::unique_ptr<BleCentral> {
        auto core = weak.lock();
        // Once the Core is gone, the factory falls back to the platform factory alone, or to no
        // central at all.
        if (!core) return platform ? platform(delegate, queue) : nullptr;
        auto merged = std::make_shared<MergedCentral>(core, delegate, queue);
        merged->start(platform);
        // Registered after start(), so setOn() only reaches centrals whose inner centrals already
        // exist.
        core->centrals.push_back(merged);
        return std::make_unique<MergedCentralHandle>(merged);
    };
}

void VirtualGuitarFeed::setOn(bool on) {
    // Setting the same value again does nothing and tells no central.
    if (core_->on == on) return;
    core_->on = on;
    if (on) {
        core_->env.addDevice(core_->guitar);
    } else {
        // Switched off: its links end as the guitar's own doing, then it is out of range.
        core_->env.disconnectDevice(core_->guitar);
        // Links have already dropped with the device's own error. Removing it afterwards makes
        // pending connect attempts fail because the guitar is out of range.
        core_->env.removeDevice(core_->guitar);
    }
    // The centrals are told after the environment has changed, so their state and scans see the
    // new range.
    core_->forEachCentral([on](MergedCentral& c) { c.virtualSwitched(on); });
}

bool VirtualGuitarFeed::isOn() const {
    return core_->on;
}

bool VirtualGuitarFeed::connected() const {
    return core_->env.isConnected(*core_->guitar);
}

bool VirtualGuitarFeed::mirroring() const {
    bool any = false;
    core_->forEachCentral([&any](MergedCentral& c) { any = any || c.mirroring(); });
    return any;
}

const SimulatedGuitar& VirtualGuitarFeed::guitar() const {
    return *core_->guitar;
}

// The running total, which is never capped like the guitar's frame history.
std::uint64_t VirtualGuitarFeed::framesReceived() const {
    return core_->frames.load();
}

void VirtualGuitarFeed::setFrameListener(std::function<void()> listener) {
    std::lock_guard lock(core_->listenerMutex);
    core_->listener = std::move(listener);
}

}  // namespace doveded
