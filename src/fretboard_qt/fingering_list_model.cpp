/*
 * Turns chord diagrams into the QVariantMap rows a QML fingering list draws from. rowsFor builds
 * each row with diagramData, which lays out frets, open and fretted dots, muted strings, barres
 * and the fret span, and then adds a "noteNames" string spelled from the board's tuning and the
 * speller. setRows swaps a whole list in with one model reset. data serves a few keys of a row by
 * role, and the Diagram role serves the whole map.
 */
#include "fretboard_qt/fingering_list_model.h"

#include <QStringList>
#include <algorithm>

#include "fretboard/fretboard_view.h"
#include "theory/note_speller.h"
#include "theory/spelling.h"

namespace doveded {

namespace {

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

}  // namespace

QVariantMap FingeringListModel::diagramData(const ChordDiagram& d) {
    QVariantMap m;
    m[QStringLiteral("number")] = d.number;
    m[QStringLiteral("numberText")] = q(d.numberText);
    m[QStringLiteral("name")] = q(d.nameLabel).trimmed();
    m[QStringLiteral("fretLabel")] = q(d.fretLabel);
    m[QStringLiteral("strings")] = d.strings;
    m[QStringLiteral("lowestFret")] = d.lowestFret;
    m[QStringLiteral("highestFret")] = d.highestFret;
    m[QStringLiteral("windowStart")] = d.windowStart;
    m[QStringLiteral("mirrorX")] = d.mirrorX;
    m[QStringLiteral("mirrorY")] = d.mirrorY;
    QVariantList frets, dots, open, muted, barres;
    for (int s = 0; s < d.strings; ++s) {
        const int fret = d.fingering.noteAtIndex(s);
        // A negative fret means the string is not played; every negative value becomes -1, so QML
        // checks a single sentinel.
        frets.append(fret < 0 ? -1 : fret);
    }
    for (const auto& dot : d.dots) {
        // Open-string dots go to "open" with no fret key; only fretted dots go to "dots".
        if (dot.fret == 0) {
            open.append(QVariantMap{{QStringLiteral("string"), dot.string},
                                    {QStringLiteral("root"), dot.root}});
            continue;
        }
        dots.append(QVariantMap{{QStringLiteral("string"), dot.string},
                                {QStringLiteral("fret"), dot.fret},
                                {QStringLiteral("root"), dot.root}});
    }
    for (int s : d.mutedStrings) muted.append(s);
    const auto& fingers = d.fingering.fingering;
    // Slot 0 is skipped. A finger counts as a barre only if it is used and sits on a fret above
    // the nut.
    for (int f = 1; f < FingeringPriority::kSlots; ++f) {
        if (!fingers.fingerisUsed(f) || fingers.fretForFinger(f) <= 0) continue;
        // Start and end may come in either order. Start 4 with end 1 gives first 1 and last 4.
        const int first = std::min(fingers.startForFinger(f), fingers.endForFinger(f));
        const int last = std::max(fingers.startForFinger(f), fingers.endForFinger(f));
        // A finger covering a single string (first == last), or with a negative start, is a plain
        // dot and not a barre.
        if (first < 0 || last <= first) continue;
        barres.append(QVariantMap{{QStringLiteral("finger"), f},
                                  {QStringLiteral("fret"), fingers.fretForFinger(f)},
                                  {QStringLiteral("first"), first},
                                  {QStringLiteral("last"), last}});
    }
    m[QStringLiteral("frets")] = frets;
    m[QStringLiteral("dots")] = dots;
    m[QStringLiteral("open")] = open;
    m[QStringLiteral("muted")] = muted;
    m[QStringLiteral("barres")] = barres;
    // Frets the window spans: at least four, from the nut or from its first fret.
    const int span = d.windowStart == 0 ? std::max(4, d.highestFret)
                                        : std::max(4, d.highestFret - d.windowStart + 1);
    // With windowStart 0 and highestFret 3, the span is max(4, 3) = 4. With windowStart 5 and
    // highestFret 9, it is max(4, 9 − 5 + 1) = 5.
    m[QStringLiteral("fretSpan")] = span;
    return m;
}

QVariant FingeringListModel::data(const QModelIndex& index, int role) const {
    // Rows outside the list answer an invalid QVariant for every role.
    if (!index.isValid() || index.row() < 0 || index.row() >= count()) return {};
    // Rows are kept as QVariants, so each call converts one back to a map before reading keys.
    const QVariantMap row = rows_.at(index.row()).toMap();
    switch (role) {
        case NumberText:
            return row.value(QStringLiteral("numberText"));
        case NoteNames:
            return row.value(QStringLiteral("noteNames"));
        case SlashName:
            return row.value(QStringLiteral("name"));
        // The whole map, including the "name" that SlashName reads and the "noteNames" that
        // rowsFor added.
        case Diagram:
            return row;
        default:
            return {};
    }
}

QHash<int, QByteArray> FingeringListModel::roleNames() const {
    return {{NumberText, "numberText"},
            {NoteNames, "noteNames"},
            {SlashName, "slashName"},
            {Diagram, "diagram"}};
}

bool FingeringListModel::setRows(QVariantList rows) {
    // An identical list causes no reset and answers false, so views keep their delegates.
    if (rows == rows_) return false;
    const bool countChanges = rows.size() != rows_.size();
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
    // countChanged fires after the reset, and only when the size differs; same-size swaps still
    // reset.
    if (countChanges) emit countChanged();
    return true;
}

QVariantList FingeringListModel::rowsFor(const std::vector<ChordDiagram>& diagrams,
                                         const FretboardView& board, const NoteSpeller& speller) {
    QVariantList rows;
    for (const auto& d : diagrams) {
        QVariantMap row = diagramData(d);
        // The keyboard has no strings to draw: its rows name the notes, low to high.
        // Each note is named as the chord's tone on its degree (E♯ in C♯ major).
        const auto& definition = d.fingering.chordDefinition();
        // With a negative keyNote there is no root, so every name falls to the speller's plain
        // spelling.
        const auto root = d.fingering.keyNote >= 0
                              ? parseSpelledNote(speller.realNoteName(d.fingering.keyNote))
                              : std::nullopt;
        QStringList names;
        // Strings are bounded by both the diagram and the board, so a diagram with more strings
        // than the board names only the board's.
        for (int s = 0; s < d.strings && s < board.numberOfStrings(); ++s) {
            const int fret = d.fingering.noteAtIndex(s);
            if (fret < 0) continue;
            const int note = board.openNoteForString(s) + fret;
            std::string name =
                definition && root ? definition->realNoteNameForNote(note, *root) : "X";
            if (name == "X") name = speller.realNoteName(note);
            // The octave of the written letter: B♯3 sounds as C4, C♭4 as B3.
            const auto written = parseSpelledNote(name);
            const int natural = note - (written ? written->accidental : 0);
            // Undoing the accidental finds the written letter's pitch. For B♯ on note 60 with
            // accidental +1, natural is 59, and 59 / 12 − 1 gives octave 3.
            names.append(q(name) + QString::number(natural / 12 - 1));
        }
        // Names are joined with spaces, low string first, e.g. "C4 E4 G4".
        row[QStringLiteral("noteNames")] = names.join(QLatin1Char(' '));
        rows.append(row);
    }
    return rows;
}

}  // namespace doveded
