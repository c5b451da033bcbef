/*
 * Implements the application delegate. At launch it registers the settings defaults. On each
 * activation of the main window it stamps the version, the first-open date and the session count,
 * and when that window resigns it writes the settings and stops the metronome. The tuner,
 * instrument selection and metronome windows each keep a showing flag, admit one window at a time
 * and pass their state on to the current main view controller when one exists. Menu commands reach
 * performCommand, which picks an action by name; each action reads an integer code under its
 * category and maps it through a fixed table to a name for the root controller, while Help entries
 * open links.
 */
#include "ui/app_delegate.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <optional>

#include "metronome/metronome_model.h"
#include "platform/log.h"
#include "platform/notification_names.h"
#include "platform/paths.h"
#include "platform/property_list.h"
#include "store/doveded_shared_data.h"
#include "ui/main_view_controller.h"
#include "ui/menu_controller.h"
#include "ui/root_controller.h"

namespace doveded {

namespace {

// Keys of the user defaults this delegate reads or writes. The version and build keys are the ones
// the settings page shows.
constexpr const char* kResetKey = "RESET_APP_KEY";
constexpr const char* kVersionKey = "version_preference";
constexpr const char* kBuildKey = "build_preference";
constexpr const char* kQuitKeepsWindowsKey = "NSQuitAlwaysKeepsWindows";
constexpr const char* kFirstOpenKey = "FirstOpen";
constexpr const char* kSessionCountKey = "AppSessionCount";
constexpr const char* kShowUnplayablesKey = "showUnplayables";

// For example, {"Tools": 1} gives 1. A missing category or a non-integer value gives nothing, and
// every caller then ignores the command.
std::optional<std::int64_t> commandCode(const MenuCommand& command, const char* category) {
    auto it = command.propertyList.find(category);
    if (it == command.propertyList.end() || !it->second.isInt()) return std::nullopt;
    return it->second.toInt();
}

// The name a code stands for in a table, or nothing for a code outside it.
const char* nameForCode(std::int64_t code, std::initializer_list<const char*> names) {
    // Example: code 2 in a six-name table gives the third name. Code -1 or code 6 gives null, and
    // the callers then do nothing.
    if (code < 0 || static_cast<std::size_t>(code) >= names.size()) return nullptr;
    return names.begin()[code];
}

}  // namespace

AppDelegate::AppDelegate(DovededSharedData& hub, RootController& root, MenuController& menu,
                         AppInfo info, AppLinks links)
    : hub_(hub),
      root_(root),
      menu_(menu),
      info_(std::move(info)),
      links_(std::move(links)),
      wallClock_([] {
          using namespace std::chrono;
          // Seconds since the epoch from the system calendar clock, as a double. setWallClock can
          // replace this function, for instance with a fixed value.
          return duration<double>(system_clock::now().time_since_epoch()).count();
      }) {
    // The hook retitles the Fretboard menu's Chord Fingering row with whatever title the hub hands
    // it. It holds the menu by reference, so the destructor must remove it.
    hub_.setShowChordFingeringHook([&menu = menu_](const std::string& title) {
        menu.setTitle("Fretboard", "Chord Fingering", title);
    });
}

AppDelegate::~AppDelegate() {
    // An empty function replaces the hook, so the hub no longer reaches the menu through this
    // delegate once it is gone.
    hub_.setShowChordFingeringHook({});
}

// --- launch

Value::Dict AppDelegate::settingsBundleDefaults(const std::filesystem::path& rootPlist) {
    // Later entries win: two entries with the same Key keep the last DefaultValue, and an entry
    // with that Key but no DefaultValue removes any default gathered for it earlier. Entries
    // without a string Key are skipped.
    Value::Dict defaults;
    std::error_code ec;
    // A missing file, an unreadable list or a missing PreferenceSpecifiers list each return an
    // empty dictionary.
    if (!std::filesystem::is_regular_file(rootPlist, ec)) return defaults;
    const auto root = readPropertyList(rootPlist);
    if (!root) return defaults;
    const Value* specifiers = root->find("PreferenceSpecifiers");
    if (!specifiers || !specifiers->list()) return defaults;
    for (const Value& entry : *specifiers->list()) {
        const Value* key = entry.find("Key");
        if (!key || !key->string()) continue;
        if (const Value* value = entry.find("DefaultValue"))
            defaults.insert_or_assign(*key->string(), *value);
        else
            defaults.erase(*key->string());
    }
    return defaults;
}

bool AppDelegate::willFinishLaunching() {
    auto& defaults = hub_.platform().defaults();
    const auto rootPlist = hub_.platform().paths().resources / "Settings.bundle" / "Root.plist";
    const auto registered = settingsBundleDefaults(rootPlist);
    // An empty dictionary is not registered, so a missing bundle leaves the existing registrations
    // alone.
    if (!registered.empty()) defaults.registerDefaults(registered);
    // Written on every launch, so it replaces whatever value was stored before.
    defaults.set(kQuitKeepsWindowsKey, Value(false));
    return true;
}

// --- main window

bool AppDelegate::connectMainScene(std::function<void(const std::string&)> setTitle) {
    // A second connect while a main window is connected answers false and changes nothing else.
    if (mainConnected_) return false;
    mainConnected_ = true;
    // The tab list must exist before updateScreenMenus, which enables rows only for screens it
    // finds among the tabs.
    root_.buildTabList();
    updateScreenMenus();
    // The title setter is handed over last, after the tabs and menus are in place.
    root_.setScene(std::move(setTitle));
    return true;
}

void AppDelegate::updateScreenMenus() {
    // A screen that is not built has no tab: its Features entry and its help row would lead
    // nowhere (the first tab, or an empty page).
    for (const auto& def : RootController::tabTable()) {
        const auto& tabs = root_.tabs();
        const bool built = std::any_of(tabs.begin(), tabs.end(), [&](const RootController::Tab& t) {
            return t.identifier == def.identifier;
        });
        // The Features entry and the Help row of a screen follow the same built test.
        menu_.setEnabled("Features", def.functionName, built);
        menu_.setEnabled("Help", def.functionName, built);
    }
    // No invented addresses: without one the row is not offered.
    menu_.setHiddenForGood("Help", "Rate Doveded", links_.rating.empty());
    menu_.setHiddenForGood("Help", "Contact Us", links_.support.empty());
    menu_.updateMenus();
}

void AppDelegate::mainSceneDidBecomeActive() {
    auto& defaults = hub_.platform().defaults();
    // The reset flag is cleared before the reset runs, so one request acts on one activation only.
    if (defaults.boolean(kResetKey).value_or(false)) {
        defaults.set(kResetKey, Value(false));
        // With no identifier, only a warning is logged and the stored defaults stay as they are.
        if (info_.bundleIdentifier.empty()) {
            logWarning("Reset requested, but the application has no identifier to reset");
        } else {
            defaults.removePersistentDomain();
            // The settings object holds its values; read them again from what is left.
            hub_.settings().load();
        }
    }
    defaults.set(kVersionKey, Value(info_.version));
    defaults.set(kBuildKey, Value(info_.build));
    // Only a missing or non-date value is replaced, so the first recorded date survives every
    // later activation.
    if (!defaults.object(kFirstOpenKey) || !defaults.object(kFirstOpenKey)->isDate())
        defaults.set(kFirstOpenKey, Value(Value::Date{wallClock_()}));
    // A missing count reads as 0, so the first activation stores 1, the next 2, and so on.
    defaults.set(kSessionCountKey, Value(defaults.integer(kSessionCountKey).value_or(0) + 1));
}

void AppDelegate::mainSceneWillResignActive() {
    auto& defaults = hub_.platform().defaults();
    // Both the live setting and its stored key are cleared, so unplayable chords start hidden
    // after the window returns.
    hub_.settings().setShowUnplayableChords(false);
    defaults.set(kShowUnplayablesKey, Value(false));
    // A failed write is only logged; the metronome is stopped either way.
    if (!defaults.synchronize()) logWarning("The settings could not be written");
    hub_.metronomeModel().stop();
}

void AppDelegate::mainSceneWillEnterForeground() {
    hub_.notifications().post(kNotifyEnterForeground);
}

void AppDelegate::mainSceneDidEnterBackground() {
    hub_.notifications().post(kNotifyResignActiveState);
}

int AppDelegate::disconnectMainScene() {
    // Clearing the flag lets a later main window connect again.
    mainConnected_ = false;
    root_.clearScene();
    return 0;
}

// This only logs; every caller tests the pointer again before using it.
void AppDelegate::needMainViewController(const char* event) const {
    if (!mainViewController_)
        logError(std::string("Internal error: ") + event +
                 " before any feature screen was made; ignored");
}

// --- tuner window

bool AppDelegate::connectTunerScene() {
    // Admits one tuner window at a time; the flag stays set until a resign or disconnect.
    if (tunerShowing_) return false;
    tunerShowing_ = true;
    return true;
}

void AppDelegate::tunerSceneWillResignActive() {
    // The flag is cleared even with no screen present, so a later connect is admitted.
    tunerShowing_ = false;
    needMainViewController("tuner window resigned");
    if (mainViewController_) mainViewController_->setShowingInstrumentTuner(false);
}

void AppDelegate::disconnectTunerScene() {
    // Disconnecting runs the same steps as resigning.
    tunerSceneWillResignActive();
}

// --- instrument selection window

bool AppDelegate::connectInstrumentSelectionScene(std::function<void()> onClose) {
    if (instrumentSelectionShowing_) return false;
    instrumentSelectionShowing_ = true;
    // The close callback is kept and called on each resign until disconnect drops it.
    instrumentSelectionClose_ = std::move(onClose);
    return true;
}

void AppDelegate::instrumentSelectionSceneWillResignActive() {
    instrumentSelectionShowing_ = false;
    needMainViewController("instrument window resigned");
    if (mainViewController_) mainViewController_->setShowingInstruments(false);
    if (instrumentSelectionClose_) instrumentSelectionClose_();
}

void AppDelegate::disconnectInstrumentSelectionScene() {
    instrumentSelectionSceneWillResignActive();
    // Dropped after the resign call, so on disconnect the callback runs once and never afterwards.
    instrumentSelectionClose_ = nullptr;
}

// --- metronome window

bool AppDelegate::connectMetronomeScene() {
    if (metronomeShowing_) return false;
    metronomeShowing_ = true;
    return true;
}

void AppDelegate::metronomeSceneDidBecomeActive() {
    // Activation marks the metronome as showing again, undoing an earlier resign.
    metronomeShowing_ = true;
    needMainViewController("metronome window activated");
    if (mainViewController_) mainViewController_->setShowingMetronome(true);
}

void AppDelegate::metronomeSceneWillResignActive() {
    metronomeShowing_ = false;
    needMainViewController("metronome window resigned");
    if (mainViewController_) mainViewController_->setShowingMetronome(false);
}

void AppDelegate::disconnectMetronomeScene() {
    metronomeSceneWillResignActive();
}

// --- help addresses

std::string AppDelegate::baseLocalURLHelpBook() const {
    // Joins the file address of the resources folder with the theory's help folder path.
    return fileUrl(hub_.platform().paths().resources) + hub_.theory().helpFolder().generic_string();
}

std::string AppDelegate::baseLocalURLString() const {
    // The same join, with helpFolder called with true.
    return fileUrl(hub_.platform().paths().resources) +
           hub_.theory().helpFolder(true).generic_string();
}

// --- menu commands

void AppDelegate::toolsMenuAction(const MenuCommand& command) {
    // Example: code 2 gives Settings, which the root controller shows as an item.
    const auto code = commandCode(command, "Tools");
    if (!code) return;
    if (const char* name =
            nameForCode(*code, {"Metromome", "Instrument Tuner", "Settings", "Scale Table",
                                "Instrument Selection", "Silence Notes"}))
        root_.showItem(name);
}

void AppDelegate::featuresMenuAction(const MenuCommand& command) {
    const auto code = commandCode(command, "Features");
    if (!code) return;
    // Feature codes name tab identifiers, not items, so they switch the root screen. Example: code
    // 0 gives ChordsVC.
    if (const char* id = nameForCode(
            *code, {"ChordsVC", "ScalesVC", "SongWriterVC", "NoteFinderVC", "ComparisonVC",
                    "FretboardGameVC", "FretboardCanvasVC", "JamVC", "TabVC"}))
        root_.changeRootViewControllerTo(id);
}

void AppDelegate::fileMenuAction(const MenuCommand& command) {
    const auto code = commandCode(command, "File");
    if (!code) return;
    if (const char* name =
            nameForCode(*code, {"Internal MIDI Browser", "Open MIDI File", "Enable/Disable Tracks",
                                "Open Song List", "Save Song"}))
        root_.showItem(name);
}

void AppDelegate::fretboardMenuAction(const MenuCommand& command) {
    const auto code = commandCode(command, "Fretboard");
    if (!code) return;
    if (const char* name = nameForCode(
            *code, {"Chord Fingering", "Fretboard Notes", "Instrument Selection",
                    "Change Instrument 2", "Capo", "Instrument 2 Capo", "String Tuning",
                    "String Tuning Instrument 2", "Game Options", "Show Notes/Position"}))
        root_.showItem(name);
}

void AppDelegate::extrasMenuAction(const MenuCommand& command) {
    const auto code = commandCode(command, "Extras");
    if (!code) return;
    // Only codes 0, 2 and 3 do something; any other code is ignored.
    if (*code == 0) root_.showItem("Fretlight Guitar Config");
    if (*code == 2) root_.showItem("Instrument List Selection");
    // The window of the light-up guitar for players without one.
    if (*code == 3) root_.showItem("Virtual Guitar");
}

void AppDelegate::helpAction(const MenuCommand& command) {
    // Help commands carry a string name rather than an integer code; any other value type is
    // ignored.
    auto it = command.propertyList.find("Help");
    if (it == command.propertyList.end() || !it->second.string()) return;
    const std::string& name = *it->second.string();
    if (name == "Doveded Manual") {
        // The manual opens whenever an opener is set, since its address has a default.
        if (openLink_) openLink_(links_.manual);
    } else if (name == "Rate Doveded") {
        // Rating and support open only with a non-empty address, matching the rows hidden in
        // updateScreenMenus.
        if (openLink_ && !links_.rating.empty()) openLink_(links_.rating);
    } else if (name == "Contact Us") {
        if (openLink_ && !links_.support.empty()) openLink_(links_.support);
    } else {
        // Any other name is treated as a help topic.
        specificHelp(name);
    }
}

void AppDelegate::performCommand(const MenuCommand& command) {
    // A disabled command is only logged and never reaches an action.
    if (command.disabled) {
        disabledMenuAction();
        return;
    }
    // Each action name is compared in turn; a name that matches none does nothing.
    if (command.action == "toolsMenuAction") toolsMenuAction(command);
    if (command.action == "featuresMenuAction") featuresMenuAction(command);
    if (command.action == "fileMenuAction") fileMenuAction(command);
    if (command.action == "fretboardMenuAction") fretboardMenuAction(command);
    if (command.action == "extrasMenuAction") extrasMenuAction(command);
    if (command.action == "helpAction") helpAction(command);
}

std::string AppDelegate::helpAnchorFor(const std::string& name) {
    // Example: "Capo / Tuning" loses its spaces and slash and gives help:anchor=CapoTuning.
    static const std::string removed = ";/?:@&=+$, ";
    std::string anchor;
    for (char c : name)
        if (removed.find(c) == std::string::npos) anchor += c;
    return "help:anchor=" + anchor;
}

void AppDelegate::specificHelp(const std::string& name) {
    const std::string link = helpAnchorFor(name);
    // A link holds printable ASCII only, without the characters that delimit its parts.
    static const std::string unsafe = "\"<>\\^`{|}#%[]";
    // A link that is only the prefix, as from a name made wholly of removed characters, is not
    // valid.
    bool valid = link.size() > std::string("help:anchor=").size();
    // Example: "C#" keeps '#', which is in the unsafe set, so the Overview page opens instead.
    for (unsigned char c : link)
        if (c <= 0x20 || c >= 0x7F || unsafe.find(static_cast<char>(c)) != std::string::npos)
            valid = false;
    // Without an opener nothing happens. A valid link that the opener refuses gets no fallback.
    if (!openLink_) return;
    if (valid && openLink_(link)) return;
    if (!valid) openLink_("help:anchor=Overview");
}

void AppDelegate::disabledMenuAction() {
    log(LogLevel::Info, "Disabled Menu Item Chosen...");
}

}  // namespace doveded
