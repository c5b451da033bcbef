#pragma once

#include <memory>
#include <string>
#include <vector>

#include "instrument/scale_layout.h"
#include "screens/scales/scale_diagram.h"
#include "screens/scales/scale_picker.h"
#include "ui/main_view_controller.h"

namespace doveded {

class KeyTheory;

// What the Scales screen shows besides the fretboard and the toolbar.
struct ScalesScreenState {
    std::string selectionTitle = "KEY AND SCALE SELECTION";
    std::string playingTitle = "SCALE PLAYING";
    std::string modeTitle = "MODE SELECTION";
    std::string nameText;       // "key scale type"
    std::string noteText;       // the scale's notes from the mode's tonic
    std::string modeText;       // "Mode: name", shown while modes are on
    std::string modeOtherText;  // the mode's ordinal name ("3rd Mode")
    bool modesOn = false;
    bool playHighlighted = false;
    bool reverseHighlighted = false;
    bool repeatHighlighted = false;
};

// The Scales screen: a key wheel, a scale-type wheel and a wheel of the scale's layouts
// (positions a hand can reach) on the current instrument; the chosen layout is shown on the
// fretboard and played up, down or back and forth, one note per tick of the hub's note interval
// or per metronome beat. With modes on, + and − move the scale to each of its modes.
//
// Layouts are computed on the main thread: on the largest instrument with every scale type they
// take well under a frame (bench/scales_bench.cpp). Main thread only.
class ScalesViewController : public MainViewController {
  public:
    static constexpr const char* kIdentifier = "ScalesVC";

    // deps.fretboard is the hub's main fretboard; it outlives the screen.
    explicit ScalesViewController(ScreenDependencies deps);
    ~ScalesViewController() override;

    // --- hooks
    std::string contextName() const override { return "Scales"; }
    std::map<std::string, std::vector<std::string>> screenMenuItems() const override { return {}; }
    bool showsChord() const override { return false; }
    bool showsScaleNotes() const override { return true; }
    void localViewLoad() override;
    void viewWillAppearLocal() override;
    void refresh() override;
    void redrawShown() override;
    void tuneComplete(ScreenFretboard& view, bool modified) override;
    void updateAfterCapoMove(int fret) override;
    // The fretboard's playback stopped (its delegate report): repeat off, buttons dark.
    void stopAllPlaying() override;

    // --- the picker
    const ScalePicker& picker() const { return picker_; }
    void processSelectRow(int row, int component);
    // Shows the layout of the selected row.
    void selectScale();
    // A tap on the layout wheel's band shows the chosen layout again.
    void reselectRow();
    const std::vector<ScaleLayout>& currentScaleArray() const { return layouts_; }
    const std::vector<ScaleDiagram>& pickerScales() const { return diagrams_; }
    // The layout of a row; nullptr past the end.
    const ScaleLayout* scaleValueArrayForRow(int row) const;
    const ScaleLayout* currentScale() const { return scaleValueArrayForRow(selectedLayout()); }
    int selectedLayout() const { return picker_.selectedRow(ScalePicker::kLayout); }

    // --- scale values
    // Key or scale type changed: back to the scale itself, everything recomputed.
    void selectedNewKey();
    void updateScaleValues();
    void updateScaleNoteText();
    int lastNoteOfScaleIndex() const { return lastNoteOfScaleIndex_; }

    // --- modes
    void showScaleModesButtonPushed();
    bool showScaleModes() const { return showScaleModes_; }
    // One mode up or down, wrapping round every mode of the scale (0 … lastNoteOfScaleIndex).
    void incrementMode();
    void decrementMode();

    // --- playing
    void playButtonPushed();
    void reversePlayButtonPushed();
    void stopButtonPushed();
    void toggleRepeat();
    // A run ended ("PlayScaleComplete"): with repeat on the other direction follows.
    void endPlayScale(bool reverse);

    ScalesScreenState scalesState() const;

  private:
    void rebuildPickerLists();
    void showModeDetail();
    void play(bool reverse);
    void showCurrentLayout();
    ScreenFretboard& board() { return *fretboard(); }

    std::unique_ptr<KeyTheory> keyTheory_;
    ScalePicker picker_;
    std::vector<ScaleLayout> layouts_;
    std::vector<ScaleDiagram> diagrams_;
    std::string nameText_;
    std::string noteText_;
    std::string modeText_;
    std::string modeOtherText_;
    int lastNoteOfScaleIndex_ = 0;
    bool showScaleModes_ = false;
    bool playHighlighted_ = false;
    bool reverseHighlighted_ = false;
};

}  // namespace doveded
