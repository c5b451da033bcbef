// A new user on the Jam screen, offscreen: its QML view over the program's screen model,
// presenter, fretboard and song sampler graph on a temporary hub. The user opens every built-in
// song from the browser, plays it on through ten seconds of music while switching through the
// four display modes, switches a track off, and meets the alert for a damaged file. Every step
// is checked for Qt warnings and saved as a screenshot.
#include <QtQml/qqmlextensionplugin.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>

#include "app/quick_test_support.h"
#include "screens/jam/jam_screen.h"
#include "screens/jam/rozazidevi_view_controller.h"
#include "sound/audio_manager.h"
#include "store/doveded_shared_data.h"

// Registers the statically linked fretboard plugin, so the QML engine can resolve that module when
// JamView.qml is loaded.
Q_IMPORT_QML_PLUGIN(Doveded_FretboardPlugin)

namespace doveded {
namespace {

using namespace std::chrono_literals;
using testing::findItem;
using testing::waitUntil;

// Fixture that builds the harness with the program's screens and switches its root to the Jam
// controller. It loads JamView.qml bound to the Jam screen model and shows it in a 1240×820
// window, while counting note-on messages from the audio manager.
class JamViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        testing::quickApplication();
        // Drops warnings raised before this test, so every later take sees only warnings this test
        // caused.
        testing::takeQtWarnings();
        harness_ = std::make_unique<testing::AppHarness>(nullptr, std::vector<std::string>{},
                                                         /*programScreens=*/true);
        auto& hub = harness_->hub();
        // The instrument is set both in settings and on the hub, and MIDI mode is turned off,
        // before the Jam screen is shown.
        hub.settings().setCurrentInstrument("Electric Guitar");
        hub.setCurrentInstrument("Electric Guitar");
        hub.settings().setMidiMode(false);
        harness_->frame().root().changeRootViewControllerTo(RozazideviViewController::kIdentifier);
        // qobject_cast gives null if the registered model is not a JamScreen, and the assertion
        // stops the test there.
        screen_ = qobject_cast<JamScreen*>(
            harness_->screens().viewModel(RozazideviViewController::kIdentifier));
        ASSERT_NE(screen_, nullptr) << "the Jam screen is registered";
        ASSERT_NE(screen_->jamController(), nullptr);
        QQmlComponent component(
            &harness_->engine(),
            QUrl(QStringLiteral("qrc:/qt/qml/Doveded/Screens/Jam/JamView.qml")));
        ASSERT_FALSE(component.isError()) << component.errorString().toStdString();
        // Passing the model as an initial property sets it before the component completes, so the
        // view's bindings never see a null model. view_ owns the created item.
        view_.reset(qobject_cast<QQuickItem*>(component.createWithInitialProperties(
            {{QStringLiteral("model"), QVariant::fromValue<QObject*>(screen_)}})));
        ASSERT_NE(view_, nullptr) << component.errorString().toStdString();
        window_ = std::make_unique<QQuickWindow>();
        window_->resize(1240, 820);
        view_->setParentItem(window_->contentItem());
        // Reparenting into the content item leaves the item's size as it was, so it is sized to
        // fill the window.
        view_->setSize(QSizeF(1240, 820));
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        // 144 is the MIDI note-on status for the first channel, and only that status is counted.
        // The counter is atomic, so it stays well defined even if the observer runs on another
        // thread.
        presenter().audioManager().setNoteObserver(
            [this](std::uint8_t status, std::uint8_t, std::uint8_t, std::int32_t) {
                if (status == 144) ++notesStarted_;
            });
    }
    // Teardown destroys the view, then the window, then the harness. Warnings still untaken at the
    // end, teardown's own included, fail the test.
    void TearDown() override {
        view_.reset();
        window_.reset();
        harness_.reset();
        const QStringList warnings = testing::takeQtWarnings();
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    }

    RozazideviViewController& presenter() { return *screen_->jamController(); }
    QQuickItem* item(const std::string& name) {
        return findItem(window_.get(), QString::fromStdString(name));
    }
    // The popups hang off the view's object tree.
    QQuickItem* popupItem(const char* popup, const std::string& name) {
        QObject* p = view_->findChild<QObject*>(QString::fromLatin1(popup));
        auto* content = p ? qvariant_cast<QQuickItem*>(p->property("contentItem")) : nullptr;
        // A std::function is needed here so the lambda can call itself.
        std::function<QQuickItem*(QQuickItem*)> find = [&](QQuickItem* at) -> QQuickItem* {
            if (at->objectName() == QString::fromStdString(name)) return at;
            for (auto* child : at->childItems())
                if (auto* found = find(child)) return found;
            return nullptr;
        };
        return content ? find(content) : nullptr;
    }
    // An ASSERT inside this helper ends only the helper, not the calling test, so the test carries
    // on after a missing or disabled item and fails at its next check.
    void click(QQuickItem* i, const std::string& name) {
        ASSERT_NE(i, nullptr) << name;
        ASSERT_TRUE(i->isEnabled()) << name;
        testing::click(window_.get(), i);
    }
    void click(const std::string& name) { click(item(name), name); }
    // A popup that cannot be found counts as hidden.
    bool shown(const char* popup) {
        auto* p = view_->findChild<QObject*>(QString::fromLatin1(popup));
        return p && p->property("visible").toBool();
    }
    // Waits 200 ms for the UI to settle, reports warnings raised since the last take under this
    // step's name, and saves a screenshot prefixed "jam_".
    void step(const std::string& name) {
        testing::spin(200ms);
        const QStringList warnings = testing::takeQtWarnings();
        EXPECT_TRUE(warnings.isEmpty()) << name << ": " << warnings.join('\n').toStdString();
        testing::screenshot(window_.get(), "jam_" + name);
    }

    std::unique_ptr<testing::AppHarness> harness_;
    JamScreen* screen_ = nullptr;
    std::unique_ptr<QQuickWindow> window_;
    std::unique_ptr<QQuickItem> view_;
    std::atomic<int> notesStarted_{0};
};

// Play with no song opens the browser. Each of the nine built-in songs is then picked, opened,
// played and fast-forwarded through the four modes, and finally stopped.
TEST_F(JamViewTest, EveryBuiltInSongPlaysThroughTenSecondsInEveryDisplayMode) {
    step("00_empty");
    EXPECT_FALSE(item("jamPlayButton") == nullptr);
    // Play with no song opens the browser.
    click("jamPlayButton");
    ASSERT_TRUE(waitUntil([&] { return shown("songBrowser"); }));
    testing::spin(250ms);
    const int songs = screen_->builtInSongs()->rowCount();
    ASSERT_EQ(songs, 9);
    for (int song = 0; song < songs; ++song) {
        // The first pass reuses the browser that Play opened; later passes reopen it from the
        // Songs button.
        if (song > 0) {
            click("jamSongsButton");
            ASSERT_TRUE(waitUntil([&] { return shown("songBrowser"); }));
            testing::spin(250ms);
        }
        // Rows are named by two indices: the first stays at 0 and the second walks the songs.
        const std::string row = "songRow_0_" + std::to_string(song);
        click(popupItem("songBrowser", row), row);
        ASSERT_TRUE(waitUntil([&] { return screen_->canOpen(); })) << row;
        EXPECT_THAT(screen_->previewTempo().toStdString(), ::testing::EndsWith(" bpm"));
        if (song == 0) step("01_browser");
        click(popupItem("songBrowser", "browserOk"), "browserOk");
        ASSERT_TRUE(waitUntil([&] { return !shown("songBrowser") && screen_->hasSong(); }));
        const std::string name = presenter().currentTrackName();
        SCOPED_TRACE(name);
        EXPECT_FALSE(screen_->keyText().isEmpty());

        // The note count taken before Play means only this song's notes satisfy the check below.
        const int before = notesStarted_.load();
        click("jamPlayButton");
        ASSERT_TRUE(waitUntil([&] { return screen_->playing(); }));
        // Four display modes, a measure on in each, then on to ten seconds of the song.
        for (int mode = 0; mode < 4; ++mode) {
            click("modeButton_" + std::to_string(mode));
            EXPECT_EQ(screen_->displayMode(), mode);
            testing::spin(150ms);
            click("jamFastForwardButton");
            // Song 0 is captured in every mode, and each other song only in mode song % 4 (song 5
            // in mode 1), giving 4 + 8 = 12 shots.
            if (song == 0 || mode == (song % 4)) {
                std::string file = name;
                std::replace(file.begin(), file.end(), ' ', '_');
                step("song_" + file + "_mode_" + std::to_string(mode));
            }
        }
        // Stops early if playback ends, in which case the measure check below fails instead.
        while (screen_->playing() && presenter().currentMeasure() < 5)
            click("jamFastForwardButton");
        testing::spin(300ms);
        EXPECT_GE(presenter().currentMeasure(), 5) << "ten seconds and more of the song";
        EXPECT_GT(notesStarted_.load(), before) << "the song sounded";
        click("jamStopButton");
        ASSERT_TRUE(waitUntil([&] { return !screen_->playing(); }));
    }
}

// Opens built-in song 7, starts it and turns off its first track from the track list; playback
// must continue. A damaged file is then handed in as if picked, and the error alert appears. After
// the alert is dismissed, the earlier song plays again.
TEST_F(JamViewTest, TracksSwitchOffAndADamagedFileGivesTheAlert) {
    click("jamSongsButton");
    ASSERT_TRUE(waitUntil([&] { return shown("songBrowser"); }));
    testing::spin(250ms);
    click(popupItem("songBrowser", "songRow_0_7"), "songRow_0_7");
    click(popupItem("songBrowser", "browserOk"), "browserOk");
    ASSERT_TRUE(waitUntil([&] { return screen_->hasSong(); }));
    // Play is pressed without waiting; that it is playing is only checked after the track toggle.
    click("jamPlayButton");
    click("jamTracksButton");
    ASSERT_TRUE(waitUntil([&] { return shown("trackList"); }));
    testing::spin(250ms);
    ASSERT_GT(screen_->tracks()->rowCount(), 0);
    // Clicking a track's row switches that track off.
    click(popupItem("trackList", "trackRow_0"), "trackRow_0");
    EXPECT_FALSE(presenter().trackEnabled(0));
    EXPECT_TRUE(screen_->playing()) << "the song plays on";
    step("10_tracks");
    click(popupItem("trackList", "trackListOk"), "trackListOk");
    ASSERT_TRUE(waitUntil([&] { return !shown("trackList"); }));

    // A damaged file, as the file dialog hands it over.
    const auto bad = harness_->hub().platform().paths().documents / "broken.mid";
    // The documents folder may not exist yet in the temporary hub.
    std::filesystem::create_directories(bad.parent_path());
    std::ofstream(bad, std::ios::binary) << "MThd\0\0\0\6broken";
    // Hands the file URL straight to the screen, bypassing the file dialog itself.
    screen_->filePicked(QUrl::fromLocalFile(QString::fromStdString(bad.string())));
    ASSERT_TRUE(waitUntil([&] { return shown("jamAlert"); }));
    testing::spin(250ms);
    EXPECT_EQ(screen_->alertTitle(), "Error");
    EXPECT_EQ(screen_->alertMessage(), "Unable to open MIDI file.");
    step("11_alert");
    // Dismissing the alert must hide it before Play is pressed again.
    click(popupItem("jamAlert", "alertAction"), "alertAction");
    ASSERT_TRUE(waitUntil([&] { return !shown("jamAlert"); }));
    // The song that was there plays again.
    click("jamPlayButton");
    EXPECT_TRUE(waitUntil([&] { return screen_->playing(); }));
    step("12_after_alert");
}

}  // namespace
}  // namespace doveded
