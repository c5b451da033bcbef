/*
 * Drives the Note Finder. The key and scale-type wheels set the hub's current key and scale type,
 * and updateNotes turns those into a NoteFinderNotes for the board: it places the scale's first
 * seven elements into degree slots and derives the button titles, labels and show flags. A wheel
 * coming to rest goes through processSelectRow, which posts kSelectedNewKey. The observer
 * registered on appear then runs selectedNewKey, whose lookup runs on the chord queue and comes
 * back on the main queue. The per-slot show map is loaded from the hub on appear and saved back
 * before being cleared on disappear, and noteFinderState packages everything for the screen.
 */
#include "screens/note_finder/note_finder_view_controller.h"

#include <algorithm>
#include <charconv>

#include "platform/notification_names.h"
#include "store/doveded_shared_data.h"
#include "theory/key_theory.h"
#include "theory/spelling.h"

namespace doveded {

namespace {

// The number of a degree label with its accidentals taken off ("♭3" gives 3, "♭♭7" gives 7);
// nothing for a label without one.
std::optional<int> degreeNumber(const std::string& label) {
    // All digits are joined and every other byte is dropped, including those of accidental signs,
    // so a label with two separate numbers would read as one.
    std::string digits;
    for (char c : label)
        if (c >= '0' && c <= '9') digits += c;
    int value = 0;
    // from_chars fails on an empty string and reports result_out_of_range for digits too long for
    // an int; either failure, or an unparsed tail, gives nullopt.
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return value;
}

}  // namespace

NoteFinderViewController::NoteFinderViewController(ScreenDependencies deps)
    : MainViewController(deps) {
    keyTheory_ = std::make_unique<KeyTheory>(hub().theory(), hub().keyState());
    // Every slot starts empty, so the buttons stay disabled and viewButtonSelected ignores them
    // until updateNotes places elements.
    slotIndex_.fill(kNoElement);
    // The Root is shown by default until loadShowMap replaces the map on appear.
    showMap_[0] = true;
}

NoteFinderViewController::~NoteFinderViewController() {
    *alive_ = false;
}

// --- hooks

void NoteFinderViewController::localViewLoad() {
    MainViewController::localViewLoad();
    rebuildPickerLists();
}

void NoteFinderViewController::viewWillAppearLocal() {
    // This observer handles the notification that processSelectRow posts.
    hub().notifications().addObserver(this, kSelectedNewKey,
                                      [this](const Notification&) { selectedNewKey(); });
    // The map and the interval setting are read before the base refresh below, so the first
    // updateNotes draws with them.
    loadShowMap();
    showNoteFinderInterval_ = hub().settings().showNoteFinderInterval();
    // Refreshes, which places the wheels and shows the degrees.
    MainViewController::viewWillAppearLocal();
}

void NoteFinderViewController::viewWillDisappearLocal() {
    // Saving must come before clearing: saved afterwards, the stored value would be 0, which
    // mapFromStored reads back as the Root alone.
    saveShowMap();
    showMap_.fill(false);
    // Nothing shown: the board and the guitar are left dark.
    updateNotes();
}

void NoteFinderViewController::refresh() {
    // Taps choose one note a string, as the chord detective's do.
    if (fretboard()) board().setupNoteSelectionMode(true);
    MainViewController::refresh();
    // The lists are rebuilt before placeWheels, which looks the hub's key and type up in them.
    rebuildPickerLists();
    placeWheels();
    updateShowNotesMode();
    // Fingerings are not this screen's: their switch stays off while it is in front.
    hub().setShowChordFingering(false);
    refreshHighlights();
    updateNotes();
}

bool NoteFinderViewController::processMenuItem(const std::string& name) {
    // This is the only item screenMenuItems lists for this screen; anything else goes to the
    // default handling.
    if (name == "Show Notes/Position") {
        changeNoteDisplayMode();
        return true;
    }
    return processMenuItemDefault(name);
}

void NoteFinderViewController::showOrHideNotes(ScreenFretboard& view) {
    MainViewController::showOrHideNotes(view);
    // Degrees are drawn only on this screen's own fretboard, once notes exist and while that
    // board's controller is this one.
    if (&view == fretboard() && notes_ && view.viewController() == this)
        view.showFindNotes(*notes_);
}

// --- the wheels

void NoteFinderViewController::rebuildPickerLists() {
    // The keys written in the scale's mode.
    picker_.setKeys(writtenKeyNames(hub().scaleType().find("Minor") != std::string::npos));
    picker_.setScaleTypes(hub().settings().advanced() ? hub().theory().scaleTypeNamesAdvanced()
                                                      : hub().theory().scaleTypeNamesBasic());
}

void NoteFinderViewController::placeWheels() {
    using P = ScaleAndKeyOnlyPicker;
    // An unknown scale type falls back to index 5, or to the last entry with fewer than six; an
    // empty list yields -1, which rowInBand and selectRow pass over.
    int type = picker_.indexOf(hub().scaleType(), P::kScaleType);
    if (type < 0) type = std::min(5, picker_.count(P::kScaleType) - 1);
    int key = picker_.indexOf(hub().currentKey(), P::kKey);
    // An unknown key starts the wheel at the first entry.
    if (key < 0) key = 0;
    // Band 10 keeps the wheel far from both ends: 12 keys give row index + 120, while 83 advanced
    // types have only six whole bands and land in band 5, row index + 415.
    picker_.selectRow(picker_.rowInBand(type, P::kScaleType, 10), P::kScaleType);
    picker_.selectRow(picker_.rowInBand(key, P::kKey, 10), P::kKey);
}

void NoteFinderViewController::processSelectRow(int row, int component) {
    const int count = picker_.count(component);
    // An empty wheel or a negative row changes nothing; this check also keeps the modulo below
    // from dividing by zero.
    if (count == 0 || row < 0) return;
    const std::string entry = picker_.entryForRow(row, component);
    if (component == ScaleAndKeyOnlyPicker::kKey)
        hub().setCurrentKey(entry);
    else
        hub().setScaleType(entry);
    // Switching between a minor and a non-minor type changes how keys are written, so the key list
    // is rebuilt and the key wheel put back on the current key, or the first entry, in band 10.
    if (component != ScaleAndKeyOnlyPicker::kKey &&
        picker_.keys() != writtenKeyNames(hub().scaleType().find("Minor") != std::string::npos)) {
        rebuildPickerLists();
        using P = ScaleAndKeyOnlyPicker;
        const int key = std::max(0, picker_.indexOf(hub().currentKey(), P::kKey));
        picker_.selectRow(picker_.rowInBand(key, P::kKey, 10), P::kKey);
    }
    // selectedNewKey, which handles the notification, reads the wheels' selected rows; this row
    // and the one set after the post show the same entry.
    picker_.selectRow(row, component);
    hub().notifications().post(kSelectedNewKey);
    // The wheel then rests on the same entry in the second band: with 12 entries, row 130 becomes
    // 130 % 12 + 12 = 22.
    picker_.selectRow(row % count + count, component);
    changed();
}

void NoteFinderViewController::selectedNewKey() {
    selectedNewKeyRow(picker_.selectedRow(ScaleAndKeyOnlyPicker::kScaleType));
}

void NoteFinderViewController::selectedNewKeyRow(int row) {
    using P = ScaleAndKeyOnlyPicker;
    // The hub stores the type's index within the list, whatever band the row is in; with no types
    // or a negative row the hub's selection is left as it is.
    if (const int types = picker_.count(P::kScaleType); types > 0 && row >= 0)
        hub().setCurrentlySelectedScale(static_cast<std::int16_t>(row % types));
    const std::string key = picker_.entryForRow(picker_.selectedRow(P::kKey), P::kKey);
    const std::string type = picker_.entryForRow(picker_.selectedRow(P::kScaleType), P::kScaleType);
    // Each call takes a new generation, and a completion whose number no longer matches is
    // dropped, so only the latest wheel state lands.
    const unsigned generation = ++generation_;
    std::weak_ptr<bool> alive = alive_;
    MainQueue& main = hub().queueMain();
    const KeyTheory* theory = keyTheory_.get();
    // The key, type, generation, weak flag and KeyTheory pointer are captured by value for the
    // chord queue; the result is posted back to the main queue before this object's state is
    // touched.
    hub().queueChordCalc().async([=, this, &main] {
        auto definition = theory->scaleDefinitionForKey(key, type);
        main.post([this, alive, generation, definition] {
            // A later change of the wheels overtakes this one.
            if (alive.expired() || generation != generation_) return;
            scaleDefinition_ = definition;
            updateNotes();
        });
    });
}

// --- buttons

void NoteFinderViewController::viewButtonSelected(int slot) {
    // Only buttons that updateNotes enabled can toggle.
    if (slot < 0 || slot >= kSlots || slotIndex_[static_cast<std::size_t>(slot)] == kNoElement)
        return;
    auto& shown = showMap_[static_cast<std::size_t>(slot)];
    shown = !shown;
    // updateNotes recomputes the slots and applies the flags, so the new flag reaches the board.
    updateNotes();
}

void NoteFinderViewController::coreButtonSelected() {
    // Slots 0, 2 and 4 are turned on and the rest off; allon_ and its title are left as they were.
    showMap_ = {true, false, true, false, true, false, false};
    updateNotes();
}

void NoteFinderViewController::allViewButtonSelected() {
    allon_ = !allon_;
    // Hiding all leaves the Root as it was, so that the key stays in sight.
    for (int j = 1; j < kSlots; ++j) showMap_[static_cast<std::size_t>(j)] = allon_;
    if (allon_) showMap_[0] = true;
    updateNotes();
}

void NoteFinderViewController::chooseScaleType(const std::string& type) {
    hub().setScaleType(type);
    const int index = picker_.indexOf(type, ScaleAndKeyOnlyPicker::kScaleType);
    // A type not on the current wheel list is only taken by the hub and redrawn; the wheel and the
    // selected-scale index stay as they are.
    if (index < 0) {
        updateNotes();
        return;
    }
    // This is the second-band row, the same band processSelectRow leaves the wheel in.
    const int row = index + picker_.count(ScaleAndKeyOnlyPicker::kScaleType);
    picker_.selectRow(row, ScaleAndKeyOnlyPicker::kScaleType);
    // The lookup starts as it would for a wheel change, but no notification is posted.
    selectedNewKeyRow(row);
    changed();
}

void NoteFinderViewController::majorButtonPushed() {
    chooseScaleType("Major");
}

void NoteFinderViewController::minorButtonPushed() {
    chooseScaleType("Minor");
}

void NoteFinderViewController::changeNoteDisplayMode() {
    showNoteFinderInterval_ = !showNoteFinderInterval_;
    hub().settings().setShowNoteFinderInterval(showNoteFinderInterval_);
    // This only relabels the notes already built; nothing is recomputed.
    if (fretboard() && notes_ && board().viewController() == this) board().showFindNotes(*notes_);
    changed();
}

// --- the degrees

void NoteFinderViewController::updateNotes() {
    const std::string key = hub().currentKey();
    const std::string type = hub().scaleType();
    scaleDefinition_ = keyTheory_->scaleDefinitionForKey(key, type);
    const auto pitch = hub().theory().noteNumberForString(key);
    // The pitch class comes from a double modulo, so -1 gives 11 and 14 gives 2; a key the theory
    // cannot read counts as 0.
    notes_.emplace(pitch ? ((*pitch % 12) + 12) % 12 : 0, scaleDefinition_);
    // Named in the key as it is written: each degree on its own letter.
    notes_->setWrittenKey(parseSpelledNote(key));

    // Titles, labels and placements are rebuilt from scratch, so a slot the new scale leaves empty
    // shows nothing.
    buttonNameArray_.fill("");
    buttonDegreeArray_.fill("");
    slotIndex_.fill(kNoElement);
    // The element whose note name each slot shows.
    std::array<int, kSlots> placed;
    placed.fill(-1);
    const bool flat = hub().currentKeyIsFlat();
    // At most seven elements are examined; any beyond that get no button.
    const int elements = std::min(kSlots, static_cast<int>(notes_->names().size()));
    for (int i = 0; i < elements; ++i) {
        const auto d = degreeNumber(notes_->degreeName(i));
        if (!d || *d < 1 || *d > kSlots) continue;  // no button for such a degree
        // Example with degrees 1 ♭3 4 ♭5 5 ♭7: they fill slots 0, 2, 3 and 4; then 5 moves to slot
        // 5 because ♭5 holds slot 4, and ♭7 goes to slot 6, leaving slot 1 empty.
        int slot = *d - 1;
        if (placed[static_cast<std::size_t>(slot)] >= 0) {
            if (i >= 6) {
                // The last element shares the slot: its name, the first one's label.
                buttonNameArray_[static_cast<std::size_t>(slot)] = notes_->noteName(i, flat);
                placed[static_cast<std::size_t>(slot)] = i;
                continue;
            }
            // The second of a flattened and a natural degree goes to the next slot; after
            // the 7th there is none.
            slot = *d;
            if (slot >= kSlots) continue;
        }
        // A moved element takes the next slot even if that slot is already filled, replacing its
        // occupant.
        buttonNameArray_[static_cast<std::size_t>(slot)] = notes_->noteName(i, flat);
        buttonDegreeArray_[static_cast<std::size_t>(slot)] = notes_->degreeName(i);
        placed[static_cast<std::size_t>(slot)] = i;
    }
    // Element-to-slot references live in NoteFinderNotes' shared tables, so all are reset first,
    // and elements skipped above keep -1.
    for (int e = 0; e < kSlots; ++e) NoteFinderNotes::setReference(e, -1);
    for (int j = 0; j < kSlots; ++j) {
        const int element = placed[static_cast<std::size_t>(j)];
        if (element < 0) continue;
        // The slot's button, colour and show flag all follow the element it names.
        slotIndex_[static_cast<std::size_t>(j)] = element;
        NoteFinderNotes::setReference(element, j);
    }

    keyLabel_ = key + " " + type;
    const auto scaleNotes = keyTheory_->scaleNotesOfKey(key, type);
    noteLabel_.clear();
    const int n = static_cast<int>(scaleNotes.size());
    // The mode is taken modulo the note count with negatives wrapped: with seven notes, mode 9
    // starts at note 2 and mode -1 at note 6; no notes leaves the label empty.
    const int mode = n > 0 ? ((hub().currentMode() % n) + n) % n : 0;
    for (int k = 0; k < n; ++k) {
        if (k > 0) noteLabel_ += "  ";
        noteLabel_ += scaleNotes[static_cast<std::size_t>((mode + k) % n)];
    }

    applyShowFlags();
    if (fretboard() && board().viewController() == this) board().showFindNotes(*notes_);
    changed();
}

void NoteFinderViewController::applyShowFlags() {
    // Elements without a slot of their own are not shown, whatever an earlier scale left.
    for (int e = 0; e < kSlots; ++e) NoteFinderNotes::showForIndex(e, false);
    for (int j = 0; j < kSlots; ++j) {
        const int element = slotIndex_[static_cast<std::size_t>(j)];
        // Each placed element takes its slot's flag; where the seventh element took a slot over,
        // the displaced element stays hidden.
        if (element != kNoElement)
            NoteFinderNotes::showForIndex(element, showMap_[static_cast<std::size_t>(j)]);
    }
}

// --- the stored selection

std::array<bool, NoteFinderViewController::kSlots> NoteFinderViewController::mapFromStored(
    int stored) {
    // 0, 1 and negative values all mean the Root alone.
    if (stored < 2) stored = 1;
    std::array<bool, kSlots> map{};
    // Bit p sets slot p: 21 (binary 10101) gives slots 0, 2 and 4, and bits from 7 up are ignored.
    for (int p = 0; p < kSlots; ++p) map[static_cast<std::size_t>(p)] = (stored >> p) & 1;
    return map;
}

int NoteFinderViewController::storedMap() const {
    int stored = 0;
    for (int p = 0; p < kSlots; ++p)
        if (showMap_[static_cast<std::size_t>(p)]) stored |= 1 << p;
    return stored;
}

void NoteFinderViewController::loadShowMap() {
    showMap_ = mapFromStored(hub().noteFinderMap());
}

void NoteFinderViewController::saveShowMap() {
    hub().setNoteFinderMap(storedMap());
}

NoteFinderScreenState NoteFinderViewController::noteFinderState() const {
    NoteFinderScreenState s;
    s.allOn = allon_;
    s.allTitle = allon_ ? "HIDE ALL" : "SHOW ALL";
    s.showIntervals = showNoteFinderInterval_;
    s.noteNamesHighlighted = !showNoteFinderInterval_;
    s.keyLabel = keyLabel_;
    s.noteLabel = noteLabel_;
    for (int j = 0; j < kSlots; ++j) {
        const auto u = static_cast<std::size_t>(j);
        auto& d = s.degrees[u];
        d.title = buttonNameArray_[u];
        d.degreeLabel = buttonDegreeArray_[u];
        // A button is enabled exactly when an element sits in its slot, which is also what
        // viewButtonSelected requires.
        d.enabled = slotIndex_[u] != kNoElement;
        d.highlighted = showMap_[u];
        // Slot j's colour is colour code j, as the board draws the element placed there.
        d.colour = static_cast<NoteColour>(j);
    }
    return s;
}

}  // namespace doveded
