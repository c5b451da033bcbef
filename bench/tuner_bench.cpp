// Cost of the tuner's pitch analysis: one window at 44.1 kHz for a guitar (4096 samples) and a
// bass (8192), which must stay far below the ~12 ms between captured blocks; and the sample
// store's per-block work.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

#include "tuner/circular_audio_sample_store.h"
#include "tuner/pitch_analyzer.h"

namespace {

constexpr float kSampleRate = 44100.0f;

std::vector<std::int16_t> tone(double hz, std::size_t count) {
    std::vector<std::int16_t> out(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double v =
            15000.0 * std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / kSampleRate);
        out[i] = static_cast<std::int16_t>(std::lround(v));
    }
    return out;
}

// Arguments: the low bound's divisor of the sample rate (1024 guitar, 2048 bass).
void BM_AnalyseWindow(benchmark::State& state) {
    const auto lowBound = kSampleRate / static_cast<float>(state.range(0));
    doveded::PitchAnalyzer analyzer(kSampleRate, lowBound, 4500.0f);
    const auto window = tone(82.41, static_cast<std::size_t>(analyzer.bufferSize()));
    for (auto _ : state) benchmark::DoNotOptimize(analyzer.analyse(window));
    state.counters["window"] = analyzer.bufferSize();
    state.counters["lags"] = analyzer.lastLag() - analyzer.firstLag() + 1;
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AnalyseWindow)->Arg(1024)->Arg(2048)->Unit(benchmark::kMicrosecond);

// Noise finds no peak: the whole search runs, the worst case for the peak scan.
void BM_AnalyseNoiseWindow(benchmark::State& state) {
    doveded::PitchAnalyzer analyzer(kSampleRate, kSampleRate / 1024.0f, 4500.0f);
    std::mt19937 rng(1);
    std::uniform_int_distribution<int> dist(-10000, 10000);
    std::vector<std::int16_t> window(static_cast<std::size_t>(analyzer.bufferSize()));
    for (auto& s : window) s = static_cast<std::int16_t>(dist(rng));
    for (auto _ : state) benchmark::DoNotOptimize(analyzer.analyse(window));
}
BENCHMARK(BM_AnalyseNoiseWindow)->Unit(benchmark::kMicrosecond);

// One captured block of 512 samples appended, plus the 4096-sample window copied out.
void BM_StoreAppendAndWindow(benchmark::State& state) {
    doveded::CircularAudioSampleStore store(3 * 4096);
    const auto block = tone(440.0, 512);
    std::vector<std::int16_t> window(4096);
    for (auto _ : state) {
        store.addSamples(block.data(), block.size());
        store.lastNRecords(window.size(), window);
        benchmark::DoNotOptimize(window.data());
    }
}
BENCHMARK(BM_StoreAppendAndWindow);

}  // namespace

BENCHMARK_MAIN();
