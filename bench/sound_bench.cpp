// Sound: how fast one note player renders offline (in times real time), how soon a note
// played live sounds: from noteOn to the first non-silent sample the live driver takes, with
// the driver's default period, and how the live output comes back after the sound server
// restarts. The live figure needs a PulseAudio server; without one in the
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
#include <functional>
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

// A PulseAudio daemon of the benchmark's own, when the session has none (or when the benchmark
// stops and starts it). Stopped by its process id.
class PrivatePulse {
  public:
    static std::unique_ptr<PrivatePulse> start() {
        auto p = std::unique_ptr<PrivatePulse>(new PrivatePulse());
        return p->pid_ > 0 ? std::move(p) : nullptr;
    }
    ~PrivatePulse() {
        stop();
        std::error_code ec;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    }
    const std::string& address() const { return address_; }

    void stop() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        int status = 0;
        for (int i = 0; i < 250 && ::waitpid(pid_, &status, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(20ms);
        if (::waitpid(pid_, &status, WNOHANG) == 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
        }
        pid_ = -1;
    }

    // Starts the daemon again on the same socket; true once it answers.
    bool restart() {
        spawn();
        return pid_ > 0;
    }
    // When the daemon last opened its socket: the moment clients may reach it again.
    BenchClock::time_point socketSince() const { return socketSince_; }

  private:
    PrivatePulse() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "doveded-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) return;
        dir_ = pattern;
        std::filesystem::create_directories(dir_ / "runtime" / "pulse");
        address_ = "unix:" + (dir_ / "native").string();
        std::ofstream(dir_ / "bench.pa")
            << "load-module module-native-protocol-unix socket=" << (dir_ / "native").string()
            << " auth-anonymous=1\nload-module module-null-sink sink_name=null rate=44100\n"
               "set-default-sink null\n";
        spawn();
    }

    void spawn() {
        const std::string socket = (dir_ / "native").string();
        std::error_code ec;
        std::filesystem::remove(socket, ec);  // a stale one from the daemon before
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
        for (int i = 0; pid_ > 0 && i < 3000 && !std::filesystem::exists(socket); ++i)
            std::this_thread::sleep_for(2ms);
        socketSince_ = BenchClock::now();
        std::this_thread::sleep_for(200ms);  // the socket is there before the sink is
    }

    std::filesystem::path dir_;
    std::string address_;
    pid_t pid_ = -1;
    BenchClock::time_point socketSince_;
};

// Live: the time from noteOn to the first period the driver takes that carries the note.
// Reported as "first_ms" (the first note of a new output), then the median and the worst of
// the others.

// When the first period with sound is handed to the output after the bench arms it: the audio
// thread notes the time and disarms.
struct FirstSound {
    std::atomic<bool> armed{false};
    std::atomic<BenchClock::rep> heardAt{0};
    std::function<void(int, const float*, const float*)> watcher() {
        return [this](int frames, const float* left, const float*) {
            if (!armed.load(std::memory_order_acquire)) return;
            for (int i = 0; i < frames; ++i)
                if (std::abs(left[i]) > 1e-4f) {
                    heardAt.store(BenchClock::now().time_since_epoch().count());
                    armed.store(false, std::memory_order_release);
                    return;
                }
        };
    }
};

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
    FirstSound first;
    std::atomic<bool>& armed = first.armed;
    std::atomic<BenchClock::rep>& heardAt = first.heardAt;
    config.output.onRendered = first.watcher();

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

// Live: the sound server stops and comes back under an open note player, as when it restarts.
// While it is away, the main queue plays a note every 50 ms (each one asks the output to try
// again) and a 2 ms timer there measures the longest gap between its ticks: the retries must
// never hold up the main thread ("main_gap_ms", the longest interval less the 2 ms; beside it
// "main_gap_server_up_ms", the same with the server running, the machine's own jitter). From
// the server's return (its socket open again): the time until the first period carrying a
// note is handed to it ("return_to_heard_ms", taken on the audio thread), and until the main
// queue sees the output open ("return_to_open_ms"; the main queue runs again only after the
// 200 ms the benchmark gives the daemon to load its sink). With no notes during and after the
// outage, the background retries alone take "return_to_open_idle_ms" (bounded by the
// back-off's longest step).
void BM_SoundServerComesBack(benchmark::State& state) {
    SoundEngineConfig config = engineConfig();
    if (!config.soundFont) {
        state.SkipWithError(("no SoundFont: " + config.soundFontProblem).c_str());
        return;
    }
    auto pulse = PrivatePulse::start();
    if (!pulse) {
        state.SkipWithError("pulseaudio could not be started");
        return;
    }
    config.output.live = true;
    config.output.driver = "pulseaudio";
    config.output.pulseServer = pulse->address();
    FirstSound first;
    std::atomic<bool>& armed = first.armed;
    std::atomic<BenchClock::rep>& heardAt = first.heardAt;
    config.output.onRendered = first.watcher();

    Rig rig;
    SoundBankPlayer player(config, rig.settings, rig.clock, rig.mainQueue, nullptr);
    player.setInstrument("Piano");
    if (player.liveDriver().empty()) {
        state.SkipWithError("the live output could not be opened");
        return;
    }
    auto ms = [](BenchClock::duration d) {
        return std::chrono::duration<double, std::milli>(d).count();
    };
    // Runs the main queue for up to `seconds`, a note every 50 ms when asked, noting when the
    // output is first seen open; ends early once `until` says so. Returns the longest interval
    // between the 2 ms ticks.
    std::optional<BenchClock::time_point> openAt;
    auto runMain = [&](double seconds, bool notes, const std::function<bool()>& until) {
        double longest = 0.0;
        auto last = BenchClock::now();
        openAt.reset();
        const TimerId tick = rig.mainQueue.scheduleRepeating(0.002, [&] {
            const auto now = BenchClock::now();
            longest = std::max(longest, ms(now - last));
            last = now;
            if (!openAt && !player.liveDriver().empty()) openAt = now;
            if (until && until()) rig.mainQueue.quit();
        });
        TimerId note = kNoTimer;
        if (notes)
            note = rig.mainQueue.scheduleRepeating(0.05, [&] {
                player.noteOff(60);
                player.noteOn(60, 0.8f);
            });
        const TimerId end = rig.mainQueue.postAfter(seconds, [&] { rig.mainQueue.quit(); });
        rig.mainQueue.run();
        for (TimerId id : {tick, note, end})
            if (id != kNoTimer) rig.mainQueue.cancel(id);
        player.allNotesOff();
        return longest;
    };

    // The same main queue with the server up: what the machine's own scheduling gives.
    const double baselineGap = runMain(3.0, true, {}) - 2.0;
    std::vector<double> gaps, opened, heard, idle;
    for (auto _ : state) {
        pulse->stop();
        gaps.push_back(runMain(3.0, true, {}) - 2.0);

        // Back, with notes.
        // Armed before the restart: the output may open while the daemon is still settling.
        heardAt.store(0);
        armed.store(true, std::memory_order_release);
        if (!pulse->restart()) {
            state.SkipWithError("pulseaudio did not start again");
            break;
        }
        const auto back = pulse->socketSince();
        runMain(5.0, true, [&] { return !armed.load(); });
        if (heardAt.load() == 0 || !openAt) {
            state.SkipWithError("no note was heard within 5 s of the server's return");
            break;
        }
        opened.push_back(std::max(0.0, ms(*openAt - back)));
        heard.push_back(ms(BenchClock::time_point(BenchClock::duration(heardAt.load())) - back));

        // Back, with no notes at all: the background retries alone.
        pulse->stop();
        runMain(3.0, false, {});
        if (!pulse->restart()) {
            state.SkipWithError("pulseaudio did not start again");
            break;
        }
        runMain(5.0, false, [&] { return openAt.has_value(); });
        if (!openAt) {
            state.SkipWithError("the output did not reopen within 5 s of the server's return");
            break;
        }
        idle.push_back(std::max(0.0, ms(*openAt - pulse->socketSince())));
        state.SetIterationTime(heard.back() / 1000.0);
    }
    auto worst = [](const std::vector<double>& v) {
        return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end());
    };
    state.counters["main_gap_ms"] = worst(gaps);
    state.counters["main_gap_server_up_ms"] = baselineGap;
    state.counters["return_to_open_ms"] = worst(opened);
    state.counters["return_to_heard_ms"] = worst(heard);
    state.counters["return_to_open_idle_ms"] = worst(idle);
    state.SetLabel("worst of each over the outages, private server");
}
BENCHMARK(BM_SoundServerComesBack)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace doveded

BENCHMARK_MAIN();
