#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/value.h"

namespace doveded {

class DovededSharedData;
class MainViewController;
class MenuController;
class RootController;
struct MenuCommand;

// What the application knows of itself.
struct AppInfo {
    std::string version;  // shown by the settings page as "version_preference"
    std::string build;    // "build_preference"; may be empty
    std::string bundleIdentifier;
};

// The addresses behind the Help menu's fixed entries.
// The manual is the help book's contents page; the rating page and the support address exist
// only when the settings give them (empty: their rows are hidden).
struct AppLinks {
    std::string manual = "help:anchor=Manual";
    std::string rating;
    std::string support;
};

// The application's own logic without a window system: the launch sequence and the user
// defaults it owns, the events of the main and secondary windows with their one-of-each rules,
// the process-wide showing flags, and the menu command actions. The window layer calls the
// event members as its windows come and go. Main thread only.
class AppDelegate {
  public:
    static constexpr const char* kTunerTitle = "Instrument Tuner";
    static constexpr const char* kInstrumentSelectionTitle = "Instrument Selection";
    static constexpr const char* kMetronomeTitle = "Metromome";

    // Opens a link; answers whether it could. Set by the window layer.
    using LinkOpener = std::function<bool(const std::string& url)>;

    // hub: the process's hub; root and menu: the tab controller and the menu registry, which
    // live as long as this. Installs the hub's hook that retitles "Chord Fingering".
    AppDelegate(DovededSharedData& hub, RootController& root, MenuController& menu, AppInfo info,
                AppLinks links = {});
    ~AppDelegate();
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    // --- launch
    // Registers the settings-bundle defaults found under the resources folder
    // ("Settings.bundle/Root.plist", entries of "PreferenceSpecifiers" with a "Key") and stores
    // "NSQuitAlwaysKeepsWindows" = false. A missing bundle, file or list registers nothing.
    bool willFinishLaunching();
    // The Features entries and help rows of screens that are not built are disabled; the Help
    // menu's rows without an address are hidden. Done when the tab list is built.
    void updateScreenMenus();
    static Value::Dict settingsBundleDefaults(const std::filesystem::path& rootPlist);

    // Seconds since 1970 for the first-open date; the system's calendar clock unless replaced.
    void setWallClock(std::function<double()> now) { wallClock_ = std::move(now); }

    // --- main window
    // Answers false (the new window stays empty) when a main window is already connected;
    // otherwise builds the tab list and attaches the title setter.
    bool connectMainScene(std::function<void(const std::string&)> setTitle);
    // Every activation: the reset request, the version stamp, the first-open date and the
    // session count.
    void mainSceneDidBecomeActive();
    // Clears "showUnplayables", writes the defaults out and stops the metronome.
    void mainSceneWillResignActive();
    void mainSceneWillEnterForeground();  // posts "NotifyEnterForeground"
    void mainSceneDidEnterBackground();   // posts "NotifyREsignActiveState"
    // Closing the main window quits: answers the exit status (0).
    int disconnectMainScene();
    bool mainSceneConnected() const { return mainConnected_; }

    // --- the tuner window: connect answers whether the window is the one tuner (the caller then
    // titles it kTunerTitle); otherwise it stays untitled and the flags keep their values.
    bool connectTunerScene();
    void tunerSceneWillResignActive();
    void disconnectTunerScene();

    // --- the instrument selection window: connect answers false when one is already open; the
    // caller then destroys the new window at once; otherwise it titles it
    // kInstrumentSelectionTitle. onClose: the window's notifyOfClose.
    bool connectInstrumentSelectionScene(std::function<void()> onClose = {});
    void instrumentSelectionSceneWillResignActive();
    void disconnectInstrumentSelectionScene();

    // --- the metronome window: connect answers whether this is the one (titled
    // kMetronomeTitle).
    bool connectMetronomeScene();
    void metronomeSceneDidBecomeActive();
    void metronomeSceneWillResignActive();
    void disconnectMetronomeScene();

    // --- process-wide state
    bool metronomeShowing() const { return metronomeShowing_; }
    void setMetronomeShowing(bool v) { metronomeShowing_ = v; }
    bool tunerShowing() const { return tunerShowing_; }
    void setTunerShowing(bool v) { tunerShowing_ = v; }
    bool instrumentSelectionShowing() const { return instrumentSelectionShowing_; }
    void setInstrumentSelectionShowing(bool v) { instrumentSelectionShowing_ = v; }
    // The feature screen that owns the fretboard; screens set it when made and clear it when
    // they go.
    MainViewController* mainViewController() const { return mainViewController_; }
    void setMainViewController(MainViewController* screen) { mainViewController_ = screen; }
    RootController& rootController() { return root_; }
    MenuController& menuController() { return menu_; }
    // The help book's base address and the same with the help files' folder.
    std::string baseLocalURLString() const;
    std::string baseLocalURLHelpBook() const;

    // --- menu command actions: each decodes the command's {category: code} and routes it.
    void setLinkOpener(LinkOpener opener) { openLink_ = std::move(opener); }
    void toolsMenuAction(const MenuCommand& command);
    void featuresMenuAction(const MenuCommand& command);
    void fileMenuAction(const MenuCommand& command);
    void fretboardMenuAction(const MenuCommand& command);
    void extrasMenuAction(const MenuCommand& command);
    void helpAction(const MenuCommand& command);
    // Dispatches to the action the command names.
    void performCommand(const MenuCommand& command);
    // Opens "help:anchor=" + the name without ";/?:@&=+$," and spaces; "help:anchor=Overview"
    // when that is no valid link; nothing when that fails too.
    void specificHelp(const std::string& name);
    static std::string helpAnchorFor(const std::string& name);
    void disabledMenuAction();

  private:
    void needMainViewController(const char* event) const;

    DovededSharedData& hub_;
    RootController& root_;
    MenuController& menu_;
    AppInfo info_;
    AppLinks links_;
    LinkOpener openLink_;
    std::function<double()> wallClock_;
    bool mainConnected_ = false;
    bool metronomeShowing_ = false;
    bool tunerShowing_ = false;
    bool instrumentSelectionShowing_ = false;
    MainViewController* mainViewController_ = nullptr;
    std::function<void()> instrumentSelectionClose_;
};

}  // namespace doveded
