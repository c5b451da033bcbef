#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "instrument/instrument_tools_model.h"

namespace doveded {

// Receives the string tuner's OK.
class StringTunerDelegate {
  public:
    virtual ~StringTunerDelegate() = default;
    // The offsets are in the instrument model already; modified when any of them is not 0.
    virtual void tuneComplete(bool modified) = 0;
};

// The string tuner: retunes the strings of one instrument a semitone at a time within
// −5 … +5. The changes are working copies until OK writes all twelve into the model; Cancel
// leaves the tuning as it was.
class StringTunerModel {
  public:
    static constexpr int kStrings = InstrumentToolsModel::kMaxStrings;
    static constexpr int kMinOffset = InstrumentToolsModel::kMinOffset;
    static constexpr int kMaxOffset = InstrumentToolsModel::kMaxOffset;

    // playNote sounds a note number; it may be empty.
    StringTunerModel(InstrumentToolsModel& model, std::function<void(int note)> playNote = {});

    // Not owned; may be null.
    void setDelegate(StringTunerDelegate* delegate) { delegate_ = delegate; }

    std::string instrumentName() const { return model_.currentInstrument(); }
    int numberOfStrings() const { return model_.numberOfStrings(); }
    // String indexes as the rows are drawn, top to bottom: index 0 is at the bottom.
    std::vector<int> rowOrder() const;

    // --- one string (an index outside the instrument's strings reads 0 and changes nothing)
    int offset(int string) const;
    bool canLower(int string) const;
    bool canRaise(int string) const;
    // Step the working offset by a semitone and sound the string's new note.
    void lower(int string);
    void raise(int string);
    // The lower button shows a negative offset ("-2"), the raise button a positive one ("+3");
    // each shows nothing otherwise, and glows while it shows one.
    std::string lowerText(int string) const;
    std::string raiseText(int string) const;
    // The open note as tuned, named in the current key's spelling.
    std::string noteLabel(int string) const;
    // The note the open string sounds with the working offset.
    int soundingNote(int string) const;
    void play(int string);

    // Every working offset back to 0; nothing is applied yet.
    void reset();
    // Takes a named tuning's offsets as the working ones (string 0 first; missing strings 0,
    // each kept within -5..+5); nothing is applied yet.
    void applyOffsets(const std::vector<int>& offsets);
    // The working offsets of the instrument's strings, string 0 first.
    std::vector<int> workingOffsets() const;
    // True when any working offset is not 0.
    bool modified() const;
    // Writes all twelve working offsets into the model, tells the delegate and closes.
    void ok();
    void cancel();
    bool closed() const { return closed_; }

  private:
    bool valid(int string) const { return string >= 0 && string < numberOfStrings(); }

    InstrumentToolsModel& model_;
    std::function<void(int)> playNote_;
    StringTunerDelegate* delegate_ = nullptr;
    std::array<int, kStrings> offsets_{};
    bool closed_ = false;
};

}  // namespace doveded
