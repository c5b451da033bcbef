// The shared toolbar and the popovers of the feature screen in front, offscreen from the
// program's own QML, over the screen base standing in for the Chords screen: every button is
// clicked as a user would, the popovers follow the screen's flags with its highlight rules, and
// no Qt warning may appear.
#include <gtest/gtest.h>

#include <QTest>

#include "app/help_model.h"
#include "app/screen_base.h"
#include "metronome/metronome_model.h"
#include "quick_test_support.h"
#include "screens/metronome/metronome_screen.h"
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

    click("toolbarOctaveUp");
    click("toolbarOctaveUp");
    EXPECT_EQ(item("toolbarOctave")->property("text").toString(), "+2");
    for (int i = 0; i < 7; ++i) click("toolbarOctaveDown");
    EXPECT_EQ(item("toolbarOctave")->property("text").toString(), "-4");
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
