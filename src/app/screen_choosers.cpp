/*
 * Keeps one chooser object per kind of popover and routes each chooser's answers to the screen
 * adapter or to the hub. The window chooser, the list, the scale table and the key chooser are
 * made once, in the constructor. The instrument chooser and the string tuner are made on demand by
 * their prepare methods. Those methods rebuild the object when the slot changes, then emit
 * choosersChanged so QML rebinds; with the same slot they only reload it. The key chooser's
 * visibility lives in one flag, changed only through setKeyChooserShowing.
 */
#include "app/screen_choosers.h"

#include "app/pickers/instrument_chooser_screen.h"
#include "app/pickers/instrument_list_screen.h"
#include "app/pickers/key_chooser_screen.h"
#include "app/pickers/scale_table_screen.h"
#include "app/pickers/string_tuner_screen.h"
#include "app/screen_base.h"
#include "platform/notification_names.h"
#include "store/doveded_shared_data.h"

namespace doveded {

ScreenChoosers::ScreenChoosers(DovededSharedData& hub, ScreenBase& screen, QObject* parent)
    : QObject(parent),
      hub_(hub),
      screen_(screen),
      windowChooser_(std::make_unique<InstrumentChooserScreen>(hub, 1)),
      list_(std::make_unique<InstrumentListScreen>(hub)),
      table_(std::make_unique<ScaleTableScreen>(hub)),
      keys_(std::make_unique<KeyChooserScreen>(hub)) {
    // The window chooser answers the screen like the popover chooser, and its closed signal is
    // also forwarded as windowChooserClosed.
    connectChooser(*windowChooser_);
    connect(windowChooser_.get(), &InstrumentChooserScreen::closed, this,
            &ScreenChoosers::windowChooserClosed);
    connect(list_.get(), &InstrumentListScreen::closed, this,
            [this] { screen_.popoverDismissedByUser(QStringLiteral("InstrumentList")); });
    connect(table_.get(), &ScaleTableScreen::closed, this,
            [this] { screen_.popoverDismissedByUser(QStringLiteral("ScaleTable")); });
    connect(keys_.get(), &KeyChooserScreen::keyChange, this, [this](const QString& key) {
        // The key goes into the hub before the notification is posted, so whoever recomputes
        // chords already reads the new key.
        hub_.setCurrentKey(key.toStdString());
        // As a key wheel would: the screen in front recomputes its chords.
        hub_.notifications().post(kUpdateChordValues);
    });
    connect(keys_.get(), &KeyChooserScreen::closed, this, [this] { setKeyChooserShowing(false); });
}

ScreenChoosers::~ScreenChoosers() = default;

QObject* ScreenChoosers::instrumentChooser() const {
    // Null until prepareInstrumentChooser has run once; QML learns of each new object through
    // choosersChanged.
    return chooser_.get();
}
QObject* ScreenChoosers::windowChooser() const {
    return windowChooser_.get();
}
QObject* ScreenChoosers::stringTuner() const {
    return tuner_.get();
}
QObject* ScreenChoosers::instrumentList() const {
    return list_.get();
}
QObject* ScreenChoosers::scaleTable() const {
    return table_.get();
}
QObject* ScreenChoosers::keyChooser() const {
    return keys_.get();
}

void ScreenChoosers::connectChooser(InstrumentChooserScreen& chooser) {
    // The chooser has written the instrument's record; the screen makes it current.
    connect(&chooser, &InstrumentChooserScreen::instrumentSelected, this,
            [this](const QString& name, int slot) { screen_.instrumentSelected(name, slot); });
    connect(&chooser, &InstrumentChooserScreen::instrumentSelectionCancelled, this,
            [this] { screen_.instrumentSelectionCancelled(); });
}

void ScreenChoosers::prepareInstrumentChooser(int slot) {
    // Any slot other than 2 is treated as 1, so 0 or 3 both give 1.
    slot = slot == 2 ? 2 : 1;
    // Same slot as last time: the object and its connections are kept and only reloaded, so
    // calling with 2 twice makes one chooser.
    if (chooser_ && chooser_->slot() == slot) {
        chooser_->reload();
        return;
    }
    // The old chooser may still be drawn by a closing view: it goes once that view is done.
    if (chooser_) chooser_.release()->deleteLater();
    chooser_ = std::make_unique<InstrumentChooserScreen>(hub_, slot);
    connectChooser(*chooser_);
    // QML's instrumentChooser binding now points at the new object.
    emit choosersChanged();
}

void ScreenChoosers::prepareWindowChooser() {
    windowChooser_->reload();
}

void ScreenChoosers::prepareStringTuner(int slot) {
    slot = slot == 2 ? 2 : 1;
    if (tuner_ && tuner_->slot() == slot) {
        tuner_->reload();
        return;
    }
    // As with the instrument chooser, the old tuner is released to the event loop rather than
    // destroyed here.
    if (tuner_) tuner_.release()->deleteLater();
    tuner_ = std::make_unique<StringTunerScreen>(hub_, slot);
    // The slot is captured by value, so this tuner's result always goes to the fretboard of the
    // slot it was made for.
    connect(tuner_.get(), &StringTunerScreen::tuneComplete, this, [this, slot](bool modified) {
        auto* screen = screen_.controller();
        // With no controller in front, the tuning result is dropped.
        if (!screen) return;
        if (auto* view = screen->fretboardForSlot(slot)) {
            screen->tuneComplete(*view, modified);
        } else {
            // A screen without that fretboard still keeps the tuning and its flag.
            screen->popoverDismissedByUser(Popover::StringTuner);
        }
    });
    connect(tuner_.get(), &StringTunerScreen::closed, this,
            [this] { screen_.popoverDismissedByUser(QStringLiteral("StringTuner")); });
    emit choosersChanged();
}

void ScreenChoosers::prepareInstrumentList() {
    list_->reload();
}

void ScreenChoosers::prepareScaleTable() {
    table_->refresh();
}

void ScreenChoosers::openKeyChooser() {
    keys_->open(QString::fromStdString(hub_.currentKey()),
                QString::fromStdString(hub_.chordType()));
    setKeyChooserShowing(true);
}

void ScreenChoosers::keyChooserClosed() {
    setKeyChooserShowing(false);
}

void ScreenChoosers::setKeyChooserShowing(bool on) {
    // The signal fires only on a real change, so the closed signal followed by keyChooserClosed
    // emits once.
    if (on == keyChooserShowing_) return;
    keyChooserShowing_ = on;
    emit keyChooserShowingChanged();
}

}  // namespace doveded
