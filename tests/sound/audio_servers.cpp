/*
 * Starts and controls the external processes the live sound tests need: a child process found on
 * PATH with its output sent to files, a private PulseAudio daemon, a parec recorder and a JACK
 * server. ChildProcess is the common piece: each server and the recorder owns one through a
 * unique_ptr and stops it with a signal, falling back to SIGKILL. The servers poll for up to 15
 * seconds, failing at once with the daemon's log if the process exits, and are ready once a client
 * reaches them. PulseAudioServer keeps its temporary folder and socket address across stop() and
 * start(), so clients reconnect at the same address.
 */
#include "audio_servers.h"

#include <fcntl.h>
#include <jack/jack.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <thread>

// Read by the ChildProcess constructor to hand this process's whole environment to the child.
extern char** environ;

namespace doveded::testing {

namespace {

using namespace std::chrono_literals;

// A file that cannot be opened yields an empty string, since the stream's buffer is then at its
// end at once.
std::string readAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Runs a short command to its end; true when it exits with status 0.
bool runQuietly(const std::vector<std::string>& argv,
                const std::map<std::string, std::string>& environment,
                const std::filesystem::path& output) {
    ChildProcess p(argv, environment, output);
    // Gives the command up to 100 polls of 20 ms, two seconds, to end by itself.
    for (int i = 0; i < 100 && p.running(); ++i) std::this_thread::sleep_for(20ms);
    // A command still running then is killed and fails WIFEXITED, so it counts as failed; one that
    // already ended just returns its stored status.
    const int status = p.stop(SIGKILL, 1.0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

std::optional<std::filesystem::path> findExecutable(const std::string& name) {
    const char* path = std::getenv("PATH");
    // Without PATH, only these two system folders are searched.
    std::string dirs = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        // Entries are tried in order and the first executable match wins; the loop runs one step
        // past the last colon so the final entry is tried too.
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        std::filesystem::path candidate =
            std::filesystem::path(dirs.substr(start, end - start)) / name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return std::nullopt;
}

// False as soon as one program is missing; an empty list gives true.
bool installed(std::initializer_list<const char*> programs) {
    for (const char* p : programs)
        if (!findExecutable(p)) return false;
    return true;
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv,
                           const std::map<std::string, std::string>& environment,
                           const std::filesystem::path& outputFile,
                           const std::filesystem::path& errorFile) {
    if (argv.empty()) throw std::runtime_error("no program to start");
    auto program = findExecutable(argv[0]);
    if (!program) throw std::runtime_error(argv[0] + " is not installed");

    // Copies this process's environment into a map, then lets the given variables replace
    // same-named ones; entries without '=' are dropped.
    std::map<std::string, std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string kv = *e;
        auto eq = kv.find('=');
        if (eq != std::string::npos) env[kv.substr(0, eq)] = kv.substr(eq + 1);
    }
    for (const auto& [k, v] : environment) env[k] = v;
    std::vector<std::string> envStrings;
    for (const auto& [k, v] : env) envStrings.push_back(k + "=" + v);
    std::vector<char*> envp, args;
    for (auto& s : envStrings) envp.push_back(s.data());
    envp.push_back(nullptr);
    // posix_spawn takes non-const char pointers, so arguments are copied into strings whose
    // buffers live until the spawn; both pointer arrays end with the null pointer posix_spawn
    // requires.
    std::vector<std::string> argvCopy = argv;
    for (auto& a : argvCopy) args.push_back(a.data());
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard input is /dev/null, so a child that reads input gets end of file at once; standard
    // output is created or truncated with mode 0644.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    // Without an error file, standard error duplicates descriptor 1, so both streams share
    // outputFile.
    if (errorFile.empty())
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    else
        posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // posix_spawn returns an error number instead of setting errno, hence strerror(rc) below.
    const int rc =
        posix_spawn(&pid_, program->c_str(), &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(rc));
}

ChildProcess::~ChildProcess() {
    // Uses the default 5 s wait before SIGKILL.
    stop(SIGTERM);
}

bool ChildProcess::running() {
    // A reaped pid cannot be waited on again, so the cached status_ answers from then on.
    if (reaped_) return false;
    // With WNOHANG, waitpid returns 0 while the child runs and fills status_ only once it has
    // ended.
    const pid_t r = ::waitpid(pid_, &status_, WNOHANG);
    if (r == pid_) reaped_ = true;
    return !reaped_;
}

int ChildProcess::stop(int signal, double timeoutSeconds) {
    // A child that already ended is not signalled.
    if (!running()) return status_;
    ::kill(pid_, signal);
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    // Polls every 10 ms; the 5 s default allows about 500 polls.
    while (running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    // Still alive at the deadline: SIGKILL, then a blocking waitpid so status_ is that of a reaped
    // child.
    if (running()) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status_, 0);
        reaped_ = true;
    }
    return status_;
}

PulseAudioServer::PulseAudioServer() {
    const auto root = dir_.path();
    std::filesystem::create_directories(root / "runtime" / "pulse");
    // Set before start() because clientEnvironment() passes it as PULSE_SERVER.
    address_ = "unix:" + (root / "native").string();
    {
        // Written in its own scope so the script is flushed and closed before the daemon reads it.
        std::ofstream config(root / "test.pa");
        config << "load-module module-native-protocol-unix socket=" << (root / "native").string()
               << " auth-anonymous=1\n"
               << "load-module module-null-sink sink_name=null rate=44100\n"
               << "load-module module-remap-source master=null.monitor source_name=mic\n"
               << "set-default-sink null\n"
               << "set-default-source mic\n";
    }
    start();
}

void PulseAudioServer::start() {
    const auto root = dir_.path();
    std::map<std::string, std::string> env = clientEnvironment();
    daemon_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
                                 "--disallow-exit", "--log-target=stderr", "-F",
                                 (root / "test.pa").string()},
        env, root / "pulseaudio.log");
    const auto deadline = std::chrono::steady_clock::now() + 15s;
    while (std::chrono::steady_clock::now() < deadline) {
        if (!daemon_->running()) throw std::runtime_error("pulseaudio stopped at start:\n" + log());
        // Ready only when the socket exists and pactl can query the server through it; each try
        // may take about three seconds inside runQuietly.
        if (std::filesystem::exists(root / "native") &&
            runQuietly({"pactl", "-s", address_, "info"}, env, root / "pactl.log"))
            return;
        std::this_thread::sleep_for(50ms);
    }
    throw std::runtime_error("pulseaudio did not come up:\n" + log());
}

void PulseAudioServer::stop() {
    // Resetting daemon_ makes running() false and lets start() create a new daemon; dir_ and
    // address_ stay, so the socket path is unchanged.
    if (daemon_) daemon_->stop(SIGTERM);
    daemon_.reset();
}

int PulseAudioServer::playingStreamCount() const {
    const auto listing = dir_.path() / "sink-inputs.txt";
    // pactl prints one line per sink input into the file; -1 on failure lets callers tell a
    // failure from zero streams.
    if (!runQuietly({"pactl", "-s", address_, "list", "short", "sink-inputs"}, clientEnvironment(),
                    listing))
        return -1;
    const std::string text = readAll(listing);
    // Two playing streams give two newlines, so 2.
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

PulseAudioServer::~PulseAudioServer() {
    // The daemon is stopped in the body, before any member, the temporary folder included, is
    // destroyed.
    if (daemon_) daemon_->stop(SIGTERM);
}

std::map<std::string, std::string> PulseAudioServer::clientEnvironment() const {
    const auto root = dir_.path();
    // Points the client's home and runtime folders into the temporary folder and names the server,
    // so pactl and parec started with it use this daemon.
    return {{"HOME", root.string()},
            {"XDG_RUNTIME_DIR", (root / "runtime").string()},
            {"PULSE_RUNTIME_PATH", (root / "runtime" / "pulse").string()},
            {"PULSE_SERVER", address_}};
}

void PulseAudioServer::useInThisProcess() const {
    for (const auto& [key, value] : clientEnvironment()) ::setenv(key.c_str(), value.c_str(), 1);
}

bool PulseAudioServer::removeMicrophone() const {
    // Unloads by module name, removing the "mic" source the script loaded; the result is whether
    // pactl succeeded.
    return runQuietly({"pactl", "-s", address_, "unload-module", "module-remap-source"},
                      clientEnvironment(), dir_.path() / "pactl.log");
}

std::string PulseAudioServer::log() const {
    return readAll(dir_.path() / "pulseaudio.log");
}

PulseRecording::PulseRecording(const PulseAudioServer& server, const std::string& source,
                               const std::filesystem::path& file)
    : file_(file) {
    // Raw signed 16-bit little-endian mono at 44100 Hz goes to standard output, which is the
    // recording file.
    recorder_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"parec", "-s", server.address(), "-d", source, "--raw",
                                 "--format=s16le", "--rate=44100", "--channels=1",
                                 "--latency-msec=10"},
        // Its messages must not land among the samples.
        server.clientEnvironment(), file, file.string() + ".log");
}

bool PulseRecording::waitUntilRecording(double timeoutSeconds) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    std::error_code ec;
    while (std::chrono::steady_clock::now() < deadline) {
        // With an error_code, file_size returns the largest value on failure instead of throwing,
        // so !ec is what rejects a file not created yet.
        if (std::filesystem::file_size(file_, ec) > 0 && !ec) return true;
        // A recorder that has exited will write nothing more.
        if (!recorder_->running()) return false;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

std::vector<float> PulseRecording::stop() {
    // SIGINT lets parec end its recording; stop() waits up to 5 s before SIGKILL.
    recorder_->stop(SIGINT);
    const std::string bytes = readAll(file_);
    // Two bytes per sample; an odd trailing byte is dropped.
    std::vector<float> samples(bytes.size() / 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        std::int16_t s;
        std::memcpy(&s, bytes.data() + 2 * i, 2);
        // Dividing by 32768 maps -32768 to exactly -1 and 32767 to just under 1.
        samples[i] = s / 32768.0f;
    }
    return samples;
}

// The process id in the name keeps test processes run side by side on separate servers.
JackServer::JackServer() : name_("doveded-test-" + std::to_string(::getpid())) {
    jack_set_error_function([](const char*) {});  // the polling below fails until it is up
    // Every JACK client of this process, ours and the test's, joins this server; none starts
    // a server of its own.
    ::setenv("JACK_DEFAULT_SERVER", name_.c_str(), 1);
    ::setenv("JACK_NO_START_SERVER", "1", 1);
    // Dummy backend at 44100 Hz with 256-frame periods and no real-time scheduling; output and
    // errors both go to jackd.log.
    daemon_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"jackd", "-n", name_, "--no-realtime", "-d", "dummy", "-r",
                                 "44100", "-p", "256"},
        std::map<std::string, std::string>{}, dir_.path() / "jackd.log");
    const auto deadline = std::chrono::steady_clock::now() + 15s;
    while (std::chrono::steady_clock::now() < deadline) {
        if (!daemon_->running()) throw std::runtime_error("jackd stopped at start:\n" + log());
        // Opening a client that may not start a server succeeds only once jackd accepts clients;
        // the probe is closed at once.
        if (jack_client_t* probe =
                jack_client_open("doveded-test-probe", JackNoStartServer, nullptr)) {
            jack_client_close(probe);
            return;
        }
        std::this_thread::sleep_for(50ms);
    }
    throw std::runtime_error("jackd did not come up:\n" + log());
}

JackServer::~JackServer() {
    if (daemon_) daemon_->stop(SIGTERM);
}

std::string JackServer::log() const {
    return readAll(dir_.path() / "jackd.log");
}

}  // namespace doveded::testing
