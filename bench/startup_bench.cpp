// Start-up of the application: from process start to the first frame of the main window, and
// the resident memory at that frame; then the processor time the idle program takes. Runs the
// real program offscreen.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

long long monotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

// What the program reported on its standard output.
struct Report {
    long long firstFrame = 0;   // monotonic ns
    long long screenReady = 0;  // the screen in front drawn too, monotonic ns
    long rssKb = 0, peakKb = 0, readyRssKb = 0;
    long long idleCpuNs = -1, idleWallNs = -1;
    long long startedAt = 0;
    bool ok = false;
};

void prepareEnvironment() {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("QT_QUICK_BACKEND", "software", 0);
    auto dir = std::filesystem::temp_directory_path() / "doveded-startup-bench";
    std::filesystem::create_directories(dir / "runtime");
    std::filesystem::permissions(dir / "runtime", std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    setenv("XDG_RUNTIME_DIR", (dir / "runtime").c_str(), 0);
    setenv("DOVEDED_CONFIG_DIR", (dir / "config").c_str(), 1);
    setenv("DOVEDED_DATA_DIR", (dir / "data").c_str(), 1);
}

// Runs the program with the arguments and reads its report.
Report runProgram(std::vector<std::string> args) {
    Report r;
    int pipefd[2];
    if (pipe(pipefd) != 0) return r;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipefd[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipefd[0]);
    args.insert(args.begin(), DOVEDED_APP_BINARY);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    r.startedAt = monotonicNs();
    const int spawned =
        posix_spawn(&pid, DOVEDED_APP_BINARY, &actions, nullptr, argv.data(), environ);
    close(pipefd[1]);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        close(pipefd[0]);
        return r;
    }
    FILE* out = fdopen(pipefd[0], "r");
    char line[256];
    while (out && std::fgets(line, sizeof line, out)) {
        std::sscanf(line, "first-frame-monotonic-ns %lld", &r.firstFrame);
        std::sscanf(line, "rss-kb %ld", &r.rssKb);
        std::sscanf(line, "screen-ready-monotonic-ns %lld", &r.screenReady);
        std::sscanf(line, "ready-rss-kb %ld", &r.readyRssKb);
        std::sscanf(line, "peak-rss-kb %ld", &r.peakKb);
        std::sscanf(line, "idle-cpu-ns %lld", &r.idleCpuNs);
        std::sscanf(line, "idle-wall-ns %lld", &r.idleWallNs);
    }
    if (out) std::fclose(out);
    int status = 0;
    waitpid(pid, &status, 0);
    r.ok = r.firstFrame != 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return r;
}

void BM_StartupToFirstFrame(benchmark::State& state) {
    prepareEnvironment();
    double rssMb = 0, peakMb = 0, readyMs = 0, readyRssMb = 0;
    int runs = 0;
    for (auto _ : state) {
        const Report r = runProgram({"--quit-when-ready", "--report-startup"});
        if (!r.ok || r.screenReady == 0) {
            state.SkipWithError("the application showed no frame");
            return;
        }
        state.SetIterationTime(static_cast<double>(r.firstFrame - r.startedAt) * 1e-9);
        rssMb = static_cast<double>(r.rssKb) / 1024.0;
        peakMb = static_cast<double>(r.peakKb) / 1024.0;
        readyMs += static_cast<double>(r.screenReady - r.startedAt) * 1e-6;
        readyRssMb = static_cast<double>(r.readyRssKb) / 1024.0;
        ++runs;
    }
    state.counters["rss_MB"] = rssMb;
    state.counters["peak_rss_MB"] = peakMb;
    // The screen in front, built in the background after the first frame, drawn as well.
    state.counters["screen_ready_ms"] = runs ? readyMs / runs : 0;
    state.counters["ready_rss_MB"] = readyRssMb;
}
BENCHMARK(BM_StartupToFirstFrame)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// The main window shown and nothing happening: the processor time the program takes over ten
// seconds after its first frame, as a share of one core. Nothing animates and the display tick
// is paused, so this should stay near zero.
void BM_IdleProcessorUse(benchmark::State& state) {
    prepareEnvironment();
    double percent = 0, cpuMs = 0;
    for (auto _ : state) {
        const Report r = runProgram({"--report-startup", "--idle-seconds", "10"});
        if (!r.ok || r.idleWallNs <= 0) {
            state.SkipWithError("the application did not report its idle time");
            return;
        }
        state.SetIterationTime(static_cast<double>(r.idleCpuNs) * 1e-9);
        cpuMs = static_cast<double>(r.idleCpuNs) * 1e-6;
        percent = 100.0 * static_cast<double>(r.idleCpuNs) / static_cast<double>(r.idleWallNs);
    }
    state.counters["idle_cpu_ms_per_10s"] = cpuMs;
    state.counters["idle_cpu_percent"] = percent;
}
BENCHMARK(BM_IdleProcessorUse)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
