// The Comparison screen offscreen as a new user meets it: its QML view over the program's
// screen set (real screen model, presenter, both fretboards, note players and hub on temporary
// folders), driven by taps and wheel turns, checked for Qt warnings at every step, saved as
// screenshots at both window sizes, and listened to through both instruments' note players.
#include <QtQml/qqmlextensionplugin.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTest>
#include <QWheelEvent>
#include <map>
#include <set>

#include "app/chord_sound_check.h"
#include "app/help_model.h"
#include "app/quick_test_support.h"
#include "app/screen_base.h"
#include "fretboard/fretboard_view.h"
#include "screens/comparison/comparison_screen.h"
#include "screens/comparison/comparison_view_controller.h"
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

// The window's content under the menu bar and the toolbar, at 1280 x 800 and at 900 x 620.
const QSize kLarge(1280, 720);
const QSize kSmall(900, 540);

class ComparisonViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        testing::quickApplication();
        testing::takeQtWarnings();
        harness_ = std::make_unique<testing::AppHarness>(nullptr, std::vector<std::string>{},
                                                         /*programScreens=*/true);
        auto& hub = harness_->hub();
        hub.settings().setCurrentInstrument("Electric Guitar");
        hub.setCurrentInstrument("Electric Guitar");
        hub.settings().setCurrentInstrument2("Ukulele");
        hub.instrumentCatalogue().setCurrentInstrument2("Ukulele");
        hub.setCurrentKey("C");
        hub.setChordType("Major");
        // The user opens it from the Features menu.
        harness_->frame().root().changeRootViewControllerTo(ComparisonViewController::kIdentifier);
        screen_ = qobject_cast<ComparisonScreen*>(
            harness_->screens().viewModel(ComparisonViewController::kIdentifier));
        ASSERT_NE(screen_, nullptr) << "the Comparison screen is registered";
        ASSERT_NE(screen_->comparisonController(), nullptr);
        ASSERT_TRUE(screen_->comparisonController()->inFront());

        QQmlComponent component(
            &harness_->engine(),
            QUrl(QStringLiteral("qrc:/qt/qml/Doveded/Screens/Comparison/ComparisonView.qml")));
        ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
        view_.reset(qobject_cast<QQuickItem*>(component.createWithInitialProperties(
            {{QStringLiteral("model"), QVariant::fromValue<QObject*>(screen_)}})));
        ASSERT_NE(view_, nullptr) << component.errorString().toStdString();
        window_ = std::make_unique<QQuickWindow>();
        resize(kLarge);
        view_->setParentItem(window_->contentItem());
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

    void resize(QSize size) {
        window_->resize(size);
        view_->setSize(QSizeF(size));
    }
    DovededSharedData& hub() { return harness_->hub(); }
    ComparisonViewController& presenter() { return *screen_->comparisonController(); }
    QQuickItem* item(const QString& name) { return findItem(window_.get(), name); }
    void click(const QString& name) {
        QQuickItem* target = item(name);
        ASSERT_NE(target, nullptr) << name.toStdString();
        testing::click(window_.get(), target);
    }
    // Both searches are in and their fingerings sounded: a strum takes 30 ms a string.
    bool settled() {
        const bool done =
            waitUntil([&] { return !screen_->searching() && !screen_->searching2(); });
        testing::spin(400ms);
        return done;
    }
    // No Qt warning so far, and what the window shows saved.
    void step(const std::string& name) {
        testing::spin(800ms);  // the wheels glide to their rows
        const QStringList warnings = testing::takeQtWarnings();
        EXPECT_TRUE(warnings.isEmpty()) << name << ": " << warnings.join('\n').toStdString();
        testing::screenshot(window_.get(), "comparison_" + name);
    }
    QRectF sceneRect(const QString& name) {
        QQuickItem* it = item(name);
        if (!it) return {};
        return it->mapRectToScene(QRectF(0, 0, it->width(), it->height()));
    }
    // Both boards and the three wheels groups are inside the window, of a usable size, and none
    // covers another.
    void expectLaidOut(QSize size) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        const QStringList parts{"instrument1BoardFrame", "instrument2BoardFrame",
                                "instrument1Panel", "chordSelectionPanel", "instrument2Panel"};
        std::vector<QRectF> rects;
        for (const QString& name : parts) {
            const QRectF r = sceneRect(name);
            EXPECT_FALSE(r.isEmpty()) << name.toStdString();
            EXPECT_GE(r.left(), 0) << name.toStdString();
            EXPECT_GE(r.top(), 0) << name.toStdString();
            EXPECT_LE(r.right(), size.width()) << name.toStdString();
            EXPECT_LE(r.bottom(), size.height()) << name.toStdString();
            EXPECT_GE(r.height(), 100) << name.toStdString();
            EXPECT_GE(r.width(), 180) << name.toStdString();
            rects.push_back(r);
        }
        for (std::size_t i = 0; i < rects.size(); ++i)
            for (std::size_t j = i + 1; j < rects.size(); ++j)
                EXPECT_FALSE(rects[i].intersects(rects[j]))
                    << parts[static_cast<qsizetype>(i)].toStdString() << " covers "
                    << parts[static_cast<qsizetype>(j)].toStdString();
        // A fingering wheel keeps its three rows in sight.
        for (const char* wheel : {"instrument1FingeringTumbler", "instrument2FingeringTumbler"})
            EXPECT_GE(sceneRect(QString::fromLatin1(wheel)).height(), 120) << wheel;
    }

    std::shared_ptr<DovededAudioPlayer> playerOf(const std::string& instrument) {
        return harness_->frame().players().playerFor(
            hub().instrumentCatalogue().effectiveSoundIdentifier(instrument));
    }
    // The notes the instrument's chosen fingering sounds on its board.
    std::vector<int> shownNotes(int instrument) {
        const auto& side = presenter().side(instrument);
        const FretboardView& board =
            instrument == 2 ? screen_->fretboardView2() : screen_->fretboardView();
        std::vector<int> notes;
        if (side.selectedRow < 0 || side.selectedRow >= static_cast<int>(side.diagrams.size()))
            return notes;
        const Chord& chord = side.diagrams[static_cast<std::size_t>(side.selectedRow)].fingering;
        for (int s = 0; s < chord.count(); ++s)
            if (chord.noteAtIndex(s) >= 0)
                notes.push_back(board.openNoteForString(s) + chord.noteAtIndex(s));
        return notes;
    }
    // Silence, then the action: each instrument's own note player must sound every note of the
    // fingering its board shows (its fundamental clearly above the semitone beside it), all of
    // the chord's pitch classes.
    void expectBothHeard(const std::function<void()>& action, const std::set<int>& pitchClasses,
                         const std::string& what, std::set<int> instruments = {1, 2}) {
        SCOPED_TRACE(what);
        // The instruments before and after the action: a new instrument 2 is heard on its own.
        auto silence = [&] {
            for (const auto& name : {hub().currentInstrument(), hub().currentInstrument2()}) {
                auto p = playerOf(name);
                p->stopAllNotes();
                p->player().allNotesOff();
                p->player().renderMono(testing::kRate);
            }
        };
        silence();
        action();
        ASSERT_TRUE(settled());
        const std::string names[2] = {hub().currentInstrument(), hub().currentInstrument2()};
        // Each player once: two instruments of one sound share it.
        std::map<DovededAudioPlayer*,
                 std::pair<std::shared_ptr<DovededAudioPlayer>, std::vector<int>>>
            byPlayer;
        for (int k : instruments) {
            const auto notes = shownNotes(k);
            ASSERT_GE(notes.size(), 2u) << "instrument " << k;
            auto p = playerOf(names[k - 1]);
            auto& entry = byPlayer[p.get()];
            entry.first = p;
            entry.second.insert(entry.second.end(), notes.begin(), notes.end());
        }
        for (auto& [raw, entry] : byPlayer) {
            auto& [p, notes] = entry;
            std::set<int> sounding;
            for (const auto& [note, start] : p->player().playingNotes()) sounding.insert(note);
            for (int note : notes) {
                EXPECT_THAT(pitchClasses, ::testing::Contains(note % 12)) << "note " << note;
                EXPECT_THAT(sounding, ::testing::Contains(note)) << "note " << note;
            }
            const auto samples =
                p->player().renderMono(static_cast<std::size_t>(testing::kRate * 2));
            const std::size_t from = 2205, count = 65536;
            auto level = [&](int note) {
                return testing::levelAt(samples, from, count, testing::frequencyOf(note));
            };
            for (int note : notes) {
                const int beside = pitchClasses.count((note + 1) % 12) ? note - 1 : note + 1;
                EXPECT_GT(level(note), 3 * level(beside)) << "note " << note;
            }
        }
    }

    std::unique_ptr<testing::AppHarness> harness_;
    ComparisonScreen* screen_ = nullptr;  // the program's, held by its screen set
    std::unique_ptr<QQuickWindow> window_;
    std::unique_ptr<QQuickItem> view_;
};

const std::set<int> kCMajor{0, 4, 7};
const std::set<int> kGMajor{7, 11, 2};
const std::set<int> kAMinor{9, 0, 4};
const std::set<int> kDMajor{2, 6, 9};

TEST_F(ComparisonViewTest, ANewUserComparesTheGuitarWithAUkuleleABassAndABanjo) {
    // The Features menu offers it with its shortcut, and its help page is there.
    const auto entry = harness_->frame().menu().item("Features", "Comparison");
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->enabled);
    EXPECT_EQ(entry->command->keyEquivalent, 'i');
    EXPECT_EQ(harness_->app().screenBase().helpPage(), "Comparison");
    harness_->app().showHelp(QString::fromStdString(AppDelegate::helpAnchorFor("Comparison")));
    EXPECT_TRUE(harness_->app().helpModel().found());
    EXPECT_EQ(harness_->app().helpModel().title(), "Comparison");

    // A first visit: C major on both, each wheel on its first fingering.
    EXPECT_EQ(item("chordLabel")->property("text").toString(), "C Major");
    EXPECT_EQ(item("instrument1Button")->property("text").toString(), "Electric Guitar");
    EXPECT_EQ(item("instrument2Button")->property("text").toString(), "Ukulele");
    EXPECT_EQ(item("chordSelectionPanel")->property("title").toString(), "CHORD SELDCTION");
    EXPECT_GT(screen_->fingeringList(1).count(), 3);
    EXPECT_GT(screen_->fingeringList(2).count(), 3);
    EXPECT_EQ(item("instrument2FingeringTumbler")->property("count").toInt(),
              screen_->fingeringList(2).count());
    expectLaidOut(kLarge);
    step("guitar_ukulele_c_major");

    // G on the key wheel: both instruments are heard, each on its own sound.
    expectBothHeard([&] { testing::turnWheel(item("keyWheel"), "G"); }, kGMajor, "G major");
    EXPECT_EQ(item("chordLabel")->property("text").toString(), "G Major");
    EXPECT_EQ(screen_->fingeringIndex(), 0);
    EXPECT_EQ(screen_->fingeringIndex2(), 0);
    step("guitar_ukulele_g_major");

    // The ukulele's third fingering from its wheel, and its band plays it again.
    expectBothHeard(
        [&] {
            QQuickItem* wheel = item("instrument2FingeringTumbler");
            wheel->setProperty("currentIndex", 2);
            QMetaObject::invokeMethod(item("instrument2FingeringWheel"), "moved", Q_ARG(int, 2));
        },
        kGMajor, "ukulele fingering 3", {2});
    EXPECT_EQ(screen_->fingeringIndex2(), 2);
    EXPECT_EQ(screen_->fingeringIndex(), 0);
    expectBothHeard([&] { click("instrument2FingeringBand"); }, kGMajor, "replayed", {2});
    step("ukulele_fingering_3");

    // A smaller window still holds both boards and all three wheels.
    resize(kSmall);
    expectLaidOut(kSmall);
    step("guitar_ukulele_g_major_small");
    resize(kLarge);

    // Against a bass, then a banjo: instrument 2's button, then the chooser's answer; then a
    // chord type and a key, each chord heard on both.
    struct Visit {
        const char* instrument;
        std::set<int> shown;  // the chord already chosen
        const char* type;
        std::set<int> typed;  // that type on the key already chosen
        const char* key;
        std::set<int> keyed;
        const char* label;
        const char* shot;
    };
    const Visit visits[] = {
        {"Bass Guitar", kGMajor, "Minor", {7, 10, 2}, "A", kAMinor, "A Minor", "bass_a_minor"},
        {"Banjo", kAMinor, "Major", {9, 1, 4}, "D", kDMajor, "D Major", "banjo_d_major"},
    };
    for (const Visit& v : visits) {
        const std::string other = v.instrument;
        click("instrument2Button");
        EXPECT_TRUE(presenter().showing(Popover::InstrumentChooser));
        EXPECT_EQ(presenter().instrumentChooserSlot(), 2);
        EXPECT_TRUE(item("instrument2Button")->property("highlighted").toBool());
        EXPECT_FALSE(item("instrument1Button")->property("highlighted").toBool());
        expectBothHeard([&] { presenter().instrumentSelected(other, 2); }, v.shown, other);
        EXPECT_EQ(item("instrument2Button")->property("text").toString(),
                  QString::fromStdString(other));
        EXPECT_EQ(screen_->fretboardView2().instrument(), other);
        EXPECT_EQ(hub().currentInstrument(), "Electric Guitar");
        expectBothHeard([&] { testing::turnWheel(item("chordTypeWheel"), v.type); }, v.typed,
                        other + " " + v.type);
        expectBothHeard([&] { testing::turnWheel(item("keyWheel"), v.key); }, v.keyed,
                        other + " " + v.label);
        EXPECT_EQ(item("chordLabel")->property("text").toString(), v.label);
        expectLaidOut(kLarge);
        step(std::string("guitar_") + v.shot);
        resize(kSmall);
        expectLaidOut(kSmall);
        step(std::string("guitar_") + v.shot + "_small");
        resize(kLarge);
    }
}

TEST_F(ComparisonViewTest, TheCapoAndTuningButtonsOfInstrument2ActOnItsBoardAlone) {
    const auto guitar = screen_->fingeringList(1).rows();
    click("instrument2CapoButton");
    ASSERT_TRUE(settled());
    EXPECT_GT(hub().capoPosition2(), 0);
    EXPECT_EQ(hub().capoPosition(), 0);
    EXPECT_EQ(item("instrument2CapoButton")->property("text").toString(),
              QStringLiteral("Capo %1").arg(hub().capoPosition2()));
    EXPECT_EQ(screen_->fingeringList(1).rows(), guitar);
    step("ukulele_capo");

    click("instrument2TuningButton");
    EXPECT_TRUE(presenter().showing(Popover::StringTuner));
    EXPECT_EQ(harness_->app().screenBase().stringTunerSlot(), 2);
    // Instrument 2's button lights, not the toolbar's (instrument 1's).
    EXPECT_TRUE(item("instrument2TuningButton")->property("highlighted").toBool());
    EXPECT_FALSE(item("instrument1TuningButton")->property("highlighted").toBool());
    EXPECT_FALSE(harness_->app().screenBase().tuningHighlighted());
    click("instrument1TuningButton");
    EXPECT_EQ(harness_->app().screenBase().stringTunerSlot(), 1);
    EXPECT_TRUE(item("instrument1TuningButton")->property("highlighted").toBool());
    EXPECT_FALSE(item("instrument2TuningButton")->property("highlighted").toBool());
    click("instrument1TuningButton");
    EXPECT_FALSE(presenter().showing(Popover::StringTuner));
}

// The mouse wheel over a fingering wheel turns it as a drag would: the row it stops on is
// played, and the wheel and the board agree.
TEST_F(ComparisonViewTest, TheMouseWheelTurnsAFingeringWheelAndPlaysTheRowItStopsOn) {
    QQuickItem* tumbler = item("instrument2FingeringTumbler");
    ASSERT_NE(tumbler, nullptr);
    ASSERT_EQ(screen_->fingeringIndex2(), 0);
    const QPointF centre =
        tumbler->mapToScene(QPointF(tumbler->width() / 2, tumbler->height() / 2));
    QWheelEvent turn(centre, window_->mapToGlobal(centre), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QGuiApplication::sendEvent(window_.get(), &turn);
    ASSERT_TRUE(waitUntil([&] { return screen_->fingeringIndex2() > 0; }));
    ASSERT_TRUE(settled());
    EXPECT_EQ(tumbler->property("currentIndex").toInt(), screen_->fingeringIndex2());
    EXPECT_EQ(screen_->fingeringIndex(), 0) << "instrument 1's wheel stays";
    step("mouse_wheel_turned");

    // A new key: the wheel comes back to the first fingering with the screen.
    testing::turnWheel(item("keyWheel"), "A");
    ASSERT_TRUE(settled());
    EXPECT_EQ(screen_->fingeringIndex2(), 0);
    EXPECT_TRUE(waitUntil([&] { return tumbler->property("currentIndex").toInt() == 0; }));
}

}  // namespace
}  // namespace doveded
