#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "fretlight/fretboard_canvas_model.h"
#include "ui/main_view_controller.h"

namespace doveded {

// What the canvas shows besides the fretboard and the toolbar: the group headings, which
// buttons glow, and the three speeds with their texts.
struct CanvasScreenState {
    std::string lifeTitle = "GAME OF LIFE";
    std::string waveTitle = "SINE WAVES";
    std::string textTitle = "TEXT FUNCTIONS";
    std::string flashTitle = "FLASH";
    std::string controlTitle = "CONTROL";
    bool lifeHighlighted = false;
    bool sineHighlighted = false;
    bool sineInverseHighlighted = false;
    bool scrollHighlighted = false;
    bool flashHighlighted = false;  // touches paint roots
    int waveSpeed = 5;
    int scrollSpeed = 5;
    int lifeSpeed = 5;
    std::string waveSpeedText;  // "5 FPS"
    std::string scrollSpeedText;
    std::string lifeSpeedText;
};

// The canvas: the fretboard as a drawing surface mirrored on the light-up guitar. Touches paint
// single positions (plain, or as roots that flash on the guitar); the game of life, a travelling
// zig-zag wave (lit, or dark on a lit guitar) and standing or scrolling text run on it, one at a
// time. The animations themselves are FretboardCanvasModel's; this presenter wires them to the
// screen's life cycle, its buttons and sliders and the board's touches.
//
// While the canvas is in front the board is blank (no key notes, no capo, taps play nothing) and
// shows exactly the guitar's picture; leaving it clears the guitar, ends every animation and
// gives the board its display mode back. Time comes only from the main queue's timers.
class FretboardCanvasViewController : public MainViewController {
  public:
    static constexpr const char* kIdentifier = "FretboardCanvasVC";
    // The guitar's lights: six strings, frets 0 to 21.
    static constexpr int kGuitarStrings = 6;
    static constexpr int kGuitarFrets = 22;
    // The speed sliders' range, in frames (steps, generations) per second.
    static constexpr int kMinSpeed = 1;
    static constexpr int kMaxSpeed = 20;
    // The board's display mode while the canvas is in front: unmarked positions blank.
    static constexpr int kCanvasClearMode = 1;

    // random: the game of life's uniform 32-bit source (a seeded engine when empty).
    explicit FretboardCanvasViewController(ScreenDependencies deps,
                                           FretboardCanvasModel::RandomSource random = {});
    ~FretboardCanvasViewController() override;

    // --- hooks
    std::string contextName() const override { return "Canvas"; }
    std::map<std::string, std::vector<std::string>> screenMenuItems() const override { return {}; }
    bool showsChord() const override { return false; }
    void localViewLoad() override;
    void viewWillAppearLocal() override;
    void viewWillDisappearLocal() override;
    // No key notes on the canvas: whatever redraws the board's notes (display mode, instrument,
    // tuning) draws the guitar's picture again.
    void showOrHideNotes(ScreenFretboard& view) override;

    // The link has (again) found a guitar.
    void guitarConnected();

    // --- touches on the board ("StringButtonTouched")
    void stringButtonTouched(int string, int fret);

    // --- buttons
    void lifeButtonPushed();
    void sineButtonPushed();
    void sineInverseButtonPushed();
    void sendTextButtonPushed(const std::string& text);
    void scrollTextButtonPushed(const std::string& text);
    void flashButtonPushed();
    void stopScrolling();
    void refreshButtonPushed();

    // --- sliders (clamped to kMinSpeed … kMaxSpeed)
    void setWaveSpeed(int speed);
    void setScrollSpeed(int speed);
    void setLifeSpeed(int speed);

    CanvasScreenState canvasState() const;
    const FretboardCanvasModel& canvas() const { return model_; }
    FretboardCanvasModel& canvas() { return model_; }
    // The board's display mode found on entry, given back on leaving.
    int currentFretboardClearMode() const { return currentFretboardClearMode_; }
    bool canvasActive() const { return active_; }

  private:
    // The board shows what the guitar's frames hold (roots in their colour).
    void paintBoardFromGuitar(ScreenFretboard& view);
    void clearBoardMarks();

    FretboardCanvasModel model_;
    int currentFretboardClearMode_ = kCanvasClearMode;
    bool active_ = false;
};

}  // namespace doveded
