/*
 * Keeps the interactive state of one fretboard or piano keyboard: a grid of StringButton rows (one
 * per string, frets 0…supportedFrets_), piano key views, the note chosen on each string, string
 * opacities and finger barres. Titles and looks are derived from the shared hub's key, capo,
 * settings and instrument model. Each display pass (chord, scale, chord tone, note finder) runs
 * beginPass, clears the board, reapplies the key display and then marks buttons. Each mark also
 * sets a light on the light-up guitar, and endPass sends the frame. Only the primary view drives
 * that guitar. Every change ends in changed(), and work queued for later checks the view's alive_
 * pointer before it touches the view.
 */
#include "fretboard/fretboard_view.h"

#include <algorithm>
#include <any>
#include <array>
#include <set>

#include "fretlight/fret_light.h"
#include "platform/log.h"
#include "platform/notification_names.h"
#include "store/doveded_shared_data.h"
#include "theory/spelling.h"
#include "ui/main_view_controller.h"

namespace doveded {

namespace {

// The spacing between strings when dragEnded strums the chosen notes.
constexpr double kStrumMilliseconds = 30.0;

// The text without its first character (a UTF-8 code point): "C♯" becomes "♯".
std::string withoutFirstCharacter(const std::string& text) {
    if (text.empty()) return text;
    std::size_t i = 1;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
    return text.substr(i);
}

std::size_t characterCount(const std::string& text) {
    // Counts the bytes that are not continuation bytes, which is the number of code points. "C♯"
    // is four bytes but counts 2.
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

int pitchClass(int note) {
    // note % 12 lies in -11…11, and adding 120 keeps the sum positive for any int. For example, -1
    // gives 119 % 12 = 11.
    return ((note % 12) + 120) % 12;
}

// The root of a chord or scale on the board as written: the current key's own name when the
// root is the key, else the key's flat flag writes it, under its written name (a G♯ major
// chord is written A♭).
SpelledNote writtenRoot(const DovededSharedData& hub, int root, bool minor) {
    const std::string key = hub.currentKey();
    // The current key's own spelling wins when it names the same pitch class as the root.
    if (const auto written = parseSpelledNote(key); written && written->pitchClass() == pitchClass(root))
        return *written;
    const auto name =
        writtenKeyName(tableSpelling(root, hub.currentKeyIsFlat()).name(), minor);
    // Otherwise the table spelling for the key's flat flag goes through writtenKeyName. If that
    // name does not parse, the table spelling itself is used.
    return parseSpelledNote(name).value_or(tableSpelling(root, hub.currentKeyIsFlat()));
}

bool isMinor(const ChordDefinition& definition) {
    // Minor is decided only by "Minor" appearing anywhere in the definition's name.
    return definition.name().find("Minor") != std::string::npos;
}

// Lit keys of the keyboard named as tones of the chord or scale shown, on its written root.
void nameLitKeys(std::vector<PianoKeyView>& keys, const ChordDefinition& definition,
                 const SpelledNote& root) {
    for (auto& k : keys) {
        if (k.look == ButtonLook::Clear) continue;
        // "X" means the definition has no name for that note, so the key keeps its existing label.
        // Clear keys are skipped entirely.
        if (auto name = definition.realNoteNameForNote(k.key.note, root); name != "X")
            k.label = std::move(name);
    }
}

// The definition the key display was made from (the current chord type's or scale type's),
// so that its notes are named by their degrees; nothing when neither has those values.
std::shared_ptr<const ChordDefinition> keyDisplayDefinition(DovededSharedData& hub,
                                                            const std::vector<int>& values) {
    // A chord type matches on either its relative raw form or its note array. A scale matches only
    // on its note array, and without a current scale definition the theory's raw minor intervals
    // are tried.
    if (auto chord = hub.getChordTypeDefinition(hub.chordType());
        chord && (chord->rawChordToRelative() == values || chord->noteArray() == values))
        return chord;
    std::shared_ptr<const ChordDefinition> scale = hub.getScaleDefinition(hub.scaleType());
    if (!scale) scale = hub.theory().minorIntervalsRaw();
    if (scale && scale->noteArray() == values) return scale;
    return nullptr;
}

}  // namespace

FretboardView::FretboardView(DovededSharedData& hub, NotePlayerSource* players, bool secondary)
    : hub_(hub), players_(players), secondary_(secondary) {
    // Filled before setInstrument, which also fills these arrays and reads the hub for the primary
    // or secondary instrument.
    selectedNotes_.fill(kNothingChosen);
    opacity_.fill(1.0);
    setInstrument(secondary_ ? hub_.currentInstrument2() : hub_.currentInstrument());
    // A capo restored from the settings is shown where it is.
    capoVisible_ = capoPosition() > 0;
}

FretboardView::~FretboardView() {
    *alive_ = false;
    // Releases any hold on the display tick that a playing scale took, so the timer is not kept
    // running for a gone view.
    hub_.holdDisplayTick(this, false);
}

InstrumentToolsModel* FretboardView::model() const {
    return hub_.getInstrumentModel(instrument_);
}

int FretboardView::capoPosition() const {
    // A negative stored capo reads as 0.
    return std::max(0, static_cast<int>(secondary_ ? hub_.capoPosition2() : hub_.capoPosition()));
}

int FretboardView::openFret(int string) const {
    const int capo = capoPosition();
    // A banjo's short string begins at its own nut on fret 5.
    if (banjo_ && string == 0 && capo < 5) return 5;
    return capo;
}

int FretboardView::openNoteForString(int string) const {
    if (piano_) {
        // The piano's "strings" are the catalogue's Piano note list, and an index outside that
        // list reads 0.
        const auto notes = hub_.instrumentCatalogue().instrumentStringNotes("Piano");
        return string >= 0 && string < static_cast<int>(notes.size())
                   ? notes[static_cast<std::size_t>(string)]
                   : 0;
    }
    const auto* m = model();
    // Without a model, every open note is 0.
    return m ? m->actualStringReferenceNote(string) : 0;
}

std::string FretboardView::noteName(int string, int fret) const {
    return hub_.noteSpeller().realNoteName(openNoteForString(string) + fret);
}

bool FretboardView::inGrid(int string, int fret) const {
    return string >= 0 && string < static_cast<int>(buttons_.size()) && fret >= 0 &&
           fret < static_cast<int>(buttons_[static_cast<std::size_t>(string)].size());
}

StringButton* FretboardView::at(int string, int fret) {
    if (!inGrid(string, fret)) return nullptr;
    return &buttons_[static_cast<std::size_t>(string)][static_cast<std::size_t>(fret)];
}

const StringButton& FretboardView::button(int string, int fret) const {
    // A shared static placeholder is returned for positions off the grid, so callers may ask for
    // any position without checking.
    static const StringButton kNone{-1, -1, "", ButtonLook::Clear, "", true, std::nullopt};
    if (!inGrid(string, fret)) return kNone;
    return buttons_[static_cast<std::size_t>(string)][static_cast<std::size_t>(fret)];
}

double FretboardView::stringOpacity(int string) const {
    // The check is against kMaxStrings, not strings_. Strings past the instrument's count read the
    // 1.0 that setInstrument fills in.
    if (string < 0 || string >= kMaxStrings) return 0;
    return opacity_[static_cast<std::size_t>(string)];
}

const PianoKeyView* FretboardView::pianoKey(int note) const {
    for (const auto& k : pianoKeys_)
        if (k.key.note == note) return &k;
    return nullptr;
}

FretboardGeometry FretboardView::geometry() const {
    auto& catalogue = hub_.instrumentCatalogue();
    // The secondary board takes the catalogue's second material. The primary board takes its
    // instrument's own material. The geometry is rebuilt on every call.
    const std::string material = secondary_ ? catalogue.currentFretboardMaterial2()
                                            : catalogue.instrumentFretboardMaterial(instrument_);
    FretboardLook look;
    look.leftHanded = hub_.leftHandedNess();
    look.flipped = hub_.flipGuitar();
    look.showFretNumbering = hub_.settings().showFretNumbering();
    return fretboardGeometry(catalogue, model(), instrument_, material, look);
}

std::vector<PianoKeyGeometry> FretboardView::pianoGeometry() const {
    return pianoKeyGeometry(hub_.instrumentCatalogue().instrumentFretElementWidth(instrument_));
}

// --- instrument and modes

void FretboardView::setInstrument(const std::string& name) {
    // The order matters: model() looks up instrument_, and buildGrid and applyDefault read
    // strings_, supportedFrets_ and banjo_, so all of these are set before the grid is built.
    instrument_ = name;
    piano_ = name == "Piano";
    auto& catalogue = hub_.instrumentCatalogue();
    const auto* m = model();
    strings_ = std::clamp(m ? m->numberOfStrings() : catalogue.instrumentNumberOfStrings(name), 0,
                          kMaxStrings);
    supportedFrets_ = std::clamp(catalogue.instrumentSupportedFrets(name), 0, kMaxFret);
    banjo_ = m && m->isABanjo5String();
    selectedNotes_.fill(kNothingChosen);
    opacity_.fill(1.0);
    barres_.clear();
    barresHidden_ = true;
    keyDisplay_.reset();
    shownChord_.reset();
    snapshot_.reset();
    guideFret_.reset();
    originFret_ = originLowFret_ = 0;
    buildGrid();
    // The keyboard is built once and then reused; switching back to the piano only clears its
    // looks, pressed state and colours.
    if (piano_ && pianoKeys_.empty()) buildKeyboard();
    for (auto& k : pianoKeys_) k.look = ButtonLook::Clear, k.down = false, k.colour.reset();
    refreshKeyLabels();
    // Labels and held-note marks are re-derived for the new instrument before listeners hear of
    // the change.
    applyHeldNotes();
    changed();
}

void FretboardView::buildGrid() {
    // One row per string, each with supportedFrets_ + 1 buttons, all starting at their default
    // title and look.
    buttons_.assign(static_cast<std::size_t>(strings_), {});
    for (int s = 0; s < strings_; ++s) {
        auto& row = buttons_[static_cast<std::size_t>(s)];
        for (int f = 0; f <= supportedFrets_; ++f) {
            StringButton b;
            b.string = s;
            b.fret = f;
            applyDefault(b);
            row.push_back(std::move(b));
        }
    }
}

void FretboardView::buildKeyboard() {
    pianoKeys_.clear();
    const auto& names = hub_.noteNames();
    for (const auto& key : doveded::pianoKeys()) {
        PianoKeyView v;
        v.key = key;
        const auto pc = static_cast<std::size_t>(pitchClass(key.note));
        // A pitch class beyond the hub's name list leaves the label empty.
        v.label = pc < names.size() ? names[pc] : std::string();
        pianoKeys_.push_back(std::move(v));
    }
}

void FretboardView::refreshKeyLabels() {
    const bool flat = hub_.currentKeyIsFlat();
    std::array<std::string, 12> names;
    for (int pc = 0; pc < 12; ++pc)
        names[static_cast<std::size_t>(pc)] = hub_.theory().realNoteForKey(pc, flat);
    for (auto& k : pianoKeys_) {
        // The key's spelling by the name lists' rule (F♯ in sharp keys, G♭ in flat ones). A
        // lit key keeps the name the chord or scale shown gave it (E♯ in C♯ major).
        const auto pc = static_cast<std::size_t>(pitchClass(k.key.note));
        const auto written = parseSpelledNote(k.label);
        const bool named = k.look != ButtonLook::Clear && written &&
                           written->pitchClass() == static_cast<int>(pc);
        // A label is replaced only when it is not a lit key's own chord or scale name, and an
        // empty table name never overwrites a label.
        if (!named && !names[pc].empty()) k.label = names[pc];
        // Mode 3 shows every key's label, mode 2 shows lit keys only, and other modes show none.
        k.labelShown = clearMode_ == 3 || (clearMode_ == 2 && k.look != ButtonLook::Clear);
    }
}

void FretboardView::applyDefault(StringButton& b) {
    b.image.clear();
    b.colour.reset();
    // A banjo's short string has no positions below its nut.
    b.hidden = banjo_ && b.string == 0 && b.fret < 5;
    // In blank mode the button is cleared. Otherwise it shows its note name in the default look.
    // Image and colour are always reset.
    if (blankMode()) {
        b.title.clear();
        b.look = ButtonLook::Clear;
    } else {
        b.title = noteName(b.string, b.fret);
        b.look = ButtonLook::Default;
    }
}

void FretboardView::setButtonTitle(StringButton& b, const std::string& title) {
    if (b.title != title) b.title = title;
    // An empty title forces Clear, and a non-empty title lifts Clear to Default. Selected, Root
    // and Alternate looks are kept.
    if (!title.empty() && b.look == ButtonLook::Clear) b.look = ButtonLook::Default;
    if (title.empty()) b.look = ButtonLook::Clear;
}

void FretboardView::setClearFretboardMode(int mode) {
    // The mode is held to 0…3, so 5 becomes 3. Mode 0 hides the extra buttons, 2 shows all notes
    // of the chord or scale, and 3 shows all notes on the board.
    clearMode_ = std::clamp(mode, 0, 3);
    showAllButtons_ = clearMode_ != 0;
    showAllNotesOfChordOrScale_ = clearMode_ == 2;
    showAllNotesOnFretboard_ = clearMode_ == 3;
    updateFretboardButtonDefaults();
}

void FretboardView::updateFretboardButtonDefaults() {
    for (auto& row : buttons_)
        for (auto& b : row)
            if (b.look == ButtonLook::Clear || b.look == ButtonLook::Default) applyDefault(b);
    refreshKeyLabels();
    changed();
}

void FretboardView::updateFretboardButtonText() {
    updateFretboardButtonDefaults();
    // After the defaults are refreshed, the open positions are re-marked as selected.
    setStringsOpen();
}

// --- the light-up guitar

void FretboardView::led(LedAction action, int string, int fret) {
    // The secondary board, or a disabled guitar, never gets lights.
    if (secondary_ || !hub_.fretlightEnabled()) return;
    hub_.fretlight().setLED(action, string, fret);
}

void FretboardView::beginPass() {
    // Starts a fresh frame on the guitar, so the setLED calls of this pass replace the previous
    // picture rather than adding to it.
    if (!secondary_ && hub_.fretlightEnabled()) hub_.fretlight().clearData();
}

void FretboardView::endPass() {
    if (!secondary_ && hub_.fretlightEnabled()) {
        // Sends the frame built since beginPass and turns flashing on. changed() runs even when no
        // guitar is in use.
        hub_.fretlight().sendCurrentSetting();
        hub_.fretlight().setFlashState(true);
    }
    changed();
}

void FretboardView::clearAndSend() {
    if (!secondary_ && hub_.fretlightEnabled()) hub_.fretlight().clearAndSend();
}

void FretboardView::mark(int string, int fret, const std::string& title, ButtonLook look,
                         LedAction action) {
    auto* b = at(string, fret);
    // Positions off the grid are ignored, and their light is not set either.
    if (!b) return;
    b->hidden = false;
    b->title = title;
    b->look = look;
    led(action, string, fret);
}

// --- clearing

void FretboardView::clearFretboardButtonStatus() {
    // Clears every string, then the keys' looks and colours. The note finder's guide fret goes
    // with them.
    for (int s = 0; s < strings_; ++s) clearFretboardButtonStatusForString(s);
    for (auto& k : pianoKeys_) k.look = ButtonLook::Clear, k.colour.reset();
    refreshKeyLabels();
    guideFret_.reset();
    changed();
}

void FretboardView::clearFretboardButtonStatusForString(int string) {
    if (string < 0 || string >= strings_) return;
    opacity_[static_cast<std::size_t>(string)] = 1.0;
    for (auto& b : buttons_[static_cast<std::size_t>(string)]) applyDefault(b);
    // Clearing string 0 also hides the barres, so a full clear always leaves them hidden.
    if (string == 0) barresHidden_ = true;
}

void FretboardView::clearFretboardButtonLabels(bool questionMarks) {
    const bool sharpFlat = hub_.settings().showSharpFlatNotes();
    for (int s = 0; s < strings_; ++s) {
        clearFretboardButtonStatusForString(s);
        for (auto& b : buttons_[static_cast<std::size_t>(s)]) {
            // Hidden buttons keep their title.
            if (b.hidden) continue;
            std::string title = questionMarks ? "?" : "";
            if (sharpFlat) {
                const std::string name = noteName(b.string, b.fret);
                // With sharp and flat names shown, an accidental name keeps only its sign: "C♯"
                // becomes "♯". A natural gets "?" or nothing, depending on questionMarks.
                if (characterCount(name) >= 2) title = withoutFirstCharacter(name);
            }
            b.title = title;
            b.look = title.empty() ? ButtonLook::Clear : ButtonLook::Default;
        }
    }
    changed();
}

void FretboardView::clearFretboardButtonStateToOn() {
    for (int s = 0; s < strings_; ++s) {
        opacity_[static_cast<std::size_t>(s)] = 1.0;
        for (auto& b : buttons_[static_cast<std::size_t>(s)]) {
            b.look = ButtonLook::Clear;
            // Every button is cleared but titles stay. Only the banjo's short string below fret 5
            // remains hidden.
            b.hidden = banjo_ && s == 0 && b.fret < 5;
        }
    }
    changed();
}

void FretboardView::assignStringButtonNotUsedImage(int string) {
    // The unused image goes at the string's open position, which is the capo fret or the banjo's
    // own nut.
    auto* b = at(string, openFret(string));
    if (!b) return;
    b->image = kUnusedStringImage;
    b->hidden = false;
    changed();
}

void FretboardView::setFretButtonTitle(int string, int fret, const std::string& title) {
    // A negative fret is rejected here before the grid lookup.
    auto* b = fret < 0 ? nullptr : at(string, fret);
    if (!b) return;
    b->hidden = false;
    setButtonTitle(*b, title);
    changed();
}

void FretboardView::resetSelectedNotes() {
    selectedNotes_.fill(kNothingChosen);
}

void FretboardView::setStringUnused(int string) {
    if (string < 0 || string >= strings_) return;
    assignStringButtonNotUsedImage(string);
    opacity_[static_cast<std::size_t>(string)] = 0.2;
    selectedNotes_[static_cast<std::size_t>(string)] = kNotUsed;
    changed();
}

void FretboardView::setChosenNote(int string, int note) {
    // Bounded by kMaxStrings, so a string past the instrument's count can still hold a chosen
    // note.
    if (string < 0 || string >= kMaxStrings) return;
    selectedNotes_[static_cast<std::size_t>(string)] = note;
}

void FretboardView::setStringsOpen() {
    for (int s = 0; s < strings_; ++s) {
        const int f = openFret(s);
        auto* b = at(s, f);
        if (!b) continue;
        // An existing title is kept. An empty one is replaced by the note name.
        const std::string title = b->title.empty() ? noteName(s, f) : b->title;
        mark(s, f, title, ButtonLook::Selected, LedAction::On);
        // The recorded note is the sounding one. With capo 3 on a string whose open note is 40,
        // the note is 43.
        selectedNotes_[static_cast<std::size_t>(s)] = openNoteForString(s) + f;
    }
    // Sent at once, because this is not inside a beginPass/endPass pair.
    if (!secondary_ && hub_.fretlightEnabled()) hub_.fretlight().sendCurrentSetting();
    changed();
}

// --- the key display

void FretboardView::showButtonsScaleDef(const std::string& keyName,
                                        const std::vector<int>& definition) {
    const auto key = hub_.theory().noteNumberForString(keyName);
    if (!key) {
        // An unknown key name is only logged, and the previous key display stays.
        logWarning("No such key: " + keyName);
        return;
    }
    showButtonsScaleDef(*key, definition);
}

void FretboardView::showButtonsScaleDef(int keyNote, const std::vector<int>& definition) {
    // Stored so that each later display pass can lay it down again through reapplyKeyDisplay.
    keyDisplay_ = std::make_pair(keyNote, definition);
    reapplyKeyDisplay();
    changed();
}

void FretboardView::reapplyKeyDisplay() {
    if (!keyDisplay_) return;
    const auto& [key, definition] = *keyDisplay_;
    std::set<int> classes;
    // A value of 1 stands for the key itself, and the sign of a value is ignored. With key 60, a
    // value of 5 adds pitch class 4.
    for (int d : definition) classes.insert(pitchClass(key + std::abs(d) - 1));
    const auto named = keyDisplayDefinition(hub_, definition);
    const SpelledNote root = writtenRoot(hub_, key, named && isMinor(*named));
    const int capo = capoPosition();
    for (int s = 0; s < strings_; ++s) {
        for (auto& b : buttons_[static_cast<std::size_t>(s)]) {
            // Positions below the capo, and below the banjo's short nut, are hidden whatever the
            // key holds.
            if (b.fret < capo || (banjo_ && s == 0 && b.fret < 5)) {
                b.hidden = true;
                continue;
            }
            // Marks made by a display pass stay as they are.
            if (b.look != ButtonLook::Clear && b.look != ButtonLook::Default) continue;
            // Mode 3 shows every remaining position. Otherwise only positions whose pitch class is
            // in the key are shown.
            const bool show = showAllNotesOnFretboard_ ||
                              classes.count(pitchClass(openNoteForString(s) + b.fret)) != 0;
            b.hidden = !show;
            if (!show || blankMode()) continue;
            const int note = openNoteForString(s) + b.fret;
            std::string title = named ? named->realNoteNameForNote(note, root) : "X";
            // A title the definition cannot give ("X") falls back to the plain note name.
            setButtonTitle(b, title == "X" ? noteName(s, b.fret) : title);
        }
    }
}

// --- fingerings

Chord FretboardView::chordFromFrets(const std::vector<int>& frets) const {
    if (shownChord_) {
        const auto notes = shownChord_->notes();
        // The shown chord is reused when its notes equal these frets, so its fingering and
        // definition carry over.
        if (std::equal(notes.begin(), notes.end(), frets.begin(), frets.end())) return *shownChord_;
    }
    Chord chord(std::span<const int>(frets.data(), frets.size()),
                hub_.getChordTypeDefinition(hub_.chordType()));
    // A new chord gets the current chord type. Its key note is set only when the current key name
    // parses.
    if (const auto key = hub_.theory().noteNumberForString(hub_.currentKey())) chord.keyNote = *key;
    return chord;
}

void FretboardView::showNotePositions(const std::vector<int>& frets) {
    showNotePositions(std::optional<Chord>(chordFromFrets(frets)));
}

void FretboardView::showFingerPositions(const std::vector<int>& frets) {
    showFingerPositions(std::optional<Chord>(chordFromFrets(frets)));
}

void FretboardView::showNotePositions(const std::optional<Chord>& fingering) {
    // Stored first so that chordFromFrets can find it again. The board is then cleared and the key
    // display laid down before the chord's marks go over it.
    shownChord_ = fingering;
    beginPass();
    clearFretboardButtonStatus();
    barres_.clear();
    barresHidden_ = true;
    reapplyKeyDisplay();
    const bool transposer = hub_.chordTransposerOptionSelected();
    const int offset = transposer ? capoPosition() : 0;
    // Behind a transposed capo the shapes sound `offset` higher: so does their root.
    const int root =
        fingering && fingering->keyNote >= 0 ? pitchClass(fingering->keyNote + offset) : -1;
    if (piano_) {
        if (fingering) {
            const auto notes = hub_.instrumentCatalogue().instrumentStringNotes("Piano");
            lightKeys(keyboardNotesForFingering(*fingering, notes), root);
            if (const auto& def = fingering->chordDefinition())
                nameLitKeys(pianoKeys_, *def, writtenRoot(hub_, root, isMinor(*def)));
        }
        endPass();
        return;
    }
    for (int s = 0; s < strings_; ++s) {
        const int fret = fingering ? fingering->noteAtIndex(s) : Chord::kMuted;
        // Muted or negative frets mark the string unused, dim it to 0.2 and record kNotUsed.
        if (fret <= Chord::kMuted || fret < 0) {
            assignStringButtonNotUsedImage(s);
            opacity_[static_cast<std::size_t>(s)] = 0.2;
            selectedNotes_[static_cast<std::size_t>(s)] = kNotUsed;
            continue;
        }
        // The short string has no positions below its own nut, not even a fret 0: nothing to
        // mark there, and nothing for it to play.
        if (banjo_ && s == 0 && fret <= 4) {
            if (auto* b = at(s, fret)) b->hidden = true;
            selectedNotes_[static_cast<std::size_t>(s)] = kNotUsed;
            continue;
        }
        const int note = openNoteForString(s) + fret;
        selectedNotes_[static_cast<std::size_t>(s)] = note;
        std::string title = "X";
        // fingering is set here: without one every fret is kMuted, and the loop has already moved
        // on to the next string.
        if (const auto& def = fingering->chordDefinition())
            title = def->realNoteNameForNote(
                note, writtenRoot(hub_, fingering->keyNote + offset, isMinor(*def)));
        if (title == "X") title = noteName(s, fret);
        // Root is decided by pitch class, so every octave of the root takes the root look and
        // light.
        if (pitchClass(note) == root)
            mark(s, fret, title, ButtonLook::Root, LedAction::RootNote);
        else
            mark(s, fret, title, ButtonLook::Selected, LedAction::On);
    }
    endPass();
}

void FretboardView::showFingerPositions(const std::optional<Chord>& fingering) {
    showNotePositions(fingering);
    // The finger numbers go over the note marks made above, and the piano has none.
    if (!fingering || piano_) return;
    const int offset = hub_.chordTransposerOptionSelected() ? capoPosition() : 0;
    const auto& fp = fingering->fingering;
    // Slot 0 is skipped. Each used finger's fret is shifted by the transposed capo like the notes.
    for (int finger = 1; finger < FingeringPriority::kSlots; ++finger) {
        if (!fp.fingerisUsed(finger)) continue;
        const int fret = fp.fretForFinger(finger) + offset;
        const int first = std::min(fp.startForFinger(finger), fp.endForFinger(finger));
        const int last = std::max(fp.startForFinger(finger), fp.endForFinger(finger));
        const std::string number = std::to_string(finger);
        if (first == last) {
            // A single-string finger replaces that button's title with its number.
            if (auto* b = at(first, fret)) b->title = number;
            continue;
        }
        // A barre: one bar across its strings carries the number.
        for (int s = first; s <= last; ++s)
            if (auto* b = at(s, fret)) b->title.clear();
        barres_.push_back({finger, fret, first, last, number});
        barresHidden_ = false;
    }
    changed();
}

void FretboardView::resetOrigin() {
    // The lowest position the chord plays, its open strings included, so that a chord that
    // rings open strings keeps the nut (or the capo) in sight.
    std::optional<int> lowest;
    for (int s = 0; s < strings_; ++s) {
        const int note = selectedNotes_[static_cast<std::size_t>(s)];
        // Strings with no chosen note are skipped. If none has one, the origin becomes fret 0.
        if (note < 0) continue;
        // Example: chosen note 45 on a string whose open note is 40 gives fret 5.
        const int fret = note - openNoteForString(s);
        if (fret >= 0 && (!lowest || fret < *lowest)) lowest = fret;
    }
    originFret_ = originLowFret_ = lowest.value_or(0);
    changed();
}

void FretboardView::resetOriginForFret(int fret) {
    // Held to 0…supportedFrets_.
    originFret_ = std::clamp(fret, 0, std::max(supportedFrets_, 0));
    changed();
}

void FretboardView::scrollToShown(const std::vector<int>& frets) {
    if (frets.empty()) return;
    const auto [lo, hi] = std::minmax_element(frets.begin(), frets.end());
    // A span under 12 frets sets the origin to the highest fret and the low origin to the lowest.
    // Wider spans use the lowest fret above 0 for both: {0, 3, 15} gives 3, and with no fret above
    // 0 the highest is used. An empty list leaves the origin as it was.
    if (*hi - *lo < 12) {
        originFret_ = *hi;
        originLowFret_ = *lo;
        return;
    }
    int lowestAbove0 = *hi;
    for (int f : frets)
        if (f > 0) lowestAbove0 = std::min(lowestAbove0, f);
    originFret_ = originLowFret_ = lowestAbove0;
}

// --- scales and chord tones

void FretboardView::lightKeys(const std::vector<int>& notes, int rootPitchClass) {
    // All keys are reset, labels included, and refreshKeyLabels then gives unnamed keys their
    // table spelling.
    for (auto& k : pianoKeys_) k.look = ButtonLook::Clear, k.colour.reset(), k.label.clear();
    for (int n : notes)
        for (auto& k : pianoKeys_)
            if (k.key.note == n)
                k.look = pitchClass(n) == rootPitchClass ? ButtonLook::Root : ButtonLook::Selected;
    refreshKeyLabels();
}

void FretboardView::showScalePositions(const ScaleLayout& layout) {
    beginPass();
    clearFretboardButtonStatus();
    barres_.clear();
    reapplyKeyDisplay();
    // The tonic is the key note moved by the mode's offset.
    const int tonic = pitchClass(layout.keyNote + layout.modeNoteOffet);
    if (piano_) {
        const auto notes = hub_.instrumentCatalogue().instrumentStringNotes("Piano");
        lightKeys(keyboardNotesForScale(layout, notes), tonic);
        if (layout.scaleDefinition)
            nameLitKeys(pianoKeys_, *layout.scaleDefinition,
                        writtenRoot(hub_, tonic, isMinor(*layout.scaleDefinition)));
        endPass();
        return;
    }
    std::vector<int> shown;
    const int n = std::min(strings_, static_cast<int>(layout.strings.size()));
    for (int s = 0; s < n; ++s) {
        for (int v : layout.strings[static_cast<std::size_t>(s)]) {
            const int fret = ScaleLayout::fret(v);
            if (banjo_ && s == 0 && fret < 5) continue;
            const int note = openNoteForString(s) + fret;
            std::string title = "X";
            if (layout.scaleDefinition)
                title = layout.scaleDefinition->realNoteNameForNote(
                    note, writtenRoot(hub_, tonic, isMinor(*layout.scaleDefinition)));
            if (title == "X") title = noteName(s, fret);
            // Minus-marked values take the alternate look only in mode 0. In other modes they look
            // like any other scale note.
            if (ScaleLayout::isTonic(v))
                mark(s, fret, title, ButtonLook::Root, LedAction::RootNote);
            else if (ScaleLayout::isMinus(v))
                mark(s, fret, title,
                     hub_.currentMode() == 0 ? ButtonLook::Alternate : ButtonLook::Selected,
                     LedAction::On);
            else
                mark(s, fret, title, ButtonLook::Selected, LedAction::On);
            // Every shown fret feeds scrollToShown so the pattern comes into view.
            shown.push_back(fret);
        }
    }
    scrollToShown(shown);
    endPass();
}

void FretboardView::showChordTone(const ChordTone& tones) {
    beginPass();
    clearFretboardButtonStatus();
    barres_.clear();
    reapplyKeyDisplay();
    // The root note is reduced mod 24 before taking its pitch class.
    const int root = pitchClass(static_cast<int>(tones.rootNote() % 24));
    const auto& def = tones.chordDefinition();
    if (piano_) {
        std::vector<int> notes;
        if (def)
            for (int d : def->noteArray())
                for (int n : keyboardNotesForPitchClass(pitchClass(root + std::abs(d) - 1)))
                    notes.push_back(n);
        lightKeys(notes, root);
        if (def) nameLitKeys(pianoKeys_, *def, writtenRoot(hub_, root, isMinor(*def)));
        endPass();
        return;
    }
    std::vector<int> shown;
    const int n = std::min(strings_, tones.count());
    for (int s = 0; s < n; ++s) {
        for (int v : tones.tones()[static_cast<std::size_t>(s)]) {
            // The sign only marks an alternate tone, and the fret is its absolute value.
            const int fret = std::abs(v);
            if (banjo_ && s == 0 && fret < 5) continue;
            const int note = openNoteForString(s) + fret;
            std::string title =
                def ? def->realNoteNameForNote(note, writtenRoot(hub_, root, isMinor(*def))) : "X";
            if (title == "X") title = noteName(s, fret);
            // A minus-marked tone takes the alternate look in the first mode only, as on a
            // scale layout.
            const bool alternate = v < 0 && hub_.currentMode() == 0;
            // The root look takes precedence over the alternate one.
            if (pitchClass(note) == root)
                mark(s, fret, title, ButtonLook::Root, LedAction::RootNote);
            else
                mark(s, fret, title, alternate ? ButtonLook::Alternate : ButtonLook::Selected,
                     LedAction::On);
            shown.push_back(fret);
        }
    }
    scrollToShown(shown);
    endPass();
}

void FretboardView::showFindNotes(const NoteFinderNotes& notes) {
    beginPass();
    clearFretboardButtonStatus();
    barres_.clear();
    const bool intervals = hub_.settings().showNoteFinderInterval();
    const bool flat = hub_.currentKeyIsFlat();
    auto label = [&](int degree) {
        // Labels are interval names when the setting is on. Otherwise they are note names for the
        // key's sharp or flat side.
        return intervals ? notes.degreeName(degree) : notes.noteName(degree, flat);
    };
    if (piano_) {
        std::set<std::string> used;
        for (int degree = 0; degree < static_cast<int>(notes.notes().size()); ++degree) {
            // Degrees that NoteFinderNotes does not show are skipped. A label already used is
            // skipped too, so the first degree with that text colours the keys.
            if (!NoteFinderNotes::show(degree)) continue;
            const std::string text = label(degree);
            if (!used.insert(text).second) continue;
            const int pc = pitchClass(notes.notes()[static_cast<std::size_t>(degree)]);
            // Every key of that pitch class takes the degree's colour and label.
            for (auto& k : pianoKeys_) {
                if (pitchClass(k.key.note) != pc) continue;
                k.look = ButtonLook::Default;
                k.colour = NoteFinderNotes::getColour(degree);
                k.label = text;
                k.labelShown = true;
            }
        }
        endPass();
        return;
    }
    const auto* m = model();
    // Without an instrument model there are no positions to find, and the pass still ends and
    // sends.
    if (!m) {
        endPass();
        return;
    }
    for (const auto& p : noteFinderPositions(*m, notes)) {
        // The first position found becomes the guide fret, since clearFretboardButtonStatus reset
        // it above.
        if (!guideFret_) guideFret_ = p.fret;
        auto* b = at(p.string, p.fret);
        if (!b) continue;
        b->hidden = false;
        b->title = label(p.degree);
        b->look = ButtonLook::Default;
        b->colour = NoteFinderNotes::getColour(p.degree);
        // Root-coloured positions flash as root notes on the guitar.
        led(b->colour == NoteColour::Root ? LedAction::RootNote : LedAction::On, p.string, p.fret);
    }
    endPass();
}

// --- note selection

void FretboardView::setupNoteSelectionMode(bool on) {
    // Repeating the current state does nothing.
    if (on == noteSelectionMode_) return;
    noteSelectionMode_ = on;
    if (!on) {
        // Leaving the mode re-marks the open strings and tells the controller that detection is
        // off.
        setStringsOpen();
        if (viewController_) viewController_->setChordDetectorText("Chord Detective Off");
        return;
    }
    beginPass();
    clearFretboardButtonStatus();
    barres_.clear();
    // Entering the mode forgets every chosen note and marks each string unused until a note is
    // tapped.
    selectedNotes_.fill(kNothingChosen);
    for (int s = 0; s < strings_; ++s) assignStringButtonNotUsedImage(s);
    endPass();
}

void FretboardView::highlitedNote(int string, int fret) {
    if (fret < 0 || !inGrid(string, fret)) return;
    // The note is marked "?" and sounded, and the guitar is updated at once.
    mark(string, fret, "?", ButtonLook::Selected, LedAction::On);
    playNote(string, openNoteForString(string) + fret);
    if (!secondary_ && hub_.fretlightEnabled()) hub_.fretlight().sendCurrentSetting();
    changed();
}

void FretboardView::clearNote(int string, int fret) {
    auto* b = fret < 0 ? nullptr : at(string, fret);
    if (!b) return;
    std::string title;
    if (hub_.settings().showSharpFlatNotes()) {
        const std::string name = noteName(string, fret);
        // As in clearFretboardButtonLabels, sharp and flat names keep only their sign. Without
        // that setting the button is cleared.
        if (characterCount(name) >= 2) title = withoutFirstCharacter(name);
    }
    b->title = title;
    b->look = title.empty() ? ButtonLook::Clear : ButtonLook::Default;
    led(LedAction::Off, string, fret);
    if (!secondary_ && hub_.fretlightEnabled()) hub_.fretlight().sendCurrentSetting();
    changed();
}

// --- light marks

void FretboardView::showLight(StringButton& b, LedAction action) {
    // Off clears the title and look but leaves the hidden state. Any other action unhides the
    // button and lights it as root or selected.
    if (action == LedAction::Off) {
        b.title.clear();
        b.look = ButtonLook::Clear;
        return;
    }
    b.hidden = false;
    b.look = action == LedAction::RootNote ? ButtonLook::Root : ButtonLook::Selected;
}

void FretboardView::setFretButtonState(int action, int string, int fret) {
    auto* b = fret < 0 ? nullptr : at(string, fret);
    if (!b) return;
    // The int is taken as a LedAction value, and the same action goes to both the board and the
    // guitar.
    const auto light = static_cast<LedAction>(action);
    showLight(*b, light);
    led(light, string, fret);
    changed();
}

void FretboardView::toggleFretButtonStateWithState(int string, int fret, int action) {
    const auto* b = fret < 0 ? nullptr : at(string, fret);
    if (!b) return;
    // A lit button gets action 0; any other gets the action given.
    const bool lit = b->look == ButtonLook::Selected || b->look == ButtonLook::Root;
    // A root taken off also leaves the guitar's flashing lights.
    if (lit && b->look == ButtonLook::Root && !secondary_ && hub_.fretlightEnabled())
        hub_.fretlight().removeFlashingLED(string, fret);
    setFretButtonState(lit ? 0 : action, string, fret);
}

// Blanks every title and look but leaves hidden state, opacities, chosen notes and keys as they
// are.
void FretboardView::clearMarks() {
    for (auto& row : buttons_)
        for (auto& b : row) {
            b.title.clear();
            b.look = ButtonLook::Clear;
        }
    barres_.clear();
    guideFret_.reset();
    changed();
}

void FretboardView::setFretButtonState(int string, int fret, bool lit) {
    // The guitar already holds the light: only the board follows.
    auto* b = fret < 0 ? nullptr : at(string, fret);
    if (!b) return;
    showLight(*b, lit ? LedAction::On : LedAction::Off);
    changed();
}

// --- snapshots

void FretboardView::storeCurrentState() {
    Snapshot snap;
    snap.buttons = buttons_;
    for (auto& row : snap.buttons)
        for (auto& b : row)
            if (b.hidden) b.title.clear();
    snap.barres = barres_;
    snap.barresHidden = barresHidden_;
    snap.opacity = opacity_;
    snapshot_ = std::move(snap);
}

void FretboardView::restoreCurrentState() {
    // A snapshot of another instrument's board does not fit this one.
    if (!snapshot_ || snapshot_->buttons.size() != buttons_.size()) return;
    beginPass();
    buttons_ = snapshot_->buttons;
    barres_ = snapshot_->barres;
    barresHidden_ = snapshot_->barresHidden;
    opacity_ = snapshot_->opacity;
    for (const auto& row : buttons_)
        for (const auto& b : row) {
            if (b.hidden) continue;
            // The guitar is relit from the restored looks. Root flashes as a root note, and
            // Selected and Alternate both show as on.
            if (b.look == ButtonLook::Root)
                led(LedAction::RootNote, b.string, b.fret);
            else if (b.look == ButtonLook::Selected || b.look == ButtonLook::Alternate)
                led(LedAction::On, b.string, b.fret);
        }
    endPass();
}

// --- capo

void FretboardView::moveCapo(int fret) {
    // Frets above 12 become 12, and negative values store 0 and hide the capo. setCapoVisible
    // passes -1 for that.
    fret = std::min(fret, 12);
    const auto stored = static_cast<std::int8_t>(std::max(fret, 0));
    // The hub is written first, because capoPosition() reads it in every step below.
    if (secondary_) {
        hub_.setCapoPosition2(stored);
    } else {
        hub_.setCapoPosition(stored);
    }
    capoVisible_ = fret > 0;
    beginPass();
    clearFretboardButtonStatus();
    reapplyKeyDisplay();
    // Open positions are marked only when a capo is on.
    if (fret > 0) setStringsOpen();
    applyHeldNotes();
    endPass();
    // The controller gets the stored value, so a hidden capo reports 0.
    if (viewController_) viewController_->moveCapoPositionFromFretboard(stored, *this);
}

void FretboardView::setCapoVisible(bool visible) {
    if (!visible) {
        moveCapo(-1);
        return;
    }
    const auto g = geometry();
    // The capo snaps from the middle of the wood's second piece. It is at least fret 1, so showing
    // it never leaves it at the nut.
    moveCapo(std::max(1, g.capoFretForPoint(g.defaultCapoPoint(), capoPosition())));
}

void FretboardView::toggleCapo() {
    setCapoVisible(!capoVisible_);
}

void FretboardView::releaseCapo(double x) {
    // A drop that snaps to fret 0 hides the capo, since moveCapo sets capoVisible_ from the fret.
    moveCapo(geometry().capoFretForPoint(x, capoPosition()));
}

// --- touches

std::shared_ptr<DovededAudioPlayer> FretboardView::player() const {
    if (!players_) return nullptr;
    // Without a player source there is no player. The player is chosen by the instrument's
    // effective sound identifier.
    return players_->playerFor(hub_.instrumentCatalogue().effectiveSoundIdentifier(instrument_));
}

void FretboardView::playNote(int string, int note) {
    strumString(string);
    if (auto p = player()) p->playSoundByNote(note);
    // The note also goes out as MIDI through the piano player, whatever the instrument.
    if (players_) players_->playerFor("Piano")->playNoteToMidi(note);
}

void FretboardView::report(int string, int note) {
    if (viewController_) viewController_->selectedNoteOnFretboard(string, note);
}

void FretboardView::touchBegan(int string, int fret) {
    const auto* b = at(string, fret);
    if (!b) return;
    // Listeners receive a copy of the touched button before the tap is handled.
    hub_.notifications().post(kStringButtonTouched, std::any(*b));
    fretboardButton(string, fret);
}

void FretboardView::fretboardButton(int string, int fret) {
    // Canvas mode ignores taps, and taps off the grid are ignored too.
    if (canvasMode_ || !inGrid(string, fret)) return;
    const int note = openNoteForString(string) + fret;
    playNote(string, note);
    report(string, note);
    auto& chosen = selectedNotes_[static_cast<std::size_t>(string)];
    if (noteSelectionMode_) {
        // Tapping the chosen note again deselects the string: it is cleared, marked unused, its
        // light is turned off and kNotUsed is reported after the note.
        if (chosen == note) {
            clearFretboardButtonStatusForString(string);
            assignStringButtonNotUsedImage(string);
            chosen = kNotUsed;
            led(LedAction::Off, string, fret);
            report(string, kNotUsed);
        } else {
            // Moving to another note turns off the previous note's light at its fret, found from
            // the chosen note minus the open note.
            if (chosen >= 0) led(LedAction::Off, string, chosen - openNoteForString(string));
            clearFretboardButtonStatusForString(string);
            mark(string, fret, noteName(string, fret), ButtonLook::Selected, LedAction::On);
            chosen = note;
            report(string, note);
        }
        if (!secondary_ && hub_.fretlightEnabled()) hub_.fretlight().sendCurrentSetting();
    } else if (stringSelectionMode_ && (fret == 0 || (banjo_ && string == 0 && fret == 5))) {
        if (viewController_) viewController_->stringSelected(string, fret);
    }
    changed();
}

void FretboardView::dragCrossedString(int string) {
    if (canvasMode_ || string < 0 || string >= strings_) return;
    int note = selectedNotes_[static_cast<std::size_t>(string)];
    if (note < 0) {
        // In note selection mode a string without a chosen note stays silent. Otherwise it sounds
        // at its open position.
        if (noteSelectionMode_) return;
        note = openNoteForString(string) + openFret(string);
    }
    // Marks the drag as having sounded, so dragEnded does not strum the chord as well.
    dragSounded_ = true;
    std::weak_ptr<bool> alive = alive_;
    // Playing is posted to the main queue, and the weak pointer turns the task into a no-op once
    // the view is gone.
    hub_.queueMain().post([this, alive, string, note] {
        if (alive.expired()) return;
        playNote(string, note);
    });
}

void FretboardView::dragEnded(bool upward) {
    const bool sounded = dragSounded_;
    // The flag is cleared on every end, even when nothing is played.
    dragSounded_ = false;
    if (sounded || !viewController_) return;
    std::vector<int> frets;
    for (int s = 0; s < strings_; ++s) {
        const int note = selectedNotes_[static_cast<std::size_t>(s)];
        // Chosen notes become frets relative to the open note. Strings without one send kNotUsed.
        frets.push_back(note >= 0 ? note - openNoteForString(s) : kNotUsed);
    }
    // Anything but an upward swipe plays high string first.
    viewController_->playNotes(frets, !upward, *this, kStrumMilliseconds);
}

void FretboardView::keyPressed(int note) {
    // Every key with that note is pressed, and the controller is told.
    for (auto& k : pianoKeys_)
        if (k.key.note == note) k.down = true;
    if (viewController_) viewController_->keyBoardKeyDown(note);
    changed();
}

void FretboardView::keyReleased(int note) {
    for (auto& k : pianoKeys_)
        if (k.key.note == note) k.down = false;
    if (viewController_) viewController_->keyBoardKeyUp(note);
    changed();
}

void FretboardView::playKeyboardNote(int note, double seconds) {
    bool found = false;
    for (auto& k : pianoKeys_)
        if (k.key.note == note) k.down = found = true;
    // A note with no key is ignored, and onKeyPlayed is not called.
    if (!found) return;
    if (onKeyPlayed) onKeyPlayed(note);
    std::weak_ptr<bool> alive = alive_;
    // The key is released after the given seconds, or after 1 second when seconds is zero or
    // negative.
    hub_.queueMain().postAfter(seconds > 0 ? seconds : 1.0, [this, alive, note] {
        if (alive.expired()) return;
        for (auto& k : pianoKeys_)
            if (k.key.note == note) k.down = false;
        changed();
    });
    changed();
}

void FretboardView::strumString(int string) {
    if (onStrum) onStrum(string);
}

// --- notes held on the MIDI input

void FretboardView::showHeldNotes(const std::set<int>& notes) {
    // An unchanged set skips the work and the change notice.
    if (notes == heldNotes_) return;
    heldNotes_ = notes;
    applyHeldNotes();
    changed();
}

void FretboardView::applyHeldNotes() {
    // The key's colours: its root, its other scale notes, and notes outside it.
    const auto key = hub_.theory().noteNumberForString(hub_.currentKey());
    // Steps of the major and minor keys above the root, used to tell scale notes from notes
    // outside the key.
    static constexpr std::array<int, 7> kMajor{0, 2, 4, 5, 7, 9, 11};
    static constexpr std::array<int, 7> kMinor{0, 2, 3, 5, 7, 8, 10};
    const auto& steps = hub_.isCurrentlyMinor() ? kMinor : kMajor;
    auto lookOf = [&](int note) {
        // Without a parsable key, every held note is shown selected.
        if (!key) return ButtonLook::Selected;
        const int degree = pitchClass(note - *key);
        if (degree == 0) return ButtonLook::Root;
        // Example: in key 0 major, note 64 is degree 4 and shows selected, while note 61 is degree
        // 1 and shows alternate.
        return std::find(steps.begin(), steps.end(), degree) != steps.end() ? ButtonLook::Selected
                                                                           : ButtonLook::Alternate;
    };
    const int capo = capoPosition();
    for (int s = 0; s < strings_; ++s) {
        const int open = openNoteForString(s);
        for (auto& b : buttons_[static_cast<std::size_t>(s)]) {
            // Held notes are not shown below the capo or below the banjo's short nut.
            const bool playable = b.fret >= capo && !(banjo_ && s == 0 && b.fret < 5);
            if (playable && heldNotes_.count(open + b.fret))
                b.held = HeldMark{lookOf(open + b.fret), noteName(s, b.fret)};
            else
                b.held.reset();
        }
    }
    for (auto& k : pianoKeys_) {
        if (heldNotes_.count(k.key.note))
            k.held = lookOf(k.key.note);
        else
            k.held.reset();
    }
}

// --- playing

void FretboardView::playSelectedChordArray(bool reverse) {
    for (int i = 0; i < strings_; ++i) {
        const int s = reverse ? strings_ - 1 - i : i;
        auto& note = selectedNotes_[static_cast<std::size_t>(s)];
        // Strings with no chosen note are set to kNotUsed and skipped.
        if (note < 0) {
            note = kNotUsed;
            continue;
        }
        playNote(s, note);
    }
}

void FretboardView::playSelectedScale(const ScaleLayout& layout, bool reverse) {
    // A scale already playing in this direction is left alone.
    if (playingScale(reverse)) return;
    auto& queue = reverse ? queueReverse_ : queue_;
    queue.clear();
    const int tonic = pitchClass(layout.keyNote + layout.modeNoteOffet);
    const int n = std::min(strings_, static_cast<int>(layout.strings.size()));
    int tonicsMet = 0;
    for (int i = 0; i < n; ++i) {
        const int s = reverse ? n - 1 - i : i;
        std::vector<int> frets;
        for (int v : layout.strings[static_cast<std::size_t>(s)])
            frets.push_back(ScaleLayout::fret(v));
        // Each string's frets are deduplicated and sorted, descending when reversed.
        std::sort(frets.begin(), frets.end());
        frets.erase(std::unique(frets.begin(), frets.end()), frets.end());
        if (reverse) std::reverse(frets.begin(), frets.end());
        for (int fret : frets) {
            const int note = openNoteForString(s) + fret;
            const bool isTonic = pitchClass(note) == tonic;
            // From the first tonic to the last one the layout holds.
            if (isTonic || (tonicsMet >= 1 && tonicsMet <= layout.rootNotes - 1)) {
                queue.push_back({note, s, fret});
                if (isTonic) ++tonicsMet;
            }
        }
    }
    // Taken from the end, so kept in reverse.
    std::reverse(queue.begin(), queue.end());
    (reverse ? playingReverse_ : playing_) = !queue.empty();
    // The scale steps on the display timer's note ticks.
    hub_.holdDisplayTick(this, playing_ || playingReverse_);
}

void FretboardView::playNextNoteDirection() {
    if (!playing_ && !playingReverse_) return;
    // Each tick plays at most one note per active direction.
    for (const bool reverse : {false, true}) {
        auto& queue = reverse ? queueReverse_ : queue_;
        bool& playing = reverse ? playingReverse_ : playing_;
        if (!playing) continue;
        if (!queue.empty()) {
            const QueuedNote next = queue.back();
            queue.pop_back();
            if (auto p = player())
                p->scheduleNotetoBePlayed(NoteToBePlayed(next.note, next.string, this), 0);
        }
        // The direction finishes on the same tick as its last note and posts completion with its
        // direction as a bool.
        if (queue.empty()) {
            playing = false;
            hub_.notifications().postOnMain(hub_.queueMain(), kPlayScaleComplete,
                                            std::any(reverse));
        }
    }
    // The tick hold is released once neither direction is playing.
    hub_.holdDisplayTick(this, playing_ || playingReverse_);
}

void FretboardView::stopPlayScale() {
    // Scheduled notes are cleared, both queues emptied, the tick released and the controller told
    // to stop.
    if (auto p = player()) p->clearTimers();
    queue_.clear();
    queueReverse_.clear();
    playing_ = playingReverse_ = false;
    hub_.holdDisplayTick(this, false);
    if (viewController_) viewController_->stopAllPlaying();
}

void FretboardView::changed() {
    // Listeners are told only when onChange is set.
    if (onChange) onChange();
}

}  // namespace doveded
