#pragma once

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "fretlight/ble_central.h"
#include "fretlight/light_frame.h"
#include "platform/clock.h"
#include "platform/main_queue.h"

namespace doveded {

// A Fretlight guitar seen from its own side: it advertises its name, offers the Fretlight
// service with its characteristic and takes 8-byte frames written without response. It keeps
// what it was sent, so that tests can check the wire and the program can show a virtual
// guitar's lights. Thread-safe: frames arrive on the link's queue.
class SimulatedGuitar {
  public:
    struct Profile {
        std::optional<std::string> localName = std::string("Fretlight Guitar");
        bool hasService = true;
        bool hasCharacteristic = true;
        // What it advertises; a known guitar is looked for again by the first of these.
        std::vector<std::string> advertisedServices{fretlight_ble::kRescanServiceUuid};
    };
    struct ReceivedFrame {
        double time;
        LightFrame::Bytes bytes;
    };

    explicit SimulatedGuitar(Profile profile);
    SimulatedGuitar() : SimulatedGuitar(Profile{}) {}

    const std::string& identifier() const { return identifier_; }
    const Profile& profile() const { return profile_; }
    std::string name() const { return profile_.localName.value_or(""); }

    // --- the GATT server
    std::vector<BleService> services() const;
    std::vector<BleCharacteristic> characteristics(const std::string& serviceUuid) const;
    // A write reaching the guitar at the given time. Frames that are not 8 bytes, or whose
    // bank byte is not 1-3, are refused and counted.
    std::optional<BleError> receiveWrite(const std::vector<std::uint8_t>& value,
                                         const BleCharacteristic& characteristic, WriteType type,
                                         double time);
    // Makes every write fail from now on (or work again).
    void setFailWrites(bool fail) { failWrites_ = fail; }
    // Told of every accepted frame, on the writer's thread.
    void setOnFrame(std::function<void(const ReceivedFrame&)> onFrame);

    // --- what it shows
    std::vector<ReceivedFrame> receivedFrames() const;
    std::size_t frameCount() const;
    std::size_t refusedWrites() const { return refused_.load(); }
    void clearReceived();
    // The latest frame of each bank (all dark before any).
    std::array<LightFrame::Bytes, 3> banks() const;
    // Whether the light of a frame string index (0-5) and fret (0-21) is lit.
    bool isLit(int string, int fret) const;
    // Six lines, string 0 first, one character per fret 0-21: '*' lit, '.' dark.
    std::string picture() const;

  private:
    Profile profile_;
    std::string identifier_;
    std::atomic<bool> failWrites_{false};
    std::atomic<std::size_t> refused_{0};
    mutable std::mutex mutex_;
    std::vector<ReceivedFrame> frames_;
    std::array<LightFrame::Bytes, 3> banks_;
    std::function<void(const ReceivedFrame&)> onFrame_;
};

// The air between a central and simulated guitars: which devices are in range, whether the
// adapter is on, and how long the radio takes. It makes centrals that speak the BleCentral
// interface, as the QtBluetooth adapter does, with every event on their main queue, so
// that on a test platform the whole link runs on virtual time. Outlives its centrals.
class SimulatedBleEnvironment {
  public:
    struct Latency {
        double stateUpdate = 0.0;
        double advertisement = 0.1;
        double connect = 0.05;
        double gatt = 0.01;
    };

    // Frames are stamped with the clock; events go out on the queue each central is made with.
    explicit SimulatedBleEnvironment(const Clock& clock);
    ~SimulatedBleEnvironment();

    void setLatency(Latency latency) { latency_ = latency; }
    const Latency& latency() const { return latency_; }
    void setAdapterState(CentralState state);
    CentralState adapterState() const { return adapterState_; }

    // The device comes into range; scanning centrals see it.
    void addDevice(std::shared_ptr<SimulatedGuitar> device);
    // The device leaves (switched off, out of range): its links drop with an error.
    void removeDevice(const std::shared_ptr<SimulatedGuitar>& device);
    // The device ends its links but stays in range.
    void disconnectDevice(const std::shared_ptr<SimulatedGuitar>& device);
    bool inRange(const SimulatedGuitar& device) const;

    BleCentralFactory centralFactory();

    std::size_t centralsCreated() const { return centralsCreated_; }
    std::size_t liveCentrals() const;
    std::size_t connectionAttempts() const { return connectionAttempts_; }
    bool anyScanning() const;
    bool isConnected(const SimulatedGuitar& device) const;

    // Internal to the simulation.
    struct Core;
    class Peripheral;

  private:
    friend class SimulatedCentral;
    void dropLinks(const SimulatedGuitar& device, const std::optional<BleError>& error);

    const Clock& clock_;
    Latency latency_;
    CentralState adapterState_ = CentralState::PoweredOn;
    std::vector<std::shared_ptr<SimulatedGuitar>> devices_;
    std::vector<std::weak_ptr<Core>> centrals_;
    std::size_t centralsCreated_ = 0;
    std::size_t connectionAttempts_ = 0;
};

}  // namespace doveded
