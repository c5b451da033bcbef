#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>

namespace doveded {

class AppFrame;
class ChordsViewController;
class DovededSharedData;
class FretboardAdapter;
class FretboardView;
class MainViewController;

// The Chords screen for QML: the hub's main fretboard (the model and its Qt adapter), the three
// wheels, the option buttons and the chord texts, over the screen's presenter.
//
// How to wire it (the window layer):
//   ChordsScreen chords(hub, frame);        // after the frame, before the tab list is built
//   frame.root().buildTabList();            // the root makes the presenter when it wants it
//   engine.rootContext()->setContextProperty("chordsScreen", &chords);
//   // QML: ChordsView { model: chordsScreen }, with the shared toolbar above it. The view
//   // imports Doveded.Fretboard: the engine needs addImportPath("qrc:/qt/qml") and the program
//   // Q_IMPORT_QML_PLUGIN(Doveded_FretboardPlugin).
// The constructor registers the screen under "ChordsVC" with the frame's root controller
// (replacing the screen base that stands in for it). controller() is the presenter once the
// root has made it (controllerChanged() tells when it comes and goes); wrap the toolbar and
// popovers around it, but do not call its setChangeListener: that is this object's, and every
// change it reports comes out as screenChanged().
//
// The fretboard model lives as long as the longer of this object and the root's factory, so
// either may go first. Main thread only.
class ChordsScreen : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* fretboard READ fretboard CONSTANT)
    Q_PROPERTY(bool ready READ ready NOTIFY controllerChanged)
    Q_PROPERTY(bool pianoMode READ pianoMode NOTIFY screenChanged)
    // The wheels: key names and chord types (each row once; the view wraps them round), and
    // one entry per fingering with what its diagram draws.
    Q_PROPERTY(QStringList keyNames READ keyNames NOTIFY listsChanged)
    Q_PROPERTY(QStringList chordTypeNames READ chordTypeNames NOTIFY listsChanged)
    Q_PROPERTY(QVariantList fingerings READ fingerings NOTIFY fingeringsChanged)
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
    ChordsScreen(DovededSharedData& hub, AppFrame& frame, QObject* parent = nullptr);
    ~ChordsScreen() override;
    ChordsScreen(const ChordsScreen&) = delete;
    ChordsScreen& operator=(const ChordsScreen&) = delete;

    // The presenter, once the root has made it; nullptr before and after.
    MainViewController* controller() const;
    ChordsViewController* chordsController() const { return controller_; }
    FretboardView& fretboardView() { return *board_; }
    FretboardAdapter& fretboardAdapter() { return *adapter_; }

    QObject* fretboard() const;
    bool ready() const { return controller_ != nullptr; }
    bool pianoMode() const;
    QStringList keyNames() const { return keyNames_; }
    QStringList chordTypeNames() const { return chordTypeNames_; }
    QVariantList fingerings() const { return fingerings_; }
    int keyIndex() const;
    int chordTypeIndex() const;
    int fingeringIndex() const;
    int fingeringCount() const { return static_cast<int>(fingerings_.size()); }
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

  signals:
    void controllerChanged();
    void screenChanged();
    void listsChanged();
    void fingeringsChanged();

  private:
    class Presenter;
    friend class Presenter;
    void attach(ChordsViewController* presenter);
    void detach(ChordsViewController* presenter);
    void presenterChanged();

    DovededSharedData& hub_;
    std::shared_ptr<FretboardView> board_;
    std::unique_ptr<FretboardAdapter> adapter_;
    ChordsViewController* controller_ = nullptr;
    // Shared with the factory, which outlives this object in the root controller.
    std::shared_ptr<ChordsScreen*> self_;
    QStringList keyNames_;
    QStringList chordTypeNames_;
    QVariantList fingerings_;
};

}  // namespace doveded
