// Cost of the tuner's pitch analysis: one window at 44.1 kHz for a guitar (4096 samples) and a
// bass (8192), which must stay far below the ~23 ms between captured blocks; the sample
// store's per-block work; and, side by side on the same inputs, aubio's "yin", "yinfft" and
// "mcomb" (its harmonic comb): time per analysis and the error in cents over a sweep of pure and
// harmonic tones from 30 Hz to 1500 Hz.
#include <aubio/aubio.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <numbers>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "tuner/circular_audio_sample_store.h"
#include "tuner/pitch_analyzer.h"

namespace {

constexpr float kSampleRate = 44100.0f;
constexpr float kHiBound = 4500.0f;

// The low bound that gives a window of the given length: 44100 / (window / 4).
float lowBoundFor(std::size_t window) {
    return kSampleRate / static_cast<float>(window / 4);
}

std::vector<std::int16_t> tone(double hz, std::size_t count, int harmonics, double phase = 0.3) {
    std::vector<double> acc(count, 0.0);
    for (int h = 1; h <= harmonics && h * hz < kSampleRate / 2; ++h) {
        for (std::size_t i = 0; i < count; ++i) {
            const double t = static_cast<double>(i) / kSampleRate;
            acc[i] += std::sin(2.0 * std::numbers::pi * h * hz * t + phase * h) / h;
        }
    }
    double peak = 1e-9;
    for (double v : acc) peak = std::max(peak, std::abs(v));
    std::vector<std::int16_t> out(count);
    for (std::size_t i = 0; i < count; ++i)
        out[i] = static_cast<std::int16_t>(std::lround(acc[i] / peak * 15000.0));
    return out;
}

// aubio's detector over whole windows: the hop equals the window, so each call analyses a
// window of new samples only.
class AubioDetector {
  public:
    AubioDetector(const char* method, std::size_t window)
        : pitch_(new_aubio_pitch(method, static_cast<uint_t>(window), static_cast<uint_t>(window),
                                 static_cast<uint_t>(kSampleRate)),
                 del_aubio_pitch),
          in_(new_fvec(static_cast<uint_t>(window)), del_fvec),
          out_(new_fvec(1), del_fvec) {
        aubio_pitch_set_unit(pitch_.get(), "Hz");
        aubio_pitch_set_silence(pitch_.get(), -90.0f);
    }
    // Samples longer than a window go in window by window and the last answer counts: "mcomb"
    // reads a window well only after the one before it (its phase vocoder looks back).
    std::optional<float> analyse(std::span<const std::int16_t> samples) {
        const std::size_t n = in_->length;
        for (std::size_t start = 0; start + n <= samples.size(); start += n) {
            for (std::size_t i = 0; i < n; ++i) in_->data[i] = samples[start + i] / 32768.0f;
            aubio_pitch_do(pitch_.get(), in_.get(), out_.get());
        }
        const float f = out_->data[0];
        return f > 0.0f ? std::optional<float>(f) : std::nullopt;
    }

  private:
    std::unique_ptr<aubio_pitch_t, void (*)(aubio_pitch_t*)> pitch_;
    std::unique_ptr<fvec_t, void (*)(fvec_t*)> in_;
    std::unique_ptr<fvec_t, void (*)(fvec_t*)> out_;
};

using Detector = std::function<std::optional<float>(std::span<const std::int16_t>)>;

// Arguments: 0 ours, 1 aubio yin, 2 aubio yinfft, 3 aubio mcomb; and the window length.
Detector makeDetector(int which, std::size_t window) {
    if (which == 0) {
        auto analyzer =
            std::make_shared<doveded::PitchAnalyzer>(kSampleRate, lowBoundFor(window), kHiBound);
        return [analyzer](std::span<const std::int16_t> s) { return analyzer->analyse(s); };
    }
    const char* method = which == 1 ? "yin" : which == 2 ? "yinfft" : "mcomb";
    auto aubio = std::make_shared<AubioDetector>(method, window);
    return [aubio](std::span<const std::int16_t> s) { return aubio->analyse(s); };
}

const char* detectorName(int which) {
    return which == 0 ? "ours" : which == 1 ? "yin" : which == 2 ? "yinfft" : "mcomb";
}

// Time of one analysis of a harmonic low E (82.41 Hz), the same window for every detector.
void BM_AnalyseWindow(benchmark::State& state) {
    const auto which = static_cast<int>(state.range(0));
    const auto window = static_cast<std::size_t>(state.range(1));
    Detector detect = makeDetector(which, window);
    const auto samples = tone(82.41, window, 20);
    for (auto _ : state) benchmark::DoNotOptimize(detect(samples));
    state.SetLabel(detectorName(which));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AnalyseWindow)
    ->ArgsProduct({{0, 1, 2, 3}, {4096, 8192}})
    ->ArgNames({"detector", "window"})
    ->Unit(benchmark::kMicrosecond);

// Accuracy over a sweep: pure tones and harmonic tones (20 partials at 1/h) at quarter-tone
// steps, each a little off the grid, from 30 Hz (45 Hz for 4096-sample windows, whose lowest
// period our detector cannot exceed) to 1500 Hz. Counters: the mean and largest error in cents
// of the readings within 50 cents of the truth, and the tones read wrong (off by more, or not
// at all). The sweep runs once; its time is not the point.
void BM_AccuracySweep(benchmark::State& state) {
    const auto which = static_cast<int>(state.range(0));
    const auto window = static_cast<std::size_t>(state.range(1));
    const int harmonics = static_cast<int>(state.range(2));
    Detector detect = makeDetector(which, window);
    const double lowest = window >= 8192 ? 30.0 : 45.0;
    double sum = 0.0, worst = 0.0;
    int good = 0, wrong = 0;
    for (auto _ : state) {
        sum = worst = 0.0;
        good = wrong = 0;
        for (double hz = lowest; hz <= 1500.0; hz *= std::exp2(1.0 / 24.0)) {
            const double f = hz * std::exp2(0.13 / 12.0);  // off the grid
            // Two windows of the tone: ours reads the newest window, aubio both in turn.
            const auto samples = tone(f, 2 * window, harmonics);
            const std::optional<float> reading = detect(samples);
            const double error = reading ? 1200.0 * std::log2(*reading / f) : 1e9;
            if (std::abs(error) <= 50.0) {
                sum += std::abs(error);
                worst = std::max(worst, std::abs(error));
                ++good;
            } else {
                ++wrong;
            }
        }
    }
    state.SetLabel(std::string(detectorName(which)) + (harmonics == 1 ? " pure" : " harmonic"));
    state.counters["mean_cents"] = good > 0 ? sum / good : 0.0;
    state.counters["max_cents"] = worst;
    state.counters["wrong"] = wrong;
    state.counters["tones"] = good + wrong;
}
BENCHMARK(BM_AccuracySweep)
    ->ArgsProduct({{0, 1, 2, 3}, {4096, 8192}, {1, 20}})
    ->ArgNames({"detector", "window", "harmonics"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Noise finds no peak: the whole search runs, the worst case for the peak scan.
void BM_AnalyseNoiseWindow(benchmark::State& state) {
    doveded::PitchAnalyzer analyzer(kSampleRate, kSampleRate / 1024.0f, kHiBound);
    std::mt19937 rng(1);
    std::uniform_int_distribution<int> dist(-10000, 10000);
    std::vector<std::int16_t> window(static_cast<std::size_t>(analyzer.bufferSize()));
    for (auto& s : window) s = static_cast<std::int16_t>(dist(rng));
    for (auto _ : state) benchmark::DoNotOptimize(analyzer.analyse(window));
}
BENCHMARK(BM_AnalyseNoiseWindow)->Unit(benchmark::kMicrosecond);

// One captured block of 1024 samples appended, plus the 4096-sample window copied out.
void BM_StoreAppendAndWindow(benchmark::State& state) {
    doveded::CircularAudioSampleStore store(3 * 4096);
    const auto block = tone(440.0, 1024, 1);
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
