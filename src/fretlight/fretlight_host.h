#pragma once

#include <functional>
#include <memory>
#include <string>

#include "fretlight/light_frame.h"
#include "platform/platform.h"
#include "store/settings.h"

namespace doveded {

// Takes frames to the guitar. The link's service object is one; writes are paced by it.
class FretlightFrameWriter {
  public:
    virtual ~FretlightFrameWriter() = default;
    // Queues the frame for the guitar. Its bytes are read when the write runs, so the latest
    // picture goes out. Answers 0 in every case; failures are logged.
    virtual int writeFretLightData(FrameReference frame) = 0;
};

// What the light-up guitar needs of the application hub. The hub implements it; the guitar's
// objects sit below the hub and so reach it only through this.
class FretlightHost {
  public:
    // Discovery entry points the link installs, so that the hub's enable rule can start and
    // stop it.
    struct FretlightHooks {
        std::function<void()> startDiscovery;
        std::function<void()> stopScanning;
    };

    virtual ~FretlightHost() = default;

    virtual Platform& platform() = 0;
    virtual Settings& settings() = 0;

    virtual bool fretlightEnabled() const = 0;
    // Off: stops scanning and sets "Not Connected."; on while "Not Connected.": "Starting..." and
    // discovery. The flag is stored last.
    virtual void setFretlightEnabled(bool enabled) = 0;
    virtual void setFretlightHooks(FretlightHooks hooks) = 0;
    virtual const std::string& bluetoothStatus() const = 0;
    // Stores the text and posts "UpdateBuetoothStatus" with it.
    virtual void setBluetoothStatus(const std::string& status) = 0;
    // Where frames go, or nothing while no guitar's characteristic is known.
    virtual std::shared_ptr<FretlightFrameWriter> leFretlightService() const = 0;
    virtual void setLeFretlightService(std::shared_ptr<FretlightFrameWriter> service) = 0;

    virtual WorkQueue& queuePlayNotes() = 0;
    virtual WorkQueue& queueFretlight() = 0;
    virtual MainQueue& queueMain() = 0;

    // Why the guitar cannot be reached ("No Bluetooth adapter was found.", "Bluetooth is
    // switched off."), or empty while nothing stands in the way. Main thread.
    const std::string& bluetoothProblem() const { return bluetoothProblem_; }
    // Stores the text and, when it changed, posts the status again so that its readers look.
    void setBluetoothProblem(std::string problem) {
        if (problem == bluetoothProblem_) return;
        bluetoothProblem_ = std::move(problem);
        const std::string current = bluetoothStatus();
        setBluetoothStatus(current);
    }

  private:
    std::string bluetoothProblem_;
};

// Why the link stands still, as the screens show it.
namespace bluetooth_problem {
inline constexpr const char* kNoAdapter = "No Bluetooth adapter was found.";
inline constexpr const char* kNotPermitted = "Doveded is not allowed to use Bluetooth.";
inline constexpr const char* kPoweredOff = "Bluetooth is switched off.";
inline constexpr const char* kNoSupport = "This build of Doveded has no Bluetooth support.";
}  // namespace bluetooth_problem

// The link's status texts, exactly as the screens show them.
namespace bluetooth_status {
inline constexpr const char* kNotConnected = "Not Connected.";
inline constexpr const char* kStarting = "Starting...";
inline constexpr const char* kFoundService = "Found Service";
inline constexpr const char* kConnected = "Connected to Fretlight!";
}  // namespace bluetooth_status

}  // namespace doveded
