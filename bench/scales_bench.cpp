// Latency of the Scales screen on the largest instrument of the catalogue (8 strings, 24 frets)
// with the advanced scale types: from a selection on the key or scale-type wheel to the new
// layouts in place (their diagram rows built and the chosen one shown on the board), cold: the
// scale tables are read by a fresh hub, so the first selection pays for them as a user's first
// would. The screen runs on a virtual-time platform, so the figure is the layout computation,
// the diagram rows and the board's display pass on one thread. Aim: within one 16 ms frame.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "fretboard/fretboard_view.h"
#include "instrument/instrument_tools_model.h"
#include "midi/midi_output.h"
#include "platform/platform.h"
#include "screens/scales/scales_view_controller.h"
#include "sound/sound_font.h"
#include "store/doveded_shared_data.h"
#include "ui/menu_controller.h"
#include "ui/screen_ports.h"

namespace doveded {
namespace {

constexpr const char* kInstrument = "8-String Guitar";

std::filesystem::path resources() {
    if (const char* env = std::getenv("DOVEDED_RESOURCES")) return env;
    return defaultResourcesFolder();
}

struct Rig {
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("scales_bench_" + std::to_string(::getpid()));
    TestPlatform platform{Paths{resources(), dir / "config", dir / "data", dir / "docs"}};
    DovededSharedData hub{platform};
    MenuController menu{platform};
    std::unique_ptr<HubNotePlayers> players;
    std::unique_ptr<FretboardView> board;
    std::unique_ptr<ScalesViewController> screen;

    Rig() {
        SoundEngineConfig config;
        config.output.live = false;
        config.resources = resources();
        SoundFontSearch search;
        search.resources = config.resources;
        const auto found = locateSoundFont(search);
        config.soundFont = found.file;
        config.soundFontProblem = found.problem;
        hub.setAudioFactories({[config] { return config; },
                               [] { return std::vector<std::unique_ptr<MidiBackend>>{}; }});
        players = std::make_unique<HubNotePlayers>(hub);
        hub.settings().setCurrentInstrument(kInstrument);
        hub.setCurrentInstrument(kInstrument);
        hub.settings().setAdvanced(true);
        hub.setCurrentKey("C");
        hub.setScaleType("Major");
        board = std::make_unique<FretboardView>(hub, players.get());
        screen = std::make_unique<ScalesViewController>(
            ScreenDependencies{hub, menu, nullptr, nullptr, board.get(), nullptr, players.get()});
    }
    // The screen loaded and in front, as the tab controller brings it.
    void show() {
        screen->viewDidLoad();
        screen->viewWillAppear();
        screen->viewDidAppear();
        platform.advance(0.1);
    }
    ~Rig() {
        screen.reset();
        board.reset();
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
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
