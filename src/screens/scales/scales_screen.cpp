/*
 * Adapts the Scales presenter to QML. presenterChanged runs once in the constructor and again on
 * every change report from the presenter: it copies the picker lists and layout diagrams into Qt
 * values and emits listsChanged, layoutsChanged and screenChanged. The property getters read the
 * presenter, the hub or the board when asked. Every presenter access goes through live(), which
 * gives null once the presenter's lifetime token has expired; getters then answer -1, empty or
 * false, and actions do nothing. QML passes list positions, which the actions turn into picker
 * rows.
 */
#include "screens/scales/scales_screen.h"

#include <QVariantMap>
#include <algorithm>

#include "app/screen_registration.h"
#include "fretboard/fretboard_view.h"
#include "fretboard/hub_fretboards.h"
#include "fretboard_qt/fretboard_adapter.h"
#include "screens/scales/scales_view_controller.h"
#include "store/doveded_shared_data.h"
#include "ui/app_frame.h"

namespace doveded {

namespace {

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

QStringList toList(const std::vector<std::string>& entries) {
    QStringList out;
    out.reserve(static_cast<qsizetype>(entries.size()));
    for (const auto& e : entries) out.append(q(e));
    return out;
}

// What one layout row's diagram draws: the frets from the lowest to the highest, at least four.
QVariantMap diagramData(const ScaleDiagram& d) {
    QVariantMap m;
    m[QStringLiteral("number")] = d.number;
    m[QStringLiteral("numberText")] = QString::number(d.number);
    m[QStringLiteral("fretLabel")] = q(d.fretLabel);
    m[QStringLiteral("strings")] = d.strings;
    m[QStringLiteral("lowestFret")] = d.lowestFret;
    m[QStringLiteral("highestFret")] = d.highestFret;
    // The span is counted inclusive and never drops below four: frets 5–7 give 3, raised to 4,
    // while frets 2–7 give 6.
    m[QStringLiteral("fretSpan")] = std::max(4, d.highestFret - d.lowestFret + 1);
    m[QStringLiteral("isUnion")] = d.isUnion;
    m[QStringLiteral("mirrorX")] = d.mirrorX;
    m[QStringLiteral("mirrorY")] = d.mirrorY;
    QVariantList dots;
    // Each dot becomes its own map so QML can read string, fret, tonic and minus by name.
    for (const auto& dot : d.dots)
        dots.append(QVariantMap{{QStringLiteral("string"), dot.string},
                                {QStringLiteral("fret"), dot.fret},
                                {QStringLiteral("tonic"), dot.tonic},
                                {QStringLiteral("minus"), dot.minus}});
    m[QStringLiteral("dots")] = dots;
    return m;
}

// Turns an endless-wheel row into a list position: row 27 with 12 keys gives 3. A negative row or
// an empty list gives -1, meaning no selection.
int wrapIndex(int row, qsizetype count) {
    if (count <= 0 || row < 0) return -1;
    return row % static_cast<int>(count);
}

}  // namespace

QVariant ScaleLayoutListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= count()) return {};
    // Each row is the whole map diagramData built; the Diagram role hands QML that map as it
    // stands.
    const QVariantMap row = rows_.at(index.row()).toMap();
    switch (role) {
        case NumberText:
            return row.value(QStringLiteral("numberText"));
        case FretLabel:
            return row.value(QStringLiteral("fretLabel"));
        case Diagram:
            return row;
        default:
            return {};
    }
}

QHash<int, QByteArray> ScaleLayoutListModel::roleNames() const {
    return {{NumberText, "numberText"}, {FretLabel, "fretLabel"}, {Diagram, "diagram"}};
}

bool ScaleLayoutListModel::setRows(QVariantList rows) {
    // Equal rows return false without a model reset, so views keep their state and the caller
    // emits no layoutsChanged; countChanged fires only when the size differs.
    if (rows == rows_) return false;
    const bool countChanges = rows.size() != rows_.size();
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
    if (countChanges) emit countChanged();
    return true;
}

ScalesScreen::ScalesScreen(ScalesViewController& presenter, ScreenContext& context, QObject* parent)
    : QObject(parent),
      hub_(context.hub),
      board_(hubFretboardView(context.hub)),
      adapter_(context.board),
      controller_(&presenter),
      presenterAlive_(presenter.lifetime()) {
    // The listener captures this; the destructor removes it while the presenter still lives, so no
    // report reaches a destroyed screen.
    controller_->setChangeListener([this] { presenterChanged(); });
    presenterChanged();
}

ScalesScreen::~ScalesScreen() {
    // Once the token has expired the presenter is gone and there is no listener left to remove.
    if (controller_ && !presenterAlive_.expired()) controller_->setChangeListener(nullptr);
}

void ScalesScreen::presenterChanged() {
    // Settings such as the playing hand reach the board without a report of their own.
    if (!(board_.geometry() == adapter_.geometry())) adapter_.refresh();
    QStringList keys, types;
    QVariantList rows;
    // Without a presenter the lists and rows stay empty, which clears the wheels and emits
    // listsChanged if they held anything.
    if (live()) {
        keys = toList(live()->picker().keys());
        types = toList(live()->picker().scaleTypes());
        for (const auto& d : live()->pickerScales()) rows.append(diagramData(d));
    }
    if (keys != keyNames_ || types != scaleTypeNames_) {
        keyNames_ = std::move(keys);
        scaleTypeNames_ = std::move(types);
        emit listsChanged();
    }
    if (layouts_.setRows(std::move(rows))) emit layoutsChanged();
    // The other properties are not compared, so screenChanged is emitted on every report.
    emit screenChanged();
}

MainViewController* ScalesScreen::controller() const {
    return live();
}

QObject* ScalesScreen::fretboard() const {
    return &adapter_;
}

bool ScalesScreen::pianoMode() const {
    return board_.pianoMode();
}

int ScalesScreen::keyIndex() const {
    return live() ? wrapIndex(live()->picker().selectedRow(ScalePicker::kKey), keyNames_.size())
                  : -1;
}

int ScalesScreen::scaleTypeIndex() const {
    return live() ? wrapIndex(live()->picker().selectedRow(ScalePicker::kScaleType),
                              scaleTypeNames_.size())
                  : -1;
}

int ScalesScreen::layoutIndex() const {
    if (!live() || layouts_.count() == 0) return -1;
    // The presenter's layout row is clamped into the model's rows, so QML always gets a valid
    // position or -1 for an empty list.
    return std::clamp(live()->selectedLayout(), 0, layouts_.count() - 1);
}

QString ScalesScreen::currentKey() const {
    return q(hub_.currentKey());
}

QString ScalesScreen::currentScaleType() const {
    return q(hub_.scaleType());
}

QString ScalesScreen::nameText() const {
    return live() ? q(live()->scalesState().nameText) : QString();
}

QString ScalesScreen::noteText() const {
    return live() ? q(live()->scalesState().noteText) : QString();
}

QString ScalesScreen::modeText() const {
    return live() ? q(live()->scalesState().modeText) : QString();
}

QString ScalesScreen::modeOtherText() const {
    return live() ? q(live()->scalesState().modeOtherText) : QString();
}

bool ScalesScreen::modesOn() const {
    return live() && live()->showScaleModes();
}

int ScalesScreen::currentMode() const {
    return hub_.currentMode();
}

bool ScalesScreen::playHighlighted() const {
    return live() && live()->scalesState().playHighlighted;
}

bool ScalesScreen::reverseHighlighted() const {
    return live() && live()->scalesState().reverseHighlighted;
}

bool ScalesScreen::repeatOn() const {
    return hub_.repeatMode();
}

QString ScalesScreen::selectionTitle() const {
    // A default ScalesScreenState always carries the same title text, which is why these
    // properties are CONSTANT.
    return q(ScalesScreenState{}.selectionTitle);
}

QString ScalesScreen::playingTitle() const {
    return q(ScalesScreenState{}.playingTitle);
}

QString ScalesScreen::modeTitle() const {
    return q(ScalesScreenState{}.modeTitle);
}

int ScalesScreen::capoFret() const {
    // A negative capo position reads as fret 0.
    return std::max(0, static_cast<int>(hub_.capoPosition()));
}

int ScalesScreen::layoutLowestNote() const {
    // Only keys drawn as Root or Selected count; the lowest of their notes is kept, and -1 is
    // returned when none are lit.
    int lowest = -1;
    for (const auto& k : board_.pianoKeys())
        if (k.look == ButtonLook::Root || k.look == ButtonLook::Selected)
            if (lowest < 0 || k.key.note < lowest) lowest = k.key.note;
    return lowest;
}

// --- actions

void ScalesScreen::selectKey(int index) {
    if (!live() || index < 0 || index >= keyNames_.size()) return;
    // Adding the list size puts the row in the wheel's second cycle: position 3 of 12 keys becomes
    // row 15.
    live()->processSelectRow(static_cast<int>(keyNames_.size()) + index, ScalePicker::kKey);
}

void ScalesScreen::selectScaleType(int index) {
    if (!live() || index < 0 || index >= scaleTypeNames_.size()) return;
    live()->processSelectRow(static_cast<int>(scaleTypeNames_.size()) + index,
                             ScalePicker::kScaleType);
}

void ScalesScreen::selectLayout(int index) {
    if (!live() || index < 0 || index >= layouts_.count()) return;
    // The layout wheel is not endless, so the position is already the row.
    live()->processSelectRow(index, ScalePicker::kLayout);
}

void ScalesScreen::reselectLayout() {
    if (live()) live()->reselectRow();
}

void ScalesScreen::toggleModes() {
    if (live()) live()->showScaleModesButtonPushed();
}

void ScalesScreen::nextMode() {
    if (live()) live()->incrementMode();
}

void ScalesScreen::previousMode() {
    if (live()) live()->decrementMode();
}

void ScalesScreen::playUp() {
    if (live()) live()->playButtonPushed();
}

void ScalesScreen::playDown() {
    if (live()) live()->reversePlayButtonPushed();
}

void ScalesScreen::stop() {
    if (live()) live()->stopButtonPushed();
}

void ScalesScreen::toggleRepeat() {
    if (live()) live()->toggleRepeat();
}

}  // namespace doveded

namespace doveded {

void registerScalesScreen(ScreenRegistry& registry) {
    // Registers the screen with the Scales presenter, its title, its QML file and the "scales"
    // name.
    auto screen = screenRegistration<ScalesViewController, ScalesScreen>(
        "Scales", QStringLiteral("Scales"), QStringLiteral("ScalesView.qml"),
        QStringLiteral("scales"));
    registry.add(std::move(screen));
}

}  // namespace doveded
