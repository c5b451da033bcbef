/*
 * Declares the QML-side pieces of the Fretboard Game: a twelve-row list model for the note
 * buttons, and a screen object that mirrors the presenter's state as Qt properties. Nearly every
 * property notifies through screenChanged, because the screen refreshes its whole snapshot at once
 * rather than field by field. The screen holds a raw presenter pointer plus a weak lifetime token,
 * and reaches the presenter only through live(). The fretboard and the note-button model are
 * handed out as fixed objects for the screen's whole life.
 */
#pragma once

#include <QAbstractListModel>
#include <QObject>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>

#include "screens/game/fretboard_master.h"

namespace doveded {

class DovededSharedData;
class FretboardAdapter;
class FretboardView;
struct ScreenContext;

// The twelve note buttons: title, whether it can be pressed, its glow. Rows that change are
// reported one by one.
class NoteButtonModel : public QAbstractListModel {
    Q_OBJECT

  public:
    // Roles start above Qt::UserRole so they cannot clash with Qt's built-in roles.
    enum Role { Title = Qt::UserRole + 1, Enabled, Glow, Index };

    using QAbstractListModel::QAbstractListModel;
    // A flat list: any valid parent has no children, and the root has one row per note button.
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    // Takes the presenter's full button array and emits dataChanged only for rows that differ from
    // the stored ones.
    void setRows(const std::array<NoteButtonState, FretboardMaster::kNoteButtons>& rows);

  private:
    // Fixed size to match the presenter's button count, value-initialised so rows hold defaults
    // before the first setRows.
    std::array<NoteButtonState, FretboardMaster::kNoteButtons> rows_{};
};

// The Fretboard Game for QML, over its presenter: the hub's main fretboard as drawn, the
// clock, counters and scores, the note buttons, the game's buttons and the options popover.
//
// The screen registry makes one beside the presenter (registerFretboardGameScreen); the window
// loads FretboardGameView with it as `model`. It lets go of the presenter when the presenter
// goes (ready turns false). Main thread only.
class FretboardGameScreen : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* fretboard READ fretboard CONSTANT)
    Q_PROPERTY(bool ready READ ready NOTIFY controllerChanged)
    Q_PROPERTY(bool pianoMode READ pianoMode NOTIFY screenChanged)
    Q_PROPERTY(QString minutesText READ minutesText NOTIFY screenChanged)
    Q_PROPERTY(QString secondsText READ secondsText NOTIFY screenChanged)
    Q_PROPERTY(QString timeText READ timeText NOTIFY screenChanged)
    Q_PROPERTY(QString timeColour READ timeColour NOTIFY screenChanged)
    Q_PROPERTY(bool timeDimmed READ timeDimmed NOTIFY screenChanged)
    Q_PROPERTY(QString scoreText READ scoreText NOTIFY screenChanged)
    Q_PROPERTY(QString bestScoreText READ bestScoreText NOTIFY screenChanged)
    Q_PROPERTY(QString correctText READ correctText NOTIFY screenChanged)
    Q_PROPERTY(QString wrongText READ wrongText NOTIFY screenChanged)
    Q_PROPERTY(bool rightIndicator READ rightIndicator NOTIFY screenChanged)
    Q_PROPERTY(bool wrongIndicator READ wrongIndicator NOTIFY screenChanged)
    Q_PROPERTY(QAbstractListModel* noteButtons READ noteButtons CONSTANT)
    Q_PROPERTY(bool running READ running NOTIFY screenChanged)
    Q_PROPERTY(bool stopped READ stopped NOTIFY screenChanged)
    Q_PROPERTY(bool startShowsPause READ startShowsPause NOTIFY screenChanged)
    Q_PROPERTY(QString startGlow READ startGlow NOTIFY screenChanged)
    Q_PROPERTY(bool optionsEnabled READ optionsEnabled NOTIFY screenChanged)
    Q_PROPERTY(bool optionsShowing READ optionsShowing NOTIFY screenChanged)
    Q_PROPERTY(bool noteRaceMode READ noteRaceMode NOTIFY screenChanged)
    Q_PROPERTY(QString currentNote READ currentNote NOTIFY screenChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY screenChanged)
    // The options popover while it shows.
    Q_PROPERTY(QStringList optionGroupTitles READ optionGroupTitles CONSTANT)
    Q_PROPERTY(QString optionKeyLine READ optionKeyLine NOTIFY screenChanged)
    Q_PROPERTY(QString optionStartNote READ optionStartNote NOTIFY screenChanged)
    Q_PROPERTY(QString optionMaxFret READ optionMaxFret NOTIFY screenChanged)
    Q_PROPERTY(bool optionNoteRace READ optionNoteRace NOTIFY screenChanged)
    Q_PROPERTY(bool optionLimitToScale READ optionLimitToScale NOTIFY screenChanged)
    Q_PROPERTY(bool optionOneHanded READ optionOneHanded NOTIFY screenChanged)
    Q_PROPERTY(bool optionSharpFlat READ optionSharpFlat NOTIFY screenChanged)

  public:
    // Binds to the hub's fretboard view and the context's adapter, installs the presenter's change
    // listener, and takes a first snapshot at once.
    FretboardGameScreen(FretboardMaster& presenter, ScreenContext& context,
                        QObject* parent = nullptr);
    // Removes the change listener only if the presenter still exists.
    ~FretboardGameScreen() override;
    FretboardGameScreen(const FretboardGameScreen&) = delete;
    FretboardGameScreen& operator=(const FretboardGameScreen&) = delete;

    // The presenter while it exists, nullptr after.
    FretboardMaster* gameController() const { return live(); }
    // Hands out the hub's view by reference; it is not owned by the screen.
    FretboardView& fretboardView() { return board_; }

    QObject* fretboard() const;
    // Turns false once the presenter's lifetime token expires.
    bool ready() const { return live() != nullptr; }
    bool pianoMode() const;
    QString minutesText() const;
    QString secondsText() const;
    QString timeText() const { return q(state_.timeText); }
    QString timeColour() const { return glowName(state_.timeColour); }
    bool timeDimmed() const { return state_.timeDimmed; }
    QString scoreText() const { return q(state_.scoreText); }
    QString bestScoreText() const { return q(state_.bestScoreText); }
    QString correctText() const { return q(state_.correctText); }
    QString wrongText() const { return q(state_.wrongText); }
    bool rightIndicator() const { return state_.rightIndicator; }
    bool wrongIndicator() const { return state_.wrongIndicator; }
    // The model is a member, so the pointer stays valid as long as this screen does; hence
    // CONSTANT.
    QAbstractListModel* noteButtons() const { return &buttons_; }
    bool running() const { return state_.running; }
    bool stopped() const { return state_.stopped; }
    bool startShowsPause() const { return state_.startShowsPause; }
    QString startGlow() const { return glowName(state_.startGlow); }
    bool optionsEnabled() const { return state_.optionsEnabled; }
    bool optionsShowing() const { return state_.optionsShowing; }
    bool noteRaceMode() const { return state_.noteRaceMode; }
    QString currentNote() const { return q(state_.currentNote); }
    QString statusText() const;
    QStringList optionGroupTitles() const;
    QString optionKeyLine() const;
    QString optionStartNote() const;
    QString optionMaxFret() const;
    bool optionNoteRace() const;
    bool optionLimitToScale() const;
    bool optionOneHanded() const;
    bool optionSharpFlat() const;

    // Static so that NoteButtonModel can turn glows into names without needing a screen.
    static QString glowName(GameGlow glow);

    // The player's actions; they do nothing once the presenter has gone.
    Q_INVOKABLE void start();
    Q_INVOKABLE void resetGame();
    Q_INVOKABLE void addTime();
    Q_INVOKABLE void subtractTime();
    Q_INVOKABLE void selectNote(int index);
    Q_INVOKABLE void peekPressed();
    Q_INVOKABLE void peekReleased();
    Q_INVOKABLE void toggleOptions();
    // The popover's buttons: "keyForward", "keyBack", "startNoteForward", "startNoteBack",
    // "maxFretUp", "maxFretDown", "noteRace", "limitToScale", "oneHanded", "sharpFlat".
    Q_INVOKABLE void optionAction(const QString& action);
    Q_INVOKABLE void optionsOk();
    Q_INVOKABLE void optionsCancel();
    Q_INVOKABLE void optionsHelp();

  signals:
    void controllerChanged();
    // Emitted after every presenter report and after each recognised option action; QML rereads
    // all properties bound to it.
    void screenChanged();

  private:
    // Converts the presenter's std::string fields to QString for the property getters.
    static QString q(const std::string& s) { return QString::fromStdString(s); }
    // The listener body: it resyncs the adapter if the board geometry changed, copies state,
    // updates the buttons, and emits screenChanged.
    void presenterChanged();
    // Every use of the presenter goes through this check, so nothing dereferences controller_
    // after the presenter is destroyed.
    FretboardMaster* live() const { return presenterAlive_.expired() ? nullptr : controller_; }
    // Null when there is no presenter or the presenter returns no options controller.
    GameOptionsViewController* options() const { return live() ? live()->options() : nullptr; }

    // The hub's fretboard view, compared with the adapter's geometry on each change.
    FretboardView& board_;
    // The QML-facing fretboard, exposed as the fretboard property and refreshed when its geometry
    // falls behind the view's.
    FretboardAdapter& adapter_;
    // Non-owning; valid only while presenterAlive_ has not expired.
    FretboardMaster* controller_ = nullptr;
    // Observes the presenter's lifetime without extending it.
    std::weak_ptr<const int> presenterAlive_;
    // The last snapshot from the presenter; every getter reads from this copy, not from the
    // presenter.
    GameScreenState state_;
    // Mutable because noteButtons() is const yet must return a non-const model pointer for QML.
    mutable NoteButtonModel buttons_;
};

}  // namespace doveded
