/*
 * Listens to MIDI input for a fixed number of seconds on an event loop and names the held notes as
 * a chord, using the recogniser and the key restored from the hub's settings. Each note-on
 * restarts a single settle timer. When the timer fires, two or more held notes that differ from
 * the last named set are recognised and reported with the time, note names and chord text. Reports
 * print at once as JSON lines, or with --json are gathered and printed as one list after the loop
 * ends. A note-off that leaves nothing held clears the last named set, so the same chord played
 * again is named again.
 */
#include "cli/listen_commands.h"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <set>

#include "midi/midi_input.h"
#include "platform/clock.h"
#include "platform/main_queue.h"
#include "store/doveded_shared_data.h"
#include "theory/chord_recogniser.h"
#include "theory/chord_recognition_texts.h"
#include "theory/key_memory_settings.h"
#include "theory/key_state.h"
#include "theory/key_theory.h"
#include "theory/theory_resources.h"

namespace doveded::cli {

namespace {

// Notes of a chord are struck a few milliseconds apart: the held notes are named once they
// have stood still this long, so a chord is named once, not once per note.
constexpr double kSettleSeconds = 0.08;

int listenCommand(Context& ctx, const std::vector<std::string>& raw) {
    Arguments args(raw, {"port", "seconds"});
    if (!args.positional().empty())
        throw UsageError("listen takes no notes: play them on a MIDI keyboard or guitar");
    // --seconds is required and must lie between 0 and 24 hours.
    const auto seconds = args.real("seconds", 0.0, 24 * 3600.0);
    if (!seconds) throw UsageError("listen needs --seconds S");
    const std::string port = args.option("port").value_or(MidiInput::kAllSources);

    const TheoryResources& resources = ctx.hub.theory();
    KeyMemorySettings keySettings(ctx.hub.settings().currentKey(),
                                  ctx.hub.settings().currentScale());
    KeyState keyState(keySettings);
    // The key state is restored before KeyTheory and the recognition key are built from it.
    keyState.restore();
    KeyTheory theory(resources, keyState);
    const auto key = RecognitionKey::current(resources, keyState);
    const auto recogniser = ChordRecogniser::fromResources(resources);

    SteadyClock clock;
    EventLoop loop(clock);
    const double start = clock.now();
    MidiInput input(loop, MidiInput::systemBackends("Doveded"), [port] { return port; });
    // A named port that is not open now does not end the run: the sources seen are listed on the
    // error stream and listening goes on.
    if (port != MidiInput::kAllSources && input.openSources().empty()) {
        std::vector<std::string> names;
        for (const auto& s : input.sources()) names.push_back(s.name);
        std::string known;
        for (const auto& n : names) known += (known.empty() ? "" : ", ") + n;
        ctx.err << "doveded-cli: no MIDI source \"" << port
                << "\" now (sources: " << (known.empty() ? "none" : known)
                << "); listening for it to appear\n";
    }

    Value::List lines;
    std::set<int> lastNamed;
    TimerId settle = kNoTimer;
    auto name = [&] {
        const std::set<int> held = input.heldNotes();
        if (held.size() < 2 || held == lastNamed) return;
        // The lowest note sounds as the bass, as identify takes it.
        std::vector<int> notes(held.begin(), held.end());
        std::vector<int> marked = notes;
        // Only the copy passed to the recogniser carries the offset on its lowest note, which is
        // how that note is marked as the bass; notes stays plain for naming and detectChord.
        marked.front() += 10000;
        const auto records = recogniser.chordRecogniser(marked, key);
        if (!records || records->empty()) return;
        // lastNamed is set only after a successful recognition, so a set that could not be named
        // is tried again on the next settle.
        lastNamed = held;
        Value::List names;
        for (int n : notes)
            names.push_back(Value(resources.realNoteForKey(n % 12, key.keyIsFlat) +
                                  std::to_string(n / 12 - 1)));
        const auto detection = detectChord(records, notes, true, theory);
        // The time is seconds since start, rounded to milliseconds.
        Value line(Value::Dict{{"time", Value(std::round((clock.now() - start) * 1000) / 1000)},
                               {"notes", Value(std::move(names))},
                               {"chord", Value(detection.text)}});
        if (ctx.json)
            lines.push_back(std::move(line));
        else
            ctx.out << line.toJson() << std::endl;
    };
    input.setListener([&](const MidiNoteEvent& e) {
        if (!e.on) {
            if (input.heldNotes().empty()) lastNamed.clear();
            return;
        }
        // Re-arming on each note-on means a chord struck over 30 ms is named once, 80 ms after its
        // last note.
        loop.cancel(settle);
        settle = loop.postAfter(kSettleSeconds, name);
    });
    // run blocks until this quit fires.
    loop.postAfter(*seconds, [&] { loop.quit(); });
    loop.run();
    // A settle armed in the last 80 ms is dropped, so no chord is named after the loop has ended.
    loop.cancel(settle);
    if (ctx.json) ctx.printJson(Value(std::move(lines)));
    return 0;
}

}  // namespace

std::vector<Command> listenCommands() {
    return {{"listen", "listen [--port NAME] --seconds S",
             "name the chords played on a MIDI keyboard or guitar, one JSON line each",
             listenCommand}};
}

}  // namespace doveded::cli
