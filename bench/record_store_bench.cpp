// The record store with 10,000 songs: saving them all in one call (one transaction), saving one
// song on its own (each save is a transaction that is on disk when it returns, so this is the
// cost of one durable commit), and fetching all 10,000 sorted by name. Each song holds 32
// entries and their intervals, a Song Writer song of fair length.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "store/record_store.h"

namespace doveded {
namespace {

constexpr int kSongs = 10000;
constexpr int kEntries = 32;

// A folder of its own under the system's temporary folder, removed afterwards.
class ScratchFolder {
  public:
    ScratchFolder() {
        static std::atomic<int> counter{0};
        path_ =
            std::filesystem::temp_directory_path() /
            ("doveded-store-bench-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(path_);
    }
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

StoredSong song(int i) {
    StoredSong s;
    s.songName = "Song " + std::to_string((i * 7919) % kSongs);  // not in saving order
    s.instrument = "Acoustic";
    s.key = "E";
    s.chordType = "Minor";
    s.mode = i % 7;
    for (int e = 0; e < kEntries; ++e) {
        if (e % 4 == 3) {
            s.notes.emplace_back(-99);
        } else if (e % 2) {
            s.notes.emplace_back(2000 + 40 + e % 12);
        } else {
            s.notes.emplace_back(e % 3 ? "Am7" : "E");
        }
        s.intervals.push_back(0.25 * (e % 4 + 1));
    }
    return s;
}

std::vector<StoredSong> songs() {
    std::vector<StoredSong> all;
    all.reserve(kSongs);
    for (int i = 0; i < kSongs; ++i) all.push_back(song(i));
    return all;
}

void BM_SaveTenThousandSongsAtOnce(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        ScratchFolder folder;
        auto store = std::make_unique<RecordStore>(folder.path());
        auto all = songs();
        std::vector<StoredSong*> pointers;
        for (auto& s : all) pointers.push_back(&s);
        state.ResumeTiming();
        if (!store->saveSongs(pointers)) state.SkipWithError("save failed");
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
    state.counters["songs"] = kSongs;
}
BENCHMARK(BM_SaveTenThousandSongsAtOnce)->Unit(benchmark::kMillisecond)->Iterations(5);

// One more song saved into a store that already holds 10,000: what a user's "Save" costs.
void BM_SaveOneSongIntoTenThousand(benchmark::State& state) {
    ScratchFolder folder;
    RecordStore store(folder.path());
    auto all = songs();
    std::vector<StoredSong*> pointers;
    for (auto& s : all) pointers.push_back(&s);
    if (!store.saveSongs(pointers)) state.SkipWithError("fill failed");
    int i = 0;
    for (auto _ : state) {
        StoredSong s = song(i++);
        if (!store.saveSong(s)) state.SkipWithError("save failed");
    }
}
BENCHMARK(BM_SaveOneSongIntoTenThousand)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_FetchTenThousandSongs(benchmark::State& state) {
    ScratchFolder folder;
    {
        RecordStore store(folder.path());
        auto all = songs();
        std::vector<StoredSong*> pointers;
        for (auto& s : all) pointers.push_back(&s);
        if (!store.saveSongs(pointers)) state.SkipWithError("fill failed");
    }
    RecordStore store(folder.path());  // opened afresh, as at the program's start
    std::size_t fetched = 0;
    for (auto _ : state) {
        auto all = store.fetchSongs();
        fetched = all.size();
        benchmark::DoNotOptimize(all.data());
    }
    if (fetched != kSongs) state.SkipWithError("not every song came back");
    state.counters["songs"] = static_cast<double>(fetched);
}
BENCHMARK(BM_FetchTenThousandSongs)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace doveded

BENCHMARK_MAIN();
