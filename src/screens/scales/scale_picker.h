#pragma once

#include <array>
#include <string>
#include <vector>

namespace doveded {

// The three wheels of the scale picker: key names and scale types on endless wheels (500 rows,
// row r showing entry r mod count, kept in their middle band), and one row per scale layout.
class ScalePicker {
  public:
    static constexpr int kEndlessRows = 500;
    static constexpr int kKey = 0;
    static constexpr int kScaleType = 1;
    static constexpr int kLayout = 2;

    void setKeys(std::vector<std::string> keys);
    void setScaleTypes(std::vector<std::string> types);
    void setLayoutCount(int count);
    const std::vector<std::string>& keys() const { return keys_; }
    const std::vector<std::string>& scaleTypes() const { return types_; }

    int numberOfRows(int component) const;
    int selectedRow(int component) const;
    // Out-of-range components and rows are ignored.
    void selectRow(int row, int component);
    // The entry a row of the key or scale-type wheel shows; empty for an empty wheel.
    std::string entryForRow(int row, int component) const;
    // The middle-band row of an entry; -1 when the entry is not on the wheel.
    int rowForEntry(const std::string& entry, int component) const;

  private:
    const std::vector<std::string>* entries(int component) const;

    std::vector<std::string> keys_;
    std::vector<std::string> types_;
    int layouts_ = 0;
    std::array<int, 3> selected_{};
};

}  // namespace doveded
