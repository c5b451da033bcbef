/*
 * Tests post notifications by short names, which the center prefixes with its application
 * identifier. Observers are keyed by owner pointer and name and run synchronously in registration
 * order. Removing an owner drops all its observers, even in the middle of a post. postOnMain
 * defers delivery until a main queue is drained.
 */
#include "platform/notification_center.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/main_queue.h"

namespace doveded {
namespace {

struct NotificationTest : ::testing::Test {
    NotificationCenter center{"org.doveded.Doveded"};
    std::vector<std::string> seen;
    // These ints serve only as distinct addresses to key observers by owner.
    int ownerA = 0, ownerB = 0;
};

TEST_F(NotificationTest, NamesCarryTheApplicationIdentifierAndObjectsArrive) {
    EXPECT_EQ(center.fullName("displayTimerTickEvent"),
              "org.doveded.Doveded.displayTimerTickEvent");
    center.addObserver(&ownerA, "UpdateBuetoothStatus", [&](const Notification& n) {
        // The delivered name is the full, prefixed one.
        seen.push_back(n.name + "|" + std::any_cast<std::string>(n.object));
    });
    center.addObserver(&ownerB, "HamburgerTapped",
                       [&](const Notification& n) { seen.push_back(n.userInfo.at("id")); });
    center.post("UpdateBuetoothStatus", std::string("Starting..."));
    // The object is left empty, and only the userInfo dictionary carries data.
    center.post("HamburgerTapped", {}, {{"id", "1234"}});
    // A name with no observers is dropped without error.
    center.post("NobodyListens");
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "org.doveded.Doveded.UpdateBuetoothStatus|Starting...", "1234"}));
}

TEST_F(NotificationTest, ObserversAreCalledInOrderAndRemovedByOwner) {
    center.addObserver(&ownerA, "tick", [&](const Notification&) { seen.push_back("A1"); });
    center.addObserver(&ownerB, "tick", [&](const Notification&) { seen.push_back("B"); });
    center.addObserver(&ownerA, "tick", [&](const Notification&) { seen.push_back("A2"); });
    center.addObserver(&ownerA, "other", [&](const Notification&) { seen.push_back("A-other"); });
    center.post("tick");
    EXPECT_EQ(seen, (std::vector<std::string>{"A1", "B", "A2"}));
    seen.clear();
    // This removes all of ownerA's observers, under every name.
    center.removeObserver(&ownerA);
    center.post("tick");
    center.post("other");
    EXPECT_EQ(seen, (std::vector<std::string>{"B"}));
    EXPECT_EQ(center.observerCount("other"), 0u);
}

TEST_F(NotificationTest, AnObserverRemovedDuringAPostIsNotCalledAfterwards) {
    center.addObserver(&ownerA, "tick", [&](const Notification&) {
        seen.push_back("A");
        // ownerB was registered after this observer, so its removal takes effect before its turn
        // in the same post.
        center.removeObserver(&ownerB);
    });
    center.addObserver(&ownerB, "tick", [&](const Notification&) { seen.push_back("B"); });
    center.post("tick");
    EXPECT_EQ(seen, (std::vector<std::string>{"A"}));
}

TEST_F(NotificationTest, PostOnMainWaitsForTheMainQueue) {
    ManualClock clock;
    ManualMainQueue main(clock);
    center.addObserver(&ownerA, "tick", [&](const Notification&) { seen.push_back("tick"); });
    // This only queues the post; nothing is delivered until the queue runs it.
    center.postOnMain(main, "tick");
    EXPECT_TRUE(seen.empty());
    main.drain();
    EXPECT_EQ(seen.size(), 1u);
}

}  // namespace
}  // namespace doveded
