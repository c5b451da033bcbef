// How exactly the metronome's clicks land: five minutes rendered at 60, 120 and 240 BPM through
// the engine on virtual display frames and the click stream, with the onset of every click
// found in the audio and compared with its grid time. "late" runs delay every fifth display
// frame by 40 ms and drop every eleventh. For comparison, "notified" places each click the way
// a player started by the beat notification would: at the edge of the next 512-frame audio
// block after the notification arrives. Also the engine's cost per display tick.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "metronome/click_stream.h"
#include "metronome/metronome_model.h"
#include "metronome/metronome_render.h"
#include "platform/notification_names.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "sound/sound_player.h"

namespace doveded {
namespace {

constexpr double kSeconds = 300.0;
constexpr double kOnsetFraction = 0.1;  // an onset is where a click first reaches 10 % of its peak

const SoundEngineConfig& engineConfig() {
    static const SoundEngineConfig config = offlineClickConfig(defaultResourcesFolder());
    return config;
}

struct SoundShape {
    float peak = 0.0f;   // of the mono click at full gain
    double onset = 0.0;  // frames from its start to its own onset
};

SoundShape shapeOf(const ClickSample& s) {
    SoundShape shape;
    std::vector<float> mono(s.frames());
    for (std::size_t i = 0; i < s.frames(); ++i) {
        mono[i] = 0.5f * (s.left[i] + s.right[i]);
        shape.peak = std::max(shape.peak, std::abs(mono[i]));
    }
    std::size_t i = 0;
    while (i < mono.size() && std::abs(mono[i]) < kOnsetFraction * shape.peak) ++i;
    shape.onset = static_cast<double>(i);
    return shape;
}

struct Errors {
    double meanMs = 0.0;
    double maxMs = 0.0;
    double rawMeanMs = 0.0;  // onset against the grid, before taking off the sound's own attack
    int measured = 0;
    int ambiguous = 0;
};

// The first sample within ±10 ms of each grid time where the audio reaches the threshold of
// that click's sound, taken back by the sound's own onset.
Errors measureOnsets(const std::vector<float>& audio, const std::vector<RenderedBeat>& beats,
                     double rate, ClickSounds& sounds) {
    std::map<std::string, SoundShape> shapes;
    const float gain = SoundPlayer::volume();
    const auto window = static_cast<std::ptrdiff_t>(0.01 * rate);
    Errors e;
    double sum = 0.0, rawSum = 0.0;
    for (const auto& b : beats) {
        if (b.sound.empty()) continue;
        auto it = shapes.find(b.sound);
        if (it == shapes.end())
            it = shapes.emplace(b.sound, shapeOf(*sounds.sample(b.sound))).first;
        const SoundShape& shape = it->second;
        const float threshold = static_cast<float>(kOnsetFraction) * shape.peak * gain;
        const auto grid = static_cast<std::ptrdiff_t>(std::llround(b.time * rate));
        const auto from = std::max<std::ptrdiff_t>(0, grid - window);
        const auto to =
            std::min<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(audio.size()), grid + 3 * window);
        if (from > 0 && std::abs(audio[static_cast<std::size_t>(from)]) >= threshold) {
            ++e.ambiguous;  // still loud from the click before
            continue;
        }
        std::ptrdiff_t i = from;
        while (i < to && std::abs(audio[static_cast<std::size_t>(i)]) < threshold) ++i;
        if (i == to) {
            ++e.ambiguous;
            continue;
        }
        const double raw = static_cast<double>(i - grid) / rate * 1000.0;
        const double error = (static_cast<double>(i - grid) - shape.onset) / rate * 1000.0;
        sum += std::abs(error);
        rawSum += raw;
        e.maxMs = std::max(e.maxMs, std::abs(error));
        ++e.measured;
    }
    if (e.measured) {
        e.meanMs = sum / e.measured;
        e.rawMeanMs = rawSum / e.measured;
    }
    return e;
}

void report(benchmark::State& state, const Errors& e, const ClickStream::Stats& stats) {
    state.counters["mean_error_ms"] = e.meanMs;
    state.counters["max_error_ms"] = e.maxMs;
    state.counters["raw_mean_ms"] = e.rawMeanMs;
    state.counters["clicks"] = e.measured;
    state.counters["ambiguous"] = e.ambiguous;
    state.counters["late"] = static_cast<double>(stats.late);
    state.counters["dropped"] = static_cast<double>(stats.dropped);
}

double lateFrames(std::int64_t k) {
    if (k % 11 == 0) return 1.0 / 60;  // dropped: handled with the next frame
    return k % 5 == 0 ? 0.04 : 0.0;
}

void BM_ClickOnsets(benchmark::State& state) {
    const int bpm = static_cast<int>(state.range(0));
    const bool late = state.range(1) != 0;
    ClickSounds sounds(engineConfig());
    MetronomeRendering rendering;
    for (auto _ : state) {
        MetronomeRenderOptions options;
        options.bpm = bpm;
        options.seconds = kSeconds;
        if (late) options.frameLateness = lateFrames;
        rendering = renderMetronome(options, engineConfig());
        benchmark::DoNotOptimize(rendering.samples.data());
    }
    report(state, measureOnsets(rendering.samples, rendering.beats, rendering.sampleRate, sounds),
           rendering.stats);
}
BENCHMARK(BM_ClickOnsets)
    ->ArgNames({"bpm", "late"})
    ->ArgsProduct({{60, 120, 240}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The same engine with each click started when its beat notification arrives, at the next
// 512-frame block edge, as a synthesiser fed from the main thread would start it.
void BM_NotifiedClickOnsets(benchmark::State& state) {
    const int bpm = static_cast<int>(state.range(0));
    const bool late = state.range(1) != 0;
    constexpr int kBlock = 512;
    ClickSounds sounds(engineConfig());
    Errors errors;
    ClickStream::Stats stats;
    for (auto _ : state) {
        auto shared = std::make_shared<ClickSounds>(engineConfig());
        std::shared_ptr<ClickStream> stream = ClickStream::offline(shared);
        const double rate = shared->sampleRate();
        ManualClock clock(100.0);
        ManualMainQueue queue(clock);
        NotificationCenter center(kAppIdentifier);
        InlineWorkQueue high("HighPrioritySerialQueue", &queue);
        std::vector<std::string> names = {"Kick", "HiHat", "WoodBlock", ""};
        MetronomeModel model(MetronomeContext{clock, queue, center, high, names}, nullptr);
        model.setBPM(static_cast<std::uint16_t>(bpm));
        std::vector<RenderedBeat> beats;
        center.addObserver(&beats, kUpdateBeatNotification, [&](const Notification& n) {
            const int kind = std::any_cast<int>(n.object);
            const double grid = static_cast<double>(beats.size()) * model.timePerItem();
            beats.push_back({grid, kind, model.soundNameForKind(kind)});
            if (beats.back().sound.empty()) return;
            const double since = clock.now() - model.metronomeStartTime();
            const double edge = std::ceil(since * rate / kBlock) * kBlock / rate;
            stream->scheduleClick(model.metronomeStartTime() + edge, beats.back().sound);
        });
        model.start();
        std::vector<float> audio;
        std::vector<float> left(kBlock), right(kBlock);
        double last = clock.now();
        for (std::int64_t k = 1;; ++k) {
            double due = 100.0 + static_cast<double>(k) / 60.0 + (late ? lateFrames(k) : 0.0);
            due = std::max(due, last);
            last = due;
            queue.advanceTo(due);
            center.post(kDisplayTimerTickEvent);
            queue.drain();
            if (!stream->origin() && model.metronomeStartTime() != 0.0)
                stream->setOrigin(model.metronomeStartTime());
            if (!stream->origin()) continue;
            const double elapsed = clock.now() - *stream->origin();
            while (static_cast<double>(audio.size()) + kBlock <= elapsed * rate) {
                std::fill(left.begin(), left.end(), 0.0f);
                std::fill(right.begin(), right.end(), 0.0f);
                stream->render(kBlock, left.data(), right.data());
                for (int i = 0; i < kBlock; ++i)
                    audio.push_back(0.5f * (left[static_cast<std::size_t>(i)] +
                                            right[static_cast<std::size_t>(i)]));
            }
            if (elapsed > kSeconds) break;
        }
        std::erase_if(beats, [](const RenderedBeat& b) { return b.time >= kSeconds - 0.1; });
        errors = measureOnsets(audio, beats, rate, sounds);
        stats = stream->stats();
        center.removeObserver(&beats);
    }
    report(state, errors, stats);
}
BENCHMARK(BM_NotifiedClickOnsets)
    ->ArgNames({"bpm", "late"})
    ->ArgsProduct({{60, 120, 240}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// One display tick of a playing engine: mostly a comparison with the clock, now and then a
// beat announced and a click handed over.
void BM_TickEvent(benchmark::State& state) {
    ManualClock clock(100.0);
    ManualMainQueue queue(clock);
    NotificationCenter center(kAppIdentifier);
    InlineWorkQueue high("HighPrioritySerialQueue", &queue);
    std::vector<std::string> names = {"Kick", "HiHat", "WoodBlock", ""};
    struct NullClicks final : ClickOutput {
        void scheduleClick(double, const std::string&) override {}
        void cancelClicksFrom(double) override {}
        void cancelClicks() override {}
        void playNow(const std::string&) override {}
    };
    MetronomeModel model(MetronomeContext{clock, queue, center, high, names},
                         std::make_shared<NullClicks>());
    model.setBPM(240);
    model.start();
    for (auto _ : state) {
        clock.advance(1.0 / 60);
        model.tickEvent();
        queue.drain();
    }
}
BENCHMARK(BM_TickEvent);

}  // namespace
}  // namespace doveded

BENCHMARK_MAIN();
