/*
 * Tests drive a manual main queue with a manual clock. An advance runs posted work first in
 * posting order, then timers in due-time order with the clock set to each timer's due time.
 * Cancelled timers never fire, repeating timers keep a fixed grid, and work may post more work or
 * cancel its own timer within one advance. A real event loop is checked across threads, and
 * display links built on the queue tick only while running and valid.
 */
#include "platform/main_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/display_link.h"

namespace doveded {
namespace {

struct ManualQueueTest : ::testing::Test {
    ManualClock clock;
    ManualMainQueue queue{clock};
    std::vector<std::string> log;
};

TEST_F(ManualQueueTest, PostedWorkRunsInOrderAndTimersAtTheirDueTimes) {
    queue.postAfter(0.5, [&] { log.push_back("late@" + std::to_string(clock.now())); });
    queue.postAfter(0.1, [&] { log.push_back("early@" + std::to_string(clock.now())); });
    queue.post([&] { log.push_back("a"); });
    queue.post([&] { log.push_back("b"); });
    // The earliest timer is due at 0.1, so this advance runs only the two posts.
    queue.advance(0.05);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
    queue.advance(1.0);
    ASSERT_EQ(log.size(), 4u);
    // Each timer sees the clock at its own due time, not at the end of the advance.
    EXPECT_EQ(log[2], "early@" + std::to_string(0.1));
    EXPECT_EQ(log[3], "late@" + std::to_string(0.5));
    // The clock ends at 0.05 + 1.0 = 1.05.
    EXPECT_DOUBLE_EQ(clock.now(), 1.05);
}

TEST_F(ManualQueueTest, CancelledTimersNeverRunAndCancellingTwiceIsHarmless) {
    int runs = 0;
    auto id = queue.postAfter(0.2, [&] { ++runs; });
    queue.cancel(id);
    queue.cancel(id);
    // An id that was never issued is ignored, like a second cancel.
    queue.cancel(12345);
    queue.advance(1.0);
    EXPECT_EQ(runs, 0);
}

TEST_F(ManualQueueTest, RepeatingTimerKeepsItsGridUntilCancelled) {
    std::vector<double> times;
    TimerId id = queue.scheduleRepeating(0.25, [&] { times.push_back(clock.now()); });
    queue.advance(1.0);
    // Firings stay on multiples of 0.25 from the moment of scheduling, including one exactly at
    // the end of the advance.
    EXPECT_EQ(times, (std::vector<double>{0.25, 0.5, 0.75, 1.0}));
    queue.cancel(id);
    queue.advance(1.0);
    EXPECT_EQ(times.size(), 4u);
}

TEST_F(ManualQueueTest, ARepeatingTimerCanCancelItselfAndWorkCanPostWork) {
    int runs = 0;
    TimerId id = 0;
    // The callback captures id by reference, so it sees the value assigned here by the time it
    // runs.
    id = queue.scheduleRepeating(0.1, [&] {
        if (++runs == 3) queue.cancel(id);
        queue.post([&] { log.push_back("follow-up"); });
    });
    queue.advance(2.0);
    EXPECT_EQ(runs, 3);
    // Work posted by each run also runs within the same advance: three runs give three follow-ups.
    EXPECT_EQ(log.size(), 3u);
}

TEST(EventLoop, RunsInRealTimeAndQuitsFromAnotherThread) {
    SteadyClock clock;
    EventLoop loop(clock);
    std::atomic<int> ran{0};
    loop.postAfter(0.02, [&] { ++ran; });
    loop.post([&] { EXPECT_TRUE(loop.isMainThread()); });
    std::thread other([&] {
        EXPECT_FALSE(loop.isMainThread());
        loop.postAfter(0.05, [&] {
            ++ran;
            loop.quit();
        });
    });
    // run blocks until quit is called by the timer posted from the other thread; posted work runs
    // on this thread.
    loop.run();
    other.join();
    EXPECT_EQ(ran.load(), 2);
}

TEST(DisplayLink, TicksOnlyWhileRunningAndNeverAfterInvalidation) {
    ManualClock clock;
    ManualMainQueue queue(clock);
    int frames = 0;
    TimerDisplayLink link(
        queue, [&] { ++frames; }, 60.0);
    EXPECT_TRUE(link.isPaused());
    queue.advance(1.0);
    EXPECT_EQ(frames, 0);
    link.setPaused(false);
    // The tiny extra margin ensures the 60th frame, due at one second, falls inside this advance.
    queue.advance(1.0 + 1e-9);
    EXPECT_EQ(frames, 60);
    link.setPaused(true);
    queue.advance(1.0);
    EXPECT_EQ(frames, 60);
    link.setPaused(false);
    link.invalidate();
    // After invalidation, unpausing has no effect.
    link.setPaused(false);
    queue.advance(1.0);
    EXPECT_EQ(frames, 60);
    EXPECT_FALSE(link.isValid());
}

TEST(DisplayLink, ManualLinkFiresOnlyWhenRunning) {
    int frames = 0;
    ManualDisplayLink link([&] { ++frames; });
    // fire reports whether the callback ran; the link starts paused.
    EXPECT_FALSE(link.fire());
    link.setPaused(false);
    EXPECT_TRUE(link.fire());
    link.invalidate();
    EXPECT_FALSE(link.fire());
    EXPECT_EQ(frames, 1);
}

}  // namespace
}  // namespace doveded
