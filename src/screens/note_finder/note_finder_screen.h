#pragma once

#include <QAbstractListModel>
#include <QColor>
#include <QObject>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>

#include "screens/note_finder/note_finder_view_controller.h"

namespace doveded {

class DovededSharedData;
class FretboardAdapter;
class FretboardView;
struct ScreenContext;

// The seven degree buttons, Root to the 7th: the note name on each, the small degree label
// under it, whether it can be pressed and is lit, and its colour. Rows that change are
// reported one by one.
class DegreeButtonModel : public QAbstractListModel {
    Q_OBJECT

  public:
    enum Role { Title = Qt::UserRole + 1, DegreeLabel, Enabled, Highlighted, Colour, Slot };

    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    void setRows(const std::array<DegreeButtonState, NoteFinderNotes::kDegrees>& rows);
    const DegreeButtonState& row(int slot) const {
        return rows_.at(static_cast<std::size_t>(slot));
    }

  private:
    std::array<DegreeButtonState, NoteFinderNotes::kDegrees> rows_{};
};

// The Note Finder for QML, over its presenter: the hub's main fretboard as drawn, the key and
// scale-type wheels, the degree buttons and the quick-selection and display buttons.
//
// The screen registry makes one beside the presenter (registerNoteFinderScreen); the window
// loads NoteFinderView with it as `model`. It lets go of the presenter when the presenter goes
// (ready turns false). Main thread only.
class NoteFinderScreen : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* fretboard READ fretboard CONSTANT)
    Q_PROPERTY(bool ready READ ready NOTIFY controllerChanged)
    Q_PROPERTY(bool pianoMode READ pianoMode NOTIFY screenChanged)
    // The wheels: each entry once (the view wraps them round).
    Q_PROPERTY(QStringList keyNames READ keyNames NOTIFY listsChanged)
    Q_PROPERTY(QStringList scaleTypeNames READ scaleTypeNames NOTIFY listsChanged)
    Q_PROPERTY(int keyIndex READ keyIndex NOTIFY screenChanged)
    Q_PROPERTY(int scaleTypeIndex READ scaleTypeIndex NOTIFY screenChanged)
    Q_PROPERTY(QAbstractListModel* degrees READ degrees CONSTANT)
    Q_PROPERTY(QString allTitle READ allTitle NOTIFY screenChanged)
    Q_PROPERTY(bool allOn READ allOn NOTIFY screenChanged)
    Q_PROPERTY(bool majorSelected READ majorSelected NOTIFY screenChanged)
    Q_PROPERTY(bool minorSelected READ minorSelected NOTIFY screenChanged)
    Q_PROPERTY(bool showIntervals READ showIntervals NOTIFY screenChanged)
    Q_PROPERTY(QString keyLabel READ keyLabel NOTIFY screenChanged)
    Q_PROPERTY(QString noteLabel READ noteLabel NOTIFY screenChanged)
    Q_PROPERTY(QString selectionTitle READ selectionTitle CONSTANT)
    Q_PROPERTY(QString quickTitle READ quickTitle CONSTANT)
    Q_PROPERTY(QString displayTitle READ displayTitle CONSTANT)

  public:
    NoteFinderScreen(NoteFinderViewController& presenter, ScreenContext& context,
                     QObject* parent = nullptr);
    ~NoteFinderScreen() override;
    NoteFinderScreen(const NoteFinderScreen&) = delete;
    NoteFinderScreen& operator=(const NoteFinderScreen&) = delete;

    // The presenter while it exists, nullptr after.
    NoteFinderViewController* noteFinderController() const { return live(); }
    FretboardView& fretboardView() { return board_; }

    QObject* fretboard() const;
    bool ready() const { return live() != nullptr; }
    bool pianoMode() const;
    QStringList keyNames() const { return keyNames_; }
    QStringList scaleTypeNames() const { return scaleTypeNames_; }
    int keyIndex() const;
    int scaleTypeIndex() const;
    QAbstractListModel* degrees() const { return &degrees_; }
    const DegreeButtonModel& degreeButtons() const { return degrees_; }
    QString allTitle() const { return QString::fromStdString(state_.allTitle); }
    bool allOn() const { return state_.allOn; }
    bool majorSelected() const;
    bool minorSelected() const;
    bool showIntervals() const { return state_.showIntervals; }
    QString keyLabel() const { return QString::fromStdString(state_.keyLabel); }
    QString noteLabel() const { return QString::fromStdString(state_.noteLabel); }
    QString selectionTitle() const;
    QString quickTitle() const;
    QString displayTitle() const;

    // The user's actions; they do nothing once the presenter has gone. Wheel indexes are
    // entries of keyNames / scaleTypeNames.
    Q_INVOKABLE void selectKey(int index);
    Q_INVOKABLE void selectScaleType(int index);
    Q_INVOKABLE void toggleDegree(int slot);
    Q_INVOKABLE void showCore();
    Q_INVOKABLE void toggleAll();
    Q_INVOKABLE void major();
    Q_INVOKABLE void minor();
    Q_INVOKABLE void toggleNoteDisplay();

  signals:
    void controllerChanged();
    void screenChanged();
    void listsChanged();

  private:
    void presenterChanged();
    NoteFinderViewController* live() const {
        return presenterAlive_.expired() ? nullptr : controller_;
    }

    DovededSharedData& hub_;
    FretboardView& board_;
    FretboardAdapter& adapter_;
    NoteFinderViewController* controller_ = nullptr;
    std::weak_ptr<const int> presenterAlive_;
    QStringList keyNames_;
    QStringList scaleTypeNames_;
    NoteFinderScreenState state_;
    mutable DegreeButtonModel degrees_;
};

}  // namespace doveded
