/*
 * Tests the Qt Bluetooth LE central on machines that have no adapter, and skips itself where one
 * exists. pump() alternates Qt's event loop with the test platform's main queue until a condition
 * holds or a real-time limit passes. Both tests check that the central reports Unsupported, that
 * LeDiscovery then ends the link as not connected, and that frames are never queued.
 */
#include "fretlight/qt/qt_ble_central.h"

#include <gtest/gtest.h>

#include <QBluetoothLocalDevice>
#include <QCoreApplication>
#include <chrono>

#include "fretlight/le_discovery.h"
#include "fretlight_test_support.h"
#include "support/test_support.h"

namespace doveded {
namespace {

// One QCoreApplication is made for the whole process. Its argc and argv are static because Qt
// keeps referring to them for the application's lifetime.
QCoreApplication& qtApp() {
    static int argc = 1;
    static char name[] = "fretlight_qt_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// Records only the state callbacks. Every other delegate event is ignored.
struct Recorder final : BleCentralDelegate {
    std::vector<CentralState> states;
    void centralManagerDidUpdateState(CentralState s) override { states.push_back(s); }
    void didDiscoverPeripheral(const std::shared_ptr<BlePeripheral>&, const AdvertisementData&,
                               int) override {}
    void didConnectPeripheral(const std::shared_ptr<BlePeripheral>&) override {}
    void didFailToConnectPeripheral(const std::shared_ptr<BlePeripheral>&,
                                    const BleError&) override {}
    void didDisconnectPeripheral(const std::shared_ptr<BlePeripheral>&,
                                 const std::optional<BleError>&) override {}
};

// Runs Qt's events and the test platform's main queue until done() or a real-time limit.
template <typename Done>
bool pump(testing::GuitarRig& rig, Done done, double seconds = 10.0) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        // Each round gives Qt up to 20 ms of events, then runs whatever the central posted to the
        // main queue.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        rig.platform.manualQueue().drain();
        if (done()) return true;
    }
    return false;
}

struct QtBleTest : ::testing::Test {
    void SetUp() override {
        qtApp();
        // Only the no-adapter path can be checked here, so a machine with any local Bluetooth
        // device skips the test.
        if (!QBluetoothLocalDevice::allDevices().isEmpty())
            GTEST_SKIP() << "this machine has a Bluetooth adapter; the no-adapter path is moot";
    }
    testing::GuitarRig rig;
    testing::LogCapture log;
};

TEST_F(QtBleTest, WithoutAnAdapterTheCentralSaysSoAndDoesNothing) {
    Recorder recorder;
    auto central = qtBleCentralFactory()(recorder, rig.platform.mainQueue());
    ASSERT_TRUE(pump(rig, [&] { return !recorder.states.empty(); }));
    EXPECT_EQ(recorder.states.front(), CentralState::Unsupported);
    EXPECT_EQ(central->state(), CentralState::Unsupported);
    // In the Unsupported state, scan and stop requests do nothing.
    central->scanForPeripherals({});  // ignored, as the state is not powered on
    central->stopScan();
    central.reset();  // nothing left to call back
    // After the central is destroyed, 0.2 s of pumping must bring no further state callback.
    pump(
        rig, [] { return false; }, 0.2);
    EXPECT_EQ(recorder.states.size(), 1u);
}

TEST_F(QtBleTest, WithoutAnAdapterTheLinkEndsNotConnectedAndFramesStayHome) {
    LeDiscovery discovery(rig.hub, qtBleCentralFactory());
    rig.hub.setFretlightEnabled(true);
    // LeDiscovery turns the flag off once the central reports it cannot work.
    ASSERT_TRUE(pump(rig, [&] { return !rig.hub.fretlightEnabled(); }));
    EXPECT_EQ(rig.hub.bluetoothStatus(), bluetooth_status::kNotConnected);
    EXPECT_FALSE(discovery.hasCentralManager());
    EXPECT_TRUE(log.contains("Bluetooth LE is not available"));

    rig.fretlight.showText("OK");
    rig.fretlight.sendCurrentSetting();
    rig.tick(10);
    // With the flag off, sending the drawn text queues nothing.
    EXPECT_EQ(rig.fretlight.queuedFrameCount(), 0u);
}

}  // namespace
}  // namespace doveded
