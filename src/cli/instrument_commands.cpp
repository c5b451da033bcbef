/*
 * Provides the instruments, chords, scale and tunings commands, and the shared helpers
 * parseRootName, capoFor, applyTuning and chordDiagram. Each command checks its options with
 * Arguments, gets an instrument name and model from the hub's catalogue through InstrumentRun,
 * asks the model, the theory tables or the user library for data, and then prints either one JSON
 * document through ctx.printJson or aligned text to ctx.out. chords checks the capo, applies any
 * tuning to the catalogue's model, then asks for ranked fingerings and draws each one with
 * chordDiagram. scale checks the mode against the scale's degree count before asking for its
 * boxes.
 */
#include "cli/instrument_commands.h"

#include <algorithm>
#include <charconv>
#include <iomanip>
#include <memory>
#include <ostream>
#include <sstream>

#include "instrument/instrument_catalogue.h"
#include "platform/platform.h"
#include "store/doveded_shared_data.h"
#include "store/user_library.h"
#include "theory/notes.h"
#include "theory/theory_resources.h"

namespace doveded::cli {

// Arguments first bounds the value to 0..99, and then the model's fret count bounds it. For
// example, --capo 15 on a model with 12 supported frets is refused. Without the option the result
// is 0.
int capoFor(const Arguments& args, const InstrumentToolsModel& m) {
    const auto capo = args.integer("capo", 0, 99).value_or(0);
    if (capo > m.supportedFrets())
        throw UsageError("--capo " + std::to_string(capo) + " lies beyond the last fret (" +
                         std::to_string(m.supportedFrets()) + ")");
    return static_cast<int>(capo);
}

// Splits the option at commas. A leading '+' is stripped because from_chars does not accept one,
// so "+2,0,-1" gives {2, 0, -1} for strings 0, 1 and 2. Strings beyond the offsets given keep
// their current modifier; more offsets than strings is an error. A trailing comma ends the loop
// without an empty item, but "1,,2" fails on its empty item.
void applyTuning(const Arguments& args, InstrumentToolsModel& m) {
    const auto text = args.option("tuning");
    if (!text) return;
    std::vector<int> offsets;
    std::string_view rest = *text;
    while (!rest.empty()) {
        const auto comma = rest.find(',');
        std::string_view item = rest.substr(0, comma);
        // With no comma left, rest becomes empty, and that ends the loop after this item.
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        if (!item.empty() && item.front() == '+') item.remove_prefix(1);
        int v = 0;
        auto [ptr, ec] = std::from_chars(item.data(), item.data() + item.size(), v);
        if (item.empty() || ec != std::errc() || ptr != item.data() + item.size())
            throw UsageError("--tuning takes offsets in semitones separated by commas, not \"" +
                             *text + "\"");
        if (v < InstrumentToolsModel::kMinOffset || v > InstrumentToolsModel::kMaxOffset)
            throw UsageError("--tuning: offset " + std::to_string(v) + " is outside -5..+5");
        offsets.push_back(v);
    }
    if (static_cast<int>(offsets.size()) > m.numberOfStrings())
        throw UsageError("--tuning gives " + std::to_string(offsets.size()) +
                         " offsets but the instrument has " + std::to_string(m.numberOfStrings()) +
                         " strings");
    for (std::size_t i = 0; i < offsets.size(); ++i)
        m.setStringNoteModifierForString(static_cast<int>(i), offsets[i]);
}

namespace {

// The instrument side of one run: the hub's catalogue and theory tables.
struct InstrumentRun {
    // Holds references to the hub's theory tables and catalogue without owning them, so a run must
    // not outlive ctx.hub.
    explicit InstrumentRun(Context& ctx)
        : resources(ctx.hub.theory()), catalogue(ctx.hub.instrumentCatalogue()) {}

    // With no name given, the catalogue's current instrument is used unchecked. A name that is
    // given must be in the catalogue, and the error lists every known name, separated by commas.
    std::string instrumentName(const std::optional<std::string>& asked) {
        if (!asked) return catalogue.currentInstrument();
        if (!catalogue.contains(*asked)) {
            std::string known;
            for (const auto& n : catalogue.instrumentNames())
                known += (known.empty() ? "" : ", ") + n;
            throw Failure("unknown instrument \"" + *asked + "\" (known: " + known + ")");
        }
        return *asked;
    }

    // A missing model and a model with no strings are both refused here, so the commands below can
    // count on at least one string.
    InstrumentToolsModel& model(const std::string& name) {
        auto* m = catalogue.getInstrumentModel(name);
        if (!m || m->numberOfStrings() == 0)
            throw Failure("the instrument \"" + name + "\" has no strings to play");
        return *m;
    }

    TheoryResources& resources;
    InstrumentCatalogue& catalogue;
};

Value intList(const std::vector<int>& v) {
    Value::List out;
    for (int i : v) out.emplace_back(i);
    return Value(std::move(out));
}

int instrumentsCommand(Context& ctx, const std::vector<std::string>& raw) {
    Arguments args(raw, {});
    if (!args.positional().empty()) throw UsageError("instruments takes no arguments");
    InstrumentRun run(ctx);
    auto& cat = run.catalogue;
    Value::List list;
    for (const auto& name : cat.instrumentNames()) {
        list.emplace_back(Value::Dict{{"name", Value(name)},
                                      {"strings", Value(cat.instrumentNumberOfStrings(name))},
                                      {"stringNotes", intList(cat.instrumentStringNotes(name))},
                                      {"supportedFrets", Value(cat.instrumentSupportedFrets(name))},
                                      {"visible", Value(cat.instrumentVisible(name))},
                                      {"sound", Value(cat.effectiveSoundIdentifier(name))}});
    }
    if (ctx.json) {
        ctx.printJson(Value(Value::Dict{{"instruments", Value(std::move(list))}}));
        return 0;
    }
    // The name column is at least 10 wide, so the "instrument" header fits. Every column is padded
    // two past the longest name.
    std::size_t width = 10;
    for (const auto& name : cat.instrumentNames()) width = std::max(width, name.size());
    ctx.out << std::left << std::setw(int(width) + 2) << "instrument"
            << "strings  frets  open strings (low index first)\n";
    for (const auto& name : cat.instrumentNames()) {
        ctx.out << std::left << std::setw(int(width) + 2) << name << std::setw(9)
                << cat.instrumentNumberOfStrings(name) << std::setw(7)
                << cat.instrumentSupportedFrets(name);
        for (int note : cat.instrumentStringNotes(name))
            ctx.out << sharpNoteArray()[std::size_t(mod12(note))] << (note / 12 - 1) << ' ';
        if (!cat.instrumentVisible(name)) ctx.out << " (hidden)";
        ctx.out << '\n';
    }
    return 0;
}

// The root is checked before the hub is touched. The chord type is looked up to check it and to
// get its display name. The capo is checked against the model before the tuning changes that
// model.
int chordsCommand(Context& ctx, const std::vector<std::string>& raw) {
    Arguments args(raw, {"root", "type", "instrument", "capo", "tuning"});
    if (!args.positional().empty()) throw UsageError("chords takes only options");
    const auto root = parseRootName(args.required("root"));
    if (!root) throw UsageError("--root: \"" + args.required("root") + "\" is not a note name");
    InstrumentRun run(ctx);
    const std::string typeText = args.required("type");
    const auto definition = run.resources.getChordTypeDefinition(typeText);
    if (!definition) throw Failure("unknown chord type \"" + typeText + "\"");
    const std::string name = run.instrumentName(args.option("instrument"));
    auto& model = run.model(name);
    const int capo = capoFor(args, model);
    applyTuning(args, model);
    // Searched under the name given, so that abbreviations resolve as the screens resolve them.
    const auto list =
        model.chordsForNote(root->pitchClass, typeText, capo, model.numberOfStrings());

    if (ctx.json) {
        Value::List fingerings;
        for (const auto& c : *list) {
            std::vector<int> frets(c.notes().begin(), c.notes().end());
            Value::List fingers;
            // JSON lists every used slot, including slot 0.
            for (int f = 0; f < FingeringPriority::kSlots; ++f) {
                if (!c.fingering.fingerisUsed(f)) continue;
                fingers.emplace_back(Value::Dict{{"finger", Value(f)},
                                                 {"fret", Value(c.fingering.fretForFinger(f))},
                                                 {"first", Value(c.fingering.startForFinger(f))},
                                                 {"last", Value(c.fingering.endForFinger(f))}});
            }
            fingerings.emplace_back(Value::Dict{{"frets", intList(frets)},
                                                {"priority", Value(c.priority)},
                                                {"name", Value(c.name)},
                                                {"keyNote", Value(c.keyNote)},
                                                {"fingers", Value(std::move(fingers))}});
        }
        ctx.printJson(Value(Value::Dict{{"instrument", Value(name)},
                                        {"root", Value(root->name)},
                                        {"type", Value(definition->name())},
                                        {"capo", Value(capo)},
                                        {"fingerings", Value(std::move(fingerings))}}));
        return 0;
    }
    ctx.out << root->name << ' ' << definition->name() << " on " << name;
    if (capo > 0) ctx.out << ", capo " << capo;
    ctx.out << ": " << list->size() << " fingering" << (list->size() == 1 ? "" : "s") << '\n';
    int rank = 0;
    for (const auto& c : *list) {
        std::vector<int> frets(c.notes().begin(), c.notes().end());
        std::vector<int> fingers(frets.size(), 0);
        // Slots start at 1 because chordDiagram takes a 0 in fingers to mean "no finger" and draws
        // '@' instead.
        for (int f = 1; f < FingeringPriority::kSlots; ++f) {
            if (!c.fingering.fingerisUsed(f)) continue;
            // A finger spans strings startForFinger..endForFinger, like a barre, but it is
            // numbered only on the strings whose fret equals its fret. Indices outside the fret
            // list are skipped.
            for (int s = c.fingering.startForFinger(f); s <= c.fingering.endForFinger(f); ++s)
                if (s >= 0 && s < int(frets.size()) &&
                    frets[std::size_t(s)] == c.fingering.fretForFinger(f))
                    fingers[std::size_t(s)] = f;
        }
        ctx.out << "\n#" << ++rank << "  ";
        for (int f : frets)
            ctx.out << (f == Chord::kMuted ? std::string("x") : std::to_string(f)) << ' ';
        ctx.out << " priority " << c.priority;
        if (!c.name.empty()) ctx.out << "  " << root->name << c.name;
        ctx.out << '\n' << chordDiagram(frets, fingers);
    }
    return 0;
}

int scaleCommand(Context& ctx, const std::vector<std::string>& raw) {
    Arguments args(raw, {"key", "type", "mode", "instrument", "capo"});
    if (!args.positional().empty()) throw UsageError("scale takes only options");
    const auto key = parseRootName(args.required("key"));
    if (!key) throw UsageError("--key: \"" + args.required("key") + "\" is not a note name");
    InstrumentRun run(ctx);
    const std::string type = args.required("type");
    const std::string name = run.instrumentName(args.option("instrument"));
    auto& model = run.model(name);
    // The intervals check the scale type and give its degree count, which bounds --mode. A
    // seven-note scale accepts modes 0 to 6 and refuses --mode 7.
    const auto intervals = model.context().scaleIntervals(type);
    if (!intervals) throw Failure("unknown scale type \"" + type + "\"");
    const int mode = static_cast<int>(args.integer("mode", 0, 11).value_or(0));
    if (mode >= static_cast<int>(intervals->size()))
        throw UsageError("--mode " + std::to_string(mode) + ": the scale has only " +
                         std::to_string(intervals->size()) + " degrees");
    const int capo = capoFor(args, model);
    const auto layouts = model.scalesForScaleTypeWithMode(mode, key->pitchClass, type, capo,
                                                          model.numberOfStrings());
    if (ctx.json) {
        Value::List out;
        for (const auto& layout : layouts) {
            Value::List strings;
            for (const auto& set : layout.strings) {
                Value::List notes;
                for (int v : set)
                    notes.emplace_back(Value::Dict{{"fret", Value(ScaleLayout::fret(v))},
                                                   {"tonic", Value(ScaleLayout::isTonic(v))},
                                                   {"minus", Value(ScaleLayout::isMinus(v))}});
                strings.emplace_back(std::move(notes));
            }
            out.emplace_back(Value::Dict{{"rootNotes", Value(layout.rootNotes)},
                                         {"union", Value(layout.isUnion)},
                                         {"strings", Value(std::move(strings))}});
        }
        ctx.printJson(Value(Value::Dict{{"instrument", Value(name)},
                                        {"key", Value(key->name)},
                                        {"type", Value(type)},
                                        {"mode", Value(mode)},
                                        {"capo", Value(capo)},
                                        {"layouts", Value(std::move(out))}}));
        return 0;
    }
    ctx.out << key->name << ' ' << type;
    if (mode > 0) ctx.out << " (mode " << mode << ')';
    ctx.out << " on " << name << ": " << layouts.size() << " layout"
            << (layouts.size() == 1 ? "" : "s") << " (tonics marked *, minus-marked notes -)\n";
    int rank = 0;
    for (const auto& layout : layouts) {
        ctx.out << '\n'
                << (layout.isUnion ? std::string("all boxes") : "box " + std::to_string(++rank))
                << ", " << layout.rootNotes << " tonics\n";
        // Strings are printed from the last index down to 0 and numbered from 1 upward: with six
        // strings, index 5 prints as string 1 and index 0 as string 6. Each string's values are
        // sorted by fret, since their stored order follows the encoded values.
        for (int s = static_cast<int>(layout.strings.size()) - 1; s >= 0; --s) {
            ctx.out << "  string " << std::setw(2) << std::right
                    << (static_cast<int>(layout.strings.size()) - s) << ": ";
            std::vector<int> values(layout.strings[std::size_t(s)].begin(),
                                    layout.strings[std::size_t(s)].end());
            std::sort(values.begin(), values.end(),
                      [](int a, int b) { return ScaleLayout::fret(a) < ScaleLayout::fret(b); });
            for (int v : values)
                ctx.out << ScaleLayout::fret(v) << (ScaleLayout::isTonic(v) ? "*" : "")
                        << (ScaleLayout::isMinus(v) ? "-" : "") << ' ';
            ctx.out << '\n';
        }
    }
    return 0;
}

}  // namespace

// The first letter may be either case and gives a pitch class through letterClass. Each following
// '#' or '♯' raises it by one, and each 'b' or '♭' lowers it; any other character fails.
// Accidentals can repeat, so "Ebb" is accepted. "c#" gives 1 spelled "C♯", and "Bb" gives 11 - 1 =
// 10 spelled "B♭". A capital B after the letter is not read as a flat, so "BB" fails.
std::optional<RootName> parseRootName(const std::string& text) {
    static const int letterClass[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (text.empty()) return std::nullopt;
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    if (letter < 'A' || letter > 'G') return std::nullopt;
    int pc = letterClass[letter - 'A'];
    std::string name(1, letter);
    std::size_t i = 1;
    while (i < text.size()) {
        // In UTF-8, '♯' and '♭' are three bytes each, hence the three-byte compare and the step of
        // 3; the ASCII forms step by 1.
        if (text.compare(i, 3, "♯") == 0 || text[i] == '#') {
            ++pc;
            name += "♯";
            i += text[i] == '#' ? 1 : 3;
        } else if (text.compare(i, 3, "♭") == 0 || text[i] == 'b') {
            --pc;
            name += "♭";
            i += text[i] == 'b' ? 1 : 3;
        } else {
            return std::nullopt;
        }
    }
    return RootName{mod12(pc), name};
}

// low and high cover only fretted strings (fret > 0). The first row marks muted strings x, open
// strings o, and fretted strings blank. With nothing fretted, only that row is returned. fingers
// must be at least as long as frets, since it is indexed for every string.
std::string chordDiagram(const std::vector<int>& frets, const std::vector<int>& fingers) {
    int low = 99, high = 0;
    for (int f : frets)
        if (f > 0) {
            low = std::min(low, f);
            high = std::max(high, f);
        }
    std::ostringstream out;
    out << "      ";
    for (int f : frets) out << (f == Chord::kMuted ? 'x' : (f == 0 ? 'o' : ' ')) << ' ';
    out << '\n';
    if (high == 0) return out.str();
    // The window starts at fret 1 when every fretted note is at fret 4 or lower; otherwise it
    // starts at the lowest fretted fret. It always shows at least four rows. {x,3,2,0,1,0} shows
    // frets 1 to 4, and {5,7,7,6,5,5} shows frets 5 to 8.
    const int first = high <= 4 ? 1 : low;
    const int last = std::max(first + 3, high);
    for (int fret = first; fret <= last; ++fret) {
        out << std::setw(4) << std::right << fret << "  ";
        for (std::size_t s = 0; s < frets.size(); ++s) {
            // A fretted cell shows the finger's digit, or '@' when no finger was assigned; every
            // other cell shows '|'.
            if (frets[s] == fret)
                out << (fingers[s] > 0 ? char('0' + fingers[s]) : '@');
            else
                out << '|';
            out << ' ';
        }
        out << '\n';
    }
    return out.str();
}

namespace {

// Named tunings: the built-in ones of each instrument and those the user saved.
int tuningsCommand(Context& ctx, const std::vector<std::string>& raw) {
    // With --instrument, only that instrument is listed, after being checked; otherwise every
    // catalogue instrument is listed. The tunings are gathered in instrument order, so the text
    // output can group them by change of instrument.
    Arguments args(raw, {"instrument"});
    if (!args.positional().empty())
        throw UsageError("tunings takes options only, not \"" + args.positional()[0] + "\"");
    InstrumentRun run(ctx);
    std::vector<std::string> instruments;
    if (const auto asked = args.option("instrument"))
        instruments.push_back(run.instrumentName(asked));
    else
        instruments = run.catalogue.instrumentNames();
    UserLibrary library(ctx.hub);
    std::vector<NamedTuning> tunings;
    for (const auto& name : instruments)
        for (auto& t : library.tunings(name)) tunings.push_back(std::move(t));
    if (ctx.json) {
        Value::List list;
        for (const auto& t : tunings) {
            Value::List offsets, notes;
            for (int o : t.offsets) offsets.emplace_back(o);
            for (const auto& n : t.names) notes.emplace_back(n);
            list.emplace_back(Value::Dict{{"instrument", Value(t.instrument)},
                                          {"name", Value(t.name)},
                                          {"offsets", Value(std::move(offsets))},
                                          {"notes", Value(std::move(notes))},
                                          {"user", Value(t.user)}});
        }
        ctx.printJson(Value(Value::Dict{{"tunings", Value(std::move(list))}}));
        return 0;
    }
    std::string last;
    for (const auto& t : tunings) {
        // A heading starts each new instrument, with a blank line before every heading except the
        // first.
        if (t.instrument != last) ctx.out << (last.empty() ? "" : "\n") << t.instrument << ":\n";
        last = t.instrument;
        // Padded by characters, not bytes: the names hold ♯ and ♭.
        auto padded = [](const std::string& text, std::size_t width) {
            const std::size_t n = utf8Length(text);
            return text + std::string(n < width ? width - n : 0, ' ');
        };
        // The name column pads to 22 characters and each note to 4, and trailing spaces are
        // trimmed from the line.
        std::string line = "  " + padded(t.name + (t.user ? " (yours)" : ""), 22);
        for (const auto& n : t.names) line += ' ' + padded(n, 4);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        ctx.out << line << '\n';
    }
    if (tunings.empty()) ctx.out << "No tunings.\n";
    return 0;
}

}  // namespace

// Each entry gives the command name, its usage line, a summary, and its handler.
std::vector<Command> instrumentCommands() {
    return {
        {"instruments", "instruments", "the instrument catalogue: strings, open notes, frets",
         instrumentsCommand},
        {"chords", "chords --root R --type T [--instrument I] [--capo C] [--tuning O,O,...]",
         "ranked fingerings of a chord", chordsCommand},
        {"scale", "scale --key K --type S [--mode M] [--instrument I] [--capo C]",
         "scale boxes laid out on the strings", scaleCommand},
        {"tunings", "tunings [--instrument I]",
         "named tunings of each instrument, built-in and your own", tuningsCommand},
    };
}

}  // namespace doveded::cli
