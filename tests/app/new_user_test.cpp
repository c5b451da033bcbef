// A new user's first session, end to end: the application as the program builds it (its screens,
// choosers and windows over a fresh hub on temporary folders), offscreen, driven by clicks.
// Every step must pass without a Qt warning and is saved as a screenshot; every chord played is
// rendered through the hub's note player and must sound the notes shown.
#include <QtQml/qqmlextensionplugin.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QTest>
#include <functional>
#include <set>

#include "../sound/sound_test_support.h"
#include "app/help_model.h"
#include "app/screen_base.h"
#include "app/screen_choosers.h"
#include "app/screen_set.h"
#include "app/vguitar/virtual_guitar_screen.h"
#include "chord_sound_check.h"
#include "fretboard/fretboard_view.h"
#include "fretboard_qt/fretboard_adapter.h"
#include "instrument/chord.h"
#include "metronome/metronome_model.h"
#include "quick_test_support.h"
#include "screens/chords/chords_screen.h"
#include "screens/chords/chords_view_controller.h"
#include "sound/doveded_audio_player.h"
#include "sound/sound_bank_player.h"
#include "store/doveded_shared_data.h"

Q_IMPORT_QML_PLUGIN(Doveded_FretboardPlugin)

namespace doveded {
namespace {

using namespace std::chrono_literals;
using ::testing::Contains;
using testing::findItem;
using testing::waitUntil;

const std::set<int> kEMinor{4, 7, 11};

class NewUserTest : public ::testing::Test {
  protected:
    void SetUp() override {
        testing::quickApplication();
        testing::takeQtWarnings();
        harness_ = std::make_unique<testing::AppHarness>(nullptr, std::vector<std::string>{},
                                                         /*programScreens=*/true);
        main_ = harness_->loadMain();
        ASSERT_NE(main_, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main_));
        ASSERT_TRUE(settled());
    }

    void TearDown() override {
        harness_.reset();
        const QStringList warnings = testing::takeQtWarnings();
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    }

    DovededSharedData& hub() { return harness_->hub(); }
    ChordsScreen& chords() {
        return *qobject_cast<ChordsScreen*>(
            harness_->screens().viewModel(ChordsViewController::kIdentifier));
    }
    ChordsViewController& presenter() { return *chords().chordsController(); }
    ScreenBase& screen() { return harness_->app().screenBase(); }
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
    bool shown(const char* popover) {
        auto* p = main_->findChild<QObject*>(QString::fromLatin1(popover));
        return p && p->property("visible").toBool();
    }
    // Waits for the popover and its opening; its items are then where a touch lands.
    void waitShown(const char* popover) {
        ASSERT_TRUE(waitUntil([&] { return shown(popover); })) << popover;
        testing::spin(250ms);
    }
    // A button of a popover's title bar: "popoverClose" or "popoverHelp".
    QQuickItem* titleButton(const char* popover, const char* button) {
        return testing::findPopupItem(main_, QString::fromLatin1(popover),
                                      QString::fromLatin1(button));
    }
    void closePopover(const char* popover) {
        QQuickItem* close = titleButton(popover, "popoverClose");
        ASSERT_NE(close, nullptr) << popover;
        testing::click(main_, close);
        EXPECT_TRUE(waitUntil([&] { return !shown(popover); })) << popover;
    }

    // The search is done and its fingering sounded (30 ms a string).
    bool settled() {
        const bool done = waitUntil([&] { return !chords().searching(); });
        testing::spin(400ms);
        return done;
    }

    // No Qt warning so far, and what the window shows saved for review.
    void step(const std::string& name) {
        testing::spin(150ms);
        const QStringList warnings = testing::takeQtWarnings();
        EXPECT_TRUE(warnings.isEmpty()) << name << ": " << warnings.join('\n').toStdString();
        testing::screenshot(main_, "new_user_" + name);
    }

    void turn(const char* wheel, const QString& entry) { testing::turnWheel(item(wheel), entry); }
    std::shared_ptr<DovededAudioPlayer> player() {
        return testing::currentInstrumentPlayer(harness_->frame(), hub());
    }

    std::vector<int> shownChordNotes() {
        return testing::shownChordNotes(hub(), presenter(), chords().fretboardView());
    }
    void expectChordHeard(const std::function<void()>& action, const std::set<int>& pitchClasses,
                          const std::string& what) {
        testing::expectChordHeard({[this] { return player(); }, [this] { return settled(); },
                                   [this] { return shownChordNotes(); }},
                                  action, pitchClasses, what);
    }

    // Through the instrument chooser over the screen: the arrows to the instrument, then OK.
    void chooseInstrument(const QString& name) {
        click("toolbarInstrument");
        waitShown("instrumentChooserPopover");
        EXPECT_TRUE(lit("toolbarInstrument"));
        auto* chooser = harness_->screens().choosers().instrumentChooser();
        ASSERT_NE(chooser, nullptr);
        for (int i = 0; i < 30 && chooser->property("instrument").toString() != name; ++i)
            click("instrumentNext");
        ASSERT_EQ(chooser->property("instrument").toString(), name);
        step("chooser_" + name.toStdString());
        click("chooserOk");
        EXPECT_TRUE(waitUntil([&] { return !shown("instrumentChooserPopover"); }));
        EXPECT_FALSE(lit("toolbarInstrument"));
    }

    std::unique_ptr<testing::AppHarness> harness_;
    QQuickWindow* main_ = nullptr;
};

TEST_F(NewUserTest, FirstSessionChordsInstrumentsCapoTuningAndTools) {
    // The window opens on the Jam screen; the tabs the build has, Chords first.
    ASSERT_FALSE(harness_->app().screens().isEmpty());
    EXPECT_EQ(harness_->app().screens().first(), "Chords");
    EXPECT_EQ(main_->title(), "Doveded-Jam");
    EXPECT_EQ(harness_->app().screens().at(harness_->app().currentIndex()), "Jam");
    ASSERT_TRUE(waitUntil([&] { return item("jamKeyWheel") != nullptr; })) << "the Jam view";
    step("00_jam");
    // The Chords screen under the toolbar.
    harness_->frame().root().changeRootViewControllerTo(ChordsViewController::kIdentifier);
    ASSERT_TRUE(waitUntil([&] { return item("keyWheel") != nullptr; }));
    ASSERT_TRUE(settled());
    EXPECT_EQ(main_->title(), "Doveded-Chords");
    ASSERT_TRUE(chords().ready());
    ASSERT_NE(item("keyWheel"), nullptr) << "the Chords view is shown";
    EXPECT_TRUE(item("screenToolbar")->isVisible());
    EXPECT_EQ(item("toolbarInstrument")->property("text").toString().toStdString(),
              hub().currentInstrument());
    // The wheels come to rest on the screen's chord, built in the background or not.
    EXPECT_TRUE(waitUntil([&] {
        return item("keyWheel")->property("currentValue").toString().toStdString() ==
                   hub().currentKey() &&
               item("chordTypeWheel")->property("currentValue").toString().toStdString() ==
                   hub().chordType() &&
               item("fingeringWheel")->property("currentIndex").toInt() ==
                   hub().currentlySelectedChord();
    })) << item("keyWheel")->property("currentValue").toString().toStdString()
        << " " << item("chordTypeWheel")->property("currentValue").toString().toStdString() << " "
        << item("fingeringWheel")->property("currentIndex").toInt();
    step("01_chords");

    // E, then Minor.
    turn("keyWheel", "E");
    ASSERT_TRUE(settled());
    expectChordHeard([&] { click("minorButton"); }, kEMinor, "E minor");
    EXPECT_EQ(item("detectorText")->property("text").toString(), "E Minor");
    step("02_e_minor");

    // Three fingerings on, each heard.
    ASSERT_GT(chords().fingeringCount(), 3);
    for (int i = 1; i <= 3; ++i) {
        expectChordHeard([&] { click("nextFingering"); }, kEMinor,
                         "fingering " + std::to_string(i + 1));
        EXPECT_EQ(chords().fingeringIndex(), i);
        step("03_fingering_" + std::to_string(i + 1));
    }

    // The detective names three tapped strings: an A major triad at the nut.
    click("detectiveButton");
    ASSERT_TRUE(chords().detectiveOn());
    QQuickItem* neck = item("fretboardFlickable");
    ASSERT_NE(neck, nullptr);
    neck->setProperty("contentX", 0);
    testing::spin(300ms);
    for (const auto& [string, fret] : {std::pair{1, 0}, std::pair{2, 2}, std::pair{4, 2}}) {
        const QString name = QStringLiteral("note_%1_%2").arg(string).arg(fret);
        click(name.toLatin1().constData());
        testing::spin(100ms);
    }
    EXPECT_THAT(chords().detectorText().toStdString(), ::testing::HasSubstr("A"));
    EXPECT_THAT(chords().detectorText().toStdString(), ::testing::HasSubstr("Major"));
    step("04_detective");
    click("detectiveButton");
    ASSERT_TRUE(settled());
    // The detective handed its chord to the wheels; back to E minor.
    turn("keyWheel", "E");
    ASSERT_TRUE(settled());
    click("minorButton");
    ASSERT_TRUE(settled());

    // A ukulele, a bass and the piano through the chooser, each sounding E minor.
    for (const char* instrument : {"Ukulele", "Bass Guitar", "Piano"}) {
        expectChordHeard([&] { chooseInstrument(QString::fromLatin1(instrument)); }, kEMinor,
                         instrument);
        EXPECT_EQ(hub().currentInstrument(), instrument);
        EXPECT_EQ(hub().settings().currentInstrument(), instrument);
        EXPECT_EQ(item("toolbarInstrument")->property("text").toString(),
                  QString::fromLatin1(instrument));
        step(std::string("05_") + instrument);
    }
    EXPECT_FALSE(item("toolbarCapo")->isEnabled()) << "a piano takes no capo";
    EXPECT_FALSE(item("toolbarTuning")->isEnabled());

    // Back to a guitar, and a capo dragged to the third fret.
    chooseInstrument("Electric Guitar");
    ASSERT_TRUE(settled());
    click("toolbarCapo");
    EXPECT_TRUE(lit("toolbarCapo"));
    auto& adapter = chords().fretboardAdapter();
    double x = 0;
    while (x < 4000 && adapter.capoFretForPoint(x) < 3) x += 2;
    ASSERT_EQ(adapter.capoFretForPoint(x), 3);
    expectChordHeard([&] { adapter.releaseCapo(x); }, kEMinor, "capo 3");
    EXPECT_EQ(hub().capoPosition(), 3);
    EXPECT_EQ(hub().settings().capoPosition(), 3);
    step("06_capo_3");

    // The low string two semitones down with the string tuner.
    const int lowOpen = chords().fretboardView().openNoteForString(0);
    click("toolbarTuning");
    waitShown("stringTunerPopover");
    EXPECT_TRUE(lit("toolbarTuning"));
    click("lower_0");
    click("lower_0");
    EXPECT_EQ(item("lower_0")->property("text").toString(), "-2");
    step("07_string_tuner");
    // Its information button explains tunings in the help window.
    QQuickItem* info = titleButton("stringTunerPopover", "popoverHelp");
    ASSERT_NE(info, nullptr);
    ASSERT_TRUE(info->isVisible());
    testing::click(main_, info);
    QQuickWindow* help = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        return (help = testing::windowTitled("Doveded Help — Instruments, tuning and capo"));
    }));
    EXPECT_TRUE(harness_->app().helpModel().found());
    help->close();
    ASSERT_TRUE(waitUntil([&] { return !help->isVisible(); }));
    expectChordHeard([&] { click("tunerOk"); }, kEMinor, "retuned");
    EXPECT_TRUE(waitUntil([&] { return !shown("stringTunerPopover"); }));
    EXPECT_EQ(chords().fretboardView().openNoteForString(0), lowOpen - 2);
    EXPECT_TRUE(hub().alternateTuning());
    ASSERT_TRUE(hub().settings().alternateTuning());
    EXPECT_EQ(hub().settings().alternateTuning()->at(0), -2);
    EXPECT_TRUE(lit("toolbarTuning")) << "the tuning button stays lit while retuned";
    step("08_retuned");

    // The tuner listens while shown, then lets the microphone go.
    click("toolbarTuner");
    waitShown("tunerPopover");
    EXPECT_TRUE(lit("toolbarTuner"));
    EXPECT_EQ(harness_->audioController().state(), AudioController::State::Capturing);
    step("09_tuner");
    closePopover("tunerPopover");
    EXPECT_FALSE(lit("toolbarTuner"));
    EXPECT_TRUE(waitUntil(
        [&] { return harness_->audioController().state() == AudioController::State::Stopped; }));

    // The metronome plays, and stops with its close button.
    click("toolbarMetronome");
    waitShown("metronomePopover");
    click("playButton");
    EXPECT_TRUE(hub().metronomeModel().playing());
    step("10_metronome");
    click("closeButton");
    EXPECT_TRUE(waitUntil([&] { return !shown("metronomePopover"); }));
    EXPECT_FALSE(hub().metronomeModel().playing());
    EXPECT_FALSE(lit("toolbarMetronome"));
    step("11_done");
}

TEST_F(NewUserTest, TheMenuOpensTheVirtualGuitarAndTheInstrumentWindowOneAtATime) {
    click("hamburger");
    QQuickItem* extras = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (extras = item("menuSection_Extras")) != nullptr; }));
    testing::click(main_, extras);
    QQuickItem* row = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (row = item("menuRow_Virtual Guitar")) != nullptr; }));
    testing::spin(300ms);
    testing::click(main_, row);
    QQuickWindow* guitar = nullptr;
    ASSERT_TRUE(
        waitUntil([&] { return (guitar = testing::windowTitled("Virtual Guitar")) != nullptr; }));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(guitar));
    auto& virtualGuitar = harness_->screens().virtualGuitar();
    EXPECT_TRUE(virtualGuitar.showing());
    // The chord on the board reaches the guitar's lights through the program's own link.
    EXPECT_TRUE(waitUntil([&] { return virtualGuitar.litCount() > 0; }, 15s))
        << virtualGuitar.statusLine().toStdString();
    testing::screenshot(guitar, "new_user_virtual_guitar");
    EXPECT_TRUE(harness_->app().runCommand("virtualGuitar"));
    testing::spin(100ms);
    int guitars = 0;
    for (auto* w : QGuiApplication::topLevelWindows())
        if (w->isVisible() && w->title() == "Virtual Guitar") ++guitars;
    EXPECT_EQ(guitars, 1);
    guitar->close();
    EXPECT_TRUE(waitUntil([&] { return !virtualGuitar.showing(); }));

    // The instrument choice window: one at a time, its OK makes the choice current.
    EXPECT_TRUE(harness_->app().runCommand("instruments"));
    QQuickWindow* choice = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] { return (choice = testing::windowTitled("Instrument Selection")) != nullptr; }));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(choice));
    EXPECT_TRUE(harness_->app().instrumentWindowShowing());
    EXPECT_TRUE(harness_->frame().app().instrumentSelectionShowing());
    screen().showInstrumentChooser(1);
    testing::spin(300ms);
    EXPECT_FALSE(shown("instrumentChooserPopover")) << "the window shows the chooser instead";
    auto* chooser = harness_->screens().choosers().windowChooser();
    for (int i = 0; i < 30 && chooser->property("instrument").toString() != "Mandolin"; ++i)
        testing::click(choice, findItem(choice, "instrumentNext"));
    ASSERT_EQ(chooser->property("instrument").toString(), "Mandolin");
    testing::screenshot(choice, "new_user_instrument_window");
    testing::click(choice, findItem(choice, "chooserOk"));
    EXPECT_TRUE(waitUntil([&] { return !harness_->app().instrumentWindowShowing(); }));
    EXPECT_EQ(hub().currentInstrument(), "Mandolin");
    EXPECT_FALSE(harness_->frame().app().instrumentSelectionShowing());
    EXPECT_TRUE(settled());
}

// The visible-instrument list and the scale table open from the toolbar, lit while shown, and
// close with their own buttons; the key chooser's key becomes the screen's.
TEST_F(NewUserTest, TheChoosersOpenFromTheToolbarAndAnswerTheScreen) {
    struct Case {
        const char* button;
        const char* popover;
        const char* close;
    };
    for (const Case& c : {Case{"toolbarInstrumentList", "instrumentListPopover", "listCancel"},
                          Case{"toolbarScaleTable", "scaleTablePopover", "scaleTableClose"}}) {
        click(c.button);
        waitShown(c.popover);
        EXPECT_TRUE(lit(c.button)) << c.button;
        step(c.popover);
        click(c.close);
        EXPECT_TRUE(waitUntil([&] { return !shown(c.popover); })) << c.popover;
        EXPECT_FALSE(lit(c.button)) << c.button;
    }

    const std::string before = hub().currentKey();
    click("toolbarKey");
    waitShown("keyChooserPopover");
    click("keyForward");
    const QString chosen =
        harness_->screens().choosers().keyChooser()->property("currentName").toString();
    ASSERT_NE(chosen.toStdString(), before);
    step("key_chooser");
    // Enter confirms the chooser, as its OK does.
    QTest::keyClick(main_, Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return !shown("keyChooserPopover"); }));
    EXPECT_EQ(QString::fromStdString(hub().currentKey()), chosen);
    ASSERT_TRUE(settled());
    EXPECT_EQ(chords().currentKey(), chosen) << "the Chords screen took the key";
}

}  // namespace
}  // namespace doveded

namespace doveded {
namespace {

// The choosers' popovers at the default size and at 900 x 620: each lies inside the window with
// its buttons inside it, and Escape closes it straight after it opened.
TEST_F(NewUserTest, TheChoosersFitSmallWindowsAndCloseOnEscape) {
    struct Case {
        const char* popover;
        std::function<void()> open;
    };
    const Case cases[] = {
        {"instrumentChooserPopover", [&] { screen().showInstrumentChooser(1); }},
        {"stringTunerPopover", [&] { screen().togglePopover(QStringLiteral("StringTuner")); }},
        {"instrumentListPopover", [&] { screen().togglePopover(QStringLiteral("InstrumentList")); }},
        {"scaleTablePopover", [&] { screen().togglePopover(QStringLiteral("ScaleTable")); }},
        {"keyChooserPopover", [&] { harness_->screens().choosers().openKeyChooser(); }},
    };
    for (QSize size : {QSize(1280, 880), QSize(900, 620)}) {
        main_->resize(size);
        ASSERT_TRUE(waitUntil([&] { return main_->size() == size; }));
        testing::spin(200ms);
        const std::string at = std::to_string(size.width()) + "x" + std::to_string(size.height());
        for (const Case& c : cases) {
            c.open();
            ASSERT_TRUE(waitUntil([&] {
                auto* p = main_->findChild<QObject*>(QString::fromLatin1(c.popover));
                return p && p->property("opened").toBool();
            })) << at << " " << c.popover;
            testing::spin(150ms);
            for (const auto& problem :
                 testing::popoverOverflow(main_, QString::fromLatin1(c.popover))) {
                ADD_FAILURE() << at << " " << problem;
            }
            step(std::string("fit_") + c.popover + "_" + at);
            QTest::keyClick(main_, Qt::Key_Escape);
            EXPECT_TRUE(waitUntil([&] { return !shown(c.popover); })) << at << " " << c.popover;
        }
        EXPECT_FALSE(screen().showingInstrumentChooser() || screen().showingStringTuner() ||
                     screen().showingInstrumentList() || screen().showingScaleTable())
            << "each screen flag went with its popover";
    }
}

}  // namespace
}  // namespace doveded

namespace doveded {
namespace {

// Every screen at the default size, at 900 x 620 and at 1600 x 1000, dark and light, without a
// Qt warning; saved for review (new_user_look_<screen>_<size>_<theme>.png). The toolbar fits or
// shows its arrows at each size.
TEST_F(NewUserTest, EveryScreenAtThreeSizesDarkAndLight) {
    auto& app = harness_->app();
    const QStringList screens = app.screens();
    ASSERT_GE(screens.size(), 6);
    for (bool dark : {true, false}) {
        app.setDark(dark);
        for (QSize size : {QSize(1280, 880), QSize(900, 620), QSize(1600, 1000)}) {
            main_->resize(size);
            ASSERT_TRUE(waitUntil([&] { return main_->size() == size; }));
            for (int i = 0; i < screens.size(); ++i) {
                app.selectTabBarView(i);
                testing::spin(1500ms);  // the wheels turn to their entries
                QQuickItem* right = item("toolbarMoreRight");
                ASSERT_NE(right, nullptr);
                if (size.width() >= 1280) {
                    EXPECT_FALSE(right->isVisible())
                        << screens[i].toStdString() << ": the toolbar fits at " << size.width();
                }
                QString name = screens[i];
                name.replace(' ', '_');
                step("look_" + name.toLower().toStdString() + "_" + std::to_string(size.width()) +
                     (dark ? "_dark" : "_light"));
            }
        }
    }
    app.setDark(true);
}

}  // namespace
}  // namespace doveded
