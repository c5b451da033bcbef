#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace doveded {

class DovededSharedData;
class MIDI;
class MidiSettingsSection;
class ReferenceFrequencyControl;

// The settings screen for QML. Every value the user changes is held here until OK writes it
// (Cancel forgets it); the reference pitch and the MIDI section follow their own rules, and the
// Bluetooth button acts at once, as on the Fretlight screen.
class SettingsScreen : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString referenceText READ referenceText NOTIFY changed)
    Q_PROPERTY(QString referenceHeading READ referenceHeading CONSTANT)
    Q_PROPERTY(bool midiOn READ midiOn NOTIFY changed)
    Q_PROPERTY(QString midiChannelText READ midiChannelText NOTIFY changed)
    Q_PROPERTY(bool midiDisplayOn READ midiDisplayOn NOTIFY changed)
    Q_PROPERTY(bool midiNetworkOn READ midiNetworkOn NOTIFY changed)
    Q_PROPERTY(QString midiStatus READ midiStatus NOTIFY changed)
    Q_PROPERTY(QStringList midiDestinations READ midiDestinations NOTIFY changed)
    Q_PROPERTY(QString midiTitle READ midiTitle CONSTANT)
    // The MIDI input's choices: "All", then the sources found when the screen appeared (and
    // the stored choice, while its source is unplugged).
    Q_PROPERTY(QStringList midiInputPorts READ midiInputPorts NOTIFY changed)
    Q_PROPERTY(bool bluetoothSetting READ bluetoothSetting NOTIFY changed)
    Q_PROPERTY(QString bluetoothStatus READ bluetoothStatus NOTIFY changed)
    Q_PROPERTY(QStringList fretboardMaterials READ fretboardMaterials CONSTANT)
    // The same materials as a player reads them, in the same order.
    Q_PROPERTY(QStringList fretboardMaterialTitles READ fretboardMaterialTitles CONSTANT)
    Q_PROPERTY(QString version READ version CONSTANT)
    Q_PROPERTY(QString error READ error NOTIFY changed)

  public:
    struct Hooks {
        std::function<MIDI&()> midi;
        std::function<void(bool)> enableMidi;
        // The new reference pitch, for the note players.
        std::function<void(float)> referenceChanged;
        // The MIDI sources there are now, by name; none when absent.
        std::function<std::vector<std::string>()> midiSources = {};
    };

    SettingsScreen(DovededSharedData& hub, Hooks hooks, QString version, QObject* parent = nullptr);
    ~SettingsScreen() override;

    // The screen appears: every section takes the stored values.
    Q_INVOKABLE void appear();
    // The value the screen shows under a settings key: the one changed here, or the stored one.
    Q_INVOKABLE QVariant value(const QString& key) const;
    Q_INVOKABLE void setValue(const QString& key, const QVariant& value);
    Q_INVOKABLE bool isChanged(const QString& key) const { return pending_.contains(key); }
    // Writes everything, in the order the sections were laid out, and closes.
    Q_INVOKABLE void ok();
    Q_INVOKABLE void cancel();

    Q_INVOKABLE void incrementFreq();
    Q_INVOKABLE void decrementFreq();
    Q_INVOKABLE void holdFreq(int direction, bool began);
    Q_INVOKABLE void resetRefFrequency();

    Q_INVOKABLE void pressedMidiButton();
    Q_INVOKABLE void advanceMidiChannel();
    Q_INVOKABLE void reverseMidiChannel();
    Q_INVOKABLE void useNetworkButtonPushed();

    Q_INVOKABLE void bluetoothButton();

    QString referenceText() const;
    QString referenceHeading() const;
    bool midiOn() const;
    QString midiChannelText() const;
    bool midiDisplayOn() const;
    bool midiNetworkOn() const;
    QString midiStatus() const;
    QStringList midiDestinations() const;
    QString midiTitle() const;
    QStringList midiInputPorts() const { return inputPorts_; }
    bool bluetoothSetting() const { return bluetoothSetting_; }
    QString bluetoothStatus() const;
    QStringList fretboardMaterials() const { return materials_; }
    QStringList fretboardMaterialTitles() const { return materialTitles_; }
    QString version() const { return version_; }
    QString error() const { return error_; }

    // The shell's own key: erase every stored setting at the next start.
    static constexpr const char* kResetKey = "RESET_APP_KEY";

  signals:
    void changed();
    void closed();

  private:
    DovededSharedData& hub_;
    Hooks hooks_;
    QString version_;
    QStringList materials_;
    QStringList materialTitles_;
    std::unique_ptr<ReferenceFrequencyControl> reference_;
    std::unique_ptr<MidiSettingsSection> midi_;
    QVariantMap pending_;
    QStringList inputPorts_;
    bool bluetoothSetting_ = false;
    QString error_;
};

}  // namespace doveded
