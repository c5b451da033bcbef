#include "app/pickers/string_tuner_screen.h"

#include <QVariantMap>

#include "sound/doveded_audio_player.h"
#include "store/doveded_shared_data.h"

namespace doveded {

class StringTunerScreen::Forwarder final : public StringTunerDelegate {
  public:
    explicit Forwarder(StringTunerScreen& screen) : screen_(screen) {}
    void tuneComplete(bool modified) override { emit screen_.tuneComplete(modified); }

  private:
    StringTunerScreen& screen_;
};

StringTunerScreen::StringTunerScreen(DovededSharedData& hub, int slot, QObject* parent)
    : QObject(parent),
      hub_(hub),
      slot_(slot == 2 ? 2 : 1),
      forwarder_(std::make_unique<Forwarder>(*this)) {
    reload();
}

StringTunerScreen::~StringTunerScreen() = default;

void StringTunerScreen::reload() {
    const std::string name = slot_ == 2 ? hub_.currentInstrument2() : hub_.currentInstrument();
    model_.reset();
    closed_ = false;
    if (InstrumentToolsModel* instrument = hub_.getInstrumentModel(name)) {
        DovededSharedData* hub = &hub_;
        model_ = std::make_unique<StringTunerModel>(*instrument, [hub, name](int note) {
            if (auto player = hub->getAudioPlayer(name)) player->playSoundByNote(note);
        });
        model_->setDelegate(forwarder_.get());
    }
    emit changed();
}

void StringTunerScreen::lower(int string) {
    if (!model_) return;
    model_->lower(string);
    emit changed();
}

void StringTunerScreen::raise(int string) {
    if (!model_) return;
    model_->raise(string);
    emit changed();
}

void StringTunerScreen::play(int string) {
    if (model_) model_->play(string);
}

void StringTunerScreen::reset() {
    if (!model_) return;
    model_->reset();
    emit changed();
}

void StringTunerScreen::ok() {
    if (closed_) return;
    closed_ = true;
    if (model_) model_->ok();
    emit closed();
}

void StringTunerScreen::cancel() {
    if (closed_) return;
    closed_ = true;
    if (model_) model_->cancel();
    emit closed();
}

QString StringTunerScreen::instrument() const {
    return model_ ? QString::fromStdString(model_->instrumentName()) : QString();
}

QVariantList StringTunerScreen::rows() const {
    QVariantList out;
    if (!model_) return out;
    const int strings = model_->numberOfStrings();
    for (int i : model_->rowOrder()) {
        QVariantMap m;
        m.insert(QStringLiteral("string"), i);
        m.insert(QStringLiteral("number"), strings - i);
        m.insert(QStringLiteral("note"), QString::fromStdString(model_->noteLabel(i)));
        m.insert(QStringLiteral("lowerText"), QString::fromStdString(model_->lowerText(i)));
        m.insert(QStringLiteral("raiseText"), QString::fromStdString(model_->raiseText(i)));
        m.insert(QStringLiteral("canLower"), model_->canLower(i));
        m.insert(QStringLiteral("canRaise"), model_->canRaise(i));
        out.append(m);
    }
    return out;
}

}  // namespace doveded
