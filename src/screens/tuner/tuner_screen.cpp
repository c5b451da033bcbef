/*
 * Exposes a FreqViewController to a Qt view as properties and signals. The controller is created
 * on the first attach and reused afterwards; a count of attached views makes the first attach
 * start the tuner and the last detach stop it. Face changes and readings emit changed(), plot
 * redraws emit plotChanged(), and each getter reads straight from the controller's face or plot,
 * falling back to the face's starting look before any controller exists. The instrument is looked
 * up in the hub's catalogue whenever the tuner starts again, with a default TunerInstrument when
 * none is found.
 */
#include "screens/tuner/tuner_screen.h"

#include <QPointer>

#include "screens/tuner/freq_view_controller.h"
#include "store/doveded_shared_data.h"
#include "tuner/tuner_instrument.h"

namespace doveded {

namespace {

QString light(const std::string& image) {
    // Goes by the image name's ending: "downLedRed" gives "red", "upLedOff" gives "off".
    if (image.ends_with("Red")) return QStringLiteral("red");
    if (image.ends_with("Green")) return QStringLiteral("green");
    return QStringLiteral("off");
}

QVariantList scaled(const std::vector<FrequencyPlot::Point>& points, double w, double h) {
    QVariantList out;
    out.reserve(static_cast<qsizetype>(points.size()));
    // Points become fractions of the plot's size: the centre of a 200 × 200 plot, (100, 100),
    // becomes (0.5, 0.5).
    for (const auto& p : points) out.append(QPointF(p.x / w, p.y / h));
    return out;
}

}  // namespace

TunerScreen::TunerScreen(DovededSharedData& hub, std::function<AudioController&()> audio,
                         QObject* parent)
    : QObject(parent), hub_(hub), audio_(std::move(audio)) {}

TunerScreen::~TunerScreen() {
    // Capture is stopped only if a view is still attached.
    if (controller_ && views_ > 0) controller_->viewWillDisappear();
}

void TunerScreen::ensureController() {
    auto instrument = tunerInstrumentFor(hub_.instrumentCatalogue()).value_or(TunerInstrument{});
    if (controller_) {
        // An existing controller takes the new instrument: the face follows at once, the
        // detector's range at the next showing.
        controller_->setInstrument(std::move(instrument));
        return;
    }
    // The reference callback holds this raw pointer, so the hub must outlive the controller.
    DovededSharedData* hub = &hub_;
    controller_ = std::make_unique<FreqViewController>(
        FreqViewController::Services{audio_(), hub_.queueMain(), hub_.queueHigh(),
                                     hub_.notifications(),
                                     [hub] { return hub->settings().referenceFrequency(); }},
        std::move(instrument));
    // The hooks can fire from posted main-queue work; the QPointer turns them into no-ops once
    // this screen is destroyed.
    QPointer<TunerScreen> self(this);
    controller_->meter().setChangedHook([self] {
        if (self) emit self->changed();
    });
    controller_->setReadingHook([self](const TunerReading&) {
        if (self) emit self->changed();
    });
    controller_->frequencyPlot().setRedrawHook([self] {
        if (self) emit self->plotChanged();
    });
}

void TunerScreen::attach() {
    // The count goes up even when returning, so each attach needs a matching detach.
    if (views_++ > 0) return;
    ensureController();
    // The plot gets the default size, since no width is passed.
    controller_->viewWillAppear();
    emit activeChanged();
    emit changed();
    emit plotChanged();
}

void TunerScreen::detach() {
    // Extra detaches are ignored, so the count never drops below zero.
    if (views_ == 0) return;
    if (--views_ > 0) return;
    controller_->viewWillDisappear();
    emit activeChanged();
    emit changed();
}

void TunerScreen::plotTapped() {
    if (!controller_) return;
    controller_->frequencyPlot().tapped();
    // Emitted at once, because the plot's own redraw is only posted for later.
    emit plotChanged();
}

QString TunerScreen::noteLabel() const {
    // Before the first showing the face reads as it starts.
    return controller_ ? QString::fromStdString(controller_->meter().noteLabel())
                       : QStringLiteral("TUNE");
}

QString TunerScreen::octaveLabel() const {
    return controller_ ? QString::fromStdString(controller_->meter().octaveLabel()) : QString();
}

QString TunerScreen::stringLabel() const {
    return controller_ ? QString::fromStdString(controller_->meter().stringLabel()) : QString();
}

QString TunerScreen::freqLabel() const {
    return controller_ ? QString::fromStdString(controller_->meter().freqLabel()) : QString();
}

QString TunerScreen::referenceLabel() const {
    if (controller_) return QString::fromStdString(controller_->meter().referenceLabel());
    // Before a controller exists, the stored setting is formatted the same way the face formats
    // it.
    return QString::asprintf("%3.1f Hz", static_cast<double>(hub_.settings().referenceFrequency()));
}

QString TunerScreen::instrumentName() const {
    return controller_ ? QString::fromStdString(controller_->instrument().name) : QString();
}

QString TunerScreen::inputStatus() const {
    return controller_ ? QString::fromStdString(controller_->inputStatusText()) : QString();
}

double TunerScreen::needleAngle() const {
    // −45° matches the needle of a freshly built face.
    return controller_ ? controller_->meter().needleAngle() : -45.0;
}

bool TunerScreen::needleVisible() const {
    return controller_ ? controller_->meter().needleVisible() : true;
}

bool TunerScreen::lightsVisible() const {
    return controller_ ? controller_->meter().lightsVisible() : false;
}

QString TunerScreen::upLight() const {
    return controller_ ? light(controller_->meter().upImage()) : QStringLiteral("off");
}

QString TunerScreen::downLight() const {
    return controller_ ? light(controller_->meter().downImage()) : QStringLiteral("off");
}

bool TunerScreen::plotOn() const {
    // False with no controller; otherwise true unless a tap has switched the figure off.
    return controller_ && !controller_->frequencyPlot().showfrequencyOnPlot();
}

QVariantList TunerScreen::redCurve() const {
    if (!controller_) return {};
    auto& plot = controller_->frequencyPlot();
    return scaled(plot.redCurve(), plot.width(), plot.height());
}

QVariantList TunerScreen::greenCurve() const {
    if (!controller_) return {};
    auto& plot = controller_->frequencyPlot();
    return scaled(plot.greenCurve(), plot.width(), plot.height());
}

}  // namespace doveded
