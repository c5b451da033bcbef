/*
 * The song list command prints each song in the hub's record store with its instrument, key, entry
 * count and any problem songProblem finds, as text or JSON. The song export command finds one song
 * by exact name, refuses a damaged one, and converts it to an unmanaged song. It then optionally
 * fits its notes to another instrument's strings and writes a MIDI file or a PDF chord sheet,
 * chosen by the output file's extension. songCommand dispatches on the first argument and hands
 * each subcommand the whole list, the subcommand word included.
 */
#include "cli/song_commands.h"

#include <algorithm>
#include <ostream>

#include "instrument/instrument_tools_model.h"
#include "screens/song_writer/song.h"
#include "screens/song_writer/song_export.h"
#include "store/doveded_shared_data.h"

namespace doveded::cli {

namespace {

std::string lower(std::string s) {
    // The cast to unsigned char keeps bytes above 127 within the range std::tolower accepts.
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

int songList(Context& ctx, const std::vector<std::string>& raw) {
    Arguments args(raw, {});
    // The one positional argument is the word "list" itself.
    if (args.positional().size() != 1) throw UsageError("song list takes no arguments");
    const auto songs = ctx.hub.managedObjectContext().fetchSongs();
    if (ctx.json) {
        Value::List list;
        for (const auto& s : songs) {
            // A song without a key is written as a JSON null; entries is the number of stored
            // notes.
            Value::Dict d{{"name", Value(s.songName)},
                          {"instrument", Value(s.instrument)},
                          {"key", s.key ? Value(*s.key) : Value(Value::Null{})},
                          {"entries", Value(static_cast<std::int64_t>(s.notes.size()))}};
            if (auto problem = songProblem(s)) d.insert_or_assign("problem", Value(*problem));
            list.emplace_back(std::move(d));
        }
        ctx.printJson(Value(Value::Dict{{"songs", Value(std::move(list))}}));
        return 0;
    }
    for (const auto& s : songs) {
        ctx.out << s.songName << "  [" << s.instrument << ", " << s.key.value_or("?") << ", "
                << s.notes.size() << " entries]";
        if (auto problem = songProblem(s)) ctx.out << "  DAMAGED: " << *problem;
        ctx.out << '\n';
    }
    // An empty store prints a line rather than nothing.
    if (songs.empty()) ctx.out << "No songs.\n";
    return 0;
}

int songExport(Context& ctx, const std::vector<std::string>& raw) {
    Arguments args(raw, {"name", "out", "instrument"});
    if (args.positional().size() != 1) throw UsageError("song export takes options only");
    const std::string name = args.required("name");
    const std::string out = args.required("out");
    // The extension is lowercased, so "song.MID" and "sheet.Pdf" are accepted.
    const std::string extension = lower(std::filesystem::path(out).extension().string());
    const bool midi = extension == ".mid" || extension == ".midi";
    if (!midi && extension != ".pdf")
        throw UsageError("--out must name a .mid or a .pdf file, not \"" + out + "\"");

    const auto songs = ctx.hub.managedObjectContext().fetchSongs();
    // Names are compared exactly and case-sensitively, and the first match wins.
    const auto it = std::find_if(songs.begin(), songs.end(),
                                 [&](const StoredSong& s) { return s.songName == name; });
    if (it == songs.end()) throw Failure("no song is named \"" + name + "\"");
    if (auto problem = songProblem(*it))
        throw Failure("the song \"" + name + "\" cannot be read: " + *problem);
    SongUnmanaged song = fromStored(*it);
    auto& catalogue = ctx.hub.instrumentCatalogue();
    // A given instrument must be in the catalogue. Notes are refitted only when a model exists and
    // the instrument is not Piano, using each string's reference note in string order.
    if (auto instrument = args.option("instrument")) {
        if (!catalogue.contains(*instrument))
            throw Failure("unknown instrument \"" + *instrument + "\"");
        // On another instrument its single notes move to the strings that play them there.
        if (auto* model = ctx.hub.getInstrumentModel(*instrument);
            model && *instrument != "Piano") {
            std::vector<int> open;
            for (int s = 0; s < model->numberOfStrings(); ++s)
                open.push_back(model->actualStringReferenceNote(s));
            fitSongNotesToInstrument(song, open, model->isABanjo5String());
        }
        song.instrument = *instrument;
    } else if (!catalogue.contains(song.instrument)) {
        song.instrument = ctx.hub.currentInstrument();
    }

    // Only the chord sheet writer fills in the page count, and only the PDF result reports it.
    int pages = 0;
    const auto error =
        midi ? writeSongMidi(ctx.hub, song, out) : writeSongChordSheet(ctx.hub, song, out, &pages);
    if (error) throw Failure(*error);
    const auto entries = static_cast<std::int64_t>(song.count());
    if (ctx.json) {
        Value::Dict d{{"out", Value(out)},
                      {"entries", Value(entries)},
                      {"instrument", Value(song.instrument)}};
        if (!midi) d.insert_or_assign("pages", Value(pages));
        ctx.printJson(Value(std::move(d)));
    } else {
        ctx.out << "Wrote " << out << ": " << entries << " entries of \"" << song.songName
                << "\" on " << song.instrument << '\n';
    }
    return 0;
}

// Each subcommand gets the full argument list, which is why they expect exactly one positional
// argument.
int songCommand(Context& ctx, const std::vector<std::string>& args) {
    if (args.empty()) throw UsageError("song needs list or export");
    if (args[0] == "list") return songList(ctx, args);
    if (args[0] == "export") return songExport(ctx, args);
    throw UsageError("song needs list or export, not \"" + args[0] + "\"");
}

}  // namespace

std::vector<Command> songCommands() {
    return {{"song", "song list | song export --name N --out FILE.mid|FILE.pdf [--instrument I]",
             "list the songs of the Song Writer, or export one as a standard MIDI file or a PDF "
             "chord sheet",
             songCommand}};
}

}  // namespace doveded::cli
