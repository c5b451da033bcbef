#pragma once

// What the RtMidi backends of MIDI output and input share: a watch on the JACK server, and
// RtMidi's error reports caught per object. Internal to the MIDI library.

#include <jack/jack.h>
#include <rtmidi/RtMidi.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>

namespace doveded {

// Whether a JACK server runs, and word when its ports change. A small client of our own,
// which never starts a server: it only joins one that runs.
class JackWatch {
  public:
    explicit JackWatch(std::string clientName);
    ~JackWatch();
    JackWatch(const JackWatch&) = delete;
    JackWatch& operator=(const JackWatch&) = delete;

    bool serverRunning();
    // Called from JACK's thread when a port comes or goes or the server stops.
    void setChangeCallback(std::function<void()> callback);

  private:
    void closeClient();
    void changed();
    static void shutDown(void* arg);
    static void portRegistered(jack_port_id_t, int, void* arg);

    std::string clientName_;
    jack_client_t* client_ = nullptr;
    std::atomic<bool> alive_{false};
    std::mutex callbackMutex_;
    std::function<void()> callback_;
};

// Whether the system of an RtMidi API can be used now: a running JACK server (through the
// watch), or the ALSA sequencer's device.
bool midiSystemThere(RtMidi::Api api, JackWatch* jack);

// RtMidi reports trouble through this, per object, instead of standard error or exceptions.
struct RtMidiErrors {
    std::string last;
    static void record(RtMidiError::Type type, const std::string& text, void* data) {
        if (type == RtMidiError::DEBUG_WARNING) return;
        static_cast<RtMidiErrors*>(data)->last = text;
    }
};

}  // namespace doveded
