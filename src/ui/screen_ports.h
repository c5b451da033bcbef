#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "instrument/chord.h"
#include "instrument/chord_tone.h"
#include "instrument/scale_layout.h"
#include "sound/doveded_audio_player.h"
#include "theory/note_finder_notes.h"

namespace doveded {

class DovededSharedData;
class MainViewController;

// What the feature screens need of a fretboard view (the hub's main or second view): everything
// they show, play and ask of it. The fretboard model implements it; tests use a recording
// double.
class ScreenFretboard : public NoteDisplay {
  public:
    // --- instrument, capo and who hears the board's reports
    virtual void setInstrument(const std::string& name) = 0;
    virtual const std::string& instrument() const = 0;
    // The screen that hears taps, keys and capo moves; nullptr for none.
    virtual void setViewController(MainViewController* screen) = 0;
    virtual MainViewController* viewController() const = 0;
    virtual int capoPosition() const = 0;
    virtual void moveCapo(int fret) = 0;
    virtual bool capoVisible() const = 0;
    virtual void setCapoVisible(bool visible) = 0;

    virtual int numberOfStrings() const = 0;
    // The highest fret the board has on every string.
    virtual int supportedFrets() const = 0;
    // The string's sounding open note, tuning included.
    virtual int openNoteForString(int string) const = 0;
    virtual bool isPiano() const = 0;

    // --- chords
    // A string that plays nothing in the chord being played.
    virtual void setStringUnused(int string) = 0;
    // Records the note the string plays (its chosen note).
    virtual void setChosenNote(int string, int note) = 0;
    // Every chosen note back to nothing chosen.
    virtual void resetSelectedNotes() = 0;
    // Shows a fingering with finger numbers, or as plain note positions.
    virtual void showFingerPositions(const std::vector<int>& frets) = 0;
    virtual void showNotePositions(const std::vector<int>& frets) = 0;
    // A fingering found for the current key and chord type, named and fingered as found;
    // nothing marks every string not used.
    virtual void showFingerPositions(const std::optional<Chord>& fingering) = 0;
    virtual void showNotePositions(const std::optional<Chord>& fingering) = 0;
    // Every position of the chord's notes, the root in its colour.
    virtual void showChordTone(const ChordTone& tones) = 0;
    // Redraws the open-string labels and open positions after the tuning or the capo changed.
    virtual void updateFretboardButtonText() = 0;
    // Scrolls to what is shown.
    virtual void resetOrigin() = 0;

    // --- display modes and the key's notes
    // The clear-fretboard display mode (0 none, 1 key notes, 2 all notes, 3 general notes).
    virtual int clearFretboardMode() const = 0;
    virtual void setClearFretboardMode(int mode) = 0;
    virtual void clearNotes() = 0;
    // Every position without a title, or titled "?".
    virtual void clearFretboardButtonLabels(bool questionMarks) = 0;
    // Shows the notes of the definition (semitones above the key note, plus 1) in the key.
    virtual void showButtonsScaleDef(int keyNote, const std::vector<int>& definition) = 0;
    virtual void showButtonsScaleDef(const std::string& keyName,
                                     const std::vector<int>& definition) = 0;
    virtual void storeCurrentState() = 0;
    virtual void restoreCurrentState() = 0;
    // Every position not marked takes its default title for the display mode and the key.
    virtual void updateFretboardButtonDefaults() = 0;
    // Every mark and title taken off and every string shown at full strength.
    virtual void clearFretboardButtonStateToOn() = 0;

    // --- scales and the note finder
    virtual void showScalePositions(const ScaleLayout& layout) = 0;
    virtual void playSelectedScale(const ScaleLayout& layout, bool reverse) = 0;
    // Advances a playing scale by one note.
    virtual void playNextNoteDirection() = 0;
    virtual void stopPlayScale() = 0;
    virtual bool playingScale(bool reverse) const = 0;
    // Each shown degree at all its positions in its colour, with the guide line at the first.
    virtual void showFindNotes(const NoteFinderNotes& notes) = 0;

    // --- single positions, input modes and the light marks
    // "?" on the position, played and lit; clearNote takes a mark away again.
    virtual void highlitedNote(int string, int fret) = 0;
    virtual void clearNote(int string, int fret) = 0;
    // Taps select at most one note per string (the chord detective).
    virtual void setupNoteSelectionMode(bool on) = 0;
    // Taps on open positions select a string.
    virtual void setStringSelectionMode(bool on) = 0;
    // The board is a canvas for the guitar's lights: taps play nothing.
    virtual void setCanvasMode(bool on) = 0;
    // A light mark (0 off, 1 on, 3 a root) shown on the board and set on the guitar.
    virtual void setFretButtonState(int action, int string, int fret) = 0;
    // A dark position is lit with the action, a lit one is turned off.
    virtual void toggleFretButtonStateWithState(int string, int fret, int action) = 0;
    // Turns every light of the guitar off.
    virtual void clearAndSend() = 0;
    // The mark of a string that takes no part, on its open position.
    virtual void assignStringButtonNotUsedImage(int string) = 0;
    // A title on one position, which keeps its mark (or takes the plain one when it had none).
    virtual void setFretButtonTitle(int string, int fret, const std::string& title) = 0;
    // Scrolls so that the fret is in sight.
    virtual void resetOriginForFret(int fret) = 0;
    // The notes held on the MIDI input, shown over everything else at every position (and on
    // every key) that plays them until they are let go; an empty set takes them all away.
    virtual void showHeldNotes(const std::set<int>& notes) { (void)notes; }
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
