#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace doveded {

class InstrumentCatalogue;

// The visible-instrument list: one row per instrument of the catalogue, checked when the
// instrument is offered by the instrument chooser. Taps change working flags only; OK writes
// every row's flag, Cancel nothing.
class InstrumentListModel {
  public:
    static constexpr const char* kTitle = "VISIBLE INSTRUMENT SELECTION";

    struct Row {
        std::string name;
        bool visible = false;
    };

    explicit InstrumentListModel(InstrumentCatalogue& catalogue);

    // Sorted without regard to case.
    const std::vector<Row>& rows() const { return rows_; }
    // A row out of range is ignored.
    void toggle(std::size_t row);
    std::size_t visibleCount() const;

    void ok();
    void cancel();
    bool closed() const { return closed_; }

  private:
    InstrumentCatalogue& catalogue_;
    std::vector<Row> rows_;
    bool closed_ = false;
};

}  // namespace doveded
