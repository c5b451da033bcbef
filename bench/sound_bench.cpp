// Sound: how fast one note player renders offline (in times real time), and how soon a note
// played live sounds: from noteOn to the first non-silent sample the live driver takes, with
// the driver's default period. The live figure needs a PulseAudio server; without one in the
// session the benchmark starts one of its own (a null sink in a temporary folder) and stops it
// by its process id.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/key_value_store.h"
#include "platform/main_queue.h"
#include "platform/paths.h"
#include "sound/sound_bank_player.h"
#include "sound/sound_font.h"
#include "store/settings.h"

extern char** environ;

namespace doveded {
namespace {

using namespace std::chrono_literals;
using BenchClock = std::chrono::steady_clock;

SoundEngineConfig engineConfig() {
    SoundEngineConfig config;
    config.output.live = false;
    config.resources = defaultResourcesFolder();
    SoundFontSearch search;
    search.resources = config.resources;
    const SoundFontLocation bank = locateSoundFont(search);
    config.soundFont = bank.file;
    config.soundFontProblem = bank.problem;
    return config;
}

struct Rig {
    InMemoryKeyValueStore store;
    Settings settings{&store};
    SteadyClock clock;
    EventLoop mainQueue{clock};
};

// Offline: a six-note strum every half second through one note player, rendered in blocks of
// 512 frames. The "realtime" counter is seconds of sound made per second of work.
void BM_OfflineRenderOneNotePlayer(benchmark::State& state) {
    const SoundEngineConfig config = engineConfig();
    if (!config.soundFont) {
        state.SkipWithError(("no SoundFont: " + config.soundFontProblem).c_str());
        return;
    }
    Rig rig;
    SoundBankPlayer player(config, rig.settings, rig.clock, rig.mainQueue, nullptr);
    player.setInstrument(state.range(0) == 0 ? "Acoustic" : "Piano");
    player.setReverb(0.3f);
    constexpr int kBlock = 512;
    constexpr std::array<int, 6> kStrum = {40, 47, 52, 56, 59, 64};
    std::vector<float> left(kBlock), right(kBlock);
    std::size_t frames = 0, nextStrum = 0;
    for (auto _ : state) {
        if (frames >= nextStrum) {
            for (int n : kStrum) player.noteOff(n);
            for (int n : kStrum) player.noteOn(n, 0.5f);
            nextStrum += 22050;
        }
        player.render(kBlock, left.data(), right.data());
        benchmark::DoNotOptimize(left.data());
        frames += kBlock;
    }
    state.counters["realtime"] =
        benchmark::Counter(static_cast<double>(frames) / 44100.0, benchmark::Counter::kIsRate);
    state.SetLabel(state.range(0) == 0 ? "Acoustic, reverb 0.3" : "Piano, reverb 0.3");
}
BENCHMARK(BM_OfflineRenderOneNotePlayer)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A PulseAudio daemon of the benchmark's own, when the session has none.
class PrivatePulse {
  public:
    static std::unique_ptr<PrivatePulse> start() {
        auto p = std::unique_ptr<PrivatePulse>(new PrivatePulse());
        return p->pid_ > 0 ? std::move(p) : nullptr;
    }
    ~PrivatePulse() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        int status = 0;
        for (int i = 0; i < 250 && ::waitpid(pid_, &status, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(20ms);
        if (::waitpid(pid_, &status, WNOHANG) == 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
        }
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    const std::string& address() const { return address_; }

  private:
    PrivatePulse() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "doveded-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) return;
        dir_ = pattern;
        std::filesystem::create_directories(dir_ / "runtime" / "pulse");
        const std::string socket = (dir_ / "native").string();
        address_ = "unix:" + socket;
        std::ofstream(dir_ / "bench.pa")
            << "load-module module-native-protocol-unix socket=" << socket
            << " auth-anonymous=1\nload-module module-null-sink sink_name=null rate=44100\n"
               "set-default-sink null\n";
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) env.emplace_back(*e);
        env.push_back("HOME=" + dir_.string());
        env.push_back("XDG_RUNTIME_DIR=" + (dir_ / "runtime").string());
        env.push_back("PULSE_RUNTIME_PATH=" + (dir_ / "runtime" / "pulse").string());
        std::vector<std::string> args = {"pulseaudio",
                                         "-n",
                                         "--daemonize=no",
                                         "--exit-idle-time=-1",
                                         "--disallow-exit",
                                         "-F",
                                         (dir_ / "bench.pa").string()};
        std::vector<char*> argv, envp;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string log = (dir_ / "pulseaudio.log").string();
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        if (posix_spawnp(&pid_, "pulseaudio", &actions, nullptr, argv.data(), envp.data()) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        for (int i = 0; pid_ > 0 && i < 300 && !std::filesystem::exists(socket); ++i)
            std::this_thread::sleep_for(20ms);
        std::this_thread::sleep_for(200ms);  // the socket is there before the sink is
    }
    std::filesystem::path dir_;
    std::string address_;
    pid_t pid_ = -1;
};

// Live: the time from noteOn to the first period the driver takes that carries the note.
// Reported as "first_ms" (the first note of a new output), then the median and the worst of
// the others.
void BM_LiveNoteOnToFirstSound(benchmark::State& state) {
    SoundEngineConfig config = engineConfig();
    if (!config.soundFont) {
        state.SkipWithError(("no SoundFont: " + config.soundFontProblem).c_str());
        return;
    }
    std::unique_ptr<PrivatePulse> pulse;
    const char* session = std::getenv("PULSE_SERVER");
    const bool haveSession =
        (session && *session) ||
        std::filesystem::exists(std::filesystem::path(std::getenv("XDG_RUNTIME_DIR")
                                                          ? std::getenv("XDG_RUNTIME_DIR")
                                                          : "/nonexistent") /
                                "pulse" / "native");
    if (!haveSession) {
        pulse = PrivatePulse::start();
        if (!pulse) {
            state.SkipWithError("no PulseAudio server, and pulseaudio could not be started");
            return;
        }
        config.output.pulseServer = pulse->address();
    }
    config.output.live = true;
    config.output.driver = "pulseaudio";  // FluidSynth's default period and period count

    // The audio thread notes when the first period with sound after a noteOn is handed over.
    std::atomic<bool> armed{false};
    std::atomic<BenchClock::rep> heardAt{0};
    config.output.onRendered = [&](int frames, const float* left, const float*) {
        if (!armed.load(std::memory_order_acquire)) return;
        for (int i = 0; i < frames; ++i)
            if (std::abs(left[i]) > 1e-4f) {
                heardAt.store(BenchClock::now().time_since_epoch().count());
                armed.store(false, std::memory_order_release);
                return;
            }
    };

    Rig rig;
    SoundBankPlayer player(config, rig.settings, rig.clock, rig.mainQueue, nullptr);
    player.setInstrument("Piano");
    if (player.liveDriver().empty()) {
        state.SkipWithError("the live output could not be opened");
        return;
    }
    std::vector<double> latencies;
    for (auto _ : state) {
        state.PauseTiming();
        player.allNotesOff();
        std::this_thread::sleep_for(150ms);  // silence again, past any release
        heardAt.store(0);
        armed.store(true, std::memory_order_release);
        state.ResumeTiming();
        const auto start = BenchClock::now();
        player.noteOn(60, 0.8f);
        while (armed.load(std::memory_order_acquire) && BenchClock::now() - start < 2s)
            std::this_thread::yield();
        const auto heard = heardAt.load();
        if (heard == 0) {
            state.SkipWithError("the note was not heard within 2 s");
            break;
        }
        const double ms = std::chrono::duration<double, std::milli>(
                              BenchClock::time_point(BenchClock::duration(heard)) - start)
                              .count();
        latencies.push_back(ms);
        state.SetIterationTime(ms / 1000.0);
    }
    if (!latencies.empty()) {
        // The first note also waits for the new stream to start; the others show the steady
        // latency.
        state.counters["first_ms"] = latencies.front();
        std::vector<double> rest(latencies.begin() + 1, latencies.end());
        if (!rest.empty()) {
            std::sort(rest.begin(), rest.end());
            state.counters["median_ms"] = rest[rest.size() / 2];
            state.counters["worst_after_first_ms"] = rest.back();
        }
    }
    state.SetLabel(player.liveDriver() + (pulse ? ", private server" : ", session server"));
}
BENCHMARK(BM_LiveNoteOnToFirstSound)
    ->UseManualTime()
    ->Iterations(40)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace doveded

BENCHMARK_MAIN();
