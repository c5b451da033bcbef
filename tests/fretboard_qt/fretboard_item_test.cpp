/*
 * Loads the Fretboard or PianoKeyboard QML item from the statically imported plugin and binds it
 * to a FretboardAdapter built on a FretboardRig's view and hub. It shows the item in an offscreen
 * window, checks the drawn items against the model, then drives mouse presses, drags and releases
 * and checks that the model reacted. application() creates one shared QGuiApplication on first
 * use, and a global test environment destroys it when the run ends. A message handler collects
 * every non-debug message, and the fixture fails any test that left one behind. BoardWindow owns
 * one board per case and saves screenshots once the animations have settled.
 */
#include <QtQml/qqmlextensionplugin.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QMutex>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>

#include "fretboard/fretboard_rig.h"
#include "fretboard_qt/fretboard_adapter.h"
#include "instrument/chord.h"

// Links the statically built QML plugin in, so that the inline component's import
// Doveded.Fretboard resolves.
Q_IMPORT_QML_PLUGIN(Doveded_FretboardPlugin)

namespace doveded {
namespace {

using testing::FretboardRig;

// Guards the collected messages, because Qt may call the message handler from any thread.
QMutex warningsMutex;
QStringList warnings;

// Keeps warnings, criticals and fatals and drops debug and info output, so only messages worth
// failing a test over are collected.
void keepWarnings(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtDebugMsg || type == QtInfoMsg) return;
    QMutexLocker lock(&warningsMutex);
    warnings.append(message);
}

// Swapping with an empty list hands back everything gathered so far and leaves the store empty for
// the next test, all under one lock.
QStringList takeWarnings() {
    QMutexLocker lock(&warningsMutex);
    QStringList out;
    out.swap(warnings);
    return out;
}

std::unique_ptr<QGuiApplication> app;

// The environment variables must be set before the application is constructed, because Qt picks
// its platform and Quick backend then. The platform and backend are always overwritten;
// XDG_RUNTIME_DIR is set only if it is unset.
QGuiApplication& application() {
    if (app) return *app;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("QT_QUICK_BACKEND", "software", 1);
    static testing::TempDir runtime;
    // The temporary runtime directory gets owner-only permissions (0700), replacing whatever it
    // had, so Qt does not log about it and trip the fixture's empty-warnings check.
    std::filesystem::permissions(runtime.path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 0);
    // Installed before the application exists, so messages logged during start-up are collected
    // too.
    qInstallMessageHandler(keepWarnings);
    // Static because QGuiApplication keeps references to argc and argv, which must outlive it.
    static int argc = 1;
    static char name[] = "fretboard_qt_tests";
    static char* argv[] = {name, nullptr};
    app = std::make_unique<QGuiApplication>(argc, argv);
    return *app;
}

// The application goes before the program's exit handlers run: Qt's own statics it still
// needs may be gone by then.
class ApplicationEnvironment : public ::testing::Environment {
  public:
    void TearDown() override { app.reset(); }
};
// Google Test takes ownership of the environment; registering it at static-initialization time
// makes its TearDown run after all tests.
[[maybe_unused]] const auto* const environment =
    ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

// Pumps the event loop until the wall-clock deadline, handling events for at most 10 ms per pass
// and sleeping 2 ms between passes, so timers, animations and rendering move forward.
void spin(std::chrono::milliseconds duration) {
    const auto end = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < end) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// Builds a Chord from per-string frets and the hub's definition for the named chord type, then
// sets its key note.
Chord fingering(FretboardRig& rig, std::vector<int> frets, int key, const std::string& type) {
    Chord chord(std::span<const int>(frets.data(), frets.size()),
                rig.frame.hub.getChordTypeDefinition(type));
    chord.keyNote = key;
    return chord;
}

// Delegates hang off the item tree, not the object tree.
QQuickItem* findItem(QQuickItem* from, const QString& name) {
    // Depth-first search: the item itself, then its visual children in order, so the first match
    // wins when names repeat.
    if (from->objectName() == name) return from;
    for (auto* child : from->childItems())
        if (auto* found = findItem(child, name)) return found;
    // Fallback for named items that are only QObject children. It checks direct children only and
    // returns the first one found, without recursing.
    for (auto* child : from->findChildren<QQuickItem*>(name, Qt::FindDirectChildrenOnly))
        return child;
    return nullptr;
}

// Pre-order walk of the visual item tree, with the starting item included.
void allItems(QQuickItem* from, QList<QQuickItem*>& out) {
    out.append(from);
    for (auto* child : from->childItems()) allItems(child, out);
}

// One board in a window of its own: the rig's model, the adapter, and the Fretboard (or, for
// the piano, the PianoKeyboard) filling the window.
class BoardWindow {
  public:
    // The adapter is constructed in the initializer list, before the body runs. If the component
    // fails, item_ stays null and every test then stops at its ASSERT_NE on item().
    BoardWindow(FretboardRig& rig, int width = 1100, int height = 300)
        : adapter_(rig.view, rig.frame.hub) {
        // Does nothing when the fixture's SetUp has already created the application.
        application();
        // Adds the resource prefix under which Qt's CMake API places QML modules, so the plugin's
        // files are found there.
        engine_.addImportPath(QStringLiteral("qrc:/qt/qml"));
        // A piano rig gets the keyboard item and every other instrument gets the fretboard, both
        // hosted by the same inline QML.
        const QByteArray itemName = rig.view.pianoMode() ? "PianoKeyboard" : "Fretboard";
        QQmlComponent component(&engine_);
        // The required adapter property has to be supplied at creation and feeds the item's board
        // binding. The local-file URL only names the inline source.
        component.setData("import QtQuick\nimport Doveded.Fretboard\n" + itemName +
                              " { objectName: \"board\"; required property var adapter; "
                              "board: adapter }",
                          QUrl::fromLocalFile(QStringLiteral("/fretboard_host.qml")));
        EXPECT_TRUE(component.isReady()) << component.errorString().toStdString();
        if (!component.isReady()) return;
        // createWithInitialProperties sets the required property as the object is created, and the
        // unique_ptr takes ownership of the result.
        item_.reset(qobject_cast<QQuickItem*>(component.createWithInitialProperties(
            {{QStringLiteral("adapter"), QVariant::fromValue<QObject*>(&adapter_)}})));
        EXPECT_NE(item_, nullptr) << component.errorString().toStdString();
        window_.resize(width, height);
        if (item_) {
            // Parented to the window's content item and sized by hand, since the inline QML sets
            // no anchors.
            item_->setParentItem(window_.contentItem());
            item_->setSize(QSizeF(width, height));
        }
        window_.show();
        // Waits until the window is exposed, then spins 50 ms so the first layout and frame happen
        // before any geometry is read.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window_));
        spin(std::chrono::milliseconds(50));
    }

    FretboardAdapter& adapter() { return adapter_; }
    QQuickWindow& window() { return window_; }
    QQuickItem* item() { return item_.get(); }
    QQuickItem* find(const QString& name) { return item_ ? findItem(item_.get(), name) : nullptr; }
    // Let animations settle, then save what the window shows as screenshots/<name>.png.
    QImage screenshot(const std::string& name) {
        spin(std::chrono::milliseconds(400));
        // The screenshot folder comes from a build-time definition and is created if it is
        // missing.
        const std::filesystem::path folder = DOVEDED_SCREENSHOT_DIR;
        std::filesystem::create_directories(folder);
        QImage image = window_.grabWindow();
        EXPECT_FALSE(image.isNull());
        EXPECT_TRUE(image.save(QString::fromStdString((folder / (name + ".png")).string())));
        return image;
    }
    // Maps a fractional point of the item into whole window pixels. For example, an item 40 px
    // wide whose left edge is at scene x 100 gives x 120 for fx = 0.5.
    QPoint scenePoint(QQuickItem* item, double fx = 0.5, double fy = 0.5) {
        return item->mapToScene(QPointF(item->width() * fx, item->height() * fy)).toPoint();
    }

  private:
    // Declaration order sets destruction order: item_ goes first, then the window, the adapter and
    // finally the engine, so the QML item never outlives the adapter or the engine it uses.
    QQmlEngine engine_;
    FretboardAdapter adapter_;
    QQuickWindow window_;
    std::unique_ptr<QQuickItem> item_;
};

// Counts items named note_* across the whole tree. isVisible reflects the ancestors too, so a chip
// whose container is hidden is not counted.
int visibleChips(QQuickItem* root) {
    int n = 0;
    QList<QQuickItem*> items;
    allItems(root, items);
    for (auto* chip : items)
        if (chip->objectName().startsWith(QStringLiteral("note_")) && chip->isVisible()) ++n;
    return n;
}

// SetUp discards messages left over from earlier work, and TearDown fails the test if any warning
// was logged while it ran.
class FretboardItem : public ::testing::Test {
  protected:
    void SetUp() override {
        application();
        takeWarnings();
    }
    void TearDown() override { EXPECT_THAT(takeWarnings(), ::testing::IsEmpty()); }
};

TEST_F(FretboardItem, DrawsEveryKindOfInstrumentWithItsStringsPositionsAndMarks) {
    struct Case {
        const char* instrument;
        const char* shot;
        std::vector<int> chord;  // empty: no chord shown
    };
    const Case cases[] = {
        {"Electric Guitar", "fretboard_electric_guitar", {-99, 3, 2, 0, 1, 0}},
        {"Bass Guitar", "fretboard_bass_guitar", {-99, 3, 2, 5}},
        {"Ukulele", "fretboard_ukulele", {0, 0, 0, 3}},
        {"Banjo", "fretboard_banjo", {0, 2, 0, 1, 2}},
        {"8-String Guitar", "fretboard_8_string_guitar", {-99, 3, 3, 5, 5, 5, 3, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.instrument);
        FretboardRig rig(c.instrument);
        rig.view.showFingerPositions(std::optional(fingering(rig, c.chord, 0, "Major")));
        BoardWindow w(rig);
        ASSERT_NE(w.item(), nullptr);
        // The strings repeater has one line per string. The noteButtons repeater has one per
        // string and position, including the open position at fret 0, so a 6-string board has 6 ×
        // (frets + 1).
        const int strings = rig.view.numberOfStrings();
        auto* lines = w.find(QStringLiteral("strings"));
        ASSERT_NE(lines, nullptr);
        EXPECT_EQ(lines->property("count").toInt(), strings);
        EXPECT_EQ(w.find(QStringLiteral("noteButtons"))->property("count").toInt(),
                  strings * (rig.view.supportedFrets() + 1));
        // Every position the model shows is drawn, and nothing else.
        int shown = 0;
        // A position counts as shown when it is not hidden and it has a non-Clear look, a title,
        // or the unused-string image. The visible chips must match this count exactly.
        for (const auto& row : rig.view.buttons())
            for (const auto& b : row)
                if (!b.hidden && (b.look != ButtonLook::Clear || !b.title.empty() ||
                                  b.image == FretboardView::kUnusedStringImage))
                    ++shown;
        EXPECT_GT(shown, 0);
        EXPECT_EQ(visibleChips(w.item()), shown);
        // The barres repeater has one entry per barre label, or none when the view hides barre
        // labels.
        EXPECT_EQ(
            w.find(QStringLiteral("barres"))->property("count").toInt(),
            rig.view.barreLabelsHidden() ? 0 : static_cast<int>(rig.view.barreLabels().size()));
        // The banjo's extra nut is visible only on the banjo.
        EXPECT_EQ(w.find(QStringLiteral("banjoNut"))->isVisible(),
                  std::string(c.instrument) == "Banjo");
        w.screenshot(c.shot);
    }
}

TEST_F(FretboardItem, LeftHandedAndFlippedViewsMirrorTheBoardButKeepItsLabelsUpright) {
    struct Case {
        bool leftHanded, flipped;
        bool nutOnRight, lowStringOnTop;
        const char* shot;
    };
    // In every case the nut lies on the right exactly when left-handed and flipped differ: one of
    // them moves it across, both together move it back.
    for (const Case& c : {Case{false, false, false, false, "fretboard_right_handed"},
                          Case{true, false, true, false, "fretboard_left_handed"},
                          Case{false, true, true, true, "fretboard_flipped"},
                          Case{true, true, false, true, "fretboard_left_handed_flipped"}}) {
        SCOPED_TRACE(c.shot);
        FretboardRig rig;
        rig.frame.hub.setLeftHandedNess(c.leftHanded);
        rig.frame.hub.setFlipGuitar(c.flipped);
        rig.view.showFingerPositions(
            std::optional(fingering(rig, {-99, 3, 2, 0, 1, 0}, 0, "Major")));
        BoardWindow w(rig);
        ASSERT_NE(w.item(), nullptr);
        auto* nut = w.find(QStringLiteral("nut"));
        auto* board = w.find(QStringLiteral("fretboardBoard"));
        ASSERT_NE(nut, nullptr);
        // The nut counts as on the right when its x passes half the board's width.
        EXPECT_EQ(nut->x() > board->width() / 2, c.nutOnRight);
        // The C on the A string (string 1) against the E on the D string (string 2).
        auto* c3 = w.find(QStringLiteral("note_1_3"));
        auto* e2 = w.find(QStringLiteral("note_2_2"));
        ASSERT_TRUE(c3 && e2);
        EXPECT_TRUE(c3->isVisible());
        EXPECT_EQ(c3->y() < e2->y(), c.lowStringOnTop);
        // Fret 3 lies further from the nut than fret 2, so the C is left of the E only when the
        // nut is on the right.
        EXPECT_EQ(c3->x() < e2->x(), c.nutOnRight);
        // Nothing on the board is turned over: text stays readable.
        QList<QQuickItem*> items;
        allItems(board, items);
        // Mirroring must come from placement alone. Any rotation or negative scale would turn text
        // over, so both are forbidden across the board's whole tree.
        for (auto* child : items) {
            EXPECT_EQ(child->rotation(), 0.0);
            EXPECT_GE(child->scale(), 0.0);
        }
        w.screenshot(c.shot);
        // The board opens at the nut, on whichever side it lies.
        const double nutInWindow = nut->mapToScene(QPointF(nut->width() / 2, 0)).x();
        EXPECT_GE(nutInWindow, 0);
        EXPECT_LT(nutInWindow, w.window().width());
    }
}

TEST_F(FretboardItem, ATapOnAPositionReachesTheModelAndTheChosenNoteIsDrawn) {
    FretboardRig rig;
    // In note-selection mode a tap selects a position instead of only sounding it.
    rig.view.setupNoteSelectionMode(true);
    BoardWindow w(rig);
    ASSERT_NE(w.item(), nullptr);
    auto* chip = w.find(QStringLiteral("note_2_2"));
    ASSERT_NE(chip, nullptr);
    // Hidden before the tap, since nothing is chosen yet.
    EXPECT_FALSE(chip->isVisible());
    QTest::mouseClick(&w.window(), Qt::LeftButton, Qt::NoModifier, w.scenePoint(chip));
    QCoreApplication::processEvents();
    // Choosing fret 2 gives the open string's note plus two semitones.
    EXPECT_EQ(rig.view.selectedNotes()[2], rig.view.openNoteForString(2) + 2);
    EXPECT_EQ(rig.view.button(2, 2).look, ButtonLook::Selected);
    EXPECT_TRUE(chip->isVisible());
    EXPECT_EQ(chip->property("style").toString(), QStringLiteral("selected"));
    w.screenshot("fretboard_tap");
    // A second tap deselects it again.
    QTest::mouseClick(&w.window(), Qt::LeftButton, Qt::NoModifier, w.scenePoint(chip));
    QCoreApplication::processEvents();
    // Tapping the chosen position again clears the string back to kNotUsed.
    EXPECT_EQ(rig.view.selectedNotes()[2], FretboardView::kNotUsed);
    EXPECT_NE(chip->property("style").toString(), QStringLiteral("selected"));
}

TEST_F(FretboardItem, ADragAcrossTheStringsStrumsEachOnceInTheOrderCrossed) {
    FretboardRig rig;
    BoardWindow w(rig);
    ASSERT_NE(w.item(), nullptr);
    int animated = 0;
    // Counts the adapter's strummed signals, so each string should animate once.
    QObject::connect(&w.adapter(), &FretboardAdapter::strummed, [&](int) { ++animated; });
    auto* board = w.find(QStringLiteral("fretboardBoard"));
    // Down the board at fret 7's middle, from above the top string to below the bottom one.
    const double x = rig.view.geometry().centreX(7) * w.item()->property("unit").toDouble();
    const QPoint top = board->mapToScene(QPointF(x, 2)).toPoint();
    QTest::mousePress(&w.window(), Qt::LeftButton, Qt::NoModifier, top);
    // Twelve moves walk from 2 px below the top edge to 2 px above the bottom, (height − 4) / 12
    // at a time, so every string is crossed.
    for (int step = 1; step <= 12; ++step)
        QTest::mouseMove(
            &w.window(),
            board->mapToScene(QPointF(x, 2 + (board->height() - 4) * step / 12)).toPoint());
    QTest::mouseRelease(&w.window(), Qt::LeftButton, Qt::NoModifier,
                        board->mapToScene(QPointF(x, board->height() - 2)).toPoint());
    // Runs the strum work queued on the manual queue before the recorded strums are read.
    rig.frame.platform.manualQueue().runPending();
    QCoreApplication::processEvents();
    // The highest string lies at the top of the standard view.
    std::vector<int> order;
    for (const auto& s : rig.strums) order.push_back(s.second);
    // Each of the six strings sounds exactly once, top of the board first.
    EXPECT_THAT(order, ::testing::ElementsAre(5, 4, 3, 2, 1, 0));
    EXPECT_EQ(animated, 6);
    w.screenshot("fretboard_strum");
}

TEST_F(FretboardItem, ASwipeThatSoundsNoStringPlaysTheChosenNotesLowStringFirst) {
    FretboardRig rig;
    // The controller is attached before note selection is set up, with chosen notes on strings 4
    // and 5 only.
    MainViewController screen(rig.deps());
    rig.view.setViewController(&screen);
    rig.view.setupNoteSelectionMode(true);
    rig.view.setChosenNote(4, 59);
    rig.view.setChosenNote(5, 64);
    BoardWindow w(rig);
    ASSERT_NE(w.item(), nullptr);
    auto* board = w.find(QStringLiteral("fretboardBoard"));
    const double unit = w.item()->property("unit").toDouble();
    const auto g = rig.view.geometry();
    // From the open E of the low string up past strings 1 and 2, which have nothing chosen
    // and so stay silent.
    const double x = g.centreX(0) * unit;
    const QPoint from = board->mapToScene(QPointF(x, g.centreY(0) * unit)).toPoint();
    const QPoint to =
        board->mapToScene(QPointF(x, (g.centreY(2) + g.centreY(3)) / 2 * unit)).toPoint();
    QTest::mousePress(&w.window(), Qt::LeftButton, Qt::NoModifier, from);
    for (int step = 1; step <= 6; ++step)
        QTest::mouseMove(&w.window(), from + (to - from) * step / 6);
    QTest::mouseRelease(&w.window(), Qt::LeftButton, Qt::NoModifier, to);
    EXPECT_EQ(rig.view.selectedNotes()[0], 40);  // the touch began as a tap
    // Advancing the platform clock one second lets the playback that follows the swipe run before
    // the strums are read.
    rig.frame.platform.advance(1.0);
    std::vector<int> order;
    for (const auto& s : rig.strums) order.push_back(s.second);
    // The tap, then the chosen notes in string order.
    EXPECT_THAT(order, ::testing::ElementsAre(0, 0, 4, 5));
}

TEST_F(FretboardItem, TheCapoDraggedAlongTheNeckSnapsToAFret) {
    for (const bool leftHanded : {false, true}) {
        SCOPED_TRACE(leftHanded ? "left-handed" : "right-handed");
        FretboardRig rig;
        rig.frame.hub.setLeftHandedNess(leftHanded);
        rig.view.toggleCapo();
        BoardWindow w(rig);
        ASSERT_NE(w.item(), nullptr);
        // Waits for the board's glide to the nut so the capo's position has settled before it is
        // measured.
        spin(std::chrono::milliseconds(400));  // the board glides to the nut first
        const int start = rig.view.capoPosition();
        ASSERT_GT(start, 0);
        auto* capo = w.find(QStringLiteral("capo"));
        auto* board = w.find(QStringLiteral("fretboardBoard"));
        ASSERT_TRUE(capo && capo->isVisible());
        const double unit = w.item()->property("unit").toDouble();
        const auto g = rig.view.geometry();
        // Converts a model x to board pixels and mirrors it for left-handed boards. For example,
        // with a model width of 100, x = 30 lands at 70 × unit.
        const auto onBoard = [&](double x) { return (leftHanded ? g.width - x : x) * unit; };
        // Carry the capo's far edge (towards the body) to the middle of the target fret's
        // area, and let go there.
        const int target = start == 5 ? 3 : 5;
        const double wantEdge = onBoard(g.centreX(target));
        // The edge towards the body is the right edge on a right-handed board and the left edge on
        // a left-handed one.
        const double edge = leftHanded ? capo->x() : capo->x() + capo->width();
        const QPoint from = w.scenePoint(capo);
        // Truncated to whole pixels and spread over eight moves, after which the release lands at
        // the full offset.
        const int dx = static_cast<int>(wantEdge - edge);
        QTest::mousePress(&w.window(), Qt::LeftButton, Qt::NoModifier, from);
        for (int step = 1; step <= 8; ++step)
            QTest::mouseMove(&w.window(), from + QPoint(dx * step / 8, 0));
        QTest::mouseRelease(&w.window(), Qt::LeftButton, Qt::NoModifier, from + QPoint(dx, 0));
        QCoreApplication::processEvents();
        // Both the view and the hub must report the new fret.
        EXPECT_EQ(rig.view.capoPosition(), target);
        EXPECT_EQ(rig.frame.hub.capoPosition(), target);
        // It settles just behind that fret's wire, whatever the hand let go of.
        spin(std::chrono::milliseconds(400));
        const double wire = onBoard(g.frets[static_cast<std::size_t>(target)].wireX);
        // After snapping, the edge sits 2 px on the nut's side of the target fret's wire, within 1
        // px.
        if (leftHanded)
            EXPECT_NEAR(capo->x(), wire + 2, 1.0);
        else
            EXPECT_NEAR(capo->x() + capo->width(), wire - 2, 1.0);
        // The capo's left-middle point must still lie inside the board.
        EXPECT_TRUE(board->contains(capo->mapToItem(board, QPointF(0, capo->height() / 2))));
        w.screenshot(leftHanded ? "fretboard_capo_left_handed" : "fretboard_capo");
    }
}

TEST_F(FretboardItem, ThePianoKeyboardShowsSevenOctavesAndReportsPressesAndReleases) {
    FretboardRig rig("Piano");
    ASSERT_TRUE(rig.view.pianoMode());
    rig.view.showFingerPositions(std::optional(fingering(rig, {-99, 3, 2, 0, 1, 0}, 0, "Major")));
    BoardWindow w(rig, 1100, 220);
    ASSERT_NE(w.item(), nullptr);
    // 84 keys make seven octaves of twelve.
    EXPECT_EQ(w.find(QStringLiteral("pianoKeys"))->property("count").toInt(), 84);
    auto* key = w.find(QStringLiteral("key_36"));
    ASSERT_NE(key, nullptr);
    // Pressed at 85 % of the key's height, where only the white key is under the pointer.
    const QPoint at = w.scenePoint(key, 0.5, 0.85);
    QTest::mousePress(&w.window(), Qt::LeftButton, Qt::NoModifier, at);
    QCoreApplication::processEvents();
    ASSERT_NE(rig.view.pianoKey(36), nullptr);
    EXPECT_TRUE(rig.view.pianoKey(36)->down);
    EXPECT_TRUE(key->property("down").toBool());
    w.screenshot("fretboard_piano_pressed");
    QTest::mouseRelease(&w.window(), Qt::LeftButton, Qt::NoModifier, at);
    QCoreApplication::processEvents();
    EXPECT_FALSE(rig.view.pianoKey(36)->down);
    EXPECT_FALSE(key->property("down").toBool());
    // A black key lies over the white ones: a press on it reaches it, not the key below.
    auto* black = w.find(QStringLiteral("key_37"));
    ASSERT_NE(black, nullptr);
    // Clicking at 30 % of the black key's height, where it overlaps the white keys, must not press
    // key 36 beneath it.
    QTest::mouseClick(&w.window(), Qt::LeftButton, Qt::NoModifier, w.scenePoint(black, 0.5, 0.3));
    EXPECT_FALSE(rig.view.pianoKey(36)->down);
    w.screenshot("fretboard_piano");

    // A drag along the keys scrolls the keyboard, and the key it started on comes up.
    auto* keys = w.find(QStringLiteral("pianoFlickable"));
    ASSERT_NE(keys, nullptr);
    const double before = keys->property("contentX").toDouble();
    const QPoint from = w.scenePoint(w.find(QStringLiteral("key_48")), 0.5, 0.85);
    QTest::mousePress(&w.window(), Qt::LeftButton, Qt::NoModifier, from);
    QCoreApplication::processEvents();
    EXPECT_TRUE(rig.view.pianoKey(48)->down);
    // Thirty 10 ms steps of 10 px carry the pointer 300 px left, enough for the Flickable to take
    // the drag from the key.
    for (int dx = 10; dx <= 300; dx += 10) {
        QTest::mouseMove(&w.window(), from - QPoint(dx, 0), 10);
        QCoreApplication::processEvents();
    }
    QTest::mouseRelease(&w.window(), Qt::LeftButton, Qt::NoModifier, from - QPoint(300, 0));
    QCoreApplication::processEvents();
    // Dragging left scrolls the content more than 100 px forward, and the key the drag started on
    // is released.
    EXPECT_GT(keys->property("contentX").toDouble(), before + 100);
    EXPECT_FALSE(rig.view.pianoKey(48)->down);
}

}  // namespace
}  // namespace doveded
