/*
 * Presenter behind the Song Writer screen: it builds the current key's chord buttons through
 * KeyTheory, sounds chords and single notes on the fretboard and audio players, records what is
 * played as a timed song, keeps songs in the managed object context and plays them back on timers.
 * updateScaleNotes fills the short-name and full-name tables that chordButtons, playSongChord and
 * the glow logic read. Recording appends each entry with its offset from recordStart_ less paused
 * time, and playback replays those offsets through schedule, whose timer ids live in activeTimers_
 * under timersMutex_ so cancelTimers can drop them. Posted callbacks check the lifetime() weak
 * pointer before touching the presenter, and most state changes end in changed().
 */
#include "screens/song_writer/song_writer_view_controller.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <sstream>

#include "instrument/instrument_tools_model.h"
#include "metronome/metronome_model.h"
#include "platform/log.h"
#include "screens/song_writer/song_export.h"
#include "sound/doveded_audio_player.h"
#include "store/doveded_shared_data.h"
#include "theory/chord_recognition_texts.h"
#include "theory/key_theory.h"

namespace doveded {

namespace {

// The chord buttons show sevenths for the whole program, whichever screen made them.
bool gSeventhFlag = false;

// Remainder that is never negative: mod(-1, 7) is 6 and mod(8, 7) is 1; a divisor of zero or less
// yields 0 rather than dividing.
int mod(int a, int n) {
    return n <= 0 ? 0 : ((a % n) + n) % n;
}

bool contains(const std::string& text, std::string_view part) {
    return text.find(part) != std::string::npos;
}

// Splits a pattern on single spaces and drops the empty pieces, so "C  G _" gives C, G and _.
std::vector<std::string> splitPattern(const std::string& pattern) {
    std::vector<std::string> names;
    std::istringstream in(pattern);
    std::string name;
    while (std::getline(in, name, ' '))
        if (!name.empty()) names.push_back(name);
    return names;
}

}  // namespace

// wallClock_ gives whole seconds since the epoch; saveSong hands it to dateDescription when naming
// a new song.
SongWriterViewController::SongWriterViewController(ScreenDependencies deps)
    : MainViewController(deps),
      keyTheory_(std::make_unique<KeyTheory>(hub().theory(), hub().keyState())),
      wallClock_([] {
          return static_cast<std::int64_t>(std::chrono::duration_cast<std::chrono::seconds>(
                                               std::chrono::system_clock::now().time_since_epoch())
                                               .count());
      }) {}

SongWriterViewController::~SongWriterViewController() {
    // Drops every pending timer so none fires after destruction; their callbacks also check the
    // lifetime pointer.
    cancelTimers();
}

bool SongWriterViewController::seventhFlag() {
    return gSeventhFlag;
}

double SongWriterViewController::now() const {
    // The platform clock reading that recording offsets and pause spans are measured against; the
    // const_cast is needed because hub() is not const.
    return const_cast<SongWriterViewController*>(this)->hub().platform().clock().now();
}

// Folds the theory's note number into 0–11, so a number of 14 gives 2; a name the theory does not
// know gives nullopt.
std::optional<int> SongWriterViewController::pitchClass(std::string_view name) const {
    const auto n =
        const_cast<SongWriterViewController*>(this)->hub().theory().noteNumberForString(name);
    if (!n) return std::nullopt;
    return mod(*n, 12);
}

// --- hooks

void SongWriterViewController::localViewLoad() {
    MainViewController::localViewLoad();
    // noteCounter_ is an index into hub().noteNamesAll() for the arrow buttons; a negative lookup
    // result becomes 0.
    noteCounter_ = std::max(0, hub().indexForNoteNamed(hub().currentKey()));
    // The song list is read once on load; saving and opening the list read it again.
    readSongData();
}

void SongWriterViewController::viewWillAppearLocal() {
    MainViewController::viewWillAppearLocal();
    // Registers this screen's context with the hub before the QML reads the state.
    hub().setContext(contextName());
    changed();
}

void SongWriterViewController::viewWillDisappearLocal() {
    // Leaving the screen ends playback and recording and drops queued metronome chords, so later
    // ticks do not play them.
    clearState();
    queuedNotes_.clear();
}

void SongWriterViewController::refresh() {
    // Playback and recording stop before the key state is reset, because both read the key and
    // scale that follow.
    stopPlayback();
    if (recording_) stopRecording();
    paused_ = false;
    playbackPosition_ = 0;
    // Must run before the base refresh so the scale it rebuilds is already major or minor.
    applyMajorMinorRule();
    MainViewController::refresh();
    noteCounter_ = std::max(0, hub().indexForNoteNamed(hub().currentKey()));
    updateScaleNotes();
    changed();
}

void SongWriterViewController::applyMajorMinorRule() {
    // This screen works in major and minor only.
    const std::string type = contains(hub().chordType(), "Minor") ? "Minor" : "Major";
    hub().setChordType(type);
    hub().setScaleType(type);
}

bool SongWriterViewController::processMenuItem(const std::string& name) {
    if (name == "Open Song List") {
        openSongList();
        return true;
    }
    if (name == "Save Song") {
        saveSong();
        return true;
    }
    return processMenuItemDefault(name);
}

void SongWriterViewController::instrumentSelected(const std::string& name, int slot) {
    // Slot 1 is the song's own instrument: only a name in the catalogue refits the song's notes
    // and becomes the song's instrument; the base call runs for every slot.
    if (slot == 1 && hub().instrumentCatalogue().contains(name)) {
        updateSongNotesForInstrument(name);
        currentSong_.instrument = name;
    }
    MainViewController::instrumentSelected(name, slot);
    if (fretboard() && slot == 1)
        fretboard()->moveCapo(hub().capoPosition() > 0 ? hub().capoPosition() : -1);
    changed();
}

void SongWriterViewController::selectedNoteOnFretboard(int string, int note) {
    MainViewController::selectedNoteOnFretboard(string, note);
    // Fretboard taps are recorded only while recording and not paused; the string travels with the
    // note.
    if (recording_ && !paused_ && note >= 0) recordNote(note, string);
}

void SongWriterViewController::keyBoardKeyDown(int note) {
    MainViewController::keyBoardKeyDown(note);
    // Keyboard notes have no string and are recorded on string 0.
    if (recording_ && !paused_ && note >= 0) recordNote(note, 0);
}

void SongWriterViewController::metronomeTick(int beatKind) {
    // Ticks of kind 3 play nothing; every other tick takes the oldest queued name, so a pattern
    // queued while the metronome runs plays one entry per tick.
    if (beatKind == 3 || queuedNotes_.empty()) return;
    const std::string name = queuedNotes_.front();
    queuedNotes_.pop_front();
    playNextNote(name);
}

// --- the chords of the key

void SongWriterViewController::updateScaleNotes() {
    const std::string scaleType = hub().scaleType();
    const int key = pitchClass(hub().currentKey()).value_or(0);
    auto full = keyTheory_->nextLogicalChordsOfScale(scaleType, key, key);
    auto sevenths = keyTheory_->nextLogicalChordsOfScale(scaleType, key, key, true);
    alternateNote_.clear();
    alternateNoteOriginal_.clear();
    // The full list has 14 entries when the key has an extra chord; the last one is kept apart as
    // the alternate and removed, leaving 7 primary and 6 alternate entries.
    if (full.size() == 14) {
        alternateNoteOriginal_ = full.back();
        alternateNote_ = shortChordName(alternateNoteOriginal_);
        full.pop_back();
    }
    enabledButtons_ = full;
    pickerScaleNotes_.clear();
    originalNoteDictionary_.clear();
    shortNoteDictionary_.clear();
    // pickerScaleNotes_ keeps one entry per position, blanks included, so indices stay aligned
    // with the buttons; blank names get no dictionary entry.
    for (const auto& f : full) {
        const std::string s = shortChordName(f);
        pickerScaleNotes_.push_back(s);
        if (f.empty()) continue;
        originalNoteDictionary_[s] = f;
        shortNoteDictionary_[f] = s;
    }
    seventhsNoteArray_.clear();
    for (const auto& f : sevenths) {
        const std::string s = shortChordName(f);
        seventhsNoteArray_.push_back(s);
        // emplace keeps any mapping already made from the triad list, so a short name shared by
        // both lists resolves to the triad.
        if (!f.empty()) originalNoteDictionary_.emplace(s, f);
    }
    // The mode count is the number of notes in the key's scale, 7 when the theory returns none; a
    // mode beyond it falls back to 0.
    lastNoteOfScaleIndex_ =
        static_cast<int>(keyTheory_->scaleNotesOfKey(hub().currentKey(), scaleType).size());
    if (lastNoteOfScaleIndex_ <= 0) lastNoteOfScaleIndex_ = 7;
    if (currentMode_ >= lastNoteOfScaleIndex_) currentMode_ = 0;
    updateChordProgressions();
    changed();
}

void SongWriterViewController::updateChordProgressions() {
    patterns_ = keyTheory_->chordPattern(hub().currentKey(), hub().scaleType());
    // Only an empty, unnamed song gets the placeholder name, such as the key, chord type and a
    // trailing dash.
    if (currentSong_.count() == 0 && currentSongName_.empty())
        currentSong_.songName = hub().currentKey() + " " + hub().chordType() + " -";
}

std::vector<ChordButtonState> SongWriterViewController::chordButtons() const {
    // Button titles come from the seventh list or the triad list by the global flag, rotated by
    // the current mode.
    std::vector<ChordButtonState> buttons(kPrimaryButtons + kAlternateButtons);
    const auto& list = gSeventhFlag ? seventhsNoteArray_ : pickerScaleNotes_;
    const int m = currentMode_;
    auto entry = [&](int i) -> std::string {
        return i >= 0 && i < static_cast<int>(list.size()) ? list[static_cast<std::size_t>(i)]
                                                           : std::string();
    };
    // Primary button k shows entry (m + k) mod 7; alternates show entry 7 + (m + k) mod 7 with
    // sevenths, or 7 + (m + k) mod 6 without. With m = 2, primary button 0 shows entry 2 and
    // alternate button 5 without sevenths shows entry 7 + 1 = 8.
    for (int k = 0; k < kPrimaryButtons; ++k)
        buttons[static_cast<std::size_t>(k)].title = entry(mod(m + k, 7));
    for (int k = 0; k < kAlternateButtons; ++k)
        buttons[static_cast<std::size_t>(kPrimaryButtons + k)].title =
            entry(gSeventhFlag ? mod(m + k, 7) + 7 : mod(m + k, 6) + 7);
    auto& self = const_cast<SongWriterViewController&>(*this);
    // Outside advanced settings, in mode 0, the second and fifth alternate buttons are shown
    // blank.
    if (!self.hub().settings().advanced() && m == 0) {
        buttons[kPrimaryButtons + 1].title.clear();
        buttons[kPrimaryButtons + 4].title.clear();
    }
    // The usual next chords glow green, the others amber, the chord just played blue.
    for (auto& b : buttons) {
        if (b.title.empty()) continue;
        const auto it = originalNoteDictionary_.find(b.title);
        const std::string full = it != originalNoteDictionary_.end() ? it->second : b.title;
        // Before any chord is pushed nothing glows; otherwise the glow compares the full chord
        // name against enabledButtons_, which playSongChord replaces with the chords that follow
        // the last root.
        if (lastChordPushed_.empty()) {
            b.glow = ChordGlow::None;
        } else if (b.title == lastChordPushed_) {
            b.glow = ChordGlow::Blue;
        } else {
            const bool next = std::find(enabledButtons_.begin(), enabledButtons_.end(), full) !=
                              enabledButtons_.end();
            b.glow = next ? ChordGlow::Green : ChordGlow::Amber;
        }
    }
    return buttons;
}

// Maps entry index i back to the button that shows it in the current mode: a primary entry goes to
// (i − m) mod 7 and an alternate to 7 + (i − 7 − m) mod 6, written as i − m − 1 because both agree
// mod 6. With m = 2, entry 0 maps to 5 and entry 7 to 11.
int SongWriterViewController::buttonIndexForIndex(int i) const {
    const int m = currentMode_;
    if (i > 6) return mod(i - m - 1, 6) + 7;
    return mod(i - m + 7, 7);
}

void SongWriterViewController::add7thButtonPushed() {
    // The flag is global to the program, so every screen that reads seventhFlag sees the change.
    gSeventhFlag = !gSeventhFlag;
    changed();
}

void SongWriterViewController::playChordButton(const std::string& title) {
    // Chord buttons are ignored during playback and when their title is blank.
    if (playing_ || title.empty()) return;
    lastChordPushed_ = title;
    if (recording_ && !paused_) recordNotes(title);
    playSongChord(title, false);
}

// Parses the chord into root and type, asks the instrument model for its fingerings at the capo (a
// negative capo counts as 0) and takes the first, one fret per string. An unknown instrument, an
// unreadable chord or no fingering gives nullopt.
std::optional<std::vector<int>> SongWriterViewController::fingeringFor(
    const std::string& chord, const std::string& instrument) {
    auto* model = hub().getInstrumentModel(instrument);
    if (!model) return std::nullopt;
    const auto parsed = determineNoteAndchordType(chord, hub().theory());
    if (!parsed) return std::nullopt;
    const int capo = std::max(0, static_cast<int>(hub().capoPosition()));
    const auto list =
        model->chordsForNoteName(parsed->note, parsed->chordType, capo, model->numberOfStrings());
    if (!list || list->empty()) return std::nullopt;
    std::vector<int> frets;
    const Chord& best = list->front();
    for (int s = 0; s < model->numberOfStrings(); ++s) frets.push_back(best.noteAtIndex(s));
    return frets;
}

// Sounds one chord, given by short or full name, and updates the glow state. During playback it
// also moves the strip highlight and advances playbackPosition_, and only then does a chord
// containing "7" set the seventh highlight.
void SongWriterViewController::playSongChord(const std::string& chordName, bool fromPlayback) {
    std::string name = chordName;
    nowPlaying_ = name;
    seventhHighlighted_ = playing_ && contains(name, "7");
    const auto it = originalNoteDictionary_.find(name);
    const std::string full = it != originalNoteDictionary_.end() ? it->second : name;
    if (fromPlayback) lastChordPushed_ = name;
    const auto parsed = determineNoteAndchordType(full, hub().theory());
    const int key = pitchClass(hub().currentKey()).value_or(0);
    // The next logical chords are taken from the parsed root within the current key, which drives
    // the green and amber glow of the buttons.
    if (parsed)
        if (auto root = pitchClass(parsed->note))
            enabledButtons_ = keyTheory_->nextLogicalChordsOfScale(hub().chordType(), key, *root);
    // A chord with no fingering on the instrument plays nothing.
    if (const auto frets = fingeringFor(name, hub().currentInstrument()); frets && fretboard()) {
        // With scales shown during playback, the chord sounds without moving the fretboard's dots
        // and the key's scale is drawn in their place.
        if (showScales_ && playing_) {
            playChordWithoutFretUpdate(*frets, false, *fretboard(), kStrumMilliseconds);
            fretboard()->clearNotes();
            showOrHideNotesForScale(*fretboard());
        } else {
            playChord(*frets, false);
        }
    }
    if (playing_) {
        stripFollow();
        ++playbackPosition_;
    }
    changed();
}

// Sounds one recorded note on its string: the string is clamped to the board, and the fret is the
// note less the string's open note, so note 50 on a string whose open note is 45 lights fret 5.
// The fret button is lit while the note sounds unless the presenter is gone or the fret is
// negative; the note is also sent as MIDI through the piano player.
void SongWriterViewController::playSongNote(int string, int note) {
    nowPlaying_ = keyTheory_->realNoteName(mod(note, 12));
    if (auto* board = fretboard(); board && players()) {
        const auto player = players()->playerFor(
            hub().instrumentCatalogue().effectiveSoundIdentifier(hub().currentInstrument()));
        const int strings = board->numberOfStrings();
        const int s = std::clamp(string, 0, std::max(0, strings - 1));
        const int fret = strings > 0 ? note - board->openNoteForString(s) : 0;
        std::weak_ptr<const int> alive = lifetime();
        player->playNote(NoteToBePlayed(note, s, board, [this, alive, s, fret](bool on) {
            if (alive.expired() || !fretboard() || fret < 0) return;
            fretboard()->setFretButtonState(on ? 1 : 0, s, fret);
        }));
        players()->playerFor("Piano")->playNoteToMidi(note);
    }
    // A single note clears the pushed chord, so no button glows blue after it.
    lastChordPushed_.clear();
    if (playing_) {
        stripFollow();
        ++playbackPosition_;
    }
    changed();
}

// Plays an example pattern. Pending chords and timers are cleared first so two patterns never
// overlap.
void SongWriterViewController::playChordSequence(const std::string& pattern) {
    showSongDetail_ = false;
    if (players())
        if (auto p = players()->playerFor(
                hub().instrumentCatalogue().effectiveSoundIdentifier(hub().currentInstrument())))
            p->clearTimers();
    cancelTimers();
    queuedNotes_.clear();
    const auto names = splitPattern(pattern);
    // With the metronome running, names are queued, at most kQueueCapacity of them, and
    // metronomeTick plays them.
    if (hub().metronomeModel().playing()) {
        for (const auto& n : names)
            if (queuedNotes_.size() < kQueueCapacity) queuedNotes_.push_back(n);
        changed();
        return;
    }
    const double gap = hub().chordSequenceGap();
    // Otherwise entry k plays k gaps after now: with a gap of 500 and four names, at 0, 500, 1000
    // and 1500 milliseconds.
    for (std::size_t k = 0; k < names.size(); ++k)
        schedule(static_cast<double>(k) * gap, [this, name = names[k]] { playNextNote(name); });
    changed();
}

void SongWriterViewController::playNextNote(const std::string& name) {
    // "_" in a pattern is a rest: it sounds nothing but is recorded as a rest while recording.
    if (name == "_") {
        if (recording_ && !paused_) recordTick();
        return;
    }
    lastChordPushed_ = name;
    if (recording_ && !paused_) recordNotes(name);
    playSongChord(name, false);
}

// --- key, major/minor and modes

void SongWriterViewController::keyChange(const std::string& key) {
    // Transposes the song from its own key, or the current key when it has none, to the new key;
    // an unknown key name changes nothing.
    const auto to = pitchClass(key);
    if (!to) return;
    const auto from = pitchClass(currentSong_.key.empty() ? hub().currentKey() : currentSong_.key);
    const int shift = from ? keyShift(*from, *to) : 0;
    currentSong_.key = key;
    changeKeyForCurrentSong(shift);
    noteCounter_ = std::max(0, hub().indexForNoteNamed(key));
    hub().setCurrentKey(key);
    updateScaleNotes();
    changed();
}

void SongWriterViewController::changeKeyForCurrentSong(int shift) {
    const std::string key = currentSong_.key;
    transposeSongEntries(
        currentSong_, shift, [this](std::string_view n) { return pitchClass(n); },
        [this, key](int pc) { return hub().noteSpeller().realNoteNameForKeyName(pc, key); });
    updateSongNotesForInstrument(currentSong_.instrument.empty() ? hub().currentInstrument()
                                                                 : currentSong_.instrument);
}

std::vector<int> SongWriterViewController::openNotes(const std::string& instrument) {
    std::vector<int> notes;
    auto* model = hub().getInstrumentModel(instrument);
    // The piano and unknown instruments have no open strings and give an empty list.
    if (!model || instrument == "Piano") return notes;
    for (int s = 0; s < model->numberOfStrings(); ++s)
        notes.push_back(model->actualStringReferenceNote(s));
    return notes;
}

void SongWriterViewController::updateSongNotesForInstrument(const std::string& instrument) {
    auto* model = hub().getInstrumentModel(instrument);
    // Refits the song's notes to the instrument's open strings; 5-string banjos are flagged for
    // separate handling.
    fitSongNotesToInstrument(currentSong_, openNotes(instrument),
                             model && model->isABanjo5String());
}

void SongWriterViewController::advanceNoteButtonPushed() {
    const auto& names = hub().noteNamesAll();
    if (names.empty()) return;
    // Steps to the next note name and wraps from the last back to the first.
    noteCounter_ = mod(noteCounter_ + 1, static_cast<int>(names.size()));
    hub().setCurrentKey(names[static_cast<std::size_t>(noteCounter_)]);
    updateScaleNotes();
}

void SongWriterViewController::rewindNoteButtonPushed() {
    const auto& names = hub().noteNamesAll();
    if (names.empty()) return;
    noteCounter_ = mod(noteCounter_ - 1, static_cast<int>(names.size()));
    hub().setCurrentKey(names[static_cast<std::size_t>(noteCounter_)]);
    updateScaleNotes();
}

std::string SongWriterViewController::keyLabel() const {
    auto& self = const_cast<SongWriterViewController&>(*this);
    std::string key = self.hub().currentKey();
    // Each byte is uppercased, so "c#" shows as "C#".
    for (auto& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return key;
}

void SongWriterViewController::toggleMajorMinor() {
    // Scale and chord type always switch together, then the chord buttons are rebuilt.
    const std::string type = hub().scaleType() == "Minor" ? "Major" : "Minor";
    hub().setScaleType(type);
    hub().setChordType(type);
    updateScaleNotes();
}

void SongWriterViewController::showModesButtonPushed() {
    modesShown_ = !modesShown_;
    // Hiding the modes returns the buttons to mode 0.
    if (!modesShown_) currentMode_ = 0;
    changed();
}

void SongWriterViewController::incrementMode() {
    if (!modesShown_) return;
    ++currentMode_;
    // Modes wrap within the scale's note count: with 7 notes, mode 6 steps on to 0.
    if (currentMode_ >= lastNoteOfScaleIndex_) currentMode_ = 0;
    changed();
}

void SongWriterViewController::decrementMode() {
    if (!modesShown_) return;
    --currentMode_;
    // Stepping back from mode 0 goes to the last mode, 6 for a 7-note scale.
    if (currentMode_ < 0) currentMode_ = lastNoteOfScaleIndex_ - 1;
    changed();
}

std::string SongWriterViewController::modeText() const {
    if (!modesShown_) return {};
    auto& theory = const_cast<SongWriterViewController*>(this)->hub().theory();
    const auto name = theory.scaleModeNameForScale(
        const_cast<SongWriterViewController*>(this)->hub().scaleType(), currentMode_);
    const auto other = theory.scaleModeNameForScale("Other", currentMode_);
    // Gives the scale's mode name followed by the general mode name in parentheses when both
    // exist, either one alone when only one does, and an empty text when neither does.
    return name.value_or(other.value_or("")) + (other && name ? " (" + *other + ")" : "");
}

// --- recording

void SongWriterViewController::recordButtonPushed() {
    // The record button toggles: a second press ends the recording.
    if (recording_) {
        stopRecording();
        return;
    }
    if (playing_) stopPlayback();
    currentSongName_.clear();
    showSongDetail_ = false;
    recording_ = true;
    paused_ = false;
    pausedTime_ = 0;
    // Locks the instrument while recording so the song's instrument stays the one it was recorded
    // with.
    setControlsEnabled(false);
    recordStart_ = now();
    // The new song takes the current instrument, key, chord type and mode.
    createNewSong();
    message_.clear();
    changed();
}

void SongWriterViewController::createNewSong() {
    currentSong_ = SongUnmanaged{};
    currentSong_.instrument = hub().currentInstrument();
    currentSong_.key = hub().currentKey();
    currentSong_.chordType = hub().chordType();
    currentSong_.mode = currentMode_;
    currentSong_.songName = hub().currentKey() + " " + hub().chordType() + " -";
}

void SongWriterViewController::recordNotes(const std::string& chord) {
    if (!recording_ || paused_) return;
    // Offsets leave out paused time: started at 10, paused for 3 in total and played at 20 gives
    // an offset of 7.
    currentSong_.append(Value(chord), now() - (recordStart_ + pausedTime_));
    changed();
}

void SongWriterViewController::recordNote(int note, int string) {
    if (!recording_ || paused_) return;
    // A note is stored as note + 1000 × string, so note 52 on string 2 is stored as 2052.
    currentSong_.append(Value(static_cast<std::int64_t>(note + 1000 * string)),
                        now() - (recordStart_ + pausedTime_));
    changed();
}

void SongWriterViewController::recordTick() {
    if (!recording_ || paused_) return;
    currentSong_.append(Value(static_cast<std::int64_t>(SongUnmanaged::kRest)),
                        now() - (recordStart_ + pausedTime_));
    changed();
}

void SongWriterViewController::stopRecording() {
    if (paused_ && recording_) pausedTime_ += now() - recordStart_ - pauseStartTime_;
    recording_ = false;
    paused_ = false;
    setControlsEnabled(true);
    pausedTime_ = 0;
    // A recording with entries opens the song detail strip.
    if (currentSong_.count() > 0) showSongDetail_ = true;
    changed();
}

void SongWriterViewController::setControlsEnabled(bool enabled) {
    setInstrumentLocked(!enabled);
    refreshHighlights();
}

// --- saving, naming, loading

void SongWriterViewController::readSongData() {
    // Replaces the cached list with the store's current contents.
    allSongList_ = hub().managedObjectContext().fetchSongs();
    songsRead_ = true;
}

std::vector<std::string> SongWriterViewController::songNameArray() const {
    std::vector<std::string> names;
    for (const auto& s : allSongList_) names.push_back(s.songName);
    // Names are sorted; the song list selection and unique-name checks index into this sorted
    // order.
    std::sort(names.begin(), names.end());
    return names;
}

std::string SongWriterViewController::uniqueSongName(const std::string& name) const {
    return doveded::uniqueSongName(name, songNameArray());
}

std::optional<std::size_t> SongWriterViewController::songIndexByName(
    const std::string& name) const {
    for (std::size_t i = 0; i < allSongList_.size(); ++i)
        if (allSongList_[i].songName == name) return i;
    return std::nullopt;
}

void SongWriterViewController::flashSave() {
    // The save button flashes for 0.2 seconds; postAfter takes seconds.
    saveFlashing_ = true;
    std::weak_ptr<const int> alive = lifetime();
    hub().queueMain().postAfter(0.2, [this, alive] {
        if (alive.expired()) return;
        saveFlashing_ = false;
        changed();
    });
    changed();
}

// Copies the song into a store record, filling an empty key or chord type from the current
// settings.
void SongWriterViewController::defineManagedSong(StoredSong& record) {
    record.songName = currentSong_.songName;
    record.instrument = currentSong_.instrument;
    record.notes = currentSong_.notes;
    record.mode = currentSong_.mode;
    record.intervals = currentSong_.intervals;
    record.key = currentSong_.key.empty() ? hub().currentKey() : currentSong_.key;
    record.chordType = currentSong_.chordType.empty() ? hub().chordType() : currentSong_.chordType;
}

bool SongWriterViewController::writeSong(StoredSong& record) {
    const bool ok = hub().managedObjectContext().saveSong(record);
    if (!ok) logError("The song \"" + record.songName + "\" could not be saved.");
    return ok;
}

// Saves the current song as a new record or over its own record, then selects it in the list.
void SongWriterViewController::saveSong() {
    if (recording_) stopRecording();
    // The store as it is now: the command line or another run may have changed it.
    readSongData();
    // A song whose record has gone meanwhile (deleted by another program, the command line)
    // is stored anew under its name.
    const bool vanished = !currentSongName_.empty() && !songIndexByName(currentSongName_);
    if (vanished) currentSongName_.clear();
    // Nothing is written for an empty song, or for one unchanged since it was last written under
    // its name; the button just flashes.
    if (currentSong_.count() == 0 || (!vanished && !currentSongName_.empty() && lastSongWritten_ &&
                                      currentSong_.isEqual(*lastSongWritten_) &&
                                      currentSong_.notes == lastSongWritten_->notes)) {
        flashSave();
        return;
    }
    // A new record is named from key, chord type, date, entry count and instrument; a vanished
    // song keeps its old name; both are made unique against the stored names.
    if (currentSongName_.empty()) {
        currentSong_.songName =
            uniqueSongName(vanished ? currentSong_.songName
                                    : newSongName(hub().currentKey(), hub().chordType(),
                                                  dateDescription(wallClock_()),
                                                  currentSong_.count(), currentSong_.instrument));
        StoredSong record;
        defineManagedSong(record);
        if (!writeSong(record)) {
            message_ = "The song could not be saved.";
            changed();
            return;
        }
        allSongList_.push_back(std::move(record));
    } else {
        // The name was just found in the fresh list, so the index exists here.
        const auto i = songIndexByName(currentSongName_);
        StoredSong& record = allSongList_[*i];
        // The change is written from a copy, so a failed write leaves the cached record unchanged.
        StoredSong updated = record;
        defineManagedSong(updated);
        if (!writeSong(updated)) {
            message_ = "The song could not be saved.";
            changed();
            return;
        }
        record = std::move(updated);
    }
    lastSongWritten_ = currentSong_;
    afterSave();
}

void SongWriterViewController::afterSave() {
    // Sorting keeps the cache in name order, so list rows and songNameArray share indices.
    std::stable_sort(
        allSongList_.begin(), allSongList_.end(),
        [](const StoredSong& a, const StoredSong& b) { return a.songName < b.songName; });
    currentSongName_ = currentSong_.songName;
    const auto names = songNameArray();
    const auto at = std::find(names.begin(), names.end(), currentSongName_);
    if (at != names.end()) songListSelection_ = static_cast<int>(at - names.begin());
    message_ = "Saved \"" + currentSongName_ + "\".";
    changed();
}

// Does nothing without a current song name or with an empty or unchanged name; the typed name is
// made unique first.
void SongWriterViewController::renameSong(const std::string& typed) {
    if (currentSongName_.empty() || typed.empty() || typed == currentSongName_) return;
    const std::string name = uniqueSongName(typed);
    if (auto i = songIndexByName(currentSongName_)) {
        StoredSong updated = allSongList_[*i];
        updated.songName = name;
        if (!writeSong(updated)) {
            message_ = "The song could not be renamed.";
            changed();
            return;
        }
        allSongList_[*i] = std::move(updated);
    }
    currentSong_.songName = name;
    if (lastSongWritten_) lastSongWritten_->songName = name;
    afterSave();
    // Replaces the "Saved" message that afterSave sets.
    message_ = "Renamed to \"" + name + "\".";
    changed();
}

void SongWriterViewController::clearState() {
    stopPlayback();
    if (recording_) stopRecording();
    paused_ = false;
}

// Opens a stored song by name. An unknown name starts a fresh song and a damaged record leaves the
// current song in place; both return false.
bool SongWriterViewController::selectSongByName(const std::string& name) {
    const auto i = songIndexByName(name);
    if (!i) {
        createNewSong();
        changed();
        return false;
    }
    const StoredSong& record = allSongList_[*i];
    if (const auto problem = songProblem(record)) {
        message_ = "\"" + name + "\" cannot be opened: " + *problem + ".";
        changed();
        return false;
    }
    clearState();
    loadManagedSong(record);
    // A song whose instrument is missing from the catalogue plays on the current instrument, and
    // the message says so.
    if (!hub().instrumentCatalogue().contains(currentSong_.instrument)) {
        message_ = "\"" + name + "\" was written for " + currentSong_.instrument +
                   ", which is not available; it plays on " + hub().currentInstrument() + ".";
        currentSong_.instrument = hub().currentInstrument();
    } else {
        message_.clear();
    }
    if (currentSong_.instrument != hub().currentInstrument())
        MainViewController::instrumentSelected(currentSong_.instrument, 1);
    // The stored mode is clamped to the key's modes; a non-zero mode shows the mode controls.
    currentMode_ = std::clamp(currentSong_.mode, 0, std::max(0, lastNoteOfScaleIndex_ - 1));
    if (currentMode_ > 0) modesShown_ = true;
    lastSongWritten_ = currentSong_;
    showSongDetail_ = true;
    highlightedTile_ = -1;
    stripScroll_ = 0;
    changed();
    return true;
}

void SongWriterViewController::loadManagedSong(const StoredSong& record) {
    currentSong_ = fromStored(record);
    lastSongWritten_ = currentSong_;
    currentSongName_ = record.songName;
}

// Rows are numbered from 1; a damaged record is flagged, while an unknown instrument only adds a
// problem text.
std::vector<SongListRow> SongWriterViewController::songListRows() const {
    auto& self = const_cast<SongWriterViewController&>(*this);
    std::vector<SongListRow> rows;
    int n = 0;
    for (const auto& s : allSongList_) {
        SongListRow row;
        row.name = s.songName;
        row.text = std::to_string(++n) + " - " + s.songName;
        if (const auto problem = songProblem(s)) {
            row.damaged = true;
            row.problem = "damaged: " + *problem;
        } else if (!self.hub().instrumentCatalogue().contains(s.instrument)) {
            row.problem = "unknown instrument \"" + s.instrument + "\"";
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

void SongWriterViewController::deleteSongAtRow(int row) {
    if (row < 0 || row >= static_cast<int>(allSongList_.size())) return;
    // The record is copied before erasing so its name can still be compared afterwards; a record
    // without an id is only removed from the cache.
    const StoredSong record = allSongList_[static_cast<std::size_t>(row)];
    if (record.id && !hub().managedObjectContext().deleteSong(*record.id)) {
        message_ = "The song could not be deleted.";
        changed();
        return;
    }
    allSongList_.erase(allSongList_.begin() + row);
    if (record.songName == currentSongName_) currentSongName_.clear();
    // The selection is kept inside the shortened list, at 0 when the list is empty.
    songListSelection_ =
        std::clamp(songListSelection_, 0, std::max(0, static_cast<int>(allSongList_.size()) - 1));
    changed();
}

void SongWriterViewController::openSongList() {
    // Read again: the command line may have changed the store meanwhile.
    readSongData();
    songListShown_ = true;
    // The current song, when listed, becomes the selection.
    if (auto i = songIndexByName(currentSongName_)) songListSelection_ = static_cast<int>(*i);
    changed();
}

void SongWriterViewController::moveSongListSelection(int step) {
    const int n = static_cast<int>(allSongList_.size());
    if (n == 0) return;
    // The selection wraps at both ends of the list.
    songListSelection_ = mod(songListSelection_ + step, n);
    changed();
}

// --- playback

void SongWriterViewController::playBackButtonPushed() {
    // One button resumes when paused, stops when playing and otherwise starts playback.
    if (paused_) {
        pauseButtonPushed();
        return;
    }
    if (playing_) {
        stopPlayback();
        return;
    }
    if (recording_) stopRecording();
    // Before playing, the song's own instrument is selected when it differs and is available.
    if (!currentSong_.instrument.empty() && currentSong_.instrument != hub().currentInstrument() &&
        hub().instrumentCatalogue().contains(currentSong_.instrument))
        MainViewController::instrumentSelected(currentSong_.instrument, 1);
    playback();
}

// Restores the song's key, major or minor and mode, then schedules every entry from
// playbackPosition_ on by its recorded offset.
void SongWriterViewController::playback() {
    if (playing_) return;
    playing_ = true;
    setControlsEnabled(false);
    if (currentSong_.key.empty()) {
        // A song without a key takes the first word of its name.
        const auto space = currentSong_.songName.find(' ');
        currentSong_.key = currentSong_.songName.substr(0, space);
    }
    const std::string type =
        currentSong_.chordType.empty() ? currentSong_.songName : currentSong_.chordType;
    const bool minor = contains(type, "Minor") || type == "m";
    if ((minor && hub().scaleType() == "Major") || (!minor && hub().scaleType() == "Minor")) {
        hub().setScaleType(minor ? "Minor" : "Major");
        hub().setChordType(minor ? "Minor" : "Major");
    }
    if (pitchClass(currentSong_.key)) {
        hub().setCurrentKey(currentSong_.key);
        noteCounter_ = std::max(0, hub().indexForNoteNamed(currentSong_.key));
    }
    if (currentSong_.mode != currentMode_) currentMode_ = currentSong_.mode;
    updateScaleNotes();

    const int count = static_cast<int>(currentSong_.count());
    if (playbackPosition_ >= count) playbackPosition_ = 0;
    if (showSongDetail_) stripScroll_ = 0;
    // A song of fewer than two entries plays nothing and playback ends after one second.
    if (count < 2) {
        schedule(1000, [this] { endPlayback(); });
        changed();
        return;
    }
    // Intervals are in seconds and delays in milliseconds, counted from the starting entry:
    // intervals 1.0, 1.5 and 3.0 from position 0 give delays 0, 500 and 2000, and the end comes at
    // 3000.
    const double start = currentSong_.intervals[static_cast<std::size_t>(playbackPosition_)] * 1000;
    double last = 0;
    for (int i = playbackPosition_; i < count; ++i) {
        const double delay = currentSong_.intervals[static_cast<std::size_t>(i)] * 1000 - start;
        handleNote(currentSong_.notes[static_cast<std::size_t>(i)], i, delay);
        last = std::max(last, delay);
    }
    schedule(last + 1000, [this] { endPlayback(); });
    changed();
}

void SongWriterViewController::handleNote(const Value& entry, int position, double delay) {
    // Each entry sets playbackPosition_ to its own index before it plays; the playing_ check keeps
    // entries of stopped or paused playback silent.
    auto fire = [this, entry, position] {
        if (!playing_) return;
        playbackPosition_ = position;
        const auto e = songEntry(entry);
        switch (e.kind) {
            case SongEntry::Kind::Chord:
                lastChordPushed_ = e.chord;
                playSongChord(e.chord, true);
                break;
            case SongEntry::Kind::Note:
                playSongNote(e.string, e.note);
                break;
            default:
                // A rest sounds nothing; it still takes its place in the song.
                stripFollow();
                ++playbackPosition_;
                changed();
                break;
        }
    };
    // An entry with no delay plays at once, so the first entry sounds inside playback().
    if (delay <= 0)
        fire();
    else
        schedule(delay, fire);
}

// Runs a task after the given milliseconds on the main queue. The id is shared with the callback
// because it is known only after posting; a callback whose id is no longer in activeTimers_ has
// been cancelled and does nothing.
void SongWriterViewController::schedule(double milliseconds, std::function<void()> task) {
    std::weak_ptr<const int> alive = lifetime();
    auto id = std::make_shared<TimerId>(kNoTimer);
    const TimerId timer =
        hub().queueMain().postAfter(milliseconds / 1000.0, [this, alive, id, task] {
            if (alive.expired()) return;
            {
                std::lock_guard lock(timersMutex_);
                if (activeTimers_.erase(*id) == 0) return;  // cancelled meanwhile
            }
            task();
        });
    *id = timer;
    std::lock_guard lock(timersMutex_);
    activeTimers_.insert(timer);
}

void SongWriterViewController::cancelTimers() {
    std::set<TimerId> timers;
    {
        std::lock_guard lock(timersMutex_);
        // The set is swapped out under the lock and the timers cancelled outside it.
        timers.swap(activeTimers_);
    }
    for (TimerId t : timers) hub().queueMain().cancel(t);
}

std::size_t SongWriterViewController::activeTimerCount() const {
    std::lock_guard lock(timersMutex_);
    return activeTimers_.size();
}

void SongWriterViewController::endPlayback() {
    stopPlayback();
    // Repeat starts again from the first entry, since stopPlayback resets the position.
    if (repeat_) playback();
}

void SongWriterViewController::stopPlayback() {
    // The clean-up below runs each time; the delayed reset of the strip and glow is only posted
    // when something was actually playing or paused.
    const bool was = playing_ || paused_;
    playing_ = false;
    paused_ = false;
    queuedNotes_.clear();
    setControlsEnabled(true);
    playbackPosition_ = 0;
    cancelTimers();
    highlightedTile_ = -1;
    seventhHighlighted_ = false;
    if (!was) return;
    std::weak_ptr<const int> alive = lifetime();
    // Two seconds later the strip and blue glow clear, unless playback has started again.
    hub().queueMain().postAfter(2.0, [this, alive] {
        if (alive.expired() || playing_) return;
        lastChordPushed_.clear();
        stripScroll_ = 0;
        changed();
    });
    changed();
}

void SongWriterViewController::pauseButtonPushed() {
    // During recording, pausing notes when the pause began and resuming adds the pause's length to
    // pausedTime_.
    if (recording_) {
        if (!paused_) {
            paused_ = true;
            pauseStartTime_ = now() - recordStart_;
        } else {
            paused_ = false;
            pausedTime_ += now() - recordStart_ - pauseStartTime_;
        }
    } else if (playing_ && !paused_) {
        paused_ = true;
        cancelTimers();
    } else if (paused_) {
        // On from the first entry not yet played.
        paused_ = false;
        playing_ = false;
        const int position = playbackPosition_;
        playback();
        // The first resumed entry fires at once and advances the position; max keeps it from
        // falling behind where the pause left it.
        playbackPosition_ = std::max(playbackPosition_, position);
    }
    changed();
}

void SongWriterViewController::stopButtonPushed() {
    if (recording_) {
        stopRecording();
    } else if (playing_ || paused_) {
        // Stopping by hand also turns repeat off.
        repeat_ = false;
        stopPlayback();
    }
    paused_ = false;
    changed();
}

void SongWriterViewController::repeatButtonPushed() {
    repeat_ = !repeat_;
    changed();
}

void SongWriterViewController::tileTapped(int index) {
    // Taps are ignored while recording and outside the song's entries.
    if (index < 0 || index >= static_cast<int>(currentSong_.count()) || recording_) return;
    if (playing_) stopPlayback();
    highlightPosition(index);
    playbackPosition_ = index;
    // playing_ is set only for the call so the entry's own check lets it sound, then cleared
    // again.
    playing_ = true;
    handleNote(currentSong_.notes[static_cast<std::size_t>(index)], index, 0);
    playing_ = false;
    playbackPosition_ = 0;
    changed();
}

double SongWriterViewController::highlightPosition(int index) {
    highlightedTile_ = index;
    // The tile's left edge is its index times kTileWidth.
    const double x = index * kTileWidth;
    changed();
    return x;
}

void SongWriterViewController::stripFollow() {
    const double x = highlightPosition(playbackPosition_);
    // Past 500 the strip keeps the tile 200 from its left edge, so x = 600 scrolls to 400; nearer
    // the start it does not scroll.
    if (playing_) stripScroll_ = x > 500 ? x - 200 : 0;
}

void SongWriterViewController::toggleSongDetailView() {
    showSongDetail_ = !showSongDetail_;
    changed();
}

// Builds one strip tile per entry: chords with their fingering, notes with string and fret from
// the instrument's open notes, and rests.
std::vector<SongTile> SongWriterViewController::songTiles() const {
    auto& self = const_cast<SongWriterViewController&>(*this);
    std::vector<SongTile> tiles;
    const std::string instrument =
        currentSong_.instrument.empty() ? self.hub().currentInstrument() : currentSong_.instrument;
    const auto open = self.openNotes(instrument);
    for (std::size_t i = 0; i < currentSong_.count(); ++i) {
        SongTile t;
        t.time = currentSong_.intervals[i];
        t.strings = static_cast<int>(open.size());
        const auto e = songEntry(currentSong_.notes[i]);
        if (e.kind == SongEntry::Kind::Chord) {
            t.kind = SongTile::Kind::Chord;
            t.title = e.chord;
            if (auto f = self.fingeringFor(e.chord, instrument)) t.frets = *f;
        } else if (e.kind == SongEntry::Kind::Note) {
            t.kind = SongTile::Kind::Note;
            t.string = e.string;
            // A string beyond the instrument's strings shows fret 0.
            t.fret = e.string < static_cast<int>(open.size())
                         ? e.note - open[static_cast<std::size_t>(e.string)]
                         : 0;
            t.title = keyTheory_->realNoteName(mod(e.note, 12)) + "-" + std::to_string(e.note);
        } else {
            t.title = "Rest";
        }
        tiles.push_back(std::move(t));
    }
    return tiles;
}

// --- export

std::optional<std::string> SongWriterViewController::exportMidi(const std::string& path) {
    if (recording_) stopRecording();
    if (currentSong_.count() == 0) return std::string("The song has no entries to export.");
    const auto problem = writeSongMidi(hub(), currentSong_, path);
    message_ = problem ? *problem : "Exported to " + path + ".";
    changed();
    return problem;
}

// Same rules as exportMidi, writing a chord sheet instead.
std::optional<std::string> SongWriterViewController::exportChordSheet(const std::string& path) {
    if (recording_) stopRecording();
    if (currentSong_.count() == 0) return std::string("The song has no entries to export.");
    const auto problem = writeSongChordSheet(hub(), currentSong_, path);
    message_ = problem ? *problem : "Exported to " + path + ".";
    changed();
    return problem;
}

}  // namespace doveded
