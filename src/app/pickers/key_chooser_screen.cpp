/*
 * Adapts KeyChooserModel for QML. open() builds a new model whose key names follow the chord
 * type's mode, sets the key and chord type, and attaches the Forwarder, so the model's choice or
 * cancellation becomes keyChange() or keyChangeCancelled() followed by closed(). The constructor
 * opens on the hub's current key and chord type.
 */
#include "app/pickers/key_chooser_screen.h"

#include "store/doveded_shared_data.h"
#include "theory/spelling.h"

namespace doveded {

class KeyChooserScreen::Forwarder final : public KeyChooserDelegate {
  public:
    explicit Forwarder(KeyChooserScreen& screen) : screen_(screen) {}
    void keyChange(const std::string& keyName) override {
        emit screen_.keyChange(QString::fromStdString(keyName));
        emit screen_.closed();
    }
    void keyChangeCancelled() override {
        emit screen_.keyChangeCancelled();
        emit screen_.closed();
    }

  private:
    KeyChooserScreen& screen_;
};

KeyChooserScreen::KeyChooserScreen(DovededSharedData& hub, QObject* parent)
    : QObject(parent), hub_(hub), forwarder_(std::make_unique<Forwarder>(*this)) {
    open(QString::fromStdString(hub_.currentKey()), QString::fromStdString(hub_.chordType()));
}

KeyChooserScreen::~KeyChooserScreen() = default;

void KeyChooserScreen::open(const QString& key, const QString& chordType) {
    // The keys players write in, for the mode of the chord type shown.
    model_ = std::make_unique<KeyChooserModel>(
        writtenKeyNames(chordType.toStdString().find("Minor") != std::string::npos));
    model_->setKey(key.toStdString());
    // An empty chord type leaves the model's own default in place.
    if (!chordType.isEmpty()) model_->setChordType(chordType.toStdString());
    model_->setDelegate(forwarder_.get());
    emit changed();
}

void KeyChooserScreen::forward() {
    model_->forward();
    emit changed();
}

void KeyChooserScreen::back() {
    model_->back();
    emit changed();
}

void KeyChooserScreen::ok() {
    // The check keeps a repeated OK or cancel from reaching a model that has already finished.
    if (!model_->closed()) model_->ok();
}

void KeyChooserScreen::cancel() {
    if (!model_->closed()) model_->cancel();
}

QString KeyChooserScreen::title() const {
    return QString::fromUtf8(KeyChooserModel::kTitle.data(),
                             static_cast<qsizetype>(KeyChooserModel::kTitle.size()));
}

QString KeyChooserScreen::currentName() const {
    return QString::fromStdString(model_->currentName());
}

QString KeyChooserScreen::label() const {
    return QString::fromStdString(model_->label());
}

}  // namespace doveded
