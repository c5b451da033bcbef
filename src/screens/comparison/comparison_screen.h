#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

#include "fretboard_qt/fingering_list_model.h"

namespace doveded {

class ComparisonViewController;
class DovededSharedData;
class FretboardAdapter;
class FretboardView;
class MainViewController;
struct ScreenContext;

// The Instrument Comparison screen for QML: the hub's two fretboards as drawn, the shared key
// and chord-type wheels, one fingering wheel per instrument, each instrument's button, capo and
// tuning, and the chord label, over the screen's presenter.
//
// The screen registry makes one beside each presenter (registerComparisonScreen); the window
// loads ComparisonView with it as `model`, under the shared toolbar. It lets go of the
// presenter when the presenter goes (ready turns false), so either may go first. Do not call
// the presenter's setChangeListener: that is this object's. Instruments are numbered 1 (the
// main board) and 2 (the second). Main thread only.
class ComparisonScreen : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* fretboard READ fretboard CONSTANT)
    Q_PROPERTY(QObject* fretboard2 READ fretboard2 CONSTANT)
    Q_PROPERTY(bool ready READ ready NOTIFY controllerChanged)
    Q_PROPERTY(bool pianoMode READ pianoMode NOTIFY screenChanged)
    Q_PROPERTY(bool pianoMode2 READ pianoMode2 NOTIFY screenChanged)
    // The shared wheels (each entry once; the view wraps them round).
    Q_PROPERTY(QStringList keyNames READ keyNames NOTIFY listsChanged)
    Q_PROPERTY(QStringList chordTypeNames READ chordTypeNames NOTIFY listsChanged)
    Q_PROPERTY(int keyIndex READ keyIndex NOTIFY screenChanged)
    Q_PROPERTY(int chordTypeIndex READ chordTypeIndex NOTIFY screenChanged)
    // Each instrument's fingerings.
    Q_PROPERTY(QAbstractListModel* fingerings READ fingerings CONSTANT)
    Q_PROPERTY(QAbstractListModel* fingerings2 READ fingerings2 CONSTANT)
    Q_PROPERTY(int fingeringIndex READ fingeringIndex NOTIFY screenChanged)
    Q_PROPERTY(int fingeringIndex2 READ fingeringIndex2 NOTIFY screenChanged)
    Q_PROPERTY(bool searching READ searching NOTIFY screenChanged)
    Q_PROPERTY(bool searching2 READ searching2 NOTIFY screenChanged)
    // The instruments, their capos and whether each is retuned (or its tuner open).
    Q_PROPERTY(QString instrumentName READ instrumentName NOTIFY screenChanged)
    Q_PROPERTY(QString instrumentName2 READ instrumentName2 NOTIFY screenChanged)
    Q_PROPERTY(int capoFret READ capoFret NOTIFY screenChanged)
    Q_PROPERTY(int capoFret2 READ capoFret2 NOTIFY screenChanged)
    Q_PROPERTY(bool tuningHighlighted READ tuningHighlighted NOTIFY screenChanged)
    Q_PROPERTY(bool tuningHighlighted2 READ tuningHighlighted2 NOTIFY screenChanged)
    // Each instrument's chooser or tuner is open.
    Q_PROPERTY(bool instrumentHighlighted READ instrumentHighlighted NOTIFY screenChanged)
    Q_PROPERTY(bool instrumentHighlighted2 READ instrumentHighlighted2 NOTIFY screenChanged)
    // The texts.
    Q_PROPERTY(QString chordLabel READ chordLabel NOTIFY screenChanged)
    Q_PROPERTY(QString instrumentTitle READ instrumentTitle CONSTANT)
    Q_PROPERTY(QString selectionTitle READ selectionTitle CONSTANT)
    Q_PROPERTY(QString instrumentTitle2 READ instrumentTitle2 CONSTANT)

  public:
    ComparisonScreen(ComparisonViewController& presenter, ScreenContext& context,
                     QObject* parent = nullptr);
    ~ComparisonScreen() override;
    ComparisonScreen(const ComparisonScreen&) = delete;
    ComparisonScreen& operator=(const ComparisonScreen&) = delete;

    // The presenter, once the root has made it; nullptr before and after.
    ComparisonViewController* comparisonController() const { return live(); }
    FretboardView& fretboardView() { return board_; }
    FretboardView& fretboardView2() { return board2_; }

    QObject* fretboard() const;
    QObject* fretboard2() const;
    bool ready() const { return live() != nullptr; }
    bool pianoMode() const;
    bool pianoMode2() const;
    QStringList keyNames() const { return keyNames_; }
    QStringList chordTypeNames() const { return chordTypeNames_; }
    int keyIndex() const;
    int chordTypeIndex() const;
    QAbstractListModel* fingerings() const { return &fingerings_; }
    QAbstractListModel* fingerings2() const { return &fingerings2_; }
    const FingeringListModel& fingeringList(int instrument) const {
        return instrument == 2 ? fingerings2_ : fingerings_;
    }
    int fingeringIndex() const { return fingeringIndexOf(1); }
    int fingeringIndex2() const { return fingeringIndexOf(2); }
    bool searching() const { return searchingOf(1); }
    bool searching2() const { return searchingOf(2); }
    QString instrumentName() const;
    QString instrumentName2() const;
    int capoFret() const;
    int capoFret2() const;
    bool tuningHighlighted() const;
    bool tuningHighlighted2() const;
    bool instrumentHighlighted() const { return chooserOpenFor(1); }
    bool instrumentHighlighted2() const { return chooserOpenFor(2); }
    QString chordLabel() const;
    QString instrumentTitle() const;
    QString selectionTitle() const;
    QString instrumentTitle2() const;

    // The user's actions; they do nothing before the presenter exists. Wheel indexes are
    // entries of keyNames / chordTypeNames / an instrument's fingerings.
    Q_INVOKABLE void selectKey(int index);
    Q_INVOKABLE void selectChordType(int index);
    Q_INVOKABLE void selectFingering(int instrument, int index);
    // A tap on a fingering wheel's band: its fingering sounds again.
    Q_INVOKABLE void reselectFingering(int instrument);
    // The instrument's button: its chooser.
    Q_INVOKABLE void chooseInstrument(int instrument);
    // The instrument's tuning button: its string tuner.
    Q_INVOKABLE void tuneStrings(int instrument);
    // Shows or takes off the instrument's capo.
    Q_INVOKABLE void toggleCapo(int instrument);

  signals:
    void controllerChanged();
    void screenChanged();
    void listsChanged();
    void fingeringsChanged();

  private:
    void presenterChanged();
    int fingeringIndexOf(int instrument) const;
    bool searchingOf(int instrument) const;
    bool chooserOpenFor(int instrument) const;
    bool tunerOpenFor(int instrument) const;
    ComparisonViewController* live() const {
        return presenterAlive_.expired() ? nullptr : controller_;
    }

    DovededSharedData& hub_;
    FretboardView& board_;
    FretboardView& board2_;
    FretboardAdapter& adapter_;
    FretboardAdapter& adapter2_;
    ComparisonViewController* controller_ = nullptr;
    std::weak_ptr<const int> presenterAlive_;
    QStringList keyNames_;
    QStringList chordTypeNames_;
    mutable FingeringListModel fingerings_;
    mutable FingeringListModel fingerings2_;
};

}  // namespace doveded
