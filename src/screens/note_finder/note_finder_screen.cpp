/*
 * Bridges a note-finder presenter to QML. The screen listens to the presenter, and on each change
 * copies the key and scale-type names, the screen state and the degree rows into Qt types. It
 * emits listsChanged only when a list differs, and screenChanged every time. QML actions reach the
 * presenter only while live() yields one, and picker rows are translated between QML's plain list
 * indices and the presenter's repeated wheel bands. DegreeButtonModel exposes the degree rows to
 * QML by role name and signals only the rows that changed.
 */
#include "screens/note_finder/note_finder_screen.h"

#include "app/screen_registration.h"
#include "fretboard/fretboard_view.h"
#include "fretboard/hub_fretboards.h"
#include "fretboard_qt/fretboard_adapter.h"
#include "store/doveded_shared_data.h"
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

// Comparing every shown field lets setRows skip unchanged rows, so QML delegates are not refreshed
// needlessly.
bool sameRow(const DegreeButtonState& a, const DegreeButtonState& b) {
    return a.title == b.title && a.degreeLabel == b.degreeLabel && a.enabled == b.enabled &&
           a.highlighted == b.highlighted && a.colour == b.colour;
}

using P = ScaleAndKeyOnlyPicker;

}  // namespace

// --- the degree buttons

QVariant DegreeButtonModel::data(const QModelIndex& index, int role) const {
    // Invalid or out-of-range indices yield an empty QVariant rather than reading past rows_.
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount()) return {};
    const auto& r = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
        case Title:
            return q(r.title);
        case DegreeLabel:
            return q(r.degreeLabel);
        case Enabled:
            return r.enabled;
        case Highlighted:
            return r.highlighted;
        case Colour:
            return noteFinderColour(r.colour);
        case Slot:
            return index.row();
        default:
            return {};
    }
}

// QML delegates bind to these names; Highlighted is exposed as slotShown, and Slot gives the row
// number itself.
QHash<int, QByteArray> DegreeButtonModel::roleNames() const {
    return {{Title, "noteName"},        {DegreeLabel, "degree"}, {Enabled, "slotEnabled"},
            {Highlighted, "slotShown"}, {Colour, "slotColour"},  {Slot, "slot"}};
}

void DegreeButtonModel::setRows(
    const std::array<DegreeButtonState, NoteFinderNotes::kDegrees>& rows) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (sameRow(rows_[i], rows[i])) continue;
        rows_[i] = rows[i];
        const QModelIndex at = index(static_cast<int>(i));
        emit dataChanged(at, at);
    }
}

// --- the screen

NoteFinderScreen::NoteFinderScreen(NoteFinderViewController& presenter, ScreenContext& context,
                                   QObject* parent)
    : QObject(parent),
      hub_(context.hub),
      board_(hubFretboardView(context.hub)),
      adapter_(context.board),
      controller_(&presenter),
      presenterAlive_(presenter.lifetime()) {
    controller_->setChangeListener([this] { presenterChanged(); });
    presenterChanged();
}

NoteFinderScreen::~NoteFinderScreen() {
    // The weak handle tells whether the presenter still exists; the listener is cleared only then,
    // so a destroyed presenter is never called.
    if (controller_ && !presenterAlive_.expired()) controller_->setChangeListener(nullptr);
}

void NoteFinderScreen::presenterChanged() {
    // Settings such as the playing hand reach the board without a report of their own.
    if (!(board_.geometry() == adapter_.geometry())) adapter_.refresh();
    QStringList keys, types;
    // Without a presenter, keys and types stay empty. The lists below are then cleared, and
    // listsChanged fires if they held names before.
    if (live()) {
        keys = toList(live()->picker().keys());
        types = toList(live()->picker().scaleTypes());
        state_ = live()->noteFinderState();
        degrees_.setRows(state_.degrees);
    }
    if (keys != keyNames_ || types != scaleTypeNames_) {
        keyNames_ = std::move(keys);
        scaleTypeNames_ = std::move(types);
        emit listsChanged();
    }
    emit screenChanged();
}

QObject* NoteFinderScreen::fretboard() const {
    return &adapter_;
}

bool NoteFinderScreen::pianoMode() const {
    return board_.pianoMode();
}

int NoteFinderScreen::keyIndex() const {
    if (!live() || keyNames_.isEmpty()) return -1;
    // The picker row can lie in any repeated band of the wheel, so the modulo maps it back to a
    // list index: with 12 keys, row 15 gives 3.
    return live()->picker().selectedRow(P::kKey) % static_cast<int>(keyNames_.size());
}

int NoteFinderScreen::scaleTypeIndex() const {
    if (!live() || scaleTypeNames_.isEmpty()) return -1;
    return live()->picker().selectedRow(P::kScaleType) % static_cast<int>(scaleTypeNames_.size());
}

bool NoteFinderScreen::majorSelected() const {
    return hub_.scaleType() == "Major";
}

bool NoteFinderScreen::minorSelected() const {
    return hub_.scaleType() == "Minor";
}

// Read from a default-constructed state, so the title is always the default text and never
// anything held in state_.
QString NoteFinderScreen::selectionTitle() const {
    return q(NoteFinderScreenState{}.selectionTitle);
}

QString NoteFinderScreen::quickTitle() const {
    return q(NoteFinderScreenState{}.quickTitle);
}

QString NoteFinderScreen::displayTitle() const {
    return q(NoteFinderScreenState{}.displayTitle);
}

// --- actions

void NoteFinderScreen::selectKey(int index) {
    if (!live() || index < 0 || index >= keyNames_.size()) return;
    // The wheel's second band, as the presenter keeps it.
    live()->processSelectRow(static_cast<int>(keyNames_.size()) + index, P::kKey);
}

void NoteFinderScreen::selectScaleType(int index) {
    if (!live() || index < 0 || index >= scaleTypeNames_.size()) return;
    live()->processSelectRow(static_cast<int>(scaleTypeNames_.size()) + index, P::kScaleType);
}

void NoteFinderScreen::toggleDegree(int slot) {
    if (live()) live()->viewButtonSelected(slot);
}

void NoteFinderScreen::showCore() {
    if (live()) live()->coreButtonSelected();
}

void NoteFinderScreen::toggleAll() {
    if (live()) live()->allViewButtonSelected();
}

void NoteFinderScreen::major() {
    if (live()) live()->majorButtonPushed();
}

void NoteFinderScreen::minor() {
    if (live()) live()->minorButtonPushed();
}

void NoteFinderScreen::toggleNoteDisplay() {
    if (live()) live()->changeNoteDisplayMode();
}

void registerNoteFinderScreen(ScreenRegistry& registry) {
    // Registers the screen under its display title with its object name, QML file and short key.
    auto screen = screenRegistration<NoteFinderViewController, NoteFinderScreen>(
        "Note Finder", QStringLiteral("NoteFinder"), QStringLiteral("NoteFinderView.qml"),
        QStringLiteral("notefinder"));
    registry.add(std::move(screen));
}

}  // namespace doveded
