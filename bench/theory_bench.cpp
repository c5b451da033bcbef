// Cost of reading the theory tables cold (every table from its file, as on first use after
// launch) and of the hot operations built on them.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/paths.h"
#include "theory/chord_definition.h"
#include "theory/theory_resources.h"

namespace {

using doveded::TheoryResources;

// Every benchmark below reads its tables from the resources folder that Paths::fromEnvironment
// picks.
std::filesystem::path folder() {
    return doveded::Paths::fromEnvironment().resources;
}

// Every table the hub loads, each from its file, into a fresh object.
void touchEveryTable(const TheoryResources& r) {
    // Each line asks for one table and keeps its size alive through DoNotOptimize, so the compiler
    // cannot drop the call and the table has to be produced.
    benchmark::DoNotOptimize(r.noteNames().size());
    benchmark::DoNotOptimize(r.noteNamesAll().size());
    benchmark::DoNotOptimize(r.scaleIntervalsBasicRaw().size());
    benchmark::DoNotOptimize(r.scaleIntervalsAdvancedRaw().size());
    benchmark::DoNotOptimize(r.minorIntervals().size());
    benchmark::DoNotOptimize(r.chordTypeDefinitions().size());
    benchmark::DoNotOptimize(r.allChordTypes().size());
    benchmark::DoNotOptimize(r.allChordTypesBasic().size());
    benchmark::DoNotOptimize(r.scaleIntervalsBasic().size());
    benchmark::DoNotOptimize(r.scaleTypeNamesAdvanced().size());
    benchmark::DoNotOptimize(r.chordAbbreviations().size());
    benchmark::DoNotOptimize(r.scaleModeNames().size());
    benchmark::DoNotOptimize(r.intervalNames().size());
    benchmark::DoNotOptimize(r.intervalNamesFlat().size());
    benchmark::DoNotOptimize(r.intervalNamesSharp().size());
    // This table is measured with count() rather than size(); the effect is the same: the table
    // must be built.
    benchmark::DoNotOptimize(r.chordPatternArray().count());
    benchmark::DoNotOptimize(r.tempoDict().size());
    benchmark::DoNotOptimize(r.soundNames().size());
    benchmark::DoNotOptimize(r.generalMidi().size());
    benchmark::DoNotOptimize(r.helpPaths().size());
}

void BM_LoadAllTheoryTablesCold(benchmark::State& state) {
    const auto resources = folder();
    for (auto _ : state) {
        // A fresh object each iteration means every table is read from its file again, never from
        // an earlier run's copy; the numberOfStrings option always answers 6.
        TheoryResources r(resources, {.numberOfStrings = [] { return 6; }});
        touchEveryTable(r);
    }
}
BENCHMARK(BM_LoadAllTheoryTablesCold)->Unit(benchmark::kMillisecond);

void BM_LoadChordDefinitionsCold(benchmark::State& state) {
    const auto resources = folder();
    for (auto _ : state) {
        // Default options here, and only the chord type definitions are touched, so this isolates
        // that one table's cold read.
        TheoryResources r(resources);
        benchmark::DoNotOptimize(r.chordTypeDefinitions().size());
    }
}
BENCHMARK(BM_LoadChordDefinitionsCold)->Unit(benchmark::kMillisecond);

void BM_ParseDefinition(benchmark::State& state) {
    // The same seven elements, with parenthesised, flat and sharp entries, are parsed into a new
    // definition each iteration.
    const std::vector<std::string> elements = {"1", "3", "(5)", "♭7", "(9)", "♯11", "13"};
    for (auto _ : state) {
        doveded::ChordDefinition d(elements, "13 Sharp 11");
        benchmark::DoNotOptimize(d.possibleChordValues().size());
    }
}
BENCHMARK(BM_ParseDefinition);

void BM_ResolveChordTypeName(benchmark::State& state) {
    TheoryResources r(folder());
    // Full names, abbreviations and "nope" are all resolved in every iteration, so the time is per
    // pass over all five.
    const std::vector<std::string> names = {"Major", "maj7", "dim7", "Minor 7 Flat 5", "nope"};
    // Loaded once before the loop, so the timing covers name lookup rather than the first read of
    // the file.
    r.chordTypeDefinitions();
    for (auto _ : state)
        for (const auto& n : names) benchmark::DoNotOptimize(r.getChordTypeDefArray(n));
}
BENCHMARK(BM_ResolveChordTypeName);

void BM_SpellEveryScaleInTwelveKeys(benchmark::State& state) {
    TheoryResources r(folder());
    const auto& scales = r.scaleIntervalsAdvancedRaw();
    // Calls per iteration are scales × 12 keys × notes; a seven-note scale gives 84, and even keys
    // pass true as the third argument while odd keys pass false.
    for (auto _ : state)
        for (const auto& [name, d] : scales)
            for (int key = 0; key < 12; ++key)
                for (int i = 0; i < d->count(); ++i)
                    benchmark::DoNotOptimize(d->realNoteName(i, key, key % 2 == 0));
}
BENCHMARK(BM_SpellEveryScaleInTwelveKeys)->Unit(benchmark::kMicrosecond);

}  // namespace
