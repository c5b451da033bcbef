#pragma once

#include <array>
#include <string>
#include <vector>

namespace doveded {

// The Note Finder's two wheels: key names and scale types, each on an endless wheel of 500
// rows where row r shows entry r mod count.
class ScaleAndKeyOnlyPicker {
  public:
    static constexpr int kRows = 500;
    static constexpr int kKey = 0;
    static constexpr int kScaleType = 1;

    void setKeys(std::vector<std::string> keys) { keys_ = std::move(keys); }
    void setScaleTypes(std::vector<std::string> types) { types_ = std::move(types); }
    const std::vector<std::string>& keys() const { return keys_; }
    const std::vector<std::string>& scaleTypes() const { return types_; }
    int count(int component) const;

    int selectedRow(int component) const;
    // Other components and rows outside the wheel are ignored.
    void selectRow(int row, int component);
    // The entry a row shows; empty for an empty wheel or another component.
    std::string entryForRow(int row, int component) const;
    // The entry's index on the wheel, -1 when it is not there.
    int indexOf(const std::string& entry, int component) const;
    // The row of an entry index in the wheel's band-th repetition, or in the last whole one
    // when a long list has fewer (83 advanced scale types repeat only six times in 500 rows).
    int rowInBand(int index, int component, int band) const;

  private:
    const std::vector<std::string>* entries(int component) const;

    std::vector<std::string> keys_;
    std::vector<std::string> types_;
    std::array<int, 2> selected_{};
};

}  // namespace doveded
