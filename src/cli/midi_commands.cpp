/*
 * The midi command reads a MIDI file the way the Jam screen does and reports its tempo, time
 * signature, key, length, tracks and markers, as text or as JSON. The render command plays the
 * file into a WAV file. Reader ties the hub's key settings, a key state held in memory and a
 * BMidiManager together. renderSequence folds the transposition, snaps the speed, picks the track
 * rows and checks the song's length with secondsAtTick. It then builds an AudioManager over the
 * chosen SoundFont and drives a BSequencePlayer on a ManualClock, with JamHandler passing due
 * notes and tempo changes on, pulling 64-frame blocks until the last note has passed and then a
 * tail.
 */
#include "cli/midi_commands.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iomanip>
#include <ostream>
#include <set>
#include <sstream>

#include "midi/b_midi_manager.h"
#include "midi/b_sequence_player.h"
#include "platform/clock.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "sound/audio_manager.h"
#include "sound/hub_sound.h"
#include "sound/sound_font.h"
#include "sound/wav_file.h"
#include "store/doveded_shared_data.h"
#include "theory/chord_recogniser.h"
#include "theory/key_memory_settings.h"
#include "theory/key_state.h"

namespace doveded::cli {

namespace {

// The sound the Jam screen asks for; our General MIDI bank stands in for it.
constexpr const char* kSongSound = "chorium";
// The only text the user sees when a file cannot be read; the reason goes to the log instead.
constexpr const char* kUnableToOpen = "Unable to open MIDI file.";

// The reader as the Jam screen has it, over the hub's theory tables. The key state is a copy
// held in memory: analysing a file must not change the user's stored key or scale.
struct Reader {
    // Members are built in declaration order (keySettings, keyState, manager), and context()
    // stores &keyState in the manager's context, so keyState must stay declared before manager.
    explicit Reader(DovededSharedData& hub)
        : keySettings(hub.currentKey(), hub.scaleType()),
          keyState(keySettings),
          manager(context(hub)) {}

    // Each Reader gets its own chord recogniser built from the hub's theory resources, shared
    // through the context's pointer.
    BMidiManager::Context context(DovededSharedData& hub) {
        BMidiManager::Context c = BMidiManager::Context::forPaths(hub.platform().paths());
        c.resources = &hub.theory();
        c.keyState = &keyState;
        c.recogniser =
            std::make_shared<ChordRecogniser>(ChordRecogniser::fromResources(hub.theory()));
        return c;
    }

    // The file's stem (the name without folder or extension) is passed as the sequence's name; a
    // null result from the manager is turned into a Failure after logging.
    std::shared_ptr<BSequence> open(const std::string& file) {
        const std::filesystem::path path(file);
        auto sequence = manager.processMidiFile(path, path.stem().string());
        if (!sequence) {
            // The user gets the plain message; the log line says what is wrong with the file.
            logError("Unable to open MIDI file " + file + ": " + manager.lastError());
            throw Failure(kUnableToOpen);
        }
        return sequence;
    }

    KeyMemorySettings keySettings;
    KeyState keyState;
    BMidiManager manager;
};

// Returns the first time-signature event met in the sequence's event order; a file without one
// reports "4/4".
std::string timeSignatureOf(const BSequence& s) {
    for (const BMidiEvent* e : s.sequenceArray()) {
        if (e->eventType() != BMidiEvent::kTempo) continue;
        const auto& t = static_cast<const BTempoEvent&>(*e);
        if (t.type() == BTempoEvent::kTimeSignature)
            return std::to_string(t.timeSignatureNumerator()) + "/" +
                   std::to_string(t.timeSignatureDenominator());
    }
    return "4/4";
}

// Rounds to whole seconds before splitting; 125.6 s becomes 126 and prints "2:06". Only the
// seconds are padded to two digits, so 3725 s prints "62:05".
std::string clockText(double seconds) {
    const auto whole = static_cast<long>(std::lround(seconds));
    std::ostringstream out;
    out << whole / 60 << ':' << std::setw(2) << std::setfill('0') << whole % 60;
    return out.str();
}

// Opens the file once, works out the key, collects tracks, markers and the note count, then prints
// either the JSON document or the text report from the same values.
int midiCommand(Context& ctx, const std::vector<std::string>& raw) {
    Arguments args(raw, {});
    if (args.positional().size() != 1) throw UsageError("usage: midi FILE");
    const std::string& file = args.positional()[0];
    Reader reader(ctx.hub);
    auto sequence = reader.open(file);

    // The key: the file's own scale markers, or else estimated from the notes.
    std::string tonic, mode, keyFrom;
    // With markers, the tonic is looked up in scaleNames under the root scale type, falling back
    // to the sequence's root note when that mode has no entry.
    if (!sequence->scaleNames().empty()) {
        mode = sequence->rootScaleType();
        const auto it = sequence->scaleNames().find(mode);
        tonic = it != sequence->scaleNames().end() ? it->second : sequence->rootNote();
        keyFrom = "markers";
    } else {
        // Without markers, the tonic comes from the manager's estimate, and the mode is read only
        // after that call has run.
        tonic = reader.manager.determineScaleAndKey(*sequence);
        mode = sequence->rootScaleType();
        keyFrom = "estimate";
    }
    // An absent "comments" entry in the manager's metadata gives an empty string, which the text
    // report then skips.
    const auto comments = reader.manager.metadata().count("comments")
                              ? reader.manager.metadata().at("comments")
                              : std::string();
    const std::int64_t lengthTicks = sequence->getSequenceLength();
    const double seconds = sequence->getSequenceLengthInSeconds();

    Value::List tracks;
    // A row is a position in the track list, which can differ from the file's track number; both
    // are reported so --tracks can be given rows.
    for (std::size_t row = 0; row < sequence->trackNames().size(); ++row) {
        const auto r = static_cast<std::int64_t>(row);
        tracks.emplace_back(Value::Dict{{"row", Value(r)},
                                        {"track", Value(sequence->trackNumberForRow(r))},
                                        {"name", Value(sequence->trackNames()[row])}});
    }
    Value::List metadata;
    std::size_t notes = 0;
    // One pass over the events counts notes and keeps each metadata tempo event with its start
    // tick and fields.
    for (const BMidiEvent* e : sequence->sequenceArray()) {
        if (e->eventType() == BMidiEvent::kNote) ++notes;
        if (e->eventType() != BMidiEvent::kTempo) continue;
        const auto& t = static_cast<const BTempoEvent&>(*e);
        if (t.type() != BTempoEvent::kMetaData) continue;
        Value::List fields;
        for (const auto& f : t.metaData()) fields.emplace_back(f);
        metadata.emplace_back(
            Value::Dict{{"tick", Value(t.startTime())}, {"fields", Value(std::move(fields))}});
    }

    if (ctx.json) {
        Value::Dict doc;
        doc.insert_or_assign("ppqn", Value(sequence->PPQN()));
        // Files give the tempo in whole microseconds per quarter: 112 bpm reads 112.00006.
        doc.insert_or_assign("tempo", Value(std::round(sequence->BPM() * 1000.0) / 1000.0));
        doc.insert_or_assign("timeSignature", Value(timeSignatureOf(*sequence)));
        doc.insert_or_assign("tracks", Value(std::move(tracks)));
        doc.insert_or_assign("metadata", Value(std::move(metadata)));
        doc.insert_or_assign("comments", Value(comments));
        doc.insert_or_assign(
            "key", Value(Value::Dict{
                       {"tonic", Value(tonic)}, {"mode", Value(mode)}, {"from", Value(keyFrom)}}));
        doc.insert_or_assign("lengthTicks", Value(lengthTicks));
        doc.insert_or_assign("seconds", Value(seconds));
        // The file format is included only when the manager hands back its native sequence.
        if (const MidiFile* native = reader.manager.getNativeSequence())
            doc.insert_or_assign("format", Value(native->format()));
        doc.insert_or_assign("notes", Value(static_cast<std::int64_t>(notes)));
        ctx.printJson(Value(std::move(doc)));
        return 0;
    }

    auto& out = ctx.out;
    out << file << '\n';
    // The text report rounds the tempo to two decimals instead of three.
    out << "  resolution " << sequence->PPQN() << " ticks per quarter note, tempo "
        << std::round(sequence->BPM() * 100.0) / 100.0 << " bpm, time signature "
        << timeSignatureOf(*sequence) << '\n';
    out << "  key " << tonic << ' ' << mode
        << (keyFrom == "markers" ? " (from the file's markers)" : " (estimated from the notes)")
        << '\n';
    out << "  length " << lengthTicks << " ticks, " << clockText(seconds) << ", " << notes
        << " notes\n";
    // Each line of the comments is printed with a "  | " prefix.
    if (!comments.empty()) {
        std::istringstream lines(comments);
        for (std::string line; std::getline(lines, line);) out << "  | " << line << '\n';
    }
    out << "\n  row  track  name\n";
    // std::left stays set on the stream after setw, so std::right is restored at the end of each
    // row.
    for (std::size_t row = 0; row < sequence->trackNames().size(); ++row)
        out << "  " << std::setw(3) << std::left << row << "  " << std::setw(5)
            << sequence->trackNumberForRow(static_cast<std::int64_t>(row)) << "  "
            << sequence->trackNames()[row] << std::right << '\n';
    if (!metadata.empty()) out << "\n  tick      marker\n";
    for (const auto& m : metadata) {
        std::string text;
        // A marker's fields are joined with colons, so the fields "a" and "b" print as "a:b"; the
        // tick is left-aligned in eight columns.
        for (const auto& f : *m.find("fields")->list())
            text += (text.empty() ? "" : ":") + *f.string();
        out << "  " << std::setw(8) << std::left << *m.find("tick")->toInt() << "  " << text
            << std::right << '\n';
    }
    return 0;
}

// Splits on commas, and each part must be a whole non-negative decimal number, so "0,2,3" gives
// {0, 2, 3}. An empty part, as in "0,,2" or "0,", and parts such as "1x" or "-1" throw UsageError.
// Duplicates are kept here.
std::vector<int> parseRows(const std::string& text) {
    std::vector<int> rows;
    std::size_t start = 0;
    for (;;) {
        const auto comma = text.find(',', start);
        const std::string part =
            text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        int row = -1;
        auto [ptr, ec] = std::from_chars(part.data(), part.data() + part.size(), row);
        if (part.empty() || ec != std::errc() || ptr != part.data() + part.size() || row < 0)
            throw UsageError("--tracks takes track rows such as 0,2,3, not \"" + text + "\"");
        rows.push_back(row);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return rows;
}

// Transposition is taken from -127 to 127 and defaults to 0; speed is taken from 0.25 to 4.0 and
// defaults to 1.0. Both are folded or snapped later in renderSequence.
int renderCommand(Context& ctx, const std::vector<std::string>& raw) {
    Arguments args(raw, {"transpose", "speed", "tracks"});
    if (args.positional().size() != 2)
        throw UsageError(
            "usage: render FILE OUT.wav [--transpose N] [--speed F] [--tracks ROW,...]");
    const std::string& file = args.positional()[0];
    const std::string& outPath = args.positional()[1];
    RenderOptions options;
    options.transpose = static_cast<int>(args.integer("transpose", -127, 127).value_or(0));
    options.speed = args.real("speed", 0.25, 4.0).value_or(1.0);
    if (auto tracks = args.option("tracks")) options.rows = parseRows(*tracks);

    Reader reader(ctx.hub);
    auto sequence = reader.open(file);

    // The SoundFont the settings (or DOVEDED_SOUNDFONT) choose, as the application uses.
    SoundEngineConfig engine =
        defaultSoundEngine(ctx.platform.paths().resources, ctx.hub.settings());
    // The engine's output is replaced with a default configuration marked not live, so the song is
    // rendered offline.
    engine.output = AudioOutputConfig{};
    engine.output.live = false;

    const RenderResult result = renderSequence(sequence, engine, options);
    if (auto error = writeWav(outPath, std::span<const float>(result.samples), result.sampleRate))
        throw Failure(*error);
    // The samples are mono, so their count is the frame count: 88200 samples at 44100 Hz make 2
    // seconds.
    const double seconds = static_cast<double>(result.samples.size()) / result.sampleRate;

    if (ctx.json) {
        Value::List rows;
        for (const int r : result.rows) rows.emplace_back(r);
        ctx.printJson(Value(Value::Dict{{"out", Value(outPath)},
                                        {"seconds", Value(seconds)},
                                        {"transpose", Value(result.noteModifier)},
                                        {"speed", Value(result.speed)},
                                        {"tracks", Value(std::move(rows))},
                                        {"notes", Value(result.notesQueued)}}));
    } else {
        ctx.out << "wrote " << outPath << ": " << clockText(seconds) << " of sound, "
                << result.notesQueued << " notes";
        // The direction comes from the sign; a modifier of -3 prints "moved down 3 semitones".
        if (result.noteModifier != 0)
            ctx.out << ", moved " << (result.noteModifier > 0 ? "up " : "down ")
                    << std::abs(result.noteModifier) << " semitones";
        // The speed is shown as a rounded percentage; 0.75 prints "75% speed".
        if (result.speed != 1.0) ctx.out << ", at " << std::lround(result.speed * 100) << "% speed";
        ctx.out << '\n';
    }
    return 0;
}

// The Jam screen's part in playback: it queues the notes of enabled tracks and follows the
// song's tempo changes at the chosen speed.
class JamHandler final : public BNoteEventHandler, public BTempoEventHandler {
  public:
    // Holds references to the sequence, audio manager and player, so all three must outlive the
    // handler, as they do inside renderSequence.
    JamHandler(const BSequence& sequence, AudioManager& audio, BSequencePlayer& player,
               double speed, std::optional<std::set<std::int64_t>> tracks)
        : sequence_(sequence),
          audio_(audio),
          player_(player),
          speed_(speed),
          tracks_(std::move(tracks)) {}

    // A note is dropped when its track is not audible, or when a row set was given and its track
    // is not in it; otherwise it is queued and counted.
    void handleNoteEvent(const BMidiNote& note) override {
        if (!sequence_.isTrackAudible(note.track())) return;
        if (tracks_ && !tracks_->count(note.track())) return;
        audio_.queueNoteForPlay(note);
        ++queued_;
    }
    void handleTempoEvent(const BTempoEvent& event) override {
        // Tempo changes are scaled by the speed, so 120 bpm at speed 0.5 sets 60 bpm. Non-positive
        // tempos and resolutions are ignored.
        if (event.type() == BTempoEvent::kTempoChange && event.BPM() > 0.0f) {
            player_.setBPM(static_cast<double>(event.BPM()) * speed_);
        } else if (event.type() == BTempoEvent::kResolution && event.PPNQ() > 0) {
            player_.setPPQN(event.PPNQ());
        }
    }
    std::int64_t queued() const { return queued_; }

  private:
    const BSequence& sequence_;
    AudioManager& audio_;
    BSequencePlayer& player_;
    double speed_;
    // The tracks of the rows asked for; the track map alone cannot switch off tracks beyond
    // its range, nor notes that belong to no row.
    std::optional<std::set<std::int64_t>> tracks_;
    // The number of notes handed to the audio manager, reported as notesQueued.
    std::int64_t queued_ = 0;
};

}  // namespace

// The extra +12 before the second modulo corrects C++'s negative remainders, giving -6 to +5. For
// example, 7 folds to -5, -7 folds to 5, and 6 folds to -6.
int foldTransposition(int semitones) {
    return ((semitones + 6) % 12 + 12) % 12 - 6;
}

double snapSpeed(double speed) {
    // The bounds are strict: 0.95 and 1.05 are kept as they are.
    return speed > 0.95 && speed < 1.05 ? 1.0 : speed;
}

// Walks the events that start before the tick, closing each span at the tempo in force when a
// positive tempo change is met, then adds the last span up to the tick. With PPQN 480 and no
// changes, tick 960 at the opening tempo of 119.999 gives about 1.00001 s.
double secondsAtTick(const BSequence& sequence, std::int64_t tick, double speed) {
    // A PPQN of zero or less is treated as 1 so the division stays defined.
    const double ppqn = static_cast<double>(std::max<std::int64_t>(sequence.PPQN(), 1));
    // Until the first tempo event the player runs at the song's tempo as the screen sets it.
    double bpm = std::trunc(sequence.BPM() + 0.01) - 0.001;
    double seconds = 0.0;
    std::int64_t at = 0;
    for (const BMidiEvent* e : sequence.sequenceArray()) {
        if (e->startTime() >= tick) break;
        if (e->eventType() != BMidiEvent::kTempo) continue;
        const auto& t = static_cast<const BTempoEvent&>(*e);
        if (t.type() != BTempoEvent::kTempoChange || t.BPM() <= 0.0f) continue;
        seconds += static_cast<double>(t.startTime() - at) * 60.0 / (bpm * speed * ppqn);
        at = t.startTime();
        bpm = t.BPM();
    }
    return seconds + static_cast<double>(tick - at) * 60.0 / (bpm * speed * ppqn);
}

// Works on the caller's sequence directly: selecting rows changes its row selection, and the
// player and handler read it while it renders.
RenderResult renderSequence(const std::shared_ptr<BSequence>& sequence,
                            const SoundEngineConfig& engine, const RenderOptions& options) {
    RenderResult result;
    result.sampleRate = options.sampleRate;
    result.noteModifier = foldTransposition(options.transpose);
    result.speed = snapSpeed(options.speed);

    const std::int64_t rowCount = static_cast<std::int64_t>(sequence->trackNames().size());
    std::optional<std::set<std::int64_t>> tracks;
    // Any requested row at or past the row count fails with a message naming it. The rest are
    // selected in the sequence, their track numbers go into the set JamHandler filters by, and
    // every other row is deselected. Duplicate rows collapse in the set.
    if (options.rows) {
        for (const int r : *options.rows)
            if (r >= rowCount)
                throw Failure(std::string("the song has no track row ") + std::to_string(r) +
                              " (it has " + std::to_string(rowCount) + ")");
        const std::set<int> chosen(options.rows->begin(), options.rows->end());
        tracks.emplace();
        for (std::int64_t r = 0; r < rowCount; ++r) {
            if (chosen.count(static_cast<int>(r))) {
                sequence->selectRow(r);
                tracks->insert(sequence->trackNumberForRow(r));
            } else {
                sequence->deselectRow(r);
            }
        }
    }
    // With a row set, the rows whose track is in it are reported as played; without one, the rows
    // whose track is audible.
    for (std::int64_t r = 0; r < rowCount; ++r) {
        const bool played = tracks ? tracks->count(sequence->trackNumberForRow(r)) != 0
                                   : sequence->isTrackAudible(sequence->trackNumberForRow(r));
        if (played) result.rows.push_back(static_cast<int>(r));
    }

    const std::int64_t endPulse = sequence->endOfLastNote();
    const double songSeconds = secondsAtTick(*sequence, endPulse, result.speed);
    // The tail counts toward the limit: with the default 20 minutes and a 1.5 s tail, a song of
    // 1199 s gives 1200.5 s and is refused before any audio is set up.
    if (songSeconds + options.tailSeconds > options.maximumSeconds)
        throw Failure("the song would play for " + clockText(songSeconds) +
                      "; render takes songs of up to " + clockText(options.maximumSeconds));

    SoundEngineConfig config = engine;
    config.output.live = false;
    config.output.sampleRate = options.sampleRate;
    AudioManager audio(config);
    audio.configureForGeneralMidi(kSongSound, *sequence);
    audio.enablePercussion(kSongSound, 0, 1.0f);
    audio.addDefaultVoice(kSongSound, 0, 1.0f);
    // The SoundFont is checked after the graph has started. An empty file name fails with the
    // engine's own problem text, or with a general message when that text is empty.
    audio.startAudioGraph();
    if (audio.soundFontFile().empty())
        throw Failure(engine.soundFontProblem.empty() ? "no SoundFont to play the song with"
                                                      : engine.soundFontProblem);
    audio.setNoteModifier(result.noteModifier);

    // Time moves only when the loop advances it, so rendering runs as fast as the machine allows
    // and still keeps the player's timing.
    ManualClock time;
    BSequencePlayer player(time);
    player.setSequence(sequence);
    player.initialiseSamplers(audio);
    // The row set is moved into the handler and is not read again here.
    JamHandler handler(*sequence, audio, player, result.speed, std::move(tracks));
    player.setNoteHandler(&handler);
    player.setTempoHandler(&handler);
    player.setPPQN(sequence->PPQN());
    player.setBPM((std::trunc(sequence->BPM() + 0.01) - 0.001) * result.speed);
    player.setupClock();
    audio.flushAudio();
    audio.setVolume(1.0f);
    player.restart();

    // 64 frames at 44100 Hz make about 1.45 ms per block, which is also the clock step.
    constexpr int kBlock = 64;
    const double blockSeconds = static_cast<double>(kBlock) / options.sampleRate;
    // Reserves for the song, the tail and one more second.
    const auto expected =
        static_cast<std::size_t>((songSeconds + options.tailSeconds + 1.0) * options.sampleRate);
    result.samples.reserve(expected);
    const auto maximumSamples =
        static_cast<std::size_t>(options.maximumSeconds * options.sampleRate);
    float left[kBlock], right[kBlock];
    // The buffers are zeroed before each render, and the two channels are averaged into one mono
    // sample.
    const auto pull = [&] {
        std::fill(std::begin(left), std::end(left), 0.0f);
        std::fill(std::begin(right), std::end(right), 0.0f);
        audio.render(kBlock, left, right);
        for (int i = 0; i < kBlock; ++i) result.samples.push_back(0.5f * (left[i] + right[i]));
    };

    // Starting at -1 makes the first pass update the player and audio at pulse 0.
    std::int64_t lastPulse = -1;
    for (;;) {
        const std::int64_t pulse = player.midiClock().update();
        // The player and audio are updated only when the MIDI clock has moved to a new pulse.
        if (pulse != lastPulse) {
            player.update();
            audio.update(pulse);
            lastPulse = pulse;
        }
        pull();
        time.advance(blockSeconds);
        // The check follows the pull, so each pass adds one block. Rendering stops once the pulse
        // is past the end of the last note or the sample cap is reached.
        if (pulse > endPulse || result.samples.size() >= maximumSamples) break;
    }
    audio.flushAudio();
    // With a 1.5 s tail at 44100 Hz this is trunc(1033.6) = 1033 blocks, or 66112 samples.
    const auto tailBlocks = static_cast<int>(options.tailSeconds * options.sampleRate / kBlock);
    for (int i = 0; i < tailBlocks; ++i) pull();
    result.notesQueued = handler.queued();
    return result;
}

// Registers both commands with their usage text and handlers.
std::vector<Command> midiCommands() {
    return {
        {"midi", "midi FILE", "what a MIDI file holds: tracks, markers, comments, chords and key",
         midiCommand},
        {"render", "render FILE OUT.wav [--transpose N] [--speed F] [--tracks ROW,...]",
         "play a MIDI file through the song voices into a WAV file", renderCommand},
    };
}

}  // namespace doveded::cli
