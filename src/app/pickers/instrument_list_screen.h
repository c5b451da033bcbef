#pragma once

// The visible-instrument list ("VISIBLE INSTRUMENT SELECTION") for QML.
//
// Wiring:
//   auto* list = new InstrumentListScreen(hub, parent);
//   QObject::connect(list, &InstrumentListScreen::closed, popover, &QQuickPopup::close);
// and in QML: InstrumentListView { model: list }. OK has written every instrument's "Visible"
// flag when visibleInstrumentsChanged is emitted (an instrument chooser made afterwards offers
// the new set). reload() reopens a kept list with the catalogue as it is now.

#include <QObject>
#include <QString>
#include <QVariantList>
#include <memory>

#include "choosers/instrument_list_model.h"

namespace doveded {

class DovededSharedData;

class InstrumentListScreen : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString title READ title CONSTANT)
    // One map per row, in order: {name, visible}.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(int visibleCount READ visibleCount NOTIFY changed)

  public:
    explicit InstrumentListScreen(DovededSharedData& hub, QObject* parent = nullptr);
    ~InstrumentListScreen() override;

    Q_INVOKABLE void reload();
    Q_INVOKABLE void toggle(int row);
    Q_INVOKABLE void ok();
    Q_INVOKABLE void cancel();

    QString title() const { return QString::fromLatin1(InstrumentListModel::kTitle); }
    QVariantList rows() const;
    int visibleCount() const { return static_cast<int>(model_->visibleCount()); }

  signals:
    void changed();
    void visibleInstrumentsChanged();
    void closed();

  private:
    DovededSharedData& hub_;
    std::unique_ptr<InstrumentListModel> model_;
};

}  // namespace doveded
