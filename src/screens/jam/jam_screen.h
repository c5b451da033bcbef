/*
 * Declares the QML side of the Jam screen: a small list model that gives QML views rows of text,
 * each with a marked flag, and an object whose properties and invokable methods QML binds to over
 * the Jam presenter. JamScreen keeps a raw pointer to its presenter beside a weak_ptr token, and
 * jamController() and ready() reach the presenter only through live(), which answers null once
 * that token has expired. Notifications come in three groups: controllerChanged for ready,
 * screenChanged for almost all state, and listsChanged for the key, scale-type and layout name
 * lists.
 */
#pragma once

#include <QAbstractListModel>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <memory>

namespace doveded {

class DovededSharedData;
class FretboardAdapter;
class FretboardView;
class MainViewController;
class RozazideviViewController;
struct ScreenContext;

// Rows of a list for QML: the text of each row and whether it is marked (selected in the song
// browser, switched on in the track list). Rows change all at once and only when they differ.
class JamRowsModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

  public:
    // Role numbers start above Qt::UserRole so they never clash with Qt's own roles; QML delegates
    // reach them by the names roleNames() gives.
    enum Role { Text = Qt::UserRole + 1, Marked };
    using QAbstractListModel::QAbstractListModel;
    // A flat list: a valid parent index has no children, as Qt expects of list models, so views
    // never try to treat rows as a tree.
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(texts_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    // The same number as rowCount(), exposed as the count property and announced by countChanged.
    int count() const { return static_cast<int>(texts_.size()); }
    // Both lists are taken by value so callers can move them in; they are stored side by side as
    // texts_ and marked_.
    void setRows(QStringList texts, QList<bool> marked);

  signals:
    void countChanged();

  private:
    // The row texts; the number of rows comes from this list alone, in both rowCount() and
    // count().
    QStringList texts_;
    // The marked flag of each row, kept beside texts_; it plays no part in the row count.
    QList<bool> marked_;
};

// The Jam screen for QML: the board, the transport, the loop and speed sliders, the position
// displays, the display modes, the scale picker, the song browser, the track list, the file
// dialog's request and the error alert, over the screen's presenter. Made by the screen
// registry beside each presenter; lets go of it when it goes (ready turns false). Main thread.
class JamScreen : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* fretboard READ fretboard CONSTANT)
    Q_PROPERTY(bool ready READ ready NOTIFY controllerChanged)
    Q_PROPERTY(bool pianoMode READ pianoMode NOTIFY screenChanged)
    Q_PROPERTY(bool hasSong READ hasSong NOTIFY screenChanged)
    Q_PROPERTY(QString titleText READ titleText NOTIFY screenChanged)
    Q_PROPERTY(QString commentText READ commentText NOTIFY screenChanged)
    Q_PROPERTY(QString keyText READ keyText NOTIFY screenChanged)
    Q_PROPERTY(QString scaleText READ scaleText NOTIFY screenChanged)
    Q_PROPERTY(QString chordText READ chordText NOTIFY screenChanged)
    Q_PROPERTY(QString timeSignatureText READ timeSignatureText NOTIFY screenChanged)
    Q_PROPERTY(QString tempoText READ tempoText NOTIFY screenChanged)
    Q_PROPERTY(QString speedText READ speedText NOTIFY screenChanged)
    Q_PROPERTY(QString durationText READ durationText NOTIFY screenChanged)
    Q_PROPERTY(QString timeText READ timeText NOTIFY screenChanged)
    Q_PROPERTY(QString beatText READ beatText NOTIFY screenChanged)
    Q_PROPERTY(QString measureText READ measureText NOTIFY screenChanged)
    Q_PROPERTY(double progress READ progress NOTIFY screenChanged)
    Q_PROPERTY(double speed READ speed NOTIFY screenChanged)
    Q_PROPERTY(double speedMinimum READ speedMinimum CONSTANT)
    Q_PROPERTY(double speedMaximum READ speedMaximum CONSTANT)
    Q_PROPERTY(double loopLower READ loopLower NOTIFY screenChanged)
    Q_PROPERTY(double loopUpper READ loopUpper NOTIFY screenChanged)
    Q_PROPERTY(bool loopEnabled READ loopEnabled NOTIFY screenChanged)
    Q_PROPERTY(bool playing READ playing NOTIFY screenChanged)
    Q_PROPERTY(bool paused READ paused NOTIFY screenChanged)
    Q_PROPERTY(bool repeatOn READ repeatOn NOTIFY screenChanged)
    Q_PROPERTY(int displayMode READ displayMode NOTIFY screenChanged)
    Q_PROPERTY(QStringList displayModes READ displayModes CONSTANT)
    Q_PROPERTY(int transposition READ transposition NOTIFY screenChanged)
    Q_PROPERTY(QStringList keyNames READ keyNames NOTIFY listsChanged)
    Q_PROPERTY(QStringList scaleTypeNames READ scaleTypeNames NOTIFY listsChanged)
    Q_PROPERTY(int keyIndex READ keyIndex NOTIFY screenChanged)
    Q_PROPERTY(int scaleTypeIndex READ scaleTypeIndex NOTIFY screenChanged)
    Q_PROPERTY(int layoutIndex READ layoutIndex NOTIFY screenChanged)
    Q_PROPERTY(int layoutCount READ layoutCount NOTIFY screenChanged)
    // "1", "2" … for the positions, "∑" for the last, which holds them all.
    Q_PROPERTY(QStringList layoutNames READ layoutNames NOTIFY listsChanged)
    Q_PROPERTY(bool browserShown READ browserShown NOTIFY screenChanged)
    Q_PROPERTY(QAbstractListModel* builtInSongs READ builtInSongs CONSTANT)
    Q_PROPERTY(QAbstractListModel* inboxSongs READ inboxSongs CONSTANT)
    Q_PROPERTY(QString previewTitle READ previewTitle NOTIFY screenChanged)
    Q_PROPERTY(QString previewKey READ previewKey NOTIFY screenChanged)
    Q_PROPERTY(QString previewTempo READ previewTempo NOTIFY screenChanged)
    Q_PROPERTY(QString previewTimeSignature READ previewTimeSignature NOTIFY screenChanged)
    Q_PROPERTY(QString previewLength READ previewLength NOTIFY screenChanged)
    Q_PROPERTY(QString previewComments READ previewComments NOTIFY screenChanged)
    Q_PROPERTY(bool canOpen READ canOpen NOTIFY screenChanged)
    Q_PROPERTY(bool trackListShown READ trackListShown NOTIFY screenChanged)
    Q_PROPERTY(QAbstractListModel* tracks READ tracks CONSTANT)
    Q_PROPERTY(bool fileDialogRequested READ fileDialogRequested NOTIFY screenChanged)
    Q_PROPERTY(QUrl documentsFolder READ documentsFolder CONSTANT)
    Q_PROPERTY(bool alertShown READ alertShown NOTIFY screenChanged)
    Q_PROPERTY(QString alertTitle READ alertTitle NOTIFY screenChanged)
    Q_PROPERTY(QString alertMessage READ alertMessage NOTIFY screenChanged)
    Q_PROPERTY(QString alertAction READ alertAction NOTIFY screenChanged)

  public:
    // Presenter and context are taken by reference; parent follows the usual QObject ownership, so
    // a parent deletes this object with itself.
    JamScreen(RozazideviViewController& presenter, ScreenContext& context,
              QObject* parent = nullptr);
    ~JamScreen() override;
    JamScreen(const JamScreen&) = delete;
    JamScreen& operator=(const JamScreen&) = delete;

    // The presenter as its base class, for code that handles every screen alike.
    MainViewController* controller() const;
    // Null once the presenter's lifetime token has expired, even though controller_ still holds
    // the old address.
    RozazideviViewController* jamController() const { return live(); }
    // The board is a reference bound at construction, so this stays valid after the presenter has
    // gone.
    FretboardView& fretboardView() { return board_; }

    // The board as a plain QObject, for the CONSTANT fretboard property that QML reads once.
    QObject* fretboard() const;
    // Follows the presenter's lifetime token; QML learns that it changed through
    // controllerChanged.
    bool ready() const { return live() != nullptr; }
    bool pianoMode() const;
    bool hasSong() const;
    QString titleText() const;
    QString commentText() const;
    QString keyText() const;
    QString scaleText() const;
    QString chordText() const;
    QString timeSignatureText() const;
    QString tempoText() const;
    QString speedText() const;
    QString durationText() const;
    QString timeText() const;
    QString beatText() const;
    QString measureText() const;
    double progress() const;
    // The speed slider's value; speedMinimum and speedMaximum give its fixed range.
    double speed() const;
    double speedMinimum() const;
    double speedMaximum() const;
    double loopLower() const;
    double loopUpper() const;
    bool loopEnabled() const;
    bool playing() const;
    bool paused() const;
    bool repeatOn() const;
    int displayMode() const;
    QStringList displayModes() const;
    int transposition() const;
    // A copy of the cached list; listsChanged tells QML when to read it again.
    QStringList keyNames() const { return keyNames_; }
    QStringList scaleTypeNames() const { return scaleTypeNames_; }
    int keyIndex() const;
    int scaleTypeIndex() const;
    int layoutIndex() const;
    int layoutCount() const;
    QStringList layoutNames() const { return layoutNames_; }
    bool browserShown() const;
    // A const getter that hands out a non-const model pointer, which is why the three models are
    // mutable.
    QAbstractListModel* builtInSongs() const { return &builtIn_; }
    QAbstractListModel* inboxSongs() const { return &inbox_; }
    QString previewTitle() const;
    QString previewKey() const;
    QString previewTempo() const;
    QString previewTimeSignature() const;
    QString previewLength() const;
    QString previewComments() const;
    bool canOpen() const;
    bool trackListShown() const;
    QAbstractListModel* tracks() const { return &tracks_; }
    bool fileDialogRequested() const;
    QUrl documentsFolder() const;
    bool alertShown() const;
    QString alertTitle() const;
    QString alertMessage() const;
    QString alertAction() const;

    Q_INVOKABLE void play();
    Q_INVOKABLE void pause();
    Q_INVOKABLE void stop();
    Q_INVOKABLE void restart();
    Q_INVOKABLE void rewind();
    Q_INVOKABLE void fastForward();
    Q_INVOKABLE void toggleRepeat();
    Q_INVOKABLE void moveLoop(double lower, double upper);
    Q_INVOKABLE void loopTouched();
    Q_INVOKABLE void loopReleased();
    Q_INVOKABLE void resetLoop();
    Q_INVOKABLE void moveSpeed(double value);
    Q_INVOKABLE void tapSpeed();
    Q_INVOKABLE void selectMode(int mode);
    Q_INVOKABLE void nextMode();
    Q_INVOKABLE void previousLayout();
    Q_INVOKABLE void nextLayout();
    Q_INVOKABLE void tapKey();
    Q_INVOKABLE void selectKey(int index);
    Q_INVOKABLE void selectScaleType(int index);
    Q_INVOKABLE void selectLayout(int index);
    Q_INVOKABLE void openBrowser();
    Q_INVOKABLE void selectSong(int list, int row);
    Q_INVOKABLE void openSelectedSong();
    Q_INVOKABLE void closeBrowser();
    Q_INVOKABLE void openFileDialog();
    // The file dialog's answer: a file, or an empty address when it was cancelled.
    Q_INVOKABLE void filePicked(const QUrl& file);
    // Files dropped on the window.
    Q_INVOKABLE bool dropFiles(const QList<QUrl>& files);
    Q_INVOKABLE void showTracks();
    Q_INVOKABLE void toggleTrack(int row);
    Q_INVOKABLE void closeTracks();
    Q_INVOKABLE void dismissAlert();

  signals:
    // Emitted when ready may have changed, that is, when the presenter comes or goes.
    void controllerChanged();
    // The one notification behind nearly every property, so any change makes QML re-read all of
    // them.
    void screenChanged();
    // Announces new keyNames, scaleTypeNames or layoutNames.
    void listsChanged();

  private:
    void presenterChanged();
    // The presenter pointer is handed out only while presenterAlive_ has not expired; no accessor
    // shown here reads controller_ on its own.
    RozazideviViewController* live() const {
        return presenterAlive_.expired() ? nullptr : controller_;
    }

    // Bound once in the constructor; as references, they must outlive this screen.
    DovededSharedData& hub_;
    FretboardView& board_;
    FretboardAdapter& adapter_;
    // Meaningful only together with presenterAlive_; it is not cleared when the presenter goes.
    RozazideviViewController* controller_ = nullptr;
    // Only whether this token has expired is ever looked at; the int it points to is never read.
    std::weak_ptr<const int> presenterAlive_;
    // Cached name lists, returned by copy from their getters and announced by listsChanged.
    QStringList keyNames_;
    QStringList scaleTypeNames_;
    QStringList layoutNames_;
    // Mutable so that the const getters above can return non-const pointers to the models.
    mutable JamRowsModel builtIn_;
    mutable JamRowsModel inbox_;
    mutable JamRowsModel tracks_;
};

}  // namespace doveded
