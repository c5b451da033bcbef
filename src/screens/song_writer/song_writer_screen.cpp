/*
 * Connects the Song Writer presenter to QML. SongWriterScreen registers a change listener on the
 * presenter. On each change it rebuilds three SongRowsModel lists (chord buttons, song tiles with
 * chord diagrams, saved songs) from the presenter's state and then emits screenChanged. Its
 * property getters read the presenter directly, and its action slots pass each action on when
 * live() yields a presenter. SongRowsModel exposes the keys of each row's map as QML roles, and
 * export paths are built from the song name and the platform's documents folder.
 */
#include "screens/song_writer/song_writer_screen.h"

#include <QDir>
#include <QVariantMap>
#include <algorithm>

#include "app/screen_registration.h"
#include "fretboard/chord_diagram.h"
#include "fretboard/fretboard_view.h"
#include "fretboard/hub_fretboards.h"
#include "fretboard_qt/fingering_list_model.h"
#include "fretboard_qt/fretboard_adapter.h"
#include "instrument/instrument_tools_model.h"
#include "screens/song_writer/song_writer_view_controller.h"
#include "store/doveded_shared_data.h"
#include "ui/app_frame.h"

namespace doveded {

namespace {

QString q(const std::string& s) {
    // Converts as UTF-8, so ♯ and ♭ in chord names survive.
    return QString::fromStdString(s);
}

QString glowName(ChordGlow g) {
    switch (g) {
        case ChordGlow::Amber:
            return QStringLiteral("amber");
        case ChordGlow::Green:
            return QStringLiteral("green");
        case ChordGlow::Blue:
            return QStringLiteral("blue");
        // Any other glow gives an empty name.
        default:
            return {};
    }
}

}  // namespace

// roles_ lists the map keys that become QML roles, in order.
SongRowsModel::SongRowsModel(QList<QByteArray> roles, QObject* parent)
    : QAbstractListModel(parent), roles_(std::move(roles)) {}

QVariant SongRowsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= count()) return {};
    // Role ids start at Qt::UserRole + 1, so UserRole + 3 reads the third key.
    const int r = role - Qt::UserRole - 1;
    if (r < 0 || r >= roles_.size()) return {};
    // A row without that key gives an invalid QVariant.
    return rows_.at(index.row()).toMap().value(QString::fromLatin1(roles_.at(r)));
}

QHash<int, QByteArray> SongRowsModel::roleNames() const {
    QHash<int, QByteArray> names;
    for (int i = 0; i < roles_.size(); ++i) names.insert(Qt::UserRole + 1 + i, roles_.at(i));
    return names;
}

bool SongRowsModel::setRows(QVariantList rows) {
    // Equal rows leave the model untouched, so views keep their state; the return value tells
    // whether anything changed.
    if (rows == rows_) return false;
    const bool countChanges = rows.size() != rows_.size();
    // A full reset rather than per-row signals; countChanged fires only when the number of rows
    // differs.
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
    if (countChanges) emit countChanged();
    return true;
}

SongWriterScreen::SongWriterScreen(SongWriterViewController& presenter, ScreenContext& context,
                                   QObject* parent)
    : QObject(parent),
      hub_(context.hub),
      board_(hubFretboardView(context.hub)),
      adapter_(context.board),
      controller_(&presenter),
      presenterAlive_(presenter.lifetime()),
      buttons_({"title", "glow", "alternate"}),
      tiles_({"title", "kind", "diagram", "string", "fret", "strings"}),
      songs_({"text", "name", "problem", "damaged"}) {
    // The listener captures this; the destructor removes it again.
    controller_->setChangeListener([this] { presenterChanged(); });
    // This first call fills the lists before QML reads them.
    presenterChanged();
}

SongWriterScreen::~SongWriterScreen() {
    // When presenterAlive_ has expired, the presenter is already gone and is not touched.
    if (controller_ && !presenterAlive_.expired()) controller_->setChangeListener(nullptr);
}

void SongWriterScreen::presenterChanged() {
    // The fretboard adapter is refreshed only when its geometry no longer matches the hub's board.
    if (!(board_.geometry() == adapter_.geometry())) adapter_.refresh();
    QVariantList buttons, tiles, songs;
    if (auto* p = live()) {
        int i = 0;
        for (const auto& b : p->chordButtons()) {
            // Buttons after the first kPrimaryButtons are flagged as alternate.
            buttons.append(QVariantMap{
                {QStringLiteral("title"), q(b.title)},
                {QStringLiteral("glow"), glowName(b.glow)},
                {QStringLiteral("alternate"), i++ >= SongWriterViewController::kPrimaryButtons}});
        }
        const auto songTiles = p->songTiles();
        const bool left = hub_.leftHandedNess();
        const bool flip = hub_.flipGuitar();
        auto* model = hub_.getInstrumentModel(p->currentSong().instrument);
        std::vector<int> open;
        // The open notes come from the current song's instrument; without a model the list stays
        // empty, and no chord tile gets a diagram.
        if (model)
            for (int s = 0; s < model->numberOfStrings(); ++s)
                open.push_back(model->actualStringReferenceNote(s));
        int index = 0;
        for (const auto& t : songTiles) {
            QVariantMap row{{QStringLiteral("title"), q(t.title)},
                            {QStringLiteral("string"), t.string},
                            {QStringLiteral("fret"), t.fret},
                            {QStringLiteral("strings"), t.strings}};
            switch (t.kind) {
                case SongTile::Kind::Chord: {
                    row[QStringLiteral("kind")] = QStringLiteral("chord");
                    // A diagram needs exactly one fret per open string; otherwise the tile has no
                    // diagram.
                    if (!t.frets.empty() && open.size() == t.frets.size()) {
                        const Chord chord(std::span<const int>(t.frets), nullptr);
                        // The root's note number becomes a pitch class from 0 to 11 (−3 gives 9),
                        // or −1 when it is not recognised.
                        const auto root = hub_.theory().noteNumberForString(chordRoot(t.title));
                        row[QStringLiteral("diagram")] =
                            FingeringListModel::diagramData(ChordDiagram::forFingering(
                                chord, index, root ? ((*root % 12) + 12) % 12 : -1, open, left,
                                flip));
                    }
                    break;
                }
                case SongTile::Kind::Note:
                    row[QStringLiteral("kind")] = QStringLiteral("note");
                    break;
                // Any kind other than chord or note shows as a rest.
                default:
                    row[QStringLiteral("kind")] = QStringLiteral("rest");
            }
            tiles.append(row);
            ++index;
        }
        for (const auto& r : p->songListRows())
            songs.append(QVariantMap{{QStringLiteral("text"), q(r.text)},
                                     {QStringLiteral("name"), q(r.name)},
                                     {QStringLiteral("problem"), q(r.problem)},
                                     {QStringLiteral("damaged"), r.damaged}});
    }
    // Set even without a presenter, so that the lists empty out.
    buttons_.setRows(std::move(buttons));
    tiles_.setRows(std::move(tiles));
    songs_.setRows(std::move(songs));
    emit screenChanged();
}

MainViewController* SongWriterScreen::controller() const {
    return live();
}

QObject* SongWriterScreen::fretboard() const {
    return &adapter_;
}

bool SongWriterScreen::pianoMode() const {
    return board_.pianoMode();
}

QStringList SongWriterScreen::patterns() const {
    QStringList out;
    if (auto* p = live())
        for (const auto& s : p->chordPatterns()) out.append(q(s).simplified());
    return out;
}

QStringList SongWriterScreen::keyNames() const {
    QStringList out;
    for (const auto& k : hub_.noteNames()) out.append(q(k));
    return out;
}

QString SongWriterScreen::keyLabel() const {
    return live() ? q(live()->keyLabel()) : QString();
}
QString SongWriterScreen::scaleType() const {
    return q(hub_.scaleType());
}
QString SongWriterScreen::songName() const {
    return live() ? q(live()->currentSong().songName) : QString();
}
QString SongWriterScreen::songKey() const {
    if (!live()) return {};
    const auto& s = live()->currentSong();
    // A chord type of "Minor" or "m" adds "m", so key "A" shows as "Am"; any other chord type
    // shows the key alone.
    return q(s.key) +
           ((s.chordType == "Minor" || s.chordType == "m") ? QStringLiteral("m") : QString());
}
QString SongWriterScreen::songInstrument() const {
    return live() ? q(live()->currentSong().instrument).toUpper() : QString();
}
int SongWriterScreen::entryCount() const {
    return live() ? static_cast<int>(live()->currentSong().count()) : 0;
}
bool SongWriterScreen::saved() const {
    // A song counts as saved once the presenter holds a current song name.
    return live() && !live()->currentSongName().empty();
}
QString SongWriterScreen::nowPlaying() const {
    return live() ? q(live()->nowPlaying()) : QString();
}
QString SongWriterScreen::message() const {
    return live() ? q(live()->message()) : QString();
}
QString SongWriterScreen::modeText() const {
    return live() ? q(live()->modeText()) : QString();
}
bool SongWriterScreen::modesShown() const {
    return live() && live()->modesShown();
}
bool SongWriterScreen::recording() const {
    return live() && live()->recording();
}
bool SongWriterScreen::playing() const {
    return live() && live()->playing();
}
bool SongWriterScreen::paused() const {
    return live() && live()->paused();
}
bool SongWriterScreen::repeatOn() const {
    return live() && live()->repeat();
}
bool SongWriterScreen::seventhsOn() const {
    // seventhFlag is static, so it is read even without a presenter.
    return SongWriterViewController::seventhFlag();
}
bool SongWriterScreen::saveFlashing() const {
    return live() && live()->saveFlashing();
}
bool SongWriterScreen::showSongDetail() const {
    return live() && live()->showSongDetail();
}
bool SongWriterScreen::showScales() const {
    return live() && live()->showScales();
}
bool SongWriterScreen::songListShown() const {
    return live() && live()->songListShown();
}
int SongWriterScreen::songListSelection() const {
    return live() ? live()->songListSelection() : -1;
}
int SongWriterScreen::highlightedTile() const {
    return live() ? live()->highlightedTile() : -1;
}
double SongWriterScreen::stripScroll() const {
    return live() ? live()->stripScroll() : 0;
}
double SongWriterScreen::tileWidth() const {
    return SongWriterViewController::kTileWidth;
}

// --- actions

void SongWriterScreen::pushChord(int button) {
    if (!live()) return;
    const auto buttons = live()->chordButtons();
    // Indexes out of range are ignored; the button is played by its title.
    if (button < 0 || button >= static_cast<int>(buttons.size())) return;
    live()->playChordButton(buttons[static_cast<std::size_t>(button)].title);
}

void SongWriterScreen::playPattern(int index) {
    if (!live()) return;
    const auto& patterns = live()->chordPatterns();
    // Indexes out of range are ignored.
    if (index < 0 || index >= static_cast<int>(patterns.size())) return;
    live()->playChordSequence(patterns[static_cast<std::size_t>(index)]);
}

void SongWriterScreen::record() {
    if (live()) live()->recordButtonPushed();
}
void SongWriterScreen::play() {
    if (live()) live()->playBackButtonPushed();
}
void SongWriterScreen::pause() {
    if (live()) live()->pauseButtonPushed();
}
void SongWriterScreen::stop() {
    if (live()) live()->stopButtonPushed();
}
void SongWriterScreen::toggleRepeat() {
    if (live()) live()->repeatButtonPushed();
}
void SongWriterScreen::toggleSevenths() {
    if (live()) live()->add7thButtonPushed();
}
void SongWriterScreen::toggleMajorMinor() {
    if (live()) live()->toggleMajorMinor();
}
void SongWriterScreen::toggleModes() {
    if (live()) live()->showModesButtonPushed();
}
void SongWriterScreen::nextMode() {
    if (live()) live()->incrementMode();
}
void SongWriterScreen::previousMode() {
    if (live()) live()->decrementMode();
}
void SongWriterScreen::nextKey() {
    if (live()) live()->advanceNoteButtonPushed();
}
void SongWriterScreen::previousKey() {
    if (live()) live()->rewindNoteButtonPushed();
}
void SongWriterScreen::changeSongKey(const QString& key) {
    if (live()) live()->keyChange(key.toStdString());
}
void SongWriterScreen::save() {
    if (live()) live()->saveSong();
}
void SongWriterScreen::rename(const QString& name) {
    // Surrounding whitespace is trimmed before the rename.
    if (live()) live()->renameSong(name.trimmed().toStdString());
}
void SongWriterScreen::toggleSongDetail() {
    if (live()) live()->toggleSongDetailView();
}
void SongWriterScreen::toggleShowScales() {
    // Shows or hides scales by flipping the presenter's current value.
    if (live()) live()->setShowScales(!live()->showScales());
}
void SongWriterScreen::tapTile(int index) {
    if (live()) live()->tileTapped(index);
}
void SongWriterScreen::openSongList() {
    if (live()) live()->openSongList();
}
void SongWriterScreen::closeSongList() {
    if (live()) live()->closeSongList();
}
void SongWriterScreen::selectSong(int row) {
    // The song is chosen by the name stored in the displayed row, after checking the row against
    // the rows last set.
    if (!live() || row < 0 || row >= songs_.count()) return;
    live()->selectSongByName(
        songs_.rows().at(row).toMap().value(QStringLiteral("name")).toString().toStdString());
}
void SongWriterScreen::deleteSong(int row) {
    if (live()) live()->deleteSongAtRow(row);
}
void SongWriterScreen::moveSongSelection(int step) {
    if (live()) live()->moveSongListSelection(step);
}

QString SongWriterScreen::exportPath(const QString& extension) const {
    QString name = live() ? q(live()->currentSong().songName) : QString();
    // A file name without separators or characters the file systems refuse.
    static const QString kBad = QStringLiteral("/\\:*?\"<>|");
    // Path separators, characters that file systems refuse and control characters become _: "A/B:
    // 1" becomes "A_B_ 1".
    for (auto& c : name)
        if (kBad.contains(c) || c.unicode() < 32) c = u'_';
    // A name that is empty or only whitespace becomes "Song".
    if (name.trimmed().isEmpty()) name = QStringLiteral("Song");
    const QString folder = QString::fromStdString(hub_.platform().paths().documents.string());
    // The documents folder is created when it does not exist yet.
    QDir().mkpath(folder);
    return QDir(folder).filePath(name.trimmed() + extension);
}

void SongWriterScreen::chooseInstrument() {
    if (live()) live()->showInstrumentChooser(1);
}

void SongWriterScreen::exportMidi() {
    if (live()) live()->exportMidi(exportPath(QStringLiteral(".mid")).toStdString());
}
void SongWriterScreen::exportChordSheet() {
    if (live()) live()->exportChordSheet(exportPath(QStringLiteral(".pdf")).toStdString());
}

void registerSongWriterScreen(ScreenRegistry& registry) {
    // The registration pairs the presenter and screen types with the screen's names and its QML
    // file.
    auto screen = screenRegistration<SongWriterViewController, SongWriterScreen>(
        "Song Writer", QStringLiteral("SongWriter"), QStringLiteral("SongWriterView.qml"),
        QStringLiteral("songwriter"));
    registry.add(std::move(screen));
}

}  // namespace doveded
