/*
 * Declares the QML-facing object that owns one MetronomeViewController and is that controller's
 * delegate. Most properties read straight through to the controller and notify on the single
 * changed signal, so any controller change refreshes them all together. The swing properties
 * notify on swingChanged, and the titles and limits are constant. Invokable methods forward user
 * actions to the controller, and the delegate callbacks become closeRequested and
 * minimiseRequested. appear is meant to be called when the view shows and disappear when it goes,
 * so that the controller observes engine notifications only while shown and saves presets on
 * leaving.
 */
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>

#include "screens/metronome/metronome_view_controller.h"

namespace doveded {

class DovededSharedData;

// The metronome window and popover for QML, over the metronome screen's logic. The engine
// belongs to the hub and keeps clicking when the view closes with "minimise".
class MetronomeScreen : public QObject, public MetronomePopoverProtocol {
    Q_OBJECT
    Q_PROPERTY(int tempo READ tempo NOTIFY changed)
    Q_PROPERTY(QString tempoName READ tempoName NOTIFY changed)
    Q_PROPERTY(QString beatsLabel READ beatsLabel NOTIFY changed)
    Q_PROPERTY(QString noteLabel READ noteLabel NOTIFY changed)
    Q_PROPERTY(QString beatLabel READ beatLabel NOTIFY changed)
    Q_PROPERTY(double beatsSlider READ beatsSlider NOTIFY changed)
    Q_PROPERTY(double noteSlider READ noteSlider NOTIFY changed)
    Q_PROPERTY(double volume READ volume NOTIFY changed)
    Q_PROPERTY(bool playing READ playing NOTIFY changed)
    Q_PROPERTY(bool stopHighlighted READ stopHighlighted NOTIFY changed)
    Q_PROPERTY(bool plusHighlighted READ plusHighlighted NOTIFY changed)
    Q_PROPERTY(bool minusHighlighted READ minusHighlighted NOTIFY changed)
    Q_PROPERTY(QVariantList lights READ lights NOTIFY changed)
    Q_PROPERTY(QStringList presetNames READ presetNames NOTIFY changed)
    Q_PROPERTY(int selectedRow READ selectedRow NOTIFY changed)
    Q_PROPERTY(bool promptVisible READ promptVisible NOTIFY changed)
    Q_PROPERTY(QString promptTitle READ promptTitle NOTIFY changed)
    Q_PROPERTY(QString promptMessage READ promptMessage NOTIFY changed)
    Q_PROPERTY(QString promptText READ promptText NOTIFY changed)
    Q_PROPERTY(QString timeSignatureTitle READ timeSignatureTitle CONSTANT)
    Q_PROPERTY(QString controlsTitle READ controlsTitle CONSTANT)
    // The swinging light: a swing from swingFrom to swingTo (0 … 1 across its track) over
    // swingSeconds; swingSerial counts swings so that a view restarts its animation.
    Q_PROPERTY(double swingFrom READ swingFrom NOTIFY swingChanged)
    Q_PROPERTY(double swingTo READ swingTo NOTIFY swingChanged)
    Q_PROPERTY(double swingSeconds READ swingSeconds NOTIFY swingChanged)
    Q_PROPERTY(bool swinging READ swinging NOTIFY swingChanged)
    Q_PROPERTY(int swingSerial READ swingSerial NOTIFY swingChanged)
    Q_PROPERTY(int minBeats READ minBeats CONSTANT)
    Q_PROPERTY(int maxBeats READ maxBeats CONSTANT)
    Q_PROPERTY(int maxNoteSlider READ maxNoteSlider CONSTANT)

  public:
    explicit MetronomeScreen(DovededSharedData& hub, QObject* parent = nullptr);
    ~MetronomeScreen() override;

    // For C++ callers; the reference stays valid as long as this screen lives.
    MetronomeViewController& controller() { return *controller_; }

    Q_INVOKABLE void appear();
    Q_INVOKABLE void disappear();
    // Each press steps the tempo by one, clamped to the controller's BPM range.
    Q_INVOKABLE void increaseBPM() { controller_->increaseBPM(); }
    Q_INVOKABLE void decreaseBPM() { controller_->decreaseBPM(); }
    // Holding plus (+1) or minus (-1): began, then ended.
    Q_INVOKABLE void holdTempo(int direction, bool began);
    Q_INVOKABLE void resetBPM() { controller_->resetBPM(); }
    // Slider values are rounded by the controller: beats to a whole count, note to a power-of-two
    // exponent.
    Q_INVOKABLE void changeBeatsPerBar(double v) { controller_->changeBeatsPerBar(v); }
    Q_INVOKABLE void changeNoteDuration(double v) { controller_->changeNoteDuration(v); }
    Q_INVOKABLE void play() { controller_->playButtonPushed(); }
    Q_INVOKABLE void stop() { controller_->stopButtonPushed(); }
    // Stops playback and asks the owner to close, through closeRequested.
    Q_INVOKABLE void closeButton() { controller_->closeButtonPushed(); }
    // Leaves the engine playing and marked minimised, then asks the owner to close the popover.
    Q_INVOKABLE void minimiseButton() { controller_->minimiseButtonPushed(); }
    // QML numbers are doubles; the controller takes a float.
    Q_INVOKABLE void setVolume(double v) {
        controller_->volumeSliderChanged(static_cast<float>(v));
    }
    Q_INVOKABLE void tapLight(int index) { controller_->tapLight(index); }
    Q_INVOKABLE void addPreset() { controller_->addPresetButtonPushed(); }
    Q_INVOKABLE void updatePreset() { controller_->savePresetButtonPushed(); }
    // Answers the open add or update prompt; cancelling or an empty prompt state changes no
    // preset.
    Q_INVOKABLE void answerPrompt(bool ok, const QString& text);
    Q_INVOKABLE void loadPreset(int row) { controller_->loadPreset(row); }
    // Rows index the sorted preset list returned by presetNames; out-of-range rows are ignored.
    Q_INVOKABLE void deletePreset(int row) { controller_->deletePresetRow(row); }
    // The width the beat lights are laid out in.
    Q_INVOKABLE void setLightsWidth(double width) { controller_->setTickViewWidth(width); }

    int tempo() const { return controller_->tempo(); }
    QString tempoName() const { return QString::fromStdString(controller_->tempoName()); }
    QString beatsLabel() const { return QString::fromStdString(controller_->beatsLabel()); }
    QString noteLabel() const { return QString::fromStdString(controller_->noteLabel()); }
    QString beatLabel() const { return QString::fromStdString(controller_->beatLabel()); }
    double beatsSlider() const { return controller_->beatsSliderValue(); }
    double noteSlider() const { return controller_->noteSliderValue(); }
    // The volume as the sound player holds it after the last set, not the raw slider value.
    double volume() const { return static_cast<double>(controller_->volumeSliderValue()); }
    bool playing() const { return controller_->playHighlighted(); }
    bool stopHighlighted() const { return controller_->stopHighlighted(); }
    bool plusHighlighted() const { return controller_->plusHighlighted(); }
    bool minusHighlighted() const { return controller_->minusHighlighted(); }
    QVariantList lights() const;
    QStringList presetNames() const;
    // -1 when no preset row is selected.
    int selectedRow() const { return controller_->selectedRow().value_or(-1); }
    // True while the controller holds a prompt; the prompt title, message and text read as empty
    // strings otherwise.
    bool promptVisible() const { return controller_->prompt().has_value(); }
    QString promptTitle() const;
    QString promptMessage() const;
    QString promptText() const;
    QString timeSignatureTitle() const {
        return QString::fromStdString(controller_->timeSignatureTitle());
    }
    QString controlsTitle() const { return QString::fromStdString(controller_->controlsTitle()); }
    double swingFrom() const;
    double swingTo() const;
    // Seconds one swing lasts, taken from the quarter-note tempo.
    double swingSeconds() const { return controller_->swingLight().duration; }
    bool swinging() const { return controller_->swingLight().swinging; }
    int swingSerial() const { return swingSerial_; }
    // Slider limits, fixed by the controller's constants.
    int minBeats() const { return MetronomeViewController::kMinBeatsPerBar; }
    int maxBeats() const { return MetronomeViewController::kMaxBeatsPerBar; }
    int maxNoteSlider() const { return MetronomeViewController::kMaxNoteSlider; }

    // MetronomePopoverProtocol
    void closeMetronomePopover() override { emit closeRequested(); }
    void minimiseMetronomePopover() override { emit minimiseRequested(); }

  signals:
    // Emitted for every controller change, swing changes included, so every property notified by
    // it is reread.
    void changed();
    // Emitted on swing changes, after swingSerial_ has grown, and on appear.
    void swingChanged();
    // Emitted when the controller asks its delegate to close the popover.
    void closeRequested();
    // Emitted when the controller asks its delegate to minimise, which disappear suppresses.
    void minimiseRequested();

  private:
    // Created in the constructor with this screen as delegate; the destructor detaches the
    // delegate and change handler before it goes.
    std::unique_ptr<MetronomeViewController> controller_;
    // True between appear and disappear.
    bool shown_ = false;
    // Grows by one on each swing change so views can tell swings apart.
    int swingSerial_ = 0;
};

}  // namespace doveded
