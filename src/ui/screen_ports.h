#pragma once

#include <memory>
#include <string>
#include <vector>

#include "sound/doveded_audio_player.h"

namespace doveded {

class DovededSharedData;

// What a feature screen needs of the fretboard view it shows (the hub's main or second view).
// The fretboard item implements it; tests use a recording double.
class ScreenFretboard : public NoteDisplay {
  public:
    virtual int numberOfStrings() const = 0;
    // The string's sounding open note, tuning included.
    virtual int openNoteForString(int string) const = 0;
    virtual bool isPiano() const = 0;
    // A string that plays nothing in the chord being played.
    virtual void setStringUnused(int string) = 0;
    // Records the note the string plays (its chosen note).
    virtual void setChosenNote(int string, int note) = 0;
    // Shows a fingering with finger numbers, or as plain note positions.
    virtual void showFingerPositions(const std::vector<int>& frets) = 0;
    virtual void showNotePositions(const std::vector<int>& frets) = 0;
    // Redraws the open-string labels and open positions after the tuning or the capo changed.
    virtual void updateFretboardButtonText() = 0;
    // Scrolls to the chord shown.
    virtual void resetOrigin() = 0;
    // The clear-fretboard display mode (0 none, 1 key notes, 2 all notes, 3 general notes).
    virtual int clearFretboardMode() const = 0;
    virtual void setClearFretboardMode(int mode) = 0;
    virtual void clearNotes() = 0;
    // Shows the notes of the definition (semitones above the key note, plus 1) in the key.
    virtual void showButtonsScaleDef(int keyNote, const std::vector<int>& definition) = 0;
    // Advances a playing scale by one note.
    virtual void playNextNoteDirection() = 0;
    virtual bool capoVisible() const = 0;
    virtual void setCapoVisible(bool visible) = 0;
    // Turns every light of the guitar off.
    virtual void clearAndSend() = 0;
};

// The note players, one per sound identifier, made on first request.
class NotePlayerSource {
  public:
    virtual ~NotePlayerSource() = default;
    virtual std::shared_ptr<DovededAudioPlayer> playerFor(const std::string& soundID) = 0;
};

// The real source: the hub's players, so that memory pressure, the tuner, the settings and
// MIDI output reach the same ones every other part of the program plays.
class HubNotePlayers final : public NotePlayerSource {
  public:
    explicit HubNotePlayers(DovededSharedData& hub) : hub_(hub) {}
    std::shared_ptr<DovededAudioPlayer> playerFor(const std::string& soundID) override;

  private:
    DovededSharedData& hub_;
};

}  // namespace doveded
