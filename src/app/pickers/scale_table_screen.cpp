/*
 * Flattens the hub's scale reference model for the current key into nested QVariant maps and lists
 * that QML can read, with the key and scale type kept as strings beside it. The constructor builds
 * all three once, and refresh() rebuilds them from the hub and emits changed. close() only emits
 * closed, for whoever hides the popover.
 */
#include "app/pickers/scale_table_screen.h"

#include <QVariantMap>

#include "store/doveded_shared_data.h"

namespace doveded {

ScaleTableScreen::ScaleTableScreen(DovededSharedData& hub, QObject* parent)
    : QObject(parent), hub_(hub) {
    // Filled at construction so the properties already hold data when QML first reads them.
    refresh();
}

ScaleTableScreen::~ScaleTableScreen() = default;

void ScaleTableScreen::refresh() {
    key_ = QString::fromStdString(hub_.currentKey());
    scaleType_ = QString::fromStdString(hub_.scaleType());
    const auto model = ScaleReferenceModel::fromCurrentKey(hub_.theory(), hub_.keyState());
    // Cleared before rebuilding so that repeated refreshes do not append the sections twice.
    sections_.clear();
    for (const auto& section : model.sections()) {
        QVariantList rows;
        for (const auto& row : section.rows) {
            QVariantList cells;
            for (const auto& cell : row.cells) {
                QVariantMap c;
                c.insert(QStringLiteral("text"), QString::fromStdString(cell.text));
                c.insert(QStringLiteral("halfOpacity"), cell.halfOpacity);
                c.insert(QStringLiteral("greyed"), cell.greyed);
                cells.append(c);
            }
            QVariantMap r;
            r.insert(QStringLiteral("header"), QString::fromStdString(row.header));
            r.insert(QStringLiteral("cells"), cells);
            rows.append(r);
        }
        QVariantMap s;
        s.insert(QStringLiteral("title"), QString::fromStdString(section.title));
        s.insert(QStringLiteral("rows"), rows);
        sections_.append(s);
    }
    // One signal covers all three properties, since they share NOTIFY changed.
    emit changed();
}

void ScaleTableScreen::close() {
    emit closed();
}

}  // namespace doveded
