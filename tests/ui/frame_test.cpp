/*
 * Tests the application frame: the root controller's tab list, which is ordered by a fixed table
 * and filled from registered screen factories; tab selection; scene titles; and the contextual
 * menus that follow the screen in front. It also tests the app delegate's settings-bundle
 * defaults, launch and activation bookkeeping, secondary windows and menu command routing. TabTest
 * registers NamedScreen factories named after the identifier less its trailing "VC". Its connect()
 * then attaches the main scene, collecting every title, and runs viewWillAppear so that a tab is
 * selected. CommandTest adds a recording link opener and collects HamburgerTapped notifications
 * once the platform queue runs. The last tests cover the real AppFrame's wiring to the shared hub,
 * the board handed to the screen in front and menu item states.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "metronome/metronome_model.h"
#include "platform/notification_names.h"
#include "platform/property_list.h"
#include "ui/app_frame.h"
#include "ui/ui_test_support.h"

namespace doveded {
namespace {

using ::testing::ElementsAre;
using testing::Frame;
using ::testing::IsEmpty;

// A feature screen that names itself and counts its life cycle.
class NamedScreen final : public MainViewController {
  public:
    // The stored name is what contextName reports, and the tests compare it against titles such as
    // "Doveded-Jam".
    NamedScreen(ScreenDependencies deps, std::string name)
        : MainViewController(deps), name_(std::move(name)) {}
    std::string contextName() const override { return name_; }
    // Records every item before the base handling runs, so tests can check which screen the root
    // sent the text to; the result is the base's.
    bool processMenuItem(const std::string& item) override {
        items.push_back(item);
        return processMenuItemDefault(item);
    }
    // Counted before the base hook runs; the first test expects exactly one appearance after
    // connect().
    void viewWillAppearLocal() override {
        ++appeared;
        MainViewController::viewWillAppearLocal();
    }
    std::vector<std::string> items;
    int appeared = 0;

  private:
    std::string name_;
};

class TabTest : public ::testing::Test {
  protected:
    // Each factory captures this and its trimmed name, so a screen is built only when the root
    // asks for it, and it uses the frame's dependencies.
    void registerScreens(std::initializer_list<const char*> identifiers) {
        for (const char* id : identifiers) {
            std::string name = id;
            // Drops the last two characters, so every identifier passed here ends in "VC".
            name.resize(name.size() - 2);  // "ScalesVC" -> "Scales"
            frame.root.registerScreen(
                id, [this, name] { return std::make_unique<NamedScreen>(frame.deps(), name); });
        }
    }
    // dynamic_cast yields null when nothing is selected or the screen in front is not a
    // NamedScreen; callers dereference the result, so they use it only after connect() with
    // NamedScreen tabs.
    NamedScreen* selected() { return dynamic_cast<NamedScreen*>(frame.root.selectedScreen()); }
    // Reads the table's function names in tab order, which may differ from the screens' own
    // context names ("Note Finder" against "NoteFinder").
    std::vector<std::string> tabNames() const {
        std::vector<std::string> names;
        for (const auto& t : frame.root.tabs()) names.push_back(t.functionName);
        return names;
    }
    // ASSERT_TRUE inside a void helper ends only this helper on failure, not the calling test.
    // Every title the scene is given is appended, so tests read the latest with titles.back().
    void connect() {
        ASSERT_TRUE(
            frame.app.connectMainScene([this](const std::string& t) { titles.push_back(t); }));
        // viewWillAppear is what picks the opening tab; tests that select or read titles need it
        // first.
        frame.root.viewWillAppear();
    }

    Frame frame;
    std::vector<std::string> titles;
};

// The screens are registered in a different order from the expected list: tabs follow the table,
// and getIndexForTitle maps an identifier to its position there (NoteFinderVC to 2, JamVC to 3).
TEST_F(TabTest, TheTabListHoldsTheScreensThatExistInTableOrder) {
    registerScreens({"JamVC", "NoteFinderVC", "ChordsVC", "ScalesVC"});
    connect();
    EXPECT_THAT(tabNames(), ElementsAre("Chords", "Scales", "Note Finder", "Jam"));
    EXPECT_EQ(frame.root.getIndexForTitle("NoteFinderVC"), 2);
    EXPECT_EQ(frame.root.getIndexForTitle("JamVC"), 3);
    EXPECT_FALSE(frame.root.tabBarHidden());
    // The window opens on the Jam screen, titled after the hub's context.
    EXPECT_EQ(frame.root.selectedIndex(), 3u);
    ASSERT_FALSE(titles.empty());
    EXPECT_EQ(titles.back(), "Doveded-Jam");
    EXPECT_EQ(selected()->appeared, 1);
}

// With three tabs and the window opening on Jam at index 2, next wraps to 0 and previous goes from
// 0 to 2 and then 1. An unknown identifier selects and reports index 0, and an index past the end
// changes nothing.
TEST_F(TabTest, NextAndPreviousWrapAroundAndUnknownIdentifiersSelectTheFirstTab) {
    registerScreens({"ChordsVC", "ScalesVC", "JamVC"});
    connect();
    frame.root.selectNextIndex();
    EXPECT_EQ(frame.root.selectedIndex(), 0u);
    frame.root.selectPreviousIndex();
    EXPECT_EQ(frame.root.selectedIndex(), 2u);
    frame.root.selectPreviousIndex();
    EXPECT_EQ(frame.root.selectedIndex(), 1u);
    EXPECT_EQ(frame.root.sceneTitle(), "Doveded-Scales");
    frame.root.changeRootViewControllerTo("NoSuchVC");
    EXPECT_EQ(frame.root.selectedIndex(), 0u);
    EXPECT_EQ(frame.root.getIndexForTitle("NoSuchVC"), 0);
    frame.root.setVCFromIndex(7);  // out of range: nothing
    EXPECT_EQ(frame.root.selectedIndex(), 0u);
}

// The second argument of keyPressed tells whether a text field holds focus; with it true the arrow
// is not handled and returns false. Usage 4 is not an arrow key, so it also returns false.
TEST_F(TabTest, ArrowKeysChangeTheTabUnlessATextFieldHasFocus) {
    registerScreens({"ChordsVC", "ScalesVC"});
    connect();
    ASSERT_EQ(frame.root.selectedIndex(), 0u);  // no Jam screen: the first
    EXPECT_FALSE(selected()->keyPressed(MainViewController::kRightArrowUsage, true));
    EXPECT_EQ(frame.root.selectedIndex(), 0u);
    EXPECT_TRUE(selected()->keyPressed(MainViewController::kRightArrowUsage, false));
    EXPECT_EQ(frame.root.selectedIndex(), 1u);
    EXPECT_TRUE(selected()->keyPressed(MainViewController::kLeftArrowUsage, false));
    EXPECT_EQ(frame.root.selectedIndex(), 0u);
    EXPECT_FALSE(selected()->keyPressed(4, false));
}

// Song Writer is built inline and sets its File and Fretboard items after the base appearance
// step. Leaving it disables "Save Song" and leaves only the Tools, Fretboard and Extras categories
// among the named sections.
TEST_F(TabTest, SwitchingTabsRunsTheLifeCycleAndTheLeavingScreensMenuReversal) {
    frame.root.registerScreen("SongWriterVC", [this] {
        struct SongWriter final : MainViewController {
            using MainViewController::MainViewController;
            std::string contextName() const override { return "Song Writer"; }
            void viewWillAppearLocal() override {
                MainViewController::viewWillAppearLocal();
                setContextualMenuItems({{"File", {"Open Song List", "Save Song"}},
                                        {"Fretboard", {"Chord Fingering"}}});
            }
        };
        return std::make_unique<SongWriter>(frame.deps());
    });
    registerScreens({"ScalesVC"});
    connect();
    frame.root.changeRootViewControllerTo("SongWriterVC");
    EXPECT_TRUE(frame.menu.item("File", "Save Song")->enabled);
    EXPECT_EQ(frame.root.sceneTitle(), "Doveded-Song Writer");
    // The app delegate's main controller tracks whichever screen the root has selected.
    EXPECT_EQ(frame.app.mainViewController(), frame.root.selectedScreen());

    frame.root.changeRootViewControllerTo("ScalesVC");
    EXPECT_FALSE(frame.menu.item("File", "Save Song")->enabled);
    std::vector<std::string> listed;
    // Sections without a category are left out of the comparison.
    for (const auto& s : frame.menu.sections())
        if (s.category) listed.push_back(*s.category);
    EXPECT_THAT(listed, ElementsAre("Tools", "Fretboard", "Extras"));
    // The table places Scales before Song Writer, so index 0 is the screen that was just selected.
    EXPECT_TRUE(frame.root.tabs()[0].screen->inFront());  // Scales comes first
    EXPECT_FALSE(frame.root.tabs()[1].screen->inFront());
}

// With no screens registered the list is empty, the bar is hidden, and neither appearing nor
// selecting next gives a selection. A single screen keeps the bar hidden too.
TEST_F(TabTest, OneScreenOrNoneHidesTheTabBar) {
    frame.root.buildTabList();
    EXPECT_TRUE(frame.root.tabBarHidden());
    frame.root.viewWillAppear();  // nothing to select
    EXPECT_FALSE(frame.root.selectedIndex());
    frame.root.selectNextIndex();
    EXPECT_FALSE(frame.root.selectedIndex());
    registerScreens({"ScalesVC"});
    frame.root.buildTabList();
    EXPECT_TRUE(frame.root.tabBarHidden());
}

// Once disconnectMainScene has returned 0, setSceneTitle no longer reaches the title callback, so
// the last title stays "Doveded-Canvas" even after the context becomes "Jam".
TEST_F(TabTest, TheTitleFollowsTheContextWhileTheSceneExists) {
    registerScreens({"ChordsVC"});
    connect();
    frame.hub.setContext("Canvas");
    frame.root.setSceneTitle();
    EXPECT_EQ(titles.back(), "Doveded-Canvas");
    EXPECT_EQ(frame.app.disconnectMainScene(), 0);
    frame.hub.setContext("Jam");
    frame.root.setSceneTitle();
    EXPECT_EQ(titles.back(), "Doveded-Canvas");
}

// The root passes menu text and help requests to the selected screen. showHelp opens on the
// screen's context ("Chords") even though a page was given by showHelpForItem before.
TEST_F(TabTest, MenuTextAndHelpGoToTheSelectedScreen) {
    registerScreens({"ChordsVC", "ScalesVC"});
    connect();
    frame.root.selectMenuItem("Settings");
    EXPECT_THAT(selected()->items, ElementsAre("Settings"));
    EXPECT_TRUE(selected()->showing(Popover::Settings));
    frame.root.showHelpForItem("Jam");
    EXPECT_EQ(selected()->helpPage(), "Jam");
    frame.root.showHelp();
    EXPECT_TRUE(selected()->showing(Popover::Help));
    EXPECT_EQ(selected()->helpPage(), "Chords");
}

// The presenter and the hub hook are both injected, so one warning must produce exactly one alert
// with these texts and one clearing pass.
TEST_F(TabTest, LowMemoryShowsTheAlertAndClearsWhatTheHubCan) {
    std::vector<RootController::Alert> alerts;
    int cleared = 0;
    frame.root.setAlertPresenter([&](const RootController::Alert& a) { alerts.push_back(a); });
    frame.hub.addClearUnusedHook([&] { ++cleared; });
    frame.root.didReceiveMemoryWarning();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "Memory Low");
    EXPECT_EQ(alerts[0].message, "Please consider closing unused applications.");
    EXPECT_EQ(alerts[0].button, "OK");
    EXPECT_EQ(cleared, 1);
}

// --- the application delegate

TEST(SettingsBundleTest, DefaultsComeFromKeyedEntriesAndAMissingFileGivesNone) {
    // Only entries with a "Key" give defaults; a later entry for the same key without
    // "DefaultValue" removes the earlier default. A missing file, a list without
    // "PreferenceSpecifiers" and text that does not parse all give an empty map.
    testing::TempDir dir;
    const auto plist = dir / "Root.plist";
    Value::List entries;
    entries.push_back(Value(Value::Dict{{"Key", Value("a")}, {"DefaultValue", Value(3)}}));
    entries.push_back(Value(Value::Dict{{"Title", Value("group")}}));
    entries.push_back(Value(Value::Dict{{"Key", Value("b")}, {"DefaultValue", Value(true)}}));
    entries.push_back(Value(Value::Dict{{"Key", Value("a")}}));  // no default: drops "a"
    testing::writeFile(
        plist, toPropertyListXml(Value(Value::Dict{{"PreferenceSpecifiers", Value(entries)}})));
    const auto defaults = AppDelegate::settingsBundleDefaults(plist);
    EXPECT_FALSE(defaults.contains("a"));
    EXPECT_EQ(defaults.at("b"), Value(true));
    EXPECT_TRUE(AppDelegate::settingsBundleDefaults(dir / "none.plist").empty());
    testing::writeFile(plist, toPropertyListXml(Value(Value::Dict{{"Other", Value(1)}})));
    EXPECT_TRUE(AppDelegate::settingsBundleDefaults(plist).empty());
    testing::writeFile(plist, "not a property list");
    EXPECT_TRUE(AppDelegate::settingsBundleDefaults(plist).empty());
}

TEST(SettingsBundleTest, TheShippedDefaultsAgreeWithTheSettingsOwn) {
    // A default in the bundle that differed from the program's would change a setting the
    // user never touched; a key the settings do not know would be a typo.
    const auto defaults = AppDelegate::settingsBundleDefaults(testing::resourcesFolder() /
                                                              "Settings.bundle" / "Root.plist");
    // Requires at least five entries so that the loop below checks more than nothing.
    ASSERT_GE(defaults.size(), 5u);
    TestPlatform platform;
    Settings settings(&platform.defaults());
    for (const auto& [key, value] : defaults) {
        const auto own = settings.valueForKey(key);
        ASSERT_TRUE(own) << key;
        // Both sides are compared through toReal, so each bundle default must convert to a number.
        ASSERT_TRUE(value.toReal()) << key;
        EXPECT_EQ(value.toReal(), own->toReal()) << key;
    }
}

// The injected wall clock returns wallTime, so the dates stamped at activation are known values
// (1.7e9 here, moved by the tests).
class AppTest : public ::testing::Test {
  protected:
    AppTest() {
        frame.app.setWallClock([this] { return wallTime; });
    }
    KeyValueStore& defaults() { return frame.platform.defaults(); }

    Frame frame;
    double wallTime = 1.7e9;
};

// Launching stores false for NSQuitAlwaysKeepsWindows. Each activation writes the version and
// build texts and adds one to AppSessionCount, while FirstOpen keeps the first stamp even after
// the clock moves on by 1000.
TEST_F(AppTest, LaunchStoresTheWindowChoiceAndActivationsStampAndCount) {
    EXPECT_TRUE(frame.app.willFinishLaunching());
    EXPECT_EQ(defaults().boolean("NSQuitAlwaysKeepsWindows"), false);
    frame.app.mainSceneDidBecomeActive();
    EXPECT_EQ(defaults().text("version_preference"), "1.2.3");
    EXPECT_EQ(defaults().text("build_preference"), "45");
    EXPECT_EQ(defaults().integer("AppSessionCount"), 1);
    EXPECT_EQ(*defaults().object("FirstOpen"), Value(Value::Date{1.7e9}));
    wallTime += 1000;
    frame.app.mainSceneDidBecomeActive();
    EXPECT_EQ(defaults().integer("AppSessionCount"), 2);
    EXPECT_EQ(*defaults().object("FirstOpen"), Value(Value::Date{1.7e9}));
}

// Two activations bring the count to 2. On the third, the reset flag erases every stored value,
// the flag and midiMode included, and stamping then starts over: count 1 and FirstOpen at the new
// time 1.8e9.
TEST_F(AppTest, AResetRequestErasesEveryStoredSettingThenStampsAgain) {
    frame.app.mainSceneDidBecomeActive();
    frame.app.mainSceneDidBecomeActive();
    frame.hub.settings().setMidiMode(true);
    defaults().set("RESET_APP_KEY", Value(true));
    wallTime = 1.8e9;
    frame.app.mainSceneDidBecomeActive();
    const auto stored = defaults().persistentValues();
    EXPECT_FALSE(stored.contains("midiMode"));
    EXPECT_FALSE(stored.contains("RESET_APP_KEY"));
    EXPECT_FALSE(frame.hub.settings().midiMode());
    EXPECT_EQ(defaults().integer("AppSessionCount"), 1);
    EXPECT_EQ(*defaults().object("FirstOpen"), Value(Value::Date{1.8e9}));
    EXPECT_EQ(defaults().text("version_preference"), "1.2.3");
}

// Resigning stores showUnplayables as false, turns the setting off and stops a playing metronome.
TEST_F(AppTest, ResigningClearsShowUnplayablesAndStopsTheMetronome) {
    frame.hub.settings().setShowUnplayableChords(true);
    frame.hub.metronomeModel().setPlaying(true);
    frame.app.mainSceneWillResignActive();
    EXPECT_EQ(defaults().boolean("showUnplayables"), false);
    EXPECT_FALSE(frame.hub.settings().showUnplayableChords());
    EXPECT_FALSE(frame.hub.metronomeModel().playing());
}

// The observers are keyed on this and removed at the end, so the lambdas holding a reference to
// the local vector do not outlive it.
TEST_F(AppTest, ForegroundAndBackgroundArePosted) {
    std::vector<std::string> posted;
    for (const char* name : {kNotifyEnterForeground, kNotifyResignActiveState})
        frame.platform.notifications().addObserver(
            this, name, [&posted, name](const Notification&) { posted.push_back(name); });
    frame.app.mainSceneWillEnterForeground();
    frame.app.mainSceneDidEnterBackground();
    EXPECT_THAT(posted, ElementsAre(kNotifyEnterForeground, kNotifyResignActiveState));
    frame.platform.notifications().removeObserver(this);
}

// A second main scene is refused while one is connected; disconnecting returns 0 and leaves none
// connected.
TEST_F(AppTest, OnlyOneMainWindowAndClosingItQuits) {
    EXPECT_TRUE(frame.app.connectMainScene([](const std::string&) {}));
    EXPECT_FALSE(frame.app.connectMainScene([](const std::string&) {}));
    EXPECT_EQ(frame.app.disconnectMainScene(), 0);
    EXPECT_FALSE(frame.app.mainSceneConnected());
}

// Each secondary window type connects once, and a second request returns false. Closing the tuner
// clears the screen's tuner popover. The instrument-selection close callback runs once on
// disconnect. The metronome window's resign and activate steps turn both the app's flag and the
// screen's popover off and on.
TEST_F(AppTest, SecondaryWindowsAreOneOfEachAndTellTheScreen) {
    MainViewController screen(frame.deps());
    EXPECT_TRUE(frame.app.connectTunerScene());
    EXPECT_FALSE(frame.app.connectTunerScene());  // left untitled
    EXPECT_TRUE(frame.app.tunerShowing());
    screen.setShowingInstrumentTuner(true);
    frame.app.disconnectTunerScene();
    EXPECT_FALSE(frame.app.tunerShowing());
    EXPECT_FALSE(screen.showing(Popover::Tuner));

    int closed = 0;
    EXPECT_TRUE(frame.app.connectInstrumentSelectionScene([&] { ++closed; }));
    EXPECT_FALSE(frame.app.connectInstrumentSelectionScene());  // destroyed at once
    EXPECT_TRUE(frame.app.instrumentSelectionShowing());
    frame.app.disconnectInstrumentSelectionScene();
    EXPECT_FALSE(frame.app.instrumentSelectionShowing());
    EXPECT_EQ(closed, 1);

    EXPECT_TRUE(frame.app.connectMetronomeScene());
    EXPECT_FALSE(frame.app.connectMetronomeScene());
    frame.app.metronomeSceneWillResignActive();
    EXPECT_FALSE(frame.app.metronomeShowing());
    EXPECT_FALSE(screen.showing(Popover::Metronome));
    frame.app.metronomeSceneDidBecomeActive();
    EXPECT_TRUE(frame.app.metronomeShowing());
    EXPECT_TRUE(screen.showing(Popover::Metronome));
}

// With no main screen, the tuner's resign step logs "Internal error" and still clears the showing
// flag.
TEST_F(AppTest, ASecondaryWindowBeforeAnyScreenIsAnInternalError) {
    testing::LogCapture log;
    ASSERT_EQ(frame.app.mainViewController(), nullptr);
    frame.app.connectTunerScene();
    frame.app.tunerSceneWillResignActive();
    EXPECT_TRUE(log.contains("Internal error"));
    EXPECT_FALSE(frame.app.tunerShowing());
}

TEST_F(AppTest, HelpAddressesFollowTheHelpPaths) {
    const std::string book = frame.app.baseLocalURLHelpBook();
    EXPECT_EQ(book.rfind("file:///", 0), 0u) << book;
    EXPECT_TRUE(book.ends_with("/./help")) << book;
    EXPECT_EQ(frame.app.baseLocalURLString(), book + "/pages/");
}

// Adds a link opener that records each address and reports success, and helpers that build
// commands and read posted menu names.
class CommandTest : public TabTest {
  protected:
    CommandTest() {
        frame.app.setLinkOpener([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }
    // Builds an enabled command whose property list maps the category to the code, the form the
    // delegate's menu actions read.
    static MenuCommand command(const std::string& action, const std::string& category, Value code) {
        MenuCommand c;
        c.action = action;
        c.disabled = false;
        c.propertyList.insert_or_assign(category, std::move(code));
        return c;
    }
    // Subscribes, runs the main queue with advance(0) so that queued posts are delivered, then
    // unsubscribes. Each call therefore returns the names queued since the last run.
    std::vector<std::string> tapped() {
        std::vector<std::string> names;
        frame.platform.notifications().addObserver(
            this, kHamburgerTapped,
            [&](const Notification& n) { names.push_back(std::any_cast<std::string>(n.object)); });
        frame.platform.advance(0);
        frame.platform.notifications().removeObserver(this);
        return names;
    }
    std::vector<std::string> opened;
};

// updateMenus builds the Features items. "Tab Viewer" selects the Tab screen, and code 1 selects
// the tab at index 1 (Scales); code 9 and a Features code sent as Tools leave the selection alone.
// The nine commands that follow post six names, in the order expected below.
TEST_F(CommandTest, FeatureCommandsSwitchTabsAndTheOthersRouteTheirItems) {
    registerScreens({"ChordsVC", "ScalesVC", "JamVC", "TabVC"});
    connect();
    frame.menu.updateMenus();
    frame.app.performCommand(*frame.menu.item("Features", "Tab Viewer")->command);
    EXPECT_EQ(frame.root.selectedScreen()->contextName(), "Tab");
    frame.app.featuresMenuAction(command("featuresMenuAction", "Features", Value(1)));
    EXPECT_EQ(frame.root.selectedScreen()->contextName(), "Scales");
    frame.app.featuresMenuAction(command("featuresMenuAction", "Features", Value(9)));
    frame.app.featuresMenuAction(command("featuresMenuAction", "Tools", Value(0)));
    EXPECT_EQ(frame.root.selectedScreen()->contextName(), "Scales");

    frame.app.performCommand(*frame.menu.item("Tools", "Metromome")->command);
    frame.app.toolsMenuAction(command("toolsMenuAction", "Tools", Value(4)));
    frame.app.fileMenuAction(command("fileMenuAction", "File", Value(4)));
    frame.app.fretboardMenuAction(command("fretboardMenuAction", "Fretboard", Value(9)));
    frame.app.extrasMenuAction(command("extrasMenuAction", "Extras", Value(1)));  // no such code
    frame.app.extrasMenuAction(command("extrasMenuAction", "Extras", Value(2)));
    frame.app.extrasMenuAction(command("extrasMenuAction", "Extras", Value(3)));
    frame.app.toolsMenuAction(command("toolsMenuAction", "Tools", Value(6)));
    frame.app.toolsMenuAction(command("toolsMenuAction", "Tools", Value("0")));
    EXPECT_THAT(tapped(),
                ElementsAre("Metromome", "Instrument Selection", "Save Song", "Show Notes/Position",
                            "Instrument List Selection", "Virtual Guitar"));
    // A disabled command only says so.
    testing::LogCapture log;
    // Here the "Save Song" item is disabled, so performing it only logs.
    frame.app.performCommand(*frame.menu.item("File", "Save Song")->command);
    EXPECT_THAT(tapped(), IsEmpty());
    EXPECT_TRUE(log.contains("Disabled Menu Item Chosen..."));
}

// Manual, rating and contact open fixed links only where AppLinks has one; topic names become help
// anchors with the spaces removed.
TEST_F(CommandTest, HelpCommandsOpenTheirLinksAndTopicsBecomeAnchors) {
    for (const char* name :
         {"Doveded Manual", "Rate Doveded", "Contact Us", "Song Writer", "Instrument Tuner"})
        frame.app.helpAction(command("helpAction", "Help", Value(name)));
    // Without addresses of their own, rating and contact open nothing (no invented address).
    const AppLinks links;
    EXPECT_THAT(opened,
                ElementsAre(links.manual, "help:anchor=SongWriter", "help:anchor=InstrumentTuner"));
    // Reserved characters and spaces are stripped, leaving only the letters "abcdefghijkl".
    EXPECT_EQ(AppDelegate::helpAnchorFor("a;b/c?d:e@f&g=h+i$j,k l"), "help:anchor=abcdefghijkl");
    opened.clear();
    // Each of these falls back to the Overview anchor: a non-ASCII name, one left empty after
    // stripping, and one holding '#'.
    frame.app.specificHelp("Métronome");  // no valid link
    frame.app.specificHelp("/ ,");        // nothing left
    frame.app.specificHelp("Fretboard#Game");
    EXPECT_THAT(opened, ElementsAre("help:anchor=Overview", "help:anchor=Overview",
                                    "help:anchor=Overview"));
}

}  // namespace
}  // namespace doveded

namespace doveded {
namespace {

// Builds a real AppFrame over a test platform with temporary folders and the shared hub. Only the
// Chords screen is registered, so there is one tab and the bar is hidden.
TEST(AppFrameTest, TheBaseScreenStandsAloneAndTheFrameIsWiredToTheHub) {
    testing::TempDir dir;
    TestPlatform platform{
        Paths{testing::resourcesFolder(), dir / "config", dir / "data", dir / "docs"}};
    DovededSharedData hub(platform);
    testing::FakeFretboard fretboard(platform.clock());
    std::vector<std::vector<std::uint8_t>> midiSent;
    // Sound is kept offline and MIDI output is collected in midiSent.
    testing::useOfflineSound(hub, midiSent);
    AppFrame::Options options;
    options.info = AppInfo{"1.0", "", "org.doveded.Doveded"};
    AppFrame frame(hub, std::move(options));
    frame.registerChordsScreen(&fretboard, nullptr);
    ASSERT_TRUE(frame.app().connectMainScene([](const std::string&) {}));
    frame.root().viewWillAppear();
    ASSERT_EQ(frame.root().tabs().size(), 1u);
    EXPECT_TRUE(frame.root().tabBarHidden());
    EXPECT_EQ(frame.root().sceneTitle(), "Doveded-Chords");

    // The hub's fingering switch retitles the menu entry.
    hub.setShowChordFingering(true);
    EXPECT_EQ(frame.menu().item("Fretboard", "Chord Fingering")->title,
              hub.chordFingeringMenuTitle());
    hub.setShowChordFingering(false);
    EXPECT_EQ(frame.menu().item("Fretboard", "Chord Fingering")->title,
              hub.chordFingeringMenuTitle());

    // The screens play the hub's own players, so a memory warning releases their engines and
    // MIDI output echoes what they play.
    auto player = frame.players().playerFor("Piano");
    EXPECT_EQ(player, hub.getAudioPlayer("Piano"));
    // "Electric" resolves to the hub's "Electric Guitar" player.
    EXPECT_EQ(frame.players().playerFor("Electric"), hub.getAudioPlayer("Electric Guitar"));
    // Playing a note creates the player's engine, clearUnused releases it, and with MIDI on one
    // note later yields two messages.
    player->playSoundByNote(60);
    EXPECT_TRUE(player->hasPlayer());
    hub.clearUnused();
    EXPECT_FALSE(player->hasPlayer());
    hub.enableMidi(true);
    player->playNoteToMidi(60);
    // Half a second of clock time is enough for both messages to be sent.
    platform.advance(0.5);
    EXPECT_EQ(midiSent.size(), 2u);  // note on and off
}

}  // namespace
}  // namespace doveded

namespace doveded {
namespace {

// Every table row has a Features item that is enabled only when its screen was registered; a Help
// row, where there is one, follows the same rule.
TEST_F(CommandTest, FeaturesAndHelpRowsOfScreensNotBuiltAreDisabledAndLeadNowhere) {
    registerScreens({"ScalesVC", "ChordsVC"});
    connect();
    for (const auto& def : RootController::tabTable()) {
        // Only these two screens are registered above.
        const bool built = def.identifier == "ChordsVC" || def.identifier == "ScalesVC";
        const auto feature = frame.menu.item("Features", def.functionName);
        ASSERT_NE(feature, nullptr) << def.functionName;
        EXPECT_EQ(feature->enabled, built) << def.functionName;
        if (const auto help = frame.menu.item("Help", def.functionName)) {
            EXPECT_EQ(help->enabled, built) << def.functionName;
        }
    }
    // The Features entry of a screen that is not there leaves the screen in front alone
    // instead of falling back to the first tab.
    frame.root.changeRootViewControllerTo("ScalesVC");
    // Jam is not registered, so its Features command keeps Scales in front.
    frame.app.performCommand(*frame.menu.item("Features", "Jam")->command);
    EXPECT_EQ(frame.root.selectedScreen()->contextName(), "Scales");
    frame.app.performCommand(*frame.menu.item("Features", "Chords")->command);
    EXPECT_EQ(frame.root.selectedScreen()->contextName(), "Chords");
    // No rating page or support address is invented: their rows are not offered.
    EXPECT_TRUE(frame.menu.item("Help", "Rate Doveded")->hidden);
    EXPECT_TRUE(frame.menu.item("Help", "Contact Us")->hidden);
    EXPECT_FALSE(frame.menu.item("Help", "Doveded Manual")->hidden);
}

// Without Jam the opening tab is index 0, and the table puts Scales first.
TEST_F(TabTest, WithoutTheJamScreenTheWindowOpensOnTheFirstTab) {
    registerScreens({"NoteFinderVC", "ScalesVC"});
    connect();
    EXPECT_EQ(frame.root.selectedIndex(), 0u);
    EXPECT_EQ(selected()->contextName(), "Scales");
}

// A screen that marks the board with its own light in its refresh and counts its capo moves.
class MarkingScreen final : public MainViewController {
  public:
    // Each instance lights its own fret so the board shows which screen refreshed last.
    MarkingScreen(ScreenDependencies deps, std::string name, int fret)
        : MainViewController(deps), name_(std::move(name)), fret_(fret) {}
    std::string contextName() const override { return name_; }
    // Calls setFretButtonState(1, 0, fret_); the board records it as position (0, fret_) with
    // state 1, e.g. {(0, 3): 1} for Chords.
    void refresh() override {
        MainViewController::refresh();
        if (fretboard()) fretboard()->setFretButtonState(1, 0, fret_);
    }
    // Records each fret it is told of, so the test can see whether a capo move reached this
    // screen.
    void updateAfterCapoMove(int fret) override { capoMoves.push_back(fret); }
    std::vector<int> capoMoves;

  private:
    std::string name_;
    int fret_;
};

TEST_F(TabTest, TheBoardGoesToTheScreenInFrontWithTheCurrentInstrumentAndCapo) {
    // The init-capture copies the structured binding into the lambda; fret 3 goes to Chords and 7
    // to Scales.
    for (auto [id, fret] : {std::pair{"ChordsVC", 3}, std::pair{"ScalesVC", 7}}) {
        std::string name = id;
        name.resize(name.size() - 2);
        frame.root.registerScreen(id, [this, name, fret = fret] {
            return std::make_unique<MarkingScreen>(frame.deps(), name, fret);
        });
    }
    connect();
    auto& board = frame.fretboard;
    auto* chords = dynamic_cast<MarkingScreen*>(frame.root.selectedScreen());
    ASSERT_NE(chords, nullptr);
    EXPECT_EQ(board.viewController(), chords);
    // Connecting gives the board to Chords, and its refresh lights (0, 3).
    EXPECT_EQ(board.lights, (std::map<std::pair<int, int>, int>{{{0, 3}, 1}}));

    // Away from the screen the player changes the instrument and puts a capo on (another
    // screen's chooser, the settings): the next screen's board shows both.
    board.setStringSelectionMode(true);
    frame.hub.setCurrentInstrument("Ukulele");
    frame.hub.setCapoPosition(2);
    // The board's own capo fret is set to match the hub's new position of 2.
    board.capoFret = 2;
    frame.root.changeRootViewControllerTo("ScalesVC");
    auto* scales = dynamic_cast<MarkingScreen*>(frame.root.selectedScreen());
    ASSERT_NE(scales, nullptr);
    EXPECT_EQ(board.viewController(), scales);
    EXPECT_EQ(board.instrument(), "Ukulele");
    EXPECT_TRUE(board.capoVisible());
    EXPECT_FALSE(board.stringSelection) << "the leaving screen's input mode stays behind";
    EXPECT_GE(board.scaleStops, 1) << "a scale the leaving screen played stops";
    // Scales is told of the capo at fret 2 once, and its refresh replaces the lights with (0, 7).
    EXPECT_EQ(scales->capoMoves, std::vector<int>{2});
    EXPECT_EQ(board.lights, (std::map<std::pair<int, int>, int>{{{0, 7}, 1}}));

    // Back again: the first screen holds the board with its own marks, nothing else changed.
    const int changes = board.instrumentChanges;
    frame.root.changeRootViewControllerTo("ChordsVC");
    EXPECT_EQ(board.viewController(), chords);
    EXPECT_EQ(board.instrumentChanges, changes);
    EXPECT_EQ(board.instrument(), "Ukulele");
    EXPECT_EQ(board.lights, (std::map<std::pair<int, int>, int>{{{0, 3}, 1}}));
    EXPECT_TRUE(chords->capoMoves.empty()) << "the capo was already where the board had it";
}

// The instrument is set in both the settings and the hub, so the program starts on the piano
// before any screen appears.
TEST_F(TabTest, CapoAndStringTuningAreOffWhenTheProgramStartsOnThePiano) {
    frame.hub.settings().setCurrentInstrument("Piano");
    frame.hub.setCurrentInstrument("Piano");
    registerScreens({"ChordsVC"});
    connect();
    frame.menu.updateMenus();
    EXPECT_FALSE(frame.menu.item("Fretboard", "Capo")->enabled);
    EXPECT_FALSE(frame.menu.item("Fretboard", "String Tuning")->enabled);
}

// Starting and stopping the metronome updates the check mark and the toolbar highlight without
// another menu pass. The item keeps the identifier "Metromome" while its title reads "Metronome".
TEST_F(TabTest, TheMetronomesCheckMarkFollowsItWhileTheScreenStaysInFront) {
    registerScreens({"ChordsVC"});
    connect();
    auto& metronome = frame.hub.metronomeModel();
    const auto item = frame.menu.item("Tools", "Metromome");
    EXPECT_FALSE(item->checked);
    metronome.start();
    EXPECT_TRUE(item->checked);
    EXPECT_TRUE(selected()->toolbar().metronomeHighlighted);
    metronome.stop();
    EXPECT_FALSE(item->checked);
    EXPECT_FALSE(selected()->toolbar().metronomeHighlighted);
    // The user reads the word spelled right; the item keeps its name.
    EXPECT_EQ(item->title, "Metronome");
}

}  // namespace
}  // namespace doveded
