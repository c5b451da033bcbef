/*
 * Adapts InstrumentSelectionModel for QML: each action forwards to the model and emits changed(),
 * and each getter converts the model's strings. reload() builds a fresh model for the slot from
 * the hub's catalogue, with a callback that applies a confirmed reverb and distortion to that
 * instrument's player, and attaches the Forwarder as delegate. The Forwarder turns the model's
 * outcome into its signal followed by closed(). ok() and cancel() emit nothing themselves.
 */
#include "app/pickers/instrument_chooser_screen.h"

#include "instrument/instrument_catalogue.h"

#include "sound/doveded_audio_player.h"
#include "store/doveded_shared_data.h"

namespace doveded {

namespace {
QString qt(const std::string& text) {
    return QString::fromStdString(text);
}
}  // namespace

// Hands the chooser's outcome on as the screen's signals, and closes it.
class InstrumentChooserScreen::Forwarder final : public InstrumentSelectionDelegate {
  public:
    explicit Forwarder(InstrumentChooserScreen& screen) : screen_(screen) {}
    void instrumentSelected(const std::string& name, int slot) override {
        emit screen_.instrumentSelected(qt(name), slot);
        // closed() comes after the outcome signal, so receivers act on the choice before the
        // popover closes.
        emit screen_.closed();
    }
    void instrumentSelectionCancelled() override {
        emit screen_.instrumentSelectionCancelled();
        emit screen_.closed();
    }

  private:
    InstrumentChooserScreen& screen_;
};

InstrumentChooserScreen::InstrumentChooserScreen(DovededSharedData& hub, int slot, QObject* parent)
    : QObject(parent),
      hub_(hub),
      slot_(slot == 2 ? 2 : 1),
      forwarder_(std::make_unique<Forwarder>(*this)) {
    reload();
}

InstrumentChooserScreen::~InstrumentChooserScreen() = default;

void InstrumentChooserScreen::reload() {
    // The callback captures the hub, not the screen, and looks the player up by name on each call;
    // a name with no player is skipped.
    DovededSharedData* hub = &hub_;
    // The confirmed sound is heard at once: the instrument's player takes it now.
    model_ = std::make_unique<InstrumentSelectionModel>(
        hub_.instrumentCatalogue(), slot_,
        [hub](const std::string& name, double reverb, double distortion) {
            if (auto player = hub->getAudioPlayer(name)) {
                player->setReverb(static_cast<float>(reverb));
                player->setDistortionWithOverall(static_cast<float>(distortion));
            }
        });
    // Each reload replaces the model, so the delegate is attached again every time.
    model_->setDelegate(forwarder_.get());
    emit changed();
}

void InstrumentChooserScreen::nextInstrument() {
    model_->nextInstrument();
    emit changed();
}

void InstrumentChooserScreen::previousInstrument() {
    model_->previousInstrument();
    emit changed();
}

void InstrumentChooserScreen::togglePianoSound() {
    model_->togglePianoSound();
    emit changed();
}

void InstrumentChooserScreen::decreaseFretWidth() {
    model_->decreaseFretWidth();
    emit changed();
}

void InstrumentChooserScreen::increaseFretWidth() {
    model_->increaseFretWidth();
    emit changed();
}

void InstrumentChooserScreen::nextMaterial() {
    model_->nextMaterial();
    emit changed();
}

void InstrumentChooserScreen::previousMaterial() {
    model_->previousMaterial();
    emit changed();
}

void InstrumentChooserScreen::ok() {
    model_->ok();
}

void InstrumentChooserScreen::cancel() {
    model_->cancel();
}

QString InstrumentChooserScreen::instrument() const {
    return qt(model_->instrumentName());
}

QString InstrumentChooserScreen::displayName() const {
    return qt(model_->displayName());
}

QString InstrumentChooserScreen::icon() const {
    return qt(model_->icon());
}

void InstrumentChooserScreen::setReverb(double amount) {
    // Writing back the same value, as a binding may, emits no changed().
    if (amount == model_->reverb()) return;
    model_->setReverb(amount);
    emit changed();
}

void InstrumentChooserScreen::setDistortion(double amount) {
    if (amount == model_->distortion()) return;
    model_->setDistortion(amount);
    emit changed();
}

QString InstrumentChooserScreen::fretWidthText() const {
    return qt(model_->fretWidthText());
}

QString InstrumentChooserScreen::fretWidthLabel() const {
    return qt(model_->fretWidthLabel());
}

QString InstrumentChooserScreen::material() const {
    return qt(model_->material());
}

QString InstrumentChooserScreen::materialTitle() const {
    // The title is looked up in the catalogue from the material name, not taken from the model.
    return qt(InstrumentCatalogue::fretboardMaterialTitle(model_->material()));
}

QString InstrumentChooserScreen::materialIcon() const {
    return qt(model_->materialIcon());
}

}  // namespace doveded
