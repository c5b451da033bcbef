/*
 * Builds the visible-instrument checklist from the catalogue's names, lets taps flip working
 * flags, and on OK writes every flag back. After OK or Cancel the model is closed, and further
 * toggles and OKs are ignored.
 */
#include "choosers/instrument_list_model.h"

#include <algorithm>

#include "choosers/text_case.h"
#include "instrument/instrument_catalogue.h"

namespace doveded {

InstrumentListModel::InstrumentListModel(InstrumentCatalogue& catalogue) : catalogue_(catalogue) {
    for (const auto& name : catalogue_.instrumentNames())
        rows_.push_back({name, catalogue_.instrumentVisible(name)});
    // Names equal apart from case fall back to a plain comparison, so "Guitar" sorts before
    // "guitar" and the order never depends on the catalogue's.
    std::stable_sort(rows_.begin(), rows_.end(), [](const Row& a, const Row& b) {
        const std::string la = lowerCase(a.name), lb = lowerCase(b.name);
        return la != lb ? la < lb : a.name < b.name;
    });
}

void InstrumentListModel::toggle(std::size_t row) {
    if (closed_ || row >= rows_.size()) return;
    rows_[row].visible = !rows_[row].visible;
}

std::size_t InstrumentListModel::visibleCount() const {
    return static_cast<std::size_t>(
        std::count_if(rows_.begin(), rows_.end(), [](const Row& r) { return r.visible; }));
}

void InstrumentListModel::ok() {
    if (closed_) return;
    // Every row is written, whether its flag changed or not.
    for (const auto& row : rows_) catalogue_.setInstrumentVisible(row.name, row.visible);
    closed_ = true;
}

void InstrumentListModel::cancel() {
    closed_ = true;
}

}  // namespace doveded
