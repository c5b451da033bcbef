// Every window and popover of the application loaded offscreen from the program's own QML,
// driven by clicks through its main flow, checked for QML warnings, and saved as a screenshot.
#include <gtest/gtest.h>

#include <QQmlProperty>
#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <numbers>

#include "../sound/sound_test_support.h"
#include "app/fretlight_config_screen.h"
#include "app/help_model.h"
#include "app/settings_screen.h"
#include "metronome/metronome_model.h"
#include "quick_test_support.h"
#include "screens/metronome/metronome_screen.h"
#include "screens/tuner/tuner_screen.h"
#include "sound/doveded_audio_player.h"
#include "store/doveded_shared_data.h"
#include "ui/app_delegate.h"

namespace doveded {
namespace {

using namespace std::chrono_literals;
using testing::click;
using testing::findItem;
using testing::screenshot;
using testing::waitUntil;
using testing::windowTitled;

// Reads the item's "text" property as a std::string; a null item gives "<no item>", so a missing
// control shows up in a failure message instead of crashing the test.
std::string textOf(QQuickItem* item) {
    return item ? item->property("text").toString().toStdString() : "<no item>";
}

// Substring test on std::string, used to search page text such as the help page's HTML.
bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Builds mono 16-bit samples at 44100 Hz, peak 12000 against the int16 limit of 32767; the count
// truncates, so sine(440.0, 1.5) gives 66150 samples.
std::vector<std::int16_t> sine(double hz, double seconds) {
    std::vector<std::int16_t> out(static_cast<std::size_t>(44100 * seconds));
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<std::int16_t>(
            12000 * std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / 44100.0));
    return out;
}

// Fixture that gives each test a freshly loaded, exposed main window in its own harness, and fails
// the test in TearDown if any Qt warning was collected while it ran.
class AppWindowsTest : public ::testing::Test {
  protected:
    // Hook for the feature screens handed to the harness; empty means the frame runs with no
    // feature screen. It is read in SetUp, not in a constructor, so a subclass override takes
    // effect.
    virtual std::vector<std::string> screens() const { return {}; }

    void SetUp() override {
        testing::quickApplication();
        // The result is dropped here; TearDown calls it again and expects an empty list, so only
        // warnings raised during this test should count.
        testing::takeQtWarnings();
        harness_ = std::make_unique<testing::AppHarness>(nullptr, screens());
        main_ = harness_->loadMain();
        // A fatal failure here stops SetUp, and gtest then skips the test body, so no test runs
        // against a null main_.
        ASSERT_NE(main_, nullptr);
        // Clicks and screenshots need a window that is actually shown, so the fixture waits for
        // exposure before any test starts.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main_));
    }

    void TearDown() override {
        // The harness is destroyed before the warnings are taken, so anything QML reports while
        // being torn down also fails the test.
        harness_.reset();
        const QStringList warnings = testing::takeQtWarnings();
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    }

    AppController& app() { return harness_->app(); }
    // Looks an item up by name under the main window; tests treat a null result as "not shown
    // (yet)".
    QQuickItem* item(const char* name) { return findItem(main_, QString::fromLatin1(name)); }

    std::unique_ptr<testing::AppHarness> harness_;
    QQuickWindow* main_ = nullptr;
};

TEST_F(AppWindowsTest, MainWindowWithoutScreensHidesTheTabBarAndQuitsOnClose) {
    // With no feature screen there is no scene title, so nothing follows the hyphen; compare
    // "Doveded-Scales" once a context is set.
    EXPECT_EQ(main_->title(), "Doveded-");
    ASSERT_NE(item("tabBar"), nullptr);
    EXPECT_FALSE(item("tabBar")->isVisible()) << "no feature screen: no tab bar";
    screenshot(main_, "main_window");

    // The spy is attached before close() so the engine's quit signal cannot be emitted unseen.
    QSignalSpy quit(&harness_->engine(), &QQmlEngine::quit);
    main_->close();
    EXPECT_TRUE(waitUntil([&] { return quit.count() > 0; }));
    EXPECT_FALSE(harness_->frame().app().mainSceneConnected());
}

// The screen base stands in for three feature screens: the tab bar, the arrow keys and the
// window title follow the tab controller.
class AppWindowsWithScreensTest : public AppWindowsTest {
  protected:
    // Screen identifiers as handed to the harness; the controller reports them as "Chords",
    // "Scales" and "Jam".
    std::vector<std::string> screens() const override { return {"ChordsVC", "ScalesVC", "JamVC"}; }
};

// Traces the wrap-around: the window opens on index 2; Right goes 2 -> 0; Left goes 0 -> 2; a
// second Left goes 2 -> 1, which the root's tab selection must also show.
TEST_F(AppWindowsWithScreensTest, TabsArrowKeysAndTitleFollowTheTabController) {
    auto& root = harness_->frame().root();
    ASSERT_EQ(root.tabs().size(), 3u);
    EXPECT_TRUE(item("tabBar")->isVisible());
    EXPECT_EQ(app().screens(), QStringList({"Chords", "Scales", "Jam"}));
    EXPECT_EQ(app().currentIndex(), 2) << "the window opens on the Jam screen";
    QTest::keyClick(main_, Qt::Key_Right);
    EXPECT_EQ(app().currentIndex(), 0) << "after the last tab comes the first";
    QTest::keyClick(main_, Qt::Key_Left);
    EXPECT_EQ(app().currentIndex(), 2) << "before the first tab comes the last";
    QTest::keyClick(main_, Qt::Key_Left);
    EXPECT_EQ(root.selectedIndex(), 1u);

    // The title is rebuilt from the hub's context only when setSceneTitle runs, so the context is
    // set first.
    harness_->hub().setContext("Scales");
    app().setSceneTitle();
    EXPECT_EQ(main_->title(), "Doveded-Scales");
    screenshot(main_, "main_window_tabs");
}

TEST_F(AppWindowsTest, HamburgerMenuOpensSectionsAndRoutesTheChosenRowOnceClosed) {
    click(main_, item("hamburger"));
    QQuickItem* tools = nullptr;
    // The assignment inside the predicate keeps the found header for the click that follows.
    ASSERT_TRUE(waitUntil([&] { return (tools = item("menuSection_Tools")) != nullptr; }));
    // Sections start closed; a tap on the header opens one.
    EXPECT_EQ(item("menuRow_Settings"), nullptr);
    click(main_, tools);
    QQuickItem* settingsRow = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (settingsRow = item("menuRow_Settings")) != nullptr; }));
    // Waits out the fade so the screenshot shows the menu fully drawn.
    testing::spin(300ms);  // the menu fades in
    screenshot(main_, "hamburger_menu");
    click(main_, settingsRow);
    // With no feature screen in front, the frame opens the settings itself, after the menu
    // has gone.
    ASSERT_TRUE(waitUntil([&] { return item("settingsOk") && item("settingsOk")->isVisible(); }));

    // runCommand returns true for a known command and false for an unknown one; "dark" flips the
    // theme from its dark start.
    EXPECT_TRUE(app().dark());
    EXPECT_TRUE(app().runCommand("dark"));
    EXPECT_FALSE(app().dark());
    EXPECT_FALSE(app().runCommand("no such command"));
}

TEST_F(AppWindowsTest, MenuBarCarriesTheRegistryMenusWithControlKeys) {
    const QVariantList menus = app().menuBarMenus();
    QStringList titles;
    for (const auto& m : menus) titles.append(m.toMap().value("title").toString());
    EXPECT_TRUE(titles.contains("Tools")) << titles.join(',').toStdString();
    EXPECT_TRUE(titles.contains("Help")) << titles.join(',').toStdString();
    // The Tools menu's tuner entry opens the tuner window through the frame's routing.
    int withShortcut = 0;
    for (int m = 0; m < menus.size(); ++m) {
        const auto entries = menus[m].toMap().value("entries").toList();
        for (int e = 0; e < entries.size(); ++e) {
            const auto entry = entries[e].toMap();
            if (entry.value("shortcut").toString().startsWith("Ctrl+")) ++withShortcut;
            // The loop does not stop at the first match, so each entry titled "Instrument Tuner"
            // is run by its menu and entry index.
            if (entry.value("title").toString() != "Instrument Tuner") continue;
            EXPECT_TRUE(entry.value("enabled").toBool());
            app().runMenuBarEntry(m, e);
        }
    }
    EXPECT_GT(withShortcut, 0);
    // The tuner opens asynchronously after the routed entry, hence the wait.
    EXPECT_TRUE(waitUntil([&] { return app().tunerShowing(); }));
}

TEST_F(AppWindowsTest, SettingsOkStoresWhatWasChangedAndCancelForgetsIt) {
    auto& settings = harness_->hub().settings();
    ASSERT_FALSE(settings.leftHandedNess());
    app().runCommand("settings");
    ASSERT_TRUE(waitUntil([&] { return item("settingsOk") && item("settingsOk")->isVisible(); }));

    click(main_, item("handedNessButton"));
    // Changes stay on the screen until OK; the stored handedness is still false after the click.
    EXPECT_FALSE(settings.leftHandedNess()) << "nothing is stored before OK";
    EXPECT_EQ(textOf(item("handedNessButton")), "ON");
    click(main_, item("refPlus"));
    click(main_, item("refPlus"));
    // Each refPlus is half a hertz: 440.0 + 0.5 + 0.5 = 441.0 Hz.
    EXPECT_EQ(textOf(item("referenceText")), "441.0 Hz");
    click(main_, item("channelUp"));
    EXPECT_EQ(app().settingsScreen().midiChannelText(), "2");
    click(main_, item("gameMinutesPlus"));
    EXPECT_EQ(app().settingsScreen().midiStatus(), "") << "MIDI off: no status";
    testing::spin(300ms);  // the popover fades in
    screenshot(main_, "settings");

    // OK writes every pending change at once: handedness, 441 Hz, channel 2 and two game minutes.
    click(main_, item("settingsOk"));
    EXPECT_TRUE(settings.leftHandedNess());
    EXPECT_FLOAT_EQ(settings.referenceFrequency(), 441.0f);
    EXPECT_EQ(settings.midiChannel(), 2);
    EXPECT_EQ(settings.gameMinutes(), 2);
    ASSERT_TRUE(waitUntil([&] { return !item("settingsOk") || !item("settingsOk")->isVisible(); }));

    // Cancel keeps what is stored.
    app().runCommand("settings");
    ASSERT_TRUE(
        waitUntil([&] { return item("settingsCancel") && item("settingsCancel")->isVisible(); }));
    // Each of these is changed on screen and then dropped by Cancel, so the values stored by the
    // first OK must survive.
    click(main_, item("handedNessButton"));
    click(main_, item("channelDown"));
    click(main_, item("refMinus"));
    click(main_, item("settingsCancel"));
    EXPECT_TRUE(settings.leftHandedNess());
    EXPECT_EQ(settings.midiChannel(), 2);
    EXPECT_FLOAT_EQ(settings.referenceFrequency(), 441.0f);
}

// The hub's players read the reference pitch when their engine is built, so one already
// playing must be retuned when the settings are confirmed.
TEST_F(AppWindowsTest, SettingsOkRetunesANotePlayerMadeBeforeTheChange) {
    auto& hub = harness_->hub();
    const auto piano = hub.getAudioPlayer("Piano");
    // One second of audio at the test sample rate, so second / 10 is 100 ms and second / 2 is 500
    // ms.
    const std::size_t second = testing::kRate;
    // Silences and flushes the previous note, plays MIDI note 69 (A4), renders half a second and
    // measures its pitch; returns an empty optional when no pitch is found.
    auto playA4 = [&] {
        piano->allNotesOff();
        piano->player().renderMono(second / 10);  // let the last note die away
        piano->playSoundByNote(69);
        return testing::pitchAt(piano->player().renderMono(second / 2), second / 10);
    };
    const auto before = playA4();
    ASSERT_TRUE(before);
    EXPECT_NEAR(testing::centsBetween(440.0, *before), 0.0, 5.0) << *before;

    auto& screen = app().settingsScreen();
    screen.appear();
    // 20 steps of 0.5 Hz lower the reference from 440 to 430 Hz.
    for (int i = 0; i < 20; ++i) screen.decrementFreq();  // 430 Hz in half-hertz steps
    screen.ok();
    ASSERT_FLOAT_EQ(hub.settings().referenceFrequency(), 430.0f);
    // Comparing pointers shows the hub kept the player it already had, so the pitch change must
    // come from retuning it.
    EXPECT_EQ(hub.getAudioPlayer("Piano"), piano) << "the same player, not a new one";

    const auto after = playA4();
    ASSERT_TRUE(after);
    // Expected shift is 1200 * log2(430 / 440), about -39.8 cents, with one cent of tolerance.
    EXPECT_NEAR(testing::centsBetween(*before, *after), 1200.0 * std::log2(430.0 / 440.0), 1.0)
        << *before << " Hz then " << *after << " Hz";
}

TEST_F(AppWindowsTest, SettingsMidiSwitchShowsTheDestinationsStatus) {
    app().runCommand("settings");
    ASSERT_TRUE(waitUntil([&] { return item("midiButton") && item("midiButton")->isVisible(); }));
    // Switching MIDI on changes the screen at once, but the stored mode is only set by OK below.
    click(main_, item("midiButton"));
    EXPECT_TRUE(app().settingsScreen().midiOn());
    // No MIDI system in the test: nothing to send to, said plainly.
    EXPECT_EQ(textOf(item("midiStatus")), "NONE AVAILABLE");
    // The MIDI input hears every source unless one is chosen; its sound switch waits for OK.
    ASSERT_TRUE(item("midiInputWheel"));
    // With no source chosen the only input listed is "All".
    EXPECT_EQ(app().settingsScreen().midiInputPorts(), QStringList{"All"});
    EXPECT_EQ(textOf(item("midiInputSoundButton")), "ON");
    click(main_, item("midiInputSoundButton"));
    EXPECT_EQ(textOf(item("midiInputSoundButton")), "OFF");
    // The button now reads OFF, yet the stored value is still true until OK.
    EXPECT_TRUE(harness_->hub().settings().midiInputSound());
    click(main_, item("settingsOk"));
    EXPECT_TRUE(harness_->hub().settings().midiMode());
    EXPECT_FALSE(harness_->hub().settings().midiInputSound());
}

// Fretlight options follow the same rule as settings: changes are stored on OK only.
TEST_F(AppWindowsTest, FretlightPopoverBluetoothButtonAndOption) {
    auto& settings = harness_->hub().settings();
    app().runCommand("fretlight");
    ASSERT_TRUE(waitUntil([&] { return item("fretlightOk") && item("fretlightOk")->isVisible(); }));
    EXPECT_EQ(textOf(item("fretlightStatus")), "Not Connected.");
    testing::spin(300ms);
    screenshot(main_, "fretlight_config");
    // No Bluetooth here: the request ends where it began.
    click(main_, item("fretlightBluetooth"));
    // The status is polled because the Bluetooth request finishes asynchronously and must end
    // where it started, at "Not Connected.".
    EXPECT_TRUE(waitUntil([&] { return textOf(item("fretlightStatus")) == "Not Connected."; }));
    click(main_, item("flashRootNotesButton"));
    EXPECT_FALSE(settings.flashFretlightRootNotes());
    click(main_, item("fretlightOk"));
    EXPECT_TRUE(settings.flashFretlightRootNotes());
}

TEST_F(AppWindowsTest, TunerWindowShowsThePlayedNoteAndLetsTheMicrophoneGo) {
    app().runCommand("tuner");
    QQuickWindow* tuner = nullptr;
    // The window is found by title; the assignment keeps it for the checks and the close below.
    ASSERT_TRUE(waitUntil([&] { return (tuner = windowTitled("Instrument Tuner")) != nullptr; }));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(tuner));
    EXPECT_TRUE(app().tunerShowing());
    EXPECT_EQ(harness_->audioController().state(), AudioController::State::Capturing);
    // A second request opens no second window.
    app().runCommand("tuner");
    // Gives the second request time to open a window if it were going to, before visible windows
    // titled "Instrument Tuner" are counted.
    testing::spin(50ms);
    int tuners = 0;
    for (auto* w : QGuiApplication::topLevelWindows())
        if (w->isVisible() && w->title() == "Instrument Tuner") ++tuners;
    EXPECT_EQ(tuners, 1);

    // Queues 1.5 seconds of a 440 Hz tone (66150 samples) on the test microphone.
    harness_->microphone().appendSamples(sine(440.0, 1.5));
    ASSERT_TRUE(waitUntil(
        [&] {
            // Blocks are fed one per poll, so the analysis advances only as fast as the test
            // drives it; up to ten seconds are allowed for the labels to read "A" and a frequency
            // starting with "440.".
            harness_->microphone().deliverBlock();
            return textOf(findItem(tuner, "noteLabel")) == "A" &&
                   textOf(findItem(tuner, "freqLabel")).rfind("440.", 0) == 0;
        },
        10s))
        << textOf(findItem(tuner, "noteLabel")) << " " << textOf(findItem(tuner, "freqLabel"));
    EXPECT_EQ(textOf(findItem(tuner, "octaveLabel")), "Octave 4");
    EXPECT_EQ(app().tunerScreen().upLight(), "green");
    EXPECT_EQ(app().tunerScreen().downLight(), "green");
    // Within 3 cents: the needle stands near upright once it has swung there.
    EXPECT_LE(std::abs(app().tunerScreen().needleAngle()), 3.0 * 0.9);
    // The drawn needle swings toward its angle over time, so its rotation is polled rather than
    // read once.
    EXPECT_TRUE(waitUntil([&] {
        return std::abs(findItem(tuner, "needle")->property("rotation").toDouble()) <= 2.7;
    }));
    screenshot(tuner, "tuner_window");

    tuner->close();
    // The flag drops as soon as the window closes, while the audio stop is waited for.
    EXPECT_FALSE(app().tunerShowing());
    EXPECT_TRUE(waitUntil([&] {
        return harness_->audioController().state() == AudioController::State::Stopped;
    })) << "the microphone is let go when the window closes";
}

TEST_F(AppWindowsTest, MetronomeWindowTempoPresetsAndTransport) {
    app().runCommand("metronome");
    QQuickWindow* metronome = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (metronome = windowTitled("Metronome")) != nullptr; }));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(metronome));
    auto& screen = app().metronomeScreen();
    auto m = [&](const char* name) { return findItem(metronome, QString::fromLatin1(name)); };

    // The start tempo is read rather than assumed, so only the +1 step is checked.
    const int tempo = screen.tempo();
    click(metronome, m("tempoPlus"));
    EXPECT_EQ(screen.tempo(), tempo + 1);
    EXPECT_EQ(m("tempoDisplay")->property("text").toString(), QString::number(tempo + 1));
    click(metronome, m("tempoDisplay"));
    // Tapping the display resets the tempo to 120 whatever it was before.
    EXPECT_EQ(screen.tempo(), 120) << "a tap on the display resets the tempo";
    EXPECT_FALSE(textOf(m("tempoName")).empty());

    // Presets: add one under a typed name, find it in the list, delete it.
    ASSERT_TRUE(waitUntil([&] { return screen.presetNames().size() > 0; }));
    click(metronome, m("addPreset"));
    ASSERT_TRUE(waitUntil([&] { return m("presetName") && m("presetName")->isVisible(); }));
    // The name is set on the field's text property directly rather than typed key by key.
    m("presetName")->setProperty("text", "Practice 93");
    click(metronome, m("promptOk"));
    ASSERT_TRUE(waitUntil([&] { return screen.presetNames().contains("Practice 93"); }));
    // A new preset also becomes the selected row; selectedRow is checked for >= 0 before it is
    // used as an index.
    ASSERT_TRUE(waitUntil([&] {
        return screen.selectedRow() >= 0 &&
               screen.presetNames().at(screen.selectedRow()) == "Practice 93";
    }));
    // Deleting asks first: Cancel keeps the preset, Delete removes it.
    click(metronome, m("deletePreset"));
    ASSERT_TRUE(waitUntil([&] {
        return m("deletePresetCancel") && m("deletePresetCancel")->isVisible();
    }));
    click(metronome, m("deletePresetCancel"));
    // Lets pending events run so a removal, had Cancel caused one, would already show.
    testing::spin(std::chrono::milliseconds(200));
    EXPECT_TRUE(screen.presetNames().contains("Practice 93"));
    click(metronome, m("deletePreset"));
    ASSERT_TRUE(waitUntil([&] {
        return m("deletePresetConfirmButton") && m("deletePresetConfirmButton")->isVisible();
    }));
    click(metronome, m("deletePresetConfirmButton"));
    EXPECT_TRUE(waitUntil([&] { return !screen.presetNames().contains("Practice 93"); }));

    // Idle, the display tick sleeps; play wakes it and the beat lights follow the clicks.
    EXPECT_TRUE(harness_->hub().displayLinkTimer().isPaused());
    click(metronome, m("playButton"));
    EXPECT_TRUE(screen.playing());
    EXPECT_FALSE(harness_->hub().displayLinkTimer().isPaused());
    EXPECT_TRUE(waitUntil([&] {
        for (const auto& l : screen.lights())
            if (l.toMap().value("lit").toBool()) return true;
        return false;
    }));
    screenshot(metronome, "metronome_window");

    // Minimise: the window goes, the clicks go on; close stops them.
    click(metronome, m("minimiseButton"));
    EXPECT_TRUE(waitUntil([&] { return !app().metronomeShowing(); }));
    EXPECT_TRUE(harness_->hub().metronomeModel().playing());
    app().runCommand("metronome");
    // The window is looked up again after reopening instead of reusing the earlier pointer.
    ASSERT_TRUE(waitUntil([&] { return (metronome = windowTitled("Metronome")) != nullptr; }));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(metronome));
    click(metronome, findItem(metronome, "closeButton"));
    EXPECT_TRUE(waitUntil([&] { return !app().metronomeShowing(); }));
    EXPECT_FALSE(harness_->hub().metronomeModel().playing());
    // After close stops the clicks, nothing needs the tick, so it pauses again.
    EXPECT_TRUE(harness_->hub().displayLinkTimer().isPaused()) << "nothing needs the tick now";
}

TEST_F(AppWindowsTest, HelpWindowOpensTopicsAndFollowsItsLinks) {
    // showHelp takes a "help:anchor=" link; the window title then names the opened topic.
    app().showHelp("help:anchor=tuner");
    QQuickWindow* help = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] { return (help = windowTitled(QStringLiteral("Doveded Help — Tuner"))) != nullptr; }));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(help));
    EXPECT_TRUE(contains(textOf(findItem(help, "helpPage")), "microphone"));
    screenshot(help, "help_window");
    click(help, findItem(help, "helpContents"));
    EXPECT_EQ(app().helpModel().topic(), "index");

    // Every page of the index opens, and each of our windows has its page.
    for (const char* topic :
         {"main-window", "chords", "instrument-selection", "scale-table", "tuner", "metronome",
          "settings", "reference-pitch", "midi", "fretlight", "virtual-guitar"}) {
        // Each topic must be linked from the index page before it is opened, and the model goes
        // back to the index after each, so the next pass checks the index text again.
        EXPECT_TRUE(
            contains(textOf(findItem(help, "helpPage")), std::string("help:anchor=") + topic))
            << topic;
        app().helpModel().open(QStringLiteral("help:anchor=") + topic);
        EXPECT_TRUE(app().helpModel().found()) << topic;
        app().helpModel().open("help:anchor=index");
    }

    // The Help menu's rows for what the program has open their pages.
    struct Row {
        const char* name;
        const char* page;
    };
    for (const Row r :
         {Row{"Overview", "index"}, Row{"Settings", "settings"}, Row{"Chords", "chords"},
          Row{"Metromome", "metronome"}, Row{"Instrument Tuner", "tuner"},
          Row{"Instrument Selection", "instrument-selection"}}) {
        // helpAnchorFor turns a Help menu row name into a link, which must land on the listed
        // page.
        app().showHelp(QString::fromStdString(AppDelegate::helpAnchorFor(r.name)));
        EXPECT_TRUE(app().helpModel().found()) << r.name;
        EXPECT_EQ(app().helpModel().topic(), r.page) << r.name;
    }
}

// A topic names a page only with letters, digits, '-' and '_': nothing outside the pages folder
// can be reached, and an unknown topic shows the index with a note.
TEST(HelpModelTest, TopicsNamePagesInsideTheFolderOnly) {
    struct Case {
        const char* link;
        const char* topic;
    };
    // A bare name without the "help:anchor=" prefix is also accepted; a path, an empty anchor, a
    // slash or a percent-escaped name all give an empty topic.
    for (const Case& c : {Case{"help:anchor=tuner", "tuner"}, Case{"metronome", "metronome"},
                          Case{"help:anchor=../../etc/passwd", ""}, Case{"help:anchor=", ""},
                          Case{"help:anchor=a/b", ""}, Case{"help:anchor=%2e%2e", ""}}) {
        EXPECT_EQ(HelpModel::topicOf(QString::fromLatin1(c.link)), QString::fromLatin1(c.topic))
            << c.link;
    }
    testing::TempDir dir;
    // index.html and outside.html sit beside the pages folder, which itself stays empty.
    testing::writeFile(dir / "index.html", "<title>Contents</title><p>pages</p>");
    testing::writeFile(dir / "outside.html", "<title>Outside</title>");
    std::filesystem::create_directories(dir / "pages");
    HelpModel help(dir / "pages");
    // "../outside" is rejected as a topic, so the file next to the folder is never read and the
    // index is shown with the missing-page note.
    help.open("help:anchor=../outside");
    EXPECT_FALSE(help.found());
    EXPECT_FALSE(help.html().contains("Outside"));
    EXPECT_TRUE(help.html().contains("There is no help page"));
}

}  // namespace
}  // namespace doveded
