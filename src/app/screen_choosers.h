#pragma once

#include <QObject>
#include <memory>

namespace doveded {

class DovededSharedData;
class InstrumentChooserScreen;
class InstrumentListScreen;
class KeyChooserScreen;
class ScaleTableScreen;
class ScreenBase;
class StringTunerScreen;

// The small choosers shown over the feature screen in front, for QML, with their answers
// handed to that screen: the instrument chooser (a popover, or the instrument choice window),
// the string tuner, the visible-instrument list, the scale table and the key chooser. A chooser
// is set up afresh each time its popover is about to show. Main thread only.
class ScreenChoosers : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* instrumentChooser READ instrumentChooser NOTIFY choosersChanged)
    Q_PROPERTY(QObject* windowChooser READ windowChooser CONSTANT)
    Q_PROPERTY(QObject* stringTuner READ stringTuner NOTIFY choosersChanged)
    Q_PROPERTY(QObject* instrumentList READ instrumentList CONSTANT)
    Q_PROPERTY(QObject* scaleTable READ scaleTable CONSTANT)
    Q_PROPERTY(QObject* keyChooser READ keyChooser CONSTANT)
    Q_PROPERTY(bool keyChooserShowing READ keyChooserShowing NOTIFY keyChooserShowingChanged)

  public:
    // The hub and the screen adapter must outlive this object.
    ScreenChoosers(DovededSharedData& hub, ScreenBase& screen, QObject* parent = nullptr);
    ~ScreenChoosers() override;

    QObject* instrumentChooser() const;
    QObject* windowChooser() const;
    QObject* stringTuner() const;
    QObject* instrumentList() const;
    QObject* scaleTable() const;
    QObject* keyChooser() const;
    bool keyChooserShowing() const { return keyChooserShowing_; }

    // Before a popover shows: the chooser opens on the slot's instrument (and tuning) as it is
    // now.
    Q_INVOKABLE void prepareInstrumentChooser(int slot);
    Q_INVOKABLE void prepareWindowChooser();
    Q_INVOKABLE void prepareStringTuner(int slot);
    Q_INVOKABLE void prepareInstrumentList();
    Q_INVOKABLE void prepareScaleTable();
    // The key chooser opens on the hub's key; OK makes its key the hub's and the screen takes
    // it.
    Q_INVOKABLE void openKeyChooser();
    Q_INVOKABLE void keyChooserClosed();

  signals:
    void choosersChanged();
    void keyChooserShowingChanged();
    // The window's chooser answered: the window closes.
    void windowChooserClosed();

  private:
    void connectChooser(InstrumentChooserScreen& chooser);
    void setKeyChooserShowing(bool on);

    DovededSharedData& hub_;
    ScreenBase& screen_;
    std::unique_ptr<InstrumentChooserScreen> chooser_;
    std::unique_ptr<InstrumentChooserScreen> windowChooser_;
    std::unique_ptr<StringTunerScreen> tuner_;
    std::unique_ptr<InstrumentListScreen> list_;
    std::unique_ptr<ScaleTableScreen> table_;
    std::unique_ptr<KeyChooserScreen> keys_;
    bool keyChooserShowing_ = false;
};

}  // namespace doveded
