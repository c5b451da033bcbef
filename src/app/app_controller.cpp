#include "app/app_controller.h"

#include <QMetaObject>
#include <QVariantMap>

#include "app/fretlight_config_screen.h"
#include "app/help_model.h"
#include "app/metronome_screen.h"
#include "app/settings_screen.h"
#include "app/tuner_screen.h"
#include "fretlight/le_discovery.h"
#include "metronome/metronome_model.h"
#include "midi/midi_output.h"
#include "store/doveded_shared_data.h"

namespace doveded {

namespace {

std::filesystem::path helpPagesFolder(DovededSharedData& hub) {
    std::filesystem::path folder = hub.platform().paths().resources;
    for (const char* key : {"HELP_BOOK_PATH", "HELP_BOOK_NAME", "HELP_FILES_PATH"}) {
        std::string part = hub.getHelpPath(key);
        while (!part.empty() && part.front() == '/') part.erase(0, 1);
        if (!part.empty()) folder /= part;
    }
    return folder.lexically_normal();
}

QVariantMap item(const QString& title, const QString& command, bool checked = false) {
    return {{"title", title},
            {"command", command},
            {"header", false},
            {"enabled", true},
            {"checked", checked}};
}

QVariantMap header(const QString& title) {
    return {{"title", title},
            {"command", QString()},
            {"header", true},
            {"enabled", false},
            {"checked", false}};
}

}  // namespace

AppController::AppController(DovededSharedData& hub, Options options, QObject* parent)
    : QObject(parent), hub_(hub), options_(std::move(options)), version_(options_.version) {
    discovery_ = std::make_unique<LeDiscovery>(hub_, options_.bluetooth);
    settings_ = std::make_unique<SettingsScreen>(
        hub_,
        SettingsScreen::Hooks{
            [this]() -> MIDI& { return midi(); }, [this](bool on) { enableMidi(on); }, {}},
        version_);
    tuner_ = std::make_unique<TunerScreen>(hub_, options_.audio);
    metronome_ = std::make_unique<MetronomeScreen>(hub_);
    fretlight_ = std::make_unique<FretlightConfigScreen>(hub_);
    help_ = std::make_unique<HelpModel>(helpPagesFolder(hub_));
    connect(metronome_.get(), &MetronomeScreen::changed, this, &AppController::updateDisplayTick);
    hub_.notifications().addObserver(this, "UpdateBuetoothStatus", [this](const auto&) {
        QMetaObject::invokeMethod(
            this, [this] { updateDisplayTick(); }, Qt::QueuedConnection);
    });
    // MIDI output that was left on is on again from the start.
    if (hub_.settings().midiMode()) enableMidi(true);
    setSceneTitle();
    updateDisplayTick();
}

AppController::~AppController() {
    hub_.notifications().removeObserver(this);
    // The views go before the services they use.
    help_.reset();
    fretlight_.reset();
    metronome_.reset();
    tuner_.reset();
    settings_.reset();
    discovery_.reset();
    midi_.reset();
}

MIDI& AppController::midi() {
    if (!midi_) {
        auto backends = options_.midiBackends ? options_.midiBackends()
                                              : std::vector<std::unique_ptr<MidiBackend>>{};
        midi_ = std::make_unique<MIDI>(hub_.queueMain(), std::move(backends));
        midi_->setNetworkEnabled(hub_.settings().midiUseNetwork());
    }
    return *midi_;
}

void AppController::enableMidi(bool on) {
    if (on) midi().setNetworkEnabled(hub_.settings().midiUseNetwork());
    hub_.settings().setMidiMode(on);
}

void AppController::updateDisplayTick() {
    const bool needed = hub_.metronomeModel().playing() ||
                        hub_.bluetoothStatus() == "Connected to Fretlight!" || !screens_.isEmpty();
    hub_.pauseDisplayLink(!needed);
}

void AppController::setDark(bool dark) {
    if (dark == dark_) return;
    dark_ = dark;
    emit darkChanged();
    emit menuChanged();
}

QVariantList AppController::menuItems() const {
    return {header(tr("Tools")),
            item(tr("Tuner"), "tuner"),
            item(tr("Metronome"), "metronome"),
            header(tr("Set-up")),
            item(tr("Settings"), "settings"),
            item(tr("Fretlight Guitar"), "fretlight"),
            item(tr("Dark Colours"), "dark", dark_),
            header(tr("Help")),
            item(tr("Help"), "help")};
}

void AppController::setScreens(QStringList screens) {
    screens_ = std::move(screens);
    if (currentIndex_ >= screens_.size()) currentIndex_ = 0;
    emit screensChanged();
    emit currentIndexChanged();
    updateDisplayTick();
}

void AppController::selectTabBarView(int index) {
    if (index == currentIndex_ || index < 0 || index >= screens_.size()) return;
    currentIndex_ = index;
    emit currentIndexChanged();
    setSceneTitle();
}

void AppController::selectNextIndex() {
    if (screens_.isEmpty()) return;
    selectTabBarView((currentIndex_ + 1) % static_cast<int>(screens_.size()));
}

void AppController::selectPreviousIndex() {
    if (screens_.isEmpty()) return;
    const int n = static_cast<int>(screens_.size());
    selectTabBarView((currentIndex_ + n - 1) % n);
}

void AppController::setSceneTitle() {
    const QString title = QStringLiteral("Doveded-") + QString::fromStdString(hub_.context());
    if (title == title_) return;
    title_ = title;
    emit windowTitleChanged();
}

bool AppController::openTunerWindow() {
    if (tunerShowing_) return false;
    tunerShowing_ = true;
    emit showingChanged();
    return true;
}

void AppController::tunerWindowClosed() {
    if (!tunerShowing_) return;
    tunerShowing_ = false;
    emit showingChanged();
}

bool AppController::openMetronomeWindow() {
    if (metronomeShowing_) return false;
    metronomeShowing_ = true;
    emit showingChanged();
    return true;
}

void AppController::metronomeWindowClosed() {
    if (!metronomeShowing_) return;
    metronomeShowing_ = false;
    emit showingChanged();
}

bool AppController::runCommand(const QString& command) {
    if (command == QLatin1String("tuner")) {
        emit tunerRequested();
    } else if (command == QLatin1String("metronome")) {
        emit metronomeRequested();
    } else if (command == QLatin1String("settings")) {
        emit settingsRequested();
    } else if (command == QLatin1String("fretlight")) {
        emit fretlightRequested();
    } else if (command == QLatin1String("help")) {
        showHelp(QStringLiteral("help:anchor=index"));
    } else if (command == QLatin1String("dark")) {
        setDark(!dark_);
    } else if (command == QLatin1String("nextTab")) {
        selectNextIndex();
    } else if (command == QLatin1String("previousTab")) {
        selectPreviousIndex();
    } else if (command == QLatin1String("quit")) {
        emit quitRequested();
    } else {
        return false;
    }
    return true;
}

void AppController::showHelp(const QString& topic) {
    help_->open(topic);
    emit helpRequested();
}

QObject* AppController::settingsObject() const {
    return settings_.get();
}
QObject* AppController::tunerObject() const {
    return tuner_.get();
}
QObject* AppController::metronomeObject() const {
    return metronome_.get();
}
QObject* AppController::fretlightObject() const {
    return fretlight_.get();
}
QObject* AppController::helpObject() const {
    return help_.get();
}

}  // namespace doveded
