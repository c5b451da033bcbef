/*
 * Backs the settings screen: every edit waits in pending_ until ok() writes it through the
 * settings store's text parser, and cancel() forgets it. value() reads a pending edit first, then
 * the reset flag from the platform defaults, then the stored setting. The reference frequency
 * control is rebuilt on each appear() and confirmed by ok(), and the MIDI section gets appear, ok
 * and cancel in step. While shown, the screen observes Bluetooth status notifications and re-emits
 * changed; ok and cancel stop observing.
 */
#include "app/settings_screen.h"

#include <QMetaObject>
#include <QPointer>

#include "app/bluetooth_button.h"
#include "instrument/instrument_catalogue.h"
#include "midi/midi_output_settings.h"
#include "platform/notification_names.h"
#include "screens/tuner/reference_frequency_control.h"
#include "store/doveded_shared_data.h"

namespace doveded {

namespace {

// Checks bool, int, real, then string, in that order; any other kind gives an invalid QVariant.
QVariant toVariant(const Value& v) {
    if (v.isBool()) return *v.toBool();
    if (v.isInt()) return static_cast<int>(*v.toInt());
    if (v.isReal()) return *v.toReal();
    if (const auto* s = v.string()) return QString::fromStdString(*s);
    return {};
}

// Produces the text that setValueFromText parses. For example, true gives "true", 3.0 gives "3"
// and 2.5 gives "2.5".
std::string toText(const QVariant& v) {
    if (v.typeId() == QMetaType::Bool) return v.toBool() ? "true" : "false";
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
        const double d = v.toDouble();
        // Whole numbers from sliders and steppers go to integer keys as integers.
        if (d == static_cast<double>(static_cast<long long>(d)))
            return std::to_string(static_cast<long long>(d));
        // Non-whole doubles keep up to 9 significant digits.
        return QString::number(d, 'g', 9).toStdString();
    }
    return v.toString().toStdString();
}

}  // namespace

SettingsScreen::SettingsScreen(DovededSharedData& hub, Hooks hooks, QString version,
                               QObject* parent)
    : QObject(parent), hub_(hub), hooks_(std::move(hooks)), version_(std::move(version)) {
    // The titles are appended in step with the names, so index i of both lists names the same
    // material.
    for (const auto& [name, record] : hub_.instrumentCatalogue().fretboardMaterials()) {
        (void)record;
        materials_.append(QString::fromStdString(name));
        materialTitles_.append(
            QString::fromStdString(InstrumentCatalogue::fretboardMaterialTitle(name)));
    }
    // A QPointer makes the hook do nothing once the screen is gone, even if the MIDI section still
    // holds it.
    QPointer<SettingsScreen> self(this);
    auto notify = [self] {
        if (self) emit self->changed();
    };
    midi_ = std::make_unique<MidiSettingsSection>(
        hub_.settings(), hub_.queueMain(),
        MidiSettingsSection::Hooks{hooks_.midi, hooks_.enableMidi, notify});
}

SettingsScreen::~SettingsScreen() {
    hub_.notifications().removeObserver(this);
}

void SettingsScreen::appear() {
    // Each showing starts without the previous showing's edits or error.
    pending_.clear();
    error_.clear();
    // A fresh control, seeded with the stored frequency, drops any unconfirmed pitch change from
    // before.
    reference_ = std::make_unique<ReferenceFrequencyControl>(hub_.queueMain(),
                                                             hub_.settings().referenceFrequency());
    QPointer<SettingsScreen> self(this);
    reference_->setChangedHook([self] {
        if (self) emit self->changed();
    });
    midi_->appear();
    // "All" always comes first, and a source name already listed is skipped.
    inputPorts_ = QStringList{QStringLiteral("All")};
    if (hooks_.midiSources)
        for (const auto& name : hooks_.midiSources())
            if (!inputPorts_.contains(QString::fromStdString(name)))
                inputPorts_.append(QString::fromStdString(name));
    // An empty stored choice adds nothing.
    if (const auto chosen = QString::fromStdString(hub_.settings().midiInputPort());
        !chosen.isEmpty() && !inputPorts_.contains(chosen))
        inputPorts_.append(chosen);
    bluetoothSetting_ = hub_.fretlightEnabled();
    // Removing first keeps repeated appear() calls from registering the observer twice.
    hub_.notifications().removeObserver(this);
    hub_.notifications().addObserver(this, kUpdateBluetoothStatus, [self](const auto&) {
        // The emit is queued to self's thread, so changed fires from the event loop rather than
        // inside the notification's delivery.
        QMetaObject::invokeMethod(
            self.data(),
            [self] {
                if (self) emit self->changed();
            },
            Qt::QueuedConnection);
    });
    emit changed();
}

QVariant SettingsScreen::value(const QString& key) const {
    // A pending edit wins, so the screen shows what the user changed and has not yet saved.
    if (auto it = pending_.constFind(key); it != pending_.constEnd()) return *it;
    // The reset flag lives in the platform defaults, not the settings store; when absent it reads
    // false.
    if (key == QLatin1String(kResetKey))
        return hub_.platform().defaults().boolean(kResetKey).value_or(false);
    if (auto v = hub_.settings().valueForKey(key.toStdString())) return toVariant(*v);
    return {};
}

void SettingsScreen::setValue(const QString& key, const QVariant& v) {
    // Unknown keys only set error_ and are never queued; the reset key bypasses the store's key
    // check.
    if (key != QLatin1String(kResetKey) && !Settings::keyInfo(key.toStdString())) {
        error_ = tr("There is no setting called \"%1\".").arg(key);
        emit changed();
        return;
    }
    pending_.insert(key, v);
    emit changed();
}

void SettingsScreen::ok() {
    QStringList failures;
    for (auto it = pending_.constBegin(); it != pending_.constEnd(); ++it) {
        if (it.key() == QLatin1String(kResetKey)) {
            hub_.platform().defaults().set(kResetKey, Value(it.value().toBool()));
            continue;
        }
        // Each edit is turned into text and parsed by the store; a refusal adds its message and
        // the loop goes on with the rest.
        const auto result =
            hub_.settings().setValueFromText(it.key().toStdString(), toText(it.value()));
        if (!result.value) failures.append(QString::fromStdString(result.error));
    }
    // There is no reference control to confirm unless appear() has run since the last cancel.
    if (reference_) reference_->confirm(hub_.settings(), hooks_.referenceChanged);
    midi_->ok();
    // Synchronizes once, after the pending values and the MIDI section have all been written.
    hub_.platform().defaults().synchronize();
    pending_.clear();
    hub_.notifications().removeObserver(this);
    // A value the store refused stays visible rather than being dropped in silence.
    error_ = failures.join('\n');
    emit changed();
    // With failures the screen stays open showing them, although pending_ is already empty.
    if (error_.isEmpty()) emit closed();
}

void SettingsScreen::cancel() {
    pending_.clear();
    error_.clear();
    midi_->cancel();
    // Dropping the control discards an unconfirmed pitch; referenceText then falls back to the
    // stored value.
    reference_.reset();
    hub_.notifications().removeObserver(this);
    emit changed();
    emit closed();
}

void SettingsScreen::incrementFreq() {
    if (reference_) reference_->incrementFreq();
}

void SettingsScreen::decrementFreq() {
    if (reference_) reference_->decrementFreq();
}

void SettingsScreen::holdFreq(int direction, bool began) {
    if (!reference_) return;
    const auto phase =
        began ? ReferenceFrequencyControl::Press::Began : ReferenceFrequencyControl::Press::Ended;
    // Any direction that is not positive, including 0, acts on the minus button.
    if (direction > 0)
        reference_->longPressPlus(phase);
    else
        reference_->longPressMinus(phase);
}

void SettingsScreen::resetRefFrequency() {
    if (reference_) reference_->resetRefFrequency();
}

void SettingsScreen::pressedMidiButton() {
    midi_->pressedMidiButton();
}

void SettingsScreen::advanceMidiChannel() {
    midi_->advanceMidiChannel();
}

void SettingsScreen::reverseMidiChannel() {
    midi_->reverseMidiChannel();
}

void SettingsScreen::useNetworkButtonPushed() {
    midi_->useNetworkButtonPushed();
}

void SettingsScreen::bluetoothButton() {
    // Acts at once rather than waiting in pending_, so Cancel does not undo it.
    bluetoothSetting_ = pressBluetoothButton(hub_, bluetoothSetting_);
    emit changed();
}

QString SettingsScreen::referenceText() const {
    if (reference_) return QString::fromStdString(reference_->text());
    // With no control (before appear or after cancel), the stored pitch is formatted with one
    // decimal, for example 440 as "440.0".
    return QString::asprintf("%3.1f", static_cast<double>(hub_.settings().referenceFrequency()));
}

QString SettingsScreen::referenceHeading() const {
    return QString::fromLatin1(ReferenceFrequencyControl::kHeading);
}

bool SettingsScreen::midiOn() const {
    return midi_->midiSetting();
}

QString SettingsScreen::midiChannelText() const {
    return QString::fromStdString(midi_->channelText());
}

bool SettingsScreen::midiDisplayOn() const {
    return midi_->displayOn();
}

bool SettingsScreen::midiNetworkOn() const {
    return midi_->midiUseNetworkSetting();
}

QString SettingsScreen::midiStatus() const {
    return QString::fromStdString(midi_->statusText());
}

QStringList SettingsScreen::midiDestinations() const {
    QStringList out;
    for (const auto& row : midi_->destinationRows()) out.append(QString::fromStdString(row));
    return out;
}

QString SettingsScreen::midiTitle() const {
    return QString::fromLatin1(MidiSettingsSection::kTitle);
}

QString SettingsScreen::bluetoothStatus() const {
    return QString::fromStdString(hub_.bluetoothStatus());
}

}  // namespace doveded
