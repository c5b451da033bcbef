// Latency of the Scales screen on the largest instrument of the catalogue (8 strings, 24 frets)
// with the advanced scale types: from a selection on the key or scale-type wheel to the new
// layouts in place (their diagram rows built and the chosen one shown on the board), cold: the
// scale tables are read by a fresh hub, so the first selection pays for them as a user's first
// would. The screen runs on a virtual-time platform, so the figure is the layout computation,
// the diagram rows and the board's display pass on one thread. Aim: within one 16 ms frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "instrument/instrument_tools_model.h"
#include "screen_bench_rig.h"
#include "screens/scales/scales_view_controller.h"
#include "store/doveded_shared_data.h"

namespace doveded {
namespace {

constexpr const char* kInstrument = "8-String Guitar";

struct Rig : bench::ScreenBenchRig<ScalesViewController> {
    Rig()
        : ScreenBenchRig("scales_bench", kInstrument, [](DovededSharedData& hub) {
              hub.settings().setAdvanced(true);
              hub.setCurrentKey("C");
              hub.setScaleType("Major");
          }) {}
    void show() { ScreenBenchRig::show(0.1); }
};

void check(benchmark::State& state, const Rig& rig) {
    if (rig.screen->currentScaleArray().empty()) state.SkipWithError("no layouts");
}

// The screen's first appearance in a fresh process: the scale tables read, the first layouts.
void BM_ScalesFirstShownCold(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto rig = std::make_unique<Rig>();
        state.ResumeTiming();
        rig->show();
        state.PauseTiming();
        check(state, *rig);
        rig.reset();
        state.ResumeTiming();
    }
}

// One selection on a wheel; `component` 0 steps the key, 1 the scale type through every
// advanced type.
void selection(benchmark::State& state, int component) {
    auto rig = std::make_unique<Rig>();
    rig->show();
    const int count = static_cast<int>(component == ScalePicker::kKey
                                           ? rig->screen->picker().keys().size()
                                           : rig->screen->picker().scaleTypes().size());
    int next = 0;
    std::size_t layouts = 0;
    for (auto _ : state) {
        rig->screen->processSelectRow(count + (next++ % count), component);
        state.PauseTiming();
        layouts += rig->screen->currentScaleArray().size();
        state.ResumeTiming();
    }
    state.counters["layouts_per_scale"] =
        static_cast<double>(layouts) / static_cast<double>(state.iterations());
    state.counters["scale_types"] = static_cast<double>(rig->screen->picker().scaleTypes().size());
}

void BM_KeySelectionToLayoutsShown(benchmark::State& state) {
    selection(state, ScalePicker::kKey);
}
void BM_ScaleTypeSelectionToLayoutsShown(benchmark::State& state) {
    selection(state, ScalePicker::kScaleType);
}

// The layout computation alone, for comparison.
void BM_LayoutComputation(benchmark::State& state) {
    Rig rig;
    auto* model = rig.hub.instrumentModel();
    const auto types = rig.hub.theory().scaleTypeNamesAdvanced();
    std::size_t next = 0;
    for (auto _ : state) {
        const auto& type = types[next++ % types.size()];
        benchmark::DoNotOptimize(
            model->scalesForScaleTypeWithMode(0, 9, type, 0, model->numberOfStrings()));
    }
}

BENCHMARK(BM_ScalesFirstShownCold)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_KeySelectionToLayoutsShown)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScaleTypeSelectionToLayoutsShown)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayoutComputation)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace doveded

BENCHMARK_MAIN();
