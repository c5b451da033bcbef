// Latency of the Chords screen on the largest instrument of the catalogue (8 strings, 24
// frets): from a selection on the key wheel to the chosen fingering's notes being handed to
// the note player, with the fingering search cold (caches emptied before each selection) and
// warm. The screen runs on a virtual-time platform whose chord queue works inline, so the
// figure is the search, the diagram rows, the board's display pass and the strum scheduling
// on one thread. Aim: under 50 ms.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "screen_bench_rig.h"
#include "screens/chords/chords_view_controller.h"
#include "store/doveded_shared_data.h"

namespace doveded {
namespace {

constexpr const char* kInstrument = "8-String Guitar";

struct Rig : bench::ScreenBenchRig<ChordsViewController> {
    Rig() : ScreenBenchRig("fretboard_bench", kInstrument) { show(1.0); }
};

void selectionToNotes(benchmark::State& state, bool cold) {
    Rig rig;
    const auto& keys = rig.screen->picker().keys();
    std::size_t next = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (cold) rig.hub.instrumentModel()->clearChordArrayCache();
        const int row = rig.screen->picker().rowForKey(keys[next++ % keys.size()]);
        state.ResumeTiming();
        rig.screen->processSelectRow(row, ChordPicker::kKey);
        rig.platform.advance(0);  // the search's result taken on the main queue, notes scheduled
        state.PauseTiming();
        if (rig.screen->currentChordArray().empty()) state.SkipWithError("no fingerings found");
        rig.platform.advance(1.0);  // the strum plays out
        state.ResumeTiming();
    }
    state.counters["fingerings"] = static_cast<double>(rig.screen->currentChordArray().size());
}

void BM_WheelSelectionToNotesCold(benchmark::State& state) {
    selectionToNotes(state, true);
}
void BM_WheelSelectionToNotesWarm(benchmark::State& state) {
    selectionToNotes(state, false);
}
// The search alone, for comparison: what the chord queue spends of the figures above.
void BM_FingeringSearchCold(benchmark::State& state) {
    Rig rig;
    auto* model = rig.hub.instrumentModel();
    const auto& keys = rig.screen->picker().keys();
    std::size_t next = 0;
    std::size_t found = 0;
    for (auto _ : state) {
        state.PauseTiming();
        model->clearChordArrayCache();
        const std::string key = keys[next++ % keys.size()];
        state.ResumeTiming();
        found = model->chordsForNoteName(key, "Major", 0, model->numberOfStrings())->size();
    }
    state.counters["fingerings"] = static_cast<double>(found);
}
BENCHMARK(BM_FingeringSearchCold)->Unit(benchmark::kMillisecond)->Iterations(34);
BENCHMARK(BM_WheelSelectionToNotesCold)->Unit(benchmark::kMillisecond)->Iterations(34);
BENCHMARK(BM_WheelSelectionToNotesWarm)->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace
}  // namespace doveded

BENCHMARK_MAIN();
