/*
 * Wraps the game presenter (FretboardMaster) as a QML-facing object. The constructor installs a
 * change listener on the presenter. On each report it copies the presenter's GameScreenState into
 * state_, pushes the note-button rows into NoteButtonModel, and emits screenChanged so every bound
 * property is reread. Player actions from QML go back to the presenter through live(), which
 * returns nullptr once the presenter's lifetime token has expired, so every action becomes a no-op
 * after that. registerFretboardGameScreen ties this class to the presenter type and the QML view
 * in the screen registry.
 */
#include "screens/game/fretboard_game_screen.h"

#include "app/screen_registration.h"
#include "fretboard/fretboard_view.h"
#include "fretboard/hub_fretboards.h"
#include "fretboard_qt/fretboard_adapter.h"
#include "store/doveded_shared_data.h"
#include "ui/app_frame.h"

namespace doveded {

// --- the note buttons

QVariant NoteButtonModel::data(const QModelIndex& index, int role) const {
    // Out-of-range rows and unknown roles give an empty QVariant, which QML reads as undefined
    // rather than failing.
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount()) return {};
    // The row was bounds-checked just above, so the cast to an unsigned index cannot wrap.
    const auto& r = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
        case Title:
            return QString::fromStdString(r.title);
        case Enabled:
            return r.enabled;
        case Glow:
            // Glow goes out as a colour name ("green", "red", …), with an empty string for no
            // glow, so the view can branch on text.
            return FretboardGameScreen::glowName(r.glow);
        case Index:
            // The row number lets a QML delegate pass its own position back to selectNote.
            return index.row();
        default:
            return {};
    }
}

// These names are what QML delegates use to read each role, for example model.noteName.
QHash<int, QByteArray> NoteButtonModel::roleNames() const {
    return {
        {Title, "noteName"}, {Enabled, "noteEnabled"}, {Glow, "noteGlow"}, {Index, "noteIndex"}};
}

// Diffs each incoming row against the stored one and reports only the rows that differ. If only
// button 3 changes its glow, there is a single dataChanged for row 3. Rows that are equal cause no
// redraw.
void NoteButtonModel::setRows(
    const std::array<NoteButtonState, FretboardMaster::kNoteButtons>& rows) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& a = rows_[i];
        const auto& b = rows[i];
        // Compares all three fields the model exposes; the Index role needs no comparison because
        // it is the row number itself.
        if (a.title == b.title && a.enabled == b.enabled && a.glow == b.glow) continue;
        rows_[i] = b;
        const QModelIndex at = index(static_cast<int>(i));
        // One signal per changed row, with the same start and end index, keeps each notification
        // to one delegate.
        emit dataChanged(at, at);
    }
}

// --- the screen

FretboardGameScreen::FretboardGameScreen(FretboardMaster& presenter, ScreenContext& context,
                                         QObject* parent)
    : QObject(parent),
      board_(hubFretboardView(context.hub)),
      adapter_(context.board),
      controller_(&presenter),
      presenterAlive_(presenter.lifetime()) {
    // The listener captures this, so the destructor must remove it while the presenter still
    // exists.
    controller_->setChangeListener([this] { presenterChanged(); });
    // Called once at once so that state_ and the note buttons hold the presenter's current values
    // before QML first reads them.
    presenterChanged();
}

// Only detaches when the presenter is still alive; once it is gone, controller_ points at freed
// memory and must not be touched.
FretboardGameScreen::~FretboardGameScreen() {
    if (controller_ && !presenterAlive_.expired()) controller_->setChangeListener(nullptr);
}

void FretboardGameScreen::presenterChanged() {
    // Settings such as the playing hand reach the board without a report of their own.
    if (!(board_.geometry() == adapter_.geometry())) adapter_.refresh();
    // With the presenter gone, state_ keeps its last snapshot, and the view still gets
    // screenChanged.
    if (live()) {
        state_ = live()->gameState();
        // The model reports only the rows that differ, so an unchanged answer grid causes no
        // delegate updates.
        buttons_.setRows(state_.noteButtons);
    }
    emit screenChanged();
}

QObject* FretboardGameScreen::fretboard() const {
    return &adapter_;
}

bool FretboardGameScreen::pianoMode() const {
    return board_.pianoMode();
}

QString FretboardGameScreen::minutesText() const {
    // Minutes are padded with a space and seconds with a zero, so 5 minutes 7 seconds reads " 5"
    // and "07".
    return QStringLiteral("%1").arg(state_.minutes, 2, 10, QLatin1Char(' '));
}

QString FretboardGameScreen::secondsText() const {
    return QStringLiteral("%1").arg(state_.seconds, 2, 10, QLatin1Char('0'));
}

QString FretboardGameScreen::statusText() const {
    // The checks run in order of priority: a stopped game wins over paused, and paused wins over
    // the mode-specific prompt.
    if (state_.stopped) return tr("Press Start to play");
    if (!state_.running) return tr("Paused");
    if (state_.noteRaceMode) return tr("Find %1 on every string").arg(q(state_.currentNote));
    return tr("Name the note marked ?");
}

// Maps GameGlow to the colour name QML uses; None falls through to an empty string.
QString FretboardGameScreen::glowName(GameGlow glow) {
    switch (glow) {
        case GameGlow::Green:
            return QStringLiteral("green");
        case GameGlow::Red:
            return QStringLiteral("red");
        case GameGlow::Amber:
            return QStringLiteral("amber");
        case GameGlow::Blue:
            return QStringLiteral("blue");
        case GameGlow::None:
            break;
    }
    return {};
}

QStringList FretboardGameScreen::optionGroupTitles() const {
    QStringList out;
    // The titles come from a static list on GameOptionsViewController, which is why the property
    // is CONSTANT.
    for (const auto& t : GameOptionsViewController::groupTitles()) out.append(q(t));
    return out;
}

QString FretboardGameScreen::optionKeyLine() const {
    // Each option getter returns an empty string or false while the popover has no options
    // controller.
    return options() ? q(options()->keyLine()) : QString();
}

QString FretboardGameScreen::optionStartNote() const {
    return options() ? q(options()->startNoteLine()) : QString();
}

QString FretboardGameScreen::optionMaxFret() const {
    return options() ? q(options()->maxFretText()) : QString();
}

bool FretboardGameScreen::optionNoteRace() const {
    return options() && options()->noteRace();
}

bool FretboardGameScreen::optionLimitToScale() const {
    return options() && options()->limitToScale();
}

bool FretboardGameScreen::optionOneHanded() const {
    return options() && options()->oneHanded();
}

bool FretboardGameScreen::optionSharpFlat() const {
    return options() && options()->sharpFlat();
}

// --- actions

void FretboardGameScreen::start() {
    if (live()) live()->startButtonPushed();
}

void FretboardGameScreen::resetGame() {
    if (live()) live()->refreshButtonPushed();
}

void FretboardGameScreen::addTime() {
    // Both presenter calls act only while the game is stopped, so pressing this during play
    // changes nothing.
    if (!live()) return;
    live()->addTimeButtonDown();
    // Applying the change resets the clock to the new length and saves minutes and seconds to
    // settings.
    live()->applyTimeChange();
}

void FretboardGameScreen::subtractTime() {
    if (!live()) return;
    live()->subtractTimeButtonDown();
    live()->applyTimeChange();
}

void FretboardGameScreen::selectNote(int index) {
    if (live()) live()->selectNote(index);
}

void FretboardGameScreen::peekPressed() {
    if (live()) live()->notesButtonTouched();
}

void FretboardGameScreen::peekReleased() {
    if (live()) live()->notesButtonReleased();
}

void FretboardGameScreen::toggleOptions() {
    if (live()) live()->gameOptionsButtonPushed();
}

// Maps the popover's button names onto the options controller.
void FretboardGameScreen::optionAction(const QString& action) {
    auto* o = options();
    if (!o) return;
    if (action == QLatin1String("keyForward"))
        o->keyForward();
    else if (action == QLatin1String("keyBack"))
        o->keyBack();
    else if (action == QLatin1String("startNoteForward"))
        o->startNoteForward();
    else if (action == QLatin1String("startNoteBack"))
        o->startNoteBack();
    else if (action == QLatin1String("maxFretUp"))
        o->maxFretUp();
    else if (action == QLatin1String("maxFretDown"))
        o->maxFretDown();
    else if (action == QLatin1String("noteRace"))
        o->toggleNoteRace();
    else if (action == QLatin1String("limitToScale"))
        o->toggleLimitToScale();
    else if (action == QLatin1String("oneHanded"))
        o->toggleOneHanded();
    else if (action == QLatin1String("sharpFlat"))
        o->toggleSharpFlat();
    else
        return;
    // Options changes are not reported through the presenter's listener here, so the option
    // properties are reread by this emit.
    emit screenChanged();
}

void FretboardGameScreen::optionsOk() {
    // No signal is emitted here; any redraw after OK or Cancel comes from the presenter reporting
    // a change.
    if (auto* o = options()) o->ok();
}

void FretboardGameScreen::optionsCancel() {
    if (auto* o = options()) o->cancel();
}

void FretboardGameScreen::optionsHelp() {
    if (live()) live()->showOptionsHelp();
}

// Registers the screen with its presenter type, title, label, QML file and help key, plus one
// extra help page for the options popover.
void registerFretboardGameScreen(ScreenRegistry& registry) {
    auto screen = screenRegistration<FretboardMaster, FretboardGameScreen>(
        "Fretboard Game", QStringLiteral("Game"), QStringLiteral("FretboardGameView.qml"),
        QStringLiteral("fretboardgame"));
    screen.moreHelpPages = {{QStringLiteral("gameoptions"),
                             QStringLiteral(":/qt/qml/Doveded/Screens/Game/gameoptions.html")}};
    registry.add(std::move(screen));
}

}  // namespace doveded
