/*
 * Keeps the main window's tabs. buildTabList makes a screen from each registered factory in
 * tabTable order, owns it in screens_, lists it in tabs_ by raw pointer and stores its index in
 * vcIndex_. Every selection passes through setVCFromIndex, which range-checks and calls select.
 * select tells the leaving screen it will disappear, loads and shows the arriving one, and
 * notifies the change listener. The title is rebuilt from the hub's context after each selection
 * while a scene setter is attached.
 */
#include "ui/root_controller.h"

#include <cstdio>
#include <random>

#include "platform/notification_names.h"
#include "store/doveded_shared_data.h"
#include "ui/main_view_controller.h"

namespace doveded {

// A function-local static, built once on first call and shared by every instance.
const std::vector<RootController::TabDefinition>& RootController::tabTable() {
    static const std::vector<TabDefinition> table = {
        {"Chords", "ChordsVC"},          {"Scales", "ScalesVC"},
        {"Song Writer", "SongWriterVC"}, {"Comparison", "ComparisonVC"},
        {"Note Finder", "NoteFinderVC"}, {"Fretboard Game", "FretboardGameVC"},
        {"Canvas", "FretboardCanvasVC"}, {"Jam", "JamVC"},
        {"Tab Viewer", "TabVC"},
    };
    return table;
}

RootController::RootController(DovededSharedData& hub) : hub_(hub) {}

RootController::~RootController() {
    clearTabs();
}

void RootController::clearTabs() {
    selected_.reset();
    tabs_.clear();
    screens_.clear();
}

void RootController::registerScreen(const std::string& identifier, ScreenFactory factory) {
    factories_[identifier] = std::move(factory);
}

bool RootController::hasScreenFactory(const std::string& identifier) const {
    return factories_.count(identifier) != 0;
}

void RootController::buildTabList() {
    // The leaving screen is told before the vectors are cleared, since tabs_ points into screens_.
    if (auto* screen = selectedScreen(); screen && screen->inFront()) screen->viewWillDisappear();
    selected_.reset();
    tabs_.clear();
    screens_.clear();
    for (const auto& def : tabTable()) {
        auto it = factories_.find(def.identifier);
        // A missing or empty factory, or one returning null, leaves its tab out and the next
        // screen takes the index: with no Scales factory, Song Writer gets 1.
        if (it == factories_.end() || !it->second) continue;
        auto screen = it->second();
        if (!screen) continue;
        setIndexForTitle(def.identifier, static_cast<int>(screens_.size()));
        tabs_.push_back(Tab{def.functionName, def.identifier, screen.get()});
        screens_.push_back(std::move(screen));
    }
    changed();
}

MainViewController* RootController::selectedScreen() const {
    return selected_ ? tabs_.at(*selected_).screen : nullptr;
}

void RootController::setIndexForTitle(const std::string& identifier, int index) {
    vcIndex_[identifier] = index;
}

int RootController::getIndexForTitle(const std::string& identifier) const {
    auto it = vcIndex_.find(identifier);
    // So changeRootViewControllerTo with an absent screen selects the first tab.
    return it == vcIndex_.end() ? 0 : it->second;
}

void RootController::changeRootViewControllerTo(const std::string& identifier) {
    selectTabBarView(getIndexForTitle(identifier));
    // Also refreshes the title when the tab was already selected and selectTabBarView returned
    // early.
    setSceneTitle();
}

void RootController::selectTabBarView(int index) {
    if (selected_ && static_cast<int>(*selected_) == index) return;
    setVCFromIndex(index);
}

void RootController::setVCFromIndex(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= tabs_.size()) return;
    select(static_cast<std::size_t>(index));
    setSceneTitle();
}

void RootController::selectNextIndex() {
    if (tabs_.empty()) return;
    // From no selection next is 0; with 3 tabs and index 2 selected, (2 + 1) % 3 gives 0.
    const std::size_t next = selected_ ? (*selected_ + 1) % tabs_.size() : 0;
    setVCFromIndex(static_cast<int>(next));
}

void RootController::selectPreviousIndex() {
    if (tabs_.empty()) return;
    const std::size_t n = tabs_.size();
    // From no selection or the first tab, previous is the last: with 3 tabs, 2.
    const std::size_t previous = selected_ && *selected_ > 0 ? *selected_ - 1 : n - 1;
    setVCFromIndex(static_cast<int>(previous));
}

void RootController::select(std::size_t index) {
    // An empty optional never equals an index, so the first selection always proceeds.
    if (selected_ == index) return;
    if (auto* leaving = selectedScreen(); leaving && leaving->inFront())
        leaving->viewWillDisappear();
    selected_ = index;
    MainViewController* arriving = tabs_.at(index).screen;
    // viewDidLoad runs once per screen, on its first selection, before the appear steps.
    if (!arriving->loaded()) arriving->viewDidLoad();
    arriving->viewWillAppear();
    arriving->viewDidAppear();
    changed();
}

void RootController::viewWillAppear() {
    changeRootViewControllerTo(kLaunchScreen);
}

void RootController::setScene(std::function<void(const std::string&)> setTitle) {
    sceneTitleSetter_ = std::move(setTitle);
}

void RootController::clearScene() {
    sceneTitleSetter_ = nullptr;
}

void RootController::setSceneTitle() {
    // Without a setter the stored title is left unchanged and no change is reported.
    if (!sceneTitleSetter_) return;
    sceneTitle_ = std::string(kTitlePrefix) + hub_.context();
    sceneTitleSetter_(sceneTitle_);
    changed();
}

void RootController::selectMenuItem(const std::string& text) {
    if (auto* screen = selectedScreen()) screen->menuStringItemSelected(text);
}

void RootController::showHelp() {
    auto* screen = selectedScreen();
    if (!screen) return;
    screen->popoverDismissedByUser(Popover::Help);
    screen->showHelp();
}

void RootController::showHelpForItem(const std::string& text) {
    auto* screen = selectedScreen();
    if (!screen) return;
    screen->popoverDismissedByUser(Popover::Help);
    screen->showHelpForItem(text);
}

void RootController::showItem(const std::string& item) {
    // Each call makes a fresh id, so two posts of the same item still differ.
    hub_.notifications().postOnMain(hub_.queueMain(), kHamburgerTapped, std::any(item),
                                    {{"id", makeUuid()}});
}

std::string RootController::makeUuid() {
    // One generator per thread, seeded from random_device on its first use there.
    static thread_local std::mt19937_64 random{std::random_device{}()};
    std::uint64_t hi = random();
    std::uint64_t lo = random();
    hi = (hi & 0xFFFFFFFFFFFF0FFFULL) | 0x0000000000004000ULL;  // version 4
    lo = (lo & 0x3FFFFFFFFFFFFFFFULL) | 0x8000000000000000ULL;  // variant 1
    // 36 characters of the 8-4-4-4-12 form plus the terminating null.
    char text[37];
    // Uppercase hex: the high 64 bits fill the first three groups, the low 64 bits the last two
    // (16 and 48 bits).
    std::snprintf(text, sizeof text, "%08X-%04X-%04X-%04X-%012llX", static_cast<unsigned>(hi >> 32),
                  static_cast<unsigned>((hi >> 16) & 0xFFFF), static_cast<unsigned>(hi & 0xFFFF),
                  static_cast<unsigned>(lo >> 48),
                  static_cast<unsigned long long>(lo & 0xFFFFFFFFFFFFULL));
    return text;
}

void RootController::didReceiveMemoryWarning() {
    if (alertPresenter_)
        alertPresenter_(Alert{"Memory Low", "Please consider closing unused applications.", "OK"});
    // The hub is cleared whether or not a presenter is set.
    hub_.clearUnused();
}

void RootController::changed() {
    if (listener_) listener_();
}

}  // namespace doveded
