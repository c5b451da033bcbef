/*
 * Exercises DovededSharedData over a TestPlatform whose simulated clock drives its timers. The
 * tests cover the starting values, capo slots held by Settings and reloaded from the same store,
 * the display tick and the play-note notification it paces, pausing and stopping the display
 * timer, queues made once, the Bluetooth status and Fretlight hooks, the chord-fingering title and
 * clear-unused hooks, the orientation transform and the record store's location. Observers are
 * registered on the platform's centre before the hub is built, so the tick posted at creation is
 * counted.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/notification_names.h"
#include "platform/platform.h"
#include "store/doveded_shared_data.h"
#include "support/test_support.h"

namespace doveded {
namespace {

// playNoteTimes records the simulated time of each play-note notification and ticks counts display
// ticks; observe must run before the hub is made.
struct HubTest : ::testing::Test {
    TestPlatform platform;
    std::vector<double> playNoteTimes;
    int ticks = 0;

    void observe() {
        platform.notifications().addObserver(
            this, kPlayNoteNotification,
            [this](const Notification&) { playNoteTimes.push_back(platform.clock().now()); });
        platform.notifications().addObserver(this, kDisplayTimerTickEvent,
                                             [this](const Notification&) { ++ticks; });
    }
};

TEST_F(HubTest, StartsWithTheContextValuesAndRunningDisplayTimer) {
    DovededSharedData hub(platform);
    EXPECT_EQ(hub.capoPosition(), 0);
    EXPECT_EQ(hub.capoPosition2(), 0);
    EXPECT_EQ(hub.chordSequenceGap(), 1000);
    EXPECT_EQ(hub.ukulekeBaseNoteMod(), 12);
    EXPECT_EQ(hub.bluetoothStatus(), "Not Connected.");
    EXPECT_FALSE(hub.fretlightEnabled());
    EXPECT_EQ(hub.metronomeSoundNames(),
              (std::vector<std::string>{"Kick", "HiHat", "WoodBlock", ""}));
    EXPECT_TRUE(hub.hasDisplayLink());
    EXPECT_FALSE(hub.displayLinkTimer().isPaused());
}

// The capo of each fretboard is one value, owned by the settings: the hub and the settings
// agree whichever of them moves it, it is stored under its key, and a new hub over the same
// store finds it again. A capo taken off is stored as 0, which loads as none.
TEST_F(HubTest, CapoIsOneValueWithTheSettingsAndSurvivesAReload) {
    // Member pointers let the same checks run for both capo slots, through the hub and through
    // Settings.
    struct Slot {
        const char* key;
        std::int8_t (DovededSharedData::*hubCapo)();
        void (DovededSharedData::*setHubCapo)(std::int8_t);
        std::int8_t (Settings::*settingsCapo)() const;
        void (Settings::*setSettingsCapo)(std::int8_t);
    };
    for (const Slot& slot : {Slot{"capoPosition", &DovededSharedData::capoPosition,
                                  &DovededSharedData::setCapoPosition, &Settings::capoPosition,
                                  &Settings::setCapoPosition},
                             Slot{"capoPosition2", &DovededSharedData::capoPosition2,
                                  &DovededSharedData::setCapoPosition2, &Settings::capoPosition2,
                                  &Settings::setCapoPosition2}}) {
        SCOPED_TRACE(slot.key);
        // A fresh platform per slot keeps a value stored for one slot from reaching the other.
        TestPlatform fresh;
        {
            DovededSharedData hub(fresh);
            EXPECT_EQ((hub.*slot.hubCapo)(), 0);
            // Settings holds −1 for no capo, which the hub reports as 0.
            EXPECT_EQ((hub.settings().*slot.settingsCapo)(), -1);

            (hub.*slot.setHubCapo)(4);
            EXPECT_EQ((hub.settings().*slot.settingsCapo)(), 4);
            // The hub's setter writes through to the store under the slot's key.
            EXPECT_EQ(fresh.memoryDefaults().integer(slot.key), 4);

            (hub.settings().*slot.setSettingsCapo)(7);
            // Set through Settings, the value is read back by the hub, so the two share one value.
            EXPECT_EQ((hub.*slot.hubCapo)(), 7);
        }
        {
            DovededSharedData reloaded(fresh);
            EXPECT_EQ((reloaded.*slot.hubCapo)(), 7);
            EXPECT_EQ((reloaded.settings().*slot.settingsCapo)(), 7);
            (reloaded.*slot.setHubCapo)(0);
            EXPECT_EQ(fresh.memoryDefaults().integer(slot.key), 0);
        }
        // The stored 0 loads as −1 in Settings and as 0 in the hub.
        DovededSharedData again(fresh);
        EXPECT_EQ((again.*slot.hubCapo)(), 0);
        EXPECT_EQ((again.settings().*slot.settingsCapo)(), -1);
    }
}

TEST_F(HubTest, DisplayTickPostsEveryFrameAndPlayNoteAtTheSettingsInterval) {
    observe();
    DovededSharedData hub(platform);
    // At sixty ticks a second, 3 s gives about 180 on top of the one at creation.
    platform.advance(3.0);
    // One tick posted at creation, then sixty a second.
    EXPECT_NEAR(ticks, 1 + 180, 1);
    ASSERT_GE(playNoteTimes.size(), 5u);
    for (std::size_t i = 1; i < playNoteTimes.size(); ++i) {
        // Play notes default to 0.4 s apart, with one display frame of slack plus rounding.
        EXPECT_NEAR(playNoteTimes[i] - playNoteTimes[i - 1], 0.4, 1.0 / 60 + 1e-9);
    }

    // Setting the interval to 10 makes the gaps 1.0 s.
    hub.settings().setScaleIntervalPlayback(10);
    playNoteTimes.clear();
    platform.advance(5.0);
    ASSERT_GE(playNoteTimes.size(), 4u);
    // The first gap after the clear is not checked, as it may begin on the old schedule.
    for (std::size_t i = 2; i < playNoteTimes.size(); ++i) {
        EXPECT_NEAR(playNoteTimes[i] - playNoteTimes[i - 1], 1.0, 1.0 / 60 + 1e-9);
    }
}

TEST_F(HubTest, PausingAndStoppingTheDisplayTimer) {
    observe();
    DovededSharedData hub(platform);
    platform.advance(0.5);
    // While paused no ticks are posted; resuming gives more than 50 in the next second.
    hub.pauseDisplayLink(true);
    int before = ticks;
    platform.advance(1.0);
    EXPECT_EQ(ticks, before);
    hub.pauseDisplayLink(false);
    platform.advance(1.0);
    EXPECT_GT(ticks, before + 50);
    // After stopping, the hub has no display link and no ticks arrive.
    hub.stopDisplayLink();
    EXPECT_FALSE(hub.hasDisplayLink());
    before = ticks;
    platform.advance(1.0);
    EXPECT_EQ(ticks, before);
    // The next request makes a new, paused timer.
    EXPECT_TRUE(hub.displayLinkTimer().isPaused());
}

// Each accessor returns the same queue on every call; the chord queue's label must start with
// chordCalc0x (rfind at position 0 is a prefix test) and it is concurrent, while queueHigh is
// serial.
TEST_F(HubTest, QueuesAreMadeOnceWithTheirLabels) {
    DovededSharedData hub(platform);
    EXPECT_EQ(&hub.queueFretlight(), &hub.queueFretlight());
    EXPECT_NE(&hub.queueHigh(), &hub.queueFretlight());
    EXPECT_EQ(hub.queueHigh().label(), "HighPrioritySerialQueue");
    EXPECT_EQ(hub.queuePlayNotes().label(), "HighPriorityNotePlayQueue");
    EXPECT_EQ(hub.queueFretlight().label(), "FretlightSerialQueue");
    EXPECT_EQ(hub.queueChordCalc().label().rfind("chordCalc0x", 0), 0u);
    EXPECT_FALSE(hub.queueChordCalc().isSerial());
    EXPECT_TRUE(hub.queueHigh().isSerial());
}

TEST_F(HubTest, BluetoothStatusAndFretlightSwitch) {
    DovededSharedData hub(platform);
    std::vector<std::string> statuses;
    // Each status change is posted with the status string as the notification's object.
    platform.notifications().addObserver(this, kUpdateBluetoothStatus, [&](const Notification& n) {
        statuses.push_back(std::any_cast<std::string>(n.object));
    });
    int discoveries = 0, stops = 0;
    // The first hook counts discoveries, the second counts stops.
    hub.setFretlightHooks({[&] { ++discoveries; }, [&] { ++stops; }});
    hub.setFretlightEnabled(true);
    EXPECT_TRUE(hub.fretlightEnabled());
    // Enabling from Not Connected. sets the status to Starting... and runs discovery once.
    EXPECT_EQ(hub.bluetoothStatus(), "Starting...");
    hub.setBluetoothStatus("Connected.");
    hub.setFretlightEnabled(true);  // already past "Not Connected.": no new discovery
    // Disabling runs the stop hook and sets Not Connected., which is posted too.
    hub.setFretlightEnabled(false);
    EXPECT_EQ(discoveries, 1);
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(statuses, (std::vector<std::string>{"Starting...", "Connected.", "Not Connected."}));
    // The observer's lambda captures locals by reference, so it is removed before they go out of
    // scope.
    platform.notifications().removeObserver(this);
}

TEST_F(HubTest, ChordFingeringTitleAndClearUnusedHooks) {
    DovededSharedData hub(platform);
    std::string title;
    hub.setShowChordFingeringHook([&](const std::string& t) { title = t; });
    // The title offers the other view: with fingering shown it offers notes, and the reverse.
    hub.setShowChordFingering(true);
    EXPECT_EQ(title, "Show Chord Notes");
    hub.setShowChordFingering(false);
    EXPECT_EQ(title, "Show Chord Fingering");
    int cleared = 0;
    hub.addClearUnusedHook([&] { ++cleared; });
    hub.addClearUnusedHook([&] { ++cleared; });
    // clearUnused runs every added hook, two here.
    hub.clearUnused();
    EXPECT_EQ(cleared, 2);
}

TEST_F(HubTest, OrientationTransform) {
    // Neither left-handed nor flipped gives the identity transform.
    auto plain = DovededSharedData::getOrientationTransform(1.0, false, false);
    EXPECT_EQ(plain, AffineTransform{});
    // Left-handed mirrors x only.
    auto left = DovededSharedData::getOrientationTransform(1.0, true, false);
    EXPECT_DOUBLE_EQ(left.a, -1.0);
    EXPECT_DOUBLE_EQ(left.d, 1.0);
    // Flipped negates both axes; entries are compared with a tolerance, and b must be near 0.
    auto flipped = DovededSharedData::getOrientationTransform(1.0, false, true);
    EXPECT_NEAR(flipped.a, -1.0, 1e-12);
    EXPECT_NEAR(flipped.d, -1.0, 1e-12);
    EXPECT_NEAR(flipped.b, 0.0, 1e-12);
    DovededSharedData hub(platform);
    hub.setLeftHandedNess(true);
    // The choice is stored under handedNess and the hub's own transform follows it.
    EXPECT_TRUE(platform.defaults().boolean("handedNess").value_or(false));
    EXPECT_DOUBLE_EQ(hub.getOrientationTransform().a, -1.0);
}

}  // namespace
}  // namespace doveded

namespace doveded {
namespace {

// The record store is opened on first request at data/Core_Data.sqlite, and the same object is
// returned afterwards.
TEST(HubRecordStore, OpensOnceInTheDataFolder) {
    testing::TempDir dir;
    Paths paths;
    paths.data = dir / "data";
    TestPlatform platform(paths);
    DovededSharedData hub(platform);
    RecordStore& store = hub.managedObjectContext();
    EXPECT_EQ(&store, &hub.managedObjectContext());
    EXPECT_TRUE(store.isOpen());
    EXPECT_EQ(store.file(), dir / "data" / "Core_Data.sqlite");
}

}  // namespace
}  // namespace doveded
