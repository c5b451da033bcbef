/*
 * The Chords screen's presenter: it keeps a picker of keys, chord types and fingerings in step
 * with the hub's current key and type, looks up fingerings off the main thread, and strums and
 * draws the chosen one on the shared fretboard. Choosing a key or type posts UpdateChordValues.
 * updateChordValues starts a search on the chord queue, and its result comes back on the main
 * queue into applyChordValues. That call builds the diagrams, puts the fingering wheel back on row
 * 0 and, when the view is rendered and the detective is off, plays that fingering. The detective
 * collects notes from MIDI, tapped keys or fretted strings, marks the bass with kMarker and asks a
 * cached recogniser for a name; turning it off moves the wheels to the chord it last named.
 */
#include "screens/chords/chords_view_controller.h"

#include <algorithm>
#include <any>

#include "platform/notification_names.h"
#include "store/doveded_shared_data.h"
#include "theory/chord_recogniser.h"
#include "theory/chord_recognition_texts.h"
#include "theory/key_theory.h"
#include "theory/spelling.h"
#include "ui/root_controller.h"

namespace doveded {

namespace {

// Added to one note before recognition and removed afterwards (subtracted, or stripped with %
// kMarker), so it must stay far above any real note value.
constexpr int kMarker = 10000;  // the root of a keyboard chord, for the recogniser

// Copies the chord's notes into the plain int list the play and current-chord calls take.
std::vector<int> fretsOf(const Chord& chord) {
    const auto notes = chord.notes();
    return {notes.begin(), notes.end()};
}

// Keeps the result in 0..11 for negative notes too: -1 gives (-1 + 120) % 12 = 11, and 13 gives 1.
// The +120 covers notes down to -120.
int pitchClass(int note) {
    return ((note % 12) + 120) % 12;
}

// A static empty list, so currentChordArray can return a reference before any search has finished.
const std::vector<Chord>& noChords() {
    static const std::vector<Chord> kNone;
    return kNone;
}

}  // namespace

ChordsViewController::ChordsViewController(ScreenDependencies deps) : MainViewController(deps) {
    keyTheory_ = std::make_unique<KeyTheory>(hub().theory(), hub().keyState());
}

ChordsViewController::~ChordsViewController() {
    *alive_ = false;
}

// A negative capo position from the hub counts as no capo.
int ChordsViewController::capo() {
    return std::max(0, static_cast<int>(hub().capoPosition()));
}

// --- hooks

void ChordsViewController::localViewLoad() {
    // The base load runs first; the picker lists are filled after it.
    MainViewController::localViewLoad();
    rebuildPickerLists();
}

void ChordsViewController::viewWillAppearLocal() {
    // Stays false until updateTransposerStatus runs, so togglechordTransposerAndToneButton does
    // nothing until then.
    transposerEnabled_ = false;
    MainViewController::viewWillAppearLocal();
    board().setupNoteSelectionMode(false);
    // A chord named before the screen went away is forgotten, so setupChordDetection does not move
    // the wheels to it.
    detectedKey_.clear();
    detectedType_.clear();
    setupChordDetection();
    // Each appearance starts on the first fingering, both on the wheel and in the hub.
    picker_.selectRow(0, ChordPicker::kFingering);
    hub().setCurrentlySelectedChord(0);
    changed();
}

void ChordsViewController::refresh() {
    board().setupNoteSelectionMode(false);
    board().setInstrument(hub().currentInstrument());
    MainViewController::refresh();
    rebuildPickerLists();
    // The model's string modifiers are loaded into the hub as the alternate tuning on each
    // refresh.
    if (auto* model = hub().instrumentModel())
        hub().setAlternateTuning(model->loadStringNoteModifiers());
    updateTransposerStatus();
    detectorText_.clear();
    chordNoteText_.clear();
    resetSelectedNotes();
    // applyDisplayMode must run before showKeyNotes, which reads the clear mode it sets.
    applyDisplayMode();
    showKeyNotes();
    // Last, so the new search sees the instrument, tuning and display mode set above.
    updateChordValues();
    changed();
}

void ChordsViewController::instrumentSelected(const std::string& name, int slot) {
    // The detective's state is read before the base call.
    const bool detective = chordDetectorOn();
    MainViewController::instrumentSelected(name, slot);
    if (detective) {
        // A chord named on the old instrument is not carried over.
        detectedKey_.clear();
        detectedType_.clear();
        setupChordDetection();
    }
}

void ChordsViewController::rebuildPickerLists() {
    // The roots written for the chord's quality (D♯ major is E♭, D♭ minor C♯).
    picker_.setKeys(writtenKeyNames(hub().chordType().find("Minor") != std::string::npos));
    auto types = hub().settings().advanced() ? hub().theory().allChordTypes()
                                             : hub().theory().allChordTypesBasic();
    // Sorted by string order, so rows follow the names whether the basic or the full list is used.
    std::sort(types.begin(), types.end());
    picker_.setChordTypes(std::move(types));
    selectPickerKey(hub().currentKey());
    const int typeRow = picker_.rowForChordType(hub().chordType());
    // A type missing from the list (-1) leaves the type wheel where it was.
    if (typeRow >= 0) picker_.selectRow(typeRow, ChordPicker::kChordType);
}

// --- chord values

void ChordsViewController::updateChordValues() {
    auto* model = hub().instrumentModel();
    // Bumped even with no model, so any search still running is dropped when it returns.
    const unsigned generation = ++generation_;
    if (!model) {
        // With no instrument model, an empty list is applied at once and no search is queued.
        applyChordValues(std::make_shared<const std::vector<Chord>>());
        return;
    }
    searching_ = true;
    const std::string key = hub().currentKey();
    const std::string type = hub().chordType();
    const int capoFret = capo();
    // The offset search is used only when the transposer is on and a capo sits above fret 0.
    const bool transposed = hub().chordTransposerOptionSelected() && capoFret > 0;
    const int strings = model->numberOfStrings();
    MainQueue& main = hub().queueMain();
    // The task holds only a weak reference; once this object and its alive_ are destroyed the
    // posted reply does nothing.
    std::weak_ptr<bool> alive = alive_;
    // Key, type, capo and string count are copied now, so later changes on the main thread do not
    // affect this search.
    hub().queueChordCalc().async([=, this, &main] {
        auto found = transposed
                         ? std::make_shared<const std::vector<Chord>>(
                               model->chordsForNoteNameWithOffset(key, type, capoFret, strings))
                         : model->chordsForNoteName(key, type, capoFret, strings);
        main.post([this, alive, generation, found] {
            // Drops a reply from a presenter that is gone or from a search overtaken by a later
            // one: if generation 4 is still running when generation 5 starts, 4's result is
            // ignored.
            if (alive.expired() || generation != generation_) return;
            // The board belongs to another screen now; coming back searches again.
            if (!inFront()) {
                searching_ = false;
                return;
            }
            applyChordValues(found);
        });
    });
    // Reports searching_ = true to the screen before the result arrives.
    changed();
}

void ChordsViewController::applyChordValues(std::shared_ptr<const std::vector<Chord>> chords) {
    searching_ = false;
    chords_ = std::move(chords);
    hub().setCurrentlySelectedChord(0);
    diagrams_.clear();
    // The open note of each string, which every diagram needs to place its notes.
    std::vector<int> open;
    for (int s = 0; s < board().numberOfStrings(); ++s)
        open.push_back(board().openNoteForString(s));
    // With the transposer on, each diagram's root is raised by the capo: keyNote 7 with capo 2
    // gives pitch class 9.
    const int offset = hub().chordTransposerOptionSelected() ? capo() : 0;
    const bool left = hub().leftHandedNess();
    const bool flip = hub().flipGuitar();
    for (std::size_t i = 0; i < chords_->size(); ++i) {
        const Chord& c = (*chords_)[i];
        diagrams_.push_back(ChordDiagram::forFingering(
            c, static_cast<int>(i), pitchClass(c.keyNote + offset), open, left, flip));
    }
    picker_.setFingeringCount(static_cast<int>(diagrams_.size()));
    picker_.selectRow(0, ChordPicker::kFingering);
    // Puts the key wheel back on the hub's key if the two have drifted apart.
    if (picker_.keyForRow(picker_.selectedRow(ChordPicker::kKey)) != hub().currentKey())
        selectPickerKey(hub().currentKey());
    applyDisplayMode();
    board().clearNotes();
    showKeyNotes();
    setChordNoteText();
    hub().notifications().post(kCompletedUpdatedChordValues);
    // Strums the first fingering only when the view is fully rendered and the detective is off, so
    // notes being tapped are not replaced.
    if (viewFullyRendered() && !chordDetectorOn()) playCurrentChordValues();
    changed();
}

const std::vector<Chord>& ChordsViewController::currentChordArray() const {
    return chords_ ? *chords_ : noChords();
}

std::optional<Chord> ChordsViewController::chordValueArrayForRow(int row) const {
    const auto& list = currentChordArray();
    if (list.empty()) return std::nullopt;
    // An out-of-range row falls back to the first fingering: with 5 fingerings, row -1 or row 12
    // gives entry 0.
    if (row < 0 || row >= static_cast<int>(list.size())) return list.front();
    return list[static_cast<std::size_t>(row)];
}

const ChordDiagram* ChordsViewController::pickerChordView(int row) const {
    // nullptr for any row outside the diagrams built by the last applyChordValues.
    if (row < 0 || row >= static_cast<int>(diagrams_.size())) return nullptr;
    return &diagrams_[static_cast<std::size_t>(row)];
}

// --- the picker

void ChordsViewController::selectPickerKey(const std::string& key) {
    const int row = picker_.rowForKey(key);
    // A key missing from the wheel leaves the key row unchanged.
    if (row >= 0) picker_.selectRow(row, ChordPicker::kKey);
}

void ChordsViewController::processSelectRow(int row, int component) {
    if (component == ChordPicker::kKey || component == ChordPicker::kChordType) {
        const int count = static_cast<int>(
            component == ChordPicker::kKey ? picker_.keys().size() : picker_.chordTypes().size());
        // A click on an empty wheel or a negative row changes nothing.
        if (count == 0 || row < 0) return;
        if (component == ChordPicker::kKey)
            hub().setCurrentKey(picker_.keyForRow(row));
        else
            hub().setChordType(picker_.chordTypeForRow(row));
        // Switching between minor and other types can change how roots are written, so the lists
        // are rebuilt when the spellings no longer match.
        if (picker_.keys() != writtenKeyNames(hub().chordType().find("Minor") != std::string::npos))
            rebuildPickerLists();
        picker_.selectRow(ChordPicker::recentre(row, count), component);
        // Posts the update rather than searching here; the search itself starts in
        // updateChordValues.
        initiateUpdate();
    } else if (component == ChordPicker::kFingering) {
        // The row is stored even when out of range, but only a row with a fingering posts
        // ChordSelected.
        hub().setCurrentlySelectedChord(static_cast<std::int16_t>(row));
        picker_.selectRow(row, component);
        if (row >= 0 && row < static_cast<int>(currentChordArray().size())) notifyOfUpdate();
    }
    changed();
}

void ChordsViewController::playSelection(int row, int component) {
    if (component != ChordPicker::kFingering) return;
    const int count = static_cast<int>(currentChordArray().size());
    if (count == 0) return;
    // Wraps any row into 0..count-1: with 5 fingerings, row -1 gives (99 % 5 + 5) % 5 = 4 and row
    // 5 gives 0.
    const int wrapped = ((row + 20 * count) % count + count) % count;
    picker_.selectRow(wrapped, component);
    hub().setCurrentlySelectedChord(static_cast<std::int16_t>(wrapped));
    notifyOfUpdate();
    changed();
}

void ChordsViewController::reselectRow() {
    const int row = picker_.selectedRow(ChordPicker::kFingering);
    // Only a selected row that has a fingering is played again.
    if (row >= 0 && row < static_cast<int>(currentChordArray().size())) playSelection(row, 2);
}

void ChordsViewController::initiateUpdate() {
    hub().notifications().post(kUpdateChordValues);
}

void ChordsViewController::notifyOfUpdate() {
    hub().notifications().post(kChordSelected,
                               std::any(chordValueArrayForRow(hub().currentlySelectedChord())));
}

// --- buttons

void ChordsViewController::upButtonPushed() {
    // Up and down step one row; playSelection wraps past either end.
    playSelection(picker_.selectedRow(ChordPicker::kFingering) - 1, ChordPicker::kFingering);
}

void ChordsViewController::downButtonPushed() {
    playSelection(picker_.selectedRow(ChordPicker::kFingering) + 1, ChordPicker::kFingering);
}

void ChordsViewController::homeButtonPushed() {
    playSelection(0, ChordPicker::kFingering);
}

void ChordsViewController::chooseChordType(const std::string& type) {
    const int row = picker_.rowForChordType(type);
    // A type missing from the wheel (such as one outside the basic list) is ignored.
    if (row < 0) return;
    processSelectRow(row, ChordPicker::kChordType);
    // The key wheel stays on the current key.
    selectPickerKey(hub().currentKey());
    changed();
}

void ChordsViewController::majorButtonPushed() {
    chooseChordType("Major");
}

void ChordsViewController::minorButtonPushed() {
    chooseChordType("Minor");
}

void ChordsViewController::playChordButtonPushed() {
    // With the detective on, the button sounds the tapped notes instead of a found fingering.
    if (chordDetectorOn()) {
        playNotes(selectedNotes(), false, board(), 0);
        return;
    }
    playCurrentChordValues();
}

// --- chords

void ChordsViewController::playCurrentChordValues() {
    // Goes through newChordSelected, so playing also redraws the fingering and names it.
    newChordSelected(chordValueArrayForRow(hub().currentlySelectedChord()));
}

void ChordsViewController::newChordSelected(const Notification& note) {
    // The notification may carry an optional<Chord> or a plain Chord; anything else counts as no
    // fingering.
    if (const auto* chord = std::any_cast<std::optional<Chord>>(&note.object))
        newChordSelected(*chord);
    else if (const auto* plain = std::any_cast<Chord>(&note.object))
        newChordSelected(std::optional(*plain));
    else
        newChordSelected(std::optional<Chord>{});
}

void ChordsViewController::newChordSelected(const std::optional<Chord>& fingering) {
    // The key and type are shown at once; with no fingering this is the only change made.
    setChordDetectorText(hub().currentKey() + " " + hub().chordType() + " ");
    if (!fingering) {
        changed();
        return;
    }
    const auto frets = fretsOf(*fingering);
    playChordWithoutFretUpdate(frets, false, board(), kStrumMilliseconds);
    // Stores the frets so setupChordDetection can draw them again when the detective turns off.
    setCurrentChord(frets);
    showFingering(*fingering);
    board().resetOrigin();
    updateChordDetectorText();
    changed();
}

void ChordsViewController::showFingering(const Chord& chord) {
    // Chord tones are drawn only when the option is on and the model returns tones for this chord;
    // otherwise the fingering is drawn as fingers or as notes.
    if (hub().chordToneOptionSelected()) {
        auto* model = hub().instrumentModel();
        const auto& def = chord.chordDefinition();
        const auto tones =
            model && def ? model->chordToneForNote(chord.keyNote, def->name(), def) : nullptr;
        if (tones) {
            board().showChordTone(*tones);
            return;
        }
    }
    if (hub().showChordFingering())
        board().showFingerPositions(std::optional(chord));
    else
        board().showNotePositions(std::optional(chord));
}

void ChordsViewController::applyDisplayMode() {
    // The detective, chord tones and transposer-with-capo all force mode 3.
    if (chordDetectorOn() || hub().chordToneOptionSelected() ||
        (hub().chordTransposerOptionSelected() && capo() > 0)) {
        board().setClearFretboardMode(3);
        return;
    }
    const int mode = hub().showNotesMode();
    // Otherwise the notes mode is shifted up by one: 0 gives 1, 2 gives 3, and any value above 2
    // gives 0.
    board().setClearFretboardMode(mode > 2 ? 0 : mode + 1);
}

void ChordsViewController::showKeyNotes() {
    // Key notes are drawn only in clear modes 2 and 3.
    if (board().clearFretboardMode() < 2) return;
    if (const auto definition = hub().getChordTypeDefArray(hub().chordType()))
        board().showButtonsScaleDef(hub().currentKey(), *definition);
}

void ChordsViewController::toggleNoteDetectionMode() {
    setChordDetectorOn(!chordDetectorOn());
    // Notes chosen in one mode are cleared before the board is set up for the other.
    resetSelectedNotes();
    setupChordDetection();
}

void ChordsViewController::setupChordDetection() {
    // Turning on clears the taps, forces mode 3 and lets the fretboard take note taps; the notes
    // button is disabled until the detective is off.
    if (chordDetectorOn()) {
        board().resetSelectedNotes();
        board().setClearFretboardMode(3);
        board().setupNoteSelectionMode(true);
        showKeyNotes();
        detectorText_ = "Chord Detective On";
        chordNoteText_.clear();
        notesButtonEnabled_ = false;
        changed();
        return;
    }
    if (!detectedKey_.empty() && !detectedType_.empty()) {
        // Copied and cleared before the wheels are moved, so the named chord is applied only once.
        const std::string key = detectedKey_, type = detectedType_;
        detectedKey_.clear();
        detectedType_.clear();
        const int keyRow = picker_.rowForKey(key);
        if (keyRow >= 0) processSelectRow(keyRow, ChordPicker::kKey);
        const int typeRow = picker_.rowForChordType(type);
        if (typeRow >= 0) {
            processSelectRow(typeRow, ChordPicker::kChordType);
        } else {
            // A named type that is not on the wheel is set in the hub directly, and a search is
            // posted for it.
            hub().setChordType(type);
            initiateUpdate();
        }
    }
    board().setupNoteSelectionMode(false);
    applyDisplayMode();
    board().clearNotes();
    showKeyNotes();
    notesButtonEnabled_ = true;
    detectorText_ = "Chord Detective Off";
    // Draws the last played fingering again, if there is one.
    if (const auto& frets = currentChord()) board().showNotePositions(*frets);
    changed();
}

const ChordRecogniser& ChordsViewController::recogniser() {
    // The chord types it tests are those the current instrument has strings enough for, and
    // the user's own among them, so a change of string count or of the user's types builds it
    // again.
    const int strings = hub().numberOfStrings();
    const int generation = hub().theory().userTypesGeneration();
    // recogniserGeneration_ starts at -1, and the null check covers the first call as well.
    if (!recogniser_ || recogniserStrings_ != strings || recogniserGeneration_ != generation) {
        recogniser_ =
            std::make_unique<ChordRecogniser>(ChordRecogniser::fromResources(hub().theory()));
        recogniserStrings_ = strings;
        recogniserGeneration_ = generation;
    }
    return *recogniser_;
}

void ChordsViewController::updateChordDetectorText() {
    const auto key = RecognitionKey::current(hub().theory(), hub().keyState());
    std::optional<std::vector<ChordRecord>> records;
    std::vector<int> notes;
    // More than one held MIDI note takes priority over tapped keys and fretted strings.
    if (midiHeldNotes().size() > 1) {
        // Notes held on a MIDI instrument sound where they are played: the lowest is the bass,
        // as for notes chosen on the fretboard.
        notes.assign(midiHeldNotes().begin(), midiHeldNotes().end());
        // The first held note carries the marker for the call only; afterwards notes holds plain
        // values for the text.
        notes.front() += kMarker;
        records = recogniser().chordRecogniser(notes, key);
        notes.front() -= kMarker;
    } else if (!selectedKeys().empty()) {
        // Keys name their chord by pitch class, the lowest class as the root.
        int lowest = 999;
        std::size_t rootIndex = 0;
        for (int k : selectedKeys()) {
            const int pc = pitchClass(k);
            if (pc < lowest) lowest = pc, rootIndex = notes.size();
            notes.push_back(pc);
        }
        notes[rootIndex] += kMarker;
        records = recogniser().chordRecogniser(notes, key);
        for (int& n : notes) n %= kMarker;
    } else {
        const auto& frets = selectedNotes();
        for (int s = 0; s < board().numberOfStrings() && s < static_cast<int>(frets.size()); ++s) {
            const int fret = frets[static_cast<std::size_t>(s)];
            // Muted strings are skipped; a sounding string gives its open note plus the fret.
            if (fret > kNotPlayed) notes.push_back(board().openNoteForString(s) + fret);
        }
        if (!notes.empty()) {
            // The lowest sounding note is the bass, whichever string plays it (a re-entrant
            // ukulele's first string sounds above the second).
            const auto lowest = std::min_element(notes.begin(), notes.end());
            // No marker is added when the lowest note is already first; ukulele notes 67, 60, 64
            // and 69 mark 60 as 10060.
            if (lowest != notes.begin()) *lowest += kMarker;
            records = recogniser().chordRecogniser(notes, key);
            for (int& n : notes) n %= kMarker;
        }
    }
    const bool on = chordDetectorOn();
    const auto detection = doveded::updateChordDetectorText(records, notes, on, *keyTheory_);
    // With the detective on, the named key and type are kept so turning it off can move the wheels
    // to them.
    if (on) {
        detectedKey_ = detection.detectedKey;
        detectedType_ = detection.detectedType;
        // With nothing chosen, the detective message stays instead of an empty name.
        detectorText_ = notes.empty() ? "Chord Detective On" : detection.text;
        chordNoteText_ = detection.noteText;
    } else {
        detectorText_ = detection.text;
        setChordNoteText();
    }
    changed();
}

void ChordsViewController::setChordDetectorText(const std::string& text) {
    detectorText_ = text;
    changed();
}

void ChordsViewController::setChordNoteText() {
    const std::string shape = hub().currentKey();
    const std::string type = hub().chordType();
    std::string key = shape;
    const bool transposed = hub().chordTransposerOptionSelected() && capo() > 0;
    // Naming by sound happens only with the transposer on and a capo above fret 0.
    if (transposed) {
        // Behind the capo the shape sounds higher: the chord is named and spelled as it
        // sounds, under its written name (G♯ major is written A♭), and the shape beside it.
        if (const auto pc = hub().theory().noteNumberForString(shape))
            key = writtenKeyName(tableSpelling(*pc + capo(), hub().currentKeyIsFlat()).name(),
                                 type.find("Minor") != std::string::npos);
    }
    chordNoteText_ = keyTheory_->chordDetailString(key, type);
    // Leaves "Chord Detective Off" in place and does not write over text while the detective is
    // on.
    if (!chordDetectorOn() && detectorText_ != "Chord Detective Off") {
        detectorText_ = key + " " + type;
        // With the transposer on, the text reads "<sounding key> <type>  (<shape> shape)".
        if (transposed) detectorText_ += "  (" + shape + " shape)";
    }
}

void ChordsViewController::updateTransposerStatus() {
    // Sets the flag true each time it runs.
    transposerEnabled_ = true;
    changed();
}

void ChordsViewController::togglechordTransposerAndToneButton() {
    if (!transposerEnabled_) return;
    bool on = false;
    // With no capo the button switches chord tones; with a capo it switches the transposer.
    if (capo() == 0) {
        on = !hub().chordToneOptionSelected();
        hub().setChordToneOptionSelected(on);
    } else {
        on = !hub().chordTransposerOptionSelected();
        hub().setChordTransposerOptionSelected(on);
    }
    updateTransposerStatus();
    applyDisplayMode();
    showKeyNotes();
    setChordNoteText();
    // A new search, since the transposer changes which fingerings are found and how they are
    // named.
    updateChordValues();
}

void ChordsViewController::updateAfterCapoMove(int fret) {
    // A negative fret is stored as 0, and chord tones are turned off whenever the capo moves.
    hub().setCapoPosition(static_cast<std::int8_t>(std::max(fret, 0)));
    hub().setChordToneOptionSelected(false);
    updateTransposerStatus();
    applyDisplayMode();
    updateChordValues();
}

ChordsScreenState ChordsViewController::chordsState() const {
    // hub() is non-const; it is only read here.
    auto& hub = const_cast<ChordsViewController*>(this)->hub();
    ChordsScreenState s;
    s.detectorText = detectorText_;
    s.chordNoteText = chordNoteText_;
    const bool capoOn = hub.capoPosition() > 0;
    // Both the title and the highlight follow whether a capo is on, matching the branch the toggle
    // takes.
    s.transposerTitle = capoOn ? "TRANSPOSER" : "CHORD TONES";
    s.transposerEnabled = transposerEnabled_;
    s.transposerHighlighted =
        capoOn ? hub.chordTransposerOptionSelected() : hub.chordToneOptionSelected();
    s.detectiveHighlighted = chordDetectorOn();
    s.notesButtonEnabled = notesButtonEnabled_;
    s.searching = searching_;
    return s;
}

}  // namespace doveded
