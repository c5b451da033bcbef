// The light-up guitar: how many frames a second the send path sustains with its 15 ms pacing
// (and that none leaves half-updated while the picture changes under it), and the cost of one
// game-of-life generation and one wave frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <random>
#include <thread>

#include "fretlight/bluetooth_fretlight_service.h"
#include "fretlight/fret_light.h"
#include "fretlight/fretboard_canvas_model.h"
#include "platform/notification_names.h"
#include "platform/platform.h"

namespace {

using namespace doveded;

// Real time, real worker threads, defaults in memory.
class BenchPlatform final : public Platform {
  public:
    const Clock& clock() const override { return clock_; }
    MainQueue& mainQueue() override { return loop_; }
    NotificationCenter& notifications() override { return notifications_; }
    KeyValueStore& defaults() override { return defaults_; }
    const Paths& paths() const override { return paths_; }
    // Each serial queue is its own ThreadWorkQueue with one worker thread, so its tasks run one at
    // a time, off the calling thread, at the priority the caller asked for.
    std::unique_ptr<WorkQueue> makeSerialQueue(std::string label, QueuePriority p) override {
        return std::make_unique<ThreadWorkQueue>(std::move(label), 1, clock_, p);
    }
    // Concurrent queues get two worker threads and the default priority.
    std::unique_ptr<WorkQueue> makeConcurrentQueue(std::string label) override {
        return std::make_unique<ThreadWorkQueue>(std::move(label), 2, clock_);
    }
    WorkQueue& backgroundQueue() override { return background_; }
    // The display link is built on loop_, the same loop that BM_SendPathOnDisplayTicks runs for
    // its two seconds.
    std::unique_ptr<DisplayLink> makeDisplayLink(Task onFrame) override {
        return std::make_unique<TimerDisplayLink>(loop_, std::move(onFrame));
    }
    // Gives the benchmarks the concrete EventLoop, for runPending, run, postAfter and quit.
    EventLoop& loop() { return loop_; }

  private:
    // clock_ must stay declared before loop_ and background_, because members are built in
    // declaration order and both take the clock in their constructors.
    SteadyClock clock_;
    EventLoop loop_{clock_};
    NotificationCenter notifications_{kAppIdentifier};
    InMemoryKeyValueStore defaults_;
    Paths paths_;
    ThreadWorkQueue background_{"background", 1, clock_, QueuePriority::Background};
};

// A host with real threads: the Fretlight is on from the start, the Bluetooth status reads
// connected, and the frame writer is whatever setLeFretlightService last stored.
class BenchHost final : public FretlightHost {
  public:
    Platform& platform() override { return platform_; }
    Settings& settings() override { return settings_; }
    bool fretlightEnabled() const override { return enabled_; }
    void setFretlightEnabled(bool enabled) override { enabled_ = enabled; }
    // Hooks are dropped; nothing here calls back into the host.
    void setFretlightHooks(FretlightHooks) override {}
    const std::string& bluetoothStatus() const override { return status_; }
    void setBluetoothStatus(const std::string& s) override { status_ = s; }
    // Empty until setLeFretlightService is called.
    std::shared_ptr<FretlightFrameWriter> leFretlightService() const override { return writer_; }
    void setLeFretlightService(std::shared_ptr<FretlightFrameWriter> w) override {
        writer_ = std::move(w);
    }
    WorkQueue& queuePlayNotes() override { return playNotes_; }
    WorkQueue& queueFretlight() override { return fretlightQueue_; }
    MainQueue& queueMain() override { return platform_.mainQueue(); }
    BenchPlatform& benchPlatform() { return platform_; }

  private:
    // platform_ comes first because settings_, playNotes_ and fretlightQueue_ all take its
    // defaults or its clock when they are built.
    BenchPlatform platform_;
    Settings settings_{&platform_.defaults()};
    bool enabled_ = true;
    std::string status_ = bluetooth_status::kConnected;
    std::shared_ptr<FretlightFrameWriter> writer_;
    ThreadWorkQueue playNotes_{"HighPriorityNotePlayQueue", 1, platform_.clock(),
                               QueuePriority::UserInteractive};
    ThreadWorkQueue fretlightQueue_{"FretlightSerialQueue", 1, platform_.clock()};
};

// A guitar at the end of the link: counts frames, their spacing, and any that is neither of
// the two pictures the sender alternates between.
class SinkPeripheral final : public BlePeripheral {
  public:
    // a and b are the only two frames counted as whole; every other frame counts as torn.
    SinkPeripheral(LightFrame::Bytes a, LightFrame::Bytes b, const Clock& clock)
        : a_(a), b_(b), clock_(clock) {}
    std::string identifier() const override { return "sink"; }
    std::string name() const override { return "Fretlight Guitar"; }
    PeripheralState state() const override { return PeripheralState::Connected; }
    void setDelegate(std::weak_ptr<BlePeripheralDelegate>) override {}
    void discoverServices(const std::vector<std::string>&) override {}
    // One service with the Fretlight UUID, so the service's discovery step finds what it looks
    // for.
    std::vector<BleService> services() const override { return {{fretlight_ble::kServiceUuid}}; }
    void discoverCharacteristics(const std::vector<std::string>&, const BleService&) override {}
    void readValue(const BleCharacteristic&) override {}
    // Copies the written bytes into a fixed-size frame, then, under the lock, checks it against
    // both pictures, records the gap since the previous frame and wakes any waiter. It never
    // reports an error, so every write counts as delivered.
    std::optional<BleError> writeValue(const std::vector<std::uint8_t>& v, const BleCharacteristic&,
                                       WriteType) override {
        LightFrame::Bytes bytes{};
        std::copy(v.begin(), v.end(), bytes.begin());
        // The clock is read before the lock is taken, so waiting for the lock does not widen the
        // recorded gap.
        const double now = clock_.now();
        std::lock_guard lock(mutex_);
        if (bytes != a_ && bytes != b_) ++torn;
        // The first frame has no predecessor, so gaps ends up holding one entry fewer than count.
        if (count > 0) gaps.push_back(now - last);
        last = now;
        ++count;
        changed_.notify_all();
        return std::nullopt;
    }
    // Blocks until at least n frames have arrived or the time runs out, and returns whether the
    // count was reached. The predicate is checked under the mutex, so frames that arrived before
    // the call are not missed.
    bool waitFor(long n, double seconds) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::duration<double>(seconds),
                                 [&] { return count >= n; });
    }
    void reset() {
        std::lock_guard lock(mutex_);
        // last is left as it is; with count at zero, the next write records no gap from it.
        count = 0;
        torn = 0;
        gaps.clear();
    }
    // Gaps between frames as they arrived, in milliseconds: the smallest and the median.
    std::pair<double, double> gapStats() {
        std::lock_guard lock(mutex_);
        if (gaps.empty()) return {0, 0};
        // Example: gaps of 0.016, 0.015 and 0.017 s sort to 0.015, 0.016, 0.017; index 3/2 = 1
        // gives a median of 16 ms beside a smallest of 15 ms.
        std::sort(gaps.begin(), gaps.end());
        return {gaps.front() * 1000.0, gaps[gaps.size() / 2] * 1000.0};
    }
    // These fields are written under mutex_ by the member functions; the benchmarks read count and
    // torn directly.
    long count = 0;
    long torn = 0;
    std::vector<double> gaps;
    double last = 0;

  private:
    LightFrame::Bytes a_, b_;
    const Clock& clock_;
    std::mutex mutex_;
    std::condition_variable changed_;
};

// Each of the first six bytes of one picture is the bitwise complement of the other's, and the
// last two are shared, so a frame that mixes parts of both matches neither.
constexpr LightFrame::Bytes kPictureA{0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 1, 0};
constexpr LightFrame::Bytes kPictureB{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 1, 0};

// Frame requests as fast as they come; the pacing alone sets the rate. A second thread
// redraws the frame all the while, whole pictures alternating, as the main thread would.
void BM_SendPathPacedThroughput(benchmark::State& state) {
    const long frames = state.range(0);
    BenchHost host;
    auto sink = std::make_shared<SinkPeripheral>(kPictureA, kPictureB, host.platform().clock());
    // The discovery callbacks are called directly, bringing the service to its ready state without
    // the event loop.
    auto service = BluetoothFretlightService::create(host, sink);
    service->didDiscoverServices(*sink, std::nullopt);
    service->didDiscoverCharacteristics(
        *sink, {fretlight_ble::kServiceUuid},
        {{fretlight_ble::kServiceUuid, fretlight_ble::kCharacteristicUuid,
          ble_property::kWriteWithoutResponse}},
        std::nullopt);  // the greeting waits on the main loop, which does not run here
    // One LightFrame is shared: the painter thread overwrites it while the service reads it, so a
    // frame read halfway through a store shows up as torn.
    auto frame = std::make_shared<LightFrame>(kPictureA);
    for (auto _ : state) {
        sink->reset();
        std::atomic<bool> drawing{true};
        std::thread painter([&] {
            for (long i = 0; drawing.load(std::memory_order_relaxed); ++i)
                frame->store(i % 2 ? kPictureA : kPictureB);
        });
        const auto start = std::chrono::steady_clock::now();
        // Every request is issued back to back; only the service's pacing spaces the frames.
        for (long i = 0; i < frames; ++i) service->writeFretLightData(frame);
        // The timeout is 0.05 s a frame plus 5 s: for 200 frames that is 15 s, well above the
        // roughly 3 s that 200 frames at 15 ms take.
        sink->waitFor(frames, frames * 0.05 + 5.0);
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        drawing = false;
        painter.join();
        // Manual time makes the reported time the elapsed wall time, waiting for the last frame
        // included. For example, 200 frames in 3.0 s gives about 67 frames a second.
        state.SetIterationTime(elapsed);
        state.counters["frames_per_s"] = static_cast<double>(sink->count) / elapsed;
        const auto [minGap, medianGap] = sink->gapStats();
        state.counters["min_gap_ms"] = minGap;
        state.counters["median_gap_ms"] = medianGap;
        state.counters["torn_frames"] = static_cast<double>(sink->torn);
    }
}
BENCHMARK(BM_SendPathPacedThroughput)
    ->Arg(200)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

// The whole path from the picture: the display timer at 60 Hz drains one queued frame a tick
// through the note-play queue to the paced writer, while each tick draws a new picture.
void BM_SendPathOnDisplayTicks(benchmark::State& state) {
    BenchHost host;
    auto sink = std::make_shared<SinkPeripheral>(kPictureA, kPictureB, host.platform().clock());
    auto service = BluetoothFretlightService::create(host, sink);
    service->didDiscoverServices(*sink, std::nullopt);
    service->didDiscoverCharacteristics(
        *sink, {fretlight_ble::kServiceUuid},
        {{fretlight_ble::kServiceUuid, fretlight_ble::kCharacteristicUuid,
          ble_property::kWriteWithoutResponse}},
        std::nullopt);
    // From here on, the host's leFretlightService returns this service.
    host.setLeFretlightService(service);
    FretLight fretlight(host);
    auto& loop = host.benchPlatform().loop();
    loop.runPending();  // the greeting, which the counts below leave out
    // Gives the greeting time to get past the paced writer before the counts start; reset then
    // clears it from the tally.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    for (auto _ : state) {
        bool flip = false;
        // On each tick the link posts the display timer event, redraws a checkerboard over strings
        // 0–5 and frets 0–7, inverts it through flip, and queues the result.
        auto link = host.platform().makeDisplayLink([&] {
            host.platform().notifications().post(kDisplayTimerTickEvent);
            // A new picture every tick: a full bank of bank 1 changes.
            for (int s = 0; s < 6; ++s)
                for (int f = 0; f < 8; ++f)
                    fretlight.setLED(((s + f) % 2 == 0) == flip ? LedAction::On : LedAction::Off, s,
                                     f);
            flip = !flip;
            fretlight.sendCurrentSetting();
        });
        sink->reset();
        link->setPaused(false);
        const double seconds = 2.0;
        // quit is posted two seconds ahead, and run blocks until then, so the ticks run for two
        // seconds of real time.
        loop.postAfter(seconds, [&] { loop.quit(); });
        loop.run();
        // Stops the ticks before the lambda's captures, flip among them, go out of scope.
        link->invalidate();
        // Allows up to 0.1 s for a frame still on its way; the result is not checked.
        sink->waitFor(sink->count + 1, 0.1);
        // The time is fixed at the two seconds, so 120 frames received gives 60 frames a second.
        state.SetIterationTime(seconds);
        state.counters["frames_per_s"] = static_cast<double>(sink->count) / seconds;
    }
}
BENCHMARK(BM_SendPathOnDisplayTicks)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// A host for the drawing costs: virtual time, inline queues, a guitar always wanted.
class InlineHost final : public FretlightHost {
  public:
    // Virtual time with an inline queue for both notes and Fretlight, and no frame writer, so only
    // the drawing and queueing work is measured.
    Platform& platform() override { return platform_; }
    Settings& settings() override { return settings_; }
    bool fretlightEnabled() const override { return true; }
    void setFretlightEnabled(bool) override {}
    void setFretlightHooks(FretlightHooks) override {}
    const std::string& bluetoothStatus() const override { return status_; }
    void setBluetoothStatus(const std::string&) override {}
    std::shared_ptr<FretlightFrameWriter> leFretlightService() const override { return nullptr; }
    void setLeFretlightService(std::shared_ptr<FretlightFrameWriter>) override {}
    WorkQueue& queuePlayNotes() override { return inline_; }
    WorkQueue& queueFretlight() override { return inline_; }
    MainQueue& queueMain() override { return platform_.mainQueue(); }

  private:
    // platform_ is declared first because settings_ and inline_ are built from its defaults and
    // main queue.
    TestPlatform platform_;
    Settings settings_{&platform_.defaults()};
    std::string status_;
    InlineWorkQueue inline_{"inline", &platform_.mainQueue()};
};

FretboardCanvasModel::LifeGrid randomGrid() {
    // Seed 7 gives the same grid on every run; a cell starts alive when the low two bits of its
    // draw are zero, about a quarter of the cells.
    std::mt19937 rng(7);
    FretboardCanvasModel::LifeGrid g{};
    for (auto& column : g)
        for (auto& cell : column) cell = (rng() & 3u) == 0;
    return g;
}

// The rule alone, with no painting; each result feeds the next iteration, so every pass advances a
// generation.
void BM_LifeRule(benchmark::State& state) {
    auto grid = randomGrid();
    for (auto _ : state) {
        grid = FretboardCanvasModel::nextGeneration(grid);
        benchmark::DoNotOptimize(grid);
    }
}
BENCHMARK(BM_LifeRule);

// One generation as the canvas runs it: the rule, then painting all 126 cells and queueing
// the changed frames.
void BM_LifeGeneration(benchmark::State& state) {
    InlineHost host;
    FretLight fretlight(host);
    FretboardCanvasModel canvas(host, fretlight);
    const auto start = randomGrid();
    canvas.setLifeGrid(start);
    for (auto _ : state) {
        canvas.setLifeGrid(FretboardCanvasModel::nextGeneration(canvas.lifeGrid()));
        canvas.paintLife();
        state.PauseTiming();
        // When lifeIsRunning reports false, the grid goes back to the starting one outside the
        // timed part, so the later generations still have cells to work on.
        if (!canvas.lifeIsRunning()) canvas.setLifeGrid(start);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LifeGeneration);

// One wave frame: clear, draw the 22-point zig-zag, queue the changed frames.
void BM_WaveFrame(benchmark::State& state) {
    InlineHost host;
    FretLight fretlight(host);
    FretboardCanvasModel canvas(host, fretlight);
    LEDAnimationSettings settings;
    for (auto _ : state) {
        // Cleared first so that only this frame's points are lit.
        fretlight.clearData();
        canvas.sinGenerator(settings);
        fretlight.sendCurrentSetting();
        // The offset steps through 0–21, one per point of the zig-zag; after 21 it wraps to 0.
        settings.offset = (settings.offset + 1) % 22;
    }
}
BENCHMARK(BM_WaveFrame);

}  // namespace

BENCHMARK_MAIN();
