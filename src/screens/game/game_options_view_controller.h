#pragma once

#include <string>
#include <vector>

namespace doveded {

class DovededSharedData;

// Whoever opened the game's options hears how they ended.
class KeyChangePopoverDelegate {
  public:
    virtual ~KeyChangePopoverDelegate() = default;
    // OK: the options are stored; the key is the one chosen.
    virtual void updateGameOptions(const std::string& key) = 0;
    // Dismissed without OK.
    virtual void keyChangeCancelled() = 0;
};

// The Fretboard Game's options: the key, the start note of the note buttons, the highest fret
// asked, and the switches (note race, limit to the scale, one-handed mode, sharp and flat
// hints). Everything but the maximum fret is stored on OK; the maximum fret is stored at once.
// Plain C++, main thread only.
class GameOptionsViewController {
  public:
    static constexpr int kLowestMaxFret = 1;
    static constexpr int kHighestMaxFret = 20;

    // firstStringNote: the open note of the instrument's first string, which the start-note
    // line names with the offset.
    GameOptionsViewController(DovededSharedData& hub, KeyChangePopoverDelegate* delegate,
                              int firstStringNote);

    // Group titles, top to bottom.
    static const std::vector<std::string>& groupTitles();

    // --- key: steps through the note names, wrapping at both ends
    void keyForward();
    void keyBack();
    // The key name, a line break and "MAJOR", in upper case; empty when the hub's key was not
    // among the names.
    std::string keyLine() const;
    std::string key() const;

    // --- start note of the note buttons: an offset 0 … 11 above the first string's note
    void startNoteForward();
    void startNoteBack();
    int startNoteOffset() const { return offset_; }
    std::string startNoteLine() const;

    // --- maximum fret, stored at once; a step out of 1 … 20 does nothing
    void maxFretUp();
    void maxFretDown();
    int maxFret() const;
    std::string maxFretText() const { return std::to_string(maxFret()); }

    // --- switches
    void toggleNoteRace() { noteRace_ = !noteRace_; }
    void toggleLimitToScale() { limitToScale_ = !limitToScale_; }
    void toggleOneHanded() { oneHanded_ = !oneHanded_; }
    void toggleSharpFlat() { sharpFlat_ = !sharpFlat_; }
    bool noteRace() const { return noteRace_; }
    bool limitToScale() const { return limitToScale_; }
    bool oneHanded() const { return oneHanded_; }
    bool sharpFlat() const { return sharpFlat_; }

    // Stores the switches and the offset and hands the key to the delegate.
    void ok();
    void cancel();

  private:
    DovededSharedData& hub_;
    KeyChangePopoverDelegate* delegate_;
    int firstStringNote_;
    std::vector<std::string> names_;
    int noteCounter_ = -1;  // -1: the hub's key is not among the names
    int offset_ = 0;
    bool noteRace_ = false;
    bool limitToScale_ = false;
    bool oneHanded_ = false;
    bool sharpFlat_ = false;
};

}  // namespace doveded
