#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "platform/main_queue.h"

namespace doveded {

// A MIDI source: a port that sends MIDI to us (a keyboard, a MIDI guitar, another program).
struct MidiSource {
    std::string name;
    std::string system;  // "ALSA", "JACK" or a test double's name
    bool operator==(const MidiSource&) const = default;
};

// One MIDI system's sources: listing them and hearing one. Called by MidiInput only, on the
// main thread.
class MidiInputBackend {
  public:
    // Takes one message; called on the system's own thread.
    using Receiver = std::function<void(std::span<const std::uint8_t> message)>;

    virtual ~MidiInputBackend() = default;
    virtual std::string systemName() const = 0;
    // The system's sources now (none when the system is not there).
    virtual std::vector<std::string> scanSources() = 0;
    // Starts hearing a source found by the last scan; an error text when it cannot be opened.
    virtual std::optional<std::string> open(const std::string& source, Receiver receiver) = 0;
    // Stops hearing it: once this returns its receiver is not called again.
    virtual void close(const std::string& source) = 0;
    // Told (from any thread) when the system's ports come or go.
    virtual void setChangeCallback(std::function<void()> callback) { (void)callback; }
};

// A note that began or ended on the MIDI input, as the listener hears it.
struct MidiNoteEvent {
    int note = 0;
    int velocity = 0;  // 1 to 127 for a note that begins
    bool on = false;
    std::string source;
};

// MIDI input: hears the chosen source, or every source ("All"), of every MIDI system, and
// keeps the notes held on them. The list of sources is rescanned every second and whenever a
// system reports a change, so that a keyboard plugged in later is heard without a restart. A
// source that goes away, or is no longer chosen, releases every note it held, so that nothing
// stays stuck.
//
// Messages arrive on the MIDI systems' threads and are handed to the main queue; everything
// else, the listener included, runs on the main thread.
class MidiInput {
  public:
    static constexpr double kRescanSeconds = 1.0;
    static constexpr const char* kAllSources = "All";

    // The ALSA sequencer and JACK over RtMidi, each when the machine has it.
    static std::vector<std::unique_ptr<MidiInputBackend>> systemBackends(
        const std::string& clientName);

    // wantedSource is asked at every rescan: "All", or a source's name as sources() lists it.
    // Under "All" our own ports (named after clientName) and ALSA's pass-through port, which
    // hands back what is sent to it, are left alone: hearing them would echo our own output.
    MidiInput(MainQueue& mainQueue, std::vector<std::unique_ptr<MidiInputBackend>> backends,
              std::function<std::string()> wantedSource, std::string clientName = "Doveded");
    ~MidiInput();
    MidiInput(const MidiInput&) = delete;
    MidiInput& operator=(const MidiInput&) = delete;

    // Hears a note when it begins (again, when it is struck anew while held) and when its
    // last holder lets it go.
    void setListener(std::function<void(const MidiNoteEvent&)> listener);
    // The sources of the last scan, and those heard now.
    const std::vector<MidiSource>& sources() const { return sources_; }
    std::vector<std::string> openSources() const;
    // The notes held now, over every source and channel.
    std::set<int> heldNotes() const;
    // Brings the sources up to date now.
    void rescan();
    // Lets go of every held note, as if each source had released it.
    void releaseAll();

    // Whether a source is heard under "All".
    static bool heardByAll(const std::string& source, const std::string& clientName);

  private:
    struct Shared;
    struct Session {
        std::size_t backend = 0;
        std::string source;
        std::uint64_t id = 0;
        // (channel, note) held on this source.
        std::set<std::pair<int, int>> held;
    };
    void take(std::uint64_t session, const std::vector<std::uint8_t>& message);
    void noteOn(Session& s, int channel, int note, int velocity);
    void noteOff(Session& s, int channel, int note);
    void closeSession(std::map<std::uint64_t, Session>::iterator it);
    bool wanted(const std::string& source, const std::string& choice) const;

    MainQueue& mainQueue_;
    std::vector<std::unique_ptr<MidiInputBackend>> backends_;
    std::function<std::string()> wantedSource_;
    std::string clientName_;
    std::function<void(const MidiNoteEvent&)> listener_;
    std::vector<MidiSource> sources_;
    std::map<std::uint64_t, Session> sessions_;
    std::uint64_t nextSession_ = 1;
    std::map<int, int> holders_;  // note to the number of (source, channel) holding it
    std::shared_ptr<Shared> shared_;
    TimerId rescanTimer_ = kNoTimer;
};

}  // namespace doveded
