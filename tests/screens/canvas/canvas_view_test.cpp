// The canvas offscreen as a new user meets it: the program's main window (real screens,
// presenters, fretboard and hub on temporary folders) with the virtual guitar's window beside
// it, driven by taps on the menu, the board and the buttons. Every step is checked for Qt
// warnings, the board, the frame model and the virtual guitar must show one picture, and both
// windows are saved as screenshots.
#include <QtQml/qqmlextensionplugin.h>
#include <gtest/gtest.h>

#include <QQuickWindow>
#include <QTest>
#include <functional>
#include <set>

#include "app/help_model.h"
#include "app/quick_test_support.h"
#include "app/screen_base.h"
#include "app/screen_set.h"
#include "app/vguitar/virtual_guitar_screen.h"
#include "fretboard/fretboard_view.h"
#include "fretlight/fret_light.h"
#include "screens/canvas/canvas_screen.h"
#include "screens/canvas/fretboard_canvas_view_controller.h"
#include "store/doveded_shared_data.h"
#include "ui/app_delegate.h"
#include "ui/menu_controller.h"

Q_IMPORT_QML_PLUGIN(Doveded_FretboardPlugin)

namespace doveded {
namespace {

using namespace std::chrono_literals;
using testing::findItem;
using testing::waitUntil;
using Cells = std::set<std::pair<int, int>>;  // (string, fret)

class CanvasViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        testing::quickApplication();
        testing::takeQtWarnings();
        harness_ = std::make_unique<testing::AppHarness>(nullptr, std::vector<std::string>{},
                                                         /*programScreens=*/true);
        hub().settings().setCurrentInstrument("Electric Guitar");
        hub().setCurrentInstrument("Electric Guitar");
        hub().settings().setFlashFretlightRootNotes(true);
        main_ = harness_->loadMain();
        ASSERT_NE(main_, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main_));
        testing::spin(300ms);
    }

    void TearDown() override {
        if (guitarWindow_) guitarWindow_->close();
        harness_.reset();
        const QStringList warnings = testing::takeQtWarnings();
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    }

    DovededSharedData& hub() { return harness_->hub(); }
    VirtualGuitarScreen& virtualGuitar() { return harness_->screens().virtualGuitar(); }
    CanvasScreen* canvas() {
        return qobject_cast<CanvasScreen*>(
            harness_->screens().viewModel(FretboardCanvasViewController::kIdentifier));
    }
    QQuickItem* item(const QString& name) { return findItem(main_, name); }
    void click(const QString& name) {
        QQuickItem* target = item(name);
        ASSERT_NE(target, nullptr) << name.toStdString();
        testing::click(main_, target);
    }
    // Through the menu: the section, then its row.
    void menu(const QString& section, const QString& row) {
        click(QStringLiteral("hamburger"));
        QQuickItem* s = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (s = item("menuSection_" + section)) != nullptr; }));
        testing::click(main_, s);
        QQuickItem* r = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (r = item("menuRow_" + row)) != nullptr; }));
        testing::spin(300ms);
        testing::click(main_, r);
    }
    // The tab of that title in the window's tab bar.
    QQuickItem* tab(const QString& title) {
        QQuickItem* top = main_->contentItem();
        while (top->parentItem()) top = top->parentItem();
        const std::function<QQuickItem*(QQuickItem*)> find = [&](QQuickItem* at) -> QQuickItem* {
            if (QString::fromLatin1(at->metaObject()->className()).contains("TabButton") &&
                at->property("text").toString() == title)
                return at;
            for (QQuickItem* child : at->childItems())
                if (QQuickItem* found = find(child)) return found;
            return nullptr;
        };
        return find(top);
    }
    // A touch on the board where the position's chip sits.
    void tap(int string, int fret) {
        QQuickItem* chip = item(QStringLiteral("note_%1_%2").arg(string).arg(fret));
        ASSERT_NE(chip, nullptr);
        const QPointF at = chip->mapToScene(QPointF(chip->width() / 2, chip->height() / 2));
        QTest::mouseClick(main_, Qt::LeftButton, Qt::NoModifier, at.toPoint());
    }

    Cells boardPicture() {
        Cells out;
        const auto& board = canvas()->fretboardView();
        for (const auto& row : board.buttons())
            for (const auto& b : row)
                if (!b.hidden && (b.look == ButtonLook::Selected || b.look == ButtonLook::Root))
                    out.insert({b.string, b.fret});
        return out;
    }
    Cells modelPicture() {
        Cells out;
        for (int s = 0; s < 6; ++s)
            for (int f = 0; f < 22; ++f)
                if (hub().fretlight().isLit(s, f)) out.insert({s, f});
        return out;
    }
    // What the virtual guitar's window draws, light by light.
    Cells guitarPicture() {
        Cells out;
        for (int s = 0; s < 6; ++s)
            for (int f = 0; f < 22; ++f) {
                QQuickItem* light =
                    findItem(guitarWindow_, QStringLiteral("light_%1_%2").arg(s).arg(f));
                if (light && light->property("lit").toBool()) out.insert({s, f});
            }
        return out;
    }
    // The board, the frames and the virtual guitar's window agree (they may lag a frame or
    // two behind a running animation, so this waits for a moment where they do).
    bool onePicture(std::chrono::milliseconds limit = 3000ms) {
        return waitUntil(
            [&] {
                const Cells model = modelPicture();
                return boardPicture() == model && guitarPicture() == model;
            },
            limit);
    }
    // No Qt warning so far; both windows saved.
    void step(const std::string& name) {
        const QStringList warnings = testing::takeQtWarnings();
        EXPECT_TRUE(warnings.isEmpty()) << name << ": " << warnings.join('\n').toStdString();
        testing::screenshot(main_, "canvas_" + name);
        testing::screenshot(guitarWindow_, "canvas_" + name + "_guitar");
    }

    std::unique_ptr<testing::AppHarness> harness_;
    QQuickWindow* main_ = nullptr;
    QQuickWindow* guitarWindow_ = nullptr;
};

TEST_F(CanvasViewTest, ANewUserPaintsRunsLifeAndWavesAndScrollsTextOnTheVirtualGuitar) {
    // The Features menu offers it with its shortcut, and its help page is there.
    const auto entry = harness_->frame().menu().item("Features", "Canvas");
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->enabled);
    EXPECT_EQ(entry->command->keyEquivalent, 'f');
    harness_->app().showHelp(QString::fromStdString(AppDelegate::helpAnchorFor("Canvas")));
    EXPECT_TRUE(harness_->app().helpModel().found());
    EXPECT_EQ(harness_->app().helpModel().title(), "Canvas");

    // The user picks its tab.
    QQuickItem* canvasTab = tab(QStringLiteral("Canvas"));
    ASSERT_NE(canvasTab, nullptr);
    testing::click(main_, canvasTab);
    ASSERT_TRUE(waitUntil([&] { return item(QStringLiteral("canvasFretboard")) != nullptr; }));
    ASSERT_NE(canvas(), nullptr) << "the canvas is registered";
    ASSERT_TRUE(canvas()->canvasController()->inFront());
    EXPECT_EQ(harness_->app().screenBase().helpPage(), "Canvas");
    harness_->app().helpModel().open(QStringLiteral("help:anchor=") +
                                     harness_->app().screenBase().helpPage());
    EXPECT_TRUE(harness_->app().helpModel().found());
    EXPECT_EQ(item(QStringLiteral("lifePanel"))->property("title").toString(), "GAME OF LIFE");
    EXPECT_EQ(item(QStringLiteral("waveSpeedReading"))->property("text").toString(), "5 FPS");

    // The virtual guitar's window from the menu: it connects through the program's link.
    menu(QStringLiteral("Extras"), QStringLiteral("Virtual Guitar"));
    ASSERT_TRUE(waitUntil(
        [&] { return (guitarWindow_ = testing::windowTitled("Virtual Guitar")) != nullptr; }));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(guitarWindow_));
    ASSERT_TRUE(waitUntil([&] { return virtualGuitar().connected(); }, 15s))
        << virtualGuitar().statusLine().toStdString();
    // The guitar's greeting gives way to the canvas's (dark) picture.
    EXPECT_TRUE(onePicture());
    EXPECT_TRUE(modelPicture().empty());

    // A picture painted by touch: a diagonal and a flashing root.
    for (int i = 0; i < 5; ++i) tap(i, i + 1);
    click(QStringLiteral("flashButton"));
    EXPECT_EQ(item(QStringLiteral("flashButton"))->property("glow").toString(), "red");
    tap(5, 3);
    EXPECT_EQ(canvas()->fretboardView().button(5, 3).look, ButtonLook::Root);
    click(QStringLiteral("flashButton"));
    const Cells diagonal{{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}};
    ASSERT_TRUE(waitUntil([&] {
        Cells plain = guitarPicture();
        plain.erase({5, 3});
        return plain == diagonal;
    }));
    // The root blinks on the guitar.
    std::set<bool> rootSeen;
    for (int i = 0; i < 40; ++i) {
        testing::spin(25ms);
        rootSeen.insert(guitarPicture().count({5, 3}) != 0);
    }
    EXPECT_EQ(rootSeen, (std::set<bool>{false, true}));
    step("painted");
    tap(5, 3);  // painted again: taken off
    ASSERT_TRUE(onePicture());
    EXPECT_EQ(modelPicture(), diagonal);

    // The game of life, slowed to one generation a second by its slider's low end.
    QQuickItem* lifeSlider = item(QStringLiteral("lifeSpeedSlider"));
    ASSERT_NE(lifeSlider, nullptr);
    const QPointF low = lifeSlider->mapToScene(QPointF(2, lifeSlider->height() / 2));
    QTest::mouseClick(main_, Qt::LeftButton, Qt::NoModifier, low.toPoint());
    ASSERT_TRUE(waitUntil([&] {
        return item(QStringLiteral("lifeSpeedReading"))->property("text").toString() == "1 FPS";
    }));
    click(QStringLiteral("lifeButton"));
    EXPECT_TRUE(canvas()->lifeRunning() || modelPicture().empty());
    ASSERT_TRUE(onePicture());
    step("life");
    if (canvas()->lifeRunning()) {
        EXPECT_EQ(item(QStringLiteral("lifeButton"))->property("glow").toString(), "green");
        click(QStringLiteral("lifeButton"));  // stopped: everything dark
    }
    EXPECT_FALSE(canvas()->lifeRunning());
    ASSERT_TRUE(onePicture());
    EXPECT_TRUE(modelPicture().empty());

    // The wave, then the inverted wave.
    click(QStringLiteral("waveButton"));
    ASSERT_TRUE(waitUntil([&] { return modelPicture().size() == 22; }));
    ASSERT_TRUE(onePicture());
    EXPECT_EQ(item(QStringLiteral("waveButton"))->property("glow").toString(), "green");
    step("wave");
    click(QStringLiteral("inverseWaveButton"));
    EXPECT_FALSE(canvas()->waveRunning());
    ASSERT_TRUE(waitUntil([&] { return modelPicture().size() == 6 * 22 - 22; }));
    ASSERT_TRUE(onePicture());
    step("inverse_wave");
    click(QStringLiteral("refreshButton"));
    EXPECT_FALSE(canvas()->inverseWaveRunning());
    ASSERT_TRUE(onePicture());
    EXPECT_TRUE(modelPicture().empty());

    // Text typed into the field and sent standing, then scrolled.
    QQuickItem* field = item(QStringLiteral("canvasText"));
    ASSERT_NE(field, nullptr);
    // Back to the main window, whose field takes the typing.
    main_->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main_));
    testing::click(main_, field);
    ASSERT_TRUE(waitUntil([&] { return field->hasActiveFocus(); }));
    QTest::keyClick(main_, Qt::Key_A, Qt::ControlModifier);
    for (char c : std::string("Hi 5")) QTest::keyClick(main_, c);
    EXPECT_EQ(canvas()->text(), "Hi 5");
    click(QStringLiteral("sendTextButton"));
    ASSERT_TRUE(onePicture());
    EXPECT_FALSE(modelPicture().empty());
    // Right-handed text reads from the body towards the nut: "H" takes frets 21 to 19.
    EXPECT_TRUE(modelPicture().count({0, 21}));
    step("text");

    click(QStringLiteral("scrollTextButton"));
    EXPECT_TRUE(canvas()->textScrolling());
    EXPECT_EQ(item(QStringLiteral("scrollTextButton"))->property("glow").toString(), "green");
    std::set<Cells> pictures;
    ASSERT_TRUE(waitUntil(
        [&] {
            if (onePicture(300ms)) pictures.insert(modelPicture());
            return pictures.size() >= 3;
        },
        10000ms))
        << "the text moves along the neck";
    step("scrolling_text");
    click(QStringLiteral("stopButton"));
    EXPECT_FALSE(canvas()->textScrolling());
    EXPECT_TRUE(onePicture());
}

}  // namespace
}  // namespace doveded
