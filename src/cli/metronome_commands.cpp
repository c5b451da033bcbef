/*
 * Renders the metronome's clicks into a WAV file. The options are checked into
 * MetronomeRenderOptions, an offline sound engine is set up from the platform's resources and the
 * hub's settings, and every sounding beat kind is probed for a playable sample before
 * renderMetronome runs and writeWav saves the samples. The result is reported as JSON with every
 * beat, or as a single summary line. parseBeatKinds reads --kinds and is also exported for other
 * code to use.
 */
#include "cli/metronome_commands.h"

#include <charconv>
#include <cstdio>
#include <ostream>

#include "metronome/metronome_model.h"
#include "metronome/metronome_render.h"
#include "platform/platform.h"
#include "sound/hub_sound.h"
#include "sound/wav_file.h"
#include "store/doveded_shared_data.h"

namespace doveded::cli {

namespace {

constexpr double kMaxSeconds = 20 * 60.0;

// The bounds go to Arguments; a missing option becomes a usage error naming it.
int requiredInteger(const Arguments& args, const std::string& name, long min, long max) {
    const auto v = args.integer(name, min, max);
    if (!v) throw UsageError("missing --" + name);
    return static_cast<int>(*v);
}

int metronomeCommand(Context& ctx, const std::vector<std::string>& raw) {
    Arguments args(raw, {"bpm", "beats", "note-value", "kinds", "seconds", "out"});
    if (!args.positional().empty())
        throw UsageError("metronome takes only options, not \"" + args.positional()[0] + "\"");
    MetronomeRenderOptions options;
    options.bpm = requiredInteger(args, "bpm", 20, 320);
    options.beatsPerBar = requiredInteger(args, "beats", 1, 16);
    options.noteDuration = static_cast<int>(args.integer("note-value", 1, 32).value_or(4));
    // n & (n - 1) is zero only for powers of two, so within 1..32 only 1, 2, 4, 8, 16 and 32 pass;
    // 12 & 11 = 8, so 12 is refused.
    if (options.noteDuration & (options.noteDuration - 1))
        throw UsageError("--note-value takes 1, 2, 4, 8, 16 or 32, not " +
                         std::to_string(options.noteDuration));
    if (auto kinds = args.option("kinds"))
        options.kinds = parseBeatKinds(*kinds, options.beatsPerBar);
    const auto seconds = args.real("seconds", 0.01, kMaxSeconds);
    if (!seconds) throw UsageError("missing --seconds");
    options.seconds = *seconds;
    const std::string outPath = args.required("out");
    options.soundNames = ctx.hub.metronomeSoundNames();

    SoundEngineConfig engine =
        defaultSoundEngine(ctx.platform.paths().resources, ctx.hub.settings());
    // The output config is reset and marked not live, because the clicks go to a file rather than
    // to a device.
    engine.output = AudioOutputConfig{};
    engine.output.live = false;
    if (!engine.soundFont) throw Failure("no SoundFont for the clicks: " + engine.soundFontProblem);
    // A click that cannot sound would leave beats silent that the answer calls clicks.
    {
        // The probe lives only in this block. It checks the kinds the render will use: the given
        // ones, or the defaults, fitted to the bar by fitTickTypes. soundNames is indexed by kind,
        // and silent beats are skipped.
        ClickSounds probe(engine);
        for (int kind : fitTickTypes(options.kinds.value_or(defaultTickTypes(options.beatsPerBar)),
                                     options.beatsPerBar)) {
            if (kind == beat_kind::kSilent) continue;
            const std::string& name = options.soundNames[static_cast<std::size_t>(kind)];
            if (!probe.sample(name))
                throw Failure("the click sound \"" + name + "\" cannot be played from " +
                              engine.soundFont->string());
        }
    }

    const MetronomeRendering result = renderMetronome(options, engine);
    // writeWav returns an error text on failure, and that text becomes the failure message.
    if (auto error = writeWav(outPath, std::span<const float>(result.samples), result.sampleRate))
        throw Failure(*error);

    if (ctx.json) {
        Value::List clicks;
        for (const auto& b : result.beats) {
            clicks.emplace_back(
                Value::Dict{{"time", Value(b.time)},
                            {"kind", Value(b.kind)},
                            {"sound", b.sound.empty() ? Value(Value::Null{}) : Value(b.sound)}});
        }
        ctx.printJson(Value(Value::Dict{{"out", Value(outPath)},
                                        {"clicks", Value(std::move(clicks))},
                                        {"seconds", Value(options.seconds)},
                                        {"bpm", Value(options.bpm)},
                                        {"beatsPerBar", Value(options.beatsPerBar)},
                                        {"noteValue", Value(options.noteDuration)}}));
    } else {
        std::size_t sounded = 0;
        // Beats with an empty sound name are silent and are not counted as sounded.
        for (const auto& b : result.beats) sounded += b.sound.empty() ? 0 : 1;
        char line[160];
        std::snprintf(line, sizeof line, "%zu beats (%zu sounded) in %.3f s at %d BPM, %d/%d",
                      result.beats.size(), sounded, options.seconds, options.bpm,
                      options.beatsPerBar, options.noteDuration);
        ctx.out << "Wrote " << outPath << ": " << line << '\n';
    }
    return 0;
}

}  // namespace

// Splits at every comma, and each part must be a whole integer from 0 to 3. Empty parts, from ",,"
// or a trailing comma, are refused. "0,1,1,3" with 4 beats gives {0, 1, 1, 3}; five kinds for 4
// beats is an error, while fewer kinds than beats is accepted.
std::vector<int> parseBeatKinds(const std::string& text, int beats) {
    std::vector<int> kinds;
    std::size_t begin = 0;
    for (;;) {
        const std::size_t comma = text.find(',', begin);
        const std::string part =
            text.substr(begin, comma == std::string::npos ? std::string::npos : comma - begin);
        int kind = -1;
        const auto [ptr, ec] = std::from_chars(part.data(), part.data() + part.size(), kind);
        if (part.empty() || ec != std::errc() || ptr != part.data() + part.size() || kind < 0 ||
            kind > 3)
            throw UsageError(
                "--kinds takes beat kinds 0 (accent), 1, 2 or 3 (silent) separated "
                "by commas, not \"" +
                text + "\"");
        kinds.push_back(kind);
        if (comma == std::string::npos) break;
        begin = comma + 1;
    }
    if (static_cast<int>(kinds.size()) > beats)
        throw UsageError("--kinds gives " + std::to_string(kinds.size()) + " kinds for " +
                         std::to_string(beats) + " beats");
    return kinds;
}

std::vector<Command> metronomeCommands() {
    return {{"metronome",
             "metronome --bpm B --beats N [--note-value V] [--kinds K,K,…] --seconds S --out "
             "FILE.wav",
             "render the metronome's clicks into a WAV file (kinds: 0 accent, 1 tick 1, 2 tick "
             "2, 3 silent; fewer kinds than beats take the default kinds)",
             metronomeCommand}};
}

}  // namespace doveded::cli
