#include "screens/canvas/fretboard_canvas_view_controller.h"

#include <algorithm>
#include <any>

#include "fretboard/fretboard_view.h"
#include "platform/notification_names.h"
#include "store/doveded_shared_data.h"

namespace doveded {

namespace {

// The board's light marks without the guitar: the real board has them; a board that lacks
// them only follows through its ScreenFretboard marks.
FretboardMarks* boardMarks(ScreenFretboard* view) {
    return dynamic_cast<FretboardMarks*>(view);
}

int clampSpeed(int speed) {
    return std::clamp(speed, FretboardCanvasViewController::kMinSpeed,
                      FretboardCanvasViewController::kMaxSpeed);
}

}  // namespace

FretboardCanvasViewController::FretboardCanvasViewController(
    ScreenDependencies deps, FretboardCanvasModel::RandomSource random)
    : MainViewController(deps), model_(hub(), hub().fretlight(), std::move(random)) {
    model_.setOnButtonStatesChanged([this] { changed(); });
}

FretboardCanvasViewController::~FretboardCanvasViewController() {
    // The model's timers go with it; the board must not keep drawing for it, and the view
    // hears nothing more from a screen on its way out.
    model_.setOnButtonStatesChanged({});
    model_.stop();
    model_.setFretboardMarks(nullptr);
}

// --- life cycle

void FretboardCanvasViewController::localViewLoad() {
    MainViewController::localViewLoad();
    if (fretboard()) {
        currentFretboardClearMode_ = fretboard()->clearFretboardMode();
        // The labels the board shows wherever notes appear: the current key's spelling.
        fretboard()->updateFretboardButtonText();
    }
    changed();
}

void FretboardCanvasViewController::viewWillAppearLocal() {
    hub().notifications().addObserver(this, kStringButtonTouched, [this](const Notification& n) {
        if (const auto* button = std::any_cast<StringButton>(&n.object))
            stringButtonTouched(button->string, button->fret);
    });
    hub().notifications().addObserver(this, kUpdateBluetoothStatus, [this](const Notification& n) {
        const auto* status = std::any_cast<std::string>(&n.object);
        if (status && *status == bluetooth_status::kConnected) guitarConnected();
    });
    hub().setContext(contextName());
    // Whatever the last screen lit goes; the canvas starts dark.
    model_.enter();
    if (ScreenFretboard* board = fretboard()) {
        model_.setFretboardMarks(boardMarks(board));
        takeCapoOff();
        board->setCanvasMode(true);
        board->setupNoteSelectionMode(false);
        // The base has just set the display mode of the show-notes setting: that is the one the
        // next screen expects back.
        currentFretboardClearMode_ = board->clearFretboardMode();
        board->setClearFretboardMode(kCanvasClearMode);
    }
    active_ = true;
    // Refreshes, which draws the (dark) picture on the board.
    MainViewController::viewWillAppearLocal();
}

void FretboardCanvasViewController::viewWillDisappearLocal() {
    active_ = false;
    model_.leave();
    model_.setFretboardMarks(nullptr);
    if (ScreenFretboard* board = fretboard()) {
        board->setClearFretboardMode(currentFretboardClearMode_);
        board->updateFretboardButtonText();
        board->setupNoteSelectionMode(false);
        board->setCanvasMode(false);
    }
    changed();
}

void FretboardCanvasViewController::showOrHideNotes(ScreenFretboard& view) {
    if (!active_ || &view != fretboard()) return;
    // A display-mode switch from the toolbar or the menu comes here after changing the mode
    // and clearing the board: the canvas stays blank and shows the guitar's picture again.
    if (view.clearFretboardMode() != kCanvasClearMode) view.setClearFretboardMode(kCanvasClearMode);
    paintBoardFromGuitar(view);
}

void FretboardCanvasViewController::paintBoardFromGuitar(ScreenFretboard& view) {
    FretboardMarks* marks = boardMarks(&view);
    if (marks)
        marks->clearMarks();
    else
        view.clearNotes();
    FretLight& guitar = hub().fretlight();
    for (int s = 0; s < kGuitarStrings; ++s) {
        for (int f = 0; f < kGuitarFrets; ++f) {
            // A flashing root may be in its dark phase: the light state says what it is.
            if (guitar.lightState(s, f) == 3)
                view.setFretButtonState(3, s, f);
            else if (guitar.isLit(s, f) && marks)
                marks->setFretButtonState(s, f, true);
            else if (guitar.isLit(s, f))
                view.setFretButtonState(1, s, f);
        }
    }
}

void FretboardCanvasViewController::guitarConnected() {
    if (!active_) return;
    // A guitar that connects while the canvas is in front shows its greeting over whatever
    // it showed before: the whole picture goes to it again, after the greeting.
    FretLight& guitar = hub().fretlight();
    for (int bank = 0; bank < 3; ++bank) guitar.queueFretLightData(guitar.frame(bank));
}

void FretboardCanvasViewController::clearBoardMarks() {
    if (FretboardMarks* marks = boardMarks(fretboard()))
        marks->clearMarks();
    else if (fretboard())
        fretboard()->clearNotes();
}

// --- touches

void FretboardCanvasViewController::stringButtonTouched(int string, int fret) {
    // The guitar has no light beyond its six strings and 22 frets: what cannot be shown there
    // is not painted here either, so that both show one picture.
    if (!active_ || string < 0 || string >= kGuitarStrings || fret < 0 || fret >= kGuitarFrets)
        return;
    model_.touch(string, fret);
    FretLight& guitar = hub().fretlight();
    const bool lit = guitar.lightState(string, fret) == 3 || guitar.isLit(string, fret);
    // The board shows a painted root in the root's colour.
    if (fretboard()) fretboard()->setFretButtonState(lit ? model_.onLEDState() : 0, string, fret);
    changed();
}

// --- buttons

void FretboardCanvasViewController::lifeButtonPushed() {
    // A game starting takes over the whole board; one stopped leaves it dark, as the guitar.
    clearBoardMarks();
    model_.lifeButtonPushed();
    changed();
}

void FretboardCanvasViewController::sineButtonPushed() {
    model_.sineButtonPushed();
    changed();
}

void FretboardCanvasViewController::sineInverseButtonPushed() {
    model_.sineInverseButtonPushed();
    changed();
}

void FretboardCanvasViewController::sendTextButtonPushed(const std::string& text) {
    model_.sendTextButtonPushed(text);
    changed();
}

void FretboardCanvasViewController::scrollTextButtonPushed(const std::string& text) {
    model_.scrollTextButtonPushed(text);
    changed();
}

void FretboardCanvasViewController::flashButtonPushed() {
    model_.flashButtonPushed();
    changed();
}

void FretboardCanvasViewController::stopScrolling() {
    model_.stop();
    changed();
}

void FretboardCanvasViewController::refreshButtonPushed() {
    model_.refresh();
    changed();
}

// --- sliders

void FretboardCanvasViewController::setWaveSpeed(int speed) {
    model_.setWaveSpeed(static_cast<std::int16_t>(clampSpeed(speed)));
    changed();
}

void FretboardCanvasViewController::setScrollSpeed(int speed) {
    model_.setScrollSpeed(static_cast<std::int16_t>(clampSpeed(speed)));
    changed();
}

void FretboardCanvasViewController::setLifeSpeed(int speed) {
    model_.setLifeSpeed(clampSpeed(speed));
    changed();
}

CanvasScreenState FretboardCanvasViewController::canvasState() const {
    CanvasScreenState s;
    s.lifeHighlighted = model_.lifeIsRunning();
    s.sineHighlighted = model_.sineRunning();
    s.sineInverseHighlighted = model_.sineInverseRunning();
    s.scrollHighlighted = model_.textScrolling();
    s.flashHighlighted = model_.onLEDState() == 3;
    s.waveSpeed = model_.waveSpeed();
    s.scrollSpeed = model_.scrollSpeed();
    s.lifeSpeed = model_.lifeSpeed();
    s.waveSpeedText = FretboardCanvasModel::speedText(s.waveSpeed);
    s.scrollSpeedText = FretboardCanvasModel::speedText(s.scrollSpeed);
    s.lifeSpeedText = FretboardCanvasModel::speedText(s.lifeSpeed);
    return s;
}

}  // namespace doveded
