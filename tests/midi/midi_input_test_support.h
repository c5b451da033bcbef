#pragma once

// A MIDI keyboard of the test's own on a JACK server, and a wait that runs the main queue on
// virtual time while MIDI arrives in real time.

#include <jack/jack.h>
#include <rtmidi/RtMidi.h>

#include <chrono>
#include <functional>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"

namespace doveded::testing {

// A JACK MIDI source named "<client>:<port>" that the program under test can hear.
class TestKeyboard {
  public:
    explicit TestKeyboard(const std::string& port)
        : out_(RtMidi::UNIX_JACK, "doveded-keyboard"), port_(port) {
        out_.openVirtualPort(port);
    }
    void send(std::initializer_list<int> bytes) {
        std::vector<unsigned char> message;
        for (int b : bytes) message.push_back(static_cast<unsigned char>(b));
        out_.sendMessage(&message);
    }
    // A new JACK connection carries data only from a later process cycle: waits (real time)
    // until the port has a listener, then for a few cycles.
    bool waitUntilHeard() {
        jack_client_t* probe = jack_client_open("doveded-probe", JackNoStartServer, nullptr);
        if (!probe) return false;
        bool heard = false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!heard && std::chrono::steady_clock::now() < deadline) {
            if (jack_port_t* p = jack_port_by_name(probe, ("doveded-keyboard:" + port_).c_str()))
                heard = jack_port_connected(p) > 0;
            if (!heard) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        jack_client_close(probe);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return heard;
    }

  private:
    RtMidiOut out_;
    std::string port_;
};

// Runs what is due on the main queue, a little virtual time at a time (slower than real time,
// so that held notes do not outlive the note players' stuck-note watchdog), until the
// condition holds or ten real seconds have passed.
inline bool pumpUntil(TestPlatform& platform, const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        platform.advance(0.002);
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

}  // namespace doveded::testing
