#pragma once

#include <array>
#include <string>
#include <vector>

namespace doveded {

// The three wheels of the chord picker: key names and chord types on endless wheels (10000
// rows, row r showing entry r mod count, kept in their middle band), and one row per fingering.
class ChordPicker {
  public:
    static constexpr int kEndlessRows = 10000;
    static constexpr int kKey = 0;
    static constexpr int kChordType = 1;
    static constexpr int kFingering = 2;

    void setKeys(std::vector<std::string> keys);
    void setChordTypes(std::vector<std::string> types);
    void setFingeringCount(int count);
    const std::vector<std::string>& keys() const { return keys_; }
    const std::vector<std::string>& chordTypes() const { return types_; }

    int numberOfRows(int component) const;
    int selectedRow(int component) const;
    // Out-of-range components and rows are ignored.
    void selectRow(int row, int component);
    // The entry a row of the key or chord-type wheel shows; empty for an empty wheel.
    std::string keyForRow(int row) const;
    std::string chordTypeForRow(int row) const;
    // The middle-band row of an entry; -1 when the entry is not on the wheel.
    int rowForKey(const std::string& key) const;
    int rowForChordType(const std::string& type) const;
    // A row below the count, or at twice the count or beyond, becomes count + row mod count,
    // so that the wheel never reaches its ends.
    static int recentre(int row, int count);

  private:
    const std::vector<std::string>* entries(int component) const;

    std::vector<std::string> keys_;
    std::vector<std::string> types_;
    int fingerings_ = 0;
    std::array<int, 3> selected_{};
};

}  // namespace doveded
