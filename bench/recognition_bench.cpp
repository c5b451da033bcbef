// Cost of naming a chord from its notes against the shipped combined chord set (111 types):
// one recognition of 3, 4 and 6 notes, returning a fresh result list or filling a reused one,
// the detector text built on top, and building the recogniser's tables.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/paths.h"
#include "theory/chord_recogniser.h"
#include "theory/chord_recognition_texts.h"
#include "theory/theory_resources.h"

namespace {

using doveded::ChordRecogniser;
using doveded::ChordRecord;
using doveded::RecognitionKey;

const doveded::TheoryResources& resources() {
    static const doveded::TheoryResources r(doveded::Paths::fromEnvironment().resources);
    return r;
}

const ChordRecogniser& recogniser() {
    static const ChordRecogniser r = ChordRecogniser::fromResources(resources());
    return r;
}

const RecognitionKey kKeyOfC{0, true};

const std::vector<int>& chord(int notes) {
    // C E G; G B D F; the open strings E A D G B E (Em11, five pitch classes); C E G B♭ D F
    // (six pitch classes, the widest common input).
    static const std::vector<int> three = {48, 52, 55};
    static const std::vector<int> four = {43, 47, 50, 53};
    static const std::vector<int> six = {40, 45, 50, 55, 59, 64};
    static const std::vector<int> sixDistinct = {48, 52, 55, 58, 62, 65};
    switch (notes) {
        case 3:
            return three;
        case 4:
            return four;
        case 6:
            return six;
        default:
            return sixDistinct;
    }
}

void BM_Recognise(benchmark::State& state) {
    const auto& r = recogniser();
    const auto& notes = chord(static_cast<int>(state.range(0)));
    std::size_t records = 0;
    for (auto _ : state) {
        auto result = r.chordRecogniser(notes, kKeyOfC);
        records = result->size();
        benchmark::DoNotOptimize(result);
    }
    state.counters["records"] = static_cast<double>(records);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Recognise)->ArgName("notes")->Arg(3)->Arg(4)->Arg(6)->Arg(66);

void BM_RecogniseIntoReusedList(benchmark::State& state) {
    const auto& r = recogniser();
    const auto& notes = chord(static_cast<int>(state.range(0)));
    std::vector<ChordRecord> out;
    for (auto _ : state) {
        r.recognise(notes, kKeyOfC, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RecogniseIntoReusedList)->ArgName("notes")->Arg(3)->Arg(4)->Arg(6)->Arg(66);

void BM_ChordNameForNotes(benchmark::State& state) {
    const auto& r = recogniser();
    const auto& notes = chord(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto text = doveded::chordNameForNotes(notes, r, kKeyOfC);
        benchmark::DoNotOptimize(text);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ChordNameForNotes)->ArgName("notes")->Arg(3)->Arg(6);

// Once per change of instrument: the definitions are already loaded.
void BM_BuildRecogniser(benchmark::State& state) {
    const auto& res = resources();
    (void)recogniser();
    for (auto _ : state) {
        auto r = ChordRecogniser::fromResources(res);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_BuildRecogniser)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
