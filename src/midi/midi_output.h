#pragma once

#include <string>

#include "midi/midi_connection.h"

namespace doveded {

// The program's MIDI output object: the connection layer, plus naming an endpoint. The hub
// owns one.
class MIDI : public MidiConnection {
  public:
    using MidiConnection::MidiConnection;
    static std::string toString(const MidiEndpoint& endpoint) { return endpoint.name; }
};

}  // namespace doveded
