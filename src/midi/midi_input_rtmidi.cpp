// The real MIDI systems under the MIDI input: the ALSA sequencer and JACK, through RtMidi. Each
// source heard has an RtMidi input of its own, so that what arrives is known by its source and
// a source that goes can release exactly its own notes.

#include <rtmidi/RtMidi.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <thread>
#include <utility>
#include <vector>

#include "midi/midi_input.h"
#include "midi/rtmidi_support.h"
#include "platform/log.h"

namespace doveded {

namespace {

// The error sink and receiver live on the heap, so the pointers handed to RtMidi stay valid when
// the port is moved into the map or the retired list.
struct InPort {
    std::unique_ptr<RtMidiErrors> errors = std::make_unique<RtMidiErrors>();
    std::unique_ptr<MidiInputBackend::Receiver> receiver;
    std::unique_ptr<RtMidiIn> in;
};

// RtMidi's callback: data is the Receiver set in open; the timestamp is unused and empty messages
// are dropped.
void deliver(double, std::vector<unsigned char>* message, void* data) {
    if (!message || message->empty()) return;
    (*static_cast<MidiInputBackend::Receiver*>(data))(
        std::span<const std::uint8_t>(message->data(), message->size()));
}

class RtMidiInputBackend final : public MidiInputBackend {
  public:
    RtMidiInputBackend(RtMidi::Api api, std::string clientName)
        : api_(api), clientName_(std::move(clientName)) {
        // Only JACK gets a watcher, which serves both the presence check and the change callback.
        if (api_ == RtMidi::UNIX_JACK) jack_ = std::make_unique<JackWatch>(clientName_ + " in");
    }
    ~RtMidiInputBackend() override {
        for (auto& [name, port] : ins_) retire(std::move(port));
        ins_.clear();
        retire(std::move(scanner_));
        scanner_ = InPort{};
        buryRetired(true);
    }

    std::string systemName() const override { return api_ == RtMidi::UNIX_JACK ? "JACK" : "ALSA"; }

    std::vector<std::string> scanSources() override {
        buryRetired(false);
        // With the system absent the scanner is dropped, so a fresh one is made when the system
        // returns.
        if (!midiSystemThere(api_, jack_.get())) {
            retire(std::move(scanner_));
            scanner_ = InPort{};
            return {};
        }
        // The scanner is created once and reused; if creation fails the scan reports no sources.
        if (!scanner_.in && !makePort(scanner_)) return {};
        std::vector<std::string> names;
        const unsigned count = scanner_.in->getPortCount();
        for (unsigned i = 0; i < count; ++i) {
            std::string name = scanner_.in->getPortName(i);
            if (!name.empty()) names.push_back(std::move(name));
        }
        return names;
    }

    std::optional<std::string> open(const std::string& source, Receiver receiver) override {
        // Any port already open for this name is retired first, so opening again replaces it. A
        // fresh RtMidiIn is made and the source looked up by exact name; with duplicate names the
        // last match wins.
        close(source);
        InPort port;
        if (!makePort(port))
            return port.errors->last.empty() ? "no MIDI system" : port.errors->last;
        const unsigned count = port.in->getPortCount();
        unsigned index = count;
        for (unsigned i = 0; i < count; ++i)
            if (port.in->getPortName(i) == source) index = i;
        if (index == count) return "the source has gone";
        port.receiver = std::make_unique<Receiver>(std::move(receiver));
        port.in->ignoreTypes(true, true, true);  // notes only: no system exclusive, clock, sense
        port.in->setCallback(&deliver, port.receiver.get());
        // Cleared so that any error text seen after openPort comes from opening this port.
        port.errors->last.clear();
        port.in->openPort(index, clientName_ + " in");
        if (!port.in->isPortOpen())
            return port.errors->last.empty() ? "cannot connect" : port.errors->last;
        // One port per source name for this backend.
        ins_.emplace(source, std::move(port));
        return std::nullopt;
    }

    void close(const std::string& source) override {
        auto it = ins_.find(source);
        if (it == ins_.end()) return;
        retire(std::move(it->second));
        ins_.erase(it);
    }

    void setChangeCallback(std::function<void()> callback) override {
        if (jack_) jack_->setChangeCallback(std::move(callback));
    }

  private:
    // RtMidiIn's constructor throws when the system cannot be reached; that is logged once per
    // system and reported as failure.
    bool makePort(InPort& port) {
        try {
            port.in = std::make_unique<RtMidiIn>(api_, clientName_);
        } catch (const std::exception& e) {
            logOnce("midi.in.system:" + systemName(), LogLevel::Info,
                    systemName() + " MIDI input is not available: " + e.what());
            port.in.reset();
            return false;
        }
        port.in->setErrorCallback(&RtMidiErrors::record, port.errors.get());
        return true;
    }

    // The callback is taken off and the port closed at once, so nothing more is delivered.
    // JACK's process cycle may still be reading the port's buffer at that moment, so the object
    // itself goes only once a cycle has surely passed (as for the output's ports).
    static constexpr auto kCycleSettle = std::chrono::milliseconds(100);
    // For ALSA the port is not moved: the caller's object keeps it and destroys it when erased or
    // replaced, which is why callers reset scanner_ after retiring it. Only JACK ports wait in
    // retired_.
    void retire(InPort&& port) {
        if (!port.in) return;
        port.in->cancelCallback();
        port.in->closePort();
        if (api_ != RtMidi::UNIX_JACK) return;
        retired_.push_back({std::chrono::steady_clock::now(), std::move(port)});
    }
    // Without all, ports retired at least 100 ms ago are dropped at each scan. With all it waits
    // for the newest: retired 30 ms ago, it sleeps 70 ms, then clears everything.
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
    InPort scanner_;
    std::map<std::string, InPort> ins_;
    std::vector<std::pair<std::chrono::steady_clock::time_point, InPort>> retired_;
};

}  // namespace

std::vector<std::unique_ptr<MidiInputBackend>> MidiInput::systemBackends(
    const std::string& clientName) {
    std::vector<RtMidi::Api> compiled;
    RtMidi::getCompiledApi(compiled);
    std::vector<std::unique_ptr<MidiInputBackend>> backends;
    // ALSA comes first, then JACK, each only when RtMidi was built with it; this order gives each
    // session's backend index.
    for (RtMidi::Api api : {RtMidi::LINUX_ALSA, RtMidi::UNIX_JACK}) {
        if (std::find(compiled.begin(), compiled.end(), api) != compiled.end())
            backends.push_back(std::make_unique<RtMidiInputBackend>(api, clientName));
    }
    return backends;
}

}  // namespace doveded
