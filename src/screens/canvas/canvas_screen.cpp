/*
 * Adapts the canvas presenter to QML. The constructor sets a change listener on the presenter and
 * pulls its state once. Each later change brings the drawn board up to date, copies the
 * presenter's CanvasScreenState into state_ and emits screenChanged. Every action goes to the
 * presenter through live(), which yields null once the presenter's lifetime token has expired, so
 * the buttons go quiet instead of reaching a presenter that is gone. The text field's content
 * lives here and is handed to the send and scroll actions.
 */
#include "screens/canvas/canvas_screen.h"

#include "app/screen_registration.h"
#include "fretboard/fretboard_view.h"
#include "fretboard/hub_fretboards.h"
#include "fretboard_qt/fretboard_adapter.h"
#include "store/doveded_shared_data.h"
#include "ui/app_frame.h"

namespace doveded {

namespace {

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

}  // namespace

CanvasScreen::CanvasScreen(FretboardCanvasViewController& presenter, ScreenContext& context,
                           QObject* parent)
    : QObject(parent),
      board_(hubFretboardView(context.hub)),
      adapter_(context.board),
      controller_(&presenter),
      presenterAlive_(presenter.lifetime()) {
    // The listener captures this, so the destructor must remove it while the presenter still
    // exists.
    controller_->setChangeListener([this] { presenterChanged(); });
    // Calling it at once fills state_ before QML reads any property.
    presenterChanged();
}

CanvasScreen::~CanvasScreen() {
    // Once presenterAlive_ has expired, controller_ points at a destroyed presenter, so the
    // listener is cleared only while it still lives.
    if (controller_ && !presenterAlive_.expired()) controller_->setChangeListener(nullptr);
}

void CanvasScreen::presenterChanged() {
    // Settings such as the playing hand reach the board without a report of their own.
    if (!(board_.geometry() == adapter_.geometry())) adapter_.refresh();
    // After the presenter goes, state_ keeps its last copy, so the glow and speeds stay as they
    // were last shown.
    if (live()) state_ = live()->canvasState();
    emit screenChanged();
}

QObject* CanvasScreen::fretboard() const {
    return &adapter_;
}

bool CanvasScreen::pianoMode() const {
    return board_.pianoMode();
}

QString CanvasScreen::lifeTitle() const {
    // The titles come from a default-constructed CanvasScreenState, so they are fixed text that
    // needs no presenter, which matches their CONSTANT properties.
    return q(CanvasScreenState{}.lifeTitle);
}

QString CanvasScreen::waveTitle() const {
    return q(CanvasScreenState{}.waveTitle);
}

QString CanvasScreen::textTitle() const {
    return q(CanvasScreenState{}.textTitle);
}

QString CanvasScreen::flashTitle() const {
    return q(CanvasScreenState{}.flashTitle);
}

QString CanvasScreen::controlTitle() const {
    return q(CanvasScreenState{}.controlTitle);
}

void CanvasScreen::setText(const QString& text) {
    // An unchanged value returns early, so writing back the same text emits no textChanged.
    if (text == text_) return;
    text_ = text;
    emit textChanged();
}

// --- actions

void CanvasScreen::life() {
    if (live()) live()->lifeButtonPushed();
}

void CanvasScreen::wave() {
    if (live()) live()->sineButtonPushed();
}

void CanvasScreen::inverseWave() {
    if (live()) live()->sineInverseButtonPushed();
}

void CanvasScreen::sendText() {
    if (live()) live()->sendTextButtonPushed(text_.toStdString());
}

void CanvasScreen::scrollText() {
    if (live()) live()->scrollTextButtonPushed(text_.toStdString());
}

void CanvasScreen::flash() {
    if (live()) live()->flashButtonPushed();
}

void CanvasScreen::stop() {
    if (live()) live()->stopScrolling();
}

void CanvasScreen::refresh() {
    if (live()) live()->refreshButtonPushed();
}

void CanvasScreen::setWaveSpeed(int speed) {
    // The presenter clamps the value to kMinSpeed…kMaxSpeed, so 25 becomes 20 and 0 becomes 1.
    if (live()) live()->setWaveSpeed(speed);
}

void CanvasScreen::setScrollSpeed(int speed) {
    if (live()) live()->setScrollSpeed(speed);
}

void CanvasScreen::setLifeSpeed(int speed) {
    if (live()) live()->setLifeSpeed(speed);
}

void registerCanvasScreen(ScreenRegistry& registry) {
    auto screen = screenRegistration<FretboardCanvasViewController, CanvasScreen>(
        "Canvas", QStringLiteral("Canvas"), QStringLiteral("CanvasView.qml"),
        QStringLiteral("canvas"));
    registry.add(std::move(screen));
}

}  // namespace doveded
