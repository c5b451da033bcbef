#pragma once

#include <map>
#include <memory>
#include <set>

#include "midi/midi_input.h"
#include "ui/screen_ports.h"

namespace doveded {

class DovededSharedData;

// Where notes played on a MIDI keyboard or guitar reach the program, on the main thread: the
// note player sounds them while the setting "midiInputSound" is on (each until it is let go),
// the main fretboard and keyboard show the held ones in the key's colours, and the screen in
// front of the board hears each one (the chord detective names them, the Fretboard Game takes
// them as answers). A note that ends, whether let go or released because its source went,
// leaves no trace on any of them.
class MidiInputHandler {
  public:
    // board: the hub's main fretboard, whose screen in front hears the notes.
    MidiInputHandler(DovededSharedData& hub, NotePlayerSource* players, ScreenFretboard& board);
    // Whatever still sounds is stopped.
    ~MidiInputHandler();
    MidiInputHandler(const MidiInputHandler&) = delete;
    MidiInputHandler& operator=(const MidiInputHandler&) = delete;

    // An input's listener.
    void noteEvent(const MidiNoteEvent& event);
    const std::set<int>& heldNotes() const { return held_; }
    // The notes sounding now through the note players.
    std::set<int> soundingNotes() const;

  private:
    DovededSharedData& hub_;
    NotePlayerSource* players_;
    ScreenFretboard& board_;
    std::set<int> held_;
    // The player each sounding note was started on, so that it ends there even when the
    // instrument changed in between.
    std::map<int, std::shared_ptr<DovededAudioPlayer>> sounding_;
};

}  // namespace doveded
