/*
 * Keeps a list of MIDI destinations for each backend and sends every packet to all of them and to
 * each backend's open network session port. All changing data lives in a shared State behind one
 * mutex. Rescans come from the constructor, from a repeating main-queue timer and from backend
 * change callbacks; the last two hold only a weak pointer, so a task that runs after the
 * connection is gone does nothing. The destructor cancels the timer and clears the callbacks
 * before it closes the session ports.
 */
#include "midi/midi_connection.h"

#include <mutex>

#include "platform/log.h"

namespace doveded {

struct MidiConnection::State {
    std::vector<std::unique_ptr<MidiBackend>> backends;
    // Copied here because the rescan tasks reach only State, not the connection.
    std::string sessionName;

    std::mutex mutex;  // one backend call at a time; guards what follows
    std::vector<std::vector<std::string>> destinations;  // per backend, from the last scan
    bool networkWanted = false;

    // The caller holds the mutex. There is one name list for each backend, and while the session
    // is wanted, a backend whose session port is closed is tried again on every rescan.
    void rescanLocked() {
        destinations.resize(backends.size());
        for (std::size_t i = 0; i < backends.size(); ++i) {
            MidiBackend& b = *backends[i];
            destinations[i] = b.scanDestinations();
            if (networkWanted && !b.sessionPortOpen()) b.openSessionPort(sessionName);
        }
    }
};

MidiConnection::MidiConnection(MainQueue& mainQueue,
                               std::vector<std::unique_ptr<MidiBackend>> backends,
                               std::string clientName)
    : state_(std::make_shared<State>()),
      mainQueue_(mainQueue),
      sessionName_(clientName + " Session") {
    state_->backends = std::move(backends);
    state_->sessionName = sessionName_;
    std::weak_ptr<State> weak = state_;
    // Change callbacks may fire on any thread, so the rescan is posted to the main queue rather
    // than run there.
    auto rescanSoon = [weak, &mainQueue] {
        mainQueue.post([weak] {
            if (auto s = weak.lock()) {
                std::lock_guard lock(s->mutex);
                s->rescanLocked();
            }
        });
    };
    for (auto& b : state_->backends) b->setChangeCallback(rescanSoon);
    rescan();
    rescanTimer_ = mainQueue_.scheduleRepeating(kRescanSeconds, [weak] {
        if (auto s = weak.lock()) {
            std::lock_guard lock(s->mutex);
            s->rescanLocked();
        }
    });
}

MidiConnection::~MidiConnection() {
    // Cancelled first, so no timed rescan starts while the backends are being shut down.
    mainQueue_.cancel(rescanTimer_);
    std::lock_guard lock(state_->mutex);
    for (auto& b : state_->backends) {
        // An empty callback stops the backends from posting further rescans.
        b->setChangeCallback({});
        b->closeSessionPort();
    }
}

void MidiConnection::rescan() {
    std::lock_guard lock(state_->mutex);
    state_->rescanLocked();
}

std::vector<MidiEndpoint> MidiConnection::destinations() const {
    std::lock_guard lock(state_->mutex);
    std::vector<MidiEndpoint> list;
    bool session = false;
    for (std::size_t i = 0; i < state_->backends.size(); ++i) {
        const MidiBackend& b = *state_->backends[i];
        if (i < state_->destinations.size())
            for (const auto& name : state_->destinations[i]) list.push_back({name, b.systemName()});
        session = session || b.sessionPortOpen();
    }
    // Listed once, however many backends have a session open.
    if (session) list.push_back({sessionName_, "network"});
    return list;
}

void MidiConnection::setNetworkEnabled(bool enabled) {
    std::lock_guard lock(state_->mutex);
    state_->networkWanted = enabled;
    for (auto& b : state_->backends) {
        if (enabled && !b->sessionPortOpen()) b->openSessionPort(sessionName_);
        // Disabling closes every backend's port, and a false networkWanted keeps rescans from
        // reopening them.
        if (!enabled) b->closeSessionPort();
    }
}

bool MidiConnection::networkEnabled() const {
    std::lock_guard lock(state_->mutex);
    return state_->networkWanted;
}

void MidiConnection::sendBytes(const std::uint8_t* bytes, std::size_t size) {
    // Null, empty and 65536-byte or larger packets are dropped without a log.
    if (!bytes || size == 0 || size >= 65536) return;
    const std::span<const std::uint8_t> packet(bytes, size);
    std::lock_guard lock(state_->mutex);
    // The list as it stands at each step: a rescan never runs in between, and a destination
    // that has gone since the last scan fails on its own.
    for (std::size_t i = 0; i < state_->backends.size(); ++i) {
        MidiBackend& b = *state_->backends[i];
        if (i < state_->destinations.size()) {
            for (const auto& name : state_->destinations[i]) {
                if (auto error = b.send(name, packet))
                    logWarning("MIDI send to " + name + " failed: " + *error);
            }
        }
        if (b.sessionPortOpen()) {
            if (auto error = b.sendToSession(packet))
                logWarning("MIDI send to " + sessionName_ + " failed: " + *error);
        }
    }
}

}  // namespace doveded
