/*
 * Tests three fixed-capacity ring containers against hand-worked contents: the audio sample store,
 * which keeps the newest samples and copies the last n in time order; a double array, which stores
 * only positive values and gives the median of what it holds; and a generic buffer that is read
 * newest first. The helpers range and window build the expected runs and read windows. A
 * randomized test checks the store against a deque trimmed to the same capacity. A threaded test
 * posts window copies to a serial work queue while appends continue on the test thread.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/work_queue.h"
#include "tuner/circular_audio_sample_store.h"
#include "tuner/circular_buffer.h"
#include "tuner/fast_double_array.h"

namespace doveded {
namespace {

// The vector holds to − from + 1 values counting up from from, so range(6, 8) is {6, 7, 8}.
std::vector<std::int16_t> range(int from, int to) {  // from … to inclusive
    std::vector<std::int16_t> v(static_cast<std::size_t>(to - from + 1));
    std::iota(v.begin(), v.end(), static_cast<std::int16_t>(from));
    return v;
}

std::vector<std::int16_t> window(const CircularAudioSampleStore& store, std::size_t n) {
    // The output starts filled with -1, so a refused or partial copy shows up as -1 entries in the
    // comparison. EXPECT_TRUE only records a failure, so the vector is still returned and
    // compared.
    std::vector<std::int16_t> out(n, -1);
    EXPECT_TRUE(store.lastNRecords(n, out));
    return out;
}

TEST(CircularAudioSampleStoreTest, WrapsAroundAndReadsWindowsInTimeOrder) {
    CircularAudioSampleStore store(8);
    auto a = range(1, 5);
    store.addSamples(a.data(), a.size());
    EXPECT_EQ(store.size(), 5u);
    EXPECT_EQ(store.endIndex(), 5u);
    // After 1..5 go into a ring of 8, endIndex 5 is the next write position, and the last three
    // samples are 3, 4, 5.
    EXPECT_EQ(window(store, 3), range(3, 5));

    // Ends exactly at the end of the ring: the next append starts again at position 0.
    auto b = range(6, 8);
    store.addSamples(b.data(), b.size());
    EXPECT_EQ(store.endIndex(), 8u);
    EXPECT_EQ(store.size(), 8u);
    EXPECT_EQ(window(store, 8), range(1, 8));

    auto c = range(9, 10);
    store.addSamples(c.data(), c.size());
    // 9 and 10 land in positions 0 and 1, so the ring holds 9, 10, 3, 4, 5, 6, 7, 8 with endIndex
    // 2, and size stays at the capacity of 8.
    EXPECT_EQ(store.endIndex(), 2u);
    EXPECT_EQ(store.size(), 8u);
    // Windows longer than endIndex join the end of the ring and its start.
    EXPECT_EQ(window(store, 5), range(6, 10));
    // A full window reads positions 2..7 (3..8) first, then positions 0..1 (9, 10).
    EXPECT_EQ(window(store, 8), range(3, 10));
    EXPECT_EQ(window(store, 2), range(9, 10));

    // One append that itself wraps: 11..16 go to positions 2..7, then 17 and 18 to 0 and 1.
    auto d = range(11, 18);
    store.addSamples(d.data(), d.size());
    // Eight samples written from position 2 replace the whole ring, so endIndex comes back to 2.
    EXPECT_EQ(store.endIndex(), 2u);
    EXPECT_EQ(window(store, 8), range(11, 18));
}

TEST(CircularAudioSampleStoreTest, RefusesWindowsItCannotFillAndKeepsNewestOfLongBlocks) {
    CircularAudioSampleStore store(4);
    auto block = range(1, 10);
    // Ten samples go into a four-slot ring, so only the newest four, 7..10, remain, and size is
    // capped at 4.
    store.addSamples(block.data(), block.size());
    EXPECT_EQ(store.size(), 4u);
    EXPECT_EQ(window(store, 4), range(7, 10));

    std::vector<std::int16_t> out(8, -1);
    EXPECT_FALSE(store.lastNRecords(5, out));                      // longer than the ring
    EXPECT_FALSE(store.lastNRecords(3, std::span(out).first(2)));  // longer than the output
    // Neither refused call wrote anything, so out still holds only -1.
    EXPECT_EQ(out, std::vector<std::int16_t>(8, -1));

    store.clear();
    EXPECT_EQ(store.size(), 0u);
    // After clear the size is 0, yet a full-length window still succeeds and reads zeros.
    EXPECT_EQ(window(store, 4), std::vector<std::int16_t>(4, 0));
    EXPECT_THROW(CircularAudioSampleStore(0), std::invalid_argument);
}

// Random block sizes and window lengths against a plain queue of the same samples.
TEST(CircularAudioSampleStoreTest, MatchesAQueueModelOverRandomAppends) {
    constexpr std::size_t kMax = 37;
    CircularAudioSampleStore store(kMax);
    std::deque<std::int16_t> model;
    std::mt19937 rng(7);
    std::int16_t next = 0;
    for (int step = 0; step < 2000; ++step) {
        // count ranges from 0 (an empty append) to kMax (a block as long as the ring), so both
        // edges are exercised.
        const std::size_t count = std::uniform_int_distribution<std::size_t>(0, kMax)(rng);
        std::vector<std::int16_t> block(count);
        for (auto& s : block) s = next++;
        store.addSamples(block.data(), block.size());
        for (auto s : block) model.push_back(s);
        while (model.size() > kMax) model.pop_front();
        ASSERT_EQ(store.size(), model.size());

        // When the model is empty the range collapses to 1..1, and the continue below skips the
        // check because n then exceeds the model's size.
        const std::size_t n =
            std::uniform_int_distribution<std::size_t>(1, model.size() ? model.size() : 1)(rng);
        if (n > model.size()) continue;
        const std::vector<std::int16_t> expected(model.end() - static_cast<std::ptrdiff_t>(n),
                                                 model.end());
        ASSERT_EQ(window(store, n), expected) << "step " << step << " n " << n;
    }
}

// Appends on this thread while windows are taken on a real serial queue: every window must be
// a run of consecutive samples, never a mix of two appends. Run under the tsan preset too.
TEST(CircularAudioSampleStoreTest, WindowCopiesNeverOverlapAppends) {
    constexpr std::size_t kWindow = 1500;
    // The ring holds three windows, and a window is requested only once size reaches kWindow.
    CircularAudioSampleStore store(3 * kWindow);
    SteadyClock clock;
    ThreadWorkQueue queue("HighPrioritySerialQueue", 1, clock, QueuePriority::UserInteractive);
    std::atomic<int> broken{0};
    std::atomic<int> checked{0};

    int counter = 0;
    std::vector<std::int16_t> block(257);
    for (int round = 0; round < 4000; ++round) {
        // The samples count up modulo 0x8000, so each stays non-negative in int16 and the check
        // below can test successors as (previous + 1) & 0x7fff, for example 32767 followed by 0.
        for (auto& s : block) s = static_cast<std::int16_t>(counter++ & 0x7fff);
        store.addSamples(block.data(), block.size());
        if (store.size() >= kWindow && round % 4 == 0) {
            // The job captures store, broken and checked by reference, so these must outlive every
            // posted job.
            queue.async([&] {
                std::vector<std::int16_t> w(kWindow);
                store.lastNRecords(kWindow, w);
                for (std::size_t i = 1; i < w.size(); ++i) {
                    if (w[i] != ((w[i - 1] + 1) & 0x7fff)) {
                        ++broken;
                        break;
                    }
                }
                ++checked;
            });
        }
    }
    // An empty job is run with sync so that the window jobs posted before it have run by the time
    // the counters are read.
    queue.sync([] {});
    EXPECT_EQ(broken.load(), 0);
    // size first reaches 1500 at round 5 (6 × 257 = 1542), so rounds 8, 12, …, 3996 post jobs, 998
    // in all.
    EXPECT_GT(checked.load(), 900);
}

TEST(FastDoubleArrayTest, KeepsPositiveValuesAndGivesTheMedianOfTheLastFive) {
    FastDoubleArray values(5);
    EXPECT_EQ(values.median(), std::nullopt);
    // 0, −3 and NaN are not stored, so only 440 and 441 count, and the median of two values is
    // their mean, 440.5.
    for (double x : {440.0, 441.0, 0.0, -3.0, std::nan("")}) values.addNumber(x);
    EXPECT_EQ(values.count(), 2u);
    EXPECT_EQ(values.median(), 440.5);

    for (double x : {100.0, 900.0, 300.0, 200.0, 500.0}) values.addNumber(x);
    EXPECT_EQ(values.count(), 5u);
    // With capacity five, the new values replace the oldest. Sorted they are 100, 200, 300, 500,
    // 900, with 300 in the middle.
    EXPECT_EQ(values.median(), 300.0);  // 440 and 441 were overwritten

    values.addNumber(50.0);  // overwrites 100
    // Sorted: 50, 200, 300, 500, 900, so the middle value is still 300.
    EXPECT_EQ(values.median(), 300.0);
    values.addNumber(60.0);  // overwrites 900: {50, 60, 300, 200, 500}
    // Sorted: 50, 60, 200, 300, 500, so the middle value is 200.
    EXPECT_EQ(values.median(), 200.0);

    values.clear();
    EXPECT_EQ(values.median(), std::nullopt);
    values.addNumber(82.4);
    EXPECT_EQ(values.median(), 82.4);
    EXPECT_THROW(FastDoubleArray(0), std::invalid_argument);
}

TEST(CircularBufferTest, ReadsNewestFirstAndDropsTheOldestWhenFull) {
    CircularBuffer<std::string> buffer(3);
    EXPECT_FALSE(buffer.hasItems());
    EXPECT_EQ(buffer.nextItem(), std::nullopt);
    for (const char* s : {"A", "B", "C", "D"}) buffer.addItem(s);
    EXPECT_EQ(buffer.count(), 3u);
    // A buffer of three that is given A..D no longer holds A, and reads start from the newest
    // item.
    EXPECT_EQ(buffer.nextItem(), "D");
    EXPECT_EQ(buffer.nextItem(), "C");
    EXPECT_EQ(buffer.nextItem(), "B");
    EXPECT_EQ(buffer.nextItem(), std::nullopt);

    // Interleaved: reading moves back from the newest, adding moves forward again.
    buffer.addItem("E");
    buffer.addItem("F");
    EXPECT_EQ(buffer.nextItem(), "F");
    buffer.addItem("G");
    EXPECT_EQ(buffer.nextItem(), "G");
    // F was already handed out, so after G the read goes back to E. Items that were read are not
    // returned again, which leaves the buffer empty.
    EXPECT_EQ(buffer.nextItem(), "E");
    EXPECT_FALSE(buffer.hasItems());

    buffer.addItem("H");
    buffer.clear();
    EXPECT_EQ(buffer.nextItem(), std::nullopt);
    EXPECT_THROW(CircularBuffer<int>(0), std::invalid_argument);
}

}  // namespace
}  // namespace doveded
