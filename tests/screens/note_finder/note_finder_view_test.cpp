// The Note Finder offscreen as a new user meets it: its QML view over the program's screen set
// (real screen model, presenter, fretboard and hub on temporary folders), driven by taps and
// wheel turns, checked for Qt warnings at every step and saved as screenshots.
#include <QtQml/qqmlextensionplugin.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTest>
#include <set>

#include "app/chord_sound_check.h"
#include "app/help_model.h"
#include "app/quick_test_support.h"
#include "app/screen_base.h"
#include "fretboard/fretboard_view.h"
#include "screens/note_finder/note_finder_screen.h"
#include "screens/note_finder/note_finder_view_controller.h"
#include "store/doveded_shared_data.h"
#include "ui/app_delegate.h"
#include "ui/menu_controller.h"
#include "ui/root_controller.h"

Q_IMPORT_QML_PLUGIN(Doveded_FretboardPlugin)

namespace doveded {
namespace {

using namespace std::chrono_literals;
using testing::findItem;
using testing::waitUntil;

class NoteFinderViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        testing::quickApplication();
        // Warnings left over from earlier tests are taken and dropped here, so the checks in step
        // and TearDown see only this test's.
        testing::takeQtWarnings();
        // Reset before the harness is built, so nothing an earlier test stored there carries into
        // this one.
        NoteFinderNotes::resetForTesting();
        harness_ = std::make_unique<testing::AppHarness>(nullptr, std::vector<std::string>{},
                                                         /*programScreens=*/true);
        auto& hub = harness_->hub();
        hub.settings().setCurrentInstrument("Electric Guitar");
        hub.setCurrentInstrument("Electric Guitar");
        hub.setCurrentKey("C");
        hub.setScaleType("Major");
        // The user opens it from the Features menu.
        harness_->frame().root().changeRootViewControllerTo(NoteFinderViewController::kIdentifier);
        // The screen model is looked up only after the root switch; the pointer is not owned here,
        // so it is never deleted by the fixture.
        screen_ = qobject_cast<NoteFinderScreen*>(
            harness_->screens().viewModel(NoteFinderViewController::kIdentifier));
        ASSERT_NE(screen_, nullptr) << "the Note Finder is registered";
        ASSERT_NE(screen_->noteFinderController(), nullptr);
        // Switching the root must have brought the presenter to the front; the last test relies on
        // this to check that it leaves and comes back.
        ASSERT_TRUE(screen_->noteFinderController()->inFront());

        QQmlComponent component(
            &harness_->engine(),
            QUrl(QStringLiteral("qrc:/qt/qml/Doveded/Screens/NoteFinder/NoteFinderView.qml")));
        ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
        // The model goes in as an initial property, so it is set before the component finishes
        // creating and its bindings never run without it.
        view_.reset(qobject_cast<QQuickItem*>(component.createWithInitialProperties(
            {{QStringLiteral("model"), QVariant::fromValue<QObject*>(screen_)}})));
        ASSERT_NE(view_, nullptr) << component.errorString().toStdString();
        window_ = std::make_unique<QQuickWindow>();
        // resize sets the view's size as well as the window's, because the view is only parented
        // to the content item and does not follow its size by itself.
        resize(1240, 800);
        view_->setParentItem(window_->contentItem());
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        // Lets the first layout and animations settle before any test reads geometry or text.
        testing::spin(300ms);
    }

    void TearDown() override {
        // The view goes first, while its window and the harness's engine and hub still exist;
        // warnings are collected only after all three are gone, so any raised during teardown also
        // fail the test.
        view_.reset();
        window_.reset();
        harness_.reset();
        const QStringList warnings = testing::takeQtWarnings();
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    }

    void resize(int w, int h) {
        window_->resize(w, h);
        view_->setSize(QSizeF(w, h));
    }
    DovededSharedData& hub() { return harness_->hub(); }
    NoteFinderViewController& presenter() { return *screen_->noteFinderController(); }
    // Finds an item by objectName anywhere under the window and returns null when there is none,
    // so callers that dereference it take its presence for granted.
    QQuickItem* item(const QString& name) { return findItem(window_.get(), name); }
    void click(const QString& name) {
        QQuickItem* target = item(name);
        // A missing target fails the test here, and the helper returns before any click is sent.
        ASSERT_NE(target, nullptr) << name.toStdString();
        testing::click(window_.get(), target);
    }
    // No Qt warning so far, and what the window shows saved.
    void step(const std::string& name) {
        testing::spin(700ms);  // the wheels glide to their rows
        const QStringList warnings = testing::takeQtWarnings();
        EXPECT_TRUE(warnings.isEmpty()) << name << ": " << warnings.join('\n').toStdString();
        testing::screenshot(window_.get(), "note_finder_" + name);
    }

    // The pitch classes coloured on the board, and their titles.
    std::set<int> shownPitchClasses() {
        std::set<int> pcs;
        const auto& board = screen_->fretboardView();
        for (const auto& row : board.buttons())
            for (const auto& b : row)
                if (b.colour && !b.hidden)
                    pcs.insert((board.openNoteForString(b.string) + b.fret) % 12);
        return pcs;
    }
    // Uses the same filter as shownPitchClasses but collects titles, which hold note names or
    // degree names depending on the display setting.
    std::set<std::string> shownTitles() {
        std::set<std::string> titles;
        for (const auto& row : screen_->fretboardView().buttons())
            for (const auto& b : row)
                if (b.colour && !b.hidden) titles.insert(b.title);
        return titles;
    }
    QString degreeText(int slot, const char* part) {
        QQuickItem* button = item(QStringLiteral("degreeButton_%1").arg(slot));
        if (!button) return {};
        // Searches every descendant of the degree button for the named part and returns its text;
        // an empty string means the button or the part was not found.
        for (QQuickItem* child : button->findChildren<QQuickItem*>())
            if (child->objectName() == QLatin1String(part))
                return child->property("text").toString();
        return {};
    }

    std::unique_ptr<testing::AppHarness> harness_;
    NoteFinderScreen* screen_ = nullptr;  // the program's, held by its screen set
    std::unique_ptr<QQuickWindow> window_;
    std::unique_ptr<QQuickItem> view_;
};

// A first visit: the menu entry and its help, the root alone, then the core tones, every scale
// note, one degree turned off, and a smaller window.
TEST_F(NoteFinderViewTest, ANewUserFindsCMajorsChordTonesThenEveryNoteOnTheNeck) {
    // The Features menu offers it with its shortcut, and its help page is there.
    const auto entry = harness_->frame().menu().item("Features", "Note Finder");
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->enabled);
    EXPECT_EQ(entry->command->keyEquivalent, 'n');
    // The toolbar's help and the Help menu's row open the same page.
    EXPECT_EQ(harness_->app().screenBase().helpPage(), "NoteFinder");
    // The help is reached two ways, by the menu row's anchor and by the screen's own help page id,
    // and both must resolve.
    harness_->app().showHelp(QString::fromStdString(AppDelegate::helpAnchorFor("Note Finder")));
    EXPECT_TRUE(harness_->app().helpModel().found());
    EXPECT_EQ(harness_->app().helpModel().title(), "Note Finder");
    harness_->app().helpModel().open(QStringLiteral("help:anchor=") +
                                     harness_->app().screenBase().helpPage());
    EXPECT_TRUE(harness_->app().helpModel().found());

    // A first visit shows the root alone.
    EXPECT_EQ(item("keyLabel")->property("text").toString(), "C Major");
    // A fresh visit lights only pitch class 0, C; the degree slots still show their title and
    // label while they are unlit.
    EXPECT_EQ(shownPitchClasses(), std::set<int>{0});
    EXPECT_EQ(degreeText(0, "degreeTitle"), "C");
    EXPECT_EQ(degreeText(2, "degreeLabel"), "3");
    step("first_visit");

    click("coreButton");
    // Core lights the root, 3rd and 5th, pitch classes 0, 4 and 7; slot 2 (the 3rd) is marked
    // shown and slot 1 (the 2nd) is not.
    EXPECT_EQ(shownPitchClasses(), (std::set<int>{0, 4, 7}));
    EXPECT_TRUE(item("degreeButton_2")->property("shown").toBool());
    EXPECT_FALSE(item("degreeButton_1")->property("shown").toBool());
    step("c_major_root_3_5");

    click("allButton");
    // All lights the seven notes of C major, and the button then offers to hide them.
    EXPECT_EQ(shownPitchClasses(), (std::set<int>{0, 2, 4, 5, 7, 9, 11}));
    EXPECT_EQ(item("allButton")->property("text").toString(), "HIDE ALL");
    step("c_major_all");

    // The 4th off again by its button.
    click("degreeButton_3");
    // Slot 3 toggles the 4th alone: pitch class 5 (F) drops out and the others stay.
    EXPECT_EQ(shownPitchClasses(), (std::set<int>{0, 2, 4, 7, 9, 11}));

    // A smaller window still holds every control.
    resize(900, 620);
    step("c_major_small_window");
    for (const char* name : {"coreButton", "allButton", "majorButton", "degreeButton_6",
                             "noteDisplayButton", "scaleTypeWheel"}) {
        QQuickItem* control = item(QString::fromLatin1(name));
        ASSERT_NE(control, nullptr) << name;
        // Each control's scene rectangle must lie inside the 900×620 window on the left, right and
        // bottom, and it must keep a width over 20 pixels; the top edge is not checked.
        const QRectF r = control->mapRectToScene(QRectF(0, 0, control->width(), control->height()));
        EXPECT_GE(r.left(), 0) << name;
        EXPECT_LE(r.right(), 900) << name;
        EXPECT_LE(r.bottom(), 620) << name;
        EXPECT_GT(control->width(), 20) << name;
    }
}

// Sets the key and scale by the wheels, switches titles between notes and degrees, then carries
// the shown degrees over to a four-string ukulele and to the piano.
TEST_F(NoteFinderViewTest, DDorianInDegreesOnTheGuitarThenAUkuleleThenThePiano) {
    testing::turnWheel(item("keyWheel"), "D");
    testing::turnWheel(item("scaleTypeWheel"), "Dorian");
    // The wheel turns reach the model asynchronously, so the test waits for the key label before
    // clicking.
    ASSERT_TRUE(waitUntil([&] { return screen_->keyLabel() == "D Dorian"; }));
    click("allButton");
    // D Dorian shares C major's pitch classes and only the root differs, so the degree labels are
    // what tell the two apart.
    EXPECT_EQ(shownPitchClasses(), (std::set<int>{2, 4, 5, 7, 9, 11, 0}));
    EXPECT_EQ(degreeText(2, "degreeLabel"), "♭3");
    EXPECT_EQ(degreeText(2, "degreeTitle"), "F");
    const auto names = shownTitles();
    EXPECT_TRUE(names.count("F"));

    click("noteDisplayButton");
    // The display button stores its choice in the settings and turns every title into a degree
    // name.
    EXPECT_TRUE(hub().settings().showNoteFinderInterval());
    EXPECT_EQ(shownTitles(), (std::set<std::string>{"1", "2", "♭3", "4", "5", "6", "♭7"}));
    EXPECT_EQ(item("noteDisplayButton")->property("text").toString(), "Showing Degrees");
    step("d_dorian_degrees");

    // A ukulele: four strings, the same degrees on each.
    presenter().instrumentSelected("Ukulele", 1);
    ASSERT_TRUE(waitUntil([&] { return screen_->fretboardView().numberOfStrings() == 4; }));
    // The ukulele keeps the shown degrees: the same seven pitch classes light on its four strings.
    EXPECT_EQ(shownPitchClasses(), (std::set<int>{2, 4, 5, 7, 9, 11, 0}));
    // Note names come back first. Core then replaces the full set with the root, ♭3 and 5: D, F
    // and A, pitch classes 2, 5 and 9.
    click("noteDisplayButton");
    click("coreButton");
    EXPECT_EQ(shownPitchClasses(), (std::set<int>{2, 5, 9}));
    EXPECT_EQ(shownTitles(), (std::set<std::string>{"D", "F", "A"}));
    step("ukulele_d_dorian_root_3_5");

    // The piano: every key of a shown degree lights.
    presenter().instrumentSelected("Piano", 1);
    // The keyboard item appears only once the view has switched to the piano, so the test waits
    // for it.
    ASSERT_TRUE(waitUntil([&] { return item("noteFinderKeyboard") != nullptr; }));
    int lit = 0;
    for (const auto& k : screen_->fretboardView().pianoKeys())
        if (k.colour) {
            EXPECT_THAT((std::set<int>{2, 5, 9}), ::testing::Contains(k.key.note % 12));
            ++lit;
        }
    // Every coloured key must be D, F or A by pitch class, and exactly 21 keys light.
    EXPECT_EQ(lit, 21);
    step("piano_d_dorian_root_3_5");
}

// Leaving for another screen must store the shown degrees on the hub and stop guiding the board;
// coming back must bring back the same degrees.
TEST_F(NoteFinderViewTest, AnotherTabAndBackRestoresTheDegreesAndLeavesTheBoardEmptyMeanwhile) {
    click("coreButton");
    // Core followed by slot 6 shows the root, 3rd, 5th and 7th.
    click("degreeButton_6");
    const auto before = shownPitchClasses();
    auto& root = harness_->frame().root();
    root.changeRootViewControllerTo("ChordsVC");
    EXPECT_FALSE(presenter().inFront());
    // The map holds one bit per slot: slots 0, 2, 4 and 6 give 1 + 4 + 16 + 64 = 85.
    EXPECT_EQ(hub().noteFinderMap(), 1 + 4 + 16 + 64);
    // No guide fret is set while another screen is in front.
    EXPECT_FALSE(screen_->fretboardView().guideFret().has_value());
    root.changeRootViewControllerTo(NoteFinderViewController::kIdentifier);
    EXPECT_EQ(shownPitchClasses(), before);
    EXPECT_TRUE(item("degreeButton_6")->property("shown").toBool());
    step("back_again");
}

}  // namespace
}  // namespace doveded
