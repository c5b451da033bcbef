#pragma once

#include <sys/types.h>

#include <filesystem>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace doveded::testing {

// The executable's path on PATH, or nothing.
std::optional<std::filesystem::path> findExecutable(const std::string& name);

// A program the test started; stopped (by its own process id) when the object goes.
class ChildProcess {
  public:
    // Starts argv[0] (looked up on PATH) with the environment plus the given variables, its
    // output going to outputFile and its error output there too, or to errorFile when given.
    // Throws std::runtime_error when it cannot be started.
    ChildProcess(const std::vector<std::string>& argv,
                 const std::map<std::string, std::string>& environment,
                 const std::filesystem::path& outputFile,
                 const std::filesystem::path& errorFile = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }
    bool running();
    // Sends the signal and waits for the end (SIGKILL after the timeout); returns the status.
    int stop(int signal, double timeoutSeconds = 5.0);

  private:
    pid_t pid_ = -1;
    bool reaped_ = false;
    int status_ = 0;
};

// Whether every named program is installed; the live tests skip, saying so, when one is not.
bool installed(std::initializer_list<const char*> programs);

// A PulseAudio daemon of the test's own: a temporary runtime folder, the native protocol on a
// socket there, one null sink named "null" at 44100 Hz as the default output, and a source
// "mic" remapped from its monitor as the default input (capture libraries such as Qt's list no
// monitor sources), so that what is played can be captured. Throws when it does not come up.
class PulseAudioServer {
  public:
    PulseAudioServer();
    ~PulseAudioServer();
    PulseAudioServer(const PulseAudioServer&) = delete;
    PulseAudioServer& operator=(const PulseAudioServer&) = delete;
    // For clients: "unix:<folder>/native".
    const std::string& address() const { return address_; }
    std::map<std::string, std::string> clientEnvironment() const;
    // Points this process's PulseAudio clients at the server; call it before any of them first
    // connects.
    void useInThisProcess() const;
    // Unloads the remapped source: the capture device goes away.
    bool removeMicrophone() const;
    std::string log() const;
    // Stops the daemon (its clients lose their streams) and starts it again on the same
    // socket, as a restarted sound server comes back. start() throws when it does not come up.
    void stop();
    void start();
    bool running() const { return daemon_ != nullptr; }
    // The streams playing to the server now (pactl's short list of sink inputs).
    int playingStreamCount() const;

  private:
    TempDir dir_;
    std::string address_;
    std::unique_ptr<ChildProcess> daemon_;
};

// Records a PulseAudio source (16-bit mono at 44100 Hz) into a file until stopped.
class PulseRecording {
  public:
    PulseRecording(const PulseAudioServer& server, const std::string& source,
                   const std::filesystem::path& file);
    // Waits until sound arrives from the server (the recorder takes a while to connect); false
    // when none came in time.
    bool waitUntilRecording(double timeoutSeconds = 15.0);
    // Stops the recorder and returns what it captured, as floats in ±1.
    std::vector<float> stop();

  private:
    std::filesystem::path file_;
    std::unique_ptr<ChildProcess> recorder_;
};

// A JACK server with the dummy backend under a name of its own, made the default server of
// this process (JACK_DEFAULT_SERVER) so that every JACK client of the test joins it. Throws when
// it does not come up.
class JackServer {
  public:
    JackServer();
    ~JackServer();
    const std::string& name() const { return name_; }
    std::string log() const;

  private:
    TempDir dir_;
    std::string name_;
    std::unique_ptr<ChildProcess> daemon_;
};

}  // namespace doveded::testing
