// The shared toolbar and the popovers of the feature screen in front, offscreen from the
// program's own QML, over the screen base standing in for the Chords screen: every button is
// clicked as a user would, the popovers follow the screen's flags with its highlight rules, and
// no Qt warning may appear.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <tuple>

#include <QColor>
#include <QKeySequence>
#include <QSignalSpy>
#include <QTest>

#include "app/help_model.h"
#include "app/screen_base.h"
#include "app/window_commands.h"
#include "metronome/metronome_model.h"
#include "quick_test_support.h"
#include "midi/midi_connection.h"
#include "screens/metronome/metronome_screen.h"
#include "sound/sound_bank_player.h"
#include "store/doveded_shared_data.h"

namespace doveded {
namespace {

using namespace std::chrono_literals;
using testing::findItem;
using testing::screenshot;
using testing::waitUntil;

class AppScreenTest : public ::testing::Test {
  protected:
    void SetUp() override {
        testing::quickApplication();
        testing::takeQtWarnings();
        harness_ =
            std::make_unique<testing::AppHarness>(nullptr, std::vector<std::string>{"ChordsVC"});
        main_ = harness_->loadMain();
        ASSERT_NE(main_, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main_));
    }

    void TearDown() override {
        harness_.reset();
        const QStringList warnings = testing::takeQtWarnings();
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    }

    AppController& app() { return harness_->app(); }
    ScreenBase& screen() { return app().screenBase(); }
    QQuickItem* item(const char* name) { return findItem(main_, QString::fromLatin1(name)); }
    void click(const char* name) {
        QQuickItem* target = item(name);
        ASSERT_NE(target, nullptr) << name;
        testing::click(main_, target);
    }
    bool lit(const char* button) {
        QQuickItem* b = item(button);
        return b && b->property("highlighted").toBool();
    }
    // Popovers are no items: they hang off the window's object tree.
    QObject* popup(const char* name) {
        return main_->findChild<QObject*>(QString::fromLatin1(name));
    }
    bool shown(const char* popover) {
        QObject* p = popup(popover);
        return p && p->property("visible").toBool();
    }
    bool openPopover(const char* name) { return screen().togglePopover(QString::fromLatin1(name)); }
    // The close button of one popover (each has its own).
    void closePopover(const char* popover) {
        QQuickItem* close = testing::findPopupItem(main_, QString::fromLatin1(popover),
                                                   QStringLiteral("popoverClose"));
        ASSERT_NE(close, nullptr) << popover;
        testing::click(main_, close);
    }

    std::unique_ptr<testing::AppHarness> harness_;
    QQuickWindow* main_ = nullptr;
};

TEST_F(AppScreenTest, TheWindowOpensOnTheScreenUnderItsToolbar) {
    EXPECT_EQ(app().screens(), QStringList{"Chords"});
    ASSERT_TRUE(screen().active());
    EXPECT_TRUE(item("screenToolbar")->isVisible());
    EXPECT_FALSE(item("tabBar")->isVisible()) << "one screen: no tab bar";
    EXPECT_FALSE(item("toolTuner")->isVisible()) << "the screen's toolbar has the tools now";
    EXPECT_EQ(item("toolbarInstrument")->property("text").toString().toStdString(),
              harness_->hub().currentInstrument());
    EXPECT_EQ(main_->title(), "Doveded-Chords");
    // Nothing playing: the display timer sleeps, a feature screen in front or not.
    EXPECT_TRUE(harness_->hub().displayLinkTimer().isPaused());
    screenshot(main_, "screen_toolbar");
}

TEST_F(AppScreenTest, ModeButtonsCycleTheNotesGlowFingeringAndOctave) {
    const char* glows[] = {"blue", "green", ""};
    for (const char* glow : glows) {
        click("toolbarNotes");
        EXPECT_EQ(item("toolbarNotes")->property("glow").toString(), QString::fromLatin1(glow));
    }
    EXPECT_EQ(harness_->hub().showNotesMode(), 0);

    click("toolbarFingering");
    EXPECT_TRUE(lit("toolbarFingering"));
    EXPECT_TRUE(harness_->hub().showChordFingering());
    click("toolbarFingering");
    EXPECT_FALSE(lit("toolbarFingering"));

    EXPECT_EQ(item("toolbarOctave")->property("text").toString(), "0") << "the value shows at 0";
    click("toolbarOctaveUp");
    click("toolbarOctaveUp");
    EXPECT_EQ(item("toolbarOctave")->property("text").toString(), "+2");
    for (int i = 0; i < 7; ++i) click("toolbarOctaveDown");
    EXPECT_EQ(item("toolbarOctave")->property("text").toString(), "-4");
}

// Without a microphone the tuner says so under its face, and the face stays neutral: no lights.
// (The status line once fed its height back into itself: the fixture fails on that warning.)
TEST_F(AppScreenTest, WithoutAMicrophoneTheTunerSaysSoAndShowsANeutralFace) {
    harness_->microphone().unplug();
    click("toolbarTuner");
    ASSERT_TRUE(waitUntil([&] { return shown("tunerPopover"); }));
    QQuickItem* status = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        status = testing::findPopupItem(main_, "tunerPopover", "inputStatus");
        return status && status->property("text").toString().contains("No audio input device");
    }));
    QQuickItem* up = testing::findPopupItem(main_, "tunerPopover", "upLight");
    QQuickItem* down = testing::findPopupItem(main_, "tunerPopover", "downLight");
    ASSERT_TRUE(up && down);
    EXPECT_FALSE(up->isVisible() && up->property("lightState").toString() == "green");
    EXPECT_FALSE(down->isVisible() && down->property("lightState").toString() == "green");
    testing::spin(200ms);
    screenshot(main_, "screen_tuner_no_microphone");
    closePopover("tunerPopover");
    EXPECT_TRUE(waitUntil([&] { return !shown("tunerPopover"); }));
    harness_->microphone().plugIn();
}

TEST_F(AppScreenTest, TheTunerPopoverListensWhileShownAndStopsTheMetronome) {
    auto& metronome = harness_->hub().metronomeModel();
    metronome.setPlaying(true);
    screen().updateToolbar();
    EXPECT_TRUE(lit("toolbarMetronome")) << "a playing metronome lights its button";

    click("toolbarTuner");
    ASSERT_TRUE(waitUntil([&] { return shown("tunerPopover"); }));
    EXPECT_TRUE(lit("toolbarTuner"));
    EXPECT_FALSE(metronome.playing()) << "the tuner would only hear the clicks";
    EXPECT_FALSE(lit("toolbarMetronome"));
    EXPECT_TRUE(waitUntil(
        [&] { return harness_->audioController().state() == AudioController::State::Capturing; }));
    testing::spin(200ms);
    screenshot(main_, "screen_tuner_popover");

    closePopover("tunerPopover");
    EXPECT_TRUE(waitUntil([&] { return !shown("tunerPopover"); }));
    EXPECT_FALSE(screen().showingTuner());
    EXPECT_FALSE(lit("toolbarTuner"));
    EXPECT_TRUE(waitUntil([&] {
        return harness_->audioController().state() == AudioController::State::Stopped;
    })) << "hidden, the tuner lets the microphone go";

    // The toolbar button toggles it too.
    click("toolbarTuner");
    ASSERT_TRUE(waitUntil([&] { return shown("tunerPopover"); }));
    screen().togglePopover("Tuner");
    EXPECT_TRUE(waitUntil([&] { return !shown("tunerPopover"); }));
}

TEST_F(AppScreenTest, AMinimisedMetronomeGoesOnPlayingWithItsButtonLit) {
    auto& metronome = harness_->hub().metronomeModel();
    click("toolbarMetronome");
    ASSERT_TRUE(waitUntil([&] { return shown("metronomePopover") && item("playButton"); }));
    EXPECT_TRUE(lit("toolbarMetronome"));
    click("playButton");
    EXPECT_TRUE(metronome.playing());
    testing::spin(200ms);
    screenshot(main_, "screen_metronome_popover");

    click("minimiseButton");
    EXPECT_TRUE(waitUntil([&] { return !shown("metronomePopover"); }));
    EXPECT_FALSE(screen().showingMetronome());
    EXPECT_TRUE(metronome.playing());
    EXPECT_TRUE(lit("toolbarMetronome")) << "minimised and playing: still lit";

    click("toolbarMetronome");
    ASSERT_TRUE(waitUntil([&] { return shown("metronomePopover") && item("closeButton"); }));
    click("closeButton");
    EXPECT_TRUE(waitUntil([&] { return !shown("metronomePopover"); }));
    EXPECT_FALSE(metronome.playing());
    EXPECT_FALSE(lit("toolbarMetronome"));

    // In a window of its own the metronome lights the screen's button, but opens no popover
    // beside it; closed there, the button goes out.
    ASSERT_TRUE(app().openMetronomeWindow());
    EXPECT_TRUE(waitUntil([&] { return lit("toolbarMetronome"); }));
    testing::spin(200ms);
    EXPECT_FALSE(shown("metronomePopover"));
    app().metronomeWindowClosed();
    EXPECT_TRUE(waitUntil([&] { return !lit("toolbarMetronome"); }));
    // Minimised from its own window and playing, it stays lit.
    app().metronomeScreen().play();
    EXPECT_TRUE(waitUntil([&] { return lit("toolbarMetronome"); }));
    app().metronomeScreen().stop();
    EXPECT_TRUE(waitUntil([&] { return !lit("toolbarMetronome"); }));
}

// The menu bar's action for an entry, by the title the user reads.
QObject* menuBarAction(QQuickWindow* window, const QString& title) {
    for (QObject* o : window->findChildren<QObject*>()) {
        if (o->inherits("QQuickAction") && o->property("text").toString() == title) return o;
    }
    return nullptr;
}

TEST_F(AppScreenTest, TheMenuBarsMetronomeMarkFollowsTheMetronomeNotTheClick) {
    auto& metronome = harness_->hub().metronomeModel();
    app().metronomeScreen().play();
    QObject* action = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        action = menuBarAction(main_, QStringLiteral("Metronome"));
        return action && action->property("checked").toBool();
    })) << "checked while it plays, with the screen in front";
    // Choosing the checked entry opens the popover; the metronome goes on playing, so the mark
    // stays, although a click on a checked action would clear it by itself.
    QMetaObject::invokeMethod(action, "trigger");
    ASSERT_TRUE(waitUntil([&] { return shown("metronomePopover"); }));
    EXPECT_TRUE(metronome.playing());
    action = menuBarAction(main_, QStringLiteral("Metronome"));
    ASSERT_NE(action, nullptr);
    EXPECT_TRUE(action->property("checked").toBool());
    app().metronomeScreen().stop();
    EXPECT_TRUE(waitUntil([&] {
        action = menuBarAction(main_, QStringLiteral("Metronome"));
        return action && !action->property("checked").toBool();
    }));

    // The menus are not made again for a check mark: starting and stopping leaves as many
    // actions as there were.
    const auto actions = [&] {
        int n = 0;
        for (QObject* o : main_->findChildren<QObject*>()) n += o->inherits("QQuickAction");
        return n;
    };
    const int before = actions();
    for (int i = 0; i < 5; ++i) {
        app().metronomeScreen().play();
        app().metronomeScreen().stop();
    }
    testing::spin(std::chrono::milliseconds(300));
    EXPECT_EQ(actions(), before);
}

TEST_F(AppScreenTest, TheMenuOpensTheScreensPopoversWithTheirButtonsLit) {
    // Through the hamburger menu: the row is routed to the screen in front.
    click("hamburger");
    QQuickItem* tools = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (tools = item("menuSection_Tools")) != nullptr; }));
    testing::click(main_, tools);
    QQuickItem* row = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (row = item("menuRow_Settings")) != nullptr; }));
    testing::spin(300ms);
    testing::click(main_, row);
    ASSERT_TRUE(waitUntil([&] { return shown("settingsPopover") && item("settingsOk"); }));
    EXPECT_TRUE(screen().showingSettings());
    EXPECT_TRUE(lit("toolbarSettings"));
    testing::spin(200ms);
    click("settingsOk");
    EXPECT_TRUE(waitUntil([&] { return !shown("settingsPopover"); }));
    EXPECT_FALSE(screen().showingSettings());
    EXPECT_FALSE(lit("toolbarSettings"));

    // The toolbar's own buttons, closed by the user each time.
    struct Case {
        const char* button;
        const char* popover;
        bool (ScreenBase::*showing)() const;
    };
    for (const Case& c :
         {Case{"toolbarFretlight", "fretlightPopover", &ScreenBase::showingFretlightConfig},
          Case{"toolbarHelp", "helpPopover", &ScreenBase::showingHelp},
          Case{"toolbarSettings", "settingsPopover", &ScreenBase::showingSettings}}) {
        click(c.button);
        ASSERT_TRUE(waitUntil([&] { return shown(c.popover); })) << c.popover;
        EXPECT_TRUE((screen().*c.showing)()) << c.popover;
        EXPECT_TRUE(lit(c.button)) << c.button;
        testing::spin(200ms);
        screenshot(main_, std::string("screen_") + c.popover);
        closePopover(c.popover);
        EXPECT_TRUE(waitUntil([&] { return !shown(c.popover); })) << c.popover;
        EXPECT_FALSE((screen().*c.showing)()) << c.popover;
        EXPECT_FALSE(lit(c.button)) << c.button;
    }
    EXPECT_EQ(app().helpModel().topic(), "chords") << "the help of the screen in front";
    EXPECT_TRUE(app().helpModel().found());
    EXPECT_FALSE(screen().togglePopover("NoSuchPopover"));
}

// Escape closes whichever popover is open, straight after it opened (no click into it first),
// and the screen learns that the user closed it; Enter presses a popover's OK. (The choosers' popovers need the program's
// choosers: the new user's test closes those.)
TEST_F(AppScreenTest, EscapeClosesEachPopover) {
    struct Case {
        const char* name;
        const char* popover;
        const char* showing;  // the screen's flag, where it has one
    };
    const Case cases[] = {
        {"Settings", "settingsPopover", "showingSettings"},
        {"Metronome", "metronomePopover", "showingMetronome"},
        {"Tuner", "tunerPopover", "showingTuner"},
        {"FretlightConfig", "fretlightPopover", "showingFretlightConfig"},
        {"Help", "helpPopover", "showingHelp"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(openPopover(c.name)) << c.name;
        ASSERT_TRUE(waitUntil([&] { return shown(c.popover) && popup(c.popover)->property("opened").toBool(); }))
            << c.popover;
        EXPECT_TRUE(screen().property(c.showing).toBool()) << c.name;
        QTest::keyClick(main_, Qt::Key_Escape);
        EXPECT_TRUE(waitUntil([&] { return !shown(c.popover); })) << c.popover;
        EXPECT_FALSE(screen().property(c.showing).toBool()) << c.name;
    }
    // Enter presses a popover's OK: the settings are taken and the popover goes.
    ASSERT_TRUE(openPopover("Settings"));
    ASSERT_TRUE(waitUntil([&] { return popup("settingsPopover")->property("opened").toBool(); }));
    QTest::keyClick(main_, Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return !shown("settingsPopover"); }));
    EXPECT_FALSE(screen().showingSettings());
}

// Each shortcut of the shortcut table, typed on the main window, runs its own command; the
// menus' Control-key items reach the screen in front.
TEST_F(AppScreenTest, EveryShortcutRunsItsCommand) {
    auto activateMain = [&] {
        main_->requestActivate();
        return waitUntil([&] { return QGuiApplication::focusWindow() == main_; });
    };
    const std::map<std::string_view, const char*> signalOf = {
        {"tuner", SIGNAL(tunerRequested())},
        {"metronome", SIGNAL(metronomeRequested())},
        {"fretlight", SIGNAL(fretlightRequested())},
        {"instruments", SIGNAL(instrumentWindowRequested())},
        {"virtualGuitar", SIGNAL(virtualGuitarRequested())},
        {"userTypes", SIGNAL(userTypesRequested())},
        {"settings", SIGNAL(settingsRequested())},
        {"dark", SIGNAL(darkChanged())},
        {"help", SIGNAL(helpRequested())},
        {"quit", SIGNAL(quitRequested())},
    };
    // The Tools and Extras items with a Control key open the screen's popovers. (First: the
    // window commands below leave windows open that stand in for these popovers.)
    struct Case {
        const char* keys;
        const char* popover;
        bool (ScreenBase::*showing)() const;
    };
    for (const Case& c : {Case{"Ctrl+T", "tunerPopover", &ScreenBase::showingTuner},
                          Case{"Ctrl+M", "metronomePopover", &ScreenBase::showingMetronome},
                          Case{"Ctrl+P", "settingsPopover", &ScreenBase::showingSettings},
                          Case{"Ctrl+L", nullptr, &ScreenBase::showingInstrumentList}}) {
        ASSERT_TRUE(activateMain()) << c.keys;
        QTest::keySequence(main_, QKeySequence(QString::fromLatin1(c.keys)));
        EXPECT_TRUE(waitUntil([&] { return (screen().*c.showing)(); })) << c.keys;
        // (The instrument list's popover needs the program's choosers: its flag is enough here.)
        if (!c.popover) {
            screen().togglePopover(QStringLiteral("InstrumentList"));
            continue;
        }
        EXPECT_TRUE(waitUntil([&] { return shown(c.popover); })) << c.keys;
        closePopover(c.popover);
        EXPECT_TRUE(waitUntil([&] { return !shown(c.popover); })) << c.keys;
    }

    for (const auto& c : windowCommands()) {
        ASSERT_TRUE(signalOf.contains(c.command)) << c.command << " has no check here";
        // Quitting would end the test; its menu entry is checked like the others' below.
        if (c.command == "quit") continue;
        ASSERT_TRUE(activateMain()) << c.command;
        QSignalSpy spy(&app(), signalOf.at(c.command));
        QTest::keySequence(main_, QKeySequence(QString::fromUtf8(c.shortcut.data(),
                                                                 static_cast<qsizetype>(c.shortcut.size()))));
        EXPECT_TRUE(waitUntil([&] { return spy.count() == 1; }))
            << c.shortcut.data() << " did not run " << c.command;
        testing::spin(100ms);
        EXPECT_EQ(spy.count(), 1) << c.shortcut.data() << " ran " << c.command << " twice";
        if (c.command == "settings") {
            EXPECT_TRUE(waitUntil([&] { return shown("settingsPopover"); }));
            EXPECT_TRUE(screen().showingSettings()) << "opened through the screen in front";
            closePopover("settingsPopover");
            EXPECT_TRUE(waitUntil([&] { return !shown("settingsPopover"); }));
        }
        if (c.command == "userTypes") {
            EXPECT_TRUE(waitUntil([&] { return shown("userTypesPopover"); }));
            closePopover("userTypesPopover");
            EXPECT_TRUE(waitUntil([&] { return !shown("userTypesPopover"); }));
        }
    }
    QObject* quit = menuBarAction(main_, QStringLiteral("&Quit"));
    ASSERT_NE(quit, nullptr);
    EXPECT_EQ(quit->property("shortcut").value<QKeySequence>(), QKeySequence(QStringLiteral("Ctrl+Q")));
}

// Every button of the toolbar is in sight or the bar shows that it scrolls, and every button of
// every popover lies inside the popover and the window, at the default size and at 900 x 620.
TEST_F(AppScreenTest, ToolbarAndPopoverButtonsFitTheWindow) {
    const char* popovers[][2] = {
        {"Settings", "settingsPopover"}, {"Metronome", "metronomePopover"},
        {"Tuner", "tunerPopover"},       {"FretlightConfig", "fretlightPopover"},
        {"Help", "helpPopover"},
    };
    for (QSize size : {QSize(1280, 880), QSize(900, 620)}) {
        main_->resize(size);
        ASSERT_TRUE(waitUntil([&] { return main_->size() == size; }));
        testing::spin(200ms);
        const std::string at = std::to_string(size.width()) + "x" + std::to_string(size.height());

        QQuickItem* bar = item("toolbarFlickable");
        ASSERT_NE(bar, nullptr);
        const QRectF barRect = testing::sceneRect(bar).adjusted(-1, -1, 1, 1);
        bool allInSight = true;
        for (QQuickItem* b : testing::fixedButtonsUnder(bar))
            allInSight = allInSight && barRect.contains(testing::sceneRect(b));
        if (size.width() >= 1280) {
            EXPECT_TRUE(allInSight) << at << ": the toolbar fits the default window";
        }
        if (!allInSight) {
            ASSERT_NE(item("toolbarMoreRight"), nullptr);
            EXPECT_TRUE(item("toolbarMoreRight")->isVisible())
                << at << ": the bar hides buttons without saying so";
        }
        testing::screenshot(main_, "screen_fit_toolbar_" + at);

        for (const auto& [name, objectName] : popovers) {
            ASSERT_TRUE(openPopover(name)) << name;
            ASSERT_TRUE(waitUntil([&, on = objectName] {
                return shown(on) && popup(on)->property("opened").toBool();
            })) << objectName;
            testing::spin(150ms);
            for (const auto& problem :
                 testing::popoverOverflow(main_, QString::fromLatin1(objectName))) {
                ADD_FAILURE() << at << " " << problem;
            }
            testing::screenshot(main_, "screen_fit_" + std::string(objectName) + "_" + at);
            QTest::keyClick(main_, Qt::Key_Escape);
            ASSERT_TRUE(waitUntil([&, on = objectName] { return !shown(on); })) << objectName;
        }
    }
}

// At the default size the metronome popover shows its transport without scrolling, and Play
// moves nothing in it (the beat's line is kept while stopped).
TEST_F(AppScreenTest, TheMetronomesTransportIsInReachAndStaysPutOnPlay) {
    ASSERT_TRUE(openPopover("Metronome"));
    ASSERT_TRUE(waitUntil([&] {
        return shown("metronomePopover") && popup("metronomePopover")->property("opened").toBool() &&
               item("playButton") && item("stopButton");
    }));
    testing::spin(200ms);
    auto* background =
        qvariant_cast<QQuickItem*>(popup("metronomePopover")->property("background"));
    ASSERT_NE(background, nullptr);
    const QRectF frame = testing::sceneRect(background).adjusted(-1, -1, 1, 1);
    for (const char* name : {"playButton", "stopButton", "closeButton"})
        EXPECT_TRUE(frame.contains(testing::sceneRect(item(name)))) << name;
    const QRectF before = testing::sceneRect(item("stopButton"));
    click("playButton");
    ASSERT_TRUE(waitUntil([&] { return harness_->hub().metronomeModel().playing(); }));
    testing::spin(700ms);
    EXPECT_EQ(testing::sceneRect(item("stopButton")), before) << "Play moved the panel";
    click("stopButton");
    EXPECT_TRUE(waitUntil([&] { return !harness_->hub().metronomeModel().playing(); }));
    QTest::keyClick(main_, Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !shown("metronomePopover"); }));
}

// The menu bar's menus take the theme's colours, dark and light.
TEST_F(AppScreenTest, MenusFollowTheTheme) {
    QObject* menu = nullptr;
    for (QObject* o : main_->findChildren<QObject*>())
        if (o->inherits("QQuickMenu")) menu = o;
    ASSERT_NE(menu, nullptr);
    for (const auto& [dark, panel, text] : {std::tuple{true, "#1e222b", "#eef1f5"},
                                            std::tuple{false, "#ffffff", "#1b1f27"}}) {
        app().setDark(dark);
        testing::spin(50ms);
        auto* palette = qvariant_cast<QObject*>(menu->property("palette"));
        ASSERT_NE(palette, nullptr);
        EXPECT_EQ(palette->property("window").value<QColor>(), QColor(QString::fromLatin1(panel)))
            << (dark ? "dark" : "light");
        EXPECT_EQ(palette->property("windowText").value<QColor>(), QColor(QString::fromLatin1(text)))
            << (dark ? "dark" : "light");
    }
}

// With the live output set to none the toolbar says that sound is off, and pressing it tells why.
TEST(AppSoundTest, WithTheOutputSetToNoneTheToolbarSaysSoundIsOff) {
    testing::quickApplication();
    testing::takeQtWarnings();
    auto harness =
        std::make_unique<testing::AppHarness>(nullptr, std::vector<std::string>{"ChordsVC"});
    harness->hub().setAudioFactories(
        {[] {
             SoundEngineConfig config;
             config.output.live = true;
             config.output.driver = "none";
             config.soundFont = std::filesystem::path("bank.sf2");
             return config;
         },
         [] { return std::vector<std::unique_ptr<MidiBackend>>{}; }});
    QQuickWindow* main = harness->loadMain();
    ASSERT_NE(main, nullptr);
    QQuickItem* button = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        button = findItem(main, QStringLiteral("toolbarSoundOff"));
        return button && button->isVisible();
    }));
    EXPECT_TRUE(harness->app().soundOff());
    EXPECT_TRUE(harness->app().soundProblem().contains("set to none"));
    testing::click(main, button);
    QObject* tip = main->findChild<QObject*>(QStringLiteral("soundProblemTip"));
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(waitUntil([&] { return tip->property("visible").toBool(); }));
    testing::screenshot(main, "screen_sound_off");
    harness.reset();
    const QStringList warnings = testing::takeQtWarnings();
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

// Offline (as every other test here runs), nothing is said about sound.
TEST_F(AppScreenTest, OfflineSoundShowsNoSoundOffButton) {
    testing::spin(1200ms);
    EXPECT_FALSE(app().soundOff());
    QQuickItem* button = item("toolbarSoundOff");
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->isVisible());
}

TEST_F(AppScreenTest, OneInstrumentWindowAtATimeAndItsCloseReachesTheScreen) {
    screen().showInstrumentChooser(1);
    ASSERT_TRUE(app().openInstrumentWindow());
    EXPECT_FALSE(app().openInstrumentWindow()) << "a second one goes at once";
    EXPECT_TRUE(harness_->frame().app().instrumentSelectionShowing());
    app().instrumentWindowClosed();
    EXPECT_FALSE(app().instrumentWindowShowing());
    EXPECT_FALSE(harness_->frame().app().instrumentSelectionShowing());
    EXPECT_FALSE(screen().showingInstrumentChooser());
    EXPECT_TRUE(app().openInstrumentWindow()) << "closed, it may open again";
    app().instrumentWindowClosed();
}

}  // namespace
}  // namespace doveded
