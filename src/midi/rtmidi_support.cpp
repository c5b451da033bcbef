/*
 * Checks whether MIDI output can be used now. For JACK, it joins a running server with a client of
 * its own. For ALSA, it tests whether the sequencer device exists. serverRunning opens the client
 * on first use and keeps reusing it until JACK reports a shutdown. JACK's threads call shutDown
 * and portRegistered, which clear alive_ and run the callback under the same mutex that
 * setChangeCallback takes.
 */
#include "midi/rtmidi_support.h"

#include <filesystem>
#include <utility>

#include "platform/log.h"

namespace doveded {

namespace {

void jackMessage(const char* message) {
    log(LogLevel::Debug, std::string("jack: ") + (message ? message : ""));
}

}  // namespace

JackWatch::JackWatch(std::string clientName) : clientName_(std::move(clientName) + " watch") {
    // JACK's error and info handlers are process-wide, so they are set only once for all watches,
    // and JACK's messages go to the debug log.
    static std::once_flag quiet;
    std::call_once(quiet, [] {
        jack_set_error_function(jackMessage);
        jack_set_info_function(jackMessage);
    });
}

JackWatch::~JackWatch() {
    closeClient();
}

bool JackWatch::serverRunning() {
    if (client_ && alive_) return true;
    closeClient();
    client_ = jack_client_open(clientName_.c_str(), JackNoStartServer, nullptr);
    if (!client_) return false;
    alive_ = true;
    jack_on_shutdown(client_, &JackWatch::shutDown, this);
    jack_set_port_registration_callback(client_, &JackWatch::portRegistered, this);
    if (jack_activate(client_) != 0) {
        closeClient();
        return false;
    }
    return true;
}

void JackWatch::setChangeCallback(std::function<void()> callback) {
    std::lock_guard lock(callbackMutex_);
    callback_ = std::move(callback);
}

void JackWatch::closeClient() {
    if (client_) jack_client_close(client_);
    client_ = nullptr;
    alive_ = false;
}

void JackWatch::changed() {
    std::lock_guard lock(callbackMutex_);
    if (callback_) callback_();
}

void JackWatch::shutDown(void* arg) {
    auto* self = static_cast<JackWatch*>(arg);
    self->alive_ = false;
    self->changed();
}

void JackWatch::portRegistered(jack_port_id_t, int, void* arg) {
    static_cast<JackWatch*>(arg)->changed();
}

bool midiSystemThere(RtMidi::Api api, JackWatch* jack) {
    if (api == RtMidi::UNIX_JACK) return jack && jack->serverRunning();
    std::error_code ec;
    return std::filesystem::exists("/dev/snd/seq", ec);
}

}  // namespace doveded
