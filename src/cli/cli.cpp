/*
 * Runs the command-line program. Global options are taken out of argv first. The first remaining
 * word names a subcommand, which is looked up in commands() and given the remaining words through
 * a Context. Arguments parses each subcommand's own options, and parseNoteArgument turns note text
 * into MIDI numbers. A run with --set swaps the settings store for an in-memory overlay, so the
 * overrides act on the hub's settings without being written back. runCli catches every UsageError,
 * Failure and other std::exception and turns it into a message on err with exit status 2, 1 or 1.
 */
#include "cli/cli.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <memory>

#include "platform/log.h"
#include "platform/platform.h"
#include "store/doveded_shared_data.h"

#ifndef DOVEDED_VERSION
#define DOVEDED_VERSION "0.0.0"
#endif

namespace doveded::cli {

// Walks the words once. "--" makes every later word positional. "--name=value" and "--name value"
// are accepted only for names in valueOptions, and the separate form takes the next word even if
// it starts with "--", so "--out --json" stores "--json". A bare "--name" must be listed in flags
// and carry no "=".
Arguments::Arguments(const std::vector<std::string>& raw, std::set<std::string> valueOptions,
                     std::set<std::string> flags) {
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const std::string& a = raw[i];
        if (a == "--") {
            positional_.insert(positional_.end(), raw.begin() + static_cast<long>(i) + 1,
                               raw.end());
            break;
        }
        // Single-dash words such as "-v", and words of two characters or fewer, fall through as
        // positional.
        if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
            std::string name = a.substr(2);
            std::optional<std::string> inlineValue;
            // Only the first "=" splits, so "--tuning=a=b" gives the name tuning and the value
            // "a=b".
            if (auto eq = name.find('='); eq != std::string::npos) {
                inlineValue = name.substr(eq + 1);
                name = name.substr(0, eq);
            }
            if (valueOptions.count(name)) {
                if (inlineValue) {
                    values_.emplace(name, *inlineValue);
                } else if (i + 1 < raw.size()) {
                    values_.emplace(name, raw[++i]);
                } else {
                    throw UsageError("option --" + name + " needs a value");
                }
            } else if (flags.count(name) && !inlineValue) {
                flags_.insert(name);
            } else {
                throw UsageError("unknown option --" + name);
            }
            continue;
        }
        positional_.push_back(a);
    }
}

// A multimap keeps equal keys in insertion order, so the element before the end of the range is
// the value given last.
std::optional<std::string> Arguments::option(const std::string& name) const {
    auto range = values_.equal_range(name);
    if (range.first == range.second) return std::nullopt;
    return std::prev(range.second)->second;  // the last one given wins
}

// Every value of a repeated option, in the order given; the vector is empty when the option is
// absent.
std::vector<std::string> Arguments::all(const std::string& name) const {
    std::vector<std::string> out;
    auto range = values_.equal_range(name);
    for (auto it = range.first; it != range.second; ++it) out.push_back(it->second);
    return out;
}

std::string Arguments::required(const std::string& name) const {
    auto v = option(name);
    if (!v) throw UsageError("missing --" + name);
    return *v;
}

// from_chars must use up the whole text, so "12x", "+3", " 3" and "" are all rejected. With min 0
// and max 12, "13" throws a UsageError and an absent option gives nullopt.
std::optional<long> Arguments::integer(const std::string& name, long min, long max) const {
    auto v = option(name);
    if (!v) return std::nullopt;
    long n = 0;
    auto [ptr, ec] = std::from_chars(v->data(), v->data() + v->size(), n);
    if (ec != std::errc() || ptr != v->data() + v->size() || v->empty() || n < min || n > max)
        throw UsageError("--" + name + " takes an integer from " + std::to_string(min) + " to " +
                         std::to_string(max) + ", not \"" + *v + "\"");
    return n;
}

// The end pointer must reach the end of the text, so trailing characters are rejected. inf and nan
// pass strtod but fail isfinite, and the empty case is tested before strtod is called.
std::optional<double> Arguments::real(const std::string& name, double min, double max) const {
    auto v = option(name);
    if (!v) return std::nullopt;
    char* end = nullptr;
    double d = v->empty() ? 0 : std::strtod(v->c_str(), &end);
    if (v->empty() || end != v->c_str() + v->size() || !std::isfinite(d) || d < min || d > max)
        throw UsageError("--" + name + " takes a number from " + std::to_string(min) + " to " +
                         std::to_string(max) + ", not \"" + *v + "\"");
    return d;
}

void Context::printJson(const Value& document) const {
    out << document.toJson(true) << '\n';
}

// A leading digit means a MIDI number made only of digits. Otherwise the text is a letter, any run
// of accidentals, then an octave that may be negative. "Bb3" gives 11−1 = 10 and (3+1)·12+10 = 58;
// "C-1" gives 0.
int parseNoteArgument(const std::string& text) {
    auto bad = [&]() -> UsageError {
        return UsageError("\"" + text +
                          "\" is not a note: give a MIDI note number 0-127 or a name with an "
                          "octave such as E2, C♯4 or Bb3");
    };
    if (text.empty()) throw bad();
    if (std::isdigit(static_cast<unsigned char>(text[0]))) {
        int n = 0;
        auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
        if (ec != std::errc() || ptr != text.data() + text.size() || n < 0 || n > 127) throw bad();
        return n;
    }
    static const int letterClass[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    // Only the letter is upper-cased, so a lower-case b after it still reads as a flat: "bb3" is
    // B♭3, which is 58.
    char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    if (letter < 'A' || letter > 'G') throw bad();
    int pc = letterClass[letter - 'A'];
    std::size_t i = 1;
    for (;;) {
        // ♯ and ♭ are three bytes each in UTF-8. Accidentals may repeat, so "C##4" is 62.
        if (text.compare(i, 3, "♯") == 0) {
            ++pc;
            i += 3;
        } else if (text.compare(i, 3, "♭") == 0) {
            --pc;
            i += 3;
        } else if (i < text.size() && text[i] == '#') {
            ++pc;
            ++i;
        } else if (i < text.size() && text[i] == 'b') {
            --pc;
            ++i;
        } else {
            break;
        }
    }
    std::string rest = text.substr(i);
    if (rest.empty()) throw bad();
    int octave = 0;
    auto [ptr, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), octave);
    if (ec != std::errc() || ptr != rest.data() + rest.size()) throw bad();
    // C4 = 60; B♯3 is C4 and C♭4 is B3, as the letters say.
    long n = (static_cast<long>(octave) + 1) * 12 + pc;
    // G9 gives 127 and is the highest note accepted; G♯9 would be 128 and is rejected.
    if (n < 0 || n > 127) throw bad();
    return static_cast<int>(n);
}

namespace {

const char* kGlobalHelp =
    "Usage: doveded-cli [--json] [--config DIR] [--data DIR] [--set KEY=VALUE]... "
    "SUBCOMMAND [OPTIONS]\n"
    "       doveded-cli --version | --help\n\n"
    "Doveded's engine without a window: chords, scales, keys, settings and more.\n\n"
    "Global options (also accepted after the subcommand):\n"
    "  --json            one JSON document on standard output\n"
    "  --config DIR      configuration folder for this run\n"
    "  --data DIR        data folder for this run\n"
    "  --set KEY=VALUE   change one setting for this run only\n\n"
    "Subcommands:\n";

// Global options found anywhere in argv, before or after the subcommand. Every other word is kept,
// in order, in rest.
struct Globals {
    bool json = false;
    bool help = false;
    bool version = false;
    std::optional<std::string> config;
    std::optional<std::string> data;
    std::vector<std::pair<std::string, std::string>> sets;
    std::vector<std::string> rest;  // subcommand and its arguments
};

// All of argv is scanned, so "doveded-cli chords --json" still sets json. After "--", that word
// and everything following it go to rest, so the subcommand's Arguments sees the separator too.
Globals parseGlobals(int argc, char** argv) {
    Globals g;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // "--config=DIR" takes the text after its first "="; "--config DIR" takes the next word,
        // or throws when there is none.
        auto takeValue = [&](const std::string& name) -> std::string {
            if (auto eq = a.find('='); eq != std::string::npos) return a.substr(eq + 1);
            if (i + 1 >= argc) throw UsageError("option " + name + " needs a value");
            return argv[++i];
        };
        if (a == "--") {
            for (; i < argc; ++i) g.rest.emplace_back(argv[i]);
            break;
        }
        if (a == "--json") {
            g.json = true;
        } else if (a == "--help" || a == "-h") {
            g.help = true;
        } else if (a == "--version") {
            g.version = true;
        } else if (a == "--config" || a.rfind("--config=", 0) == 0) {
            g.config = takeValue("--config");
        } else if (a == "--data" || a.rfind("--data=", 0) == 0) {
            g.data = takeValue("--data");
        } else if (a == "--set" || a.rfind("--set=", 0) == 0) {
            std::string kv = takeValue("--set");
            // The value splits at its first "=" and the key must not be empty. "a=b=c" sets a to
            // "b=c", and "x=" sets x to the empty text.
            auto eq = kv.find('=');
            if (eq == std::string::npos || eq == 0)
                throw UsageError("--set takes KEY=VALUE, not \"" + kv + "\"");
            g.sets.emplace_back(kv.substr(0, eq), kv.substr(eq + 1));
        } else {
            g.rest.push_back(a);
        }
    }
    return g;
}

// The defaults of one run: values stored in the configuration folder, with --set overrides
// kept in memory so that nothing of them is written back.
class OverlayStore final : public KeyValueStore {
  public:
    // The base's persistent values are copied once, under the lock. synchronize then writes
    // nothing and reports success, so during a --set run nothing reaches the configuration folder
    // through this store.
    explicit OverlayStore(KeyValueStore& base) : base_(base) {
        std::lock_guard lock(mutex_);
        values_ = base.persistentValues();
    }
    bool synchronize() override { return true; }

  private:
    KeyValueStore& base_;
};

// Forwards every call to the system platform except defaults(), which returns the overlay when one
// was made.
class CliPlatform final : public Platform {
  public:
    CliPlatform(Paths paths, bool overlay) : real_(std::move(paths)) {
        if (overlay) overlay_ = std::make_unique<OverlayStore>(real_.defaults());
    }
    const Clock& clock() const override { return real_.clock(); }
    MainQueue& mainQueue() override { return real_.mainQueue(); }
    NotificationCenter& notifications() override { return real_.notifications(); }
    KeyValueStore& defaults() override { return overlay_ ? *overlay_ : real_.defaults(); }
    const Paths& paths() const override { return real_.paths(); }
    std::unique_ptr<WorkQueue> makeSerialQueue(std::string label, QueuePriority p) override {
        return real_.makeSerialQueue(std::move(label), p);
    }
    std::unique_ptr<WorkQueue> makeConcurrentQueue(std::string label) override {
        return real_.makeConcurrentQueue(std::move(label));
    }
    WorkQueue& backgroundQueue() override { return real_.backgroundQueue(); }
    std::unique_ptr<DisplayLink> makeDisplayLink(Task onFrame) override {
        return real_.makeDisplayLink(std::move(onFrame));
    }

  private:
    SystemPlatform real_;
    std::unique_ptr<OverlayStore> overlay_;
};

// Each usage is padded to the longest usage plus two spaces, so the summaries line up in one
// column.
void printHelp(std::ostream& out) {
    out << kGlobalHelp;
    std::size_t width = 0;
    for (const auto& c : commands()) width = std::max(width, c.usage.size());
    for (const auto& c : commands()) {
        out << "  " << c.usage << std::string(width - c.usage.size() + 2, ' ') << c.summary << '\n';
    }
}

}  // namespace

// --version is tested before --help, and both before the subcommand lookup, so neither needs a
// subcommand.
int runCli(int argc, char** argv, std::ostream& out, std::ostream& err) {
    try {
        Globals g = parseGlobals(argc, argv);
        if (g.version) {
            if (g.json) {
                out << Value(Value::Dict{{"version", Value(DOVEDED_VERSION)}}).toJson(true) << '\n';
            } else {
                out << "doveded-cli " << DOVEDED_VERSION << '\n';
            }
            return 0;
        }
        if (g.help) {
            printHelp(out);
            return 0;
        }
        if (g.rest.empty()) throw UsageError("no subcommand given (see doveded-cli --help)");
        const Command* command = nullptr;
        // The loop keeps the last command whose name matches the first word.
        for (const auto& c : commands())
            if (c.name == g.rest.front()) command = &c;
        if (!command) throw UsageError("unknown subcommand \"" + g.rest.front() + "\"");

        Paths paths = Paths::fromEnvironment();
        if (g.config) paths.config = *g.config;
        // --data also moves the documents folder to its Documents subfolder, unless
        // DOVEDED_DOCUMENTS_DIR sets that folder.
        if (g.data) {
            paths.data = *g.data;
            if (!std::getenv("DOVEDED_DOCUMENTS_DIR")) paths.documents = paths.data / "Documents";
        }
        // A command run keeps log chatter off the terminal unless asked for.
        if (!std::getenv("DOVEDED_LOG")) setLogLevel(LogLevel::Error);

        // The overlay store is made only when at least one --set was given.
        CliPlatform platform(paths, !g.sets.empty());
        DovededSharedData hub(platform);
        hub.stopDisplayLink();  // nothing here draws frames
        // The overrides go through the settings after the hub exists, so a bad key or value stops
        // the run with status 2 before the subcommand runs.
        for (const auto& [key, value] : g.sets) {
            auto r = hub.settings().setValueFromText(key, value);
            if (!r.value) throw UsageError("--set: " + r.error);
        }
        Context ctx{g.json, platform, hub, out, err};
        // The subcommand receives only the words after its own name.
        std::vector<std::string> args(g.rest.begin() + 1, g.rest.end());
        return command->run(ctx, args);
    } catch (const UsageError& e) {
        err << "doveded-cli: " << e.what() << '\n';
        return 2;
    } catch (const Failure& e) {
        err << "doveded-cli: " << e.what() << '\n';
        return 1;
    } catch (const std::exception& e) {
        err << "doveded-cli: internal error: " << e.what() << '\n';
        return 1;
    }
}

}  // namespace doveded::cli
