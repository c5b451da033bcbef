/*
 * Tests the whole Bluetooth LE link on virtual time: LeDiscovery scans and connects through a
 * SimulatedBleEnvironment, the service paces frame writes, and the hub reports its status. The
 * fixture records each distinct status in the order it is posted, and connect() asserts kConnected
 * after one simulated second. The tests check matching by local name, handling of impostor
 * devices, write pacing and failures, disconnection, missing or powered-off adapters, and
 * restarting a search that was given up.
 */
#include <gtest/gtest.h>

#include "fretlight/bluetooth_fretlight_service.h"
#include "fretlight/le_discovery.h"
#include "fretlight/simulated_guitar.h"
#include "fretlight_test_support.h"
#include "platform/notification_names.h"
#include "support/test_support.h"

namespace doveded {
namespace {

using namespace bluetooth_status;

// The whole link on virtual time: hub, frame model, discovery and a simulated guitar in range.
struct LinkTest : ::testing::Test {
    testing::GuitarRig rig;
    DovededSharedData& hub = rig.hub;
    FretLight& fl = rig.fretlight;
    SimulatedBleEnvironment air{rig.platform.clock()};
    // Discovery is made for the fixture's hub and takes its centrals from the simulated air. One
    // test replaces it with a factory that makes none.
    std::unique_ptr<LeDiscovery> discovery =
        std::make_unique<LeDiscovery>(hub, air.centralFactory());
    std::shared_ptr<SimulatedGuitar> guitar = std::make_shared<SimulatedGuitar>();
    std::vector<std::string> statuses;
    testing::LogCapture log;

    LinkTest() {
        rig.platform.notifications().addObserver(this, kUpdateBluetoothStatus,
                                                 [this](const Notification& n) {
                                                     auto s = std::any_cast<std::string>(n.object);
                                                     if (statuses.empty() || statuses.back() != s)
                                                         statuses.push_back(s);
                                                 });
    }
    // The observer is removed so that no later notification calls back into a destroyed fixture.
    ~LinkTest() override { rig.platform.notifications().removeObserver(this); }

    void run(double seconds = 1.0) { rig.platform.advance(seconds); }
    void connect() {
        air.addDevice(guitar);
        hub.setFretlightEnabled(true);
        run();
        ASSERT_EQ(hub.bluetoothStatus(), kConnected);
    }
};

TEST_F(LinkTest, FindsConnectsAndGreetsTheGuitar) {
    air.addDevice(guitar);
    hub.setFretlightEnabled(true);
    EXPECT_EQ(hub.bluetoothStatus(), kStarting);
    run();
    // The scan stops once the guitar is connected, and the hub's service is the one discovery
    // made.
    EXPECT_EQ(statuses, (std::vector<std::string>{kStarting, kFoundService, kConnected}));
    EXPECT_TRUE(hub.fretlightEnabled());
    EXPECT_TRUE(air.isConnected(*guitar));
    EXPECT_EQ(hub.leFretlightService(), discovery->service());
    EXPECT_FALSE(air.anyScanning());

    // The greeting: "OK", banks 1, 2, 3, at least 15 ms apart.
    const auto frames = guitar->receivedFrames();
    ASSERT_EQ(frames.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(frames[i].bytes, greetingFrames()[i]->bytes());
        if (i > 0) {
            // Greeting frames arrive exactly 15 ms apart, the minimum spacing between writes.
            EXPECT_NEAR(frames[i].time - frames[i - 1].time, 0.015, 1e-9);
        }
    }
    testing::GuitarRig oracle;
    oracle.fretlight.showText("OK");
    EXPECT_EQ(guitar->banks(), oracle.frames());
}

TEST_F(LinkTest, PicturesReachTheGuitarOnDisplayTicks) {
    connect();
    fl.clearData();
    fl.setLED(LedAction::On, 0, 0);
    fl.setLED(LedAction::On, 4, 12);
    fl.sendCurrentSetting();
    // 0.1 s is six display ticks, enough for both banks of the drawing to leave.
    run(0.1);
    EXPECT_TRUE(guitar->isLit(0, 0));
    EXPECT_TRUE(guitar->isLit(4, 12));
    EXPECT_FALSE(guitar->isLit(0, 21));  // the greeting is gone
    EXPECT_EQ(guitar->refusedWrites(), 0u);
}

TEST_F(LinkTest, WritesArePacedFifteenMillisecondsByRequestTime) {
    connect();
    auto service = discovery->service();
    guitar->clearReceived();
    // A second of running lets the greeting drain and puts the last write far back, so pacing
    // starts afresh at t0.
    run(1.0);
    const double t0 = rig.platform.clock().now();
    // Writes go straight to the service, bypassing the frame queue and display ticks.
    service->writeFretLightData(fl.frame(0));
    run(0.005);
    service->writeFretLightData(fl.frame(1));  // 5 ms after: waits 10 ms more
    run(0.015 + 0.020);
    const double t2 = rig.platform.clock().now();
    service->writeFretLightData(fl.frame(2));  // 20 ms after the last: at once
    run(0.1);
    const auto frames = guitar->receivedFrames();
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_DOUBLE_EQ(frames[0].time, t0);
    EXPECT_NEAR(frames[1].time, t0 + 0.015, 1e-9);
    EXPECT_DOUBLE_EQ(frames[2].time, t2);
    // timeofLast() reports when the latest frame was actually sent.
    EXPECT_NEAR(service->timeofLast(), t2, 1e-9);
}

TEST_F(LinkTest, WritesThatRunLateStillReachTheGuitarFifteenMillisecondsApart) {
    connect();
    auto service = discovery->service();
    guitar->clearReceived();
    run(1.0);
    const double t0 = rig.platform.clock().now();
    service->writeFretLightData(fl.frame(0));  // at once
    service->writeFretLightData(fl.frame(1));  // slot t0 + 15 ms
    service->writeFretLightData(fl.frame(2));  // slot t0 + 30 ms
    // The queue wakes 40 ms late: both waiting writes are overdue together.
    rig.platform.manualClock().advance(0.040);
    run(0.1);
    const auto frames = guitar->receivedFrames();
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_DOUBLE_EQ(frames[0].time, t0);
    for (std::size_t i = 1; i < frames.size(); ++i)
        EXPECT_GE(frames[i].time - frames[i - 1].time, 0.015 - 1e-9) << "frame " << i;
}

TEST_F(LinkTest, TurningTheSettingOffStopsFramesButKeepsTheLink) {
    connect();
    hub.setFretlightEnabled(false);
    // Turning the flag off reports kNotConnected at once, but the connection itself stays up.
    EXPECT_EQ(hub.bluetoothStatus(), kNotConnected);
    const auto before = guitar->frameCount();
    fl.setLED(LedAction::On, 2, 2);
    fl.sendCurrentSetting();
    run(0.5);
    EXPECT_EQ(guitar->frameCount(), before);
    EXPECT_TRUE(air.isConnected(*guitar));

    // On again: the guitar is still there, so frames flow at once and the status says so.
    hub.setFretlightEnabled(true);
    run(0.2);
    EXPECT_EQ(hub.bluetoothStatus(), kConnected);
    // Turning the flag back on reuses the central that is still connected rather than making a
    // second one.
    EXPECT_EQ(air.centralsCreated(), 1u);
    fl.setLED(LedAction::On, 3, 3);
    fl.sendCurrentSetting();
    run(0.1);
    EXPECT_TRUE(guitar->isLit(3, 3));
}

TEST_F(LinkTest, ALostGuitarMidScrollEndsTheLinkAndTheNextRequestStartsAfresh) {
    connect();
    fl.animateText("HELLO", 100);
    run(0.35);
    const auto sent = guitar->frameCount();
    EXPECT_GT(sent, 3u);

    // The guitar leaves range in the middle of the scroll.
    air.removeDevice(guitar);
    run(0.05);
    EXPECT_EQ(hub.bluetoothStatus(), kNotConnected);
    // The disconnection turns the flag off and drops the service, the central and the list of
    // found peripherals.
    EXPECT_FALSE(hub.fretlightEnabled());
    EXPECT_EQ(hub.leFretlightService(), nullptr);
    EXPECT_FALSE(discovery->hasCentralManager());
    EXPECT_TRUE(discovery->foundPeripherals().empty());
    EXPECT_TRUE(log.contains("Peripheral disconnected after"));
    run(1.0);  // the scroll goes on, nothing is written
    EXPECT_TRUE(fl.isScrolling());
    EXPECT_EQ(guitar->frameCount(), sent);

    air.addDevice(guitar);
    hub.setFretlightEnabled(true);
    run();
    // The next request makes a new central and connects again, and the scroll, still running,
    // reaches the guitar.
    EXPECT_EQ(air.centralsCreated(), 2u);
    EXPECT_EQ(hub.bluetoothStatus(), kConnected);
    EXPECT_GT(guitar->frameCount(), sent);
}

TEST(LinkNames, AGuitarIsKnownByEitherNameAnywhereInItsLocalName) {
    struct Case {
        std::optional<std::string> name;
        bool matches;
    };
    // A name matches if it contains "Fretlight Guitar" or "IVT DATA" anywhere, case-sensitively. A
    // partial name, an empty name or no name does not match.
    const Case cases[] = {{"Fretlight Guitar", true},
                          {"My Fretlight Guitar 2", true},
                          {"IVT DATA", true},
                          {"xIVT DATAx", true},
                          {"Fretlight", false},
                          {"fretlight guitar", false},
                          {"", false},
                          {std::nullopt, false}};
    for (const auto& c : cases)
        EXPECT_EQ(isFretlightName(c.name), c.matches) << c.name.value_or("(none)");
}

TEST_F(LinkTest, DevicesWithoutTheNameAreNotConnected) {
    air.addDevice(std::make_shared<SimulatedGuitar>(SimulatedGuitar::Profile{std::nullopt}));
    air.addDevice(std::make_shared<SimulatedGuitar>(SimulatedGuitar::Profile{"Headphones"}));
    hub.setFretlightEnabled(true);
    run();
    // Neither device is tried, so the status stays kStarting and the scan goes on.
    EXPECT_EQ(air.connectionAttempts(), 0u);
    EXPECT_EQ(hub.bluetoothStatus(), kStarting);
    EXPECT_TRUE(air.anyScanning());
}

TEST_F(LinkTest, ADeviceWithTheNameButNoGuitarServiceIsLetGo) {
    struct Case {
        bool hasService, hasCharacteristic;
        std::vector<std::string> statuses;
        const char* logged;
    };
    // With no service the link fails before kFoundService. With the service but not its
    // characteristic it fails after. Either way the device is released and the flag turns off.
    const Case cases[] = {
        {false, true, {kStarting, kNotConnected}, "offers no Fretlight service"},
        {true, false, {kStarting, kFoundService, kNotConnected}, "not its characteristic"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.logged);
        auto impostor = std::make_shared<SimulatedGuitar>(
            SimulatedGuitar::Profile{"Fretlight Guitar", c.hasService, c.hasCharacteristic});
        statuses.clear();
        air.addDevice(impostor);
        hub.setFretlightEnabled(true);
        run();
        EXPECT_EQ(statuses, c.statuses);
        EXPECT_FALSE(air.isConnected(*impostor));
        EXPECT_FALSE(hub.fretlightEnabled());
        EXPECT_EQ(hub.leFretlightService(), nullptr);
        EXPECT_EQ(impostor->frameCount(), 0u);
        EXPECT_TRUE(log.contains(c.logged));
        // Each impostor is removed so that the next case meets only its own device.
        air.removeDevice(impostor);
    }
}

TEST_F(LinkTest, FailingWritesAreLoggedOnceAndTheLinkCarriesOn) {
    connect();
    // Flushes the banks drawn before the guitar came, so that only the toggles below meet the
    // failing writes.
    fl.sendCurrentSetting();  // what was drawn before the guitar came
    run(0.1);
    guitar->setFailWrites(true);
    for (int i = 0; i < 5; ++i) {
        fl.setLED(LedAction::Toggle, 0, 0);
        fl.sendCurrentSetting();
        // 0.05 s is three display ticks, enough for the one dirty bank of each toggle to be
        // written.
        run(0.05);
    }
    auto service = discovery->service();
    // Each of the five failed writes is counted, but only one log line is written, and the status
    // stays kConnected.
    EXPECT_EQ(service->writeFailures(), 5u);
    int lines = 0;
    for (const auto& l : log.lines()) lines += l.find("Failed to write frame") != std::string::npos;
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(hub.bluetoothStatus(), kConnected);

    guitar->setFailWrites(false);
    fl.setLED(LedAction::On, 5, 5);
    fl.sendCurrentSetting();
    run(0.05);
    EXPECT_TRUE(guitar->isLit(5, 5));
}

TEST_F(LinkTest, ASearchGivenUpBeforeAnyGuitarWasFoundCanBeStartedAgain) {
    hub.setFretlightEnabled(true);  // nothing in range
    run();
    EXPECT_EQ(hub.bluetoothStatus(), kStarting);
    // Turning the flag off while still searching stops the scan, and turning it on again starts a
    // new search.
    hub.setFretlightEnabled(false);  // the user gives up
    run();
    EXPECT_FALSE(air.anyScanning());

    air.addDevice(guitar);
    hub.setFretlightEnabled(true);
    EXPECT_EQ(hub.bluetoothStatus(), kStarting);
    run();
    EXPECT_EQ(hub.bluetoothStatus(), kConnected);
    EXPECT_TRUE(air.isConnected(*guitar));
}

TEST_F(LinkTest, AGuitarThatVanishesBeforeTheConnectionIsFoundWhenItComesBack) {
    air.addDevice(guitar);
    hub.setFretlightEnabled(true);
    // Running just past the advertisement latency lets the guitar be seen and a connection started
    // but not finished.
    run(air.latency().advertisement + 0.01);  // seen, the connection under way
    EXPECT_EQ(air.connectionAttempts(), 1u);
    air.removeDevice(guitar);
    run();
    // The failed attempt is logged, and the status falls back to kStarting while the scan
    // continues.
    EXPECT_EQ(hub.bluetoothStatus(), kStarting);
    EXPECT_TRUE(log.contains("Attempted connection to peripheral Fretlight Guitar failed"));
    EXPECT_TRUE(air.anyScanning());  // still looking

    air.addDevice(guitar);
    run();
    EXPECT_EQ(hub.bluetoothStatus(), kConnected);
}

TEST_F(LinkTest, WithoutBluetoothTheStatusReturnsToNotConnected) {
    for (const auto& [state, why] :
         {std::pair{CentralState::Unsupported, bluetooth_problem::kNoAdapter},
          std::pair{CentralState::Unauthorized, bluetooth_problem::kNotPermitted}}) {
        // Each adapter state ends the search with its own problem text, the flag off and no
        // central left alive.
        air.setAdapterState(state);
        air.addDevice(guitar);
        hub.setFretlightEnabled(true);
        run();
        EXPECT_EQ(hub.bluetoothStatus(), kNotConnected);
        EXPECT_EQ(hub.bluetoothProblem(), why) << "the user is told why";
        EXPECT_FALSE(hub.fretlightEnabled());
        EXPECT_FALSE(discovery->hasCentralManager());
        EXPECT_EQ(air.liveCentrals(), 0u);
    }
    // A build with no Bluetooth at all behaves the same, and the frame model runs on.
    discovery = std::make_unique<LeDiscovery>(hub, BleCentralFactory{});
    hub.setFretlightEnabled(true);
    run();
    EXPECT_EQ(hub.bluetoothStatus(), kNotConnected);
    EXPECT_EQ(hub.bluetoothProblem(), bluetooth_problem::kNoSupport);
    fl.showText("OK");
    fl.sendCurrentSetting();
    run();
    EXPECT_EQ(fl.queuedFrameCount(), 0u);
}

TEST_F(LinkTest, PowerCyclingClearsTheDevicesAndTellsTheDelegate) {
    int poweredOff = 0;
    discovery->setDiscoveryStatePoweredOff([&] { ++poweredOff; });
    air.setAdapterState(CentralState::PoweredOff);
    hub.setFretlightEnabled(true);
    run();
    // The first state reported is not a change, so the powered-off callback waits for a later
    // transition.
    EXPECT_EQ(poweredOff, 0);  // the first state seen is not a change
    EXPECT_EQ(hub.bluetoothStatus(), kStarting);
    EXPECT_EQ(hub.bluetoothProblem(), bluetooth_problem::kPoweredOff);

    air.addDevice(guitar);
    air.setAdapterState(CentralState::PoweredOn);
    run();
    EXPECT_EQ(hub.bluetoothStatus(), kConnected);
    // Once the adapter is on, the problem text is empty.
    EXPECT_EQ(hub.bluetoothProblem(), "") << "switched on, nothing stands in the way";

    // Powering off after a connection calls the delegate once and empties both the found and the
    // connected lists.
    air.setAdapterState(CentralState::PoweredOff);
    run();
    EXPECT_EQ(poweredOff, 1);
    EXPECT_TRUE(discovery->foundPeripherals().empty());
    EXPECT_TRUE(discovery->connectedServices().empty());
}

TEST(LinkService, WritesBeforeTheCharacteristicIsKnownAreDroppedWithADiagnostic) {
    testing::GuitarRig rig;
    testing::LogCapture log;
    // The service is made with no characteristic. Each write returns 0, logs the frame in frameHex
    // form, or "(none)" for a null frame, and is dropped.
    auto service = BluetoothFretlightService::create(rig.hub, nullptr);
    EXPECT_EQ(service->writeFretLightData(rig.fretlight.frame(0)), 0);
    EXPECT_EQ(service->writeFretLightData(nullptr), 0);
    EXPECT_TRUE(log.contains("Failed to write Data.....'00 00 00 00 00 00 01 00'"));
    EXPECT_TRUE(log.contains("Failed to write Data.....'(none)'"));
}

}  // namespace
}  // namespace doveded
