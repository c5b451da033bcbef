#pragma once

// The instrument chooser for QML.
//
// Wiring (one chooser per opening; reload() reopens a kept one on the slot's current
// instrument):
//   auto* chooser = new InstrumentChooserScreen(hub, slot, parent);  // slot 1 main, 2 second
//   QObject::connect(chooser, &InstrumentChooserScreen::instrumentSelected,
//                    [&screen](const QString& name, int slot) {
//                        screen.instrumentSelected(name.toStdString(), slot);  //
//                        MainViewController
//                    });
//   QObject::connect(chooser, &InstrumentChooserScreen::instrumentSelectionCancelled,
//                    [&screen] { screen.instrumentSelectionCancelled(); });
//   QObject::connect(chooser, &InstrumentChooserScreen::closed, popover, &QQuickPopup::close);
// and in QML: InstrumentChooserView { model: chooser } (in a Popover or a Window; the view is
// sized by its implicit size). OK has already written the instrument's record and handed its
// reverb and distortion to its note player when instrumentSelected is emitted; making the
// instrument current is the receiver's work.

#include <QObject>
#include <QString>
#include <memory>

#include "choosers/instrument_selection_model.h"

namespace doveded {

class DovededSharedData;

class InstrumentChooserScreen : public QObject {
    Q_OBJECT
    Q_PROPERTY(int slot READ slot CONSTANT)
    Q_PROPERTY(bool hasInstrument READ hasInstrument NOTIFY changed)
    Q_PROPERTY(QString instrument READ instrument NOTIFY changed)
    Q_PROPERTY(QString displayName READ displayName NOTIFY changed)
    Q_PROPERTY(QString icon READ icon NOTIFY changed)
    Q_PROPERTY(int position READ position NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(bool pianoSound READ pianoSound NOTIFY changed)
    Q_PROPERTY(bool pianoSoundEnabled READ pianoSoundEnabled NOTIFY changed)
    Q_PROPERTY(double reverb READ reverb WRITE setReverb NOTIFY changed)
    Q_PROPERTY(double distortion READ distortion WRITE setDistortion NOTIFY changed)
    Q_PROPERTY(QString fretWidthText READ fretWidthText NOTIFY changed)
    Q_PROPERTY(QString fretWidthLabel READ fretWidthLabel NOTIFY changed)
    Q_PROPERTY(bool canDecreaseFretWidth READ canDecreaseFretWidth NOTIFY changed)
    Q_PROPERTY(bool canIncreaseFretWidth READ canIncreaseFretWidth NOTIFY changed)
    Q_PROPERTY(QString material READ material NOTIFY changed)
    Q_PROPERTY(QString materialTitle READ materialTitle NOTIFY changed)
    Q_PROPERTY(QString materialIcon READ materialIcon NOTIFY changed)
    Q_PROPERTY(bool materialEnabled READ materialEnabled NOTIFY changed)

  public:
    InstrumentChooserScreen(DovededSharedData& hub, int slot, QObject* parent = nullptr);
    ~InstrumentChooserScreen() override;

    // Opens again on the slot's current instrument, with the catalogue as it is now.
    Q_INVOKABLE void reload();
    Q_INVOKABLE void nextInstrument();
    Q_INVOKABLE void previousInstrument();
    Q_INVOKABLE void togglePianoSound();
    Q_INVOKABLE void decreaseFretWidth();
    Q_INVOKABLE void increaseFretWidth();
    Q_INVOKABLE void nextMaterial();
    Q_INVOKABLE void previousMaterial();
    Q_INVOKABLE void ok();
    Q_INVOKABLE void cancel();

    int slot() const { return slot_; }
    bool hasInstrument() const { return model_->hasInstrument(); }
    QString instrument() const;
    QString displayName() const;
    QString icon() const;
    int position() const { return static_cast<int>(model_->position()); }
    int count() const { return static_cast<int>(model_->count()); }
    bool pianoSound() const { return model_->pianoSound(); }
    bool pianoSoundEnabled() const { return model_->pianoSoundEnabled(); }
    double reverb() const { return model_->reverb(); }
    void setReverb(double amount);
    double distortion() const { return model_->distortion(); }
    void setDistortion(double amount);
    QString fretWidthText() const;
    QString fretWidthLabel() const;
    bool canDecreaseFretWidth() const { return model_->canDecreaseFretWidth(); }
    bool canIncreaseFretWidth() const { return model_->canIncreaseFretWidth(); }
    QString material() const;
    QString materialTitle() const;
    QString materialIcon() const;
    bool materialEnabled() const { return model_->materialEnabled(); }

    InstrumentSelectionModel& model() { return *model_; }

  signals:
    void changed();
    void instrumentSelected(const QString& name, int slot);
    void instrumentSelectionCancelled();
    void closed();

  private:
    class Forwarder;

    DovededSharedData& hub_;
    const int slot_;
    std::unique_ptr<Forwarder> forwarder_;
    std::unique_ptr<InstrumentSelectionModel> model_;
};

}  // namespace doveded
