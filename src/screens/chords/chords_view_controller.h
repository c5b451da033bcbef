#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "choosers/chord_picker.h"
#include "fretboard/chord_diagram.h"
#include "instrument/chord.h"
#include "ui/main_view_controller.h"

namespace doveded {

class ChordRecogniser;
class KeyTheory;
class RootController;

// What the Chords screen shows besides the fretboard and the toolbar.
struct ChordsScreenState {
    std::string playingTitle = "CHORD PLAYING";
    std::string optionsTitle = "CHORD OPTIONS";
    std::string selectionTitle = "CHORD SELECTION";
    std::string detectorText;   // the named chord, or the detective's state
    std::string chordNoteText;  // the chord's notes, or the chosen notes
    std::string selectorLabel = "CHORD SELECTOR";
    std::string transposerTitle = "CHORD TONES";  // or "TRANSPOSER" with a capo on
    bool transposerEnabled = false;
    bool transposerHighlighted = false;
    bool detectiveHighlighted = false;
    bool notesButtonEnabled = true;
    bool searching = false;  // a search for fingerings is under way
};

// The Chords screen: a key wheel, a chord-type wheel and a wheel of the fingerings found for
// them on the current instrument; the chosen fingering is strummed and shown on the fretboard.
// A chord detective names what is tapped on the fretboard or played on the keyboard, and one
// button offers chord tones (no capo) or the transposer (capo on).
//
// Searches run on the hub's chord queue; their results are taken on the main queue, so the
// screen never waits for one. A search overtaken by a newer one is dropped. Main thread only.
class ChordsViewController : public MainViewController {
  public:
    static constexpr const char* kIdentifier = "ChordsVC";

    // deps.fretboard is the hub's main fretboard; it outlives the screen.
    explicit ChordsViewController(ScreenDependencies deps);
    ~ChordsViewController() override;

    // --- hooks
    void localViewLoad() override;
    void viewWillAppearLocal() override;
    void refresh() override;
    void updateChordValues() override;
    void updateDetectorText() override { updateChordDetectorText(); }
    void instrumentSelected(const std::string& name, int slot) override;

    // --- the picker
    const ChordPicker& picker() const { return picker_; }
    void processSelectRow(int row, int component);
    // Selects a fingering row, wrapping at both ends, and posts "ChordSelected".
    void playSelection(int row, int component);
    // A tap on the selection band plays the current fingering again.
    void reselectRow();
    // Posts "UpdateChordValues".
    void initiateUpdate();
    // Posts "ChordSelected" with the fingering of the selected row.
    void notifyOfUpdate();
    const std::vector<ChordDiagram>& pickerScaleChords() const { return diagrams_; }
    const ChordDiagram* pickerChordView(int row) const;
    // A row past the end gives the first fingering; nothing when there are none.
    std::optional<Chord> chordValueArrayForRow(int row) const;
    const std::vector<Chord>& currentChordArray() const;

    // --- buttons
    void upButtonPushed();
    void downButtonPushed();
    void homeButtonPushed();
    void majorButtonPushed();
    void minorButtonPushed();
    void playChordButtonPushed();
    void toggleNoteDetectionMode();
    void togglechordTransposerAndToneButton();

    // --- chords
    // "ChordSelected": its object the fingering (std::optional<Chord>).
    void newChordSelected(const Notification& note) override;
    void newChordSelected(const std::optional<Chord>& fingering);
    void playCurrentChordValues();
    void setupChordDetection();
    void updateChordDetectorText();
    void setChordDetectorText(const std::string& text) override;
    // The chord's notes for the key and type (the key raised by the capo when transposed).
    void setChordNoteText();
    void updateTransposerStatus();
    // The fretboard's capo moved.
    void updateAfterCapoMove(int fret) override;
    const std::string& detectedChordKey() const { return detectedKey_; }
    const std::string& detectedChordType() const { return detectedType_; }

    ChordsScreenState chordsState() const;

  private:
    void rebuildPickerLists();
    void applyChordValues(std::shared_ptr<const std::vector<Chord>> chords);
    void applyDisplayMode();
    void showKeyNotes();
    void showFingering(const Chord& chord);
    void selectPickerKey(const std::string& key);
    void chooseChordType(const std::string& type);
    const ChordRecogniser& recogniser();
    int capo();
    ScreenFretboard& board() { return *fretboard(); }

    std::unique_ptr<KeyTheory> keyTheory_;
    std::unique_ptr<ChordRecogniser> recogniser_;
    int recogniserStrings_ = 0;  // the string count its chord types were chosen for
    int recogniserGeneration_ = -1;  // the user types it was built with
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    ChordPicker picker_;
    std::shared_ptr<const std::vector<Chord>> chords_;
    std::vector<ChordDiagram> diagrams_;
    std::string detectorText_;
    std::string chordNoteText_;
    std::string detectedKey_;
    std::string detectedType_;
    bool transposerEnabled_ = false;
    bool notesButtonEnabled_ = true;
    unsigned generation_ = 0;
    bool searching_ = false;
};

}  // namespace doveded
