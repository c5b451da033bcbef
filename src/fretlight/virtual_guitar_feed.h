#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "fretlight/ble_central.h"
#include "fretlight/simulated_guitar.h"
#include "platform/clock.h"

namespace doveded {

// A guitar for users who have none: while switched on, a simulated guitar is in range of the
// program's own link. The link (LeDiscovery, BluetoothFretlightService, FretLight) finds it by
// its advertised name, connects, greets it and writes every frame to it with the same pacing
// and the same bytes as to a real guitar; the simulated guitar keeps the latest frame of each
// bank, which a view can draw.
//
// The feed wraps the platform's central factory, so real guitars stay reachable:
//  - while the virtual guitar is off, the link's centrals behave exactly as the platform's;
//  - while it is on, a scan sees both. With a working adapter the virtual guitar advertises
//    only after the scan has had realGuitarGrace seconds to find a real one, so a real guitar
//    in range is preferred; without an adapter the virtual guitar answers at once (and the
//    adapter counts as powered on);
//  - frames written to a real guitar are copied to the virtual one too, so its view shows
//    what the real guitar shows.
// Switching the virtual guitar off takes it out of range: a link to it drops as when a
// guitar is switched off.
//
// Make it, and call centralFactory, on the main thread; the centrals it makes may outlive it.
class VirtualGuitarFeed {
  public:
    struct Options {
        // How long a scan looks for a real guitar before the virtual one advertises.
        double realGuitarGrace = 3.0;
        SimulatedBleEnvironment::Latency latency{};
    };

    // Frames are stamped with the clock, which must outlive the feed and its centrals.
    explicit VirtualGuitarFeed(const Clock& clock) : VirtualGuitarFeed(clock, Options{}) {}
    VirtualGuitarFeed(const Clock& clock, Options options);
    ~VirtualGuitarFeed();
    VirtualGuitarFeed(const VirtualGuitarFeed&) = delete;
    VirtualGuitarFeed& operator=(const VirtualGuitarFeed&) = delete;

    // Centrals that see the platform's devices (through `platform`, which may be empty for a
    // machine without Bluetooth LE) and, while it is on, the virtual guitar.
    BleCentralFactory centralFactory(BleCentralFactory platform);

    // On: the virtual guitar comes into range. Off: it leaves, and a link to it drops.
    void setOn(bool on);
    bool isOn() const;
    // The link is connected to the virtual guitar.
    bool connected() const;
    // The link is connected to a real guitar whose frames are copied here.
    bool mirroring() const;

    const SimulatedGuitar& guitar() const;
    // Frames taken since the feed was made, including those copied from a real guitar.
    std::uint64_t framesReceived() const;
    // Told after each frame the virtual guitar takes, on the writer's thread (the link's
    // queue); keep it short. Replaces any earlier listener; empty to stop.
    void setFrameListener(std::function<void()> listener);

    struct Core;

  private:
    std::shared_ptr<Core> core_;
};

}  // namespace doveded
