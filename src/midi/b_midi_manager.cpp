/*
 * Reads a Standard MIDI File, found by song name, by full path or given as bytes, into a BSequence
 * of notes, tempo, time-signature, channel and metadata events, plus per-track names.
 * sequenceFromPath and sequenceFromBytes keep the parsed file in native_, then buildSequence
 * resets the per-file state and passes every track through processTrack. processTrack hands meta
 * events to handleMeta and text events on to handleText, which reads the "@IMP_" markers. While
 * tracks are read, per-pitch-class counts and durations pile up, and notes struck on one tick are
 * grouped and fed to the cached chord recogniser. Once a file is read, determineScaleAndKey and
 * rankKeys correlate those durations with the two key profiles.
 */
#include "midi/b_midi_manager.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <system_error>

#include "platform/log.h"
#include "platform/paths.h"
#include "theory/chord_recogniser.h"
#include "theory/key_state.h"
#include "theory/notes.h"
#include "theory/spelling.h"
#include "theory/theory_resources.h"

namespace doveded {

namespace {

constexpr std::string_view kChordMarker = "@IMP_CHORD";
constexpr std::string_view kScaleMarker = "@IMP_PATTERN_SCALE";
constexpr std::string_view kCommentsMarker = "@IMP_COMMENTS";
constexpr std::string_view kAutoPositionMarker = "@IMP_AUTO_POSITION";
constexpr std::string_view kTransposeMarker = "@IMP_SET_TRANSPOSE";
constexpr int kPercussionChannel = 9;

// True when part occurs anywhere in text; an empty part always matches.
bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// Splits on every colon and keeps empty fields: "A::B" gives "A", "", "B", and text without a
// colon gives one field. Each field goes through textFromBytes.
std::vector<std::string> splitFields(std::string_view text) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t colon = text.find(':', start);
        const std::span<const std::uint8_t> bytes(
            reinterpret_cast<const std::uint8_t*>(text.data()) + start,
            (colon == std::string_view::npos ? text.size() : colon) - start);
        fields.push_back(textFromBytes(bytes));
        if (colon == std::string_view::npos) break;
        start = colon + 1;
    }
    return fields;
}

std::string_view asText(std::span<const std::uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::string trimmed(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return std::string(s.substr(first, last - first + 1));
}

BTempoEvent metaDataEvent(std::int64_t tick, std::vector<std::string> fields) {
    BTempoEvent event(BTempoEvent::kMetaData, tick);
    event.setMetaData(std::move(fields));
    return event;
}

// Krumhansl-Kessler key profiles, indexed from the tonic.
constexpr std::array<float, 12> kMajorProfile = {6.35f, 2.23f, 3.48f, 2.33f, 4.38f, 4.09f,
                                                 2.52f, 5.19f, 2.39f, 3.66f, 2.29f, 2.88f};
// Same tonic-relative layout as the major profile, so correlation can use either one.
constexpr std::array<float, 12> kMinorProfile = {6.33f, 2.68f, 3.52f, 5.38f, 2.60f, 3.53f,
                                                 2.54f, 4.75f, 3.98f, 2.69f, 3.34f, 3.17f};

// Pearson correlation of the profile with the durations rotated to tonic k: sums in single
// precision, the root in double.
double correlation(const std::array<float, 12>& profile, const std::array<float, 12>& d, int k) {
    // The means are recomputed on every call; the profile's mean is the same each time, but this
    // keeps the function self-contained.
    float meanP = 0.0f, meanD = 0.0f;
    for (int j = 0; j < 12; ++j) {
        meanP += profile[static_cast<std::size_t>(j)];
        meanD += d[static_cast<std::size_t>(j)];
    }
    meanP /= 12.0f;
    meanD /= 12.0f;
    float num = 0.0f, sumD = 0.0f, sumP = 0.0f;
    for (int j = 0; j < 12; ++j) {
        const float p = profile[static_cast<std::size_t>(j)] - meanP;
        // The rotation pairs profile step j with pitch class k + j: for k = 7 (G), profile[0]
        // meets d[7] and profile[7] meets d[2]. When all twelve durations are equal, for instance
        // all zero, sumD is 0 and the result is 0/0, a NaN, which both callers handle.
        const float x = d[static_cast<std::size_t>((k + j) % 12)] - meanD;
        num += p * x;
        sumD += x * x;
        sumP += p * p;
    }
    return static_cast<double>(num) / std::sqrt(static_cast<double>(sumD * sumP));
}

}  // namespace

// Per-track reading state, fresh for each processTrack call, so comments, names and chord groups
// never run across tracks.
struct BMidiManager::TrackState {
    std::int64_t trackNumber = 0;
    // Set by an "@IMP_COMMENTS" text and cleared by the next key signature; while set, other meta
    // events' bytes feed commentBuffer.
    bool collecting = false;
    std::string commentBuffer;
    std::optional<std::string> name;                 // as the file's bytes
    std::optional<std::pair<int, int>> lastProgram;  // program, channel
    bool hasNote = false;
    // Pitches struck on the tick groupStart, waiting to be examined as a possible chord.
    std::vector<int> group;
    std::int64_t groupStart = 0;
};

BMidiManager::Context BMidiManager::Context::forPaths(const Paths& paths) {
    Context c;
    c.songsFolder = paths.resources / "Rozazidevi";
    c.inboxFolder = paths.inbox();
    return c;
}

BMidiManager::BMidiManager(Context context) : context_(std::move(context)) {}
BMidiManager::~BMidiManager() = default;

// Logs, records the reason for lastError() and returns the nullptr that callers pass straight
// back.
std::shared_ptr<BSequence> BMidiManager::fail(std::string reason) {
    logWarning("Unable to open MIDI file: " + reason);
    lastError_ = std::move(reason);
    return nullptr;
}

std::shared_ptr<BSequence> BMidiManager::processMidiFile(std::string_view folderPath,
                                                         std::string_view name,
                                                         std::string_view extension) {
    // A ".fli" file is read but not analysed: processTrack then skips the counting, durations and
    // chord recognition.
    fretlightFile_ = extension == "fli";
    const bool inbox = contains(folderPath, "Inbox");
    const std::filesystem::path& folder = inbox ? context_.inboxFolder : context_.songsFolder;

    // The name is outside input: it may only pick a file directly inside the folder.
    const auto unsafe = [](std::string_view part) {
        // Rejects '/', '\\', an embedded NUL and any "..", so the joined path cannot name a
        // subfolder or a parent.
        return part.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos ||
               contains(part, "..");
    };
    if (name.empty() || unsafe(name) || unsafe(extension))
        return fail("the song name \"" + std::string(name) + "." + std::string(extension) +
                    "\" is not a plain file name");
    std::string fileName(name);
    if (!extension.empty()) fileName += "." + std::string(extension);
    const std::filesystem::path path = folder / fileName;

    std::error_code ec;
    // exists reports false when it fails, so an unreadable folder is treated the same as a missing
    // file.
    if (!std::filesystem::exists(path, ec)) {
        lastError_ = "no such file: " + path.string();
        logInfo("No MIDI file at " + path.string());
        return nullptr;
    }
    const auto realFolder = std::filesystem::canonical(folder, ec);
    if (ec) return fail("cannot resolve the folder " + folder.string() + ": " + ec.message());
    const auto realPath = std::filesystem::canonical(path, ec);
    if (ec) return fail("cannot resolve " + path.string() + ": " + ec.message());
    // canonical resolves links, so a name that is a link to a file elsewhere fails here even
    // though it passed the text checks. Example: Inbox/song.mid linking to /tmp/song.mid has
    // parent /tmp, not the inbox.
    if (realPath.parent_path() != realFolder)
        return fail(path.string() + " resolves to " + realPath.string() + ", outside " +
                    realFolder.string());
    return sequenceFromPath(realPath, name);
}

std::shared_ptr<BSequence> BMidiManager::processMidiFile(const std::filesystem::path& fullPath,
                                                         std::string_view fileName) {
    // A user-picked path gets none of the name checks above and is never treated as a ".fli" file.
    fretlightFile_ = false;
    std::error_code ec;
    if (!std::filesystem::exists(fullPath, ec)) {
        lastError_ = "no such file: " + fullPath.string();
        logInfo("No MIDI file at " + fullPath.string());
        return nullptr;
    }
    return sequenceFromPath(fullPath, fileName);
}

std::shared_ptr<BSequence> BMidiManager::sequenceFromPath(const std::filesystem::path& path,
                                                          std::string_view fileName) {
    // Dropped first, so a failed read leaves getNativeSequence() returning nullptr rather than the
    // previous file.
    native_.reset();
    auto result = MidiFile::read(path);
    if (!result.file) return fail(result.error);
    native_ = std::move(result.file);
    return buildSequence(fileName);
}

std::shared_ptr<BSequence> BMidiManager::sequenceFromBytes(std::span<const std::uint8_t> bytes,
                                                           std::string_view fileName) {
    native_.reset();
    auto result = MidiFile::parse(bytes);
    if (!result.file) return fail(result.error);
    native_ = std::move(result.file);
    return buildSequence(fileName);
}

std::shared_ptr<BSequence> BMidiManager::buildSequence(std::string_view fileName) {
    // Every per-file result is reset here before the new file is read. metadata_ is not reset, so
    // its entries last until they are overwritten.
    lastError_.clear();
    noteCount_.fill(0);
    noteDuration_.fill(0);
    chordCache_.clear();
    scaleChanges_.clear();
    timeZeroScaleSet_ = false;

    const MidiFile& file = *native_;
    ppqn_ = file.resolution();
    auto sequence = std::make_shared<BSequence>();
    // events starts at 1 to count the resolution event added below.
    std::size_t notes = 0, channelMessages = 0, events = 1;
    for (const auto& track : file.tracks()) {
        events += track.events.size();
        for (const auto& e : track.events) {
            notes += e.kind == MidiFileEvent::Kind::Note;
            channelMessages += e.kind == MidiFileEvent::Kind::Channel;
        }
    }
    sequence->reserve(events, notes, channelMessages);
    BTempoEvent resolution(BTempoEvent::kResolution, 0);
    resolution.setPPNQ(ppqn_);
    sequence->addEvent(std::move(resolution));
    sequence->setPPQN(ppqn_);

    const auto& tracks = file.tracks();
    // A file with a single track is read in channel mode, trackNumber -1. An empty file gives a
    // sequence holding only the resolution event.
    if (tracks.size() < 2) {
        if (!tracks.empty()) processTrack(tracks[0], -1, *sequence, fileName);
    } else {
        for (std::size_t i = 0; i < tracks.size(); ++i)
            processTrack(tracks[i], static_cast<std::int64_t>(i), *sequence, fileName);
    }
    // Tracks are appended one after another, so events are in track order until this sort makes
    // them time-ordered, which the tempo search below relies on.
    sequence->sortSequenceByStartTime();

    // The song's tempo is the first one it sets.
    for (const BMidiEvent* e : sequence->sequenceArray()) {
        if (e->eventType() != BMidiEvent::kTempo) continue;
        const auto& t = static_cast<const BTempoEvent&>(*e);
        if (t.type() == BTempoEvent::kTempoChange && t.BPM() > 0.0f) {
            sequence->setBPM(t.BPM());
            break;
        }
    }
    return sequence;
}

void BMidiManager::processTrack(const MidiFile::Track& track, std::int64_t trackNumber,
                                BSequence& sequence, std::string_view fileName) {
    // A negative trackNumber (only -1 is passed) switches to channel mode.
    const bool channelMode = trackNumber < 0;
    const bool analyse = !fretlightFile_;
    TrackState state;
    state.trackNumber = trackNumber;

    // Channel mode (a single-track file): a track per channel, made at its first program
    // change.
    std::array<std::int32_t, 16> channelTrack;
    // -1 means the channel has had no program change yet, so notes on it before one get track -1.
    channelTrack.fill(-1);
    std::vector<std::string> madeNames;

    for (const MidiFileEvent& e : track.events) {
        switch (e.kind) {
            case MidiFileEvent::Kind::Note: {
                const int channel = e.channel();
                BMidiNote& note = sequence.addNote(e.tick);
                note.setDuration(e.duration);
                note.setChannel(static_cast<std::uint8_t>(channel));
                note.setNote(e.data1);
                note.setVelocity(e.data2);
                note.setReleaseVelocity(e.releaseVelocity);
                // In channel mode a note takes the track made for its channel so far, not a later
                // one.
                note.setTrack(channelMode ? channelTrack[static_cast<std::size_t>(channel)]
                                          : trackNumber);
                state.hasNote = true;
                // The percussion channel (index 9, channel 10 to users) is left out of the key
                // statistics and of chord groups.
                if (analyse && channel != kPercussionChannel) {
                    const int pc = e.data1 % 12;
                    noteCount_[static_cast<std::size_t>(pc)] += 1;
                    noteDuration_[static_cast<std::size_t>(pc)] += e.duration;
                    // A note on a new tick closes the current group. Only groups of three or more
                    // distinct-tick-sharing notes are examined; for example C-E-G on tick 0 then D
                    // on tick 96 examines C-E-G at tick 0.
                    if (!state.group.empty() && e.tick != state.groupStart) {
                        if (state.group.size() > 2)
                            examineGroup(state.group, state.groupStart, sequence);
                        state.group.clear();
                    }
                    if (state.group.empty()) state.groupStart = e.tick;
                    state.group.push_back(e.data1);
                }
                break;
            }
            case MidiFileEvent::Kind::Tempo: {
                BTempoEvent tempo(BTempoEvent::kTempoChange, e.tick);
                tempo.setBPM(static_cast<float>(e.beatsPerMinute()));
                sequence.addEvent(std::move(tempo));
                break;
            }
            case MidiFileEvent::Kind::Meta:
                handleMeta(e, state, sequence, fileName);
                break;
            case MidiFileEvent::Kind::Channel: {
                BChannelEvent ce(e.tick);
                ce.setChannel(e.channel());
                ce.setData1(e.data1);
                ce.setData2(e.data2);
                ce.setType(BChannelEvent::typeForStatus(e.status));
                sequence.addEvent(ce);
                // Only program changes go on to name tracks; other channel messages are just added
                // to the sequence.
                if (ce.type() != BChannelEvent::kProgramChange) break;
                const int channel = e.channel();
                if (!channelMode) {
                    state.lastProgram = std::make_pair(int{e.data1}, channel);
                } else if (channelTrack[static_cast<std::size_t>(channel)] < 0) {
                    // Duplicate names get a number: two channels both starting on program 0 give
                    // "<name>" and "<name> 2".
                    std::string base = programName(e.data1, channel);
                    std::string name = base;
                    for (int n = 2;
                         std::find(madeNames.begin(), madeNames.end(), name) != madeNames.end();
                         ++n)
                        name = base + " " + std::to_string(n);
                    // A made track's number is its index in madeNames, which is also the number it
                    // is named under below.
                    channelTrack[static_cast<std::size_t>(channel)] =
                        static_cast<std::int32_t>(madeNames.size());
                    madeNames.push_back(std::move(name));
                }
                break;
            }
        }
    }
    // A chord held at the end of the track is a chord too.
    if (state.group.size() > 2) examineGroup(state.group, state.groupStart, sequence);

    // A track with no notes gets no name entry at all, in either mode.
    if (!state.hasNote) return;
    if (channelMode) {
        for (std::size_t i = 0; i < madeNames.size(); ++i)
            sequence.addTrackName(madeNames[i], static_cast<std::int64_t>(i));
        return;
    }
    // Name choice: the track-name meta text, otherwise the last program change's instrument,
    // otherwise "Track n".
    std::string name;
    if (state.name) {
        name = textFromBytes(std::span<const std::uint8_t>(
            reinterpret_cast<const std::uint8_t*>(state.name->data()), state.name->size()));
    } else if (state.lastProgram) {
        name = programName(state.lastProgram->first, state.lastProgram->second);
    } else {
        name = std::string("Track ") + std::to_string(trackNumber);
    }
    sequence.addTrackName(name, trackNumber);
}

void BMidiManager::handleMeta(const MidiFileEvent& event, TrackState& state, BSequence& sequence,
                              std::string_view fileName) {
    const auto data = native_->metaBytes(event);
    const std::uint8_t type = event.status;

    if (type == 0x59) {
        // Key signature: the end of the comments.
        if (!state.collecting) return;
        // The key signature itself adds no event; it only closes a comment.
        state.collecting = false;
        std::string buffer;
        const std::string& raw = state.commentBuffer;
        for (std::size_t i = 0; i < raw.size();) {
            if (raw.compare(i, 6, "<CRLF>") == 0) {
                buffer.push_back('\n');
                i += 6;
            } else {
                buffer.push_back(raw[i++]);
            }
        }
        // A trailing ":" closes the comment when it stands just before the last two
        // characters' place; otherwise the last two characters are not part of it.
        const auto length = static_cast<std::int64_t>(buffer.size());
        const auto colon = buffer.rfind(':');
        // Example: "Nice song:xy" has length 12 and its colon at 9, inside 7..9, so 9 characters
        // "Nice song" are kept. "Nice songxy", with no colon, keeps length - 2 = 9 too. A colon at
        // index 0 is ignored.
        std::int64_t kept = length - 2;
        if (colon != std::string::npos && colon != 0) {
            const auto p = static_cast<std::int64_t>(colon);
            if (p >= length - 5 && p <= length - 3) kept = p;
        }
        // A comment shorter than one kept character stores nothing, leaving any earlier "comments"
        // entry in place.
        if (kept >= 1)
            metadata_["comments"] = textFromBytes(
                std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(buffer.data()),
                                              static_cast<std::size_t>(kept)));
        state.commentBuffer.clear();
        return;
    }

    // Any meta event met while collecting, text or not, adds its bytes without its last byte. This
    // runs before the switch, so the text that started collecting is not appended twice.
    if (state.collecting && !data.empty())
        state.commentBuffer.append(asText(data.first(data.size() - 1)));

    switch (type) {
        case 0x01:
            if (!data.empty()) handleText(asText(data), event.tick, state, sequence);
            break;
        case 0x03: {
            const std::string_view text = asText(data);
            // Track names that hold "IMP", or that contain the file name, are skipped, so the name
            // falls back to the program or the number.
            if (!contains(text, "IMP") && (fileName.empty() || !contains(text, fileName)))
                state.name = std::string(text);
            break;
        }
        case 0x58: {
            // Time signature; a denominator beyond 2^16 is no time signature.
            if (data.size() < 4 || data[1] > 16) break;
            BTempoEvent ts(BTempoEvent::kTimeSignature, event.tick);
            ts.setTimeSignatureNumerator(data[0]);
            ts.setTimeSignatureDenominator(std::int64_t{1} << data[1]);
            ts.setTicksPerQtr(data[2]);
            ts.setThirtySecondNotesPerBeat(data[3]);
            sequence.addEvent(std::move(ts));
            break;
        }
        default:
            break;
    }
}

void BMidiManager::handleText(std::string_view text, std::int64_t tick, TrackState& state,
                              BSequence& sequence) {
    // The chord marker is checked before the collecting test below, so chords still come through
    // while a comment is being collected.
    if (contains(text, kChordMarker)) {
        auto fields = splitFields(text);
        if (fields.size() < 3) return;
        fields[2] = fixNoteString(fields[2]);
        sequence.addEvent(metaDataEvent(tick, std::move(fields)));
        return;
    }
    if (contains(text, kScaleMarker)) {
        std::string flat;
        flat.reserve(text.size());
        for (const char c : text)
            if (c != '\n') flat.push_back(c);
        // Newlines are removed before splitting, and title case is applied to the whole text,
        // fields and marker alike.
        auto fields = splitFields(titleCase(flat));
        if (fields.size() < 3) return;
        // The key is a note name; spell "Bb" and "F#" as the rest of the program does.
        fields[2] = fixNoteString(fields[2]);
        // A second scale marker on a tick already recorded only adds its metadata event and leaves
        // the song's scale name alone.
        if (scaleChanges_.count(tick)) {
            sequence.addEvent(metaDataEvent(tick, std::move(fields)));
            return;
        }
        sequence.setScaleName(fields[1], fields[2]);
        // Only nonzero ticks go into scaleChanges_. Every tick-0 marker therefore reaches
        // setScaleName, but only the first one sets the root scale type.
        if (tick != 0) {
            scaleChanges_.insert(tick);
            sequence.addEvent(metaDataEvent(tick, std::move(fields)));
            return;
        }
        if (contains(fields[1], "Minor")) sequence.setIsMinor(true);
        if (!timeZeroScaleSet_) {
            sequence.setRootScaleType(fields[1]);
            timeZeroScaleSet_ = true;
        }
        return;
    }
    if (contains(text, kCommentsMarker)) {
        state.collecting = true;
        // The comment starts after "@IMP_COMMENTS " and leaves out the text's last character.
        state.commentBuffer =
            text.size() > 15 ? std::string(text.substr(14, text.size() - 15)) : std::string();
        return;
    }
    // While a comment is collected, auto-position and transpose markers are ignored until the key
    // signature ends it.
    if (state.collecting) return;
    if (contains(text, kAutoPositionMarker)) {
        sequence.addEvent(metaDataEvent(tick, splitFields(text)));
        return;
    }
    if (contains(text, kTransposeMarker)) {
        auto fields = splitFields(text);
        if (fields.size() < 2) return;
        // The transposed root is spelled with ♭ and ♯ before it is stored, as the chord and scale
        // keys are.
        fields[1] = fixNoteString(fields[1]);
        sequence.setRootNote(fields[1]);
        sequence.addEvent(metaDataEvent(tick, std::move(fields)));
    }
}

void BMidiManager::examineGroup(const std::vector<int>& notes, std::int64_t tick,
                                BSequence& sequence) {
    // Without a recogniser no chord events are made, although notes are still grouped.
    if (!context_.recogniser) return;
    const ChordChoice* chord = recogniseChord(notes);
    if (!chord) return;
    sequence.addEvent(
        metaDataEvent(tick, {std::string(kChordMarker), chord->abbreviation, chord->key}));
}

const BMidiManager::ChordChoice* BMidiManager::recogniseChord(const std::vector<int>& notes) {
    // Only the pitch classes in the order they first come matter to the recogniser.
    std::uint64_t cacheKey = 0;
    unsigned seen = 0;
    recogniserInput_.clear();
    for (const int n : notes) {
        const int pc = n % 12;
        if (seen & (1u << pc)) continue;
        seen |= 1u << pc;
        // Each pitch class is stored as pc + 1 (1..12) in its own four bits, so C still counts and
        // at most 12 classes fit in 48 bits. Example: 60, 64, 67 give pitch classes 0, 4, 7 and
        // key (1*16 + 5)*16 + 8 = 344.
        cacheKey = cacheKey * 16 + static_cast<std::uint64_t>(pc + 1);
        recogniserInput_.push_back(pc);
    }
    auto [it, inserted] = chordCache_.try_emplace(cacheKey);
    // A cache hit returns the stored answer, including a stored "no chord". Failures below leave
    // the new entry empty, so they are cached as "no chord" too.
    if (!inserted) return it->second ? &*it->second : nullptr;

    RecognitionKey key;
    // Without resources or a key state the recogniser gets a default-constructed key.
    if (context_.resources && context_.keyState)
        key = RecognitionKey::current(*context_.resources, *context_.keyState);
    std::vector<ChordRecord> records;
    if (!context_.recogniser->recognise(recogniserInput_, key, records)) return nullptr;
    // Only records that name a chord type count; among them a chord on its own root is
    // preferred to a slash chord.
    const ChordRecord* chosen = nullptr;
    for (const auto& r : records) {
        if (!r.type.empty()) continue;
        if (!chosen) chosen = &r;
        if (r.key.find('/') == std::string::npos) {
            chosen = &r;
            break;
        }
    }
    if (!chosen) return nullptr;
    std::string abbreviation = context_.resources
                                   ? context_.resources->chordAbbreviation(chosen->modifier)
                                   : chosen->modifier;
    // An empty abbreviation is shown as "maj".
    if (abbreviation.empty()) abbreviation = "maj";
    it->second = ChordChoice{std::move(abbreviation), trimmed(chosen->key)};
    return &*it->second;
}

std::string BMidiManager::programName(int program, int channel) const {
    // Percussion is "Drums" whatever the program.
    if (channel == kPercussionChannel) return "Drums";
    if (context_.resources) {
        const auto& names = context_.resources->generalMidi();
        if (program >= 0 && static_cast<std::size_t>(program) < names.size())
            return names[static_cast<std::size_t>(program)];
    }
    // Shown one-based: program 0 without resources is "Program 1".
    return std::string("Program ") + std::to_string(program + 1);
}

std::string BMidiManager::noteName(int pitchClass) const {
    if (context_.resources) {
        const bool flat = context_.keyState ? context_.keyState->currentKeyIsFlat() : false;
        auto name = context_.resources->realNoteForKey(pitchClass, flat);
        if (!name.empty()) return name;
    }
    // The fallback wraps any integer into 0..11 with mod12 before indexing the sharp names.
    return std::string(sharpNoteArray()[static_cast<std::size_t>(mod12(pitchClass))]);
}

std::vector<BMidiManager::KeyCandidate> BMidiManager::rankKeys() const {
    std::array<float, 12> d{};
    for (std::size_t i = 0; i < 12; ++i) d[i] = static_cast<float>(noteDuration_[i]);
    std::vector<KeyCandidate> all;
    for (const bool minor : {false, true})
        for (int k = 0; k < 12; ++k)
            all.push_back({k, minor, correlation(minor ? kMinorProfile : kMajorProfile, d, k)});
    std::stable_sort(all.begin(), all.end(), [](const KeyCandidate& a, const KeyCandidate& b) {
        // NaN correlations (no durations at all) sort after every number. stable_sort keeps ties
        // in build order, major C..B then minor C..B.
        if (std::isnan(a.correlation)) return false;
        if (std::isnan(b.correlation)) return true;
        return a.correlation > b.correlation;
    });
    return all;
}

std::string BMidiManager::determineScaleAndKey(BSequence& sequence) {
    std::array<float, 12> d{};
    for (std::size_t i = 0; i < 12; ++i) d[i] = static_cast<float>(noteDuration_[i]);
    int tonic = 0;
    bool minor = false;
    // Starting at minus infinity with a strict comparison keeps the first best key on ties, so
    // major beats minor and lower tonics beat higher. When every correlation is NaN, C major is
    // the answer.
    double best = -std::numeric_limits<double>::infinity();
    for (int k = 0; k < 12; ++k) {
        const double r = correlation(kMajorProfile, d, k);
        if (r > best) {  // a NaN never compares greater
            best = r;
            tonic = k;
        }
    }
    for (int k = 0; k < 12; ++k) {
        const double r = correlation(kMinorProfile, d, k);
        if (r > best) {
            best = r;
            tonic = k;
            minor = true;
        }
    }
    const std::string mode = minor ? "Minor" : "Major";
    // Under the name the key is written in (G♯ major is A♭ major, D♭ minor C♯ minor).
    const std::string name = writtenKeyName(noteName(tonic), minor);
    if (context_.keyState) context_.keyState->setScaleType(mode);
    sequence.setRootScaleType(mode);
    sequence.setRootNote(name);
    sequence.setEstimatedScaleType(mode);
    sequence.setIsMinor(minor);
    return name;
}

std::string BMidiManager::stringFromCharArray(std::span<const std::uint8_t> bytes, std::size_t end,
                                              std::size_t start) {
    // end is clamped to the bytes and an empty range gives "": five bytes with end 10 and start 2
    // give bytes 2 to 4.
    end = std::min(end, bytes.size());
    if (start >= end) return {};
    return std::string(reinterpret_cast<const char*>(bytes.data()) + start, end - start);
}

std::string BMidiManager::fixNoteString(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 4);
    for (const char c : text) {
        // Every lowercase 'b' in the text is replaced, not only one after a note letter; the
        // replacements are multi-byte UTF-8 characters.
        if (c == 'b')
            out += "♭";
        else if (c == '#')
            out += "♯";
        else
            out.push_back(c);
    }
    return out;
}

std::string BMidiManager::titleCase(std::string_view text) {
    std::string out(text);
    bool afterLetter = false;
    for (char& c : out) {
        const auto u = static_cast<unsigned char>(c);
        // Only ASCII letters count; a digit, '_', ':' or a non-ASCII byte ends a word, so the next
        // letter becomes upper-case.
        const bool letter = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
        if (letter) {
            c = static_cast<char>(afterLetter ? std::tolower(u) : std::toupper(u));
        }
        afterLetter = letter;
    }
    return out;
}

}  // namespace doveded
