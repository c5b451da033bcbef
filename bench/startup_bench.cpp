// Start-up of the application: from process start to the first frame of the main window,
// and the resident memory at that frame. Runs the real program offscreen.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

extern char** environ;

namespace {

long long monotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

void BM_StartupToFirstFrame(benchmark::State& state) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("QT_QUICK_BACKEND", "software", 0);
    auto dir = std::filesystem::temp_directory_path() / "doveded-startup-bench";
    std::filesystem::create_directories(dir);
    setenv("DOVEDED_CONFIG_DIR", (dir / "config").c_str(), 1);
    setenv("DOVEDED_DATA_DIR", (dir / "data").c_str(), 1);
    double rssMb = 0, peakMb = 0;
    for (auto _ : state) {
        int pipefd[2];
        if (pipe(pipefd) != 0) {
            state.SkipWithError("pipe failed");
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipefd[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipefd[0]);
        char arg0[] = DOVEDED_APP_BINARY;
        char arg1[] = "--quit-after-first-frame";
        char arg2[] = "--report-startup";
        char* argv[] = {arg0, arg1, arg2, nullptr};
        pid_t pid = 0;
        const long long start = monotonicNs();
        if (posix_spawn(&pid, DOVEDED_APP_BINARY, &actions, nullptr, argv, environ) != 0) {
            state.SkipWithError("cannot start the application");
            return;
        }
        close(pipefd[1]);
        FILE* out = fdopen(pipefd[0], "r");
        long long firstFrame = 0;
        long rssKb = 0, peakKb = 0;
        char line[256];
        while (out && std::fgets(line, sizeof line, out)) {
            std::sscanf(line, "first-frame-monotonic-ns %lld", &firstFrame);
            std::sscanf(line, "rss-kb %ld", &rssKb);
            std::sscanf(line, "peak-rss-kb %ld", &peakKb);
        }
        if (out) std::fclose(out);
        int status = 0;
        waitpid(pid, &status, 0);
        posix_spawn_file_actions_destroy(&actions);
        if (firstFrame == 0) {
            state.SkipWithError("the application showed no frame");
            return;
        }
        state.SetIterationTime(static_cast<double>(firstFrame - start) * 1e-9);
        rssMb = static_cast<double>(rssKb) / 1024.0;
        peakMb = static_cast<double>(peakKb) / 1024.0;
    }
    state.counters["rss_MB"] = rssMb;
    state.counters["peak_rss_MB"] = peakMb;
}
BENCHMARK(BM_StartupToFirstFrame)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
