// The virtual guitar window offscreen, standalone, over a hub of its own whose link finds the
// virtual guitar: what the frame model lights is drawn light by light.
#include <gtest/gtest.h>

#include <QBluetoothLocalDevice>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>

#include "app/vguitar/virtual_guitar_screen.h"
#include "fretlight/fret_light.h"
#include "fretlight/le_discovery.h"
#include "fretlight/qt/qt_ble_central.h"
#include "fretlight/virtual_guitar_feed.h"
#include "quick_test_support.h"

namespace doveded {
namespace {

using namespace std::chrono_literals;
using testing::findItem;
using testing::waitUntil;

// A chord by string index 0 (lowest) to 5: muted, 3, 2, open, 1, open (C major).
constexpr int kChord[6] = {-1, 3, 2, 0, 1, 0};

class VirtualGuitarViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        testing::quickApplication();
        testing::takeQtWarnings();
        Paths paths;
        paths.resources = testing::resourcesFolder();
        paths.config = dir_ / "config";
        paths.data = dir_ / "data";
        paths.documents = dir_ / "documents";
        platform_ = std::make_unique<SystemPlatform>(paths, std::make_unique<QtMainQueue>(clock_));
        hub_ = std::make_unique<DovededSharedData>(*platform_);
        feed_ = std::make_unique<VirtualGuitarFeed>(platform_->clock());
        // No platform adapter: only the virtual guitar can answer.
        discovery_ = std::make_unique<LeDiscovery>(*hub_, feed_->centralFactory({}));
        screen_ = std::make_unique<VirtualGuitarScreen>(*hub_, *feed_);
        engine_ = std::make_unique<QQmlEngine>();
    }

    void TearDown() override {
        window_.reset();
        engine_.reset();
        screen_.reset();
        discovery_.reset();
        feed_.reset();
        hub_->stopDisplayLink();
        hub_.reset();
        platform_.reset();
        const QStringList warnings = testing::takeQtWarnings();
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    }

    // Opens the window as the menu command does.
    QQuickWindow* openWindow() {
        EXPECT_TRUE(screen_->open());
        QQmlComponent component(engine_.get(),
                                QUrl(QStringLiteral("qrc:/VirtualGuitarWindow.qml")));
        QObject* made = component.createWithInitialProperties(
            {{QStringLiteral("model"), QVariant::fromValue<QObject*>(screen_.get())}});
        EXPECT_NE(made, nullptr) << component.errorString().toStdString();
        window_.reset(qobject_cast<QQuickWindow*>(made));
        if (!window_) return nullptr;
        window_->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        return window_.get();
    }

    void showChord() {
        FretLight& fl = hub_->fretlight();
        fl.clearData();
        for (int s = 0; s < 6; ++s)
            if (kChord[s] >= 0) fl.setLED(LedAction::On, s, kChord[s]);
        fl.sendCurrentSetting();
    }

    bool drawnLit(int string, int fret) {
        QQuickItem* light =
            findItem(window_.get(), QStringLiteral("light_%1_%2").arg(string).arg(fret));
        return light && light->property("lit").toBool();
    }
    // Every light, in the model and drawn, agrees with the frame model.
    bool drawnMatchesModel() {
        QCoreApplication::processEvents();
        const FretLight& fl = hub_->fretlight();
        for (int s = 0; s < 6; ++s)
            for (int f = 0; f < 22; ++f)
                if (screen_->isLit(s, f) != fl.isLit(s, f) || drawnLit(s, f) != fl.isLit(s, f))
                    return false;
        return true;
    }
    bool connected() {
        return screen_->connected() && hub_->bluetoothStatus() == bluetooth_status::kConnected;
    }

    testing::TempDir dir_;
    SteadyClock clock_;
    std::unique_ptr<SystemPlatform> platform_;
    std::unique_ptr<DovededSharedData> hub_;
    std::unique_ptr<VirtualGuitarFeed> feed_;
    std::unique_ptr<LeDiscovery> discovery_;
    std::unique_ptr<VirtualGuitarScreen> screen_;
    std::unique_ptr<QQmlEngine> engine_;
    std::unique_ptr<QQuickWindow> window_;
};

TEST_F(VirtualGuitarViewTest, OpeningConnectsAndTheWindowDrawsTheChordTheModelLights) {
    QQuickWindow* window = openWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(screen_->open()) << "one window at a time";
    ASSERT_TRUE(waitUntil([&] { return connected(); }));
    // The greeting's "OK" shows first.
    ASSERT_TRUE(waitUntil([&] { return screen_->isLit(0, 21); }));

    showChord();
    ASSERT_TRUE(waitUntil([&] { return drawnMatchesModel(); }));
    EXPECT_TRUE(screen_->isLit(1, 3));
    EXPECT_FALSE(screen_->isLit(0, 0)) << "the muted string stays dark";
    EXPECT_EQ(screen_->litCount(), 5);
    EXPECT_GE(screen_->frameCount(), 4);
    QQuickItem* status = findItem(window, QStringLiteral("vguitarStatus"));
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->property("text").toString(), QStringLiteral("Virtual guitar connected"));
    EXPECT_FALSE(findItem(window, QStringLiteral("vguitarConnect"))->isVisible());
    testing::screenshot(window, "virtual_guitar");

    // Closing switches the virtual guitar off: its link drops, and a new window may open.
    screen_->windowClosed();
    ASSERT_TRUE(
        waitUntil([&] { return hub_->bluetoothStatus() == bluetooth_status::kNotConnected; }));
    EXPECT_FALSE(screen_->connected());
    EXPECT_FALSE(hub_->fretlightEnabled());
    EXPECT_TRUE(screen_->open());
    EXPECT_EQ(screen_->litCount(), 0) << "on again, it is dark until it is sent a picture";
    EXPECT_EQ(screen_->frameCount(), 0);
    ASSERT_TRUE(waitUntil([&] { return connected(); }));
    EXPECT_TRUE(waitUntil([&] { return screen_->isLit(0, 21); })) << "greeted again";
}

// A left-handed player's frames address the lights mirrored; the window shows the chord on the
// same strings all the same, drawn with the nut on the other side.
TEST_F(VirtualGuitarViewTest, LeftHandedFramesAreDrawnOnTheirOwnStrings) {
    hub_->settings().setLeftHandedNess(true);
    QQuickWindow* window = openWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(waitUntil([&] { return connected(); }));
    showChord();
    ASSERT_TRUE(waitUntil([&] { return drawnMatchesModel(); }));
    EXPECT_TRUE(screen_->isLit(1, 3));
    EXPECT_TRUE(feed_->guitar().isLit(4, 3)) << "on the wire, string 1 is row 4";
    EXPECT_TRUE(screen_->leftHanded());
    // Fret 0 lies to the right of fret 5 on the screen.
    const auto sceneX = [&](int fret) {
        QQuickItem* light = findItem(window, QStringLiteral("light_3_%1").arg(fret));
        return light->mapToScene(QPointF(light->width() / 2, 0)).x();
    };
    EXPECT_GT(sceneX(0), sceneX(5));
    testing::screenshot(window, "virtual_guitar_left_handed");
}

// A stream of frames at the link's full rate makes few view updates.
TEST_F(VirtualGuitarViewTest, AFastStreamIsShownAtAThrottledRate) {
    ASSERT_NE(openWindow(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return connected(); }));
    testing::spin(200ms);
    QSignalSpy updates(screen_.get(), &VirtualGuitarScreen::lightsChanged);
    const std::uint64_t framesBefore = feed_->framesReceived();
    FretLight& fl = hub_->fretlight();
    const auto start = std::chrono::steady_clock::now();
    int step = 0;
    // One light walking along string 2, a new picture every display tick for a second.
    while (std::chrono::steady_clock::now() - start < 1s) {
        fl.clearData();
        fl.setLED(LedAction::On, 2, step % 22);
        fl.sendCurrentSetting();
        ++step;
        testing::spin(15ms);
    }
    fl.clearData();
    fl.setLED(LedAction::On, 2, 7);
    fl.sendCurrentSetting();
    ASSERT_TRUE(waitUntil([&] { return screen_->isLit(2, 7) && screen_->litCount() == 1; }));
    const auto elapsedMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::steady_clock::now() - start)
                               .count();
    const auto frames = static_cast<qsizetype>(feed_->framesReceived() - framesBefore);
    EXPECT_LE(updates.count(), elapsedMs / VirtualGuitarScreen::kRefreshMs + 3)
        << "updates are throttled, not one per frame";
    EXPECT_GT(frames, updates.count() + 10) << "frames were coalesced";
    EXPECT_GE(updates.count(), 5) << "but the view still moves";
}

// With a real guitar in range the link takes it, and the window shows what it is sent.
TEST_F(VirtualGuitarViewTest, ARealGuitarIsPreferredAndItsPictureShown) {
    SimulatedBleEnvironment adapter(platform_->clock());
    auto realGuitar = std::make_shared<SimulatedGuitar>();
    adapter.addDevice(realGuitar);
    discovery_ =
        std::make_unique<LeDiscovery>(*hub_, feed_->centralFactory(adapter.centralFactory()));
    QQuickWindow* window = openWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(waitUntil([&] {
        return hub_->bluetoothStatus() == bluetooth_status::kConnected && screen_->mirroring();
    }));
    EXPECT_TRUE(adapter.isConnected(*realGuitar));
    EXPECT_FALSE(screen_->connected());
    showChord();
    ASSERT_TRUE(waitUntil([&] { return drawnMatchesModel(); }));
    EXPECT_TRUE(realGuitar->isLit(1, 3));
    EXPECT_EQ(findItem(window, QStringLiteral("vguitarStatus"))->property("text").toString(),
              QStringLiteral("Showing the connected Fretlight guitar"));
    screen_->windowClosed();
    discovery_.reset();  // before the adapter it was made with
}

// Over the platform's own central, as the program runs, on a machine without Bluetooth.
TEST_F(VirtualGuitarViewTest, WithoutBluetoothThePlatformCentralStillLetsTheVirtualGuitarAnswer) {
    if (!QBluetoothLocalDevice::allDevices().isEmpty())
        GTEST_SKIP() << "this machine has a Bluetooth adapter";
    discovery_ = std::make_unique<LeDiscovery>(*hub_, feed_->centralFactory(qtBleCentralFactory()));
    ASSERT_NE(openWindow(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return connected(); }));
    showChord();
    EXPECT_TRUE(waitUntil([&] { return drawnMatchesModel(); }));
    screen_->windowClosed();
    EXPECT_TRUE(
        waitUntil([&] { return hub_->bluetoothStatus() == bluetooth_status::kNotConnected; }));
    // QtBluetooth says that BlueZ is missing: that is the machine, not the program.
    QStringList others;
    for (const QString& w : testing::takeQtWarnings())
        if (!w.contains(QStringLiteral("Bluez"))) others.append(w);
    EXPECT_TRUE(others.isEmpty()) << others.join('\n').toStdString();
}

TEST_F(VirtualGuitarViewTest, ALinkSwitchedOffOffersToConnectAgain) {
    QQuickWindow* window = openWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(waitUntil([&] { return connected(); }));
    // The Bluetooth button switches the link off: the guitar stays connected, frames stop.
    hub_->setFretlightEnabled(false);
    QQuickItem* connectButton = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        connectButton = findItem(window, QStringLiteral("vguitarConnect"));
        return connectButton && connectButton->isVisible();
    }));
    EXPECT_EQ(findItem(window, QStringLiteral("vguitarStatus"))->property("text").toString(),
              QStringLiteral("Not Connected."));
    EXPECT_FALSE(screen_->connected());
    testing::click(window, connectButton);
    ASSERT_TRUE(waitUntil([&] { return hub_->bluetoothStatus() == bluetooth_status::kConnected; }));
    EXPECT_FALSE(connectButton->isVisible());
    EXPECT_TRUE(screen_->connected());
}

}  // namespace
}  // namespace doveded
