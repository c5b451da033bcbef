/*
 * Adapts the comparison presenter to QML. It exposes both hub fretboards through their adapters,
 * the shared key and chord-type wheels, one fingering list model per instrument, and the capo,
 * tuning and popover state. The presenter calls `presenterChanged` through its change listener;
 * that method rebuilds the cached wheel names and fingering rows, then emits signals so QML
 * re-reads the properties. Every read and action goes through `live()`, which yields nullptr once
 * the presenter's lifetime token has expired. Actions forward the QML wheel indexes to the
 * presenter, shifting key and chord-type indexes into the middle band of the endless wheel.
 */
#include "screens/comparison/comparison_screen.h"

#include <algorithm>

#include "app/screen_registration.h"
#include "fretboard/fretboard_view.h"
#include "fretboard/hub_fretboards.h"
#include "fretboard_qt/fretboard_adapter.h"
#include "screens/comparison/comparison_view_controller.h"
#include "store/doveded_shared_data.h"
#include "theory/note_speller.h"
#include "ui/app_frame.h"

namespace doveded {

namespace {

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// Converts each entry in order; an empty vector gives an empty list.
QStringList toList(const std::vector<std::string>& entries) {
    QStringList out;
    out.reserve(static_cast<qsizetype>(entries.size()));
    for (const auto& e : entries) out.append(q(e));
    return out;
}

// Folds a row of the endless wheel back onto one entry, e.g. row 14 over 12 keys gives 2; a
// negative row or an empty list gives -1, meaning no selection.
int wrapIndex(int row, qsizetype count) {
    if (count <= 0 || row < 0) return -1;
    return row % static_cast<int>(count);
}

}  // namespace

// Keeps a weak lifetime token beside the raw presenter pointer, so `live()` can tell when the
// presenter has gone without owning it.
ComparisonScreen::ComparisonScreen(ComparisonViewController& presenter, ScreenContext& context,
                                   QObject* parent)
    : QObject(parent),
      hub_(context.hub),
      board_(hubFretboardView(context.hub)),
      board2_(hubFretboardView2(context.hub)),
      adapter_(context.board),
      adapter2_(context.board2),
      controller_(&presenter),
      presenterAlive_(presenter.lifetime()) {
    // Wires the presenter to this object, then pulls its current state at once so the properties
    // are filled before QML first reads them.
    controller_->setChangeListener([this] { presenterChanged(); });
    presenterChanged();
}

// Detaches the listener only while the presenter still exists; calling into a destroyed presenter
// would touch freed memory.
ComparisonScreen::~ComparisonScreen() {
    if (controller_ && !presenterAlive_.expired()) controller_->setChangeListener(nullptr);
}

// Runs after each presenter change. Rebuilds the cached lists and rows, then signals only what
// differs, so QML wheels are not reset needlessly.
void ComparisonScreen::presenterChanged() {
    // Settings such as the playing hand or the wood reach the boards without a report of their
    // own: a drawn board catches up when they have changed its geometry.
    if (!(board_.geometry() == adapter_.geometry())) adapter_.refresh();
    if (!(board2_.geometry() == adapter2_.geometry())) adapter2_.refresh();

    // These stay empty while the presenter is gone, which clears the wheels and fingering lists.
    QStringList keys, types;
    QVariantList rows, rows2;
    if (live()) {
        keys = toList(live()->picker().keys());
        types = toList(live()->picker().chordTypes());
        const NoteSpeller speller = hub_.noteSpeller();
        rows = FingeringListModel::rowsFor(live()->side(1).diagrams, board_, speller);
        rows2 = FingeringListModel::rowsFor(live()->side(2).diagrams, board2_, speller);
    }
    // Replacing the name lists rebuilds the wheels in QML, so `listsChanged` is emitted only when
    // the key or type names actually differ, e.g. when the keys switch to minor spellings.
    if (keys != keyNames_ || types != chordTypeNames_) {
        keyNames_ = std::move(keys);
        chordTypeNames_ = std::move(types);
        emit listsChanged();
    }
    // Both models are given their rows before either result is tested, so an early true cannot
    // skip updating the second model.
    const bool changed1 = fingerings_.setRows(std::move(rows));
    const bool changed2 = fingerings2_.setRows(std::move(rows2));
    if (changed1 || changed2) emit fingeringsChanged();
    // Emitted on every change, because the indexes, labels and flags are read freshly from the
    // presenter and the hub.
    emit screenChanged();
}

QObject* ComparisonScreen::fretboard() const {
    return &adapter_;
}

QObject* ComparisonScreen::fretboard2() const {
    return &adapter2_;
}

bool ComparisonScreen::pianoMode() const {
    return board_.pianoMode();
}

bool ComparisonScreen::pianoMode2() const {
    return board2_.pianoMode();
}

int ComparisonScreen::keyIndex() const {
    return live() ? wrapIndex(live()->picker().selectedRow(ChordPicker::kKey), keyNames_.size())
                  : -1;
}

int ComparisonScreen::chordTypeIndex() const {
    return live() ? wrapIndex(live()->picker().selectedRow(ChordPicker::kChordType),
                              chordTypeNames_.size())
                  : -1;
}

int ComparisonScreen::fingeringIndexOf(int instrument) const {
    const auto& list = fingeringList(instrument);
    if (!live() || list.count() == 0) return -1;
    // The presenter's row may lie past the current list, e.g. row 7 with 5 rows shows 4; an empty
    // list gives -1.
    return std::clamp(live()->side(instrument).selectedRow, 0, list.count() - 1);
}

bool ComparisonScreen::searchingOf(int instrument) const {
    return live() && live()->side(instrument).searching;
}

QString ComparisonScreen::instrumentName() const {
    return q(hub_.currentInstrument());
}

QString ComparisonScreen::instrumentName2() const {
    return q(hub_.currentInstrument2());
}

// Shows 0 when the stored capo position is negative.
int ComparisonScreen::capoFret() const {
    return std::max(0, static_cast<int>(hub_.capoPosition()));
}

int ComparisonScreen::capoFret2() const {
    return std::max(0, static_cast<int>(hub_.capoPosition2()));
}

bool ComparisonScreen::chooserOpenFor(int instrument) const {
    return live() && live()->showing(Popover::InstrumentChooser) &&
           live()->instrumentChooserSlot() == instrument;
}

bool ComparisonScreen::tunerOpenFor(int instrument) const {
    return live() && live()->showing(Popover::StringTuner) &&
           live()->stringTunerSlot() == instrument;
}

// The button stays lit while the instrument's tuner is open, even when the tuning has not changed.
bool ComparisonScreen::tuningHighlighted() const {
    return hub_.alternateTuning() || tunerOpenFor(1);
}

bool ComparisonScreen::tuningHighlighted2() const {
    return hub_.alternateTuning2() || tunerOpenFor(2);
}

QString ComparisonScreen::chordLabel() const {
    return live() ? q(live()->chordLabel()) : QString();
}

QString ComparisonScreen::instrumentTitle() const {
    return QString::fromLatin1(ComparisonViewController::kInstrument1Title);
}

QString ComparisonScreen::selectionTitle() const {
    return QString::fromLatin1(ComparisonViewController::kSelectionTitle);
}

QString ComparisonScreen::instrumentTitle2() const {
    return QString::fromLatin1(ComparisonViewController::kInstrument2Title);
}

// --- actions

void ComparisonScreen::selectKey(int index) {
    // The presenter works in rows of a wheel with three copies of the list, so index 3 of 12 keys
    // becomes row 15.
    if (!live() || index < 0 || index >= keyNames_.size()) return;
    // The middle band of the endless wheel.
    live()->processSelectRow(static_cast<int>(keyNames_.size()) + index, ChordPicker::kKey);
}

void ComparisonScreen::selectChordType(int index) {
    if (!live() || index < 0 || index >= chordTypeNames_.size()) return;
    live()->processSelectRow(static_cast<int>(chordTypeNames_.size()) + index,
                             ChordPicker::kChordType);
}

void ComparisonScreen::selectFingering(int instrument, int index) {
    if (live()) live()->selectRow(index, instrument);
}

void ComparisonScreen::reselectFingering(int instrument) {
    if (live()) live()->reselectRow(instrument);
}

void ComparisonScreen::chooseInstrument(int instrument) {
    if (live()) live()->showInstrumentChooser(instrument);
}

void ComparisonScreen::tuneStrings(int instrument) {
    if (!live()) return;
    if (instrument == 2)
        live()->tuneStrings2();
    else
        live()->tuneStrings();
}

void ComparisonScreen::toggleCapo(int instrument) {
    // The capo toggles through the presenter's menu handling, by item name, as the menu would.
    if (live()) live()->menuStringItemSelected(instrument == 2 ? "Instrument 2 Capo" : "Capo");
}

}  // namespace doveded

namespace doveded {

// Registers this screen type against its presenter type under the identifier `Comparison`, with
// its title and QML view.
void registerComparisonScreen(ScreenRegistry& registry) {
    auto screen = screenRegistration<ComparisonViewController, ComparisonScreen>(
        "Comparison", QStringLiteral("Comparison"), QStringLiteral("ComparisonView.qml"),
        QStringLiteral("comparison"));
    registry.add(std::move(screen));
}

}  // namespace doveded
