/*
 * Exposes the metronome screen to QML on top of MetronomeViewController. The constructor turns
 * each controller change into the changed signal. Swing changes also raise swingSerial_ and emit
 * swingChanged. appear and disappear use shown_ so that each drives the controller's view
 * lifecycle only once per showing. The getters turn controller data into Qt types, and swing
 * positions are mapped onto a 0 … 1 track.
 */
#include "screens/metronome/metronome_screen.h"

#include <QColor>
#include <QVariantMap>

#include "store/doveded_shared_data.h"

namespace doveded {

namespace {

QColor toColor(const LightColour& c) {
    return QColor::fromRgbF(c.red, c.green, c.blue, c.alpha);
}

// Maps a swing position to 0 at SwingLight::kLeft and 1 at SwingLight::kRight; a position outside
// that span falls outside 0 … 1.
double across(double x) {
    return (x - SwingLight::kLeft) / (SwingLight::kRight - SwingLight::kLeft);
}

}  // namespace

MetronomeScreen::MetronomeScreen(DovededSharedData& hub, QObject* parent) : QObject(parent) {
    controller_ = std::make_unique<MetronomeViewController>(hub, this);
    controller_->setChangeHandler([this](MetronomeViewController::Change c) {
        if (c == MetronomeViewController::Change::Swing) {
            // Raised before the signal, so a view that reads swingSerial on swingChanged sees a
            // new number and restarts even when the ends are unchanged.
            ++swingSerial_;
            emit swingChanged();
        }
        emit changed();
    });
}

MetronomeScreen::~MetronomeScreen() {
    // The presets are saved as the view goes; the owner is told nothing any more.
    controller_->setDelegate(nullptr);
    // Cleared so that no change reported during or after teardown reaches this object's signals.
    controller_->setChangeHandler({});
    // Only a shown view is taken down, so the controller's appear and disappear calls stay paired.
    if (shown_) controller_->viewWillDisappear();
}

void MetronomeScreen::appear() {
    if (shown_) return;
    shown_ = true;
    controller_->viewWillAppear();
    emit changed();
    emit swingChanged();
}

void MetronomeScreen::disappear() {
    if (!shown_) return;
    shown_ = false;
    // The view is already going: its owner needs no request to minimise it.
    controller_->setDelegate(nullptr);
    controller_->viewWillDisappear();
    // Restored so the close and minimise buttons reach the owner again after a later appear.
    controller_->setDelegate(this);
}

void MetronomeScreen::holdTempo(int direction, bool began) {
    const auto state = began ? GestureState::Began : GestureState::Ended;
    // Any positive direction holds plus; zero or a negative direction holds minus.
    if (direction > 0)
        controller_->longPressPlus(state);
    else
        controller_->longPressMinus(state);
}

void MetronomeScreen::answerPrompt(bool ok, const QString& text) {
    controller_->answerPrompt(ok, text.toStdString());
}

QVariantList MetronomeScreen::lights() const {
    QVariantList out;
    for (const auto& l : controller_->tickView().lights()) {
        QVariantMap m;
        m["number"] = QString::fromStdString(l.text());
        m["status"] = l.status;
        m["lit"] = l.lit;
        m["colour"] = toColor(l.colour());
        m["onColour"] = toColor(l.onColour());
        out.append(m);
    }
    return out;
}

QStringList MetronomeScreen::presetNames() const {
    QStringList out;
    for (const auto& n : controller_->presetNameArray()) out.append(QString::fromStdString(n));
    return out;
}

QString MetronomeScreen::promptTitle() const {
    const auto& p = controller_->prompt();
    return p ? QString::fromStdString(p->title) : QString();
}

QString MetronomeScreen::promptMessage() const {
    const auto& p = controller_->prompt();
    return p ? QString::fromStdString(p->message) : QString();
}

QString MetronomeScreen::promptText() const {
    const auto& p = controller_->prompt();
    return p ? QString::fromStdString(p->text) : QString();
}

double MetronomeScreen::swingFrom() const {
    const auto& s = controller_->swingLight();
    // While a swing runs, it starts from the controller's from; at rest both ends are the current
    // x, so the view shows no motion.
    return across(s.swinging ? s.from : s.x);
}

double MetronomeScreen::swingTo() const {
    return across(controller_->swingLight().x);
}

}  // namespace doveded
