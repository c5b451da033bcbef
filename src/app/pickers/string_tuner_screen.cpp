/*
 * Wraps a StringTunerModel for one instrument slot so QML can raise, lower, play and reset
 * strings, choose, save and delete named tunings, and finish with OK or Cancel. reload() rebuilds
 * the model from the hub's current instrument for the slot and rereads the tunings from the user
 * library. Each action does nothing while no model exists. The model reports completion through
 * the private Forwarder, which re-emits it as this screen's tuneComplete. closed_ latches after
 * ok() or cancel() so neither runs twice, and it blocks chooseTuning and saveTuning until
 * reload().
 */
#include "app/pickers/string_tuner_screen.h"

#include <QVariantMap>

#include "sound/doveded_audio_player.h"
#include "store/doveded_shared_data.h"
#include "store/user_library.h"

namespace doveded {

// Turns the model's delegate callback into this screen's tuneComplete signal. It holds a reference
// to the screen, which owns it through forwarder_.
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
    // The old model is dropped first, so if the hub has no model for this name the screen becomes
    // unavailable rather than keeping the previous instrument.
    model_.reset();
    // Reopening clears the latch so that a kept tuner accepts actions again.
    closed_ = false;
    if (InstrumentToolsModel* instrument = hub_.getInstrumentModel(name)) {
        // The lambda captures the hub pointer and the name by value rather than this, and it looks
        // the player up on every note, so with no player the note is simply skipped.
        DovededSharedData* hub = &hub_;
        model_ = std::make_unique<StringTunerModel>(*instrument, [hub, name](int note) {
            if (auto player = hub->getAudioPlayer(name)) player->playSoundByNote(note);
        });
        // forwarder_ is created in the constructor and never replaced, so this pointer stays valid
        // for as long as the screen exists.
        model_->setDelegate(forwarder_.get());
    }
    saveProblem_.clear();
    loadTunings();
    emit changed();
}

void StringTunerScreen::loadTunings() {
    tunings_.clear();
    // Without a model the list stays empty; tuningsChanged is emitted either way so that the names
    // refresh.
    if (model_) tunings_ = UserLibrary(hub_).tunings(model_->instrumentName());
    emit tuningsChanged();
}

QStringList StringTunerScreen::tuningNames() const {
    QStringList names;
    for (const auto& t : tunings_)
        names << (t.user ? tr("%1 (yours)").arg(QString::fromStdString(t.name))
                         : QString::fromStdString(t.name));
    return names;
}

// Whole offset vectors are compared with ==, so every string must match. The result is -1 when
// there is no model or when no stored tuning equals the working offsets.
int StringTunerScreen::currentTuning() const {
    if (!model_) return -1;
    const auto working = model_->workingOffsets();
    // The first of equal tunings: a built-in one before the user's copy of it.
    for (std::size_t i = 0; i < tunings_.size(); ++i)
        if (tunings_[i].offsets == working) return static_cast<int>(i);
    return -1;
}

bool StringTunerScreen::currentTuningIsUser() const {
    const int i = currentTuning();
    // The check short-circuits on -1, so the vector is never indexed with a negative value.
    return i >= 0 && tunings_[static_cast<std::size_t>(i)].user;
}

void StringTunerScreen::chooseTuning(int index) {
    if (!model_ || closed_ || index < 0 || index >= static_cast<int>(tunings_.size())) return;
    model_->applyOffsets(tunings_[static_cast<std::size_t>(index)].offsets);
    emit changed();
}

bool StringTunerScreen::saveTuning(const QString& name) {
    if (!model_ || closed_) return false;
    const auto problem = UserLibrary(hub_).saveTuning(model_->instrumentName(), name.toStdString(),
                                                      model_->workingOffsets());
    // The reason is kept for saveProblem. A good save clears it and reloads the list so the new
    // name appears.
    saveProblem_ = problem ? QString::fromStdString(*problem) : QString();
    if (!problem) loadTunings();
    emit changed();
    return !problem;
}

void StringTunerScreen::deleteTuning(int index) {
    if (!model_ || index < 0 || index >= static_cast<int>(tunings_.size())) return;
    const auto& t = tunings_[static_cast<std::size_t>(index)];
    // Built-in tunings are ignored without a message; only the user's entries reach the library.
    if (!t.user) return;
    UserLibrary(hub_).deleteTuning(t.instrument, t.name);
    loadTunings();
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
    // The latch is set before the model is told, so an ok or cancel that arrives again from a
    // tuneComplete handler returns at once.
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
    // Rows follow the model's rowOrder, not index order. The number counts from the other end:
    // with six strings, index 0 is number 6 and index 5 is number 1.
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
