// The virtual guitar reached through the program's own link, beside a platform adapter that may
// or may not be there and may or may not have a real guitar in range.
#include "fretlight/virtual_guitar_feed.h"

#include <gtest/gtest.h>

#include "fretlight/le_discovery.h"
#include "fretlight_test_support.h"
#include "support/test_support.h"

namespace doveded {
namespace {

using namespace bluetooth_status;

// C major at the nut, by string index 0 (low E) to 5: muted, 3, 2, open, 1, open.
constexpr int kChord[6] = {-1, 3, 2, 0, 1, 0};

struct VirtualGuitarFeedTest : ::testing::Test {
    testing::GuitarRig rig;
    DovededSharedData& hub = rig.hub;
    FretLight& fl = rig.fretlight;
    // The platform's adapter: a second simulated air, with its own guitar when one is in range.
    SimulatedBleEnvironment platformAir{rig.platform.clock()};
    std::shared_ptr<SimulatedGuitar> realGuitar = std::make_shared<SimulatedGuitar>();
    VirtualGuitarFeed feed{rig.platform.clock()};
    std::unique_ptr<LeDiscovery> discovery;
    testing::LogCapture log;

    void makeLink(bool withAdapter) {
        discovery = std::make_unique<LeDiscovery>(
            hub,
            feed.centralFactory(withAdapter ? platformAir.centralFactory() : BleCentralFactory{}));
    }
    void run(double seconds) { rig.platform.advance(seconds); }
    void showChord() {
        fl.clearData();
        for (int s = 0; s < 6; ++s)
            if (kChord[s] >= 0) fl.setLED(LedAction::On, s, kChord[s]);
        fl.sendCurrentSetting();
        run(0.2);
    }
    // The virtual guitar shows exactly what the frame model holds.
    void expectVirtualShowsModel() {
        for (int s = 0; s < 6; ++s)
            for (int f = 0; f <= 21; ++f)
                ASSERT_EQ(feed.guitar().isLit(s, f), fl.isLit(s, f)) << s << "/" << f;
    }
};

TEST_F(VirtualGuitarFeedTest, WithoutAdapterTheLinkFindsGreetsAndDrawsOnTheVirtualGuitar) {
    feed.setOn(true);
    makeLink(false);
    hub.setFretlightEnabled(true);
    run(1.0);
    ASSERT_EQ(hub.bluetoothStatus(), kConnected);
    EXPECT_TRUE(feed.connected());
    EXPECT_FALSE(feed.mirroring());

    // The greeting, then a chord, byte for byte and at the link's pace.
    const auto greeting = feed.guitar().receivedFrames();
    ASSERT_EQ(greeting.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(greeting[i].bytes, greetingFrames()[i]->bytes());
    showChord();
    expectVirtualShowsModel();
    EXPECT_TRUE(feed.guitar().isLit(1, 3));
    EXPECT_FALSE(feed.guitar().isLit(0, 0)) << "the muted string stays dark";
    const auto frames = feed.guitar().receivedFrames();
    for (std::size_t i = 1; i < frames.size(); ++i)
        EXPECT_GE(frames[i].time - frames[i - 1].time, 0.015 - 1e-9);
    EXPECT_EQ(feed.framesReceived(), frames.size());
    EXPECT_EQ(feed.guitar().refusedWrites(), 0u);
}

TEST_F(VirtualGuitarFeedTest, SwitchedOffItLeavesTheLinkAsAGuitarSwitchedOffWould) {
    feed.setOn(true);
    makeLink(false);
    hub.setFretlightEnabled(true);
    run(1.0);
    ASSERT_TRUE(feed.connected());

    feed.setOn(false);
    run(0.5);
    EXPECT_FALSE(feed.connected());
    EXPECT_EQ(hub.bluetoothStatus(), kNotConnected);
    EXPECT_FALSE(hub.fretlightEnabled());
    EXPECT_EQ(hub.leFretlightService(), nullptr);

    // Off and without an adapter the link reports Bluetooth missing, as before.
    hub.setFretlightEnabled(true);
    run(1.0);
    EXPECT_EQ(hub.bluetoothStatus(), kNotConnected);
    EXPECT_TRUE(log.contains("Bluetooth LE is not available"));

    // On again: the next request finds it from the start.
    feed.setOn(true);
    hub.setFretlightEnabled(true);
    run(1.0);
    EXPECT_EQ(hub.bluetoothStatus(), kConnected);
    showChord();
    expectVirtualShowsModel();
}

// A real guitar in range wins; the virtual one then shows a copy of what the real one is sent.
TEST_F(VirtualGuitarFeedTest, ARealGuitarInRangeIsPreferredAndMirrored) {
    platformAir.addDevice(realGuitar);
    feed.setOn(true);
    makeLink(true);
    hub.setFretlightEnabled(true);
    run(5.0);
    ASSERT_EQ(hub.bluetoothStatus(), kConnected);
    EXPECT_TRUE(platformAir.isConnected(*realGuitar));
    EXPECT_FALSE(feed.connected());

    showChord();
    EXPECT_TRUE(feed.mirroring());
    EXPECT_EQ(feed.guitar().banks(), realGuitar->banks());
    expectVirtualShowsModel();
    EXPECT_EQ(feed.guitar().frameCount(), realGuitar->frameCount());

    // Switching the virtual guitar off leaves the real link alone.
    feed.setOn(false);
    run(0.5);
    EXPECT_EQ(hub.bluetoothStatus(), kConnected);
    EXPECT_TRUE(platformAir.isConnected(*realGuitar));
}

TEST_F(VirtualGuitarFeedTest, WithAnAdapterButNoRealGuitarTheVirtualOneAnswersAfterTheGrace) {
    makeLink(true);
    hub.setFretlightEnabled(true);
    run(1.0);
    EXPECT_EQ(hub.bluetoothStatus(), kStarting) << "off: only the platform's devices are seen";

    feed.setOn(true);  // while the link is scanning
    run(2.0);
    EXPECT_FALSE(feed.connected()) << "a real guitar has time to answer first";
    run(2.0);
    EXPECT_TRUE(feed.connected());
    EXPECT_EQ(hub.bluetoothStatus(), kConnected);
    showChord();
    expectVirtualShowsModel();

    // The real adapter stays powered on: switching the virtual guitar off only drops its link.
    feed.setOn(false);
    run(0.5);
    EXPECT_EQ(hub.bluetoothStatus(), kNotConnected);
    platformAir.addDevice(realGuitar);
    hub.setFretlightEnabled(true);
    run(2.0);
    EXPECT_EQ(hub.bluetoothStatus(), kConnected);
    EXPECT_TRUE(platformAir.isConnected(*realGuitar));
}

// A link that gave up its search does not scan again on a new request; switching the virtual
// guitar on wakes it as an adapter powering on would.
TEST_F(VirtualGuitarFeedTest, SwitchedOnItIsFoundByALinkThatGaveUpItsSearch) {
    makeLink(true);
    hub.setFretlightEnabled(true);
    run(1.0);
    hub.setFretlightEnabled(false);  // the Bluetooth button while "Starting..."
    ASSERT_EQ(hub.bluetoothStatus(), kNotConnected);

    feed.setOn(true);
    hub.setFretlightEnabled(true);
    run(5.0);
    EXPECT_TRUE(feed.connected());
    EXPECT_EQ(hub.bluetoothStatus(), kConnected);
}

// Switched on beside a guitar already in use, it takes nothing over.
TEST_F(VirtualGuitarFeedTest, SwitchedOnBesideAConnectedRealGuitarItStaysAside) {
    platformAir.addDevice(realGuitar);
    makeLink(true);
    hub.setFretlightEnabled(true);
    run(1.0);
    ASSERT_TRUE(platformAir.isConnected(*realGuitar));

    feed.setOn(true);
    run(5.0);
    EXPECT_FALSE(feed.connected());
    EXPECT_TRUE(platformAir.isConnected(*realGuitar));
    EXPECT_EQ(hub.bluetoothStatus(), kConnected);
    showChord();
    EXPECT_EQ(realGuitar->banks(), feed.guitar().banks());
    expectVirtualShowsModel();
}

TEST_F(VirtualGuitarFeedTest, FramesAreCountedAndTheListenerHearsEachOnTheWritersThread) {
    std::atomic<int> heard{0};
    feed.setFrameListener([&] { ++heard; });
    feed.setOn(true);
    makeLink(false);
    hub.setFretlightEnabled(true);
    run(1.0);
    showChord();
    EXPECT_GE(feed.framesReceived(), 4u);
    EXPECT_EQ(static_cast<std::uint64_t>(heard.load()), feed.framesReceived());
    feed.setFrameListener({});
    showChord();
    fl.setLED(LedAction::On, 5, 20);
    fl.sendCurrentSetting();
    run(0.2);
    EXPECT_GT(feed.framesReceived(), static_cast<std::uint64_t>(heard.load()));
}

// The feed may go before the link that holds its centrals (the application tears down in
// either order): the link then just loses the guitar.
TEST_F(VirtualGuitarFeedTest, TheLinkOutlivesTheFeed) {
    auto owned = std::make_unique<VirtualGuitarFeed>(rig.platform.clock());
    owned->setOn(true);
    discovery = std::make_unique<LeDiscovery>(hub, owned->centralFactory({}));
    hub.setFretlightEnabled(true);
    run(1.0);
    ASSERT_EQ(hub.bluetoothStatus(), kConnected);
    owned.reset();
    run(0.5);
    EXPECT_EQ(hub.bluetoothStatus(), kNotConnected);
    showChord();  // nothing to write to, and nothing breaks
    discovery.reset();
}

}  // namespace
}  // namespace doveded
