#pragma once

#include <functional>
#include <iosfwd>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/value.h"

namespace doveded {
class Platform;
class DovededSharedData;
}  // namespace doveded

namespace doveded::cli {

// Bad arguments: reported on standard error, exit status 2.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// A valid request that could not be carried out (unreadable file, unknown instrument): status 1.
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The arguments of one subcommand, after the global options have been taken out.
// Options are "--name value" or "--name=value"; flags are "--name".
class Arguments {
  public:
    // valueOptions: options that take a value; flags: options that take none. Anything else
    // starting with "--" is a UsageError. Repeated value options keep every value.
    Arguments(const std::vector<std::string>& raw, std::set<std::string> valueOptions,
              std::set<std::string> flags = {});

    const std::vector<std::string>& positional() const { return positional_; }
    std::optional<std::string> option(const std::string& name) const;
    std::vector<std::string> all(const std::string& name) const;
    bool flag(const std::string& name) const { return flags_.count(name) != 0; }
    // The option's value, or a UsageError naming it.
    std::string required(const std::string& name) const;
    // Integer and real option values, checked: a UsageError when malformed or out of range.
    std::optional<long> integer(const std::string& name, long min, long max) const;
    std::optional<double> real(const std::string& name, double min, double max) const;

  private:
    std::vector<std::string> positional_;
    std::multimap<std::string, std::string> values_;
    std::set<std::string> flags_;
};

struct Context {
    bool json = false;
    Platform& platform;
    DovededSharedData& hub;
    std::ostream& out;
    std::ostream& err;

    // Writes the one JSON document of a --json run.
    void printJson(const Value& document) const;
};

struct Command {
    std::string name;
    std::string usage;    // one line: "settings get KEY | settings set KEY VALUE"
    std::string summary;  // what it does, for --help
    std::function<int(Context&, const std::vector<std::string>& args)> run;
};

// Every subcommand, in the order --help lists them (commands.cpp).
const std::vector<Command>& commands();

// Parses a note given on the command line: a MIDI note number (0-127) or a name with an
// octave, C4 = 60, with ♯/♭ or #/b (E2, C♯4, Bb3). Throws UsageError otherwise.
int parseNoteArgument(const std::string& text);

// Runs the program; returns the exit status.
int runCli(int argc, char** argv, std::ostream& out, std::ostream& err);

}  // namespace doveded::cli
