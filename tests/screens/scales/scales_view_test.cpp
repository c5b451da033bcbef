// A new user on the Scales screen, offscreen: its QML view over the program's screen model,
// presenter, fretboard and note players on a temporary hub, driven as a user would, checked for
// Qt warnings at every step, saved as screenshots, and a played layout listened to through the
// offline note player.
#include <QtQml/qqmlextensionplugin.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <any>
#include <set>

#include "app/chord_sound_check.h"
#include "app/quick_test_support.h"
#include "fretboard/fretboard_view.h"
#include "fretboard_qt/fretboard_adapter.h"
#include "platform/notification_names.h"
#include "screens/scales/scales_screen.h"
#include "screens/scales/scales_view_controller.h"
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

const std::set<int> kAMinorPentatonic{9, 0, 2, 4, 7};

class ScalesViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        testing::quickApplication();
        testing::takeQtWarnings();
        harness_ = std::make_unique<testing::AppHarness>(nullptr, std::vector<std::string>{},
                                                         /*programScreens=*/true);
        auto& hub = harness_->hub();
        hub.settings().setCurrentInstrument("Electric Guitar");
        hub.setCurrentInstrument("Electric Guitar");
        hub.settings().setScaleIntervalPlayback(1);  // a note every tenth of a second
        hub.settings().setMidiMode(false);
        hub.setCurrentKey("C");
        hub.setScaleType("Major");
        hub.notifications().addObserver(this, kPlayScaleComplete, [this](const Notification& n) {
            runs_.push_back(std::any_cast<bool>(n.object));
        });
        harness_->frame().root().changeRootViewControllerTo(ScalesViewController::kIdentifier);
        screen_ = qobject_cast<ScalesScreen*>(
            harness_->screens().viewModel(ScalesViewController::kIdentifier));
        ASSERT_NE(screen_, nullptr) << "the Scales screen is registered";
        ASSERT_NE(screen_->scalesController(), nullptr) << "the root made the presenter";
        presenter().refresh();

        QQmlComponent component(
            &harness_->engine(),
            QUrl(QStringLiteral("qrc:/qt/qml/Doveded/Screens/Scales/ScalesView.qml")));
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
    }

    void TearDown() override {
        if (harness_) harness_->hub().notifications().removeObserver(this);
        view_.reset();
        window_.reset();
        harness_.reset();
        const QStringList warnings = testing::takeQtWarnings();
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    }

    DovededSharedData& hub() { return harness_->hub(); }
    ScalesViewController& presenter() { return *screen_->scalesController(); }
    QQuickItem* item(const char* name) {
        return findItem(window_.get(), QString::fromLatin1(name));
    }
    void click(const char* name) {
        QQuickItem* i = item(name);
        ASSERT_NE(i, nullptr) << name;
        testing::click(window_.get(), i);
    }
    void step(const std::string& name) {
        testing::spin(700ms);  // the wheels glide to their rows
        const QStringList warnings = testing::takeQtWarnings();
        EXPECT_TRUE(warnings.isEmpty()) << name << ": " << warnings.join('\n').toStdString();
        testing::screenshot(window_.get(), "scales_" + name);
    }
    void turn(const char* wheel, const QString& entry) { testing::turnWheel(item(wheel), entry); }
    void turnLayoutWheel(int index) {
        QQuickItem* tumbler = item("layoutTumbler");
        ASSERT_NE(tumbler, nullptr);
        tumbler->setProperty("currentIndex", index);
        QMetaObject::invokeMethod(item("layoutWheel"), "moved", Q_ARG(int, index));
    }
    // The positions the board lights, each checked against the scale.
    std::set<std::pair<int, int>> lit(const std::set<int>& pitchClasses) {
        std::set<std::pair<int, int>> out;
        const auto& board = screen_->fretboardView();
        for (const auto& string : board.buttons())
            for (const auto& b : string)
                if (!b.hidden && (b.look == ButtonLook::Root || b.look == ButtonLook::Selected)) {
                    EXPECT_THAT(
                        pitchClasses,
                        ::testing::Contains((board.openNoteForString(b.string) + b.fret) % 12));
                    out.emplace(b.string, b.fret);
                }
        return out;
    }
    std::shared_ptr<DovededAudioPlayer> player() {
        return testing::currentInstrumentPlayer(harness_->frame(), hub());
    }
    // The notes a run up the shown layout plays: from its first tonic to its last.
    std::vector<int> runNotes() {
        const ScaleLayout* layout = presenter().currentScale();
        std::vector<int> notes;
        if (!layout) return notes;
        const auto& board = screen_->fretboardView();
        const int tonic = (layout->keyNote + layout->modeNoteOffet) % 12;
        for (int s = 0; s < board.numberOfStrings() && s < static_cast<int>(layout->strings.size());
             ++s) {
            std::set<int> frets;
            for (int v : layout->strings[static_cast<std::size_t>(s)])
                frets.insert(ScaleLayout::fret(v));
            for (int f : frets) notes.push_back(board.openNoteForString(s) + f);
        }
        const auto first =
            std::find_if(notes.begin(), notes.end(), [&](int n) { return n % 12 == tonic; });
        const auto last =
            std::find_if(notes.rbegin(), notes.rend(), [&](int n) { return n % 12 == tonic; });
        if (first == notes.end()) return {};
        return {first, last.base()};
    }

    std::unique_ptr<testing::AppHarness> harness_;
    ScalesScreen* screen_ = nullptr;
    std::unique_ptr<QQuickWindow> window_;
    std::unique_ptr<QQuickItem> view_;
    std::vector<bool> runs_;
};

TEST_F(ScalesViewTest, ANewUserPicksAScaleStepsThroughItsLayoutsPlaysItAndTriesModes) {
    EXPECT_EQ(item("scaleSelectionPanel")->property("title").toString(), "KEY AND SCALE SELECTION");
    EXPECT_EQ(item("scalePlayingPanel")->property("title").toString(), "SCALE PLAYING");
    EXPECT_EQ(item("modeSelectionPanel")->property("title").toString(), "MODE SELECTION");
    step("01_c_major");

    // A and the minor pentatonic on the wheels.
    turn("keyWheel", "A");
    turn("scaleTypeWheel", "Minor Pentatonic");
    EXPECT_EQ(item("scaleNameText")->property("text").toString(), "A Minor Pentatonic");
    EXPECT_TRUE(item("scaleNoteText")->property("text").toString().startsWith("1(A)"));
    EXPECT_EQ(item("keyWheel")->property("currentValue").toString(), "A");
    const int layouts = screen_->layoutCount();
    ASSERT_GE(layouts, 4);
    EXPECT_EQ(item("layoutTumbler")->property("count").toInt(), layouts);
    EXPECT_FALSE(lit(kAMinorPentatonic).empty());
    step("02_a_minor_pentatonic");

    // Through the layouts: each shows other positions, and its diagram draws its dots.
    std::set<std::set<std::pair<int, int>>> seen;
    for (int i = 0; i < 3; ++i) {
        turnLayoutWheel(i);
        testing::spin(100ms);
        EXPECT_EQ(screen_->layoutIndex(), i);
        seen.insert(lit(kAMinorPentatonic));
        const std::string diagram = "layoutDiagram_" + std::to_string(i);
        ASSERT_NE(item(diagram.c_str()), nullptr) << diagram;
        step("03_layout_" + std::to_string(i + 1));
    }
    EXPECT_EQ(seen.size(), 3u);

    // The first layout played up: the rendered sound holds its notes in order, from the first
    // tonic to the last.
    turnLayoutWheel(0);
    testing::spin(100ms);
    const std::vector<int> expected = runNotes();
    ASSERT_GE(expected.size(), 6u);
    auto p = player();
    p->stopAllNotes();
    p->player().allNotesOff();
    p->player().renderMono(testing::kRate);
    // Each note's stretch of sound, rendered as its string is plucked.
    constexpr std::size_t kStretch = 16384;
    std::vector<std::vector<float>> chunks;
    auto& adapter = screen_->fretboardAdapter();
    const auto pluck = QObject::connect(&adapter, &FretboardAdapter::strummed, [&](int) {
        chunks.push_back(p->player().renderMono(kStretch));
    });
    runs_.clear();
    click("playUpButton");
    EXPECT_EQ(item("playUpButton")->property("glow").toString(), "green");
    ASSERT_TRUE(waitUntil([&] { return !runs_.empty(); }, 10s));
    testing::spin(300ms);
    QObject::disconnect(pluck);
    EXPECT_EQ(runs_, std::vector<bool>{false});
    EXPECT_EQ(item("playUpButton")->property("glow").toString(), "");
    ASSERT_EQ(chunks.size(), expected.size());
    EXPECT_EQ(expected.front() % 12, 9);
    EXPECT_EQ(expected.back() % 12, 9);
    // A plucked string's fundamental may be weak: a note is weighed by its first six partials.
    auto weight = [&](const std::vector<float>& c, int note) {
        double sum = 0;
        for (int k = 1; k <= 6; ++k)
            sum += testing::levelAt(c, 0, kStretch, k * testing::frequencyOf(note));
        return sum;
    };
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        const auto& c = chunks[i];
        const int note = expected[i];
        // Its note, clearly above the semitones beside it (none of them in the scale) ...
        EXPECT_GT(weight(c, note), 2 * weight(c, note + 1)) << "note " << i << ": " << note;
        EXPECT_GT(weight(c, note), 2 * weight(c, note - 1)) << "note " << i << ": " << note;
        // ... and new there: it swells from the end of the stretch before to the start of its
        // own, where a note already ringing (an octave below, say) would only fade.
        if (i > 0) {
            constexpr std::size_t kEdge = 4096;
            const double f = testing::frequencyOf(note);
            const double before = testing::levelAt(chunks[i - 1], kStretch - kEdge, kEdge, f);
            const double after = testing::levelAt(c, 0, kEdge, f);
            EXPECT_GT(after, 1.5 * before)
                << "note " << i << ": " << note << " after " << expected[i - 1];
        }
    }
    step("04_played_up");

    // Up and down with repeat, until stop.
    runs_.clear();
    click("repeatButton");
    EXPECT_EQ(item("repeatButton")->property("glow").toString(), "amber");
    click("playUpButton");
    ASSERT_TRUE(waitUntil([&] { return runs_.size() >= 2; }, 15s));
    EXPECT_EQ(runs_[0], false);
    EXPECT_EQ(runs_[1], true);
    step("05_repeat");
    click("stopButton");
    testing::spin(300ms);
    EXPECT_FALSE(screen_->repeatOn());
    EXPECT_EQ(item("repeatButton")->property("glow").toString(), "");
    const std::size_t afterStop = runs_.size();
    testing::spin(1500ms);
    EXPECT_EQ(runs_.size(), afterStop);
    step("06_stopped");

    // Modes on, and + twice to the third mode.
    EXPECT_FALSE(item("nextModeButton")->isEnabled());
    click("modesButton");
    EXPECT_TRUE(item("nextModeButton")->isEnabled());
    EXPECT_EQ(item("modeText")->property("text").toString(), "Mode: Minor Pentatonic");
    click("nextModeButton");
    click("nextModeButton");
    EXPECT_EQ(screen_->currentMode(), 2);
    EXPECT_EQ(item("modeText")->property("text").toString(), "Mode: Egyptian");
    EXPECT_EQ(item("modeOtherText")->property("text").toString(), "3rd Mode");
    EXPECT_TRUE(item("scaleNoteText")->property("text").toString().startsWith("4(D)"));
    EXPECT_FALSE(lit(kAMinorPentatonic).empty());
    step("07_third_mode");

    // A capo at the fifth fret: every layout starts there.
    screen_->fretboardView().moveCapo(5);
    testing::spin(100ms);
    EXPECT_EQ(screen_->capoFret(), 5);
    for (const QVariant& row : screen_->layoutRows())
        EXPECT_GE(row.toMap().value("lowestFret").toInt(), 5);
    for (const auto& [string, fret] : lit(kAMinorPentatonic)) EXPECT_GE(fret, 5) << string;
    step("08_capo_5");
    screen_->fretboardView().moveCapo(0);

    // A bass, then the piano.
    presenter().instrumentSelected("Bass Guitar", 1);
    testing::spin(100ms);
    EXPECT_EQ(screen_->fretboardView().numberOfStrings(), 4);
    EXPECT_GE(screen_->layoutCount(), 2);
    EXPECT_FALSE(lit(kAMinorPentatonic).empty());
    step("09_bass");

    presenter().instrumentSelected("Piano", 1);
    ASSERT_TRUE(waitUntil([&] { return item("scalesKeyboard") != nullptr; }));
    int keys = 0;
    for (const auto& k : screen_->fretboardView().pianoKeys())
        if (k.look == ButtonLook::Root || k.look == ButtonLook::Selected) {
            EXPECT_THAT(kAMinorPentatonic, ::testing::Contains(k.key.note % 12));
            ++keys;
        }
    EXPECT_GE(keys, 6);
    QQuickItem* flick = item("pianoFlickable");
    ASSERT_NE(flick, nullptr);
    flick->setProperty("contentX", 0);
    testing::spin(300ms);
    runs_.clear();
    std::vector<int> pressed;
    const auto pressedConnection = QObject::connect(&adapter, &FretboardAdapter::keyPlayed,
                                                    [&](int note) { pressed.push_back(note); });
    click("playUpButton");
    ASSERT_TRUE(waitUntil([&] { return pressed.size() >= 3; }, 5s));
    testing::spin(400ms);  // the keyboard glides to the key
    EXPECT_GT(flick->property("contentX").toDouble(), 0) << "scrolled to the played keys";
    step("10_piano");
    ASSERT_TRUE(waitUntil([&] { return !runs_.empty(); }, 10s));
    QObject::disconnect(pressedConnection);
    // From the third mode's tonic, D, to its last D.
    EXPECT_EQ(pressed.front() % 12, 2);
    EXPECT_EQ(pressed.back() % 12, 2);
    EXPECT_TRUE(std::is_sorted(pressed.begin(), pressed.end()));
}

// Save Chart writes every layout of the scale as a PDF in the documents folder and says where.
TEST_F(ScalesViewTest, SaveChartWritesTheScalesLayoutsToTheDocumentsFolder) {
    ASSERT_GT(screen_->layoutCount(), 0);
    const auto folder = hub().platform().paths().documents;
    click("chartButton");
    const std::string said = item("chartMessage")->property("text").toString().toStdString();
    ASSERT_EQ(said.rfind("Chart saved to " + folder.string(), 0), 0u) << said;
    const std::filesystem::path file = said.substr(std::string("Chart saved to ").size());
    EXPECT_EQ(file.extension(), ".pdf");
    EXPECT_NE(file.filename().string().find(hub().scaleType()), std::string::npos);
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_GT(std::filesystem::file_size(file), 1000u);
}

}  // namespace
}  // namespace doveded
