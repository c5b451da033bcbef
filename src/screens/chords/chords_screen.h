#pragma once

#include <QAbstractListModel>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>

#include "fretboard_qt/fingering_list_model.h"

namespace doveded {

class ChordsViewController;
class DovededSharedData;
class FretboardAdapter;
class FretboardView;
class MainViewController;
struct ScreenContext;

// The Chords screen for QML: the hub's main fretboard as drawn, the three wheels, the option
// buttons and the chord texts, over the screen's presenter.
//
// The screen registry makes one beside each presenter (registerChordsScreen); the window loads
// ChordsView with it as `model`, under the shared toolbar. It lets go of the presenter when the
// presenter goes (ready turns false), so either may go first. Do not call the presenter's
// setChangeListener: that is this object's, and every change it reports comes out as
// screenChanged(). Main thread only.
class ChordsScreen : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* fretboard READ fretboard CONSTANT)
    Q_PROPERTY(bool ready READ ready NOTIFY controllerChanged)
    Q_PROPERTY(bool pianoMode READ pianoMode NOTIFY screenChanged)
    // The wheels: key names and chord types (each row once; the view wraps them round), and
    // one entry per fingering with what its diagram draws.
    Q_PROPERTY(QStringList keyNames READ keyNames NOTIFY listsChanged)
    Q_PROPERTY(QStringList chordTypeNames READ chordTypeNames NOTIFY listsChanged)
    Q_PROPERTY(QAbstractListModel* fingerings READ fingerings CONSTANT)
    Q_PROPERTY(int keyIndex READ keyIndex NOTIFY screenChanged)
    Q_PROPERTY(int chordTypeIndex READ chordTypeIndex NOTIFY screenChanged)
    Q_PROPERTY(int fingeringIndex READ fingeringIndex NOTIFY screenChanged)
    Q_PROPERTY(int fingeringCount READ fingeringCount NOTIFY fingeringsChanged)
    Q_PROPERTY(QString currentKey READ currentKey NOTIFY screenChanged)
    Q_PROPERTY(QString currentChordType READ currentChordType NOTIFY screenChanged)
    Q_PROPERTY(bool majorSelected READ majorSelected NOTIFY screenChanged)
    Q_PROPERTY(bool minorSelected READ minorSelected NOTIFY screenChanged)
    // The option buttons.
    Q_PROPERTY(bool detectiveOn READ detectiveOn NOTIFY screenChanged)
    Q_PROPERTY(QString transposerTitle READ transposerTitle NOTIFY screenChanged)
    Q_PROPERTY(bool transposerEnabled READ transposerEnabled NOTIFY screenChanged)
    Q_PROPERTY(bool transposerHighlighted READ transposerHighlighted NOTIFY screenChanged)
    // The texts.
    Q_PROPERTY(QString detectorText READ detectorText NOTIFY screenChanged)
    Q_PROPERTY(QString chordNoteText READ chordNoteText NOTIFY screenChanged)
    Q_PROPERTY(QString selectionTitle READ selectionTitle NOTIFY screenChanged)
    Q_PROPERTY(QString optionsTitle READ optionsTitle NOTIFY screenChanged)
    Q_PROPERTY(QString playingTitle READ playingTitle NOTIFY screenChanged)
    Q_PROPERTY(QString selectorLabel READ selectorLabel NOTIFY screenChanged)
    Q_PROPERTY(bool searching READ searching NOTIFY screenChanged)
    Q_PROPERTY(int capoFret READ capoFret NOTIFY screenChanged)

  public:
    ChordsScreen(ChordsViewController& presenter, ScreenContext& context,
                 QObject* parent = nullptr);
    ~ChordsScreen() override;
    ChordsScreen(const ChordsScreen&) = delete;
    ChordsScreen& operator=(const ChordsScreen&) = delete;

    // The presenter, once the root has made it; nullptr before and after.
    MainViewController* controller() const;
    ChordsViewController* chordsController() const { return live(); }
    FretboardView& fretboardView() { return board_; }
    FretboardAdapter& fretboardAdapter() { return adapter_; }

    QObject* fretboard() const;
    bool ready() const { return live() != nullptr; }
    bool pianoMode() const;
    QStringList keyNames() const { return keyNames_; }
    QStringList chordTypeNames() const { return chordTypeNames_; }
    QAbstractListModel* fingerings() const { return &fingerings_; }
    const QVariantList& fingeringRows() const { return fingerings_.rows(); }
    int keyIndex() const;
    int chordTypeIndex() const;
    int fingeringIndex() const;
    int fingeringCount() const { return fingerings_.count(); }
    QString currentKey() const;
    QString currentChordType() const;
    bool majorSelected() const { return currentChordType() == QStringLiteral("Major"); }
    bool minorSelected() const { return currentChordType() == QStringLiteral("Minor"); }
    bool detectiveOn() const;
    QString transposerTitle() const;
    bool transposerEnabled() const;
    bool transposerHighlighted() const;
    QString detectorText() const;
    QString chordNoteText() const;
    QString selectionTitle() const;
    QString optionsTitle() const;
    QString playingTitle() const;
    QString selectorLabel() const;
    bool searching() const;
    int capoFret() const;

    // The user's actions. Wheel indexes are entries of keyNames / chordTypeNames /
    // fingerings; they do nothing before the presenter exists.
    Q_INVOKABLE void selectKey(int index);
    Q_INVOKABLE void selectChordType(int index);
    Q_INVOKABLE void selectFingering(int index);
    // A tap on the fingering wheel's band: the chosen fingering sounds again.
    Q_INVOKABLE void reselectFingering();
    // Step through the fingerings, wrapping at both ends.
    Q_INVOKABLE void nextFingering();
    Q_INVOKABLE void previousFingering();
    Q_INVOKABLE void firstFingering();
    Q_INVOKABLE void major();
    Q_INVOKABLE void minor();
    Q_INVOKABLE void toggleDetective();
    Q_INVOKABLE void toggleTransposer();
    Q_INVOKABLE void playChord();
    // Saves the chosen chord with every fingering found as a page of chord diagrams (PDF, in
    // the documents folder) and returns where it went, or why it could not be saved.
    Q_INVOKABLE QString exportChart();

  signals:
    void controllerChanged();
    void screenChanged();
    void listsChanged();
    void fingeringsChanged();

  private:
    void presenterChanged();
    // The presenter while it exists.
    ChordsViewController* live() const { return presenterAlive_.expired() ? nullptr : controller_; }

    DovededSharedData& hub_;
    FretboardView& board_;
    FretboardAdapter& adapter_;
    ChordsViewController* controller_ = nullptr;
    std::weak_ptr<const int> presenterAlive_;
    QStringList keyNames_;
    QStringList chordTypeNames_;
    mutable FingeringListModel fingerings_;
};

}  // namespace doveded
