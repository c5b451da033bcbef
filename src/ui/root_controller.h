#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace doveded {

class DovededSharedData;
class MainViewController;

// The tab controller of the main window: the feature screens that exist, in tab order, the map
// from a screen's identifier to its tab, the selected tab and the window title. A screen exists
// when a factory has been registered under its identifier; the later screens drop in that way.
// It drives the screens' life cycle: the screen that leaves is told it will disappear, the one
// that arrives that it will and did appear. Main thread only.
class RootController {
  public:
    using ScreenFactory = std::function<std::unique_ptr<MainViewController>()>;

    struct TabDefinition {
        std::string functionName;  // shown on the tab: "Chords"
        std::string identifier;    // "ChordsVC"
    };
    struct Tab {
        std::string functionName;
        std::string identifier;
        MainViewController* screen = nullptr;
    };
    struct Alert {
        std::string title;
        std::string message;
        std::string button;
    };

    static constexpr const char* kTitlePrefix = "Doveded-";
    static constexpr const char* kLaunchScreen = "JamVC";

    // Every tab the application can have, in tab order.
    static const std::vector<TabDefinition>& tabTable();

    explicit RootController(DovededSharedData& hub);
    ~RootController();
    RootController(const RootController&) = delete;
    RootController& operator=(const RootController&) = delete;

    // Registers (or replaces) the factory of the screen with that identifier.
    void registerScreen(const std::string& identifier, ScreenFactory factory);
    bool hasScreenFactory(const std::string& identifier) const;
    // Empties the list, then makes every screen of the table that has a factory, in order,
    // registering each under its identifier at the next index. Nothing is selected yet.
    void buildTabList();

    // Drops every screen without the disappear steps (shutting down).
    void clearTabs();

    const std::vector<Tab>& tabs() const { return tabs_; }
    // With one screen or none the tab bar is not shown.
    bool tabBarHidden() const { return tabs_.size() <= 1; }
    std::optional<std::size_t> selectedIndex() const { return selected_; }
    MainViewController* selectedScreen() const;

    // --- the index map
    void setIndexForTitle(const std::string& identifier, int index);
    // The stored index, 0 for an unknown identifier.
    int getIndexForTitle(const std::string& identifier) const;

    // --- selection
    void changeRootViewControllerTo(const std::string& identifier);
    // Selects the tab when it is not the selected one (an index out of range does nothing).
    void selectTabBarView(int index);
    void setVCFromIndex(int index);
    // Wraps after the last tab to the first, and before the first to the last.
    void selectNextIndex();
    void selectPreviousIndex();
    // The main window is about to appear: opens on the Jam screen and sets the title.
    void viewWillAppear();

    // --- the window title: "Doveded-" and the hub's context, while a scene is attached.
    void setScene(std::function<void(const std::string& title)> setTitle);
    void clearScene();
    bool hasScene() const { return static_cast<bool>(sceneTitleSetter_); }
    void setSceneTitle();
    const std::string& sceneTitle() const { return sceneTitle_; }

    // --- routing to the selected screen
    void selectMenuItem(const std::string& text);
    void showHelp();
    void showHelpForItem(const std::string& text);
    // Posts "HamburgerTapped" later on the main queue with the item as object and a new "id".
    void showItem(const std::string& item);
    static std::string makeUuid();

    // --- low memory: shows the alert through the presenter, then asks the hub to clear what
    // it can.
    void setAlertPresenter(std::function<void(const Alert&)> present) {
        alertPresenter_ = std::move(present);
    }
    void didReceiveMemoryWarning();

    // Called after the tab list, the selection or the title changed.
    void setChangeListener(std::function<void()> listener) { listener_ = std::move(listener); }

  private:
    void select(std::size_t index);
    void changed();

    DovededSharedData& hub_;
    std::map<std::string, ScreenFactory> factories_;
    std::vector<std::unique_ptr<MainViewController>> screens_;
    std::vector<Tab> tabs_;
    std::map<std::string, int> vcIndex_;
    std::optional<std::size_t> selected_;
    std::function<void(const std::string&)> sceneTitleSetter_;
    std::string sceneTitle_;
    std::function<void(const Alert&)> alertPresenter_;
    std::function<void()> listener_;
};

}  // namespace doveded
