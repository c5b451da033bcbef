#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace doveded {

class InstrumentCatalogue;

// Receives the outcome of the instrument chooser.
class InstrumentSelectionDelegate {
  public:
    virtual ~InstrumentSelectionDelegate() = default;
    // slot 1: the main fretboard, 2: the second (comparison) one.
    virtual void instrumentSelected(const std::string& name, int slot) = 0;
    virtual void instrumentSelectionCancelled() = 0;
};

// The instrument chooser: steps through the visible instruments and, for the one shown, edits
// its sound (piano switch, reverb, distortion), its fret width and its fretboard wood. Nothing
// is written until OK, which stores the shown instrument's record and tells the delegate.
class InstrumentSelectionModel {
  public:
    static constexpr int kMaxFretWidth = 12;
    // FretsToDisplay is shown as this minus the width.
    static constexpr int kFretWidthBase = 16;

    // Hands a confirmed reverb and distortion to the instrument's note player, so that the
    // change is heard at once.
    using SoundApplier =
        std::function<void(const std::string& instrument, double reverb, double distortion)>;

    // Opens on the slot's current instrument (slot 2: the second one, else the main one).
    InstrumentSelectionModel(InstrumentCatalogue& catalogue, int slot,
                             SoundApplier applySound = {});

    // Not owned; may be null.
    void setDelegate(InstrumentSelectionDelegate* delegate) { delegate_ = delegate; }
    int slot() const { return slot_; }

    // --- the instrument shown
    // False when no instrument is visible: the chooser then shows nothing and OK cancels.
    bool hasInstrument() const { return !names_.empty(); }
    std::size_t position() const { return position_; }
    std::size_t count() const { return names_.size(); }
    // The catalogue's name, and the name as shown (upper case).
    std::string instrumentName() const;
    std::string displayName() const;
    std::string icon() const { return icon_; }
    bool isPiano() const { return instrumentName() == "Piano"; }
    void nextInstrument();
    void previousInstrument();

    // --- sound
    // Forced on for the piano, where the switch does nothing.
    bool pianoSound() const { return pianoSound_; }
    bool pianoSoundEnabled() const { return hasInstrument() && !isPiano(); }
    void togglePianoSound();
    double reverb() const { return reverb_; }
    double distortion() const { return distortion_; }
    // Kept within 0 … 1.
    void setReverb(double amount);
    void setDistortion(double amount);

    // --- fret width: 16 − FretsToDisplay, 0 … 12
    int fretWidth() const { return fretWidth_; }
    std::string fretWidthText() const;
    // "KEY WIDTH" for the piano, "FRET WIDTH" otherwise.
    std::string fretWidthLabel() const;
    bool canDecreaseFretWidth() const { return hasInstrument() && fretWidth_ > 0; }
    bool canIncreaseFretWidth() const { return hasInstrument() && fretWidth_ < kMaxFretWidth; }
    void decreaseFretWidth();
    void increaseFretWidth();

    // --- fretboard material (the piano has none to choose)
    std::string material() const;
    std::string materialIcon() const;
    bool materialEnabled() const { return hasInstrument() && !isPiano(); }
    void nextMaterial();
    void previousMaterial();

    // Writes the shown instrument's fret width, material, distortion, reverb and piano switch,
    // applies the sound, tells the delegate and closes.
    void ok();
    // Changes nothing, tells the delegate and closes.
    void cancel();
    bool closed() const { return closed_; }

  private:
    void load();

    InstrumentCatalogue& catalogue_;
    const int slot_;
    SoundApplier applySound_;
    InstrumentSelectionDelegate* delegate_ = nullptr;

    std::vector<std::string> names_;
    std::size_t position_ = 0;
    std::vector<std::string> materials_;
    std::size_t materialPosition_ = 0;

    std::string icon_;
    bool pianoSound_ = false;
    double reverb_ = 0.0;
    double distortion_ = 0.0;
    int fretWidth_ = 0;
    bool closed_ = false;
};

}  // namespace doveded
