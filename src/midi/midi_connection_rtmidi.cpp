// The real MIDI systems under the connection layer: the ALSA sequencer and JACK, through
// RtMidi. RtMidi objects are only made while the system is there (RtMidi would otherwise
// complain on standard error at every rescan).

#include <jack/jack.h>
#include <rtmidi/RtMidi.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "midi/midi_connection.h"
#include "midi/rtmidi_support.h"
#include "platform/log.h"

namespace doveded {

namespace {

struct Port {
    std::unique_ptr<RtMidiErrors> errors = std::make_unique<RtMidiErrors>();
    std::unique_ptr<RtMidiOut> out;
};

class RtMidiBackend final : public MidiBackend {
  public:
    RtMidiBackend(RtMidi::Api api, std::string clientName)
        : api_(api), clientName_(std::move(clientName)) {
        if (api_ == RtMidi::UNIX_JACK) jack_ = std::make_unique<JackWatch>(clientName_);
    }
    ~RtMidiBackend() override { dropAll(); }

    std::string systemName() const override { return api_ == RtMidi::UNIX_JACK ? "JACK" : "ALSA"; }

    std::vector<std::string> scanDestinations() override {
        buryRetired(false);
        if (!systemThere()) {
            dropAll();
            return {};
        }
        if (!scanner_.out && !makePort(scanner_)) return {};
        std::vector<std::string> names;
        const unsigned count = scanner_.out->getPortCount();
        for (unsigned i = 0; i < count; ++i) {
            std::string name = scanner_.out->getPortName(i);
            if (!name.empty()) names.push_back(std::move(name));
        }
        // Ports to destinations that have gone are closed; new destinations are connected
        // now rather than at their first note, since a connection only carries messages once
        // the system has settled it.
        for (auto it = outs_.begin(); it != outs_.end();) {
            if (std::find(names.begin(), names.end(), it->first) == names.end()) {
                retire(std::move(it->second));
                it = outs_.erase(it);
            } else
                ++it;
        }
        for (const auto& name : names) {
            if (outs_.count(name)) continue;
            if (auto error = connect(name))
                logOnce("midi.connect:" + name, LogLevel::Warning,
                        "MIDI destination " + name + " cannot be reached: " + *error);
        }
        return names;
    }

    std::optional<std::string> send(const std::string& destination,
                                    std::span<const std::uint8_t> bytes) override {
        buryRetired(false);
        auto it = outs_.find(destination);
        if (it == outs_.end()) {
            if (auto error = connect(destination)) return error;
            it = outs_.find(destination);
        }
        return sendThrough(it->second, bytes);
    }

    bool openSessionPort(const std::string& name) override {
        if (session_.out) return true;
        if (!systemThere() || !makePort(session_)) return false;
        session_.out->openVirtualPort(name);
        if (!session_.errors->last.empty()) {
            logWarning("MIDI session port could not be opened: " + session_.errors->last);
            retire(std::move(session_));
            session_ = Port{};
            return false;
        }
        return true;
    }
    void closeSessionPort() override {
        retire(std::move(session_));
        session_ = Port{};
    }
    bool sessionPortOpen() const override { return session_.out != nullptr; }
    std::optional<std::string> sendToSession(std::span<const std::uint8_t> bytes) override {
        if (!session_.out) return "the session is closed";
        return sendThrough(session_, bytes);
    }

    void setChangeCallback(std::function<void()> callback) override {
        if (jack_) jack_->setChangeCallback(std::move(callback));
    }

  private:
    std::optional<std::string> connect(const std::string& destination) {
        Port port;
        if (!makePort(port))
            return port.errors->last.empty() ? "no MIDI system" : port.errors->last;
        const unsigned count = port.out->getPortCount();
        unsigned index = count;
        for (unsigned i = 0; i < count; ++i)
            if (port.out->getPortName(i) == destination) index = i;
        if (index == count) return "the destination has gone";
        port.errors->last.clear();
        port.out->openPort(index, clientName_);
        if (!port.out->isPortOpen())
            return port.errors->last.empty() ? "cannot connect" : port.errors->last;
        outs_.emplace(destination, std::move(port));
        return std::nullopt;
    }

    bool systemThere() { return midiSystemThere(api_, jack_.get()); }

    bool makePort(Port& port) {
        try {
            port.out = std::make_unique<RtMidiOut>(api_, clientName_);
        } catch (const std::exception& e) {
            logOnce("midi.system:" + systemName(), LogLevel::Info,
                    systemName() + " MIDI is not available: " + e.what());
            port.out.reset();
            return false;
        }
        port.out->setErrorCallback(&RtMidiErrors::record, port.errors.get());
        return true;
    }

    static std::optional<std::string> sendThrough(Port& port, std::span<const std::uint8_t> bytes) {
        port.errors->last.clear();
        port.out->sendMessage(bytes.data(), bytes.size());
        if (!port.errors->last.empty()) return port.errors->last;
        return std::nullopt;
    }

    void dropAll() {
        for (auto& [name, port] : outs_) retire(std::move(port));
        outs_.clear();
        retire(std::move(session_));
        session_ = Port{};
        retire(std::move(scanner_));
        scanner_ = Port{};
        buryRetired(true);
    }

    // RtMidi's JACK output frees its buffers before it stops its client, so a process cycle
    // running at that moment reads freed memory. Its port is closed first (a cycle then does
    // nothing) and the object goes only once a cycle has surely passed.
    static constexpr auto kCycleSettle = std::chrono::milliseconds(100);
    void retire(Port&& port) {
        if (!port.out || api_ != RtMidi::UNIX_JACK) return;  // ALSA's goes at once
        port.out->closePort();
        retired_.push_back({std::chrono::steady_clock::now(), std::move(port)});
    }
    // Destroys the retired objects whose last cycle has passed; all of them when `all` (at
    // the end, waiting for the newest when it is too young).
    void buryRetired(bool all) {
        if (retired_.empty()) return;
        const auto now = std::chrono::steady_clock::now();
        if (all) {
            const auto newest = retired_.back().first;
            if (now - newest < kCycleSettle)
                std::this_thread::sleep_for(kCycleSettle - (now - newest));
            retired_.clear();
            return;
        }
        std::erase_if(retired_, [&](const auto& r) { return now - r.first >= kCycleSettle; });
    }

    RtMidi::Api api_;
    std::string clientName_;
    std::unique_ptr<JackWatch> jack_;
    Port scanner_;
    Port session_;
    std::map<std::string, Port> outs_;
    std::vector<std::pair<std::chrono::steady_clock::time_point, Port>> retired_;
};

}  // namespace

std::vector<std::unique_ptr<MidiBackend>> MidiConnection::systemBackends(
    const std::string& clientName) {
    std::vector<RtMidi::Api> compiled;
    RtMidi::getCompiledApi(compiled);
    std::vector<std::unique_ptr<MidiBackend>> backends;
    for (RtMidi::Api api : {RtMidi::LINUX_ALSA, RtMidi::UNIX_JACK}) {
        if (std::find(compiled.begin(), compiled.end(), api) != compiled.end())
            backends.push_back(std::make_unique<RtMidiBackend>(api, clientName));
    }
    return backends;
}

}  // namespace doveded
