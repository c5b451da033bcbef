// Cost of the platform's messaging paths: a notification post with ten observers, and a post
// onto the main queue (with and without draining it).
#include <benchmark/benchmark.h>

#include "platform/clock.h"
#include "platform/main_queue.h"
#include "platform/notification_center.h"
#include "platform/notification_names.h"

namespace {

void BM_NotificationPostTenObservers(benchmark::State& state) {
    doveded::NotificationCenter center("org.doveded.Doveded");
    // The address of each int serves only as a distinct observer identity, so ten separate
    // observers are registered for the same notification.
    int owners[10];
    long long calls = 0;
    for (auto& o : owners)
        center.addObserver(&o, doveded::kDisplayTimerTickEvent,
                           [&](const doveded::Notification&) { ++calls; });
    // Each timed iteration is one post that runs all ten callbacks, so calls grows by ten per
    // iteration while items_per_second counts posts.
    for (auto _ : state) center.post(doveded::kDisplayTimerTickEvent);
    benchmark::DoNotOptimize(calls);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NotificationPostTenObservers);

void BM_MainQueuePostAndRun(benchmark::State& state) {
    doveded::SteadyClock clock;
    doveded::EventLoop loop(clock);
    long long runs = 0;
    for (auto _ : state) {
        // Posting and then running at once keeps at most one task pending, so each iteration times
        // both the enqueue and its dispatch.
        loop.post([&] { ++runs; });
        loop.runPending();
    }
    benchmark::DoNotOptimize(runs);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MainQueuePostAndRun);

void BM_MainQueuePostOnly(benchmark::State& state) {
    doveded::SteadyClock clock;
    doveded::EventLoop loop(clock);
    long long runs = 0;
    int n = 0;
    for (auto _ : state) {
        loop.post([&] { ++runs; });
        // Draining every 1024 posts with timing paused keeps the queue bounded while only the cost
        // of posting is measured.
        if (++n == 1024) {
            state.PauseTiming();
            loop.runPending();
            n = 0;
            state.ResumeTiming();
        }
    }
    // Runs the tasks left from the last partial batch, at most 1023.
    loop.runPending();
    benchmark::DoNotOptimize(runs);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MainQueuePostOnly);

}  // namespace
