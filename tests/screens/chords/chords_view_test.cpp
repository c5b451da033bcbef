// The Chords screen offscreen: its QML view over the real screen model, presenter, fretboard and
// note players on a temporary hub, driven as a user would, checked for Qt warnings at every
// step, saved as screenshots, and listened to through the offline note player.
#include <QtQml/qqmlextensionplugin.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <set>

#include "app/chord_sound_check.h"
#include "app/quick_test_support.h"
#include "fretboard/fretboard_view.h"
#include "fretboard_qt/fretboard_adapter.h"
#include "instrument/instrument_tools_model.h"
#include "screens/chords/chords_screen.h"
#include "screens/chords/chords_view_controller.h"
#include "sound/doveded_audio_player.h"
#include "sound/sound_bank_player.h"
#include "sound/sound_test_support.h"
#include "store/doveded_shared_data.h"

Q_IMPORT_QML_PLUGIN(Doveded_FretboardPlugin)

namespace doveded {
namespace {

using namespace std::chrono_literals;
using testing::findItem;
using testing::waitUntil;

// The chord screen in a window of its own, on the harness's hub and frame, in front.
class ChordsViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        testing::quickApplication();
        testing::takeQtWarnings();
        // The program's screens, as it makes them: the Chords screen is in front.
        harness_ = std::make_unique<testing::AppHarness>(nullptr, std::vector<std::string>{},
                                                         /*programScreens=*/true);
        auto& hub = harness_->hub();
        hub.settings().setCurrentInstrument("Electric Guitar");
        hub.setCurrentInstrument("Electric Guitar");
        hub.setCurrentKey("C");
        hub.setChordType("Major");
        auto& root = harness_->frame().root();
        root.changeRootViewControllerTo(ChordsViewController::kIdentifier);
        screen_ = qobject_cast<ChordsScreen*>(
            harness_->screens().viewModel(ChordsViewController::kIdentifier));
        ASSERT_NE(screen_, nullptr) << "the Chords screen is registered";
        ASSERT_NE(screen_->chordsController(), nullptr) << "the root made the presenter";
        // The key and instrument set above reach the screen as a refresh would bring them.
        screen_->chordsController()->refresh();

        auto& engine = harness_->engine();
        QQmlComponent component(
            &engine, QUrl(QStringLiteral("qrc:/qt/qml/Doveded/Screens/Chords/ChordsView.qml")));
        ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
        view_.reset(qobject_cast<QQuickItem*>(component.createWithInitialProperties(
            {{QStringLiteral("model"), QVariant::fromValue<QObject*>(screen_)}})));
        ASSERT_NE(view_, nullptr) << component.errorString().toStdString();
        window_ = std::make_unique<QQuickWindow>();
        window_->resize(1240, 800);
        view_->setParentItem(window_->contentItem());
        view_->setSize(QSizeF(1240, 800));
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        ASSERT_TRUE(settled());
    }

    void TearDown() override {
        view_.reset();
        window_.reset();
        harness_.reset();
        const QStringList warnings = testing::takeQtWarnings();
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    }

    DovededSharedData& hub() { return harness_->hub(); }
    ChordsViewController& presenter() { return *screen_->chordsController(); }
    QQuickItem* item(const char* name) {
        return findItem(window_.get(), QString::fromLatin1(name));
    }
    void click(const char* name) { testing::click(window_.get(), item(name)); }

    // The search is done and its fingering sounded: the strum takes 30 ms a string.
    bool settled() {
        const bool done = waitUntil([&] { return !screen_->searching(); });
        testing::spin(400ms);
        return done;
    }

    // No Qt warning so far, and what the window shows saved.
    // The piano in front with the detective on and middle C's octave in sight.
    void pianoDetective() {
        presenter().instrumentSelected("Piano", 1);
        ASSERT_TRUE(settled());
        ASSERT_TRUE(waitUntil([&] { return item("key_60") != nullptr; }));
        click("detectiveButton");
        ASSERT_TRUE(screen_->detectiveOn());
        QQuickItem* keys = item("pianoFlickable");
        ASSERT_NE(keys, nullptr);
        keys->setProperty("contentX", item("key_60")->x() - 40);
        testing::spin(400ms);
    }
    // A point low on a piano key, where only the white keys reach.
    QPoint at(int note) {
        QQuickItem* key = item(QStringLiteral("key_%1").arg(note).toLatin1().constData());
        EXPECT_NE(key, nullptr) << note;
        return key ? key->mapToScene(QPointF(key->width() / 2, key->height() * 0.85)).toPoint()
                   : QPoint();
    }
    bool down(int note) {
        const auto* key = screen_->fretboardView().pianoKey(note);
        return key && key->down;
    }

    void step(const std::string& name) {
        testing::spin(900ms);  // the wheels glide to their rows
        const QStringList warnings = testing::takeQtWarnings();
        EXPECT_TRUE(warnings.isEmpty()) << name << ": " << warnings.join('\n').toStdString();
        testing::screenshot(window_.get(), "chords_" + name);
    }

    void turn(const char* wheel, const QString& entry) { testing::turnWheel(item(wheel), entry); }
    std::shared_ptr<DovededAudioPlayer> player() {
        return testing::currentInstrumentPlayer(harness_->frame(), hub());
    }

    std::vector<int> shownChordNotes() {
        return testing::shownChordNotes(hub(), presenter(), screen_->fretboardView());
    }
    void expectChordHeard(const std::function<void()>& action, const std::set<int>& pitchClasses,
                          const std::string& what) {
        testing::expectChordHeard({[this] { return player(); }, [this] { return settled(); },
                                   [this] { return shownChordNotes(); }},
                                  action, pitchClasses, what);
    }

    std::unique_ptr<testing::AppHarness> harness_;
    ChordsScreen* screen_ = nullptr;  // the program's, held by its screen set
    std::unique_ptr<QQuickWindow> window_;
    std::unique_ptr<QQuickItem> view_;
};

const std::set<int> kEMinor{4, 7, 11};

// The dot a chord diagram draws for a string (a Repeater's items are the diagram's children).
QQuickItem* findChildDot(QQuickItem* diagram, int string) {
    const QString name = QStringLiteral("diagramDot_%1").arg(string);
    for (QQuickItem* child : diagram->childItems())
        if (child->objectName() == name) return child;
    return nullptr;
}

TEST_F(ChordsViewTest, AUserPicksAChordStepsThroughItsFingeringsAndHearsEachOnEveryInstrument) {
    EXPECT_EQ(item("detectorText")->property("text").toString(), "C Major");
    EXPECT_EQ(item("chordSelectionPanel")->property("title").toString(), "CHORD SELECTION");
    EXPECT_EQ(item("transposerButton")->property("text").toString(), "Chord Tones");
    step("c_major");

    // E on the key wheel, then Minor with its button: the key wheel stays on E.
    turn("keyWheel", "E");
    ASSERT_TRUE(settled());
    EXPECT_EQ(screen_->currentKey(), "E");
    // The wheels follow the model without asking for the chord again when they come to rest.
    int updates = 0, selections = 0;
    hub().notifications().addObserver(&updates, "UpdateChordValues",
                                      [&](const Notification&) { ++updates; });
    hub().notifications().addObserver(&selections, "ChordSelected",
                                      [&](const Notification&) { ++selections; });
    expectChordHeard([&] { click("minorButton"); }, kEMinor, "E minor");
    EXPECT_EQ(screen_->currentChordType(), "Minor");
    EXPECT_EQ(item("keyWheel")->property("currentValue").toString(), "E");
    EXPECT_EQ(item("chordTypeWheel")->property("currentValue").toString(), "Minor");
    EXPECT_EQ(item("detectorText")->property("text").toString(), "E Minor");
    EXPECT_TRUE(item("chordNoteText")->property("text").toString().contains("G"));
    const int count = screen_->fingeringCount();
    ASSERT_GT(count, 3);
    EXPECT_EQ(item("fingeringTumbler")->property("count").toInt(), count);
    step("e_minor");

    // Three fingerings on with the down button, each heard; the wheel follows.
    for (int i = 1; i <= 3; ++i) {
        expectChordHeard([&] { click("nextFingering"); }, kEMinor,
                         "fingering " + std::to_string(i + 1));
        EXPECT_EQ(screen_->fingeringIndex(), i);
        EXPECT_EQ(item("fingeringTumbler")->property("currentIndex").toInt(), i);
        step("e_minor_fingering_" + std::to_string(i + 1));
    }
    hub().notifications().removeObserver(&updates);
    hub().notifications().removeObserver(&selections);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(selections, 3);
    // A tap on the wheel's band plays the chosen fingering again.
    expectChordHeard([&] { click("fingeringBand"); }, kEMinor, "reselected");
    EXPECT_EQ(screen_->fingeringIndex(), 3);
    // Back past the first comes the last.
    click("firstFingering");
    click("previousFingering");
    EXPECT_EQ(screen_->fingeringIndex(), count - 1);

    // Other instruments: the fingerings are searched again for each and still sound E minor.
    for (const char* instrument : {"Ukulele", "Bass Guitar", "Piano"}) {
        expectChordHeard([&] { presenter().instrumentSelected(instrument, 1); }, kEMinor,
                         instrument);
        EXPECT_EQ(screen_->fretboardView().instrument(), instrument);
        const bool piano = std::string(instrument) == "Piano";
        const QString shown =
            qvariant_cast<QObject*>(item("chordsBoardLoader")->property("item"))->objectName();
        EXPECT_EQ(shown, piano ? "chordsKeyboard" : "chordsFretboard") << instrument;
        step(std::string("instrument_") + instrument);
    }
}

// A slow drag of the key wheel by about a row: the key it comes to rest on is the hub's key,
// and the chord is searched again for it.
TEST_F(ChordsViewTest, TurningTheKeyWheelByHandChoosesTheKeyItStopsOn) {
    QQuickItem* wheel = item("keyWheel");
    ASSERT_NE(wheel, nullptr);
    const QString before = wheel->property("currentValue").toString();
    ASSERT_EQ(before, "C");
    // From the row under the band (the band itself is a button: it chooses again).
    const QPointF centre = wheel->mapToScene(QPointF(wheel->width() / 2, wheel->height() / 2 + 56));
    QTest::mousePress(window_.get(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    for (int dy = 0; dy <= 40; dy += 4) {
        QTest::mouseMove(window_.get(), (centre + QPointF(0, -dy)).toPoint(), 30);
        testing::spin(30ms);
    }
    testing::spin(200ms);  // rest before letting go, so the wheel does not fling
    QTest::mouseRelease(window_.get(), Qt::LeftButton, Qt::NoModifier,
                        (centre + QPointF(0, -40)).toPoint());
    ASSERT_TRUE(waitUntil([&] { return screen_->currentKey() != before; }));
    ASSERT_TRUE(settled());
    EXPECT_EQ(screen_->currentKey(), wheel->property("currentValue").toString());
    EXPECT_EQ(screen_->keyIndex(), wheel->property("currentIndex").toInt());
    EXPECT_TRUE(screen_->detectorText().startsWith(screen_->currentKey() + " Major"));
    step("key_wheel_turned");
}

// A desktop player turns the wheels with the mouse wheel (one row a notch, a touchpad's small
// steps adding up), clicks a row to choose it and steps the focused wheel with the arrow keys.
TEST_F(ChordsViewTest, TheWheelsAnswerTheMouseWheelAClickAndTheArrowKeys) {
    ASSERT_TRUE(settled());
    const auto notch = [&](QQuickItem* wheel, int delta) {
        const QPointF at = wheel->mapToScene(QPointF(wheel->width() / 2, wheel->height() / 2));
        QWheelEvent event(at, at, QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(window_.get(), &event);
        QCoreApplication::processEvents();
    };
    const auto clickAt = [&](QQuickItem* wheel, double dy) {
        QTest::mouseClick(
            window_.get(), Qt::LeftButton, Qt::NoModifier,
            wheel->mapToScene(QPointF(wheel->width() / 2, wheel->height() / 2 + dy)).toPoint());
        QCoreApplication::processEvents();
    };

    QQuickItem* fingerings = item("fingeringWheel");
    ASSERT_NE(fingerings, nullptr);
    ASSERT_EQ(screen_->fingeringIndex(), 0);
    notch(fingerings, -120);  // scrolled down: the next row
    ASSERT_TRUE(settled());
    EXPECT_EQ(screen_->fingeringIndex(), 1);
    notch(fingerings, -60);  // half a notch: nothing yet
    EXPECT_EQ(screen_->fingeringIndex(), 1);
    notch(fingerings, -60);
    ASSERT_TRUE(settled());
    EXPECT_EQ(screen_->fingeringIndex(), 2);
    notch(fingerings, 120 * 5);  // past the first row it stops there
    ASSERT_TRUE(settled());
    EXPECT_EQ(screen_->fingeringIndex(), 0);
    testing::spin(400ms);
    clickAt(fingerings, fingerings->property("rowHeight").toDouble());  // the row below the band
    ASSERT_TRUE(settled());
    EXPECT_EQ(screen_->fingeringIndex(), 1);
    EXPECT_TRUE(fingerings->hasActiveFocus());
    QTest::keyClick(window_.get(), Qt::Key_Down);
    ASSERT_TRUE(settled());
    EXPECT_EQ(screen_->fingeringIndex(), 2);
    QTest::keyClick(window_.get(), Qt::Key_Up);
    ASSERT_TRUE(settled());
    EXPECT_EQ(screen_->fingeringIndex(), 1);
    testing::spin(400ms);
    EXPECT_EQ(item("fingeringTumbler")->property("currentIndex").toInt(), 1);

    // The key wheel wraps: up from the first key comes the last.
    QQuickItem* keys = item("keyWheel");
    ASSERT_EQ(keys->property("currentValue").toString(), "C");
    notch(keys, -120);
    ASSERT_TRUE(settled());
    EXPECT_EQ(screen_->currentKey(), keys->property("currentValue").toString());
    EXPECT_NE(screen_->currentKey(), "C");
    notch(keys, 120);
    ASSERT_TRUE(settled());
    EXPECT_EQ(screen_->currentKey(), "C");
    clickAt(keys, -keys->property("rowHeight").toDouble());  // the row above the band
    ASSERT_TRUE(settled());
    EXPECT_EQ(screen_->currentKey(), keys->property("currentValue").toString());
    EXPECT_NE(screen_->currentKey(), "C");
    QTest::keyClick(window_.get(), Qt::Key_Down);
    ASSERT_TRUE(settled());
    EXPECT_EQ(screen_->currentKey(), "C");
    step("wheels_by_mouse_and_keys");
}

TEST_F(ChordsViewTest, TheDetectiveNamesTappedStringsAndHandsTheChordToTheWheels) {
    turn("chordTypeWheel", "Minor");
    ASSERT_TRUE(settled());
    click("detectiveButton");
    EXPECT_TRUE(screen_->detectiveOn());
    EXPECT_TRUE(item("detectiveButton")->property("highlighted").toBool());
    EXPECT_EQ(item("detectorText")->property("text").toString(), "Chord Detective On");
    step("detective_on");

    // An A major triad tapped on the drawn board: the A string open, E on the D string and C#
    // on the B string.
    struct Tap {
        int string, fret;
    };
    // The neck shows the chord up at the third fret: back to the nut, as a player would.
    QQuickItem* neck = item("fretboardFlickable");
    ASSERT_NE(neck, nullptr);
    neck->setProperty("contentX", 0);
    ASSERT_TRUE(waitUntil([&] { return neck->property("contentX").toDouble() == 0; }));
    testing::spin(300ms);
    for (const Tap t : {Tap{1, 0}, Tap{2, 2}, Tap{4, 2}}) {
        const QString name = QStringLiteral("note_%1_%2").arg(t.string).arg(t.fret);
        QQuickItem* button = item(name.toLatin1().constData());
        ASSERT_NE(button, nullptr) << name.toStdString();
        testing::click(window_.get(), button);
        testing::spin(100ms);
    }
    EXPECT_THAT(screen_->detectorText().toStdString(), ::testing::HasSubstr("A"));
    EXPECT_THAT(screen_->detectorText().toStdString(), ::testing::HasSubstr("Major"));
    step("detective_three_strings");

    click("detectiveButton");
    ASSERT_TRUE(settled());
    EXPECT_FALSE(screen_->detectiveOn());
    EXPECT_EQ(screen_->currentKey(), "A");
    EXPECT_EQ(screen_->currentChordType(), "Major");
    EXPECT_EQ(item("keyWheel")->property("currentValue").toString(), "A");
    EXPECT_EQ(item("chordTypeWheel")->property("currentValue").toString(), "Major");
    step("detective_off");
}

// On the piano the detective names the keys held down together: three fingers on C, E and G,
// each key down until its finger lifts or slides off it.
TEST_F(ChordsViewTest, TheDetectiveNamesKeysHeldTogetherOnThePiano) {
    ASSERT_NO_FATAL_FAILURE(pianoDetective());
    static QPointingDevice* const touchscreen = QTest::createTouchDevice();

    QTest::touchEvent(window_.get(), touchscreen)
        .press(0, at(60))
        .press(1, at(64))
        .press(2, at(67));
    testing::spin(100ms);
    EXPECT_TRUE(down(60) && down(64) && down(67));
    EXPECT_THAT(screen_->detectorText().toStdString(), ::testing::HasSubstr("C Major"));
    step("piano_detective_three_keys");

    // A finger sliding off the front of its key lets it up; the others stay down. (They are
    // sent as moved to where they are: this Qt's test events place stationary points at 0,0.)
    QTest::touchEvent(window_.get(), touchscreen)
        .move(0, at(60) + QPoint(0, 200))
        .move(1, at(64))
        .move(2, at(67));
    testing::spin(100ms);
    EXPECT_FALSE(down(60));
    EXPECT_TRUE(down(64) && down(67));
    QTest::touchEvent(window_.get(), touchscreen)
        .release(0, at(60) + QPoint(0, 200))
        .release(1, at(64))
        .release(2, at(67));
    testing::spin(100ms);
    EXPECT_FALSE(down(60) || down(64) || down(67));
}

// With a mouse the detective's keys latch: a click holds a key down, a second click lets it up,
// so one pointer names a chord; leaving the detective lets every latched key up.
TEST_F(ChordsViewTest, TheDetectiveLatchesPianoKeysClickedWithTheMouse) {
    ASSERT_NO_FATAL_FAILURE(pianoDetective());
    auto clickKey = [&](int note) {
        QTest::mouseClick(window_.get(), Qt::LeftButton, Qt::NoModifier, at(note));
        testing::spin(50ms);
    };
    for (int note : {60, 64, 67}) clickKey(note);
    EXPECT_TRUE(down(60) && down(64) && down(67));
    EXPECT_THAT(screen_->detectorText().toStdString(), ::testing::HasSubstr("C Major"));
    step("piano_detective_latched");
    clickKey(64);
    EXPECT_FALSE(down(64));
    EXPECT_TRUE(down(60) && down(67));
    click("detectiveButton");
    ASSERT_FALSE(screen_->detectiveOn());
    EXPECT_TRUE(waitUntil([&] { return !down(60) && !down(67); }));
}

TEST_F(ChordsViewTest, CapoTransposerAndRetunedStringReachTheWheelAndTheSound) {
    turn("keyWheel", "E");
    ASSERT_TRUE(settled());
    turn("chordTypeWheel", "Minor");
    ASSERT_TRUE(settled());

    // Without a capo the option shows chord tones: every E, G and B on the neck is lit, the
    // E in the root colour, where the fingering alone lit six positions.
    auto lit = [&] {
        std::map<std::string, int> looks;
        const auto& board = screen_->fretboardView();
        for (const auto& string : board.buttons())
            for (const auto& b : string) {
                if (b.hidden || (b.look != ButtonLook::Root && b.look != ButtonLook::Selected))
                    continue;
                const int pc = (board.openNoteForString(b.string) + b.fret) % 12;
                EXPECT_THAT(kEMinor, ::testing::Contains(pc)) << b.string << "/" << b.fret;
                EXPECT_EQ(b.look == ButtonLook::Root, pc == 4) << b.string << "/" << b.fret;
                ++looks[b.look == ButtonLook::Root ? "root" : "other"];
            }
        return looks;
    };
    EXPECT_LE(lit()["root"] + lit()["other"], 6);
    click("transposerButton");
    ASSERT_TRUE(settled());
    EXPECT_EQ(item("transposerButton")->property("glow").toString(), "amber");
    screen_->playChord();
    ASSERT_TRUE(settled());
    EXPECT_GE(lit()["root"], 8);
    EXPECT_GE(lit()["other"], 16);
    step("chord_tones");
    click("transposerButton");
    ASSERT_TRUE(settled());

    // A capo on fret 3: the option becomes the transposer and the fingerings start there.
    screen_->fretboardView().moveCapo(3);
    ASSERT_TRUE(settled());
    EXPECT_EQ(item("transposerButton")->property("text").toString(), "Transposer");
    for (const QVariant& row : screen_->fingeringRows())
        for (const QVariant& dot : row.toMap().value("dots").toList())
            EXPECT_GE(dot.toMap().value("fret").toInt(), 3);
    step("capo_3");
    expectChordHeard([&] { click("transposerButton"); }, {7, 10, 2}, "transposed to G minor");
    EXPECT_TRUE(item("transposerButton")->property("glow").toString() == "amber");
    EXPECT_TRUE(screen_->chordNoteText().contains("G"));
    step("capo_3_transposer");
    click("transposerButton");
    screen_->fretboardView().moveCapo(0);
    ASSERT_TRUE(settled());

    // The low string down a tone: the search and the player take the new tuning.
    auto* model = hub().instrumentModel();
    ASSERT_NE(model, nullptr);
    ASSERT_TRUE(model->setStringNoteModifierForString(0, -2));
    expectChordHeard([&] { presenter().tuneComplete(screen_->fretboardView(), true); }, kEMinor,
                     "drop D");
    EXPECT_EQ(screen_->fretboardView().openNoteForString(0) % 12, 2);
    step("drop_d");
    model->setStringNoteModifierForString(0, 0);
    model->saveStringNoteModifiers();
}

TEST_F(ChordsViewTest, FingeringRowsCarryTheirDiagramsBarreAndMarks) {
    turn("keyWheel", "F");
    ASSERT_TRUE(settled());
    const QVariantList rows = screen_->fingeringRows();
    ASSERT_FALSE(rows.isEmpty());
    // The open-position F: a barre across the first fret.
    std::optional<QVariantMap> barreF;
    for (const QVariant& row : rows)
        if (row.toMap().value("frets").toList() == QVariantList{1, 3, 3, 2, 1, 1})
            barreF = row.toMap();
    ASSERT_TRUE(barreF);
    const QVariantList barres = barreF->value("barres").toList();
    ASSERT_FALSE(barres.isEmpty());
    EXPECT_EQ(barres[0].toMap().value("fret").toInt(), 1);
    EXPECT_EQ(barres[0].toMap().value("first").toInt(), 0);
    EXPECT_EQ(barres[0].toMap().value("last").toInt(), 5);
    EXPECT_EQ(barreF->value("windowStart").toInt(), 0) << "drawn from the nut";
    int roots = 0;
    for (const QVariant& dot : barreF->value("dots").toList())
        roots += dot.toMap()["root"].toBool();
    EXPECT_EQ(roots, 3) << "F on both E strings and on the D string";

    // Muted and open strings: the C major shape x32010.
    turn("keyWheel", "C");
    ASSERT_TRUE(settled());
    std::optional<QVariantMap> openC;
    for (const QVariant& row : screen_->fingeringRows())
        if (row.toMap().value("frets").toList() == QVariantList{-1, 3, 2, 0, 1, 0})
            openC = row.toMap();
    ASSERT_TRUE(openC);
    EXPECT_EQ(openC->value("muted").toList(), QVariantList{0});
    EXPECT_EQ(openC->value("open").toList().size(), 2);
    EXPECT_EQ(openC->value("dots").toList().size(), 3);
    EXPECT_TRUE(openC->value("barres").toList().isEmpty());

    // The drawn diagram of the chosen row shows those marks.
    const int row = static_cast<int>(screen_->fingeringRows().indexOf(*openC));
    screen_->selectFingering(row);
    ASSERT_TRUE(settled());
    const std::string diagram = "fingeringDiagram_" + std::to_string(row);
    QQuickItem* drawn = item(diagram.c_str());
    ASSERT_NE(drawn, nullptr);
    step("c_major_open_shape");

    // Drawn as the player holds the neck: the third fret (C on the A string) lies further from
    // the nut than the first (C on the B string), to the right, or to the left for a
    // left-handed player; the lower string lies below.
    auto dotCentre = [&](int string) {
        QQuickItem* d = item(diagram.c_str());
        QQuickItem* dot = d ? findChildDot(d, string) : nullptr;
        return dot ? d->mapFromItem(dot, QPointF(dot->width() / 2, dot->height() / 2))
                   : QPointF(-1, -1);
    };
    EXPECT_GT(dotCentre(1).x(), dotCentre(4).x());
    EXPECT_GT(dotCentre(1).y(), dotCentre(4).y());
    hub().setLeftHandedNess(true);
    presenter().updateSettings();
    ASSERT_TRUE(settled());
    screen_->selectFingering(row);
    ASSERT_TRUE(settled());
    EXPECT_TRUE(screen_->fingeringRows()[row].toMap().value("mirrorX").toBool());
    EXPECT_LT(dotCentre(1).x(), dotCentre(4).x());
    EXPECT_GT(dotCentre(1).y(), dotCentre(4).y());
    EXPECT_TRUE(screen_->fretboardAdapter().mirrorX()) << "the neck turns too";
    step("c_major_open_shape_left_handed");
    hub().setLeftHandedNess(false);
    presenter().updateSettings();
    ASSERT_TRUE(settled());
    window_->resize(900, 620);
    view_->setSize(QSizeF(900, 620));
    step("c_major_small_window");
    // A smaller window still shows every control whole, none over another.
    std::vector<std::pair<std::string, QRectF>> boxes;
    for (const char* control :
         {"keyWheel", "chordTypeWheel", "fingeringWheel", "previousFingering", "nextFingering",
          "majorButton", "minorButton", "detectiveButton", "transposerButton", "detectorText",
          "playChordButton", "chordsBoardFrame"}) {
        QQuickItem* c = item(control);
        ASSERT_NE(c, nullptr) << control;
        const QRectF box = c->mapRectToScene(QRectF(0, 0, c->width(), c->height()));
        EXPECT_TRUE(QRectF(0, 0, 900, 620).contains(box))
            << control << " at " << box.x() << "," << box.y() << " " << box.width() << "x"
            << box.height();
        for (const auto& [other, otherBox] : boxes)
            EXPECT_FALSE(box.intersects(otherBox)) << control << " over " << other;
        boxes.emplace_back(control, box);
    }
}

// A chord with no fingering on the instrument leaves the wheel empty, says so, and offers no
// steps; the next chord fills it again.
TEST_F(ChordsViewTest, AnEmptyFingeringWheelSaysSoAndRecovers) {
    hub().setChordType("No Such Chord");
    presenter().initiateUpdate();
    ASSERT_TRUE(settled());
    EXPECT_EQ(screen_->fingeringCount(), 0);
    EXPECT_EQ(screen_->fingeringIndex(), -1);
    EXPECT_TRUE(item("noFingerings")->isVisible());
    EXPECT_FALSE(item("nextFingering")->isEnabled());
    click("fingeringBand");
    click("playChordButton");
    step("no_fingering");

    click("majorButton");
    ASSERT_TRUE(settled());
    EXPECT_GT(screen_->fingeringCount(), 0);
    EXPECT_FALSE(item("noFingerings")->isVisible());
    EXPECT_TRUE(item("nextFingering")->isEnabled());
    EXPECT_EQ(item("fingeringTumbler")->property("currentIndex").toInt(), 0);
}

TEST_F(ChordsViewTest, TheViewKeepsDrawingWhileASearchWaitsOnTheChordQueue) {
    // Every worker of the chord queue held, so the search waits behind them.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    for (int i = 0; i < 64; ++i) hub().queueChordCalc().async([released] { released.wait(); });
    struct Release {
        std::promise<void>& p;
        bool done = false;
        void operator()() {
            if (!done) p.set_value();
            done = true;
        }
        ~Release() { (*this)(); }
    } releaseGuard{release};

    turn("keyWheel", "G");
    EXPECT_TRUE(screen_->searching());
    EXPECT_TRUE(item("searchingIndicator")->isVisible());
    int frames = 0;
    const auto connection =
        QObject::connect(window_.get(), &QQuickWindow::frameSwapped, [&frames] { ++frames; });
    testing::spin(600ms);
    QObject::disconnect(connection);
    EXPECT_GE(frames, 5) << "the busy indicator turns while the search waits";
    EXPECT_TRUE(screen_->searching());
    step("searching");

    releaseGuard();
    ASSERT_TRUE(settled());
    EXPECT_FALSE(item("searchingIndicator")->isVisible());
    EXPECT_GT(screen_->fingeringCount(), 0);
    EXPECT_EQ(item("detectorText")->property("text").toString(), "G Major");
}

// Save Chart writes the chord and its fingerings as a PDF in the documents folder and says
// where; a second save keeps the first file.
TEST_F(ChordsViewTest, SaveChartWritesTheChordsFingeringsToTheDocumentsFolder) {
    ASSERT_GT(screen_->fingeringCount(), 0);
    const auto folder = hub().platform().paths().documents;
    click("chartButton");
    const QString said = item("chartMessage")->property("text").toString();
    const auto first = folder / "C Major chord chart.pdf";
    EXPECT_EQ(said.toStdString(), "Chart saved to " + first.string());
    ASSERT_TRUE(std::filesystem::exists(first));
    std::ifstream in(first, std::ios::binary);
    std::string pdf((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(pdf.rfind("%PDF-", 0), 0u);
    EXPECT_NE(pdf.find("/Type /Page"), std::string::npos);
    step("chart_saved");
    click("chartButton");
    EXPECT_TRUE(std::filesystem::exists(folder / "C Major chord chart 2.pdf"));
    EXPECT_TRUE(std::filesystem::exists(first));
}

}  // namespace
}  // namespace doveded
