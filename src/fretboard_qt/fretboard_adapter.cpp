/*
 * Bridges a FretboardView to QML. FretboardAdapter wraps the view's onChange, onStrum and
 * onKeyPlayed callbacks, calling whatever was there first. On each change it re-reads the
 * geometry, but only when the instrument or string count differs, and always re-reads the marks.
 * Geometry becomes QVariantLists and colours announced by boardChanged. Marks go into
 * FretboardButtonModel and PianoKeyModel, which signal only changed rows when their shape is
 * unchanged, plus barre labels, all announced by marksChanged. Touches from QML go straight back
 * to the view through the invokable methods, and the destructor puts the earlier callbacks back.
 */
#include "fretboard_qt/fretboard_adapter.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "instrument/instrument_catalogue.h"
#include "store/doveded_shared_data.h"

namespace doveded {

namespace {

// These strings are what QML compares the look against. A value outside the enum falls to "clear".
QString lookName(ButtonLook look) {
    switch (look) {
        case ButtonLook::Clear:
            return QStringLiteral("clear");
        case ButtonLook::Default:
            return QStringLiteral("default");
        case ButtonLook::Selected:
            return QStringLiteral("selected");
        case ButtonLook::Root:
            return QStringLiteral("root");
        case ButtonLook::Alternate:
            return QStringLiteral("alternate");
    }
    return QStringLiteral("clear");
}

}  // namespace

// A value outside the enum yields an invalid QColor.
QColor noteFinderColour(NoteColour colour) {
    switch (colour) {
        case NoteColour::Root:
            return QColor(0xd6, 0x3a, 0x2f);
        case NoteColour::Brown:
            return QColor(0x8b, 0x5a, 0x2b);
        case NoteColour::SelectedFretboardButton:
            return QColor(0x1f, 0x7a, 0xe0);
        case NoteColour::Purple:
            return QColor(0x86, 0x4b, 0xc8);
        case NoteColour::Alternate:
            return QColor(0x2e, 0xa0, 0x5a);
        case NoteColour::Amber:
            return QColor(0xf0, 0xa0, 0x20);
        case NoteColour::Grey:
            return QColor(0x80, 0x80, 0x80);
    }
    return {};
}

namespace {

// An absent colour gives an invalid QColor, which colourValue turns into an empty QVariant.
QColor noteColour(const std::optional<NoteColour>& colour) {
    return colour ? noteFinderColour(*colour) : QColor();
}

// Nothing (undefined in QML) when the look alone decides.
QVariant colourValue(const std::optional<NoteColour>& colour) {
    const QColor c = noteColour(colour);
    return c.isValid() ? QVariant(c) : QVariant();
}

// A material name matched exactly against the geometry's material, with its base and grain
// colours.
struct WoodColours {
    const char* material;
    QColor wood, grain;
};

// The materials have pictures on other platforms; here each is painted in its wood's colour.
const WoodColours kWoods[] = {
    {"Maple", QColor(0xe6, 0xbe, 0x82), QColor(0xc9, 0x96, 0x5c)},
    {"RoseWood", QColor(0x4e, 0x2b, 0x1e), QColor(0x36, 0x1c, 0x13)},
    {"Ebony", QColor(0x23, 0x1e, 0x1c), QColor(0x33, 0x2b, 0x27)},
    {"Walnut", QColor(0x5e, 0x3d, 0x28), QColor(0x46, 0x2c, 0x1c)},
};

// Where a black key's centre sits against the boundary of the white keys it lies between,
// in white-key widths (C#, D#, F#, G#, A#): piano makers push the outer ones outwards.
double blackKeyShift(int pitchClass) {
    // White-key pitch classes answer 0, but update calls this only for black keys.
    switch (pitchClass) {
        case 1:
            return -0.10;
        case 3:
            return 0.10;
        case 6:
            return -0.12;
        case 8:
            return 0.0;
        case 10:
            return 0.12;
        default:
            return 0;
    }
}

}  // namespace

// --- FretboardButtonModel

int FretboardButtonModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant FretboardButtonModel::data(const QModelIndex& index, int role) const {
    // Rows past the end answer an invalid QVariant.
    if (!index.isValid() || index.row() >= static_cast<int>(rows_.size())) return {};
    const Row& r = rows_[static_cast<std::size_t>(index.row())];
    const StringButton& b = r.button;
    switch (role) {
        case StringRole:
            return b.string;
        case FretRole:
            return b.fret;
        // A note held on the MIDI input shows over whatever the position shows.
        case TitleRole:
            // A held note replaces the title and look. The following roles also ignore the
            // position's own hidden, unused and colour state while it is held.
            return QString::fromStdString(b.held ? b.held->title : b.title);
        case LookRole:
            return lookName(b.held ? b.held->look : b.look);
        case SelectedRole:
            // Only the clear and default looks count as unselected.
            return b.held || b.look == ButtonLook::Selected || b.look == ButtonLook::Root ||
                   b.look == ButtonLook::Alternate;
        case HiddenRole:
            return b.hidden && !b.held;
        case UnusedRole:
            // Unused is read from the button's image name, not from a flag.
            return !b.held && b.image == FretboardView::kUnusedStringImage;
        case ColourRole:
            return b.held ? QVariant() : colourValue(b.colour);
        case XRole:
            return r.x;
        case YRole:
            return r.y;
        default:
            return {};
    }
}

QHash<int, QByteArray> FretboardButtonModel::roleNames() const {
    return {{StringRole, "string"}, {FretRole, "fret"},         {TitleRole, "title"},
            {LookRole, "look"},     {SelectedRole, "selected"}, {HiddenRole, "hidden"},
            {UnusedRole, "unused"}, {ColourRole, "colour"},     {XRole, "buttonX"},
            {YRole, "buttonY"}};
}

void FretboardButtonModel::update(std::vector<Row> rows) {
    // A size change cannot be matched row by row, so the model resets. At the same size, each row
    // is compared with the defaulted == (button, x and y), and only the rows that differ emit
    // dataChanged.
    if (rows.size() != rows_.size()) {
        beginResetModel();
        rows_ = std::move(rows);
        endResetModel();
        return;
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i] == rows_[i]) continue;
        rows_[i] = std::move(rows[i]);
        const QModelIndex at = index(static_cast<int>(i));
        emit dataChanged(at, at);
    }
}

// --- PianoKeyModel

int PianoKeyModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(keys_.size());
}

QVariant PianoKeyModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= static_cast<int>(keys_.size())) return {};
    const auto i = static_cast<std::size_t>(index.row());
    const PianoKeyView& k = keys_[i];
    switch (role) {
        case NoteRole:
            return k.key.note;
        case BlackRole:
            return k.key.black;
        case LabelRole:
            return QString::fromStdString(k.label);
        case LabelShownRole:
            return k.labelShown;
        case DownRole:
            // A key counts as down when it is pressed on screen or held on the MIDI input.
            return k.down || k.held.has_value();
        case LookRole:
            return lookName(k.held ? *k.held : k.look);
        case ColourRole:
            return k.held ? QVariant() : colourValue(k.colour);
        case XRole:
            return x_[i];
        default:
            return {};
    }
}

QHash<int, QByteArray> PianoKeyModel::roleNames() const {
    return {{NoteRole, "note"},     {BlackRole, "black"},
            {LabelRole, "label"},   {LabelShownRole, "labelShown"},
            {DownRole, "down"},     {LookRole, "look"},
            {ColourRole, "colour"}, {XRole, "keyX"}};
}

void PianoKeyModel::update(std::vector<PianoKeyView> keys) {
    // White keys sort before black keys so black keys draw on top. Within each colour, keys run by
    // ascending note.
    std::sort(keys.begin(), keys.end(), [](const PianoKeyView& a, const PianoKeyView& b) {
        if (a.key.black != b.key.black) return !a.key.black;
        return a.key.note < b.key.note;
    });
    // White keys sit side by side from the lowest C; a black key straddles the boundary below
    // the white key above it.
    std::vector<double> x(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const int note = keys[i].key.note;
        int whitesBelow = 0;
        for (int n = kFirstPianoKey; n < note; ++n)
            if (!isBlackKey(n)) ++whitesBelow;
        // If the first key is a C, the C♯ just above it has one white key below, so its x is 1 −
        // 0.10 = 0.90.
        x[i] = keys[i].key.black ? whitesBelow + blackKeyShift(note % 12)
                                 : static_cast<double>(whitesBelow);
    }
    // Keys are matched by note only, in sorted order. x depends only on the note, so the old x_
    // still holds when the notes match.
    const bool sameKeys =
        keys.size() == keys_.size() && std::equal(keys.begin(), keys.end(), keys_.begin(),
                                                  [](const PianoKeyView& a, const PianoKeyView& b) {
                                                      return a.key.note == b.key.note;
                                                  });
    // A different key set resets the model and replaces keys and positions together, keeping x_
    // aligned with keys_.
    if (!sameKeys) {
        beginResetModel();
        keys_ = std::move(keys);
        x_ = std::move(x);
        endResetModel();
        return;
    }
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const PianoKeyView& a = keys[i];
        const PianoKeyView& b = keys_[i];
        // Only these display fields are compared; the note already matched, so an unchanged key
        // sends no signal.
        if (a.label == b.label && a.labelShown == b.labelShown && a.down == b.down &&
            a.look == b.look && a.colour == b.colour && a.held == b.held)
            continue;
        keys_[i] = a;
        const QModelIndex at = index(static_cast<int>(i));
        emit dataChanged(at, at);
    }
}

// --- FretboardAdapter

FretboardAdapter::FretboardAdapter(FretboardView& view, DovededSharedData& hub, QObject* parent)
    : QObject(parent),
      view_(view),
      hub_(hub),
      previousOnChange_(std::move(view.onChange)),
      previousOnStrum_(std::move(view.onStrum)),
      previousOnKeyPlayed_(std::move(view.onKeyPlayed)) {
    // The earlier callback runs first, and then the adapter re-reads.
    view_.onChange = [this] {
        if (previousOnChange_) previousOnChange_();
        // An instrument change alters the geometry too; anything else only the marks.
        if (QString::fromStdString(view_.instrument()) !=
                QString::fromStdString(geometry_.instrument) ||
            view_.numberOfStrings() != static_cast<int>(geometry_.strings.size()))
            readGeometry();
        // Marks are re-read after any geometry re-read because button and barre positions come
        // from geometry_.
        readMarks();
    };
    // The strum is forwarded the same way: the earlier callback first, then the QML signal.
    view_.onStrum = [this](int string) {
        if (previousOnStrum_) previousOnStrum_(string);
        emit strummed(string);
    };
    view_.onKeyPlayed = [this](int note) {
        if (previousOnKeyPlayed_) previousOnKeyPlayed_(note);
        emit keyPlayed(note);
    };
    // Both reads run here so every property holds real values before QML first binds.
    readGeometry();
    readMarks();
}

FretboardAdapter::~FretboardAdapter() {
    // Restoring the earlier callbacks stops the view from calling lambdas that capture this
    // destroyed adapter.
    view_.onChange = std::move(previousOnChange_);
    view_.onStrum = std::move(previousOnStrum_);
    view_.onKeyPlayed = std::move(previousOnKeyPlayed_);
}

bool FretboardAdapter::woundStrings() const {
    // Any base name without "Nylon" is treated as wound strings.
    return geometry_.stringBaseName.find("Nylon") == std::string::npos;
}

QVariantList FretboardAdapter::stringOpacities() const {
    QVariantList out;
    // Read live from the view on every call, not cached, with one entry per string.
    for (int s = 0; s < view_.numberOfStrings(); ++s) out.append(view_.stringOpacity(s));
    return out;
}

void FretboardAdapter::readGeometry() {
    geometry_ = view_.geometry();
    const auto& catalogue = hub_.instrumentCatalogue();
    // Any tone other than "DARK", including an empty or unknown one, counts as light wood.
    lightWood_ = catalogue.fretboardMaterialTone(geometry_.material) != "DARK";
    // The light or dark default comes from the first two table entries. An exact material match
    // below overrides it.
    wood_ = lightWood_ ? kWoods[0].wood : kWoods[1].wood;
    grain_ = lightWood_ ? kWoods[0].grain : kWoods[1].grain;
    for (const auto& w : kWoods) {
        if (geometry_.material == w.material) {
            wood_ = w.wood;
            grain_ = w.grain;
        }
    }
    // A plain dot image is black on light wood; the pearl ones are mother-of-pearl.
    inlay_ = geometry_.dotImage.find("Pearl") != std::string::npos ? QColor(0xee, 0xe9, 0xdd)
                                                                   : QColor(0x1c, 0x1a, 0x18);
    fret_ = geometry_.fretImage.find("Gold") != std::string::npos ? QColor(0xd8, 0xb4, 0x4a)
                                                                  : QColor(0xcf, 0xd3, 0xd8);

    // Each list is rebuilt from scratch on every geometry read.
    frets_.clear();
    for (const auto& f : geometry_.frets)
        frets_.append(
            QVariantMap{{"fret", f.fret}, {"x", f.x}, {"width", f.width}, {"wireX", f.wireX}});
    strings_.clear();
    // startX is the x of the entry at index firstFret in the frets list, clamped to the last
    // entry. With firstFret 5 and four entries, it uses entry 3; with no frets it is 0.
    for (const auto& s : geometry_.strings)
        strings_.append(QVariantMap{
            {"string", s.string},
            {"y", s.y},
            {"thickness", s.thickness},
            {"firstFret", s.firstFret},
            {"startX", geometry_.frets.empty()
                           ? 0.0
                           : geometry_
                                 .frets[std::min<std::size_t>(static_cast<std::size_t>(s.firstFret),
                                                              geometry_.frets.size() - 1)]
                                 .x}});
    inlays_.clear();
    for (const auto& i : geometry_.inlays)
        inlays_.append(QVariantMap{{"fret", i.fret},
                                   {"x", i.x},
                                   {"y", i.y},
                                   {"label", QString::fromStdString(i.label)},
                                   {"labelShown", i.labelShown}});
    // Emitted on every read, even when nothing changed.
    emit boardChanged();
}

void FretboardAdapter::readMarks() {
    std::vector<FretboardButtonModel::Row> rows;
    for (const auto& row : view_.buttons())
        for (const auto& b : row)
            rows.push_back({b, geometry_.centreX(b.fret), geometry_.centreY(b.string)});
    buttons_.update(std::move(rows));
    keys_.update(view_.pianoKeys());

    barres_.clear();
    // Hidden labels leave the list empty, and marksChanged still fires.
    if (!view_.barreLabelsHidden()) {
        for (const auto& b : view_.barreLabels()) {
            // top and bottom are ordered by y, whichever of the two strings lies lower on the
            // board.
            const double y1 = geometry_.centreY(b.firstString);
            const double y2 = geometry_.centreY(b.lastString);
            barres_.append(QVariantMap{{"finger", b.finger},
                                       {"fret", b.fret},
                                       {"firstString", b.firstString},
                                       {"lastString", b.lastString},
                                       {"text", QString::fromStdString(b.text)},
                                       {"x", geometry_.centreX(b.fret)},
                                       {"top", std::min(y1, y2)},
                                       {"bottom", std::max(y1, y2)}});
        }
    }
    emit marksChanged();
}

// Unlike onChange, this re-reads the geometry unconditionally, for settings whose changes are not
// reported.
void FretboardAdapter::refresh() {
    readGeometry();
    readMarks();
}

// Nothing is re-read here; the marks update when the view reports a change through onChange.
void FretboardAdapter::touch(int string, int fret) {
    view_.touchBegan(string, fret);
}

void FretboardAdapter::crossString(int string) {
    view_.dragCrossedString(string);
}

void FretboardAdapter::endDrag(bool upward) {
    view_.dragEnded(upward);
}

int FretboardAdapter::capoFretForPoint(double x) const {
    // The snap depends on where the capo sits now, so the view's current capo position is passed.
    return geometry_.capoFretForPoint(x, view_.capoPosition());
}

void FretboardAdapter::releaseCapo(double x) {
    // The view keeps the capo's new fret.
    view_.releaseCapo(x);
    // The capo's fret lives in the hub; a move that lands where it started reports nothing.
    readMarks();
}

void FretboardAdapter::toggleCapo() {
    // The view is re-read explicitly here as well, as after a capo release.
    view_.toggleCapo();
    readMarks();
}

void FretboardAdapter::pressKey(int note) {
    view_.keyPressed(note);
}

void FretboardAdapter::releaseKey(int note) {
    view_.keyReleased(note);
}

int FretboardAdapter::stringAt(double y) const {
    // Off the board answers -1. Otherwise the string with the smallest distance wins, and on a tie
    // the earlier string stays: with strings at y 10 and 30, y = 20 picks the first.
    if (geometry_.strings.empty() || y < 0 || y > geometry_.height) return -1;
    int best = -1;
    double bestDistance = 0;
    for (const auto& s : geometry_.strings) {
        const double d = std::abs(s.y - y);
        if (best < 0 || d < bestDistance) {
            best = s.string;
            bestDistance = d;
        }
    }
    return best;
}

int FretboardAdapter::fretAt(double x) const {
    for (std::size_t i = 0; i < geometry_.frets.size(); ++i) {
        const auto& f = geometry_.frets[i];
        // The gap after a fret's area (its wire) counts with that fret.
        const double end = i + 1 < geometry_.frets.size() ? geometry_.frets[i + 1].x : f.wireX;
        if (x >= f.x && x < end) return f.fret;
    }
    // A point before the first fret's x, or past the last fret's wire, answers -1.
    return -1;
}

}  // namespace doveded
