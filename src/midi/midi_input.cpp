/*
 * Keeps the open input sessions in step with what the backends report, and turns each session's
 * raw messages into note events counted over all sources. rescan rebuilds the source list, closes
 * sessions whose source has gone or is no longer wanted, then opens every wanted source not yet
 * open. Each backend receiver copies its message and posts it to the main queue tagged with its
 * session id, where take decodes it. Posted work and the timer reach the input only through weak
 * pointers to the Shared block. holders_ counts how many (session, channel) pairs hold each note,
 * so the listener hears a release only when that count reaches zero.
 */
#include "midi/midi_input.h"

#include <algorithm>
#include <utility>

#include "platform/log.h"

namespace doveded {

// What work handed to the main queue finds the input by; it goes with the input.
struct MidiInput::Shared {
    MidiInput* input = nullptr;
};

namespace {

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// ALSA names a port with its client and port numbers at the end ("Keystation 24:0"); they
// change when the device is plugged in again, so a chosen port is found without them.
std::string withoutAddress(const std::string& name) {
    // Strips a trailing "digits:digits" word: "Keystation 24:0" becomes "Keystation", while
    // "Keystation 24:", "Keystation a:0" or a name without a space come back unchanged.
    const auto space = name.rfind(' ');
    if (space == std::string::npos) return name;
    const std::string tail = name.substr(space + 1);
    const auto colon = tail.find(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == tail.size()) return name;
    for (std::size_t i = 0; i < tail.size(); ++i)
        if (i != colon && (tail[i] < '0' || tail[i] > '9')) return name;
    return name.substr(0, space);
}

}  // namespace

MidiInput::MidiInput(MainQueue& mainQueue, std::vector<std::unique_ptr<MidiInputBackend>> backends,
                     std::function<std::string()> wantedSource, std::string clientName)
    : mainQueue_(mainQueue),
      backends_(std::move(backends)),
      wantedSource_(std::move(wantedSource)),
      clientName_(std::move(clientName)),
      shared_(std::make_shared<Shared>()) {
    shared_->input = this;
    std::weak_ptr<Shared> weak = shared_;
    // The change callback may run on any thread, so it only posts a rescan to the main queue; the
    // weak pointer makes a rescan still queued after destruction do nothing.
    auto rescanSoon = [weak, &mainQueue] {
        mainQueue.post([weak] {
            if (auto s = weak.lock()) s->input->rescan();
        });
    };
    for (auto& b : backends_) b->setChangeCallback(rescanSoon);
    // The first scan runs at once, so sources are heard before the first timer tick.
    rescan();
    rescanTimer_ = mainQueue_.scheduleRepeating(kRescanSeconds, [weak] {
        if (auto s = weak.lock()) s->input->rescan();
    });
}

MidiInput::~MidiInput() {
    // Timer and change callbacks go first so no new rescan is queued; the listener is cleared
    // before the sessions close, so their releases reach nobody.
    mainQueue_.cancel(rescanTimer_);
    for (auto& b : backends_) b->setChangeCallback({});
    listener_ = nullptr;  // nobody is left to hear the releases
    while (!sessions_.empty()) closeSession(sessions_.begin());
    shared_->input = nullptr;
}

void MidiInput::setListener(std::function<void(const MidiNoteEvent&)> listener) {
    listener_ = std::move(listener);
}

std::vector<std::string> MidiInput::openSources() const {
    std::vector<std::string> names;
    // Sessions are keyed by increasing id, so names come in the order the sources were opened.
    for (const auto& [id, s] : sessions_) names.push_back(s.source);
    return names;
}

std::set<int> MidiInput::heldNotes() const {
    std::set<int> notes;
    for (const auto& [note, count] : holders_)
        if (count > 0) notes.insert(note);
    return notes;
}

bool MidiInput::heardByAll(const std::string& source, const std::string& clientName) {
    // A prefix match: any source starting with the client name, or with "Midi Through", is
    // skipped.
    return !startsWith(source, clientName) && !startsWith(source, "Midi Through");
}

bool MidiInput::wanted(const std::string& source, const std::string& choice) const {
    // An empty choice is treated like "All". Otherwise a saved "Keystation 24:0" still matches
    // "Keystation 28:0" after the device is plugged in again.
    if (choice.empty() || choice == kAllSources) return heardByAll(source, clientName_);
    return source == choice || withoutAddress(source) == withoutAddress(choice);
}

void MidiInput::rescan() {
    const std::string choice = wantedSource_ ? wantedSource_() : std::string(kAllSources);
    std::vector<MidiSource> found;
    // Each backend's names are kept apart, so a session is checked only against the backend that
    // opened it.
    std::vector<std::vector<std::string>> perBackend(backends_.size());
    for (std::size_t i = 0; i < backends_.size(); ++i) {
        perBackend[i] = backends_[i]->scanSources();
        for (const auto& name : perBackend[i]) found.push_back({name, backends_[i]->systemName()});
    }
    sources_ = std::move(found);

    // Sources that have gone, or are no longer chosen, let go of their notes.
    for (auto it = sessions_.begin(); it != sessions_.end();) {
        const auto& names = perBackend[it->second.backend];
        const bool there = std::find(names.begin(), names.end(), it->second.source) != names.end();
        if (there && wanted(it->second.source, choice)) {
            ++it;
            continue;
        }
        // The next position is taken first because closeSession erases the current entry.
        auto next = std::next(it);
        closeSession(it);
        it = next;
    }
    for (std::size_t i = 0; i < backends_.size(); ++i) {
        for (const auto& name : perBackend[i]) {
            if (!wanted(name, choice)) continue;
            const bool open = std::any_of(sessions_.begin(), sessions_.end(), [&](const auto& e) {
                return e.second.backend == i && e.second.source == name;
            });
            if (open) continue;
            // Ids only grow and are never reused, so late messages of a closed session cannot land
            // in a newer one.
            const std::uint64_t id = nextSession_++;
            std::weak_ptr<Shared> weak = shared_;
            MainQueue& queue = mainQueue_;
            auto error =
                backends_[i]->open(name, [weak, &queue, id](std::span<const std::uint8_t> bytes) {
                    // The span is only valid during the call on the system's thread, so the bytes
                    // are copied before posting.
                    std::vector<std::uint8_t> message(bytes.begin(), bytes.end());
                    queue.post([weak, id, message = std::move(message)] {
                        if (auto s = weak.lock(); s && s->input) s->input->take(id, message);
                    });
                });
            if (error) {
                logOnce("midi.in:" + name, LogLevel::Warning,
                        "MIDI source " + name + " cannot be heard: " + *error);
                // No session is recorded, so the source is tried again at the next rescan.
                continue;
            }
            sessions_.emplace(id, Session{i, name, id, {}});
        }
    }
}

void MidiInput::closeSession(std::map<std::uint64_t, Session>::iterator it) {
    // The session is erased before the backend closes, so take drops its queued messages; its
    // notes are then released from a copy of the set, since noteOff erases from it.
    Session session = std::move(it->second);
    sessions_.erase(it);
    // Messages of the session still on their way to the main queue find it gone and are
    // dropped, so a note-on cannot arrive after its source's release.
    backends_[session.backend]->close(session.source);
    for (auto [channel, note] : std::set<std::pair<int, int>>(session.held))
        noteOff(session, channel, note);
}

// Sessions stay open; only their notes are let go.
void MidiInput::releaseAll() {
    for (auto& [id, s] : sessions_)
        for (auto [channel, note] : std::set<std::pair<int, int>>(s.held))
            noteOff(s, channel, note);
}

void MidiInput::take(std::uint64_t session, const std::vector<std::uint8_t>& message) {
    auto it = sessions_.find(session);
    if (it == sessions_.end() || message.empty()) return;
    Session& s = it->second;
    const int status = message[0] & 0xF0;
    const int channel = message[0] & 0x0F;
    // Two-byte messages such as program changes are dropped here. [0x93, 60, 0] decodes as channel
    // 3, note 60, velocity 0, and is taken as a note-off.
    if (message.size() < 3) return;
    const int data1 = message[1] & 0x7F, data2 = message[2] & 0x7F;
    if (status == 0x90 && data2 > 0)
        noteOn(s, channel, data1, data2);
    else if (status == 0x80 || status == 0x90)
        noteOff(s, channel, data1);
    else if (status == 0xB0 && (data1 == 120 || data1 == 123)) {
        // All sound off, all notes off: the channel's notes on this source end.
        for (auto [c, note] : std::set<std::pair<int, int>>(s.held))
            if (c == channel) noteOff(s, c, note);
    }
}

void MidiInput::noteOn(Session& s, int channel, int note, int velocity) {
    // A note struck again while held is not counted twice, but the listener still hears it.
    if (s.held.insert({channel, note}).second) ++holders_[note];
    if (listener_) listener_(MidiNoteEvent{note, velocity, true, s.source});
}

void MidiInput::noteOff(Session& s, int channel, int note) {
    // With note 60 held on two sources the count is 2: the first release only lowers it to 1, and
    // the second erases it and tells the listener.
    if (s.held.erase({channel, note}) == 0) return;
    auto it = holders_.find(note);
    if (it == holders_.end()) return;
    if (--it->second > 0) return;
    holders_.erase(it);
    if (listener_) listener_(MidiNoteEvent{note, 0, false, s.source});
}

}  // namespace doveded
