/*
 * Bridges the Jam screen's controller to QML. JamScreen exposes the controller's state through
 * property getters and forwards button and gesture calls to it. It also turns the song browser's
 * two lists and the MIDI track list into JamRowsModel list models. The controller calls back
 * through a change listener installed in the constructor. Each callback rebuilds the row models,
 * re-emits the key, scale type and layout name lists only when they differ, and always emits
 * screenChanged. Every getter and action checks live() first and returns a default or does nothing
 * when it gives null. registerJamScreen ties the controller type, this bridge and JamView.qml
 * together under "Jam".
 */
#include "screens/jam/jam_screen.h"

#include <QCoreApplication>
#include <algorithm>

#include "app/screen_registration.h"
#include "fretboard/fretboard_view.h"
#include "fretboard/hub_fretboards.h"
#include "fretboard_qt/fretboard_adapter.h"
#include "platform/paths.h"
#include "screens/jam/rozazidevi_view_controller.h"
#include "store/doveded_shared_data.h"
#include "ui/app_frame.h"

namespace doveded {

namespace {

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

QStringList toList(const std::vector<std::string>& entries) {
    QStringList out;
    for (const auto& e : entries) out.append(q(e));
    return out;
}

// Maps a picker row onto the visible name list with a modulo, so a picker that repeats its names
// yields the index within one copy. For example, row 15 with 12 names gives 3. A negative row or
// an empty list gives -1.
int wrapIndex(int row, qsizetype count) {
    if (count <= 0 || row < 0) return -1;
    return row % static_cast<int>(count);
}

}  // namespace

QVariant JamRowsModel::data(const QModelIndex& index, int role) const {
    // setRows fills texts_ and marked_ together, so a row that is valid for the texts is read from
    // both.
    if (!index.isValid() || index.row() < 0 || index.row() >= count()) return {};
    if (role == Text) return texts_.at(index.row());
    if (role == Marked) return marked_.at(index.row());
    return {};
}

QHash<int, QByteArray> JamRowsModel::roleNames() const {
    return {{Text, "text"}, {Marked, "marked"}};
}

void JamRowsModel::setRows(QStringList texts, QList<bool> marked) {
    // There are three cases. If nothing changed, nothing is emitted. If only the marks changed,
    // dataChanged is emitted for the Marked role over all rows and the rows themselves stay. Any
    // change in the texts resets the whole model.
    if (texts == texts_ && marked == marked_) return;
    if (texts == texts_) {
        marked_ = std::move(marked);
        if (count() > 0) emit dataChanged(index(0), index(count() - 1), {Marked});
        return;
    }
    const bool countChanges = texts.size() != texts_.size();
    beginResetModel();
    texts_ = std::move(texts);
    marked_ = std::move(marked);
    endResetModel();
    // countChanged follows the reset and is emitted only when the number of rows differs.
    if (countChanges) emit countChanged();
}

JamScreen::JamScreen(RozazideviViewController& presenter, ScreenContext& context, QObject* parent)
    : QObject(parent),
      hub_(context.hub),
      board_(hubFretboardView(context.hub)),
      adapter_(context.board),
      controller_(&presenter),
      presenterAlive_(presenter.lifetime()) {
    // The listener captures this. The destructor removes it while the presenter still lives, so
    // the presenter does not call a destroyed bridge through it.
    controller_->setChangeListener([this] { presenterChanged(); });
    // Called once here so the models and name lists are filled before QML first reads them.
    presenterChanged();
}

JamScreen::~JamScreen() {
    // presenterAlive_ tracks the presenter's lifetime. Once it has expired, the presenter is gone
    // and is not touched.
    if (controller_ && !presenterAlive_.expired()) controller_->setChangeListener(nullptr);
}

void JamScreen::presenterChanged() {
    // The fretboard adapter is refreshed only when its geometry no longer matches the hub's board
    // view.
    if (!(board_.geometry() == adapter_.geometry())) adapter_.refresh();
    QStringList keys, types, layouts;
    if (auto* c = live()) {
        const int n = static_cast<int>(c->layouts().size());
        for (int i = 0; i < n; ++i)
            layouts.append(i == n - 1 && n > 1 ? QStringLiteral("\u2211") : QString::number(i + 1));
        keys = toList(c->picker().keys());
        types = toList(c->picker().scaleTypes());
        // Both browser lists are built the same way. A row is marked when it is that list's
        // selected row, and the ternary below picks which model receives them.
        for (int which : {OpenFileViewController::kBuiltIn, OpenFileViewController::kInbox}) {
            QStringList texts;
            QList<bool> marked;
            const auto& entries = c->browser().list(which);
            for (std::size_t i = 0; i < entries.size(); ++i) {
                texts.append(
                    q(OpenFileViewController::rowText(static_cast<int>(i) + 1, entries[i].name)));
                marked.append(c->browser().selectedRow(which) == static_cast<int>(i));
            }
            (which == OpenFileViewController::kBuiltIn ? builtIn_ : inbox_)
                .setRows(std::move(texts), std::move(marked));
        }
        QStringList trackTexts;
        QList<bool> enabled;
        const auto names = c->trackNames();
        for (std::size_t i = 0; i < names.size(); ++i) {
            trackTexts.append(q(names[i]));
            enabled.append(c->trackEnabled(static_cast<int>(i)));
        }
        // In the track model, the Marked role carries whether each track is enabled.
        tracks_.setRows(std::move(trackTexts), std::move(enabled));
    }
    // Without a live controller the three lists stay empty, so a vanished controller clears them
    // from the view.
    if (keys != keyNames_ || types != scaleTypeNames_ || layouts != layoutNames_) {
        keyNames_ = std::move(keys);
        scaleTypeNames_ = std::move(types);
        layoutNames_ = std::move(layouts);
        emit listsChanged();
    }
    // Emitted on every callback, even when only row models changed, so QML rereads all the
    // getters.
    emit screenChanged();
}

MainViewController* JamScreen::controller() const {
    return live();
}

QObject* JamScreen::fretboard() const {
    return &adapter_;
}

bool JamScreen::pianoMode() const {
    return board_.pianoMode();
}

// Each expansion defines a getter for one text field of jamState, giving an empty string when
// there is no controller.
#define JAM_TEXT(name, field)                                    \
    QString JamScreen::name() const {                            \
        return live() ? q(live()->jamState().field) : QString(); \
    }
JAM_TEXT(titleText, titleText)
JAM_TEXT(commentText, commentText)
JAM_TEXT(keyText, keyText)
JAM_TEXT(scaleText, scaleText)
JAM_TEXT(chordText, chordText)
JAM_TEXT(timeSignatureText, timeSignatureText)
JAM_TEXT(tempoText, tempoText)
JAM_TEXT(speedText, speedText)
JAM_TEXT(durationText, durationText)
JAM_TEXT(timeText, timeText)
JAM_TEXT(beatText, beatText)
JAM_TEXT(measureText, measureText)
#undef JAM_TEXT

bool JamScreen::hasSong() const {
    return live() && live()->hasSong();
}
double JamScreen::progress() const {
    return live() ? live()->jamState().progress : 0.0;
}
double JamScreen::speed() const {
    return live() ? live()->jamState().speed : 1.0;
}
double JamScreen::speedMinimum() const {
    return RozazideviViewController::kSpeedMinimum;
}
double JamScreen::speedMaximum() const {
    return RozazideviViewController::kSpeedMaximum;
}
double JamScreen::loopLower() const {
    return live() ? live()->jamState().loopLower : 0.0;
}
double JamScreen::loopUpper() const {
    return live() ? live()->jamState().loopUpper : 1.0;
}
bool JamScreen::loopEnabled() const {
    return live() && live()->jamState().loopEnabled;
}
bool JamScreen::playing() const {
    return live() && live()->playing();
}
bool JamScreen::paused() const {
    return live() && live()->paused();
}
bool JamScreen::repeatOn() const {
    return live() && live()->jamState().repeatOn;
}
int JamScreen::displayMode() const {
    return live() ? live()->displayMode() : 0;
}
QStringList JamScreen::displayModes() const {
    QStringList out;
    for (const auto& m : RozazideviViewController::displayModeOptions())
        out.append(QCoreApplication::translate("Jam", m.c_str()));
    return out;
}
int JamScreen::transposition() const {
    return live() ? live()->jamState().transposition : 0;
}
int JamScreen::keyIndex() const {
    return live() ? wrapIndex(live()->picker().selectedRow(ScalePicker::kKey), keyNames_.size())
                  : -1;
}
int JamScreen::scaleTypeIndex() const {
    return live() ? wrapIndex(live()->picker().selectedRow(ScalePicker::kScaleType),
                              scaleTypeNames_.size())
                  : -1;
}
int JamScreen::layoutIndex() const {
    if (!live() || live()->layouts().empty()) return -1;
    // Unlike key and scale type, the layout row is clamped into the layout list rather than
    // wrapped.
    return std::clamp(live()->picker().selectedRow(ScalePicker::kLayout), 0,
                      static_cast<int>(live()->layouts().size()) - 1);
}
int JamScreen::layoutCount() const {
    return live() ? static_cast<int>(live()->layouts().size()) : 0;
}
bool JamScreen::browserShown() const {
    return live() && live()->browserShown();
}
// Same pattern as JAM_TEXT, reading the browser's preview of the selected song.
#define JAM_PREVIEW(name, field)                                          \
    QString JamScreen::name() const {                                     \
        return live() ? q(live()->browser().preview().field) : QString(); \
    }
JAM_PREVIEW(previewTitle, title)
JAM_PREVIEW(previewKey, key)
JAM_PREVIEW(previewTempo, tempo)
JAM_PREVIEW(previewTimeSignature, timeSignature)
JAM_PREVIEW(previewLength, length)
JAM_PREVIEW(previewComments, comments)
#undef JAM_PREVIEW
bool JamScreen::canOpen() const {
    return live() && live()->browser().canOpen();
}
bool JamScreen::trackListShown() const {
    return live() && live()->trackListShown();
}
bool JamScreen::fileDialogRequested() const {
    return live() && live()->fileDialogRequested();
}
QUrl JamScreen::documentsFolder() const {
    return QUrl::fromLocalFile(QString::fromStdString(hub_.platform().paths().documents.string()));
}
bool JamScreen::alertShown() const {
    return live() && live()->alert().has_value();
}
QString JamScreen::alertTitle() const {
    // Alert texts are translated at read time in the "Jam" context. alertShown guards the
    // dereference of the optional alert.
    return alertShown() ? QCoreApplication::translate("Jam", live()->alert()->title.c_str())
                        : QString();
}
QString JamScreen::alertMessage() const {
    return alertShown() ? QCoreApplication::translate("Jam", live()->alert()->message.c_str())
                        : QString();
}
QString JamScreen::alertAction() const {
    return alertShown() ? QCoreApplication::translate("Jam", live()->alert()->action.c_str())
                        : QString();
}

void JamScreen::play() {
    if (live()) live()->playCurrentTrack();
}
void JamScreen::pause() {
    if (live()) live()->pausePlayback();
}
void JamScreen::stop() {
    if (live()) live()->stop();
}
void JamScreen::restart() {
    if (live()) live()->refreshButtonPushed();
}
void JamScreen::rewind() {
    if (live()) live()->rewindButtonPushed();
}
void JamScreen::fastForward() {
    if (live()) live()->ffButtonPushed();
}
void JamScreen::toggleRepeat() {
    if (live()) live()->repeatButtonPushed();
}
void JamScreen::moveLoop(double lower, double upper) {
    if (live()) live()->updatedLoopSliderValues(lower, upper);
}
void JamScreen::loopTouched() {
    if (live()) live()->rangeSliderTouched();
}
void JamScreen::loopReleased() {
    if (live()) live()->rangeSliderTouchCancelled();
}
void JamScreen::resetLoop() {
    if (live()) live()->resetLoopSlider();
}
void JamScreen::moveSpeed(double value) {
    if (live()) live()->changeTempoSlider(value);
}
void JamScreen::tapSpeed() {
    if (live()) live()->autoChangeSpeed();
}
void JamScreen::selectMode(int mode) {
    if (live()) live()->modeSelected(mode);
}
void JamScreen::nextMode() {
    if (live()) live()->incrementDisplayMode();
}
void JamScreen::previousLayout() {
    if (live()) live()->rewindScaleButtonPushed();
}
void JamScreen::nextLayout() {
    if (live()) live()->advanceScaleButtonPushed();
}
void JamScreen::tapKey() {
    if (live()) live()->selectedKeyLabel();
}
void JamScreen::selectKey(int index) {
    if (!live() || index < 0 || index >= keyNames_.size()) return;
    // The row sent is shifted by one full list length, the inverse of wrapIndex. For example, key
    // index 2 of 12 goes out as row 14, and wrapIndex maps that back to 2.
    live()->processSelectRow(static_cast<int>(keyNames_.size()) + index, ScalePicker::kKey);
}
void JamScreen::selectScaleType(int index) {
    if (!live() || index < 0 || index >= scaleTypeNames_.size()) return;
    live()->processSelectRow(static_cast<int>(scaleTypeNames_.size()) + index,
                             ScalePicker::kScaleType);
}
void JamScreen::selectLayout(int index) {
    // Layout rows are sent unshifted, matching the clamp in layoutIndex.
    if (live()) live()->processSelectRow(index, ScalePicker::kLayout);
}
void JamScreen::openBrowser() {
    if (live()) live()->showOpenFile();
}
void JamScreen::selectSong(int list, int row) {
    if (!live()) return;
    live()->browser().selectRow(list, row);
    // The models are rebuilt right away so the marked row follows the new selection.
    presenterChanged();
}
void JamScreen::openSelectedSong() {
    auto* c = live();
    // Opening requires canOpen. setNewTrack then receives the selected folder, the entry's name
    // and extension, and the preview's title and comments.
    if (!c || !c->browser().canOpen()) return;
    const auto& b = c->browser();
    const SongListEntry* e = b.selectedEntry();
    c->setNewTrack(b.selectedFolder(), e->name, e->extension, b.preview().title,
                   b.preview().comments, true);
}
void JamScreen::closeBrowser() {
    if (live()) live()->cancelOpen();
}
void JamScreen::openFileDialog() {
    if (live()) live()->pressedOpenFileBrowserButton();
}
void JamScreen::filePicked(const QUrl& file) {
    if (!live()) return;
    // An empty or non-local URL is treated as a closed dialog, not a pick.
    if (file.isEmpty() || !file.isLocalFile()) {
        live()->fileDialogClosed();
        return;
    }
    live()->pickedFile(file.toLocalFile().toStdString());
}
bool JamScreen::dropFiles(const QList<QUrl>& files) {
    if (!live()) return false;
    // Only the first local file ending in .mid or .midi, matched case-insensitively, is imported,
    // and its result is returned. Later files are ignored, and false is returned when none
    // matches.
    for (const QUrl& url : files) {
        if (!url.isLocalFile()) continue;
        const std::string path = url.toLocalFile().toStdString();
        const QString lower = url.toLocalFile().toLower();
        if (!lower.endsWith(QStringLiteral(".mid")) && !lower.endsWith(QStringLiteral(".midi")))
            continue;
        return live()->importFile(path);
    }
    return false;
}
void JamScreen::showTracks() {
    if (live()) live()->showMIDITracks();
}
void JamScreen::toggleTrack(int row) {
    if (live()) live()->toggleTrack(row);
}
void JamScreen::closeTracks() {
    if (live()) live()->okTrackSelection();
}
void JamScreen::dismissAlert() {
    if (live()) live()->dismissAlert();
}

void registerJamScreen(ScreenRegistry& registry) {
    // Registers the controller type with this bridge under the menu name "Jam", with JamView.qml
    // as its view and "jam" as its last argument.
    registry.add(screenRegistration<RozazideviViewController, JamScreen>(
        "Jam", QStringLiteral("Jam"), QStringLiteral("JamView.qml"), QStringLiteral("jam")));
}

}  // namespace doveded
