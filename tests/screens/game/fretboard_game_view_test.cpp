// The Fretboard Game offscreen as a new user meets it: its QML view over the program's screen
// set (real screen model, presenter, fretboard and hub on temporary folders), played with taps
// on its buttons, checked for Qt warnings at every step and saved as screenshots.
#include <QtQml/qqmlextensionplugin.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTest>
#include <functional>

#include "app/help_model.h"
#include "app/quick_test_support.h"
#include "app/screen_base.h"
#include "fretboard/fretboard_view.h"
#include "screens/game/fretboard_game_screen.h"
#include "screens/game/fretboard_master.h"
#include "store/doveded_shared_data.h"
#include "theory/notes.h"
#include "ui/app_delegate.h"
#include "ui/menu_controller.h"
#include "ui/root_controller.h"

Q_IMPORT_QML_PLUGIN(Doveded_FretboardPlugin)

namespace doveded {
namespace {

using namespace std::chrono_literals;
using testing::findItem;
using testing::waitUntil;

// Each test starts with the Electric Guitar in C major and the game screen brought to the front.
// Its QML view is built with that screen as its model and shown in a 1240 x 800 window, and
// teardown fails the test on any Qt warning left over.
class GameViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        testing::quickApplication();
        // The returned warnings are dropped, so only warnings raised from here on are held against
        // this test.
        testing::takeQtWarnings();
        // The harness is built with the program's own screens, so the screen and its game
        // controller used below are the ones the program registers.
        harness_ = std::make_unique<testing::AppHarness>(nullptr, std::vector<std::string>{},
                                                         /*programScreens=*/true);
        auto& hub = harness_->hub();
        hub.settings().setCurrentInstrument("Electric Guitar");
        hub.setCurrentInstrument("Electric Guitar");
        hub.setCurrentKey("C");
        hub.setScaleType("Major");
        // The user opens it from the Features menu.
        harness_->frame().root().changeRootViewControllerTo(FretboardMaster::kIdentifier);
        // qobject_cast gives null if the registered model is not a FretboardGameScreen, and the
        // assertion below then ends SetUp.
        screen_ = qobject_cast<FretboardGameScreen*>(
            harness_->screens().viewModel(FretboardMaster::kIdentifier));
        ASSERT_NE(screen_, nullptr) << "the game is registered";
        ASSERT_NE(screen_->gameController(), nullptr);
        ASSERT_TRUE(screen_->gameController()->inFront());

        QQmlComponent component(
            &harness_->engine(),
            QUrl(QStringLiteral("qrc:/qt/qml/Doveded/Screens/Game/FretboardGameView.qml")));
        ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
        // The model is passed as an initial property, so it is already set when the view's
        // bindings are first evaluated; view_ owns the created item.
        view_.reset(qobject_cast<QQuickItem*>(component.createWithInitialProperties(
            {{QStringLiteral("model"), QVariant::fromValue<QObject*>(screen_)}})));
        ASSERT_NE(view_, nullptr) << component.errorString().toStdString();
        window_ = std::make_unique<QQuickWindow>();
        // The view is given the window's size by hand, since parenting it to the content item does
        // not size it.
        window_->resize(1240, 800);
        view_->setSize(QSizeF(1240, 800));
        view_->setParentItem(window_->contentItem());
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        // Lets the first layout and bindings run before any test reads texts or clicks.
        testing::spin(300ms);
    }

    void TearDown() override {
        // The view goes before its window and both before the harness that owns the screen they
        // show, and warnings from that teardown are checked too.
        view_.reset();
        window_.reset();
        harness_.reset();
        const QStringList warnings = testing::takeQtWarnings();
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    }

    DovededSharedData& hub() { return harness_->hub(); }
    FretboardMaster& game() { return *screen_->gameController(); }
    FretboardView& board() { return screen_->fretboardView(); }
    QQuickItem* item(const QString& name) { return findItem(window_.get(), name); }
    QString text(const QString& name) {
        QQuickItem* i = item(name);
        return i ? i->property("text").toString() : QString();
    }
    // A disabled target fails the helper instead of taking a tap that does nothing; an ASSERT here
    // ends only this helper, and the test runs on with the failure recorded.
    void click(const QString& name) {
        QQuickItem* target = item(name);
        ASSERT_NE(target, nullptr) << name.toStdString();
        ASSERT_TRUE(target->isEnabled()) << name.toStdString();
        testing::click(window_.get(), target);
    }
    // The options popover, a child of the view.
    QObject* popover() { return view_->findChild<QObject*>(QStringLiteral("gameOptionsPopover")); }
    // Searches depth first from the popover's content item through childItems and clicks the first
    // item with that object name; std::function lets the lambda call itself.
    void clickInPopover(const QString& name) {
        auto* content =
            popover() ? qvariant_cast<QQuickItem*>(popover()->property("contentItem")) : nullptr;
        ASSERT_NE(content, nullptr);
        std::function<QQuickItem*(QQuickItem*)> find = [&](QQuickItem* at) -> QQuickItem* {
            if (at->objectName() == name) return at;
            for (auto* child : at->childItems())
                if (auto* found = find(child)) return found;
            return nullptr;
        };
        QQuickItem* target = find(content);
        ASSERT_NE(target, nullptr) << name.toStdString();
        testing::click(window_.get(), target);
    }
    // No Qt warning so far, and what the window shows saved.
    void step(const std::string& name) {
        testing::spin(300ms);
        const QStringList warnings = testing::takeQtWarnings();
        EXPECT_TRUE(warnings.isEmpty()) << name << ": " << warnings.join('\n').toStdString();
        testing::screenshot(window_.get(), "game_" + name);
    }
    // The note button that names the position asked.
    QString rightButton() {
        const auto [s, f] = game().target();
        const int note = board().openNoteForString(s) + f;
        for (int i = 0; i < FretboardMaster::kNoteButtons; ++i)
            if (pitchClass(game().noteForButton(i)) == pitchClass(note))
                return QStringLiteral("noteButton_%1").arg(i);
        return {};
    }

    std::unique_ptr<testing::AppHarness> harness_;
    FretboardGameScreen* screen_ = nullptr;  // the program's, held by its screen set
    std::unique_ptr<QQuickWindow> window_;
    std::unique_ptr<QQuickItem> view_;
};

// One full game with a short clock: a right answer, a wrong one, a pause, a resume, then the clock
// runs out and the best score is checked.
TEST_F(GameViewTest, ANewUserPlaysAShortGamePausesItAndSeesTheBestScoreKept) {
    // The Features menu offers it with its shortcut, and its help pages are there.
    const auto entry = harness_->frame().menu().item("Features", "Fretboard Game");
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->enabled);
    EXPECT_EQ(entry->command->keyEquivalent, 'g');
    EXPECT_EQ(harness_->app().screenBase().helpPage(), "FretboardGame");
    harness_->app().showHelp(QString::fromStdString(AppDelegate::helpAnchorFor("Fretboard Game")));
    EXPECT_TRUE(harness_->app().helpModel().found());
    EXPECT_EQ(harness_->app().helpModel().title(), "Fretboard Game");
    // The game options help page is also reached through its anchor.
    harness_->app().helpModel().open(QStringLiteral("help:anchor=gameOptions"));
    EXPECT_TRUE(harness_->app().helpModel().found());
    EXPECT_EQ(harness_->app().helpModel().title(), "Game Options");

    // Twelve note buttons from the low E, the clock at a minute, nothing scored yet.
    EXPECT_EQ(text("noteButton_0"), "E");
    EXPECT_EQ(text("noteButton_11"), "E♭");
    EXPECT_EQ(text("timeLabel"), "1:00");
    EXPECT_EQ(text("scoreDisplay"), "0");
    step("first_visit");

    // A short game: 60 s less 15 is 45, and less again is 15.
    click("subtractTimeButton");
    click("subtractTimeButton");
    EXPECT_EQ(text("timeLabel"), "0:15");
    EXPECT_EQ(hub().settings().gameSeconds(), 15);

    click("startButton");
    // Once running, the target position shows "?", and time, options and the instrument stay
    // locked until the game ends.
    ASSERT_TRUE(game().isRunning());
    EXPECT_EQ(text("startButton"), "❚❚ Pause");
    const auto [s, f] = game().target();
    EXPECT_EQ(board().button(s, f).title, "?");
    EXPECT_FALSE(item("subtractTimeButton")->isEnabled());
    EXPECT_FALSE(item("optionsButton")->isEnabled());
    EXPECT_TRUE(harness_->app().screenBase().property("instrumentLocked").toBool())
        << "instrument, tuning and capo wait for the game to end";

    // Right at once, then a wrong one.
    click(rightButton());
    EXPECT_EQ(game().correctCount(), 1);
    EXPECT_GE(game().score(), 90);
    // The next question must be asked first, since rightButton reads the current target.
    ASSERT_TRUE(waitUntil([&] { return !game().answerPending(); }));
    QString wrong;
    // The first button that does not name the asked note is taken as the wrong answer.
    for (int i = 0; i < FretboardMaster::kNoteButtons; ++i) {
        const QString name = QStringLiteral("noteButton_%1").arg(i);
        if (name != rightButton()) {
            wrong = name;
            break;
        }
    }
    const int before = game().score();
    click(wrong);
    // A wrong answer costs 10 points and lights the wrong indicator.
    EXPECT_EQ(game().score(), before - 10);
    EXPECT_EQ(text("wrongDisplay"), " 1");
    EXPECT_TRUE(item("wrongIndicator")->property("lit").toBool());
    step("running");
    // The wrong button is then disabled.
    ASSERT_TRUE(waitUntil([&] { return !item(wrong)->isEnabled(); }));

    // Paused: the clock stands still and is dimmed.
    click("startButton");
    EXPECT_FALSE(game().isRunning());
    EXPECT_FALSE(game().isStopped());
    EXPECT_EQ(text("startButton"), "▶ Resume");
    // The time left, read while paused, must not change after 1.2 s.
    const int left = game().timeLeftinMS();
    step("paused");
    testing::spin(1200ms);
    EXPECT_EQ(game().timeLeftinMS(), left);

    // Resumed, one more right answer, then the clock runs out.
    click("startButton");
    ASSERT_TRUE(game().isRunning());
    click(rightButton());
    EXPECT_EQ(game().correctCount(), 2);
    // The score after the second right answer is the final one, and the game then runs out its 15
    // s clock, waited for for up to 20 s.
    const int final = game().score();
    ASSERT_TRUE(waitUntil([&] { return game().isStopped(); }, 20s));
    EXPECT_EQ(text("timeLabel"), "0:00");
    EXPECT_EQ(text("startButton"), "▶ Start");
    // That score is shown and stored as the best, with the options button enabled again.
    EXPECT_EQ(text("bestScoreDisplay"), QString::number(final));
    EXPECT_EQ(hub().settings().bestScore(), final);
    EXPECT_TRUE(item("optionsButton")->isEnabled());
    step("finished");
}

// The options popover turns on note race mode and changes the highest fret; the race then asks one
// note to be found on every string.
TEST_F(GameViewTest, TheOptionsTurnOnTheNoteRaceWhichIsPlayedOnTheBoard) {
    click("optionsButton");
    ASSERT_NE(popover(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return popover()->property("opened").toBool(); }));
    EXPECT_EQ(screen_->optionKeyLine(), "C\nMAJOR");
    clickInPopover(QStringLiteral("optionNoteRaceButton"));
    // One tap on this button must leave the highest fret for the game at 11.
    clickInPopover(QStringLiteral("optionMaxFretBack"));
    EXPECT_EQ(hub().settings().maxFretForGame(), 11);
    step("options");
    clickInPopover(QStringLiteral("optionsOk"));
    // The popover must be hidden before the mode is checked and the game started.
    ASSERT_TRUE(waitUntil([&] { return !popover()->property("visible").toBool(); }));
    EXPECT_TRUE(game().noteRaceMode());
    EXPECT_TRUE(hub().settings().noteRaceMode());

    click("startButton");
    const std::string asked = game().currentNote();
    // The asked name must parse as a note; the optional is dereferenced unchecked.
    const int pitch = *hub().theory().noteNumberForString(asked);
    EXPECT_EQ(text("gameStatus"),
              QStringLiteral("Find %1 on every string").arg(QString::fromStdString(asked)));
    for (int s = 0; s < board().numberOfStrings(); ++s) {
        // The fret is reduced into 0 to 11 whatever the sign: a pitch 4 below the open note gives
        // -4 % 12 = -4, then +12 = 8, then % 12 = 8.
        const int fret = ((pitch - board().openNoteForString(s)) % 12 + 12) % 12;
        board().touchBegan(s, fret);
        // A screenshot is taken partway through, after the third string is touched.
        if (s == 2) step("note_race");
    }
    // Each of the guitar's six strings, touched once, is one correct answer, and the asked note
    // then changes.
    EXPECT_EQ(game().correctCount(), 6);
    EXPECT_GT(game().score(), 60);
    EXPECT_NE(game().currentNote(), asked);
    click("resetButton");
    EXPECT_TRUE(game().isStopped());

    // Leaving gives back the key the user came with.
    harness_->frame().root().changeRootViewControllerTo("ChordsVC");
    EXPECT_EQ(hub().currentKey(), "C");
}

}  // namespace
}  // namespace doveded
