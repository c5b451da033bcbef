/*
 * Gathers every subcommand into one table, built on the first call, and defines settings, the
 * subcommand kept in this file. The order of the groups in the table is both the order --help
 * lists and the order runCli searches. chart joins last, and only in builds with DOVEDED_CHARTS.
 */
#include <ostream>

#include "cli/cli.h"
#ifdef DOVEDED_CHARTS
#include "cli/chart_commands.h"
#endif
#include "cli/fretlight_commands.h"
#include "cli/instrument_commands.h"
#include "cli/listen_commands.h"
#include "cli/metronome_commands.h"
#include "cli/midi_commands.h"
#include "cli/song_commands.h"
#include "cli/sound_commands.h"
#include "cli/theory_commands.h"
#include "cli/tuner_commands.h"
#include "store/doveded_shared_data.h"

namespace doveded::cli {

namespace {

// get and set share the output code at the end, which reports pos[1] with its value; list prints
// its own output and returns early. A bad word or key is a UsageError, and a store that cannot
// synchronise is a Failure.
int settingsCommand(Context& ctx, const std::vector<std::string>& raw) {
    Arguments args(raw, {});
    const auto& pos = args.positional();
    if (pos.empty()) throw UsageError("settings needs \"get KEY\" or \"set KEY VALUE\"");
    Settings& settings = ctx.hub.settings();
    const std::string& verb = pos[0];
    Value value;
    if (verb == "get") {
        if (pos.size() != 2) throw UsageError("usage: settings get KEY");
        auto v = settings.valueForKey(pos[1]);
        if (!v) throw UsageError("unknown setting \"" + pos[1] + "\"");
        value = *v;
    } else if (verb == "set") {
        if (pos.size() != 3) throw UsageError("usage: settings set KEY VALUE");
        auto r = settings.setValueFromText(pos[1], pos[2]);
        if (!r.value) throw UsageError(r.error);
        // The value is already set in memory; synchronize is what carries it to the configuration
        // folder, and a false result is reported as a Failure naming that folder.
        if (!ctx.hub.platform().defaults().synchronize())
            throw Failure("the setting could not be saved in " +
                          ctx.platform.paths().config.string());
        value = *r.value;
    } else if (verb == "list") {
        Value::Dict all;
        // Every key that Settings::keys lists is read through valueForKey, and the dereference
        // relies on each one having a value.
        for (const auto& k : Settings::keys())
            all.insert_or_assign(k.key, *settings.valueForKey(k.key));
        if (ctx.json) {
            ctx.printJson(Value(Value::Dict{{"settings", Value(std::move(all))}}));
        } else {
            for (const auto& [k, v] : all) ctx.out << k << " = " << v.toJson() << '\n';
        }
        return 0;
    } else {
        throw UsageError("settings takes get, set or list, not \"" + verb + "\"");
    }
    if (ctx.json) {
        ctx.printJson(Value(Value::Dict{{"key", Value(pos[1])}, {"value", value}}));
    } else {
        // Plain output prints a string value bare, without quotes, and any other value as JSON,
        // such as true or 3.
        ctx.out << (value.string() ? *value.string() : value.toJson()) << '\n';
    }
    return 0;
}

}  // namespace

const std::vector<Command>& commands() {
    // The lambda runs once, as a static local is initialised once, and each group's commands are
    // moved into the table in turn.
    static const std::vector<Command> all = [] {
        std::vector<Command> v;
        v.push_back({"settings", "settings get KEY | set KEY VALUE | list",
                     "read or change a setting", settingsCommand});
        for (auto& c : theoryCommands()) v.push_back(std::move(c));
        for (auto& c : instrumentCommands()) v.push_back(std::move(c));
        for (auto& c : fretlightCommands()) v.push_back(std::move(c));
        for (auto& c : metronomeCommands()) v.push_back(std::move(c));
        for (auto& c : midiCommands()) v.push_back(std::move(c));
        for (auto& c : listenCommands()) v.push_back(std::move(c));
        for (auto& c : tunerCommands()) v.push_back(std::move(c));
        for (auto& c : soundCommands()) v.push_back(std::move(c));
        for (auto& c : songCommands()) v.push_back(std::move(c));
#ifdef DOVEDED_CHARTS
        for (auto& c : chartCommands()) v.push_back(std::move(c));
#endif
        return v;
    }();
    return all;
}

}  // namespace doveded::cli
