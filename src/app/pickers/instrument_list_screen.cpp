/*
 * Adapts InstrumentListModel for QML: reload() rebuilds it from the hub's catalogue, toggle()
 * flips one row, and rows() copies each row into a {name, visible} map.
 */
#include "app/pickers/instrument_list_screen.h"

#include <QVariantMap>

#include "store/doveded_shared_data.h"

namespace doveded {

InstrumentListScreen::InstrumentListScreen(DovededSharedData& hub, QObject* parent)
    : QObject(parent), hub_(hub) {
    reload();
}

InstrumentListScreen::~InstrumentListScreen() = default;

void InstrumentListScreen::reload() {
    model_ = std::make_unique<InstrumentListModel>(hub_.instrumentCatalogue());
    emit changed();
}

void InstrumentListScreen::toggle(int row) {
    // Cast to size_t a negative row would become a huge index, e.g. -1 the largest value.
    if (row < 0) return;
    model_->toggle(static_cast<std::size_t>(row));
    emit changed();
}

void InstrumentListScreen::ok() {
    // Once the model is closed, a repeated OK or cancel does nothing, so the signals fire at most
    // once per model.
    if (model_->closed()) return;
    model_->ok();
    emit visibleInstrumentsChanged();
    emit closed();
}

void InstrumentListScreen::cancel() {
    if (model_->closed()) return;
    model_->cancel();
    emit closed();
}

QVariantList InstrumentListScreen::rows() const {
    QVariantList out;
    for (const auto& row : model_->rows()) {
        QVariantMap m;
        m.insert(QStringLiteral("name"), QString::fromStdString(row.name));
        m.insert(QStringLiteral("visible"), row.visible);
        out.append(m);
    }
    return out;
}

}  // namespace doveded
