/*
 * Drives a screen that shows one key and chord type as fingerings on two instruments at once. The
 * shared picker rows write the key or chord type to the hub and post `SelectedNewKey`. That resets
 * both sides and starts one asynchronous chord search per instrument on the hub's chord queue.
 * Each result returns on the main queue, where it is dropped if the controller is gone or a newer
 * search for that side has started. Otherwise it becomes chord diagrams and posts
 * `SelectedNewChord`, which plays and draws the selected fingering on that side's board. Each
 * `sides_` entry holds one instrument's state, indexed 0 for instrument 1 and 1 for instrument 2.
 * `changed()` notifies the screen after each step.
 */
#include "screens/comparison/comparison_view_controller.h"

#include <algorithm>
#include <any>

#include "instrument/instrument_tools_model.h"
#include "platform/notification_names.h"
#include "store/doveded_shared_data.h"
#include "theory/spelling.h"

namespace doveded {

namespace {

// Copies the chord's notes into a vector in their order, the form the board's draw and play calls
// take.
std::vector<int> fretsOf(const Chord& chord) {
    const auto notes = chord.notes();
    return {notes.begin(), notes.end()};
}

// Maps any note, including negatives, into 0–11, e.g. -1 gives (−1 + 120) % 12 = 11, and 14 gives
// 2.
int pitchClass(int note) {
    return ((note % 12) + 120) % 12;
}

}  // namespace

ComparisonViewController::ComparisonViewController(ScreenDependencies deps)
    : MainViewController(deps) {}

// Marks the controller dead; searches still in flight check the weak pointer to `alive_`, which
// expires when this object is destroyed.
ComparisonViewController::~ComparisonViewController() {
    *alive_ = false;
}

std::string ComparisonViewController::instrumentName(int instrument) {
    return instrument == 2 ? hub().currentInstrument2() : hub().currentInstrument();
}

// --- hooks

void ComparisonViewController::localViewLoad() {
    // The base runs first so the hub and boards are loaded before the second instrument and the
    // picker lists are read from them.
    MainViewController::localViewLoad();
    instrument2_ = hub().currentInstrument2();
    rebuildPickerLists();
}

void ComparisonViewController::viewWillAppearLocal() {
    MainViewController::viewWillAppearLocal();
    auto& center = hub().notifications();
    // Key or type changes and chord selections both arrive as notifications, so selections made
    // elsewhere follow the same path as this screen's own.
    center.addObserver(this, kSelectedNewKey, [this](const Notification&) { selectedNewKey(); });
    center.addObserver(this, kSelectedNewChord,
                       [this](const Notification& n) { selectedNewChord(n); });
}

void ComparisonViewController::refresh() {
    instrument2_ = hub().currentInstrument2();
    // Note selection mode is switched off on the main board before the base refresh redraws it.
    if (auto* main = fretboard()) main->setupNoteSelectionMode(false);
    MainViewController::refresh();
    rebuildPickerLists();
    // Each board shows its own instrument's capo where it is.
    if (auto* second = fretboard2()) {
        // When the second board's capo visibility does not match its stored position, the capo is
        // moved to that fret or hidden with -1.
        if (second->capoVisible() != (second->capoPosition() > 0))
            second->moveCapo(second->capoPosition() > 0 ? second->capoPosition() : -1);
    }
    for (int k : {1, 2})
        if (auto* view = board(k)) setFretboardDisplayMode(*view);
    if (auto* second = fretboard2()) {
        second->updateFretboardButtonText();
        second->clearNotes();
        showOrHideNotes(*second);
    }
    updateChordValues();
    updateChordValues2();
    updateChordLabel();
    changed();
}

bool ComparisonViewController::processMenuItem(const std::string& name) {
    if (name == "Change Instrument 2") {
        showInstrumentChooser(2);
        return true;
    }
    if (name == "String Tuning Instrument 2") {
        tuneStrings2();
        return true;
    }
    if (name == "String Tuning") {
        tuneStrings();
        return true;
    }
    // Items other than the three above go to the base; `Chord Fingering` is also redrawn on the
    // second board afterwards, because the base handles only the main board.
    const bool handled = processMenuItemDefault(name);
    // The fingering switch shows instrument 2's chord in the same way.
    const auto& current2 = sides_[1].currentChord;
    if (name == "Chord Fingering" && current2 && fretboard2())
        showChordOnFretboard(*fretboard2(), fretsOf(*current2));
    return handled;
}

void ComparisonViewController::redrawShown() {
    MainViewController::redrawShown();
    auto* second = fretboard2();
    if (!second) return;
    setFretboardDisplayMode(*second);
    if (const auto& current2 = sides_[1].currentChord)
        showChordOnFretboard(*second, fretsOf(*current2));
}

void ComparisonViewController::instrumentSelected(const std::string& name, int slot) {
    // Only a new, non-empty name for slot 2 is handled here; other choices go straight to the
    // base.
    if (slot == 2 && !name.empty() && name != hub().currentInstrument2()) {
        const std::string old = hub().currentInstrument2();
        // The old instrument's sounds are stopped before switching, since the player is looked up
        // by that instrument's sound identifier.
        if (players())
            players()
                ->playerFor(hub().instrumentCatalogue().effectiveSoundIdentifier(old))
                ->stopAllNotes();
        hub().settings().setCurrentInstrument2(name);
        hub().instrumentCatalogue().setCurrentInstrument2(name);
        if (auto* model = hub().getInstrumentModel(hub().currentInstrument2()))
            hub().setAlternateTuning2(model->hasAlternateTuning());
        instrument2_ = hub().currentInstrument2();
        if (auto* second = fretboard2()) second->setInstrument(instrument2_);
    }
    // The base stores the choice, closes the chooser and refreshes: both instruments search
    // again.
    MainViewController::instrumentSelected(name, slot);
}

void ComparisonViewController::tuneComplete(ScreenFretboard& view, bool modified) {
    MainViewController::tuneComplete(view, modified);
    // The base handles the main board; only the second board needs its notes and fingerings
    // rebuilt here.
    if (&view != fretboard2()) return;
    view.clearNotes();
    showOrHideNotes(view);
    updateChordValues2();
}

void ComparisonViewController::moveCapoPositionFromFretboard(int fret, ScreenFretboard& view) {
    // Negative frets are stored as 0, and the board that reported decides which capo and which
    // side's fingerings change.
    const auto stored = static_cast<std::int8_t>(std::max(fret, 0));
    if (&view == fretboard2()) {
        hub().setCapoPosition2(stored);
        updateChordValues2();
    } else {
        hub().setCapoPosition(stored);
        updateChordValues();
    }
    refreshHighlights();
    changed();
}

void ComparisonViewController::moveCapoPosition(int fret) {
    hub().setCapoPosition(static_cast<std::int8_t>(std::max(fret, 0)));
    if (auto* main = fretboard()) {
        main->moveCapo(fret);  // reports back: the fingerings follow
        return;
    }
    // With no main board there is no report back, so the fingerings are rebuilt directly.
    updateChordValues();
}

void ComparisonViewController::moveCapoPosition2(int fret) {
    hub().setCapoPosition2(static_cast<std::int8_t>(std::max(fret, 0)));
    if (auto* second = fretboard2()) {
        second->moveCapo(fret);
        return;
    }
    updateChordValues2();
}

void ComparisonViewController::tuneStrings() {
    // A chooser of either instrument gives way to the tuner.
    if (showing(Popover::InstrumentChooser)) popoverDismissedByUser(Popover::InstrumentChooser);
    showStringTuner(1);
}

void ComparisonViewController::tuneStrings2() {
    if (showing(Popover::InstrumentChooser)) popoverDismissedByUser(Popover::InstrumentChooser);
    showStringTuner(2);
}

// --- the shared picker

void ComparisonViewController::rebuildPickerLists() {
    // The roots written for the chord's quality (D♯ major is E♭, D♭ minor C♯).
    picker_.setKeys(writtenKeyNames(hub().chordType().find("Minor") != std::string::npos));
    auto types = hub().settings().advanced() ? hub().theory().allChordTypes()
                                             : hub().theory().allChordTypesBasic();
    // Sorts the chord types lexicographically as strings, so the wheel order does not depend on
    // the theory tables' order.
    std::sort(types.begin(), types.end());
    picker_.setChordTypes(std::move(types));
    // A key or type the wheels do not list shows their first key and their sixth type.
    const int keys = static_cast<int>(picker_.keys().size());
    const int typeCount = static_cast<int>(picker_.chordTypes().size());
    const int keyRow = picker_.rowForKey(hub().currentKey());
    // Rows are in the middle band, offset by the list size: an unknown key with 12 keys selects
    // row 12, the first key.
    picker_.selectRow(keyRow >= 0 ? keyRow : keys, ChordPicker::kKey);
    const int typeRow = picker_.rowForChordType(hub().chordType());
    // An unknown type with 20 types selects 20 + 5 = row 25, the sixth type; with one type it
    // falls back to row 1.
    picker_.selectRow(typeRow >= 0 ? typeRow : typeCount + std::min(5, typeCount - 1),
                      ChordPicker::kChordType);
}

void ComparisonViewController::processSelectRow(int row, int component) {
    if (component != ChordPicker::kKey && component != ChordPicker::kChordType) return;
    const int count = static_cast<int>(
        component == ChordPicker::kKey ? picker_.keys().size() : picker_.chordTypes().size());
    // An unknown component, an empty list or a negative row changes nothing.
    if (count == 0 || row < 0) return;
    if (component == ChordPicker::kKey)
        hub().setCurrentKey(picker_.keyForRow(row));
    else
        hub().setChordType(picker_.chordTypeForRow(row));
    // Switching between major and minor qualities changes how roots are written, so the wheels are
    // rebuilt before the new row is selected.
    if (picker_.keys() != writtenKeyNames(hub().chordType().find("Minor") != std::string::npos))
        rebuildPickerLists();
    picker_.selectRow(ChordPicker::recentre(row, count), component);
    hub().notifications().post(kSelectedNewKey);
    changed();
}

void ComparisonViewController::selectedNewKey() {
    // Both sides go back to their first fingering before new searches start, so no stale row
    // outlives the new key.
    sides_[0].selectedRow = 0;
    sides_[1].selectedRow = 0;
    hub().setCurrentlySelectedChord(0);
    updateChordValues();
    updateChordValues2();
    updateChordLabel();
    changed();
}

// --- fingerings

void ComparisonViewController::updateChordValues() {
    updateFingerings(1);
}

void ComparisonViewController::updateChordValues2() {
    updateFingerings(2);
}

void ComparisonViewController::updateFingerings(int instrument) {
    Side& s = sides_[index(instrument)];
    // Each search takes a new generation number; a result whose number no longer matches is
    // discarded.
    const unsigned generation = ++s.generation;
    auto* model = hub().getInstrumentModel(instrumentName(instrument));
    // Without a model for the instrument the side is emptied at once instead of searching.
    if (!model) {
        applyFingerings(instrument, std::make_shared<const std::vector<Chord>>());
        return;
    }
    s.searching = true;
    const std::string key = hub().currentKey();
    const std::string type = hub().chordType();
    const int capo = std::max(
        0, static_cast<int>(instrument == 2 ? hub().capoPosition2() : hub().capoPosition()));
    const int strings = model->numberOfStrings();
    MainQueue& main = hub().queueMain();
    // The worker copies the key, type, capo and string count, so later hub changes cannot alter a
    // search already running.
    std::weak_ptr<bool> alive = alive_;
    hub().queueChordCalc().async([=, this, &main] {
        auto found = model->chordsForNoteName(key, type, capo, strings);
        main.post([this, alive, instrument, generation, found] {
            // Drops the result if the controller has been destroyed since the search began.
            if (alive.expired()) return;
            Side& side = sides_[index(instrument)];
            if (generation != side.generation) return;
            // The flag clears even when the screen is not in front, so no side is left marked as
            // searching.
            side.searching = false;
            // The boards belong to another screen now; coming back searches again.
            if (!inFront()) return;
            applyFingerings(instrument, found);
        });
    });
    changed();
}

void ComparisonViewController::applyFingerings(int instrument,
                                               std::shared_ptr<const std::vector<Chord>> chords) {
    Side& s = sides_[index(instrument)];
    s.searching = false;
    s.chords = std::move(chords);
    // Each new result set starts at its first fingering; instrument 1 mirrors that row in the hub.
    s.selectedRow = 0;
    if (instrument == 1) hub().setCurrentlySelectedChord(0);
    s.diagrams.clear();
    ScreenFretboard* view = board(instrument);
    // Each string's open note, in string order, is passed to every diagram; without a board the
    // list is empty.
    std::vector<int> open;
    if (view)
        for (int string = 0; string < view->numberOfStrings(); ++string)
            open.push_back(view->openNoteForString(string));
    const bool left = hub().leftHandedNess();
    const bool flip = hub().flipGuitar();
    // Each diagram keeps its index in the result list and the chord's key as a pitch class.
    for (std::size_t i = 0; i < s.chords->size(); ++i) {
        const Chord& c = (*s.chords)[i];
        s.diagrams.push_back(ChordDiagram::forFingering(c, static_cast<int>(i),
                                                        pitchClass(c.keyNote), open, left, flip));
    }
    if (view) {
        if (instrument == 2) view->updateFretboardButtonText();
        view->clearNotes();
        showOrHideNotes(*view);
    }
    postSelectedNewChord(instrument);
    changed();
}

void ComparisonViewController::postSelectedNewChord(int instrument) {
    hub().notifications().post(
        kSelectedNewChord,
        std::any(instrument == 2 ? FingeringPicker::Instrument2 : FingeringPicker::Instrument1));
}

void ComparisonViewController::selectRow(int row, int instrument) {
    Side& s = sides_[index(instrument)];
    // Rows outside the current diagrams are ignored, so a wheel moved while a search runs cannot
    // select a missing fingering.
    if (row < 0 || row >= static_cast<int>(s.diagrams.size())) return;
    s.selectedRow = row;
    if (instrument == 1) hub().setCurrentlySelectedChord(static_cast<std::int16_t>(row));
    postSelectedNewChord(instrument);
    changed();
}

void ComparisonViewController::reselectRow(int instrument) {
    const Side& s = sides_[index(instrument)];
    // Only a row within the current diagrams sounds again; otherwise nothing is posted.
    if (s.selectedRow < static_cast<int>(s.diagrams.size())) postSelectedNewChord(instrument);
}

void ComparisonViewController::selectedNewChord(const Notification& note) {
    // A notification with no object replays both sides; one with an object of another type is
    // ignored, because the pointer form of `any_cast` returns null for it.
    if (!note.object.has_value()) {
        selectedChord(sides_[0].selectedRow, 1);
        selectedChord(sides_[1].selectedRow, 2);
        return;
    }
    const auto* picker = std::any_cast<FingeringPicker>(&note.object);
    if (!picker) return;
    const int instrument = *picker == FingeringPicker::Instrument2 ? 2 : 1;
    selectedChord(sides_[index(instrument)].selectedRow, instrument);
}

void ComparisonViewController::selectedChord(int row, int instrument) {
    Side& s = sides_[index(instrument)];
    // The row is stored even when out of range, but only a valid row with a board plays and draws
    // anything.
    s.selectedRow = row;
    if (instrument == 1) hub().setCurrentlySelectedChord(static_cast<std::int16_t>(row));
    ScreenFretboard* view = board(instrument);
    if (row >= 0 && row < static_cast<int>(s.diagrams.size()) && view) {
        const Chord& chord = s.diagrams[static_cast<std::size_t>(row)].fingering;
        s.currentChord = chord;
        const auto frets = fretsOf(chord);
        playChordWithoutFretUpdate(frets, false, *view, kStrumMilliseconds);
        // The base's chord is the main board's: its switches redraw it there.
        if (instrument == 1) setCurrentChord(frets);
        showChordOnFretboard(*view, frets);
        view->resetOrigin();
    }
    updateChordLabel();
    changed();
}

void ComparisonViewController::updateChordLabel() {
    // Joins the key and type with a space, e.g. `C` and `Major` give `C Major`.
    chordLabel_ = hub().currentKey() + " " + hub().chordType();
}

}  // namespace doveded
