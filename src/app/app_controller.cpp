/*
 * Connects the main window's views to the frame, the hub and the tool screens. The constructor
 * builds the tool screens, the help model and the LE discovery. When a frame is given, it also
 * registers callbacks on the frame's root, menu and app objects. Changes in those objects come
 * back through syncTabs, registryChanged and the title callback, which store a snapshot and emit a
 * signal only when something differs. Without a frame, the controller keeps its own tab list and
 * title through setScreens, selectTabBarView and setSceneTitle. Each open/close pair for the
 * secondary windows keeps a flag that allows one such window at a time.
 */
#include "app/app_controller.h"

#include <QDesktopServices>
#include <QMetaObject>
#include <QTimer>
#include <QUrl>
#include <QVariantMap>

#include "app/fretlight_config_screen.h"
#include "app/help_model.h"
#include "app/pickers/user_type_editor_screen.h"
#include "app/screen_base.h"
#include "app/screen_registry.h"
#include "app/settings_screen.h"
#include "app/window_commands.h"
#include "fretlight/fretlight_host.h"
#include "fretlight/le_discovery.h"
#include "metronome/metronome_model.h"
#include "fretboard/fretboard_view.h"
#include "fretboard/hub_fretboards.h"
#include "midi/midi_input.h"
#include "midi/midi_output.h"
#include "platform/notification_names.h"
#include "screens/metronome/metronome_screen.h"
#include "screens/tuner/tuner_screen.h"
#include "sound/audio_output.h"
#include "sound/sound_bank_player.h"
#include "store/doveded_shared_data.h"
#include "ui/app_frame.h"
#include "ui/hamburger_menu.h"
#include "ui/midi_input_handler.h"

namespace doveded {

namespace {

// Joins the resources root with the theory's help folder. lexically_normal collapses "." and ".."
// purely on the path text, without touching the disk.
std::filesystem::path helpPagesFolder(DovededSharedData& hub) {
    return (hub.platform().paths().resources / hub.theory().helpFolder(true)).lexically_normal();
}

}  // namespace

// The order of construction matters. help_ must exist before pages are added, and screen_ must
// exist before syncTabs calls screen_->setController. The MIDI-source hook below reads midiInput_,
// which is only made near the end and only with a frame; until then, or with no frame, the hook
// returns no names.
AppController::AppController(DovededSharedData& hub, Options options, QObject* parent)
    : QObject(parent),
      hub_(hub),
      frame_(options.frame),
      options_(std::move(options)),
      version_(options_.version) {
    discovery_ = std::make_unique<LeDiscovery>(hub_, options_.bluetooth);
    settings_ = std::make_unique<SettingsScreen>(
        hub_,
        SettingsScreen::Hooks{[this]() -> MIDI& { return hub_.midi(); },
                              [this](bool on) { hub_.enableMidi(on); },
                              // The players already made follow a new reference pitch.
                              [this](float hz) { hub_.retuneAudioPlayers(hz); },
                              [this] {
                                  // Filled from the live MIDI input's current sources each time
                                  // Settings asks, so a device plugged in later shows up.
                                  std::vector<std::string> names;
                                  if (midiInput_)
                                      for (const auto& s : midiInput_->sources())
                                          names.push_back(s.name);
                                  return names;
                              }},
        version_);
    tuner_ = std::make_unique<TunerScreen>(hub_, options_.audio);
    metronome_ = std::make_unique<MetronomeScreen>(hub_);
    fretlight_ = std::make_unique<FretlightConfigScreen>(hub_);
    userTypes_ = std::make_unique<UserTypeEditorScreen>(hub_);
    help_ = std::make_unique<HelpModel>(helpPagesFolder(hub_));
    // Each screen the program is built with keeps its help page in its own folder.
    for (const auto& screen : builtScreens().screens()) {
        if (!screen.helpTopic.isEmpty()) help_->addPage(screen.helpTopic, screen.helpPage);
        for (const auto& [topic, page] : screen.moreHelpPages) help_->addPage(topic, page);
    }
    screen_ = std::make_unique<ScreenBase>(hub_);
    // Whether sound can be heard is looked at once a second: the output opens, fails and comes
    // back on threads of its own.
    auto* soundTimer = new QTimer(this);
    soundTimer->setInterval(1000);
    connect(soundTimer, &QTimer::timeout, this, &AppController::updateSoundState);
    soundTimer->start();
    // A zero-delay single shot gives the first answer as soon as the event loop runs, rather than
    // a second later when the timer first fires.
    QTimer::singleShot(0, this, &AppController::updateSoundState);
    connect(metronome_.get(), &MetronomeScreen::changed, this, &AppController::updateDisplayTick);
    // Started or stopped in its own window, the metronome lights the screen's button too.
    // Queued: the metronome's view may be going away inside a change of the toolbar itself.
    connect(metronome_.get(), &MetronomeScreen::changed, screen_.get(), &ScreenBase::updateToolbar,
            Qt::QueuedConnection);
    // Queued, so the display tick is re-evaluated through this object's event loop rather than
    // inside the notification call itself.
    hub_.notifications().addObserver(this, kUpdateBluetoothStatus, [this](const auto&) {
        QMetaObject::invokeMethod(
            this, [this] { updateDisplayTick(); }, Qt::QueuedConnection);
    });
    // Only a std::string payload is acted on; any other object in the notification is ignored by
    // the any_cast pointer form.
    hub_.notifications().addObserver(this, kHamburgerTapped, [this](const Notification& n) {
        if (const auto* item = std::any_cast<std::string>(&n.object)) hamburgerTapped(*item);
    });
    if (frame_) {
        auto& root = frame_->root();
        // Every change of tabs or selection in the root comes back here, so the QML properties
        // follow the root.
        root.setChangeListener([this] { syncTabs(); });
        root.setAlertPresenter([this](const RootController::Alert& a) {
            emit alertRequested(QString::fromStdString(a.title), QString::fromStdString(a.message),
                                QString::fromStdString(a.button));
        });
        // Links starting with "help:" open the help window and count as handled. Every other link
        // goes to the desktop, and the desktop's success or failure is returned.
        frame_->app().setLinkOpener([this](const std::string& url) {
            const QString link = QString::fromStdString(url);
            if (link.startsWith(QStringLiteral("help:"))) {
                showHelp(link);
                return true;
            }
            return QDesktopServices::openUrl(QUrl(link));
        });
        // The listener id is kept so the destructor can remove exactly this listener. This is also
        // why registryChanged may use frame_ without checking it.
        menuListener_ = frame_->menu().addChangeListener([this] { registryChanged(); });
        // The first rebuild switches on the items that are always there (tools, help).
        frame_->menu().updateMenus();
        // The main scene reports its title. A signal goes out only when the title differs from the
        // last one, so repeated equal titles cost nothing.
        frame_->app().connectMainScene([this](const std::string& title) {
            const QString t = QString::fromStdString(title);
            if (t == title_) return;
            title_ = t;
            emit windowTitleChanged();
        });
        // The root is told it appears before the first syncTabs, so the tab list and index read
        // afterwards are its initial state.
        root.viewWillAppear();
        syncTabs();
    }
    // MIDI output that was left on is on again from the start.
    if (hub_.settings().midiMode()) hub_.enableMidi(true);
    // A MIDI keyboard or guitar plays into the board and the screen in front.
    if (frame_) {
        // The handler is made before the input, because the input's listener keeps a raw pointer
        // to the handler.
        midiInputHandler_ =
            std::make_unique<MidiInputHandler>(hub_, &frame_->players(), hubFretboardView(hub_));
        // The port is read from settings each time the input asks for it, so a changed port
        // setting takes effect without rebuilding the input.
        midiInput_ = std::make_unique<MidiInput>(
            hub_.queueMain(), MidiInput::systemBackends("Doveded"),
            [this] { return hub_.settings().midiInputPort(); });
        midiInput_->setListener(
            [handler = midiInputHandler_.get()](const MidiNoteEvent& e) { handler->noteEvent(e); });
    }
    // With a frame this passes to the root; without one it sets the "Doveded-" title directly.
    setSceneTitle();
    updateDisplayTick();
}

// The MIDI input goes first so no note reaches a destroyed handler. The observers and the
// display-tick hold keyed by this are released next, and then every frame callback that captures
// this is cleared, because the frame outlives this object.
AppController::~AppController() {
    midiInput_.reset();
    midiInputHandler_.reset();
    hub_.notifications().removeObserver(this);
    hub_.holdDisplayTick(this, false);
    hamburger_.reset();
    if (frame_) {
        frame_->menu().removeChangeListener(menuListener_);
        frame_->root().setChangeListener({});
        frame_->root().setAlertPresenter({});
        frame_->root().clearScene();
        frame_->app().setLinkOpener({});
    }
    // The views go before the services they use.
    screen_.reset();
    help_.reset();
    userTypes_.reset();
    fretlight_.reset();
    metronome_.reset();
    tuner_.reset();
    settings_.reset();
    discovery_.reset();
}

// The tick is held only while the metronome plays or the guitar is connected; any other state
// releases this object's hold.
void AppController::updateDisplayTick() {
    // A scale being played holds the timer through its fretboard.
    const bool needed =
        hub_.metronomeModel().playing() || hub_.bluetoothStatus() == bluetooth_status::kConnected;
    hub_.holdDisplayTick(this, needed);
}

// darkChanged goes out only on a real change, so binding the same value again is silent.
void AppController::setDark(bool dark) {
    if (dark == dark_) return;
    dark_ = dark;
    emit darkChanged();
}

// Empty until openMenu has made a hamburger snapshot. A section without a category gives an empty
// string, and any tint other than green reads as "blue".
QVariantList AppController::menuSections() const {
    QVariantList out;
    if (!hamburger_) return out;
    for (const auto& section : hamburger_->sections()) {
        QVariantList rows;
        for (const auto& row : section.rows) {
            rows.append(QVariantMap{
                {"title", QString::fromStdString(row.title)},
                {"checked", row.checked},
                {"tint", row.tint == HamburgerMenu::Tint::Green ? QStringLiteral("green")
                                                                : QStringLiteral("blue")},
                {"enabled", row.enabled},
                {"opacity", row.opacity}});
        }
        out.append(QVariantMap{
            {"category", section.category ? QString::fromStdString(*section.category) : QString()},
            {"open", section.open},
            {"rows", rows}});
    }
    return out;
}

namespace {

// The one shape used both for the full menu bar list and for a single entry read with
// menuBarEntry, so both agree on keys.
QVariantMap entryData(const MenuBarEntry& e) {
    return QVariantMap{{"title", QString::fromStdString(e.title)},
                       {"shortcut", QString::fromStdString(e.shortcut)},
                       {"enabled", e.enabled},
                       {"checked", e.checked}};
}

}  // namespace

QVariantList AppController::menuBarMenus() const {
    QVariantList out;
    if (!frame_) return out;
    for (const auto& menu : frame_->menu().menuBar()) {
        QVariantList entries;
        for (const auto& e : menu.entries) entries.append(entryData(e));
        out.append(
            QVariantMap{{"title", QString::fromStdString(menu.title)}, {"entries", entries}});
    }
    return out;
}

// Negative indices are rejected before the casts to size_t; out-of-range ones give an empty map
// rather than touching the vector.
QVariantMap AppController::menuBarEntry(int menu, int entry) const {
    if (!frame_ || menu < 0 || entry < 0) return {};
    const auto menus = frame_->menu().menuBar();
    if (static_cast<std::size_t>(menu) >= menus.size()) return {};
    const auto& entries = menus[static_cast<std::size_t>(menu)].entries;
    if (static_cast<std::size_t>(entry) >= entries.size()) return {};
    return entryData(entries[static_cast<std::size_t>(entry)]);
}

// The shape lists each menu title followed by its entries' identifiers prefixed with a tab. For
// example, menu "Edit" with entries "copy" and "paste" gives "Edit", "\tcopy", "\tpaste", so a
// title and an identifier with the same text stay distinct. menuBarShapeChanged fires only when
// entries come or go, but the revision always rises so every entry's state is read again.
void AppController::registryChanged() {
    std::vector<std::string> shape;
    for (const auto& menu : frame_->menu().menuBar()) {
        shape.push_back(menu.title);
        for (const auto& e : menu.entries) shape.push_back("\t" + e.identifier);
    }
    if (shape != menuBarShape_) {
        menuBarShape_ = std::move(shape);
        emit menuBarShapeChanged();
    }
    ++menuRevision_;
    emit menuChanged();
}

// updateMenus runs first so the snapshot is current. Each call replaces any earlier hamburger. The
// lambdas let the menu route a chosen item to the root, ask whether the popover still animates,
// and ask the view to dismiss it.
void AppController::openMenu() {
    if (!frame_) return;
    frame_->menu().updateMenus();
    hamburger_ = std::make_unique<HamburgerMenu>(
        frame_->menu(), hub_.queueMain(),
        [root = &frame_->root()](const std::string& id) { root->showItem(id); },
        [this] { return menuAnimating_; }, [this] { emit menuDismissRequested(); });
    hamburger_->setChangeListener([this] { emit menuChanged(); });
    emit menuChanged();
}

// Negative sections are ignored; the hamburger itself handles indices that are too large.
void AppController::toggleMenuSection(int section) {
    if (hamburger_ && section >= 0) hamburger_->toggleSection(static_cast<std::size_t>(section));
}

// False when no menu is open or an index is negative; otherwise the hamburger's own answer is
// returned.
bool AppController::chooseMenuRow(int section, int row) {
    if (!hamburger_ || section < 0 || row < 0) return false;
    return hamburger_->chooseRow(static_cast<std::size_t>(section), static_cast<std::size_t>(row));
}

// The entry is copied into a MenuCommand, with disabled meaning not enabled and on meaning
// checked, and the app performs it. Bad indices do nothing.
void AppController::runMenuBarEntry(int menu, int entry) {
    if (!frame_ || menu < 0 || entry < 0) return;
    const auto menus = frame_->menu().menuBar();
    if (static_cast<std::size_t>(menu) >= menus.size()) return;
    const auto& entries = menus[static_cast<std::size_t>(menu)].entries;
    if (static_cast<std::size_t>(entry) >= entries.size()) return;
    const auto& e = entries[static_cast<std::size_t>(entry)];
    MenuCommand command;
    command.title = e.title;
    command.action = e.action;
    command.propertyList = e.propertyList;
    command.disabled = !e.enabled;
    command.on = e.checked;
    frame_->app().performCommand(command);
}

// The virtual guitar request goes out for any screen. The other items reach the tool windows only
// when there is no frame or no feature screen is selected.
void AppController::hamburgerTapped(const std::string& item) {
    // Windows of the frame's own, whichever screen is in front.
    if (item == "Virtual Guitar") emit virtualGuitarRequested();
    // A feature screen in front answers the rest itself.
    if (frame_ && frame_->root().selectedScreen()) return;
    if (item == "Instrument Tuner") emit tunerRequested();
    if (item == "Metromome") emit metronomeRequested();
    if (item == "Settings") emit settingsRequested();
    if (item == "Fretlight Guitar Config") emit fretlightRequested();
}

// Without a frame, closing does nothing here.
void AppController::mainWindowClosing() {
    if (frame_) {
        frame_->app().mainSceneWillResignActive();
        frame_->app().disconnectMainScene();
    }
}

// The selected screen, or none, becomes the toolbar's controller. With no selection the index
// reads as 0. Each signal is emitted only when its value differs from the stored one, and a
// changed tab list also re-evaluates the display tick.
void AppController::syncTabs() {
    if (!frame_) return;
    const auto& root = frame_->root();
    QStringList names;
    for (const auto& tab : root.tabs()) names.append(QString::fromStdString(tab.functionName));
    screen_->setController(root.selectedScreen());
    const int index = static_cast<int>(root.selectedIndex().value_or(0));
    const bool listChanged = names != screens_;
    screens_ = names;
    if (listChanged) {
        emit screensChanged();
        updateDisplayTick();
    }
    if (index != currentIndex_) {
        currentIndex_ = index;
        emit currentIndexChanged();
    }
    if (const std::string shown = currentScreenIdentifier(); shown != shownScreen_) {
        shownScreen_ = shown;
        emit screenViewChanged();
    }
}

// Used when there is no frame. An index past the new list falls back to 0, and both signals always
// fire, even for an equal list.
void AppController::setScreens(QStringList screens) {
    screens_ = std::move(screens);
    if (currentIndex_ >= screens_.size()) currentIndex_ = 0;
    emit screensChanged();
    emit currentIndexChanged();
    updateDisplayTick();
}

// With a frame, the root decides, and its change listener brings the result back through syncTabs.
// Without one, the same index, a negative index or one past the list is ignored.
void AppController::selectTabBarView(int index) {
    if (frame_) {
        frame_->root().selectTabBarView(index);
        return;
    }
    if (index == currentIndex_ || index < 0 || index >= screens_.size()) return;
    currentIndex_ = index;
    emit currentIndexChanged();
    setSceneTitle();
}

// Wraps around: with 3 screens at index 2, (2 + 1) % 3 gives 0. With a frame, an empty tab list is
// left alone.
void AppController::selectNextIndex() {
    if (frame_) {
        if (!frame_->root().tabs().empty()) frame_->root().selectNextIndex();
        return;
    }
    if (screens_.isEmpty()) return;
    selectTabBarView((currentIndex_ + 1) % static_cast<int>(screens_.size()));
}

// Adding n keeps the operand non-negative, because % in C++ keeps the sign: at index 0 of 3, (0 +
// 3 - 1) % 3 gives 2, not -1.
void AppController::selectPreviousIndex() {
    if (frame_) {
        if (!frame_->root().tabs().empty()) frame_->root().selectPreviousIndex();
        return;
    }
    if (screens_.isEmpty()) return;
    const int n = static_cast<int>(screens_.size());
    selectTabBarView((currentIndex_ + n - 1) % n);
}

// The frameless title is emitted only when it differs from the last one.
void AppController::setSceneTitle() {
    if (frame_) {
        frame_->root().setSceneTitle();
        return;
    }
    const QString title = QStringLiteral("Doveded-") + QString::fromStdString(hub_.context());
    if (title == title_) return;
    title_ = title;
    emit windowTitleChanged();
}

// With a frame, the app may refuse to connect the scene; then the flag stays false and the caller
// gets false.
bool AppController::openTunerWindow() {
    if (tunerShowing_) return false;
    if (frame_ && !frame_->app().connectTunerScene()) return false;
    tunerShowing_ = true;
    emit showingChanged();
    return true;
}

// Closing a window that is not marked as showing is ignored, so a second close call emits nothing.
void AppController::tunerWindowClosed() {
    if (!tunerShowing_) return;
    if (frame_) {
        // The screen that opened it hears of it; before any screen exists only the flag goes.
        if (frame_->app().mainViewController())
            frame_->app().disconnectTunerScene();
        else
            frame_->app().setTunerShowing(false);
    }
    tunerShowing_ = false;
    emit showingChanged();
}

bool AppController::openMetronomeWindow() {
    if (metronomeShowing_) return false;
    if (frame_ && !frame_->app().connectMetronomeScene()) return false;
    // The window's flag first, so that the screen's popover never shows beside it.
    metronomeShowing_ = true;
    emit showingChanged();
    // Told only when a main view controller exists to react.
    if (frame_ && frame_->app().mainViewController()) frame_->app().metronomeSceneDidBecomeActive();
    return true;
}

void AppController::metronomeWindowClosed() {
    if (!metronomeShowing_) return;
    if (frame_) {
        if (frame_->app().mainViewController())
            frame_->app().disconnectMetronomeScene();
        else
            frame_->app().setMetronomeShowing(false);
    }
    metronomeShowing_ = false;
    emit showingChanged();
}

// Same one-at-a-time rule as the tuner window.
bool AppController::openInstrumentWindow() {
    if (instrumentWindowShowing_) return false;
    if (frame_ && !frame_->app().connectInstrumentSelectionScene()) return false;
    instrumentWindowShowing_ = true;
    emit showingChanged();
    return true;
}

// Mirrors tunerWindowClosed: disconnect when a main view controller exists, otherwise only clear
// the app's flag.
void AppController::instrumentWindowClosed() {
    if (!instrumentWindowShowing_) return;
    if (frame_) {
        if (frame_->app().mainViewController())
            frame_->app().disconnectInstrumentSelectionScene();
        else
            frame_->app().setInstrumentSelectionShowing(false);
    }
    instrumentWindowShowing_ = false;
    emit showingChanged();
}

// Each known name either emits its request or acts at once and returns true. An unknown name does
// nothing and returns false.
bool AppController::runCommand(const QString& command) {
    if (command == QLatin1String("tuner")) {
        emit tunerRequested();
    } else if (command == QLatin1String("metronome")) {
        emit metronomeRequested();
    } else if (command == QLatin1String("settings")) {
        emit settingsRequested();
    } else if (command == QLatin1String("fretlight")) {
        emit fretlightRequested();
    } else if (command == QLatin1String("userTypes")) {
        emit userTypesRequested();
    } else if (command == QLatin1String("instruments")) {
        emit instrumentWindowRequested();
    } else if (command == QLatin1String("virtualGuitar")) {
        emit virtualGuitarRequested();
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

namespace {
// A linear search of the shortcut table by command name; nullptr when no entry matches.
const WindowCommand* windowCommandNamed(const QString& command) {
    const std::string name = command.toStdString();
    for (const auto& c : windowCommands())
        if (c.command == name) return &c;
    return nullptr;
}
}  // namespace

// The explicit length means the text is taken by size rather than up to a terminator. An unknown
// command gives an empty string.
QString AppController::commandTitle(const QString& command) const {
    const auto* c = windowCommandNamed(command);
    return c ? QString::fromUtf8(c->title.data(), static_cast<qsizetype>(c->title.size()))
             : QString();
}

QString AppController::commandShortcut(const QString& command) const {
    const auto* c = windowCommandNamed(command);
    return c ? QString::fromUtf8(c->shortcut.data(), static_cast<qsizetype>(c->shortcut.size()))
             : QString();
}

// The checks run in order and the first one that fails names the problem. Offline rendering never
// reports one. The audio bus counts as a problem only when some output is live but not all are
// open. soundChanged fires only when the sentence changes.
void AppController::updateSoundState() {
    const SoundEngineConfig engine = hub_.soundEngine();
    QString problem;
    if (!engine.output.live) {
        // Rendered offline (tests, benchmarks): nobody listens live.
    } else if (engine.output.driver == "none") {
        problem = tr("Sound is off: the audio output is set to none.");
    } else if (!engine.soundFont) {
        problem = tr("No sound: no SoundFont was found.");
    } else if (const auto bus = AudioBus::status(); bus.anyLive && !bus.allOpen) {
        problem = tr("No sound: no audio output could be opened. Doveded keeps trying.");
    }
    if (problem == soundProblem_) return;
    soundProblem_ = problem;
    emit soundChanged();
}

// Wakes every bus and then checks at once, instead of waiting for the next one-second tick.
void AppController::retrySound() {
    AudioBus::wakeAll();
    updateSoundState();
}

// The topic is opened in the help model first, so the window shows the right page when it appears.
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
QObject* AppController::userTypesObject() const {
    return userTypes_.get();
}
QObject* AppController::helpObject() const {
    return help_.get();
}
// Both signals fire because choosers, the virtual guitar, screenView and screenModel all read
// views_.
void AppController::setViews(Views views) {
    views_ = std::move(views);
    emit featureViewsChanged();
    emit screenViewChanged();
}

// Empty with no frame, with no selection, or when the selected index is past the tab list.
std::string AppController::currentScreenIdentifier() const {
    if (!frame_) return {};
    const auto& root = frame_->root();
    const auto index = root.selectedIndex();
    return index && *index < root.tabs().size() ? root.tabs()[*index].identifier : std::string();
}

// Empty while no screen is in front or no view function has been set.
QString AppController::screenView() const {
    const std::string id = currentScreenIdentifier();
    return id.empty() || !views_.screenView ? QString() : views_.screenView(id);
}

// Null under the same conditions as screenView.
QObject* AppController::screenModel() const {
    const std::string id = currentScreenIdentifier();
    return id.empty() || !views_.screenModel ? nullptr : views_.screenModel(id);
}

QObject* AppController::screenObject() const {
    return screen_.get();
}

}  // namespace doveded
