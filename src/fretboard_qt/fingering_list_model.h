#pragma once

#include <QAbstractListModel>
#include <QVariantList>
#include <QVariantMap>
#include <vector>

#include "fretboard/chord_diagram.h"

namespace doveded {

class FretboardView;
class NoteSpeller;

// A wheel of fingerings for QML (FingeringWheel): each fingering's number, the notes it plays
// (for the keyboard, which draws no strings), its slash name and what its diagram draws. Rows
// change all at once, with each new chord. Main thread only.
class FingeringListModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

  public:
    enum Role { NumberText = Qt::UserRole + 1, NoteNames, SlashName, Diagram };

    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return static_cast<int>(rows_.size()); }
    // Each row as its diagram draws it ("numberText", "noteNames", "name", "strings", "dots" …).
    const QVariantList& rows() const { return rows_; }
    // Answers whether the rows changed.
    bool setRows(QVariantList rows);

    // What one diagram draws.
    static QVariantMap diagramData(const ChordDiagram& diagram);
    // The rows of the diagrams, their notes named from the board's strings as it is tuned.
    static QVariantList rowsFor(const std::vector<ChordDiagram>& diagrams,
                                const FretboardView& board, const NoteSpeller& speller);

  signals:
    void countChanged();

  private:
    QVariantList rows_;
};

}  // namespace doveded
