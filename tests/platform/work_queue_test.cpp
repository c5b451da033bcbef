/*
 * Tests the work queues. ThreadWorkQueue runs tasks one at a time in submission order when it has
 * one thread, and on several threads otherwise. It delays tasks against a SteadyClock and runs a
 * nested sync inline. InlineWorkQueue runs async tasks at once and runs delayed ones only as a
 * ManualMainQueue advances the ManualClock.
 */
#include "platform/work_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "platform/clock.h"

namespace doveded {
namespace {

TEST(ThreadWorkQueue, SerialQueueRunsOneTaskAtATimeInOrder) {
    SteadyClock clock;
    std::vector<int> order;
    std::atomic<int> inside{0};
    bool overlapped = false;
    {
        ThreadWorkQueue q("HighPrioritySerialQueue", 1, clock, QueuePriority::UserInteractive);
        EXPECT_TRUE(q.isSerial());
        EXPECT_EQ(q.label(), "HighPrioritySerialQueue");
        for (int i = 0; i < 200; ++i) {
            q.async([&, i] {
                // fetch_add returns the previous count, so any nonzero value means another task
                // was still running.
                if (inside.fetch_add(1) != 0) overlapped = true;
                order.push_back(i);
                inside.fetch_sub(1);
            });
        }
        // Blocks until this empty task has run; on a serial queue it comes after all 200.
        q.sync([] {});
    }
    EXPECT_FALSE(overlapped);
    ASSERT_EQ(order.size(), 200u);
    for (int i = 0; i < 200; ++i) EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
}

TEST(ThreadWorkQueue, DelayedWorkWaitsAndSyncFromItsOwnThreadRunsInline) {
    SteadyClock clock;
    ThreadWorkQueue q("q", 1, clock);
    std::atomic<double> ranAt{-1};
    const double start = clock.now();
    q.asyncAfter(0.03, [&] { ranAt = clock.now(); });
    bool nested = false;
    // The inner sync is called from the queue's own thread and must run inline, since waiting on
    // itself would deadlock a one-thread queue.
    q.sync([&] { q.sync([&] { nested = true; }); });
    EXPECT_TRUE(nested);
    while (ranAt.load() < 0) std::this_thread::yield();
    EXPECT_GE(ranAt.load() - start, 0.03);
}

TEST(ThreadWorkQueue, ConcurrentQueueUsesSeveralThreads) {
    SteadyClock clock;
    ThreadWorkQueue q("chordCalc", 4, clock);
    EXPECT_FALSE(q.isSerial());
    std::mutex m;
    std::set<std::thread::id> threads;
    std::atomic<int> done{0};
    for (int i = 0; i < 64; ++i) {
        q.async([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            std::lock_guard lock(m);
            threads.insert(std::this_thread::get_id());
            ++done;
        });
    }
    while (done.load() < 64) std::this_thread::yield();
    // 64 tasks sleeping 1 ms each leave the four workers time to share them, so more than one
    // thread id shows concurrency.
    EXPECT_GT(threads.size(), 1u);
}

TEST(InlineWorkQueue, RunsAtOnceAndDelaysOnVirtualTime) {
    ManualClock clock;
    ManualMainQueue main(clock);
    InlineWorkQueue q("HighPriorityNotePlayQueue", &main);
    std::vector<double> times;
    q.async([&] { times.push_back(clock.now()); });
    q.asyncAfter(0.25, [&] { times.push_back(clock.now()); });
    // A negative delay runs at once, like async; only the 0.25 s task waits.
    q.asyncAfter(-1, [&] { times.push_back(clock.now()); });
    EXPECT_EQ(times, (std::vector<double>{0.0, 0.0}));
    // The delayed task sees the clock at its due time, 0.25, not at the end of the advance, 1.0.
    main.advance(1.0);
    EXPECT_EQ(times, (std::vector<double>{0.0, 0.0, 0.25}));
}

}  // namespace
}  // namespace doveded
