// Speed of the instrument model: cold chord searches over the whole catalogue (every chord
// type, every root, every instrument, caches emptied before each search), cached look-ups, and
// the scale layouts of every scale type in every key on every instrument.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "instrument/instrument_catalogue.h"
#include "instrument/instrument_context.h"
#include "platform/key_value_store.h"
#include "platform/paths.h"
#include "store/settings.h"
#include "theory/key_memory_settings.h"
#include "theory/key_state.h"
#include "theory/theory_resources.h"

namespace doveded {
namespace {

std::filesystem::path resources() {
    // DOVEDED_RESOURCES, when set, overrides the default resources folder.
    if (const char* env = std::getenv("DOVEDED_RESOURCES")) return env;
    return defaultResourcesFolder();
}

// The members depend on each other in declaration order: settings on store, keyState on
// keySettings, context on theory, keyState and settings, and catalogue on settings and context.
// The context's callback always returns 0.
struct World {
    InMemoryKeyValueStore store;
    Settings settings{&store};
    TheoryResources theory{resources()};
    KeyMemorySettings keySettings{"C", "Major"};
    KeyState keyState{keySettings};
    TheoryInstrumentContext context{theory, keyState, settings, [] { return 0; }};
    InstrumentCatalogue catalogue{settings, resources(), context};
};

World& world() {
    // Built on first use and shared by every benchmark in the process, so any change to its
    // settings carries over to the next one.
    static World w;
    return w;
}

double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // ru_maxrss is divided by 1024, so kilobytes become megabytes. It is the process's peak so
    // far, not one benchmark's own.
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

struct Spread {
    double median = 0, p99 = 0, max = 0, total = 0;
};

// Takes a copy, so sorting leaves the caller's vector as it was; an empty vector gives all zeros.
// The p99 index is capped at the last element: 1000 samples give min(999, 990) = 990, while 50
// samples give min(49, 49) = 49, the maximum. With an even count, the median is the upper of the
// two middle values.
Spread spread(std::vector<double> seconds) {
    Spread s;
    if (seconds.empty()) return s;
    std::sort(seconds.begin(), seconds.end());
    for (double t : seconds) s.total += t;
    s.median = seconds[seconds.size() / 2];
    s.p99 = seconds[std::min(seconds.size() - 1, seconds.size() * 99 / 100)];
    s.max = seconds.back();
    return s;
}

// scale turns seconds into the named unit (1e6 for "us"); total is always reported in
// milliseconds.
void report(benchmark::State& state, const Spread& s, const char* unit, double scale) {
    state.counters[std::string("median_") + unit] = s.median * scale;
    state.counters[std::string("p99_") + unit] = s.p99 * scale;
    state.counters[std::string("max_") + unit] = s.max * scale;
    state.counters["total_ms"] = s.total * 1e3;
    state.counters["peak_MB"] = peakMegabytes();
}

// Time on this thread's processor clock: the machine is shared, so wall time also counts the
// time other programs had the processor.
struct Clock {
    using time_point = double;
    static double now() {
        timespec t{};
        // Only the processor time of the calling thread counts, so time spent waiting does not
        // appear in the results.
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
    }
};
double since(double start) {
    return Clock::now() - start;
}

// One cold search per instrument, chord type and root, each after the caches were emptied.
void BM_ColdSearchSweep(benchmark::State& state) {
    auto& w = world();
    const auto types = w.theory.chordTypeDefinitionsRaw().names();
    const auto instruments = w.catalogue.instrumentNames();
    std::vector<double> times;
    double fingerings = 0;
    std::string slowest;
    // times is cleared on each iteration, so the spread covers only the last pass, while
    // fingerings adds up over every pass and is divided by the iteration count afterwards.
    for (auto _ : state) {
        times.clear();
        // worst restarts on each pass, so slowest names the slowest search of the last pass.
        double worst = 0;
        for (const auto& name : instruments) {
            auto* model = w.catalogue.getInstrumentModel(name);
            const int strings = model->numberOfStrings();
            for (const auto& type : types)
                for (int root = 0; root < 12; ++root) {
                    // The cache is emptied before each search, outside the timed span, so every
                    // search runs cold.
                    model->clearChordArrayCache();
                    const auto start = Clock::now();
                    const auto list = model->chordsForNote(root, type, 0, strings);
                    const double t = since(start);
                    benchmark::DoNotOptimize(list);
                    times.push_back(t);
                    fingerings += static_cast<double>(list->size());
                    if (t > worst) {
                        worst = t;
                        slowest = name + ", " + std::to_string(root) + " " + type;
                    }
                }
        }
    }
    report(state, spread(times), "us", 1e6);
    // searches is instruments × chord types × 12 roots for one pass.
    state.counters["searches"] = static_cast<double>(times.size());
    state.counters["fingerings"] = fingerings / static_cast<double>(state.iterations());
    state.SetLabel("slowest: " + slowest);
}
BENCHMARK(BM_ColdSearchSweep)->Unit(benchmark::kMillisecond)->Iterations(2);

// The same sweep with inversions and the wider advanced span: the largest lists.
void BM_ColdSearchSweepAdvancedInversions(benchmark::State& state) {
    auto& w = world();
    // The switches change the shared World and are turned back off afterwards, so later benchmarks
    // see the default settings again.
    w.settings.setAdvanced(true);
    w.settings.setShowInversions(true);
    BM_ColdSearchSweep(state);
    w.settings.setAdvanced(false);
    w.settings.setShowInversions(false);
}
BENCHMARK(BM_ColdSearchSweepAdvancedInversions)->Unit(benchmark::kMillisecond)->Iterations(1);

// A search that the cache answers, as a redrawn or reselected chord asks it.
void BM_CachedLookup(benchmark::State& state) {
    auto& w = world();
    auto* model =
        w.catalogue.getInstrumentModel(state.range(0) == 0 ? "Electric Guitar" : "8-String Guitar");
    const int strings = model->numberOfStrings();
    const std::vector<std::string> types = {"Major", "Minor", "7", "Minor 7", "Major 7", "Sus4"};
    for (const auto& t : types)
        for (int root = 0; root < 12; ++root) model->chordsForNote(root, t, 0, strings);
    std::size_t i = 0;
    for (auto _ : state) {
        const auto list =
            model->chordsForNote(int(i % 12), types[(i / 12) % types.size()], 0, strings);
        benchmark::DoNotOptimize(list);
        ++i;
    }
}
BENCHMARK(BM_CachedLookup)->Arg(0)->Arg(1)->Unit(benchmark::kNanosecond);

// Every scale type in every key on every instrument.
void BM_ScaleLayoutSweep(benchmark::State& state) {
    auto& w = world();
    auto types = w.theory.scaleTypeNamesBasic();
    // The advanced names are appended only when not already present, so no scale type is measured
    // twice.
    for (const auto& t : w.theory.scaleTypeNamesAdvanced())
        if (std::find(types.begin(), types.end(), t) == types.end()) types.push_back(t);
    const auto instruments = w.catalogue.instrumentNames();
    std::vector<double> times;
    double layouts = 0;
    for (auto _ : state) {
        times.clear();
        for (const auto& name : instruments) {
            auto* model = w.catalogue.getInstrumentModel(name);
            for (const auto& type : types)
                for (int key = 0; key < 12; ++key) {
                    // No cache is emptied here; each call is timed as it stands.
                    const auto start = Clock::now();
                    const auto result =
                        model->scalesForScaleType(key, type, 0, model->numberOfStrings());
                    times.push_back(since(start));
                    layouts += static_cast<double>(result.size());
                    benchmark::DoNotOptimize(result);
                }
        }
    }
    report(state, spread(times), "us", 1e6);
    state.counters["calls"] = static_cast<double>(times.size());
    // layouts is summed over every pass and divided by the iteration count, giving one pass's
    // total.
    state.counters["layouts"] = layouts / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ScaleLayoutSweep)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace doveded

BENCHMARK_MAIN();
