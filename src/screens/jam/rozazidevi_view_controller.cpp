/*
 * Drives the Jam screen: it opens MIDI songs from the browser, a picked file or a dropped one,
 * plays them through a sequence player and the audio manager, and keeps texts_, the picker and the
 * board in step for the screen. A song is opened in two steps: getSequence or
 * openMidiFileWithFullPath reads the file into pending_, then setNewTrack moves it into sequence_
 * and sets up the player, key, scale and sampler graph. While playing, each display timer tick
 * reaches majorTick, which advances the player, hands audio work to the play-notes queue and calls
 * updateBeat for the counters, Scales Auto layouts and the loop end. The player calls back into
 * handleNoteEvent and handleTempoEvent, and marker meta events change the chord and scale shown.
 * Every change of state ends in changed(), and jamState() gathers what the screen reads.
 */
#include "screens/jam/rozazidevi_view_controller.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <system_error>

#include "instrument/instrument_tools_model.h"
#include "platform/document_requests.h"
#include "platform/log.h"
#include "platform/notification_names.h"
#include "platform/paths.h"
#include "sound/audio_manager.h"
#include "store/doveded_shared_data.h"
#include "theory/chord_recogniser.h"
#include "theory/chord_recognition_texts.h"
#include "theory/spelling.h"

namespace doveded {

namespace {

// Compared with the first field of each meta event in handleMetaDataEvent; the chord and scale
// markers are acted on, and the other two are recognised and left alone.
constexpr const char* kChordMarker = "@IMP_CHORD";
constexpr const char* kScaleMarker = "@Imp_Pattern_Scale";
constexpr const char* kAutoPositionMarker = "@IMP_AUTO_POSITION";
constexpr const char* kTransposeMarker = "@IMP_SET_TRANSPOSE";

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Writes into a 64-byte buffer, so longer output is cut to fit; "%02.0f:%02.0f" with 3 and 7 gives
// "03:07".
std::string format(const char* pattern, double a, double b) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, pattern, a, b);
    return buffer;
}

// Null when the key is absent, so callers test it before reading.
const Value* field(const Value::Dict& dict, std::string_view key) {
    const auto it = dict.find(key);
    return it == dict.end() ? nullptr : &it->second;
}

// Wraps negative numbers as well: -1 gives 11, and 14 gives 2.
int pitchClass(int n) {
    return ((n % 12) + 12) % 12;
}

}  // namespace

// Four entries, one per display mode; incrementDisplayMode cycles through the modes modulo 4.
const std::vector<std::string>& RozazideviViewController::displayModeOptions() {
    static const std::vector<std::string> options = {"Scales", "Scales Auto", "Chord Tones",
                                                     "Chords"};
    return options;
}

// The browser's opener reads the file into pending_ and builds its preview; a failed read answers
// a default, unreadable preview, so the browser cannot offer that song. The lambda holds this, and
// browser_ belongs to this object.
RozazideviViewController::RozazideviViewController(ScreenDependencies deps)
    : MainViewController(deps) {
    const Paths& paths = hub().platform().paths();
    browser_ = std::make_unique<OpenFileViewController>(
        paths.resources / "Rozazidevi", paths.inbox(),
        [this](const std::string& folder, const std::string& name, const std::string& ext) {
            return getSequence(folder, name, ext) ? openSequence() : SongPreview{};
        });
    player_ = std::make_unique<BSequencePlayer>(hub().platform().clock());
    // The songs sound through the one sound configuration of the program.
    audio_ = std::make_shared<AudioManager>(hub().soundEngine());
}

// Playback flags go first, then the display tick hold is released and both handlers are cleared,
// so the player makes no more calls into this object before the audio is flushed.
RozazideviViewController::~RozazideviViewController() {
    playing_ = false;
    holdTick(false);
    player_->setNoteHandler(nullptr);
    player_->setTempoHandler(nullptr);
    audio_->flushAudio();
}

// These names must match the strings processMenuItem compares.
std::map<std::string, std::vector<std::string>> RozazideviViewController::screenMenuItems() const {
    return {{"File", {"Internal MIDI Browser", "Open MIDI File", "Enable/Disable Tracks"}},
            {"Fretboard", {"Chord Fingering"}}};
}

// --- life cycle

void RozazideviViewController::localViewLoad() {
    // The MIDI manager is built here, with the theory resources, key state and a chord recogniser,
    // so it exists before any song is read.
    MainViewController::localViewLoad();
    BMidiManager::Context context = BMidiManager::Context::forPaths(hub().platform().paths());
    context.resources = &hub().theory();
    context.keyState = &hub().keyState();
    context.recogniser =
        std::make_shared<ChordRecogniser>(ChordRecogniser::fromResources(hub().theory()));
    manager_ = std::make_unique<BMidiManager>(std::move(context));
    browser_->load();
    // Defaults before any song: 120 pulses a beat, 480 a measure, and the loop over the whole
    // range, not enabled.
    pulsesPerBeat_ = 120.0;
    pulsesPerMeasure_ = 480.0;
    totalSequenceLength_ = 0;
    loopStartPoint_ = 0;
    loopEndPoint_ = 1;
    loopLower_ = 0.0;
    loopUpper_ = 1.0;
    loopEnabled_ = false;
    hub().setCurrentlySelectedScale(0);
    rebuildPicker();
    updateDisplayMode();
}

void RozazideviViewController::viewWillAppearLocal() {
    MainViewController::viewWillAppearLocal();
    auto& centre = hub().notifications();
    // Ticks reach syncFired, which does nothing unless playing; coming to the front re-reads the
    // inbox so newly handed-over songs appear.
    centre.addObserver(this, kDisplayTimerTickEvent, [this](const Notification&) { syncFired(); });
    centre.addObserver(this, kNotifyEnterForeground, [this](const Notification&) {
        browser_->reloadInbox();
        changed();
    });
    // The inbox is read again on each appearance, then any song the program was started with is
    // opened.
    browser_->reloadInbox();
    updateBeat(0);
    // A song the program was started with.
    if (auto file = DocumentRequests::shared().take()) openMidiFileWithFullPath(*file);
    changed();
}

void RozazideviViewController::viewWillDisappearLocal() {
    // Leaving the screen stops playback, mutes the audio and hides both popovers.
    stop();
    audio_->setVolume(0.0f);
    browserShown_ = trackListShown_ = false;
}

bool RozazideviViewController::processMenuItem(const std::string& name) {
    if (name == "Internal MIDI Browser") {
        showOpenFile();
        return true;
    }
    if (name == "Open MIDI File") {
        pressedOpenFileBrowserButton();
        return true;
    }
    if (name == "Enable/Disable Tracks") {
        showMIDITracks();
        return true;
    }
    // Any other popover pauses the song first.
    if (playing_ && !paused_ && name != "Chord Fingering" && name != "Fretboard Notes") playPause();
    // Items not matched above fall through to the base class, after the pause.
    return MainViewController::processMenuItem(name);
}

void RozazideviViewController::refresh() {
    // Note selection is turned off before the base refresh, then the picker, layouts and display
    // are rebuilt.
    if (board()) board()->setupNoteSelectionMode(false);
    MainViewController::refresh();
    rebuildPicker();
    updateScaleValues();
    updateDisplayMode();
    changed();
}

void RozazideviViewController::redrawShown() {
    // Chord modes redraw the last chord heard, or nothing if none has come yet; scale modes redraw
    // the selected layout.
    if (displayMode_ >= kChordTones) {
        if (!lastKey_.empty()) updateFretboard(lastKey_ + " " + lastExtension_);
    } else {
        showScale();
    }
}

void RozazideviViewController::tuneComplete(ScreenFretboard& view, bool modified) {
    MainViewController::tuneComplete(view, modified);
    // Only this screen's own fretboard being retuned recomputes the layouts.
    if (&view == fretboard()) {
        updateScaleValues();
        redrawShown();
    }
}

void RozazideviViewController::updateAfterCapoMove(int fret) {
    // Negative frets become 0 before the value is narrowed to int8.
    hub().setCapoPosition(static_cast<std::int8_t>(std::max(fret, 0)));
    updateScaleValues();
    redrawShown();
}

// --- song selection

void RozazideviViewController::showOpenFile() {
    // The browser stops playback rather than pausing it, and hides the track list, so at most one
    // popover shows.
    if (playing_) stop();
    trackListShown_ = false;
    browser_->load();
    browserShown_ = true;
    changed();
}

void RozazideviViewController::pressedOpenFileBrowserButton() {
    // The file dialog only pauses playback; QML watches fileDialogRequested, and fileDialogClosed
    // or pickedFile clears it.
    if (playing_ && !paused_) playPause();
    fileDialogRequested_ = true;
    changed();
}

void RozazideviViewController::fileDialogClosed() {
    fileDialogRequested_ = false;
    changed();
}

void RozazideviViewController::showMIDITracks() {
    // The track list opens only when a song is loaded, and it hides the browser.
    if (!sequence_) return;
    browserShown_ = false;
    trackListShown_ = true;
    changed();
}

bool RozazideviViewController::usable(const std::shared_ptr<BSequence>& song) const {
    // A file the reader accepts may still hold nothing to play (a header, tempo events only):
    // that is no song either.
    return song && !song->notes().empty() && song->PPQN() > 0;
}

std::shared_ptr<BSequence> RozazideviViewController::readSong(
    const std::function<std::shared_ptr<BSequence>()>& read) {
    // The previous song's metadata and scale type are cleared before every read. The answer is
    // null both when the reader fails, with no warning, and when the file holds no notes, with
    // one.
    manager_->metadata().clear();
    hub().setScaleType("Major");
    auto song = read();
    if (!usable(song)) {
        if (song) logWarning("Unable to open MIDI file: it holds no notes");
        return nullptr;
    }
    return song;
}

std::shared_ptr<BSequence> RozazideviViewController::getSequence(const std::string& folder,
                                                                 const std::string& name,
                                                                 const std::string& extension) {
    // pending_ takes the result even when it is null, so a failed preview drops the previously
    // pending song.
    if (playing_) stop();
    auto song = readSong([&] { return manager_->processMidiFile(folder, name, extension); });
    pending_ = song;
    return song;
}

SongPreview RozazideviViewController::openSequence() {
    SongPreview p;
    const MidiFile* native = manager_->getNativeSequence();
    // A preview needs both the pending song and the manager's native file; without them it stays
    // unreadable.
    if (!pending_ || !native) return p;
    const Value::Dict info = native->infoDictionary();
    const auto text = [&](const char* key) {
        const Value* v = field(info, key);
        return v && v->string() ? *v->string() : std::string();
    };
    p.readable = true;
    p.title = text("title");
    // The song's own root note is preferred to the file's key signature. A minor song gains "m"
    // unless the text already says "minor": "A" becomes "Am", and "A minor" stays as it is.
    p.key = pending_->rootNote().empty() ? text("key signature") : pending_->rootNote();
    if (pending_->rootScaleType() == "Minor" && !p.key.empty() &&
        p.key.find("minor") == std::string::npos)
        p.key += "m";
    const Value* tempo = field(info, "tempo");
    const double bpm = tempo && tempo->toReal() ? *tempo->toReal() : 120.0;
    // Rounds after adding 0.09: 119.45 becomes 119.54, shown as "120 bpm".
    p.tempo = std::to_string(std::lround(bpm + 0.09)) + " bpm";
    p.timeSignature = text("time signature");
    // Resolution is held at 1 or more, so the division never meets zero.
    const double ppqn = static_cast<double>(std::max<std::int64_t>(native->resolution(), 1));
    // Length in seconds is pulses × 60 / (tempo × resolution), with the tempo trimmed to whole
    // beats less 0.001: 3840 pulses at 120 bpm and 480 ppqn give 230400 / 57599.52, about 4.0,
    // shown as "00:04".
    const double seconds = static_cast<double>(pending_->getSequenceLength()) * 60.0 /
                           ((std::trunc(bpm + 0.01) - 0.001) * ppqn);
    p.length = durationText(seconds);
    const auto& meta = manager_->metadata();
    const auto comments = meta.find("comments");
    // The manager's "comments" entry first, then the file's lyrics.
    p.comments = comments != meta.end() ? comments->second : text("lyrics");
    return p;
}

void RozazideviViewController::showOpenError() {
    // QML shows the alert while alert_ is set, and dismissAlert clears it.
    alert_ = JamAlert{"Error", "Unable to open MIDI file.", "Cancel"};
    changed();
}

void RozazideviViewController::dismissAlert() {
    alert_.reset();
    changed();
}

bool RozazideviViewController::pickedFile(const std::filesystem::path& path) {
    // The dialog request is cleared whatever was picked; any extension other than .mid or .midi,
    // in any case, only refreshes the screen and answers false.
    fileDialogRequested_ = false;
    const std::string ext = lower(path.extension().string());
    if (ext != ".mid" && ext != ".midi") {
        changed();
        return false;
    }
    return openMidiFileWithFullPath(path);
}

// A file that fails to read raises the error alert and leaves the current song in place.
bool RozazideviViewController::openMidiFileWithFullPath(const std::filesystem::path& path) {
    if (playing_) stop();
    const std::string fileName = path.filename().string();
    auto song = readSong([&] { return manager_->processMidiFile(path, path.stem().string()); });
    if (!song) {
        showOpenError();
        return false;
    }
    pending_ = song;
    openSequence();
    std::string folder = path.parent_path().string();
    // The folder always ends in '/': "/music" becomes "/music/".
    if (folder.empty() || folder.back() != '/') folder += '/';
    // The extension loses its dot, and the title is the capitalised stem: "my song.mid" gives "My
    // Song".
    setNewTrack(folder, path.stem().string(), path.extension().string().substr(1),
                capitalised(path.stem().string()), "Local Midi file.", false);
    // Replaces the folder-and-name path that setNewTrack stored with the bare file name, such as
    // "blues.mid".
    currentFileName_ = fileName;
    changed();
    return true;
}

// Non-MIDI files are refused. Others are copied into the Inbox and opened from there; a file
// already in the Inbox is opened in place.
bool RozazideviViewController::importFile(const std::filesystem::path& path) {
    const std::string ext = lower(path.extension().string());
    if (ext != ".mid" && ext != ".midi") return false;
    const std::filesystem::path inbox = hub().platform().paths().inbox();
    std::error_code ec;
    // A failure to create the folder is not checked here; equivalent() then fails too and answers
    // false, so the copy is attempted.
    std::filesystem::create_directories(inbox, ec);
    // A file already in the Inbox is opened where it is.
    if (std::filesystem::equivalent(path.parent_path(), inbox, ec))
        return openMidiFileWithFullPath(path);
    std::filesystem::path target = inbox / path.filename();
    // Takes the first free name: "Blues.mid" exists, so "Blues 2.mid", then "Blues 3.mid".
    for (int n = 2; std::filesystem::exists(target, ec); ++n)
        target =
            inbox / (path.stem().string() + " " + std::to_string(n) + path.extension().string());
    // When the copy fails, the original file is still opened.
    if (!std::filesystem::copy_file(path, target, ec)) {
        logWarning("Could not copy " + path.string() + " into the Inbox: " + ec.message());
        return openMidiFileWithFullPath(path);
    }
    browser_->reloadInbox();
    if (openMidiFileWithFullPath(target)) return true;
    // Nothing usable: the copy would only clutter the list.
    std::filesystem::remove(target, ec);
    browser_->reloadInbox();
    return false;
}

// Closing the browser without opening drops the previewed song.
void RozazideviViewController::cancelOpen() {
    browserShown_ = false;
    pending_.reset();
    changed();
}

void RozazideviViewController::setNewTrack(const std::string& folder, const std::string& name,
                                           const std::string& extension, const std::string& title,
                                           const std::string& comments, bool fromBrowser) {
    if (playing_) stop();
    // A new song resets the transposition to none; without a pending song, the current sequence is
    // set up again with its transposition kept.
    if (pending_) {
        sequence_ = std::move(pending_);
        pending_.reset();
        audio_->setNoteModifier(0);
        texts_.transposition = 0;
    }
    if (!sequence_) return;
    rootKeyIndex_ = -1;
    if (fromBrowser) browserShown_ = false;

    // Each song starts with the loop over the whole range and enabled.
    loopLower_ = 0.0;
    loopUpper_ = 1.0;
    loopEnabled_ = true;
    texts_.titleText = title;
    texts_.commentText = comments;
    currentFileName_ = folder + "/" + name;
    currentTrackName_ = name;
    currentTrackPath_ = folder;
    currentFileExtension_ = extension;
    texts_.nextText = name;

    setupSequence();
    readDataTrack();

    // Scale and key: the song's markers, or an estimate from its notes.
    const std::string scaleType = sequence_->hasRootScaleType() ? sequence_->rootScaleType()
                                  : sequence_->isMinor()        ? "Minor"
                                                                : "Major";
    // Songs with scale markers take their scale type from them, and their root from that type's
    // entry in the song's map; otherwise the manager estimates key and scale from the notes.
    if (!sequence_->scaleNames().empty()) {
        hub().setScaleType(scaleType);
        if (sequence_->rootNote().empty()) {
            const auto it = sequence_->scaleNames().find(scaleType);
            if (it != sequence_->scaleNames().end()) sequence_->setRootNote(it->second);
        }
    } else {
        rootKeyString_ = manager_->determineScaleAndKey(*sequence_);
        sequence_->setRootNote(rootKeyString_);
        hub().setScaleType(sequence_->rootScaleType());
    }
    rebuildPicker();
    if (!sequence_->rootNote().empty()) setRootKey(sequence_->rootNote());

    // A fresh sampler graph for the song.
    audio_->setup();
    audio_->configureForGeneralMidi(kSongSound, *sequence_);
    audio_->enablePercussion(kSongSound, 0, 1.0f);
    audio_->addDefaultVoice(kSongSound, 0, 1.0f);
    audio_->startAudioGraph();
    // Samplers are handed to the player only after the audio graph has started.
    player_->initialiseSamplers(*audio_);

    // songReady_ is set before the counters are reset, so the loop slider and resetCounters see a
    // loaded song.
    songReady_ = true;
    updateScaleValues();
    resetScaleNumberSelection();
    updateDisplayMode();
    resetCounters();
    changed();
}

void RozazideviViewController::setupSequence() {
    // The loop points are recomputed from the current slider fractions against the new length; the
    // handlers are attached, and the clock is left stopped at pulse 0.
    player_->setSequence(sequence_);
    player_->setPPQN(std::max<std::int64_t>(sequence_->PPQN(), 1));
    pulsesPerBeat_ = static_cast<double>(player_->PPQN());
    // A measure is always taken as four beats here, whatever the time signature: PPQN 96 gives
    // 384.
    pulsesPerMeasure_ = 4.0 * pulsesPerBeat_;
    totalSequenceLength_ = sequence_->getSequenceLength();
    // The song ends at the later of its length and the end of its last note.
    songEnd_ = std::max(totalSequenceLength_, sequence_->endOfLastNote());
    updatedLoopSliderValues(loopLower_, loopUpper_);
    player_->setNoteHandler(this);
    player_->setTempoHandler(this);
    player_->setupClock();
    player_->stop();
    lastpulse_ = 0;
    showDuration();
}

void RozazideviViewController::readDataTrack() {
    const MidiFile* native = manager_->getNativeSequence();
    Value::Dict info = native ? native->infoDictionary() : Value::Dict{};
    const auto text = [&](const char* key) {
        const Value* v = field(info, key);
        return v && v->string() ? *v->string() : std::string();
    };
    // When the song's root differs from the file's key signature, the local copy of the file info
    // is corrected before it is read; the file itself is not changed.
    if (!sequence_->rootNote().empty() && text("key signature") != sequence_->rootNote()) {
        info.insert_or_assign("key signature", Value(sequence_->rootNote()));
        if (sequence_->rootScaleType() == "Minor") hub().setScaleType("Minor");
    }
    texts_.keyText = text("key signature");
    player_->setPPQN(std::max<std::int64_t>(sequence_->PPQN(), 1));
    texts_.timeSignatureText = text("time signature");
    auto& meta = manager_->metadata();
    // Lyrics stand in as comments only when the manager has none.
    if (!text("lyrics").empty() && !meta.count("comments")) meta["comments"] = text("lyrics");
    setupTrackInfo(info);
}

void RozazideviViewController::setupTrackInfo(const Value::Dict& info) {
    const auto text = [&](const char* key) {
        const Value* v = field(info, key);
        return v && v->string() ? *v->string() : std::string();
    };
    // The key signature sets the root only while rootKeyIndex_ is still -1, that is, when
    // setNewTrack's call to setRootKey did not succeed.
    if (rootKeyIndex_ == -1 && !text("key signature").empty()) {
        std::string key = text("key signature");
        // "C minor" names the tonic first.
        if (const auto space = key.find(' '); space != std::string::npos) key.resize(space);
        setRootKey(key);
    }
    const Value* tempo = field(info, "tempo");
    double bpm = tempo && tempo->toReal() ? *tempo->toReal() : 120.0;
    // Zero, negative or NaN tempos fall back to 120.
    if (!(bpm > 0.0)) bpm = 120.0;
    // Trimmed to whole beats after adding 0.01: 119.995 becomes 120.
    resetTempo(std::trunc(bpm + 0.01));
    const std::string signature = text("time signature").empty() ? "4/4" : text("time signature");
    texts_.timeSignatureText = signature;
    const auto slash = signature.find('/');
    // "6/8" gives 6 beats of 8; without a slash the whole text is read as the beat count and the
    // note value is 4; a negative count becomes 0, and updateBeat then never wraps beats.
    barBeats_ = std::max<std::int64_t>(0, std::atoll(signature.substr(0, slash).c_str()));
    barDuration_ = slash == std::string::npos
                       ? 4
                       : std::max<std::int64_t>(1, std::atoll(signature.substr(slash + 1).c_str()));
    const std::string title = text("title");
    const std::string file = currentFileName_.substr(currentFileName_.rfind('/') + 1);
    // The file's title replaces the one passed in only when it is at least as long as the file
    // name: against "blues.mid" it needs nine characters or more.
    if (title.size() >= file.size() && !title.empty()) texts_.titleText = title;
}

// Capitalises the first character after each run of whitespace; bytes from 0x80 up are left alone,
// so multibyte characters are not altered.
std::string RozazideviViewController::capitalised(const std::string& text) {
    std::string out = text;
    bool start = true;
    for (char& c : out) {
        const auto u = static_cast<unsigned char>(c);
        if (std::isspace(u)) {
            start = true;
        } else {
            if (start && u < 0x80) c = static_cast<char>(std::toupper(u));
            start = false;
        }
    }
    return out;
}

// Seconds are rounded, and a full 60 carries over: 119.6 gives minutes 1 and round(59.6) = 60, so
// "02:00". NaN and negative values show "00:00".
std::string RozazideviViewController::durationText(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
    double minutes = std::floor(seconds / 60.0);
    double rest = std::round(seconds - 60.0 * minutes);
    if (rest >= 60.0) {
        rest = 0;
        minutes += 1;
    }
    return format("%02.0f:%02.0f", minutes, rest);
}

void RozazideviViewController::showDuration() {
    const double tempo = player_->BPM();
    const double ppqn = static_cast<double>(std::max<std::int64_t>(player_->PPQN(), 1));
    // Uses the player's current tempo, so the length shown follows the speed: 3840 pulses at 60
    // bpm and 480 ppqn give 8 seconds.
    texts_.durationText = durationText(
        tempo > 0 ? static_cast<double>(totalSequenceLength_) * 60.0 / (tempo * ppqn) : 0.0);
}

// --- key and transposition

void RozazideviViewController::setRootKey(const std::string& name) {
    // Names the theory cannot read are ignored. rootKeyIndex_ becomes the song's reference pitch
    // class, from which applyKeyChange measures transposition.
    const auto pc = hub().theory().noteNumberForString(name);
    if (!pc) return;
    audio_->flushAudio();
    rootKeyIndex_ = pitchClass(*pc);
    rootKeyString_ = name;
    hub().setCurrentKey(name);
    const bool minor = sequence_ && sequence_->rootScaleType() == "Minor";
    texts_.keyText = name + (minor ? "m" : "");
    rebuildPicker();
    updateScaleValues();
    // The scale is redrawn only when the layout selection had to change.
    if (resetScaleNumberSelection()) showScale();
    changed();
}

void RozazideviViewController::selectedKeyLabel() {
    if (!sequence_ || sequence_->rootNote().empty()) return;
    rootKeyString_ = sequence_->rootNote();
    hub().setCurrentKey(rootKeyString_);
    setRootKey(rootKeyString_);
    applyKeyChange();
}

void RozazideviViewController::selectedNewKey(const std::string& key) {
    // Unreadable keys are ignored; the label shows the picked key, and applyKeyChange works out
    // the shift from the hub's current key.
    if (!hub().theory().noteNumberForString(key)) return;
    hub().setCurrentKey(key);
    const bool minor = sequence_ && sequence_->rootScaleType() == "Minor";
    texts_.keyText = key + (minor ? "m" : "");
    applyKeyChange();
}

void RozazideviViewController::applyKeyChange() {
    rootKeyString_ = hub().currentKey();
    if (rootKeyIndex_ >= 0) {
        const auto pc = hub().theory().noteNumberForString(rootKeyString_);
        // The shift takes the shorter way, from -6 to 5: a song in E (4) played in C (0) gives
        // pitchClass(2) - 6 = -4, and C played in A (9) gives -3. With no reference key (-1) the
        // pitch stays as it is.
        const int shift = pc ? pitchClass(*pc - static_cast<int>(rootKeyIndex_) + 6) - 6 : 0;
        audio_->setNoteModifier(shift);
        texts_.transposition = shift;
    }
    rebuildPicker();
    updateScaleValues();
    resetScaleNumberSelection();
    showScale();
    audio_->flushAudio();
    changed();
}

// --- the picker

std::vector<std::string> RozazideviViewController::additionalScales() const {
    std::vector<std::string> out;
    if (!sequence_) return out;
    for (const auto& [type, key] : sequence_->scaleNames()) out.push_back(type);
    return out;
}

void RozazideviViewController::rebuildPicker() {
    // Key names are spelled for minor whenever the scale type's name contains "Minor".
    picker_.setKeys(writtenKeyNames(hub().scaleType().find("Minor") != std::string::npos));
    std::vector<std::string> types = hub().settings().advanced()
                                         ? hub().theory().scaleTypeNamesAdvanced()
                                         : hub().theory().scaleTypeNamesBasic();
    // The song's own scale types follow the built-in ones, each added once.
    for (const auto& extra : additionalScales())
        if (std::find(types.begin(), types.end(), extra) == types.end()) types.push_back(extra);
    picker_.setScaleTypes(std::move(types));
    // The picker selects the hub's current key and scale type only when they appear in its new
    // lists.
    const int keyRow = picker_.rowForEntry(hub().currentKey(), ScalePicker::kKey);
    if (keyRow >= 0) picker_.selectRow(keyRow, ScalePicker::kKey);
    const int typeRow = picker_.rowForEntry(hub().scaleType(), ScalePicker::kScaleType);
    if (typeRow >= 0) picker_.selectRow(typeRow, ScalePicker::kScaleType);
}

void RozazideviViewController::processSelectRow(int row, int component) {
    if (component == ScalePicker::kKey) {
        // Negative rows and empty lists are ignored; a scale type choice rebuilds the picker,
        // layouts and board.
        if (picker_.keys().empty() || row < 0) return;
        selectedNewKey(picker_.entryForRow(row, component));
        return;
    }
    if (component == ScalePicker::kScaleType) {
        if (picker_.scaleTypes().empty() || row < 0) return;
        const std::string type = picker_.entryForRow(row, component);
        hub().setScaleType(type);
        texts_.scaleText = type;
        rebuildPicker();
        updateScaleValues();
        resetScaleNumberSelection();
        showScale();
        changed();
        return;
    }
    if (component == ScalePicker::kLayout) {
        // Layout rows outside the current number of layouts are ignored.
        if (row < 0 || row >= layoutCount()) return;
        hub().setCurrentlySelectedScale(static_cast<std::int16_t>(row));
        picker_.selectRow(row, component);
        showScale();
        changed();
    }
}

void RozazideviViewController::updateScaleValues() {
    layouts_.clear();
    const auto pc = hub().theory().noteNumberForString(hub().currentKey());
    auto* model = hub().instrumentModel();
    // Without an instrument model or a readable key there are no layouts, so the count is 0.
    if (model && pc) {
        const int capo = std::max(0, static_cast<int>(hub().capoPosition()));
        layouts_ = model->scalesForScaleTypeWithMode(0, pitchClass(*pc), hub().scaleType(), capo,
                                                     model->numberOfStrings());
    }
    picker_.setLayoutCount(layoutCount());
    // A selection beyond the new number of layouts falls back to the first.
    if (hub().currentlySelectedScale() >= layoutCount()) hub().setCurrentlySelectedScale(0);
    picker_.selectRow(hub().currentlySelectedScale(), ScalePicker::kLayout);
    texts_.scaleText = hub().scaleType();
}

bool RozazideviViewController::resetScaleNumberSelection() {
    // Scales mode wants the last layout, which holds every position, and the other modes want the
    // first; the answer says whether the selection moved, so callers redraw only then.
    const int wanted = displayMode_ == kScales ? std::max(0, layoutCount() - 1) : 0;
    if (hub().currentlySelectedScale() == wanted) return false;
    hub().setCurrentlySelectedScale(static_cast<std::int16_t>(wanted));
    picker_.selectRow(wanted, ScalePicker::kLayout);
    return true;
}

void RozazideviViewController::showScale() {
    if (!board() || displayMode_ >= kChordTones) return;
    const int selected = hub().currentlySelectedScale();
    // An out-of-range selection, as with no layouts, clears the board.
    if (selected < 0 || selected >= layoutCount()) {
        board()->clearNotes();
        return;
    }
    board()->showScalePositions(layouts_[static_cast<std::size_t>(selected)]);
}

void RozazideviViewController::rewindScaleButtonPushed() {
    if (layoutCount() == 0) return;
    int next = hub().currentlySelectedScale() - 1;
    // Stepping back from the first layout wraps to the last, and the next method wraps forward
    // from the last to the first.
    if (next < 0) next = layoutCount() - 1;
    hub().setCurrentlySelectedScale(static_cast<std::int16_t>(next));
    picker_.selectRow(next, ScalePicker::kLayout);
    showScale();
    changed();
}

void RozazideviViewController::advanceScaleButtonPushed() {
    if (layoutCount() == 0) return;
    int next = hub().currentlySelectedScale() + 1;
    if (next >= layoutCount()) next = 0;
    hub().setCurrentlySelectedScale(static_cast<std::int16_t>(next));
    picker_.selectRow(next, ScalePicker::kLayout);
    showScale();
    changed();
}

// --- display modes

void RozazideviViewController::modeSelected(int mode) {
    // Modes outside the four are ignored; the auto and chord flags follow from the mode chosen.
    if (mode < kScales || mode > kChords) return;
    displayMode_ = mode;
    scaleAutoLoop_ = mode == kScalesAuto;
    showChords_ = mode == kChords;
    if (board()) board()->clearFretboardButtonLabels(true);
    updateDisplayMode();
}

void RozazideviViewController::incrementDisplayMode() {
    // Cycles Scales, Scales Auto, Chord Tones, Chords, then back.
    modeSelected((displayMode_ + 1) % 4);
}

void RozazideviViewController::chordButtonPushed() {
    // Toggles between Chords and Scales; from Chord Tones, where the flag is false, one press goes
    // to Chords.
    showChords_ = !showChords_;
    modeSelected(showChords_ ? kChords : kScales);
}

void RozazideviViewController::scaleAutoLoopButtonPushed() {
    scaleAutoLoop_ = !scaleAutoLoop_;
    modeSelected(scaleAutoLoop_ ? kScalesAuto : kScales);
}

void RozazideviViewController::updateDisplayMode() {
    texts_.displayMode = displayMode_;
    if (displayMode_ >= kChordTones) {
        // With no chord heard yet, chord modes show an empty board.
        if (lastKey_.empty()) {
            clearChordDisplay();
        } else {
            updateFretboard(lastKey_ + " " + lastExtension_);
        }
    } else {
        rebuildPicker();
        resetScaleNumberSelection();
        showScale();
    }
    changed();
}

void RozazideviViewController::clearChordDisplay() {
    // Bumping the request number makes any chord search still running discard its result.
    ++chordRequest_;
    chords_.clear();
    if (board()) board()->clearNotes();
}

void RozazideviViewController::updateFretboard(const std::string& chordText) {
    if (displayMode_ < kChordTones) return;
    auto parsed = determineNoteAndchordType(chordText, hub().theory());
    // Markers name chord types by their abbreviations ("m7", "maj7"); the search takes names.
    if (parsed)
        if (auto name = hub().theory().resolveChordTypeName(parsed->chordType))
            parsed->chordType = *name;
    auto* model = hub().instrumentModel();
    if (!parsed || !model) {
        clearChordDisplay();
        return;
    }
    ++chordDisplayUpdates_;
    // Each search gets a new number; its result is shown only if no later request has been made
    // and the controller's lifetime token is still alive.
    const std::uint64_t request = ++chordRequest_;
    const int capo = std::max(0, static_cast<int>(hub().capoPosition()));
    const int strings = model->numberOfStrings();
    // The search may take a while on a large instrument; only the latest request is shown.
    MainQueue& main = hub().queueMain();
    hub().queueChordCalc().async([this, alive = lifetime(), &main, model, parsed, capo, strings,
                                  request] {
        auto result = std::make_shared<InstrumentToolsModel::ChordList>(model->chordsForNoteName(
            parsed->note, parsed->chordType, capo, strings, kChordHighestFret));
        main.post([this, alive, request, result, parsed] {
            if (alive.expired() || request != chordRequest_) return;
            // A search that found nothing shows an empty list, which clears the board.
            showChordDisplay(*result ? **result : std::vector<Chord>{}, parsed->chordType);
        });
    });
}

void RozazideviViewController::showChordDisplay(std::vector<Chord> chords,
                                                const std::string& chordType) {
    // The chords are kept even when the current mode does not show them.
    chords_ = std::move(chords);
    if (!board() || displayMode_ < kChordTones) return;
    if (chords_.empty()) {
        board()->clearNotes();
        return;
    }
    const Chord& first = chords_.front();
    // Chords mode shows the first chord's fingering or its notes, as the setting says; Chord Tones
    // shows the tones of the first chord's key note.
    if (displayMode_ == kChords) {
        if (hub().showChordFingering())
            board()->showFingerPositions(std::optional<Chord>(first));
        else
            board()->showNotePositions(std::optional<Chord>(first));
    } else {
        const auto definition = hub().getChordTypeDefinition(chordType);
        auto* m = hub().instrumentModel();
        const auto tones = m && definition
                               ? m->chordToneForNote(first.keyNote, definition->name(), definition)
                               : nullptr;
        if (tones) board()->showChordTone(*tones);
    }
    changed();
}

// --- tracks

std::vector<std::string> RozazideviViewController::trackNames() const {
    return sequence_ ? sequence_->trackNames() : std::vector<std::string>{};
}

bool RozazideviViewController::trackEnabled(int row) const {
    return sequence_ && sequence_->checkRow(row);
}

void RozazideviViewController::toggleTrack(int row) {
    // Rows outside the track list are ignored; each call flips one track on or off.
    if (!sequence_ || row < 0 || row >= static_cast<int>(sequence_->trackNames().size())) return;
    if (sequence_->checkRow(row))
        sequence_->deselectRow(row);
    else
        sequence_->selectRow(row);
    changed();
}

void RozazideviViewController::okTrackSelection() {
    // Toggles take effect as they are made, so OK and Cancel both only hide the list.
    trackListShown_ = false;
    changed();
}

void RozazideviViewController::cancelTrackSelection() {
    trackListShown_ = false;
    changed();
}

// --- transport

void RozazideviViewController::holdTick(bool hold) {
    // Only a real change reaches the hub, so holds and releases stay paired.
    if (hold == holdingTick_) return;
    holdingTick_ = hold;
    hub().holdDisplayTick(this, hold);
}

void RozazideviViewController::playCurrentTrack() {
    // With no song, Play opens the browser instead.
    if (!hasSong()) {
        showOpenFile();
        return;
    }
    loopEnabled_ = true;
    if (playing_) {
        // Pressing Play while playing pauses or resumes.
        playPause();
        return;
    }
    audio_->flushAudio();
    audio_->setVolume(1.0f);
    playing_ = true;
    paused_ = pausedBySlider_ = false;
    player_->restart();
    lastpulse_ = -1;
    texts_.playHighlighted = true;
    texts_.pauseHighlighted = false;
    rebuildPicker();
    if (resetScaleNumberSelection()) showScale();
    // Playback starts at the loop's start, at the current speed.
    moveClock(loopStartPoint_);
    changeTempoSlider(speed_);
    holdTick(true);
    changed();
}

void RozazideviViewController::playPause() {
    if (!playing_) return;
    if (!paused_) {
        paused_ = true;
        texts_.pauseHighlighted = true;
        player_->pause();
        audio_->setVolume(0.0f);
        audio_->flushAudio();
        holdTick(false);
    } else {
        paused_ = pausedBySlider_ = false;
        audio_->setVolume(1.0f);
        player_->resume();
        texts_.playHighlighted = true;
        texts_.pauseHighlighted = false;
        holdTick(true);
        // Resuming before the loop's start jumps to it.
        if (player_->midiClock().numberOfPulses() < loopStartPoint_) moveClock(loopStartPoint_);
    }
    changed();
}

void RozazideviViewController::pausePlayback() {
    if (playing_) playPause();
}

void RozazideviViewController::stop() {
    const bool was = playing_ || paused_;
    playing_ = paused_ = pausedBySlider_ = false;
    holdTick(false);
    texts_.playHighlighted = texts_.pauseHighlighted = false;
    player_->stop();
    audio_->flushAudio();
    // Counters are reset when something was playing or a song is loaded.
    if (was || songReady_) resetCounters();
    changed();
}

void RozazideviViewController::refreshButtonPushed() {
    resetCounters();
}

void RozazideviViewController::moveClock(std::int64_t pulse) {
    player_->midiClock().setPulses(pulse);
    // Events before the new place were either played or skipped over; a jump back plays them
    // again from the start, and notes already over by then are dropped (handleNoteEvent).
    player_->resetEventCounter();
    lastpulse_ = -1;
}

void RozazideviViewController::seek(std::int64_t pulse) {
    audio_->flushAudio();
    updateBeat(pulse);
    moveClock(pulse);
    changed();
}

void RozazideviViewController::rewindButtonPushed() {
    if (!hasSong()) return;
    // One measure back, but not before the loop: measure 5 at 480 pulses gives 1920, and a loop
    // starting at 2400 gives 2400.
    const auto target =
        static_cast<std::int64_t>(pulsesPerMeasure_ * static_cast<double>(currentMeasure_ - 1));
    seek(std::max(target, loopStartPoint_));
}

void RozazideviViewController::ffButtonPushed() {
    if (!hasSong()) return;
    const auto target =
        static_cast<std::int64_t>(pulsesPerMeasure_ * static_cast<double>(currentMeasure_ + 1));
    // Not past the loop's end: the next tick would end the song at once.
    seek(std::min(target, std::max(loopStartPoint_, loopEndPoint_ - 1)));
}

void RozazideviViewController::repeatButtonPushed() {
    repeat_ = !repeat_;
    texts_.repeatOn = repeat_;
    changed();
}

void RozazideviViewController::updatedLoopSliderValues(double lower, double upper) {
    // Clamped in order, so upper never falls below lower: 0.25 and 0.5 of 7680 pulses give 1920
    // and 3840.
    lower = std::clamp(lower, 0.0, 1.0);
    upper = std::clamp(upper, lower, 1.0);
    const bool endMoved = upper != loopUpper_;
    loopLower_ = lower;
    loopUpper_ = upper;
    const auto length = static_cast<double>(totalSequenceLength_);
    loopStartPoint_ = static_cast<std::int64_t>(lower * length);
    // The whole song plays out its last notes rather than stopping as the last one starts.
    loopEndPoint_ = upper >= 1.0 ? songEnd_ : static_cast<std::int64_t>(upper * length);
    // The counters show the end when the end handle moved, otherwise the start.
    if (songReady_) updateBeat(endMoved ? loopEndPoint_ : loopStartPoint_);
    changed();
}

void RozazideviViewController::rangeSliderTouched() {
    if (playing_ && !paused_) {
        // A pause made by touching the slider is marked as such.
        pausedBySlider_ = true;
        playPause();
    }
}

void RozazideviViewController::rangeSliderTouchCancelled() {
    if (!hasSong()) return;
    // When the touch ends, the clock and counters go back to the loop's start.
    moveClock(loopStartPoint_);
    updateBeat(loopStartPoint_);
    changed();
}

void RozazideviViewController::resetLoopSlider() {
    stop();
    updatedLoopSliderValues(0.0, 1.0);
    if (songReady_) resetCounters();
}

// --- speed

double RozazideviViewController::playerTempo() {
    return player_->BPM();
}

void RozazideviViewController::resetTempo(double tempo) {
    // The native tempo is held just under the given value: 120 gives 119.999, still shown as "120
    // BPM" since 0.01 is added before truncating.
    nativeBPM_ = tempo - 0.001;
    texts_.speedText = "100%";
    player_->setBPM(nativeBPM_);
    texts_.tempoText = std::to_string(static_cast<int>(nativeBPM_ + 0.01)) + " BPM";
    speed_ = 1.0;
    setTempoModifier(1.0);
    showDuration();
}

void RozazideviViewController::setTempoModifier(double modifier) {
    // Nothing happens when the player already runs at exactly this tempo.
    if (player_->BPM() == nativeBPM_ * modifier) return;
    player_->setBPM(nativeBPM_ * modifier);
    texts_.tempoText = std::to_string(static_cast<int>(player_->BPM() + 0.01)) + " BPM";
    // 0.75 shows "75%".
    texts_.speedText = std::to_string(static_cast<int>(modifier * 100.0 + 1e-9)) + "%";
    showDuration();
    changed();
}

void RozazideviViewController::changeTempoSlider(double value) {
    if (!std::isfinite(value)) return;
    value = std::clamp(value, kSpeedMinimum, kSpeedMaximum);
    // Values within 5% of normal snap to it: 1.03 shows "100%".
    if (value > 0.95 && value < 1.05) value = 1.0;
    speed_ = value;
    setTempoModifier(value);
    changed();
}

void RozazideviViewController::autoChangeSpeed() {
    // Toggles between half and normal speed.
    changeTempoSlider(speed_ == 1.0 ? 0.5 : 1.0);
}

// --- clock

void RozazideviViewController::syncFired() {
    if (playing_ && !paused_) majorTick();
}

std::int64_t RozazideviViewController::clockPulse() {
    return player_->midiClock().numberOfPulses();
}

void RozazideviViewController::majorTick() {
    if (!sequence_) return;
    const std::int64_t t = player_->midiClock().update();
    // Ticks that leave the clock on the same pulse do nothing.
    if (t == lastpulse_) return;
    lastpulse_ = t;
    player_->update();
    // The audio update runs on the play-notes queue and holds its own shared pointer to the audio
    // manager.
    hub().queuePlayNotes().async([audio = audio_, t] { audio->update(t); });
    updateBeat(t);
}

void RozazideviViewController::updateBeat(std::int64_t p) {
    p = std::max<std::int64_t>(p, 0);
    const auto pulse = static_cast<double>(p);
    // Beats count from 1 within the bar, and measures from 0: pulse 1000 at 480 a beat is beat 2
    // overall, shown as 3 in 3/4, in measure floor(1000 / 1920) = 0.
    const auto beats = static_cast<std::int64_t>(std::floor(pulse / pulsesPerBeat_));
    const std::int64_t beat = barBeats_ > 0 ? beats % barBeats_ + 1 : beats + 1;
    const auto measure = static_cast<std::int64_t>(std::floor(pulse / pulsesPerMeasure_));
    if (beat != currentBeat_ || measure != currentMeasure_) {
        currentBeat_ = beat;
        currentMeasure_ = measure;
        texts_.measureText = std::to_string(measure);
        texts_.beatText = std::to_string(beat);
        changed();
    }
    const double tempo = player_->BPM();
    const double ppqn = static_cast<double>(std::max<std::int64_t>(player_->PPQN(), 1));
    const double s = tempo > 0 ? pulse * 60.0 / (tempo * ppqn) : 0.0;
    const double minutes = std::floor(s / 60.0);
    const auto seconds = static_cast<std::int64_t>(std::round(s - 60.0 * minutes));
    // Time and progress are refreshed when the whole second changes, and on every call while it
    // reads 0.
    if (currentTimeSeconds_ == 0 || seconds != currentTimeSeconds_) {
        currentTimeSeconds_ = seconds;
        texts_.timeText = durationText(s);
        texts_.progress =
            totalSequenceLength_ > 0
                ? std::clamp(pulse / static_cast<double>(totalSequenceLength_), 0.0, 1.0)
                : 0.0;
        changed();
    }

    // Scales Auto: the next layout every few measures; the last (the whole neck) is left out.
    if (displayMode_ == kScalesAuto && playing_) {
        const int every = hub().settings().measuresPerScaleIncrement();
        // With a step of 4, measures 0, 4, 8 are due; a step of 0 or less makes only measure 0
        // due.
        const bool due = every > 0 ? measure % every == 0 : measure == 0;
        if (due && measure != lastScaleAdvanceMeasure_) {
            lastScaleAdvanceMeasure_ = measure;
            const int last = layoutCount() - 1;
            if (last > 1) {
                // Cycles over every layout but the last: with 5 layouts, 0, 1, 2, 3, 0.
                const int next = (hub().currentlySelectedScale() + 1) % last;
                hub().setCurrentlySelectedScale(static_cast<std::int16_t>(next));
                picker_.selectRow(next, ScalePicker::kLayout);
                showScale();
                changed();
            }
        }
    }

    if (!playing_) return;
    // At the loop's end, repeat restarts from the loop start and otherwise playback stops;
    // reaching the song's end also stops it.
    if (p >= loopEndPoint_) {
        if (repeat_) {
            audio_->flushAudio();
            resetCounters();
        } else {
            stop();
        }
    } else if (p >= songEnd_) {
        stop();
    }
}

void RozazideviViewController::resetCounters() {
    lastChord_.clear();
    lastKey_.clear();
    lastExtension_.clear();
    currentBeat_ = currentMeasure_ = 0;
    lastScaleAdvanceMeasure_ = 0;
    player_->restart();
    lastpulse_ = -1;
    // With a loop starting after 0, counters and clock move to its start; otherwise they read beat
    // 1, measure 1, time 0.
    if (loopLower_ > 0.0) {
        lastScaleAdvanceMeasure_ = static_cast<std::int64_t>(
            std::floor(static_cast<double>(loopStartPoint_) / pulsesPerMeasure_));
        updateBeat(loopStartPoint_);
        moveClock(loopStartPoint_);
    } else {
        currentBeat_ = currentMeasure_ = 1;
        currentTimeSeconds_ = 0;
        updateBeat(0);
        texts_.chordText = lastChord_;
    }
    // A restart while not playing, or while paused, leaves the player paused.
    if (!playing_ || paused_) player_->pause();
    changed();
}

// --- events from the player

void RozazideviViewController::handleNoteEvent(const BMidiNote& note) {
    // Notes on silenced tracks are dropped.
    if (!sequence_ || !sequence_->isTrackAudible(note.track())) return;
    // After a jump the notes before the new place come again; those already over are skipped
    // rather than sounded all at once.
    if (note.endTime() <= player_->midiClock().numberOfPulses()) return;
    audio_->queueNoteForPlay(note);
}

void RozazideviViewController::handleTempoEvent(const BTempoEvent& event) {
    switch (event.type()) {
        case BTempoEvent::kTempoChange:
            // Non-positive tempos are ignored; a new tempo is scaled by the current speed.
            if (!(event.BPM() > 0.0f)) return;
            nativeBPM_ = static_cast<double>(event.BPM());
            player_->setBPM(nativeBPM_ * speed_);
            texts_.tempoText = std::to_string(static_cast<int>(player_->BPM() + 0.01)) + " BPM";
            pulsesPerBeat_ = static_cast<double>(player_->PPQN());
            pulsesPerMeasure_ = 4.0 * pulsesPerBeat_;
            showDuration();
            changed();
            break;
        case BTempoEvent::kResolution:
            if (event.PPNQ() <= 0) return;
            player_->setPPQN(event.PPNQ());
            showDuration();
            break;
        case BTempoEvent::kMetaData:
            handleMetaDataEvent(event);
            break;
        default:
            break;
    }
}

void RozazideviViewController::handleMetaDataEvent(const BTempoEvent& event) {
    const auto& fields = event.metaData();
    if (fields.empty()) return;
    const std::string& marker = fields[0];
    if (marker == kChordMarker) {
        // A chord marker needs at least a type and a root after it; a scale marker needs a type.
        if (fields.size() > 2) handleChordEvent(fields);
    } else if (marker == kScaleMarker) {
        if (fields.size() > 1) handleScaleEvent(fields);
    } else if (marker == kAutoPositionMarker || marker == kTransposeMarker) {
        // Nothing to do on this screen.
    } else {
        logInfo("Unhandled Event" + marker);
    }
}

void RozazideviViewController::handleChordEvent(const std::vector<std::string>& fields) {
    const std::string& type = fields[1];
    std::string root = fields[2];
    const int modifier = audio_->noteModifier();
    // The chord's root follows the current transposition and is spelled for the current key.
    if (modifier != 0) {
        if (const auto pc = hub().theory().noteNumberForString(root))
            root = hub().noteSpeller().realNoteNameForKeyName(pitchClass(*pc + modifier),
                                                              hub().currentKey());
    }
    // A repeat of the last chord changes nothing.
    if (root == lastKey_ && type == lastExtension_) return;
    lastKey_ = root;
    lastExtension_ = type;
    const std::string text = root + " " + type;
    if (text == lastChord_) return;
    lastChord_ = text;
    texts_.chordText = text;
    if (displayMode_ >= kChordTones) updateFretboard(text);
    changed();
}

void RozazideviViewController::handleScaleEvent(const std::vector<std::string>& fields) {
    const std::string& type = fields[1];
    // A marker repeating the current scale type changes nothing.
    if (type == hub().scaleType()) return;
    texts_.scaleText = type;
    hub().setScaleType(type);
    // The marker's key is shown (moved as the song is), but does not move the song itself:
    // only the player's choice of key transposes it.
    const auto& names = sequence_ ? sequence_->scaleNames() : std::map<std::string, std::string>{};
    const auto it = names.find(type);
    if (it != names.end()) {
        if (const auto pc = hub().theory().noteNumberForString(it->second)) {
            const int modifier = audio_->noteModifier();
            const std::string key = modifier == 0
                                        ? it->second
                                        : hub().noteSpeller().realNoteNameForKeyName(
                                              pitchClass(*pc + modifier), hub().currentKey());
            hub().setCurrentKey(key);
            const bool minor = type.find("Minor") != std::string::npos;
            texts_.keyText = key + (minor ? "m" : "");
        }
    }
    rebuildPicker();
    updateScaleValues();
    // The board is redrawn when the layout selection moved, or whenever a scale mode is showing.
    if (resetScaleNumberSelection() || displayMode_ < kChordTones) showScale();
    changed();
}

// --- state

JamScreenState RozazideviViewController::jamState() const {
    JamScreenState s = texts_;
    s.speed = speed_;
    s.loopLower = loopLower_;
    s.loopUpper = loopUpper_;
    // The loop shows as enabled only while a song is loaded.
    s.loopEnabled = loopEnabled_ && songReady_;
    s.repeatOn = repeat_;
    s.displayMode = displayMode_;
    return s;
}

}  // namespace doveded
