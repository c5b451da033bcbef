/*
 * Implements the tune command, which reports the tuner's readings over a WAV file. It first
 * chooses the reference pitch: the --reference option, else the stored setting when it is usable,
 * else the default with a warning. It then resolves the instrument through a catalogue built for
 * this run only, reads the file and passes its samples with both choices to tuneSamples. The timed
 * readings come out either as one JSON value or as a fixed-width table. Read errors, an empty
 * file, an unknown instrument and an empty catalogue all end in Failure.
 */
#include "cli/tuner_commands.h"

#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>

#include "instrument/instrument_catalogue.h"
#include "instrument/instrument_context.h"
#include "platform/platform.h"
#include "screens/tuner/offline_tuner.h"
#include "store/doveded_shared_data.h"
#include "theory/key_memory_settings.h"
#include "theory/key_state.h"
#include "theory/theory_resources.h"
#include "tuner/reference_frequency.h"
#include "tuner/tuner_instrument.h"
#include "tuner/wav_reader.h"

namespace doveded::cli {

namespace {

// The instrument to tune (the current one when none is named), from the run's catalogue.
TunerInstrument instrumentFor(Context& ctx, const std::optional<std::string>& asked) {
    // Resources and key state are built fresh from the resource path and the stored key and scale,
    // solely to construct the catalogue.
    TheoryResources resources(ctx.platform.paths().resources);
    KeyMemorySettings keySettings(ctx.hub.settings().currentKey(),
                                  ctx.hub.settings().currentScale());
    KeyState keyState(keySettings);
    TheoryInstrumentContext context(resources, keyState, ctx.hub.settings(), [] { return 0; });
    InstrumentCatalogue catalogue(ctx.hub.settings(), ctx.platform.paths().resources, context);
    // Only a named instrument is checked; with no name, an empty string goes to
    // tunerInstrumentFor.
    if (asked && !catalogue.contains(*asked)) {
        std::string known;
        for (const auto& n : catalogue.instrumentNames()) known += (known.empty() ? "" : ", ") + n;
        throw Failure("unknown instrument \"" + *asked + "\" (known: " + known + ")");
    }
    auto instrument = tunerInstrumentFor(catalogue, asked.value_or(std::string()));
    // An empty optional here means there was nothing to pick from.
    if (!instrument) throw Failure("no instrument to tune: the catalogue is empty");
    return *instrument;
}

// To the given number of decimals, and printed as such: dividing by a power of ten gives the
// double nearest the decimal.
double rounded(double value, double scale) {
    // For example, rounded(1.23456, 1e3) gives round(1234.56) / 1000 = 1.235.
    return std::round(value * scale) / scale;
}

std::string fixed(double value, int decimals) {
    char buffer[64];
    // For example, fixed(440, 1) gives "440.0".
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return buffer;
}

std::string padded(const std::string& text, std::size_t width) {
    // Widths count characters; ♯ and ♭ take three bytes and one column.
    std::size_t columns = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++columns;
    return columns >= width ? text : text + std::string(width - columns, ' ');
}

int tuneCommand(Context& ctx, const std::vector<std::string>& raw) {
    Arguments args(raw, {"reference", "instrument"});
    // Exactly one positional argument is allowed: the file.
    if (args.positional().size() != 1)
        throw UsageError("usage: tune FILE.wav [--reference F] [--instrument I]");
    const std::string& file = args.positional()[0];
    const auto referenceOption =
        args.real("reference", kMinReferenceFrequency, kMaxReferenceFrequency);
    // A value given with --reference is read as a real within kMinReferenceFrequency to
    // kMaxReferenceFrequency.
    float reference = kDefaultReferenceFrequency;
    if (referenceOption) {
        reference = static_cast<float>(*referenceOption);
    } else if (const float stored = ctx.hub.settings().referenceFrequency();
               isUsableReferenceFrequency(stored)) {
        // A stored value is used only when isUsableReferenceFrequency accepts it; otherwise the
        // default is kept and a warning goes to ctx.err.
        reference = stored;
    } else {
        ctx.err << "doveded-cli: warning: the stored reference pitch " << stored
                << " Hz is outside 410 to 470 Hz; using 440 Hz\n";
    }
    const TunerInstrument instrument = instrumentFor(ctx, args.option("instrument"));

    TunerAudio audio;
    try {
        audio = readWavForTuner(file);
    } catch (const WavError& e) {
        // WAV read errors are rethrown as Failure with the file name added.
        throw Failure("cannot tune " + file + ": " + e.what());
    }
    if (audio.samples.empty()) throw Failure("cannot tune " + file + ": it holds no audio");
    // A truncated file is still tuned, over the frames it holds.
    if (audio.truncated)
        ctx.err << "doveded-cli: warning: " << file << " is truncated; tuning the " << audio.frames
                << " frames it holds\n";

    OfflineTunerOptions options;
    options.referenceFrequency = reference;
    options.instrument = instrument;
    const std::vector<TimedTunerReading> readings = tuneSamples(audio.samples, options);

    if (ctx.json) {
        Value::List list;
        for (const TimedTunerReading& t : readings) {
            const TunerReading& r = t.reading;
            // In the JSON, times are rounded to microseconds and frequencies to thousandths of a
            // hertz; the string field is null when the reading has none.
            list.emplace_back(Value::Dict{
                {"time", Value(rounded(t.time, 1e6))},
                {"frequency", Value(rounded(r.frequency, 1e3))},
                {"median", Value(rounded(r.median, 1e3))},
                {"note", Value(r.note)},
                {"octave", Value(r.octave)},
                {"cents", Value(r.cents)},
                {"string", r.string ? Value(*r.string) : Value(Value::Null{})},
            });
        }
        Value::List conversions;
        for (const auto& c : audio.conversions) conversions.emplace_back(c);
        ctx.printJson(Value(Value::Dict{
            {"file", Value(file)},
            {"instrument", Value(instrument.name)},
            {"reference", Value(static_cast<double>(reference))},
            {"conversions", Value(std::move(conversions))},
            {"truncated", Value(audio.truncated)},
            {"readings", Value(std::move(list))},
        }));
        return 0;
    }

    ctx.out << file << ": " << instrument.name << ", A4 = " << fixed(reference, 1) << " Hz";
    for (const auto& c : audio.conversions) ctx.out << "; " << c;
    ctx.out << '\n';
    // A file with no steady pitch is not an error: the header line is printed, then this message,
    // and the command exits with 0.
    if (readings.empty()) {
        ctx.out << "no readings: no steady pitch was heard\n";
        return 0;
    }
    ctx.out << "    time  frequency     median  note    octave  cents  string\n";
    for (const TimedTunerReading& t : readings) {
        const TunerReading& r = t.reading;
        char line[160];
        // The numeric widths follow the header columns. The note is padded on its own by padded,
        // because a %s width would count the bytes of ♯ and ♭ rather than columns.
        std::snprintf(line, sizeof line, "%8.3f  %9.2f  %9.2f  ", t.time,
                      static_cast<double>(r.frequency), static_cast<double>(r.median));
        char rest[64];
        std::snprintf(rest, sizeof rest, "%6d  %5d  ", r.octave, r.cents);
        ctx.out << line << padded(r.note, 6) << rest
                << (r.string ? std::to_string(*r.string) : std::string("-")) << '\n';
    }
    return 0;
}

}  // namespace

std::vector<Command> tunerCommands() {
    return {{"tune", "tune FILE.wav [--reference F] [--instrument I]",
             "the tuner's readings over a WAV file, block by block as if heard live", tuneCommand}};
}

}  // namespace doveded::cli
