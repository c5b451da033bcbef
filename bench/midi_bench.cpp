// MIDI figures: how fast songs are read (the file alone, and with everything the Jam screen
// asks of the reader: sequence, track names, markers, chord recognition and key estimation),
// what a song costs in memory per event, and how much faster than real time a song renders.
//
// Reported: bytes_per_second (MB/s of MIDI data), items_per_second (events per second),
// bytes/event (memory the sequence holds for each event), x_realtime (seconds of song rendered
// per second of work).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

#include "cli/midi_commands.h"
#include "midi/b_midi_manager.h"
#include "midi/midi_file.h"
#include "midi/songgen/song_generator.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "sound/sound_font.h"
#include "theory/chord_recogniser.h"
#include "theory/key_memory_settings.h"
#include "theory/key_state.h"
#include "theory/theory_resources.h"

// Counts the bytes the program holds on the heap, to measure memory per event.
namespace {
std::atomic<long long> gHeapBytes{0};
}  // namespace

void* operator new(std::size_t n) {
    void* p = std::malloc(n + sizeof(std::max_align_t));
    if (!p) throw std::bad_alloc();
    *static_cast<std::size_t*>(p) = n;
    gHeapBytes.fetch_add(static_cast<long long>(n), std::memory_order_relaxed);
    return static_cast<char*>(p) + sizeof(std::max_align_t);
}
void operator delete(void* p) noexcept {
    if (!p) return;
    char* base = static_cast<char*>(p) - sizeof(std::max_align_t);
    gHeapBytes.fetch_sub(static_cast<long long>(*reinterpret_cast<std::size_t*>(base)),
                         std::memory_order_relaxed);
    std::free(base);
}
void operator delete(void* p, std::size_t) noexcept {
    operator delete(p);
}

namespace doveded {
namespace {

// The reader with the shipped theory tables, as the Jam screen has it.
struct Reader {
    TheoryResources resources{defaultResourcesFolder()};
    KeyMemorySettings keySettings{"C", "Major"};
    KeyState keyState{keySettings};
    BMidiManager manager{context()};

    BMidiManager::Context context() {
        BMidiManager::Context c;
        c.resources = &resources;
        c.keyState = &keyState;
        c.recogniser = std::make_shared<ChordRecogniser>(ChordRecogniser::fromResources(resources));
        return c;
    }
};

Reader& reader() {
    static Reader r;
    return r;
}

// The corpus: every built-in song (small: 2 to 10 kB), or each played 40 times over (large:
// 80 to 400 kB).
const std::vector<std::vector<std::uint8_t>>& corpus(int repeatScale) {
    static std::map<int, std::vector<std::vector<std::uint8_t>>> cache;
    auto& files = cache[repeatScale];
    if (files.empty())
        for (const auto& song : songgen::builtInSongs())
            files.push_back(songgen::generateSong(song, repeatScale));
    return files;
}

void readCorpus(benchmark::State& state, bool analyse) {
    setLogLevel(LogLevel::Error);
    const auto& files = corpus(static_cast<int>(state.range(0)));
    std::size_t bytes = 0, events = 0;
    for (const auto& f : files) {
        bytes += f.size();
        events += MidiFile::parse(std::span<const std::uint8_t>(f)).file->eventCount();
    }
    BMidiManager& manager = reader().manager;
    for (auto _ : state) {
        for (const auto& f : files) {
            if (analyse) {
                auto sequence = manager.sequenceFromBytes(f, "bench");
                benchmark::DoNotOptimize(manager.determineScaleAndKey(*sequence));
            } else {
                auto parsed = MidiFile::parse(std::span<const std::uint8_t>(f));
                benchmark::DoNotOptimize(parsed.file->eventCount());
            }
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * events));
    state.counters["files"] = static_cast<double>(files.size());
    state.counters["kB/file"] = static_cast<double>(bytes) / 1024.0 / files.size();
}

// The file alone: chunks, events, running status, note pairing.
void BM_ParseMidiFile(benchmark::State& state) {
    readCorpus(state, false);
}
BENCHMARK(BM_ParseMidiFile)->Arg(1)->Arg(40)->ArgName("repeat");

// Everything the Jam screen asks of the reader.
void BM_ReadSongWithAnalysis(benchmark::State& state) {
    readCorpus(state, true);
}
BENCHMARK(BM_ReadSongWithAnalysis)->Arg(1)->Arg(40)->ArgName("repeat");

// What a read song holds on the heap per event (the file's own bytes excluded).
void BM_SequenceMemoryPerEvent(benchmark::State& state) {
    setLogLevel(LogLevel::Error);
    const auto& files = corpus(static_cast<int>(state.range(0)));
    BMidiManager& manager = reader().manager;
    double perEvent = 0.0;
    for (auto _ : state) {
        long long held = 0, events = 0;
        for (const auto& f : files) {
            const long long before = gHeapBytes.load();
            auto sequence = manager.sequenceFromBytes(f, "bench");
            const long long after = gHeapBytes.load();
            const auto* native = manager.getNativeSequence();
            // The reader keeps the parsed file too; count only the sequence.
            long long nativeBytes = static_cast<long long>(native->byteSize());
            for (const auto& t : native->tracks())
                nativeBytes += static_cast<long long>(t.events.capacity() * sizeof(MidiFileEvent));
            held += after - before - nativeBytes;
            events += sequence->eventCount();
        }
        perEvent = static_cast<double>(held) / static_cast<double>(events);
    }
    state.counters["bytes/event"] = perEvent;
    state.counters["sizeof(BMidiNote)"] = sizeof(BMidiNote);
}
BENCHMARK(BM_SequenceMemoryPerEvent)->Arg(1)->Arg(40)->ArgName("repeat")->Iterations(3);

// A three-minute song through the player, the clock and the sampler graph into memory.
void BM_RenderThreeMinuteSong(benchmark::State& state) {
    setLogLevel(LogLevel::Error);
    SoundEngineConfig engine;
    engine.output.live = false;
    engine.resources = defaultResourcesFolder();
    SoundFontSearch search;
    search.resources = engine.resources;
    engine.soundFont = locateSoundFont(search).file;
    if (!engine.soundFont) {
        state.SkipWithError("no General MIDI SoundFont installed");
        return;
    }
    // The pop song runs 69 s; three times over is 3 min 26 s.
    const auto& pop = songgen::builtInSongs().at(1);
    const auto bytes = songgen::generateSong(pop, 3);
    BMidiManager manager{BMidiManager::Context{}};
    double seconds = 0.0;
    for (auto _ : state) {
        auto sequence = manager.sequenceFromBytes(bytes, "bench");
        const auto result = cli::renderSequence(sequence, engine, cli::RenderOptions{});
        seconds = static_cast<double>(result.samples.size()) / result.sampleRate;
        benchmark::DoNotOptimize(result.samples.data());
    }
    state.counters["song_seconds"] = seconds;
    state.counters["x_realtime"] = benchmark::Counter(
        seconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderThreeMinuteSong)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
}  // namespace doveded

BENCHMARK_MAIN();
