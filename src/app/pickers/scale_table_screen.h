#pragma once

// The scale reference table for QML: the current key's scale and a generic table of
// intervals, degrees and the chromatic scale from every root.
//
// Wiring:
//   auto* table = new ScaleTableScreen(hub, parent);
//   QObject::connect(table, &ScaleTableScreen::closed, popover, &QQuickPopup::close);
// and in QML: ScaleTableView { model: table }. The view reads the hub's current key and scale
// type each time it is shown (refresh()); call refresh() after changing them while it shows.

#include <QObject>
#include <QString>
#include <QVariantList>
#include <memory>

#include "choosers/scale_reference_model.h"

namespace doveded {

class DovededSharedData;

class ScaleTableScreen : public QObject {
    Q_OBJECT
    // {title, rows: [{header, cells: [{text, halfOpacity, greyed}] × 12}]} per section.
    Q_PROPERTY(QVariantList sections READ sections NOTIFY changed)
    Q_PROPERTY(QString key READ key NOTIFY changed)
    Q_PROPERTY(QString scaleType READ scaleType NOTIFY changed)

  public:
    explicit ScaleTableScreen(DovededSharedData& hub, QObject* parent = nullptr);
    ~ScaleTableScreen() override;

    Q_INVOKABLE void refresh();
    Q_INVOKABLE void close();

    QVariantList sections() const { return sections_; }
    QString key() const { return key_; }
    QString scaleType() const { return scaleType_; }

  signals:
    void changed();
    void closed();

  private:
    DovededSharedData& hub_;
    QVariantList sections_;
    QString key_, scaleType_;
};

}  // namespace doveded
