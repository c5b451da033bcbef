/*
 * The render-notes command plays a list of notes through the application's note player into a mono
 * WAV file at 44100 Hz. It parses the notes, gap, reference pitch and output, resolves the
 * SoundFont, maps an instrument name to its sound, and then calls renderNotes. renderNotes turns
 * the notes into note-on and note-off frames, renders the sound between those events, and adds one
 * second of release. The command then warns when the default sound stood in, refuses an all-silent
 * result, and writes the file.
 */
#include "cli/sound_commands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <sstream>

#include "platform/platform.h"
#include "instrument/instrument_catalogue.h"
#include "sound/doveded_audio_player.h"
#include "sound/hub_sound.h"
#include "sound/sound_font.h"
#include "sound/sound_programs.h"
#include "sound/wav_file.h"
#include "store/doveded_shared_data.h"
#include "tuner/reference_frequency.h"

namespace doveded::cli {

namespace {

constexpr int kRate = 44100;
constexpr int kMaxNotes = 1000;
constexpr int kMaxGapMilliseconds = 10000;
// The last note, and every note when the gap is zero, is held at least this long.
constexpr double kHeldAloneSeconds = 1.0;
constexpr double kReleaseSeconds = 1.0;

// std::getline reports no empty item after a trailing comma, so "C4," is caught after the loop,
// while "C4,,E4" is caught inside it. Empty text gives no notes and fails the at-least-one check.
std::vector<int> parseNotes(const std::string& text) {
    std::vector<int> notes;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) {
        if (item.empty()) throw UsageError("--notes has an empty entry in \"" + text + "\"");
        notes.push_back(parseNoteArgument(item));
    }
    if (!text.empty() && text.back() == ',')
        throw UsageError("--notes has an empty entry in \"" + text + "\"");
    if (notes.empty()) throw UsageError("--notes needs at least one note");
    if (notes.size() > static_cast<std::size_t>(kMaxNotes))
        throw UsageError("--notes takes at most " + std::to_string(kMaxNotes) + " notes");
    return notes;
}

// Rounds to the nearest frame; 0.5 s gives 22050.
std::size_t frameAt(double seconds) {
    return static_cast<std::size_t>(std::llround(seconds * kRate));
}

int renderNotesCommand(Context& ctx, const std::vector<std::string>& raw) {
    Arguments args(raw, {"sound", "notes", "gap", "reference", "out"});
    if (!args.positional().empty())
        throw UsageError("render-notes takes no file name of its own; unexpected \"" +
                         args.positional()[0] + "\"");
    NoteRenderOptions options;
    options.sound = args.required("sound");
    if (options.sound.empty()) throw UsageError("--sound needs a sound name");
    options.notes = parseNotes(args.required("notes"));
    options.gapMilliseconds =
        static_cast<int>(args.integer("gap", 0, kMaxGapMilliseconds).value_or(500));
    const std::string out = args.required("out");
    if (out.empty()) throw UsageError("--out needs a file name");

    // The order is the --reference option within its range, then the stored pitch if usable, and
    // otherwise the options' default with a warning.
    if (auto reference = args.real("reference", kMinReferenceFrequency, kMaxReferenceFrequency)) {
        options.referenceFrequency = static_cast<float>(*reference);
    } else if (const float stored = ctx.hub.settings().referenceFrequency();
               isUsableReferenceFrequency(stored)) {
        options.referenceFrequency = stored;
    } else {
        ctx.err << "doveded-cli: warning: the stored reference pitch " << stored
                << " Hz is outside 410 to 470 Hz; using 440 Hz\n";
    }

    // The SoundFont the settings (or DOVEDED_SOUNDFONT) choose, as the application uses.
    SoundEngineConfig engine =
        defaultSoundEngine(ctx.platform.paths().resources, ctx.hub.settings());
    engine.output = AudioOutputConfig{};
    engine.output.live = false;
    // Without a SoundFont the command fails before anything is rendered.
    if (!engine.soundFont)
        throw Failure("no SoundFont to play the notes with: " + engine.soundFontProblem);

    const auto& programs = SoundPrograms::shared(engine.resources);
    // An instrument's name stands for the sound that instrument plays with.
    if (!programs.hasSound(options.sound)) {
        const auto& catalogue = ctx.hub.instrumentCatalogue();
        if (catalogue.contains(options.sound))
            options.sound = catalogue.effectiveSoundIdentifier(options.sound);
    }
    NoteRenderResult result = renderNotes(options, engine, ctx.hub.settings(), ctx.platform.clock(),
                                          ctx.platform.mainQueue(), ctx.hub.queuePlayNotes());
    // soundPlayed is the player's own sound ID, so a name the programs do not know is reported as
    // having fallen back.
    if (!programs.hasSound(result.soundPlayed))
        ctx.err << "doveded-cli: warning: no sound is called \"" << result.soundPlayed
                << "\"; the notes were played with the default sound\n";
    // Output that is entirely zero is taken as the SoundFont failing, and no file is written.
    if (std::none_of(result.samples.begin(), result.samples.end(),
                     [](float v) { return v != 0.0f; }))
        throw Failure("nothing sounded: the SoundFont " + engine.soundFont->string() +
                      " could not be used");
    if (auto error = writeWav(out, std::span<const float>(result.samples), result.sampleRate))
        throw Failure(*error);
    const double seconds = static_cast<double>(result.samples.size()) / result.sampleRate;

    if (ctx.json) {
        Value::List notes;
        for (int n : options.notes) notes.emplace_back(n);
        ctx.printJson(Value(
            Value::Dict{{"out", Value(out)},
                        {"seconds", Value(seconds)},
                        {"sound", Value(result.soundPlayed)},
                        {"notes", Value(std::move(notes))},
                        {"gap", Value(options.gapMilliseconds)},
                        {"reference", Value(static_cast<double>(options.referenceFrequency))}}));
    } else {
        char line[160];
        std::snprintf(line, sizeof line, "%zu note%s as \"%s\", A4 = %.1f Hz: %.2f s\n",
                      options.notes.size(), options.notes.size() == 1 ? "" : "s",
                      result.soundPlayed.c_str(), static_cast<double>(options.referenceFrequency),
                      seconds);
        ctx.out << out << ": " << line;
    }
    return 0;
}

}  // namespace

NoteRenderResult renderNotes(const NoteRenderOptions& options, const SoundEngineConfig& engine,
                             Settings& settings, const Clock& clock, MainQueue& mainQueue,
                             WorkQueue& notePlayQueue) {
    // No click or MIDI hooks: the notes are checked to be real notes, and nothing goes to MIDI.
    auto player = DovededAudioPlayer::create(
        options.sound,
        NotePlayerContext{settings, clock, mainQueue, notePlayQueue, nullptr, engine, {}, {}});
    player->setReferenceFrequency(options.referenceFrequency);

    const double gap = options.gapMilliseconds / 1000.0;
    const std::size_t count = options.notes.size();
    struct Event {
        std::size_t frame;
        bool on;
        int note;
    };
    std::vector<Event> events;
    for (std::size_t i = 0; i < count; ++i) {
        const double start = gap * static_cast<double>(i);
        const bool last = i + 1 == count;
        const double end =
            (gap > 0.0 && !last) ? start + gap : start + std::max(gap, kHeldAloneSeconds);
        events.push_back({frameAt(start), true, options.notes[i]});
        events.push_back({frameAt(end), false, options.notes[i]});
    }
    // Offs before ons on the same frame, so that a repeated note sounds again.
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        // Within one frame, offs come before ons; other ties keep their order because the sort is
        // stable.
        return a.frame != b.frame ? a.frame < b.frame : (!a.on && b.on);
    });
    // After sorting, the last event has the latest frame; this needs at least one note, as
    // parseNotes ensures.
    const std::size_t total = events.back().frame + frameAt(kReleaseSeconds);

    NoteRenderResult result;
    result.sampleRate = kRate;
    result.soundPlayed = player->soundID();
    result.samples.reserve(total);
    std::size_t frame = 0;
    // Renders only the frames between the current position and the target, so events on the same
    // frame render nothing between them.
    auto renderTo = [&](std::size_t until) {
        if (until <= frame) return;
        const auto block = player->player().renderMono(until - frame);
        result.samples.insert(result.samples.end(), block.begin(), block.end());
        frame = until;
    };
    for (const Event& e : events) {
        renderTo(e.frame);
        if (e.on)
            player->playSoundByNote(e.note);
        else
            player->player().noteOff(e.note);
    }
    renderTo(total);
    // The players are cleared once all the samples have been taken.
    player->clearPlayers();
    return result;
}

std::vector<Command> soundCommands() {
    return {{"render-notes",
             "render-notes --sound S --notes N,N,... [--gap MS] [--reference F] --out FILE.wav",
             "play notes through an instrument's note player into a WAV file", renderNotesCommand}};
}

}  // namespace doveded::cli
