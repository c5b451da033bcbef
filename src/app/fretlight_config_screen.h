#pragma once

#include <QObject>
#include <QString>

namespace doveded {

class DovededSharedData;

// The Fretlight configuration popover for QML: the link's status, the Bluetooth button and the
// flash-root-notes option, which only OK stores.
class FretlightConfigScreen : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString status READ status NOTIFY changed)
    // Why the guitar cannot be reached, or empty.
    Q_PROPERTY(QString problem READ problem NOTIFY changed)
    Q_PROPERTY(bool bluetoothSetting READ bluetoothSetting NOTIFY changed)
    Q_PROPERTY(QString bluetoothGlow READ glow NOTIFY changed)
    Q_PROPERTY(bool flashRootNotes READ flashRootNotes NOTIFY changed)

  public:
    explicit FretlightConfigScreen(DovededSharedData& hub, QObject* parent = nullptr);
    ~FretlightConfigScreen() override;

    QString status() const;
    QString problem() const;
    bool bluetoothSetting() const { return blueToothSetting_; }
    QString glow() const;
    bool flashRootNotes() const { return flashRootNotes_; }

    // Shown: follows the link's status and loads the option from the settings.
    Q_INVOKABLE void appear();
    Q_INVOKABLE void bluetoothButton();
    Q_INVOKABLE void flashButton();
    Q_INVOKABLE void ok();
    Q_INVOKABLE void cancel();

  signals:
    void changed();
    void closed();

  private:
    void updateInterfaces();
    void close();

    DovededSharedData& hub_;
    bool blueToothSetting_ = false;
    bool flashRootNotes_ = false;
    bool observing_ = false;
};

}  // namespace doveded
