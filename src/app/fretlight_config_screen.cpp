/*
 * Backs the Fretlight popover. The status, problem and glow getters read the shared hub directly,
 * while the flash-root-notes choice is held here until ok() saves it. appear() subscribes once to
 * Bluetooth status notices and reloads the option. close(), reached from ok() or cancel(), drops
 * the subscription and clears observing_, so a later appear() subscribes again.
 */
#include "app/fretlight_config_screen.h"

#include <QMetaObject>
#include <QPointer>

#include "app/bluetooth_button.h"
#include "platform/notification_names.h"
#include "store/doveded_shared_data.h"

namespace doveded {

FretlightConfigScreen::FretlightConfigScreen(DovededSharedData& hub, QObject* parent)
    : QObject(parent), hub_(hub) {}

FretlightConfigScreen::~FretlightConfigScreen() {
    // Unsubscribes a screen destroyed while still observing, so the hub stops notifying it.
    hub_.notifications().removeObserver(this);
}

QString FretlightConfigScreen::problem() const {
    return QString::fromStdString(hub_.bluetoothProblem());
}

QString FretlightConfigScreen::status() const {
    return QString::fromStdString(hub_.bluetoothStatus());
}

QString FretlightConfigScreen::glow() const {
    return bluetoothGlow(hub_.bluetoothStatus());
}

void FretlightConfigScreen::appear() {
    if (!observing_) {
        observing_ = true;
        // The status may change from a link callback; the view is only touched on our thread.
        QPointer<FretlightConfigScreen> self(this);
        hub_.notifications().addObserver(this, kUpdateBluetoothStatus, [self](const auto&) {
            QMetaObject::invokeMethod(
                self.data(),
                [self] {
                    // The QPointer is null once the screen is deleted, so a call queued before
                    // then does nothing.
                    if (self) self->updateInterfaces();
                },
                Qt::QueuedConnection);
        });
    }
    flashRootNotes_ = hub_.settings().flashFretlightRootNotes();
    updateInterfaces();
}

void FretlightConfigScreen::updateInterfaces() {
    // Frames go out on display ticks, so the tick must run while the guitar listens.
    if (hub_.bluetoothStatus() == bluetooth_status::kConnected) hub_.pauseDisplayLink(false);
    emit changed();
}

void FretlightConfigScreen::bluetoothButton() {
    blueToothSetting_ = pressBluetoothButton(hub_, blueToothSetting_);
    updateInterfaces();
}

void FretlightConfigScreen::flashButton() {
    // Only the local copy flips; cancel() discards it because just ok() writes settings.
    flashRootNotes_ = !flashRootNotes_;
    emit changed();
}

void FretlightConfigScreen::ok() {
    hub_.settings().setFlashFretlightRootNotes(flashRootNotes_);
    close();
}

void FretlightConfigScreen::cancel() {
    close();
}

void FretlightConfigScreen::close() {
    hub_.notifications().removeObserver(this);
    observing_ = false;
    emit closed();
}

}  // namespace doveded
