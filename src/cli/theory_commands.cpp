/*
 * Implements the identify, key, chord, scales and chord-types commands, and the command table that
 * theoryCommands returns. Identify, key and chord each build a TheoryRun: a key state of their
 * own, seeded from the stored key and scale. They validate names through its keyName and set that
 * state's key, scale or chord type as the question needs. They then ask the theory resources and
 * KeyTheory for the answer, and print either one JSON value through ctx.printJson or aligned text
 * to ctx.out. Scales and chord-types share namesCommand and only list vocabularies. Bad names
 * throw UsageError, and the message lists the names that would have been accepted.
 */
#include "cli/theory_commands.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <iomanip>
#include <optional>
#include <ostream>

#include "store/doveded_shared_data.h"
#include "theory/chord_recogniser.h"
#include "theory/chord_recognition_texts.h"
#include "theory/key_memory_settings.h"
#include "theory/key_state.h"
#include "theory/key_theory.h"
#include "theory/notes.h"
#include "theory/spelling.h"
#include "theory/theory_resources.h"

namespace doveded::cli {

namespace {

// Wraps each string as a Value so a text list can go straight into a JSON dictionary.
Value textList(const std::vector<std::string>& texts) {
    Value::List list;
    for (const auto& t : texts) list.emplace_back(t);
    return Value(std::move(list));
}

// The separator goes only between items, so an empty vector gives an empty string and a single
// item comes back unchanged.
std::string joined(const std::vector<std::string>& texts, std::string_view separator) {
    std::string out;
    for (const auto& t : texts) {
        if (!out.empty()) out += separator;
        out += t;
    }
    return out;
}

// A key or root name as typed (C, F♯, Bb, c#) spelled with ♯ and ♭; nothing when it is not
// a letter A-G followed by accidentals.
std::optional<std::string> spelledName(const std::string& text) {
    // An empty argument is rejected here, before text[0] is read.
    if (text.empty()) return std::nullopt;
    // Only the letter is case-folded, so "c#" becomes C♯; accidentals stay case-sensitive, which
    // is why "Bb" reads as B♭ while "BB" is rejected.
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    if (letter < 'A' || letter > 'G') return std::nullopt;
    std::string name(1, letter);
    // Each accidental consumes its own byte count, so any mix of ASCII and UTF-8 signs works:
    // "F#♯" gives "F♯♯". Whether such a name is actually known is left to keyName.
    for (std::size_t i = 1; i < text.size();) {
        if (text[i] == '#' || text.compare(i, 3, "♯") == 0) {
            name += "♯";
            // '#' is one byte; the UTF-8 sign ♯ is three, matching the three bytes compared just
            // above.
            i += text[i] == '#' ? 1 : 3;
        } else if (text[i] == 'b' || text.compare(i, 3, "♭") == 0) {
            name += "♭";
            i += text[i] == 'b' ? 1 : 3;
        } else {
            // Any other character, such as an octave digit or an 'm' for minor, rejects the whole
            // text rather than ignoring the rest.
            return std::nullopt;
        }
    }
    return name;
}

// Pads to a width counted in characters, so that ♯ and ♭ line up like letters.
std::string padded(const std::string& text, std::size_t width) {
    // Text already at or past the width is returned whole, never truncated, so a long chord name
    // pushes its row's later columns to the right.
    const std::size_t length = utf8Length(text);
    return length >= width ? text : text + std::string(width - length, ' ');
}

// The theory side of one run: the hub's tables, and a key state of this run's own, started
// from the user's key and scale, so that asking about another key changes no stored setting.
struct TheoryRun {
    // The members are declared in dependency order (resources, keySettings, keyState, theory), so
    // each one is built after everything it is given; reordering the declarations would break
    // that.
    explicit TheoryRun(Context& ctx)
        : resources(ctx.hub.theory()),
          keySettings(ctx.hub.settings().currentKey(), ctx.hub.settings().currentScale()),
          keyState(keySettings),
          theory(resources, keyState) {
        // Runs once, before any handler touches the state, so every later setCurrentKey,
        // setScaleType or setChordType call in a handler lands on top of it.
        keyState.restore();
    }

    // A key or root name spelled as the name lists spell it, or a UsageError. The names are
    // those of the key chooser and the keys players write in (C♭ among them).
    std::string keyName(const std::string& text, std::string_view what) const {
        // The name must pass three checks: spelledName parses it, it appears in the known list,
        // and noteNumberForString maps it to a number. Callers rely on that third check when they
        // dereference the note number without testing it.
        const auto name = spelledName(text);
        // The known list is the resources' note names plus any written major or minor key name
        // they lack, each added once, so the error message shows every accepted spelling.
        std::vector<std::string> known = resources.noteNamesAll();
        for (bool minor : {false, true})
            for (const auto& k : writtenKeyNames(minor))
                if (std::find(known.begin(), known.end(), k) == known.end()) known.push_back(k);
        if (name && std::find(known.begin(), known.end(), *name) != known.end() &&
            resources.noteNumberForString(*name))
            return *name;
        throw UsageError("unknown " + std::string(what) + " \"" + text +
                         "\" (known: " + joined(known, ", ") + ")");
    }

    // A reference into the hub's tables, so a TheoryRun must not outlive the Context it was built
    // from.
    const TheoryResources& resources;
    KeyMemorySettings keySettings;
    KeyState keyState;
    KeyTheory theory;
};

// ---------------------------------------------------------------- identify

int identifyCommand(Context& ctx, const std::vector<std::string>& raw) {
    Arguments args(raw, {"key"});
    if (args.positional().empty())
        throw UsageError("identify needs at least one note (E2, C♯4, Bb3 or a MIDI number)");
    std::vector<int> notes;
    // The spelling of each note typed by name (C♯4 stays C♯), by pitch class.
    std::array<std::optional<std::string>, 12> typed;
    for (const auto& n : args.positional()) {
        // Every argument becomes a note number, whether it was typed by name or as a MIDI number.
        notes.push_back(parseNoteArgument(n));
        // A leading digit marks a MIDI number, which carries no spelling of its own.
        if (std::isdigit(static_cast<unsigned char>(n[0]))) continue;
        // The octave is cut at the first '-' or digit after the letter, so "C♯4" and "Bb-1" keep
        // only "C♯" and "Bb". A later note of the same pitch class overwrites an earlier spelling.
        if (const auto spelled = parseSpelledNote(n.substr(0, n.find_first_of("-0123456789", 1))))
            typed[static_cast<std::size_t>(spelled->pitchClass())] = spelled->name();
    }

    TheoryRun run(ctx);
    const auto keyOption = args.option("key");
    // Only the run's own key state changes; the stored key is left alone.
    if (keyOption) run.keyState.setCurrentKey(run.keyName(*keyOption, "key"));
    auto key = RecognitionKey::current(run.resources, run.keyState);
    // With --key, the recogniser uses the key's own names; without it, each pitch class takes its
    // typed spelling if one exists, and otherwise the sharp or flat table name chosen by
    // keyIsFlat.
    if (!keyOption) {
        // No key asked about: the notes keep the names they were typed with, and MIDI numbers
        // take the twelve-name tables.
        std::array<std::string, 12> names;
        for (int pc = 0; pc < 12; ++pc)
            names[static_cast<std::size_t>(pc)] = typed[static_cast<std::size_t>(pc)].value_or(
                run.resources.realNoteForKey(pc, key.keyIsFlat));
        key.names = names;
    }
    const auto recogniser = ChordRecogniser::fromResources(run.resources);
    // The lowest note sounds as the bass, in whatever order the notes were given.
    std::vector<int> input = notes;
    // min_element returns the first of equal lowest values. Marking happens only in this copy: for
    // input [48, 40, 55] the second entry becomes 10040, while notes keeps 40 for detectChord.
    if (const auto lowest = std::min_element(input.begin(), input.end()); lowest != input.begin())
        *lowest += 10000;
    const auto records = recogniser.chordRecogniser(input, key);
    auto detection = detectChord(records, notes, true, run.theory);
    // The detector's note text is rebuilt from key.names so the typed spellings show. Notes are
    // listed in typed order, one per pitch class, so C3 C4 E4 gives two names.
    if (!keyOption) {
        detection.noteText.clear();
        std::vector<int> seen;
        for (const int n : notes) {
            if (std::find(seen.begin(), seen.end(), mod12(n)) != seen.end()) continue;
            seen.push_back(mod12(n));
            detection.noteText += " " + (*key.names)[static_cast<std::size_t>(mod12(n))] + "  ";
        }
    }

    // records is optional; when it is empty, the JSON carries an empty records list.
    if (ctx.json) {
        Value::List list;
        if (records)
            for (const auto& r : *records) list.push_back(r.toValue());
        ctx.printJson(Value(Value::Dict{{"key", Value(run.keyState.currentKey())},
                                        {"records", Value(std::move(list))},
                                        {"text", Value(detection.text)}}));
        return 0;
    }
    std::string names = detection.noteText;
    // Trims the spaces the note text is built with. If it holds only spaces, the first erase
    // clears it, and find_last_not_of then gives npos + 1 = 0, so nothing more is erased.
    names.erase(0, names.find_first_not_of(' '));
    names.erase(names.find_last_not_of(' ') + 1);
    ctx.out << "Notes: " << names << "   (key " << run.keyState.currentKey() << ")\n";
    if (records) {
        // Each column starts at its header's length ("Key" 3, "Modifier" 8, "Type" 4) and widens
        // to its longest record.
        std::size_t keyWidth = 3, modifierWidth = 8, typeWidth = 4;
        for (const auto& r : *records) {
            keyWidth = std::max(keyWidth, utf8Length(r.key));
            modifierWidth = std::max(modifierWidth, utf8Length(r.modifier));
            typeWidth = std::max(typeWidth, utf8Length(r.type));
        }
        ctx.out << "  " << padded("Key", keyWidth) << "  " << padded("Modifier", modifierWidth)
                << "  " << padded("Type", typeWidth) << "  Intervals\n";
        for (const auto& r : *records) {
            ctx.out << "  " << padded(r.key, keyWidth) << "  " << padded(r.modifier, modifierWidth)
                    << "  " << padded(r.type, typeWidth) << "  " << r.numbersFound << '\n';
        }
    }
    ctx.out << "Detector: " << detection.text << '\n';
    return 0;
}

// ---------------------------------------------------------------- key

// The scale type as the theory operations see it (the advanced ones only with the switch on).
std::string scaleTypeName(const TheoryRun& run, const std::string& name) {
    // Only names in the basic interval table pass. A name found only among the advanced intervals
    // is rejected with a hint, and an unknown name with a pointer to the scales command.
    if (run.resources.scaleIntervalsBasic().contains(name)) return name;
    if (run.resources.scaleIntervalsAdvanced().contains(name))
        throw UsageError("scale type \"" + name +
                         "\" is an advanced one: add --set advancedSwitch=1");
    throw UsageError("unknown scale type \"" + name + "\" (see: doveded-cli scales)");
}

// A mode number (an index into the major scale) or the name of one of the scale's modes.
int modeNumber(const TheoryRun& run, const std::string& scale,
               const std::optional<std::string>& text) {
    // The number of modes is the length of the Major interval list, or 0 when that entry is
    // missing; with 0, any --mode text is rejected.
    const auto* major = run.resources.scaleIntervalsBasic().find("Major");
    const int modes = major ? static_cast<int>(major->size()) : 0;
    // With no --mode given, the mode is 0.
    if (!text) return 0;
    for (int m = 0; m < modes; ++m) {
        // A number must match its decimal text exactly ("02" does not match 2); a mode name is
        // compared ignoring ASCII case. The first match wins.
        if (*text == std::to_string(m)) return m;
        const auto name = run.resources.scaleModeNameForScale(scale, m);
        if (name && asciiLower(*name) == asciiLower(*text)) return m;
    }
    std::string known;
    for (int m = 0; m < modes; ++m) {
        const auto name = run.resources.scaleModeNameForScale(scale, m);
        // The error lists each mode as its number followed by its name when it has one, for
        // example "0 Name, 1 Name".
        known += (m ? ", " : "") + std::to_string(m) + (name ? " " + *name : "");
    }
    throw UsageError("unknown mode \"" + *text + "\" for " + scale + " (known: " + known + ")");
}

int keyCommand(Context& ctx, const std::vector<std::string>& raw) {
    Arguments args(raw, {"key", "scale", "mode"});
    if (!args.positional().empty())
        throw UsageError("key takes no further arguments, not \"" + args.positional()[0] + "\"");
    TheoryRun run(ctx);
    // Validation runs key, then scale, then mode, so only the first bad argument is reported.
    const std::string key = run.keyName(args.required("key"), "key");
    const std::string scale = scaleTypeName(run, args.required("scale"));
    const int mode = modeNumber(run, scale, args.option("mode"));
    // An empty mode name leaves out the parenthesised name in the text output.
    const std::string modeName = run.resources.scaleModeNameForScale(scale, mode).value_or("");
    // The scale type first: the key asked about is the key shown, even one not written in the
    // scale's mode.
    run.keyState.setScaleType(scale);
    run.keyState.setCurrentKey(key);
    // The dereference holds because keyName has already required noteNumberForString to succeed
    // for this name.
    const int keyClass = *run.resources.noteNumberForString(key);

    const auto notes = run.theory.scaleNotesOfKey(key, scale);
    const auto* values = run.resources.scaleIntervalsBasic().find(scale);
    // At most seven degrees; a scale missing from the basic table gives none, so the chord and
    // follow-up lists stay empty.
    const int degreeCount = std::min<int>(7, values ? static_cast<int>(values->size()) : 0);
    std::vector<std::string> chords;
    std::vector<std::vector<std::string>> next;
    for (int d = 1; d <= degreeCount; ++d) {
        chords.push_back(run.theory.chordOfScale(scale, d, mode, keyClass));
        // When a degree's note name does not map to a number, that degree gets an empty follow-up
        // list, which keeps next aligned index by index with chords.
        const auto root =
            run.resources.noteNumberForString(run.theory.noteOfScale(scale, d, mode, keyClass));
        next.push_back(root ? run.theory.nextLogicalChordsOfScale(scale, keyClass, *root)
                            : std::vector<std::string>{});
    }
    const auto patterns = run.theory.chordPattern(key, scale);

    if (ctx.json) {
        Value::List degrees;
        Value::Dict follow;
        for (std::size_t i = 0; i < chords.size(); ++i) {
            degrees.push_back(Value(Value::Dict{{"degree", Value(static_cast<int>(i) + 1)},
                                                {"chord", Value(chords[i])}}));
            // The follow-ups are keyed by chord text, so if two degrees share a chord name, the
            // later degree's list replaces the earlier one.
            follow.insert_or_assign(chords[i], textList(next[i]));
        }
        ctx.printJson(Value(Value::Dict{{"key", Value(key)},
                                        {"scale", Value(scale)},
                                        {"mode", Value(mode)},
                                        {"modeName", Value(modeName)},
                                        {"notes", textList(notes)},
                                        {"degrees", Value(std::move(degrees))},
                                        {"patterns", textList(patterns)},
                                        {"next", Value(std::move(follow))}}));
        return 0;
    }
    ctx.out << key << " " << scale << ", mode " << mode;
    if (!modeName.empty()) ctx.out << " (" << modeName << ")";
    ctx.out << "\nNotes:     " << joined(notes, "  ") << "\nDegrees and what may follow:\n";
    for (std::size_t i = 0; i < chords.size(); ++i) {
        std::vector<std::string> shown;
        // Empty follow-up names are dropped from the text output only; the JSON keeps them.
        for (const auto& n : next[i])
            if (!n.empty()) shown.push_back(n);
        ctx.out << "  " << (i + 1) << "  " << padded(chords[i], 6) << "-> " << joined(shown, ", ")
                << '\n';
    }
    ctx.out << "Patterns:\n";
    for (const auto& p : patterns) ctx.out << "  " << p << '\n';
    return 0;
}

// ---------------------------------------------------------------- chord

// The element texts as written in the definition files (the advanced file wins, as it does
// for the definitions); the labels when the file entry cannot be read.
std::vector<std::string> elementTexts(const TheoryResources& resources, const std::string& type,
                                      const ChordDefinition& definition) {
    // The advanced file is searched first. A type's entry counts only when it is a list, and its
    // non-string elements become empty texts.
    for (const char* file : {"ChordDefinitionsAdvanced", "ChordDefinitionsBasic"}) {
        const Value* root = resources.propertyList(file);
        const Value* entry = root ? root->find(type) : nullptr;
        if (!entry || !entry->list()) continue;
        std::vector<std::string> texts;
        for (const auto& e : *entry->list()) texts.push_back(e.string() ? *e.string() : "");
        return texts;
    }
    // This fallback is reached when neither file has a list for the type.
    return definition.rawNoteTypeArray();
}

int chordCommand(Context& ctx, const std::vector<std::string>& raw) {
    Arguments args(raw, {"root", "type"});
    if (!args.positional().empty())
        throw UsageError("chord takes no further arguments, not \"" + args.positional()[0] + "\"");
    TheoryRun run(ctx);
    const std::string root = run.keyName(args.required("root"), "root");
    const std::string type = args.required("type");
    // The typed name must both resolve and have a definition; the definition is looked up by the
    // typed name, and the resolved name is the one used from here on.
    const auto resolved = run.resources.resolveChordTypeName(type);
    const auto definition = run.resources.getChordTypeDefinition(type);
    if (!resolved || !definition)
        throw UsageError("unknown chord type \"" + type + "\" (see: doveded-cli chord-types)");
    // Spelled in the chord's own key, as the chord screen shows it.
    run.keyState.setCurrentKey(root);
    run.keyState.setChordType(*resolved);
    // When the root name does not parse as a spelled note, the table spelling is used. It follows
    // the flatness of the key just set, and its note number is known to exist from keyName.
    const auto written = parseSpelledNote(root);
    const SpelledNote rootNote = written ? *written
                                         : tableSpelling(*run.resources.noteNumberForString(root),
                                                         run.keyState.currentKeyIsFlat());

    std::vector<std::string> notes;
    for (int i = 0; i < definition->count(); ++i)
        notes.push_back(definition->realNoteName(i, rootNote).value_or(""));
    const auto elements = elementTexts(run.resources, *resolved, *definition);
    const auto detail = run.theory.chordDetailString(root, *resolved);

    if (ctx.json) {
        Value::List values;
        for (int v : definition->noteArray()) values.emplace_back(v);
        ctx.printJson(Value(Value::Dict{{"root", Value(root)},
                                        {"type", Value(type)},
                                        {"resolved", Value(*resolved)},
                                        {"elements", textList(elements)},
                                        {"values", Value(std::move(values))},
                                        {"requiredNotes", Value(definition->requiredNotes())},
                                        {"optionalCount", Value(definition->optionalCount())},
                                        {"notes", textList(notes)},
                                        {"detail", Value(detail)}}));
        return 0;
    }
    ctx.out << root << " " << *resolved;
    // The typed type is echoed only when resolving changed it.
    if (*resolved != type) ctx.out << " (from \"" << type << "\")";
    ctx.out << "\n  " << padded("Element", 8) << padded("Note", 6) << "Value\n";
    const auto& optional = definition->optionalArray();
    for (std::size_t i = 0; i < notes.size(); ++i) {
        // Elements beyond the file's list print blank rather than being read past its end.
        const std::string element = i < elements.size() ? elements[i] : "";
        ctx.out << "  " << padded(element, 8) << padded(notes[i], 6) << definition->noteArray()[i]
                << (optional[i] ? "  (optional)" : "") << '\n';
    }
    ctx.out << "Required notes: " << definition->requiredNotes()
            << ", optional: " << definition->optionalCount() << '\n';
    return 0;
}

// ---------------------------------------------------------------- scales, chord-types

int namesCommand(Context& ctx, const std::vector<std::string>& raw, const std::string& what,
                 const std::vector<std::string>& basic, const std::vector<std::string>& all,
                 bool scales) {
    // The user's own types are in both lists; "user" names them apart.
    std::vector<std::string> user;
    // User types are taken only for the list being shown, scales or chord types, as chosen by the
    // scales flag.
    for (const auto& type : ctx.hub.theory().userTypes())
        if (type.scale == scales) user.push_back(type.name);
    Arguments args(raw, {});
    if (!args.positional().empty())
        throw UsageError(what + " takes no arguments, not \"" + args.positional()[0] + "\"");
    if (ctx.json) {
        ctx.printJson(Value(Value::Dict{
            {"basic", textList(basic)}, {"advanced", textList(all)}, {"user", textList(user)}}));
        return 0;
    }
    ctx.out << "Basic (" << basic.size() << "):\n";
    for (const auto& n : basic) ctx.out << "  " << n << '\n';
    // all is printed as given, so its count includes the basic types.
    ctx.out << "Advanced, with the basic ones (" << all.size() << "):\n";
    for (const auto& n : all) ctx.out << "  " << n << '\n';
    if (!user.empty()) {
        ctx.out << "Your own (" << user.size() << "):\n";
        for (const auto& n : user) ctx.out << "  " << n << '\n';
    }
    return 0;
}

int scalesCommand(Context& ctx, const std::vector<std::string>& raw) {
    // The basic and advanced scale names come from the hub's tables; passing true picks the user's
    // scale types.
    const auto& resources = ctx.hub.theory();
    return namesCommand(ctx, raw, "scales", resources.scaleTypeNamesBasic(),
                        resources.scaleTypeNamesAdvanced(), true);
}

int chordTypesCommand(Context& ctx, const std::vector<std::string>& raw) {
    const auto& resources = ctx.hub.theory();
    // Passing false picks the user's chord types.
    return namesCommand(ctx, raw, "chord-types", resources.allChordTypesBasic(),
                        resources.allChordTypes(), false);
}

}  // namespace

// Each entry gives a command name, its usage line, a one-line summary and the handler to run.
std::vector<Command> theoryCommands() {
    return {
        {"identify", "identify [--key K] NOTE...",
         "name the chord the notes form (E2, C♯4, Bb3 or MIDI numbers)", identifyCommand},
        {"key", "key --key K --scale S [--mode M]",
         "a key's scale notes, degree chords, chord patterns and follow-up chords", keyCommand},
        {"chord", "chord --root R --type T", "what a chord type is made of, on a root",
         chordCommand},
        {"scales", "scales", "the scale types, basic and advanced", scalesCommand},
        {"chord-types", "chord-types", "the chord types, basic and advanced", chordTypesCommand},
    };
}

}  // namespace doveded::cli
