/*
 * Drives the Scales screen. The hub holds the key, scale type, mode, capo, repeat flag and
 * selected layout, and this controller derives from them the picker lists, the instrument's
 * layouts, their diagrams and the screen texts. updateScaleValues is the recompute step: it
 * rebuilds layouts and diagrams, resets the layout selection to the first one and redraws the
 * board. Key, type, mode, capo and tuning changes all end in it. Playback goes through play, and
 * the board's completion notification feeds endPlayScale; each state change ends in changed(),
 * which reaches the screen's listener.
 */
#include "screens/scales/scales_view_controller.h"

#include <algorithm>
#include <any>

#include "instrument/instrument_tools_model.h"
#include "platform/notification_names.h"
#include "store/doveded_shared_data.h"
#include "theory/key_theory.h"
#include "theory/spelling.h"

namespace doveded {

ScalesViewController::ScalesViewController(ScreenDependencies deps) : MainViewController(deps) {
    keyTheory_ = std::make_unique<KeyTheory>(hub().theory(), hub().keyState());
}

ScalesViewController::~ScalesViewController() = default;

// --- hooks

void ScalesViewController::localViewLoad() {
    MainViewController::localViewLoad();
    // Every load starts on the first layout.
    hub().setCurrentlySelectedScale(0);
    rebuildPickerLists();
}

void ScalesViewController::viewWillAppearLocal() {
    MainViewController::viewWillAppearLocal();
    // The observer is added on each appearance. The notification's object is a bool that is true
    // for a reverse run; a missing or non-bool object counts as a forward run.
    hub().notifications().addObserver(this, kPlayScaleComplete, [this](const Notification& n) {
        const auto* reverse = std::any_cast<bool>(&n.object);
        endPlayScale(reverse && *reverse);
    });
    changed();
}

void ScalesViewController::refresh() {
    // Note selection mode is switched off before the base refresh runs.
    board().setupNoteSelectionMode(false);
    MainViewController::refresh();
    rebuildPickerLists();
    showModeDetail();
    updateScaleValues();
    changed();
}

void ScalesViewController::redrawShown() {
    showCurrentLayout();
}

void ScalesViewController::tuneComplete(ScreenFretboard& view, bool modified) {
    MainViewController::tuneComplete(view, modified);
    // Only a tuning of this screen's own fretboard triggers a recompute.
    if (&view == fretboard()) updateScaleValues();
}

void ScalesViewController::updateAfterCapoMove(int fret) {
    // A negative fret is stored as capo 0.
    hub().setCapoPosition(static_cast<std::int8_t>(std::max(fret, 0)));
    updateScaleValues();
}

void ScalesViewController::rebuildPickerLists() {
    // The keys written in the scale's mode.
    picker_.setKeys(writtenKeyNames(hub().scaleType().find("Minor") != std::string::npos));
    picker_.setScaleTypes(hub().settings().advanced() ? hub().theory().scaleTypeNamesAdvanced()
                                                      : hub().theory().scaleTypeNamesBasic());
    // Selects the hub's key and type on the rebuilt wheels. When an entry is absent from the new
    // list, the wheel keeps its previous row.
    const int keyRow = picker_.rowForEntry(hub().currentKey(), ScalePicker::kKey);
    if (keyRow >= 0) picker_.selectRow(keyRow, ScalePicker::kKey);
    const int typeRow = picker_.rowForEntry(hub().scaleType(), ScalePicker::kScaleType);
    if (typeRow >= 0) picker_.selectRow(typeRow, ScalePicker::kScaleType);
}

// --- the picker

void ScalesViewController::processSelectRow(int row, int component) {
    if (component == ScalePicker::kKey || component == ScalePicker::kScaleType) {
        const auto& list = component == ScalePicker::kKey ? picker_.keys() : picker_.scaleTypes();
        const int count = static_cast<int>(list.size());
        // An empty list or a negative row changes nothing, and no change is reported.
        if (count == 0 || row < 0) return;
        const std::string entry = picker_.entryForRow(row, component);
        if (component == ScalePicker::kKey)
            hub().setCurrentKey(entry);
        else
            hub().setScaleType(entry);
        // Switching between minor and non-minor types changes the key spellings, so the lists are
        // rebuilt before the recompute.
        if (picker_.keys() != writtenKeyNames(hub().scaleType().find("Minor") != std::string::npos))
            rebuildPickerLists();
        // Resets the mode to 0 and recomputes, which also sets the hub's selected layout back to
        // 0.
        selectedNewKey();
        // Moves the wheel into its second cycle: row 27 with 12 keys becomes 15.
        picker_.selectRow(row % count + count, component);
    } else if (component == ScalePicker::kLayout) {
        // A row past the layouts returns at once, so nothing is shown or reported.
        if (row < 0 || row >= static_cast<int>(layouts_.size())) return;
        hub().setCurrentlySelectedScale(static_cast<std::int16_t>(row));
        picker_.selectRow(row, component);
    }
    // Both branches end by showing the layout the hub holds as selected; after a key or type
    // change that is layout 0.
    selectScale();
    changed();
}

void ScalesViewController::selectScale() {
    // The hub's stored layout index is the source of truth; the picker ignores an index it has no
    // row for.
    picker_.selectRow(hub().currentlySelectedScale(), ScalePicker::kLayout);
    showCurrentLayout();
}

void ScalesViewController::reselectRow() {
    selectScale();
    changed();
}

const ScaleLayout* ScalesViewController::scaleValueArrayForRow(int row) const {
    if (row < 0 || row >= static_cast<int>(layouts_.size())) return nullptr;
    return &layouts_[static_cast<std::size_t>(row)];
}

void ScalesViewController::showCurrentLayout() {
    if (!fretboard()) return;
    // With no layouts nothing is drawn, and the board keeps what it had.
    if (const ScaleLayout* layout = currentScale()) board().showScalePositions(*layout);
}

// --- scale values

void ScalesViewController::selectedNewKey() {
    hub().setCurrentMode(0);
    updateScaleValues();
    showModeDetail();
}

void ScalesViewController::updateScaleValues() {
    const std::string key = hub().currentKey();
    const std::string type = hub().scaleType();
    nameText_ = key + " " + type;
    updateScaleNoteText();

    layouts_.clear();
    // The pitch class is folded into 0–11, so -1 becomes 11 and 14 becomes 2.
    const auto pc = hub().theory().noteNumberForString(key);
    auto* model = hub().instrumentModel();
    if (model && pc) {
        const int capo = std::max(0, static_cast<int>(hub().capoPosition()));
        layouts_ = model->scalesForScaleTypeWithMode(hub().currentMode(), ((*pc % 12) + 12) % 12,
                                                     type, capo, model->numberOfStrings());
    }
    // Each recompute starts again on the first layout.
    hub().setCurrentlySelectedScale(0);
    diagrams_.clear();
    const bool left = hub().leftHandedNess();
    const bool flip = hub().flipGuitar();
    // The board may not be set up for the instrument yet (the screen's first appearance after
    // another screen had the board): then the instrument says how many strings there are.
    const int boardStrings = fretboard() ? board().numberOfStrings() : 0;
    const int strings = boardStrings > 0 ? boardStrings : model ? model->numberOfStrings() : 0;
    for (std::size_t i = 0; i < layouts_.size(); ++i)
        diagrams_.push_back(
            ScaleDiagram::forLayout(layouts_[i], static_cast<int>(i), strings, left, flip));
    picker_.setLayoutCount(static_cast<int>(layouts_.size()));
    // The layout wheel is set back to row 0 to match the hub's reset.
    picker_.selectRow(0, ScalePicker::kLayout);

    if (fretboard()) {
        board().clearNotes();
        showOrHideNotesForScale(board());
        showCurrentLayout();
    }
    changed();
}

void ScalesViewController::updateScaleNoteText() {
    const auto notes = keyTheory_->scaleNotesOfKey(hub().currentKey(), hub().scaleType());
    const int n = static_cast<int>(notes.size());
    // This index bounds the mode wrap: 6 for a seven-note scale, and 0 for an empty one.
    lastNoteOfScaleIndex_ = std::max(0, n - 1);
    noteText_.clear();
    if (n == 0) return;
    // Rotates the notes to start at the mode: C major in mode 1 reads "D  E  F  G  A  B  C".
    const int mode = std::clamp<int>(hub().currentMode(), 0, n - 1);
    for (int i = 0; i < n; ++i) {
        noteText_ += notes[static_cast<std::size_t>((mode + i) % n)];
        if (i + 1 < n) noteText_ += "  ";
    }
}

// --- modes

void ScalesViewController::showScaleModesButtonPushed() {
    showScaleModes_ = !showScaleModes_;
    // Turning modes off returns to the scale itself and recomputes; turning them on keeps the
    // current mode.
    if (!showScaleModes_ && hub().currentMode() != 0) {
        hub().setCurrentMode(0);
        updateScaleValues();
    }
    showModeDetail();
    changed();
}

void ScalesViewController::showModeDetail() {
    if (!showScaleModes_) hub().setCurrentMode(0);
    const int mode = hub().currentMode();
    const auto& theory = hub().theory();
    const auto name = theory.scaleModeNameForScale(hub().scaleType(), mode);
    const auto other = theory.scaleModeNameForScale("Other", mode);
    // A missing mode name falls back to the "Other" ordinal name, then to an empty string.
    modeText_ = showScaleModes_ ? "Mode: " + name.value_or(other.value_or("")) : "";
    modeOtherText_ = showScaleModes_ ? other.value_or("") : "";
    changed();
}

void ScalesViewController::incrementMode() {
    if (!showScaleModes_) return;
    // Every mode, the last one included: after mode n − 1 comes the scale itself again.
    const int next = hub().currentMode() + 1;
    // With seven notes, the mode after 6 is 0.
    hub().setCurrentMode(static_cast<std::int8_t>(next > lastNoteOfScaleIndex_ ? 0 : next));
    showModeDetail();
    updateScaleValues();
}

void ScalesViewController::decrementMode() {
    if (!showScaleModes_) return;
    const int next = hub().currentMode() - 1;
    // Going down from mode 0 wraps to the last mode.
    hub().setCurrentMode(static_cast<std::int8_t>(next < 0 ? lastNoteOfScaleIndex_ : next));
    showModeDetail();
    updateScaleValues();
}

// --- playing

void ScalesViewController::play(bool reverse) {
    const ScaleLayout* layout = currentScale();
    if (!layout || !fretboard()) return;
    // A run in the same direction already under way goes on undisturbed.
    if (board().playingScale(reverse)) return;
    board().playSelectedScale(*layout, reverse);
    (reverse ? reverseHighlighted_ : playHighlighted_) = board().playingScale(reverse);
    changed();
}

void ScalesViewController::playButtonPushed() {
    play(false);
}

void ScalesViewController::reversePlayButtonPushed() {
    play(true);
}

void ScalesViewController::stopButtonPushed() {
    // The board reports back through stopAllPlaying.
    if (fretboard()) board().stopPlayScale();
    // Stopping also turns repeat off and darkens both play buttons.
    stopAllPlaying();
    showCurrentLayout();
}

void ScalesViewController::stopAllPlaying() {
    hub().setRepeatMode(false);
    playHighlighted_ = reverseHighlighted_ = false;
    changed();
}

void ScalesViewController::toggleRepeat() {
    hub().setRepeatMode(!hub().repeatMode());
    changed();
}

void ScalesViewController::endPlayScale(bool reverse) {
    (reverse ? reverseHighlighted_ : playHighlighted_) = false;
    // With repeat on, runs alternate direction: the end of an upward run starts a downward one.
    if (hub().repeatMode()) play(!reverse);
    changed();
}

ScalesScreenState ScalesViewController::scalesState() const {
    ScalesScreenState s;
    s.nameText = nameText_;
    s.noteText = noteText_;
    s.modeText = modeText_;
    s.modeOtherText = modeOtherText_;
    s.modesOn = showScaleModes_;
    s.playHighlighted = playHighlighted_;
    s.reverseHighlighted = reverseHighlighted_;
    // hub() is only available on a non-const object, hence the const_cast.
    s.repeatHighlighted = const_cast<ScalesViewController*>(this)->hub().repeatMode();
    return s;
}

}  // namespace doveded
