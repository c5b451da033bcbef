#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/main_queue.h"

namespace doveded {

// A MIDI destination: a port that takes MIDI from us.
struct MidiEndpoint {
    std::string name;
    std::string system;  // "ALSA", "JACK", "network" or a test double's name
    bool operator==(const MidiEndpoint&) const = default;
};

// One MIDI system (the ALSA sequencer, JACK, a test double): its destinations, sending to
// them, and the virtual port of the network session. Called by MidiConnection only, one call
// at a time.
class MidiBackend {
  public:
    virtual ~MidiBackend() = default;
    virtual std::string systemName() const = 0;
    // The system's destinations now (none when the system is not there).
    virtual std::vector<std::string> scanDestinations() = 0;
    // Sends one packet to a destination found by the last scan; an error text on failure.
    virtual std::optional<std::string> send(const std::string& destination,
                                            std::span<const std::uint8_t> bytes) = 0;
    // The session port other programs connect to; false when the system cannot open it now.
    virtual bool openSessionPort(const std::string& name) = 0;
    virtual void closeSessionPort() = 0;
    virtual bool sessionPortOpen() const = 0;
    virtual std::optional<std::string> sendToSession(std::span<const std::uint8_t> bytes) = 0;
    // Told (from any thread) when the system's ports come or go, so that the list follows at
    // once rather than at the next rescan.
    virtual void setChangeCallback(std::function<void()> callback) { (void)callback; }
};

// The MIDI connection layer: the destinations of every MIDI system, kept current by a rescan
// every second and whenever a system reports a change, sending to all of them, and the network
// session: a virtual output port named "<client> Session" that other programs (network MIDI
// bridges among them) connect to, listed among the destinations while it is open.
//
// Thread-safe: notes are sent from the note-play queue while the list changes on the main
// queue.
class MidiConnection {
  public:
    static constexpr double kRescanSeconds = 1.0;

    // The ALSA sequencer and JACK over RtMidi, each when the machine has it.
    static std::vector<std::unique_ptr<MidiBackend>> systemBackends(const std::string& clientName);

    MidiConnection(MainQueue& mainQueue, std::vector<std::unique_ptr<MidiBackend>> backends,
                   std::string clientName = "Doveded");
    virtual ~MidiConnection();
    MidiConnection(const MidiConnection&) = delete;
    MidiConnection& operator=(const MidiConnection&) = delete;

    std::vector<MidiEndpoint> destinations() const;
    // Opens or closes the network session; while it is wanted and cannot be opened (no MIDI
    // system yet), every rescan tries again.
    void setNetworkEnabled(bool enabled);
    bool networkEnabled() const;
    const std::string& sessionName() const { return sessionName_; }
    // One packet to every destination (1 to 65535 bytes). A failed send is logged and the
    // others still go out.
    void sendBytes(const std::uint8_t* bytes, std::size_t size);
    void sendBytes(std::span<const std::uint8_t> bytes) { sendBytes(bytes.data(), bytes.size()); }
    // Brings the destination list up to date now.
    void rescan();

  private:
    struct State;
    std::shared_ptr<State> state_;
    MainQueue& mainQueue_;
    std::string sessionName_;
    TimerId rescanTimer_ = kNoTimer;
};

}  // namespace doveded
