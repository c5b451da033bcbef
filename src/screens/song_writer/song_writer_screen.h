#pragma once

#include <QAbstractListModel>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>

namespace doveded {

class DovededSharedData;
class FretboardAdapter;
class FretboardView;
class MainViewController;
class SongWriterViewController;
struct ScreenContext;

// Rows of one kind for QML, each a map whose keys are the roles; rows change all at once and
// only when they differ (the strip's highlight is a property of its own, so that playing a song
// leaves its tiles in place).
class SongRowsModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

  public:
    SongRowsModel(QList<QByteArray> roles, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return static_cast<int>(rows_.size()); }
    const QVariantList& rows() const { return rows_; }
    bool setRows(QVariantList rows);

  signals:
    void countChanged();

  private:
    QList<QByteArray> roles_;
    QVariantList rows_;
};

// The Song Writer for QML: the board, the chord buttons, the example patterns, the transport,
// the song strip, the song list and the name field over the screen's presenter. Made by the
// screen registry beside each presenter; lets go of it when it goes (ready turns false).
// Main thread only.
class SongWriterScreen : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* fretboard READ fretboard CONSTANT)
    Q_PROPERTY(bool ready READ ready NOTIFY controllerChanged)
    Q_PROPERTY(bool pianoMode READ pianoMode NOTIFY screenChanged)
    Q_PROPERTY(QAbstractListModel* chordButtons READ chordButtons CONSTANT)
    Q_PROPERTY(QAbstractListModel* tiles READ tiles CONSTANT)
    Q_PROPERTY(QAbstractListModel* songs READ songs CONSTANT)
    Q_PROPERTY(QStringList patterns READ patterns NOTIFY screenChanged)
    Q_PROPERTY(QStringList keyNames READ keyNames CONSTANT)
    Q_PROPERTY(QString keyLabel READ keyLabel NOTIFY screenChanged)
    Q_PROPERTY(QString scaleType READ scaleType NOTIFY screenChanged)
    Q_PROPERTY(QString songName READ songName NOTIFY screenChanged)
    Q_PROPERTY(QString songKey READ songKey NOTIFY screenChanged)
    Q_PROPERTY(QString songInstrument READ songInstrument NOTIFY screenChanged)
    Q_PROPERTY(int entryCount READ entryCount NOTIFY screenChanged)
    Q_PROPERTY(bool saved READ saved NOTIFY screenChanged)
    Q_PROPERTY(QString nowPlaying READ nowPlaying NOTIFY screenChanged)
    Q_PROPERTY(QString message READ message NOTIFY screenChanged)
    Q_PROPERTY(QString modeText READ modeText NOTIFY screenChanged)
    Q_PROPERTY(bool modesShown READ modesShown NOTIFY screenChanged)
    Q_PROPERTY(bool recording READ recording NOTIFY screenChanged)
    Q_PROPERTY(bool playing READ playing NOTIFY screenChanged)
    Q_PROPERTY(bool paused READ paused NOTIFY screenChanged)
    Q_PROPERTY(bool repeatOn READ repeatOn NOTIFY screenChanged)
    Q_PROPERTY(bool seventhsOn READ seventhsOn NOTIFY screenChanged)
    Q_PROPERTY(bool saveFlashing READ saveFlashing NOTIFY screenChanged)
    Q_PROPERTY(bool showSongDetail READ showSongDetail NOTIFY screenChanged)
    Q_PROPERTY(bool showScales READ showScales NOTIFY screenChanged)
    Q_PROPERTY(bool songListShown READ songListShown NOTIFY screenChanged)
    Q_PROPERTY(int songListSelection READ songListSelection NOTIFY screenChanged)
    Q_PROPERTY(int highlightedTile READ highlightedTile NOTIFY screenChanged)
    Q_PROPERTY(double stripScroll READ stripScroll NOTIFY screenChanged)
    Q_PROPERTY(double tileWidth READ tileWidth CONSTANT)

  public:
    SongWriterScreen(SongWriterViewController& presenter, ScreenContext& context,
                     QObject* parent = nullptr);
    ~SongWriterScreen() override;
    SongWriterScreen(const SongWriterScreen&) = delete;
    SongWriterScreen& operator=(const SongWriterScreen&) = delete;

    MainViewController* controller() const;
    SongWriterViewController* songController() const { return live(); }
    FretboardView& fretboardView() { return board_; }

    QObject* fretboard() const;
    bool ready() const { return live() != nullptr; }
    bool pianoMode() const;
    QAbstractListModel* chordButtons() const { return &buttons_; }
    QAbstractListModel* tiles() const { return &tiles_; }
    QAbstractListModel* songs() const { return &songs_; }
    QStringList patterns() const;
    QStringList keyNames() const;
    QString keyLabel() const;
    QString scaleType() const;
    QString songName() const;
    QString songKey() const;
    QString songInstrument() const;
    int entryCount() const;
    bool saved() const;
    QString nowPlaying() const;
    QString message() const;
    QString modeText() const;
    bool modesShown() const;
    bool recording() const;
    bool playing() const;
    bool paused() const;
    bool repeatOn() const;
    bool seventhsOn() const;
    bool saveFlashing() const;
    bool showSongDetail() const;
    bool showScales() const;
    bool songListShown() const;
    int songListSelection() const;
    int highlightedTile() const;
    double stripScroll() const;
    double tileWidth() const;

    Q_INVOKABLE void pushChord(int button);
    Q_INVOKABLE void playPattern(int index);
    Q_INVOKABLE void record();
    Q_INVOKABLE void play();
    Q_INVOKABLE void pause();
    Q_INVOKABLE void stop();
    Q_INVOKABLE void toggleRepeat();
    Q_INVOKABLE void toggleSevenths();
    Q_INVOKABLE void toggleMajorMinor();
    Q_INVOKABLE void toggleModes();
    Q_INVOKABLE void nextMode();
    Q_INVOKABLE void previousMode();
    Q_INVOKABLE void nextKey();
    Q_INVOKABLE void previousKey();
    Q_INVOKABLE void changeSongKey(const QString& key);
    Q_INVOKABLE void save();
    Q_INVOKABLE void rename(const QString& name);
    Q_INVOKABLE void toggleSongDetail();
    // While playing, the key's scale on the fretboard instead of each chord's fingering.
    Q_INVOKABLE void toggleShowScales();
    Q_INVOKABLE void tapTile(int index);
    Q_INVOKABLE void openSongList();
    Q_INVOKABLE void closeSongList();
    Q_INVOKABLE void selectSong(int row);
    Q_INVOKABLE void deleteSong(int row);
    Q_INVOKABLE void moveSongSelection(int step);
    // Into the documents folder, named after the song; the message says where.
    // The instrument chooser for the song (the toolbar's, with the screen as its delegate).
    Q_INVOKABLE void chooseInstrument();
    Q_INVOKABLE void exportMidi();
    Q_INVOKABLE void exportChordSheet();

  signals:
    void controllerChanged();
    void screenChanged();

  private:
    void presenterChanged();
    QString exportPath(const QString& extension) const;
    SongWriterViewController* live() const {
        return presenterAlive_.expired() ? nullptr : controller_;
    }

    DovededSharedData& hub_;
    FretboardView& board_;
    FretboardAdapter& adapter_;
    SongWriterViewController* controller_ = nullptr;
    std::weak_ptr<const int> presenterAlive_;
    mutable SongRowsModel buttons_;
    mutable SongRowsModel tiles_;
    mutable SongRowsModel songs_;
};

}  // namespace doveded
