#pragma once

// The string tuner for QML: retunes the strings of one slot's instrument.
//
// Wiring (one tuner per opening; reload() reopens a kept one on the slot's current
// instrument and its tuning as it is now):
//   auto* tuner = new StringTunerScreen(hub, slot, parent);  // slot 1 main, 2 second
//   QObject::connect(tuner, &StringTunerScreen::tuneComplete, [&screen, &view](bool modified) {
//       screen.tuneComplete(view, modified);  // MainViewController, the slot's ScreenFretboard
//   });
//   QObject::connect(tuner, &StringTunerScreen::closed, popover, &QQuickPopup::close);
// and in QML: StringTunerView { model: tuner }. When tuneComplete is emitted the twelve offsets
// are in the instrument's model already; saving them ("AlternateTuning") and the hub's
// alternate-tuning flag are the receiver's work. Cancel leaves the tuning as it was.
// Each step sounds the string's new note through the instrument's note player.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>

#include "choosers/string_tuner_model.h"
#include "instrument/named_tunings.h"

namespace doveded {

class DovededSharedData;

class StringTunerScreen : public QObject {
    Q_OBJECT
    Q_PROPERTY(int slot READ slot CONSTANT)
    Q_PROPERTY(bool available READ available NOTIFY changed)
    Q_PROPERTY(QString instrument READ instrument NOTIFY changed)
    // One map per string, top row first (string index 0 is the bottom row):
    // {string, number, note, lowerText, raiseText, canLower, canRaise}.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    // More than six strings: the rows sit closer.
    Q_PROPERTY(bool compact READ compact NOTIFY changed)
    Q_PROPERTY(bool modified READ modified NOTIFY changed)
    // The instrument's named tunings, built-in then the user's ("… (yours)"), and the one the
    // working offsets match (-1 for none).
    Q_PROPERTY(QStringList tuningNames READ tuningNames NOTIFY tuningsChanged)
    Q_PROPERTY(int currentTuning READ currentTuning NOTIFY changed)
    Q_PROPERTY(bool currentTuningIsUser READ currentTuningIsUser NOTIFY changed)
    // Why the last save was refused, "" after a good one.
    Q_PROPERTY(QString saveProblem READ saveProblem NOTIFY changed)

  public:
    StringTunerScreen(DovededSharedData& hub, int slot, QObject* parent = nullptr);
    ~StringTunerScreen() override;

    Q_INVOKABLE void reload();
    Q_INVOKABLE void lower(int string);
    Q_INVOKABLE void raise(int string);
    Q_INVOKABLE void play(int string);
    Q_INVOKABLE void reset();
    // Takes the named tuning's offsets as the working ones.
    Q_INVOKABLE void chooseTuning(int index);
    // Saves the working offsets as the user's tuning of that name; false when refused.
    Q_INVOKABLE bool saveTuning(const QString& name);
    // Deletes the user's tuning at the index (built-in ones stay).
    Q_INVOKABLE void deleteTuning(int index);
    Q_INVOKABLE void ok();
    Q_INVOKABLE void cancel();

    int slot() const { return slot_; }
    // False when the slot's instrument has no model (an empty catalogue).
    bool available() const { return model_ != nullptr; }
    QString instrument() const;
    QVariantList rows() const;
    bool compact() const { return model_ && model_->numberOfStrings() > 6; }
    bool modified() const { return model_ && model_->modified(); }
    QStringList tuningNames() const;
    int currentTuning() const;
    bool currentTuningIsUser() const;
    QString saveProblem() const { return saveProblem_; }

    StringTunerModel* model() { return model_.get(); }

  signals:
    void changed();
    void tuneComplete(bool modified);
    void closed();
    void tuningsChanged();

  private:
    class Forwarder;

    DovededSharedData& hub_;
    const int slot_;
    std::unique_ptr<Forwarder> forwarder_;
    std::unique_ptr<StringTunerModel> model_;
    bool closed_ = false;
    std::vector<NamedTuning> tunings_;
    QString saveProblem_;
    void loadTunings();
};

}  // namespace doveded
