/*
 * Connects the Chords presenter to QML. The screen owns the main fretboard model and its Qt
 * adapter, and registers a factory with the root that builds a Presenter on that shared board. A
 * Presenter attaches itself when the factory makes it. It detaches in its destructor through a
 * shared pointer-to-owner, which the screen nulls when it dies, so either side may go first. Each
 * presenter report runs presenterChanged, which rebuilds the wheel lists and diagrams, emits their
 * signals only on change, and always emits screenChanged.
 */
#include "app/chords_screen.h"

#include <QVariantMap>
#include <algorithm>

#include "chords/chords_view_controller.h"
#include "fretboard/fretboard_view.h"
#include "fretboard_qt/fretboard_adapter.h"
#include "store/doveded_shared_data.h"
#include "theory/note_speller.h"
#include "ui/app_frame.h"

namespace doveded {

// The presenter as the root makes it: it tells whichever ChordsScreen is still there when it
// goes, and keeps the board it draws on alive for as long as it lives.
class ChordsScreen::Presenter final : public ChordsViewController {
  public:
    // The base is built from *board before board is moved into board_; base-first initialisation
    // makes that order hold.
    Presenter(ScreenDependencies deps, std::shared_ptr<FretboardView> board,
              std::shared_ptr<ChordsScreen*> owner)
        : ChordsViewController(deps, *board), board_(std::move(board)), owner_(std::move(owner)) {}
    // The listener is cleared first so the presenter stops calling into the screen. Detach runs
    // only while the screen still exists, because its destructor nulls *owner_.
    ~Presenter() override {
        setChangeListener(nullptr);
        if (*owner_) (*owner_)->detach(this);
    }

  private:
    std::shared_ptr<FretboardView> board_;
    std::shared_ptr<ChordsScreen*> owner_;
};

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

// What one fingering row's diagram draws.
QVariantMap diagramData(const ChordDiagram& d) {
    QVariantMap m;
    m[QStringLiteral("number")] = d.number;
    m[QStringLiteral("numberText")] = q(d.numberText);
    m[QStringLiteral("name")] = q(d.nameLabel).trimmed();
    m[QStringLiteral("fretLabel")] = q(d.fretLabel);
    m[QStringLiteral("strings")] = d.strings;
    m[QStringLiteral("lowestFret")] = d.lowestFret;
    m[QStringLiteral("highestFret")] = d.highestFret;
    m[QStringLiteral("windowStart")] = d.windowStart;
    m[QStringLiteral("mirrorX")] = d.mirrorX;
    m[QStringLiteral("mirrorY")] = d.mirrorY;
    QVariantList frets, dots, open, muted, barres;
    // One entry per diagram string, with any negative fret reported as -1.
    for (int s = 0; s < d.strings; ++s) {
        const int fret = d.fingering.noteAtIndex(s);
        frets.append(fret < 0 ? -1 : fret);
    }
    for (const auto& dot : d.dots) {
        // Fret-0 dots go to the open list without a fret; every other dot keeps its fret.
        if (dot.fret == 0) {
            open.append(QVariantMap{{QStringLiteral("string"), dot.string},
                                    {QStringLiteral("root"), dot.root}});
            continue;
        }
        dots.append(QVariantMap{{QStringLiteral("string"), dot.string},
                                {QStringLiteral("fret"), dot.fret},
                                {QStringLiteral("root"), dot.root}});
    }
    for (int s : d.mutedStrings) muted.append(s);
    const auto& fingers = d.fingering.fingering;
    // A finger slot becomes a barre only when it is used, sits above fret 0 and covers more than
    // one index. Start and end are ordered first, so start 4 and end 2 give first 2 and last 4.
    for (int f = 1; f < FingeringPriority::kSlots; ++f) {
        if (!fingers.fingerisUsed(f) || fingers.fretForFinger(f) <= 0) continue;
        const int first = std::min(fingers.startForFinger(f), fingers.endForFinger(f));
        const int last = std::max(fingers.startForFinger(f), fingers.endForFinger(f));
        if (first < 0 || last <= first) continue;
        barres.append(QVariantMap{{QStringLiteral("finger"), f},
                                  {QStringLiteral("fret"), fingers.fretForFinger(f)},
                                  {QStringLiteral("first"), first},
                                  {QStringLiteral("last"), last}});
    }
    m[QStringLiteral("frets")] = frets;
    m[QStringLiteral("dots")] = dots;
    m[QStringLiteral("open")] = open;
    m[QStringLiteral("muted")] = muted;
    m[QStringLiteral("barres")] = barres;
    // Frets the window spans: at least four, from the nut or from its first fret.
    const int span = d.windowStart == 0 ? std::max(4, d.highestFret)
                                        : std::max(4, d.highestFret - d.windowStart + 1);
    // For example, a window from fret 5 with highest fret 10 spans 6, from fret 5 with highest 7
    // still spans 4, and from the nut with highest 3 spans 4.
    m[QStringLiteral("fretSpan")] = span;
    return m;
}

}  // namespace

// The factory captures board_ and self_ by value rather than this, so it stays usable after the
// screen is gone. frame is captured by reference, so it must outlive the factory.
ChordsScreen::ChordsScreen(DovededSharedData& hub, AppFrame& frame, QObject* parent)
    : QObject(parent),
      hub_(hub),
      board_(std::make_shared<FretboardView>(hub, &frame.players())),
      self_(std::make_shared<ChordsScreen*>(this)) {
    board_->setInstrument(hub.currentInstrument());
    adapter_ = std::make_unique<FretboardAdapter>(*board_, hub);
    frame.root().registerScreen(
        ChordsViewController::kIdentifier, [&frame, board = board_, owner = self_] {
            auto presenter = std::make_unique<Presenter>(
                frame.screenDependencies(board.get(), nullptr), board, owner);
            if (*owner) (*owner)->attach(presenter.get());
            return presenter;
        });
}

// Nulling *self_ first stops later presenters and Presenter destructors from reaching this object.
ChordsScreen::~ChordsScreen() {
    *self_ = nullptr;
    if (controller_) controller_->setChangeListener(nullptr);
    controller_ = nullptr;
    // The adapter hands the board's callbacks back before the board may go.
    adapter_.reset();
}

// Any previous presenter is replaced without being detached. Running presenterChanged at once
// fills the lists without waiting for a report.
void ChordsScreen::attach(ChordsViewController* presenter) {
    controller_ = presenter;
    controller_->setChangeListener([this] { presenterChanged(); });
    emit controllerChanged();
    presenterChanged();
}

// A presenter that is not the current one is ignored, so a stale one's destructor cannot clear a
// newer presenter.
void ChordsScreen::detach(ChordsViewController* presenter) {
    if (controller_ != presenter) return;
    controller_ = nullptr;
    emit controllerChanged();
    presenterChanged();
}

void ChordsScreen::presenterChanged() {
    // Settings such as the playing hand or the wood reach the board without a report of their
    // own: the drawn board catches up when they have changed its geometry.
    if (!(board_->geometry() == adapter_->geometry())) adapter_->refresh();
    QStringList keys, types;
    QVariantList rows;
    // Without a presenter the lists stay empty, so the comparisons below clear the QML lists once.
    if (controller_) {
        keys = toList(controller_->picker().keys());
        types = toList(controller_->picker().chordTypes());
        const NoteSpeller speller = hub_.noteSpeller();
        for (const auto& d : controller_->pickerScaleChords()) {
            QVariantMap row = diagramData(d);
            // The keyboard has no strings to draw: its rows name the notes, low to high.
            QStringList names;
            // Only strings that both the diagram and the board have are named. The octave is note
            // / 12 - 1, so note 60 gets 4 and note 40 gets 2.
            for (int s = 0; s < d.strings && s < board_->numberOfStrings(); ++s) {
                const int fret = d.fingering.noteAtIndex(s);
                if (fret < 0) continue;
                const int note = board_->openNoteForString(s) + fret;
                names.append(q(speller.realNoteName(note)) + QString::number(note / 12 - 1));
            }
            row[QStringLiteral("noteNames")] = names.join(QLatin1Char(' '));
            rows.append(row);
        }
    }
    // Signals fire only on real change, so QML does not rebuild the wheels on every report.
    if (keys != keyNames_ || types != chordTypeNames_) {
        keyNames_ = std::move(keys);
        chordTypeNames_ = std::move(types);
        emit listsChanged();
    }
    if (rows != fingerings_) {
        fingerings_ = std::move(rows);
        emit fingeringsChanged();
    }
    emit screenChanged();
}

MainViewController* ChordsScreen::controller() const {
    return controller_;
}

QObject* ChordsScreen::fretboard() const {
    return adapter_.get();
}

bool ChordsScreen::pianoMode() const {
    return board_->pianoMode();
}

namespace {

// Picker rows run over a repeated list, and the modulo folds them back: with 12 keys, row 14 gives
// 2. A negative row or an empty list gives -1.
int wrapIndex(int row, qsizetype count) {
    if (count <= 0 || row < 0) return -1;
    return row % static_cast<int>(count);
}

}  // namespace

int ChordsScreen::keyIndex() const {
    return controller_
               ? wrapIndex(controller_->picker().selectedRow(ChordPicker::kKey), keyNames_.size())
               : -1;
}

int ChordsScreen::chordTypeIndex() const {
    return controller_ ? wrapIndex(controller_->picker().selectedRow(ChordPicker::kChordType),
                                   chordTypeNames_.size())
                       : -1;
}

// Fingerings are clamped rather than wrapped, so row 9 with 5 fingerings gives 4.
int ChordsScreen::fingeringIndex() const {
    if (!controller_ || fingerings_.isEmpty()) return -1;
    return std::clamp(controller_->picker().selectedRow(ChordPicker::kFingering), 0,
                      static_cast<int>(fingerings_.size()) - 1);
}

QString ChordsScreen::currentKey() const {
    return q(hub_.currentKey());
}

QString ChordsScreen::currentChordType() const {
    return q(hub_.chordType());
}

bool ChordsScreen::detectiveOn() const {
    return controller_ && controller_->chordDetectorOn();
}

QString ChordsScreen::transposerTitle() const {
    return controller_ ? q(controller_->chordsState().transposerTitle) : QString();
}

bool ChordsScreen::transposerEnabled() const {
    return controller_ && controller_->chordsState().transposerEnabled;
}

bool ChordsScreen::transposerHighlighted() const {
    return controller_ && controller_->chordsState().transposerHighlighted;
}

QString ChordsScreen::detectorText() const {
    return controller_ ? q(controller_->chordsState().detectorText) : QString();
}

QString ChordsScreen::chordNoteText() const {
    return controller_ ? q(controller_->chordsState().chordNoteText) : QString();
}

// These titles come from a default ChordsScreenState, so they exist even before the presenter
// does.
QString ChordsScreen::selectionTitle() const {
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
    return controller_ && controller_->chordsState().searching;
}

// A negative capo position reads as 0.
int ChordsScreen::capoFret() const {
    return std::max(0, static_cast<int>(hub_.capoPosition()));
}

// --- actions

void ChordsScreen::selectKey(int index) {
    // With 12 keys, index 3 selects row 15, which keyIndex folds back to 3.
    if (!controller_ || index < 0 || index >= keyNames_.size()) return;
    // The middle band of the endless wheel.
    controller_->processSelectRow(static_cast<int>(keyNames_.size()) + index, ChordPicker::kKey);
}

void ChordsScreen::selectChordType(int index) {
    if (!controller_ || index < 0 || index >= chordTypeNames_.size()) return;
    controller_->processSelectRow(static_cast<int>(chordTypeNames_.size()) + index,
                                  ChordPicker::kChordType);
}

void ChordsScreen::selectFingering(int index) {
    if (!controller_ || index < 0 || index >= fingerings_.size()) return;
    // Fingerings are not repeated, so the index is the row itself.
    controller_->processSelectRow(index, ChordPicker::kFingering);
}

void ChordsScreen::reselectFingering() {
    if (controller_) controller_->reselectRow();
}

void ChordsScreen::nextFingering() {
    if (controller_) controller_->downButtonPushed();
}

void ChordsScreen::previousFingering() {
    if (controller_) controller_->upButtonPushed();
}

void ChordsScreen::firstFingering() {
    if (controller_) controller_->homeButtonPushed();
}

void ChordsScreen::major() {
    if (controller_) controller_->majorButtonPushed();
}

void ChordsScreen::minor() {
    if (controller_) controller_->minorButtonPushed();
}

void ChordsScreen::toggleDetective() {
    if (controller_) controller_->toggleNoteDetectionMode();
}

void ChordsScreen::toggleTransposer() {
    if (controller_) controller_->togglechordTransposerAndToneButton();
}

void ChordsScreen::playChord() {
    if (controller_) controller_->playChordButtonPushed();
}

}  // namespace doveded
