/*
 * Adapts the chords presenter to QML. The constructor sets a change listener on the presenter.
 * Each presenterChanged rebuilds the key and chord-type name lists and the fingering rows from the
 * presenter's picker. It emits listsChanged only when the lists differ and fingeringsChanged only
 * when setRows reports a change, then always emits screenChanged. Getters read through live(),
 * which is null once the presenter's lifetime has expired, and then yield -1, an empty string or
 * false. Selection actions turn QML list indexes into rows of the picker's endless wheel before
 * passing them on.
 */
#include "screens/chords/chords_screen.h"

#include <QVariantMap>
#include <algorithm>

#include "app/screen_registration.h"
#include "fretboard/fretboard_view.h"
#include "fretboard/hub_fretboards.h"
#include "fretboard_qt/fingering_list_model.h"
#include "fretboard_qt/fretboard_adapter.h"
#include "screens/chords/chords_view_controller.h"
#include "store/doveded_shared_data.h"
#include "theory/note_speller.h"
#include "ui/app_frame.h"

namespace doveded {

namespace {

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

QStringList toList(const std::vector<std::string>& entries) {
    QStringList out;
    out.reserve(static_cast<qsizetype>(entries.size()));
    for (const auto& e : entries) out.append(q(e));
    return out;
}

}  // namespace

ChordsScreen::ChordsScreen(ChordsViewController& presenter, ScreenContext& context, QObject* parent)
    : QObject(parent),
      hub_(context.hub),
      board_(hubFretboardView(context.hub)),
      adapter_(context.board),
      controller_(&presenter),
      presenterAlive_(presenter.lifetime()) {
    // The listener captures this; the destructor removes it while the presenter still exists.
    controller_->setChangeListener([this] { presenterChanged(); });
    // Fills the lists and rows before QML first reads them.
    presenterChanged();
}

ChordsScreen::~ChordsScreen() {
    // After expiry controller_ dangles, so the listener is cleared only while the presenter lives.
    if (controller_ && !presenterAlive_.expired()) controller_->setChangeListener(nullptr);
}

void ChordsScreen::presenterChanged() {
    // Settings such as the playing hand or the wood reach the board without a report of their
    // own: the drawn board catches up when they have changed its geometry.
    if (!(board_.geometry() == adapter_.geometry())) adapter_.refresh();

    QStringList keys, types;
    QVariantList rows;
    // With the presenter gone, the lists and rows stay empty, so the comparison below clears what
    // QML shows.
    if (live()) {
        keys = toList(live()->picker().keys());
        types = toList(live()->picker().chordTypes());
        rows = FingeringListModel::rowsFor(live()->pickerScaleChords(), board_, hub_.noteSpeller());
    }
    // Comparing first keeps listsChanged from firing on every presenter change when only the
    // selection or state moved.
    if (keys != keyNames_ || types != chordTypeNames_) {
        keyNames_ = std::move(keys);
        chordTypeNames_ = std::move(types);
        emit listsChanged();
    }
    // setRows returns whether the rows differ from those held.
    if (fingerings_.setRows(std::move(rows))) emit fingeringsChanged();
    emit screenChanged();
}

MainViewController* ChordsScreen::controller() const {
    return live();
}

QObject* ChordsScreen::fretboard() const {
    return &adapter_;
}

bool ChordsScreen::pianoMode() const {
    return board_.pianoMode();
}

namespace {

// The wheel repeats its list, so with 12 keys row 14 gives index 2; a negative row or an empty
// list gives -1.
int wrapIndex(int row, qsizetype count) {
    if (count <= 0 || row < 0) return -1;
    return row % static_cast<int>(count);
}

}  // namespace

int ChordsScreen::keyIndex() const {
    return live() ? wrapIndex(live()->picker().selectedRow(ChordPicker::kKey), keyNames_.size())
                  : -1;
}

int ChordsScreen::chordTypeIndex() const {
    return live() ? wrapIndex(live()->picker().selectedRow(ChordPicker::kChordType),
                              chordTypeNames_.size())
                  : -1;
}

int ChordsScreen::fingeringIndex() const {
    // Fingering rows are clamped, not wrapped: with 4 fingerings, row 7 gives 3.
    if (!live() || fingerings_.count() == 0) return -1;
    return std::clamp(live()->picker().selectedRow(ChordPicker::kFingering), 0,
                      fingerings_.count() - 1);
}

QString ChordsScreen::currentKey() const {
    return q(hub_.currentKey());
}

QString ChordsScreen::currentChordType() const {
    return q(hub_.chordType());
}

bool ChordsScreen::detectiveOn() const {
    return live() && live()->chordDetectorOn();
}

QString ChordsScreen::transposerTitle() const {
    return live() ? q(live()->chordsState().transposerTitle) : QString();
}

bool ChordsScreen::transposerEnabled() const {
    return live() && live()->chordsState().transposerEnabled;
}

bool ChordsScreen::transposerHighlighted() const {
    return live() && live()->chordsState().transposerHighlighted;
}

QString ChordsScreen::detectorText() const {
    return live() ? q(live()->chordsState().detectorText) : QString();
}

QString ChordsScreen::chordNoteText() const {
    return live() ? q(live()->chordsState().chordNoteText) : QString();
}

QString ChordsScreen::selectionTitle() const {
    // Fixed text from a default-constructed ChordsScreenState, available with no presenter.
    return q(ChordsScreenState{}.selectionTitle);
}

QString ChordsScreen::optionsTitle() const {
    return q(ChordsScreenState{}.optionsTitle);
}

QString ChordsScreen::playingTitle() const {
    return q(ChordsScreenState{}.playingTitle);
}

QString ChordsScreen::selectorLabel() const {
    return q(ChordsScreenState{}.selectorLabel);
}

bool ChordsScreen::searching() const {
    return live() && live()->chordsState().searching;
}

int ChordsScreen::capoFret() const {
    // A negative capo position reads as fret 0.
    return std::max(0, static_cast<int>(hub_.capoPosition()));
}

// --- actions

void ChordsScreen::selectKey(int index) {
    // With 12 keys, index 2 becomes row 14, which wrapIndex maps back to index 2.
    if (!live() || index < 0 || index >= keyNames_.size()) return;
    // The middle band of the endless wheel.
    live()->processSelectRow(static_cast<int>(keyNames_.size()) + index, ChordPicker::kKey);
}

void ChordsScreen::selectChordType(int index) {
    // Same middle-band mapping as selectKey, using the chord-type list's length.
    if (!live() || index < 0 || index >= chordTypeNames_.size()) return;
    live()->processSelectRow(static_cast<int>(chordTypeNames_.size()) + index,
                             ChordPicker::kChordType);
}

void ChordsScreen::selectFingering(int index) {
    if (!live() || index < 0 || index >= fingerings_.count()) return;
    // Fingerings are not repeated on a wheel, so the list index is the row itself.
    live()->processSelectRow(index, ChordPicker::kFingering);
}

void ChordsScreen::reselectFingering() {
    if (live()) live()->reselectRow();
}

void ChordsScreen::nextFingering() {
    if (live()) live()->downButtonPushed();
}

void ChordsScreen::previousFingering() {
    if (live()) live()->upButtonPushed();
}

void ChordsScreen::firstFingering() {
    if (live()) live()->homeButtonPushed();
}

void ChordsScreen::major() {
    if (live()) live()->majorButtonPushed();
}

void ChordsScreen::minor() {
    if (live()) live()->minorButtonPushed();
}

void ChordsScreen::toggleDetective() {
    if (live()) live()->toggleNoteDetectionMode();
}

void ChordsScreen::toggleTransposer() {
    if (live()) live()->togglechordTransposerAndToneButton();
}

void ChordsScreen::playChord() {
    if (live()) live()->playChordButtonPushed();
}

}  // namespace doveded

namespace doveded {

void registerChordsScreen(ScreenRegistry& registry) {
    auto screen = screenRegistration<ChordsViewController, ChordsScreen>(
        "Chords", QStringLiteral("Chords"), QStringLiteral("ChordsView.qml"),
        QStringLiteral("chords"));
    registry.add(std::move(screen));
}

}  // namespace doveded
