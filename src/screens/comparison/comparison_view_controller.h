#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "choosers/chord_picker.h"
#include "fretboard/chord_diagram.h"
#include "instrument/chord.h"
#include "ui/main_view_controller.h"

namespace doveded {

// The Instrument Comparison screen: one chord on two instruments at once. The key and chord
// type are shared (one key wheel, one chord-type wheel); each instrument has its own board,
// capo, tuning and wheel of fingerings. Instrument 1 is the hub's current instrument on the
// main board, instrument 2 the hub's second instrument on the second board.
//
// Choosing a key or chord type posts "SelectedNewKey": both fingering wheels go back to their
// first row, both instruments search again, and each posts "SelectedNewChord" with its wheel
// when its fingerings are in, which plays that wheel's fingering on its own board through its
// own note player. Searches run on the hub's chord queue; their results are taken on the main
// queue, a search overtaken by a newer one for the same instrument is dropped. Main thread
// only.
class ComparisonViewController : public MainViewController {
  public:
    static constexpr const char* kIdentifier = "ComparisonVC";

    // The two fingering wheels, as the object of "SelectedNewChord".
    enum class FingeringPicker { Instrument1 = 1, Instrument2 = 2 };

    // What one instrument's side shows.
    struct Side {
        std::shared_ptr<const std::vector<Chord>> chords;
        std::vector<ChordDiagram> diagrams;
        int selectedRow = 0;
        std::optional<Chord> currentChord;  // the fingering last played
        unsigned generation = 0;
        bool searching = false;
    };

    // deps.fretboard and deps.fretboard2 are the hub's boards; they outlive the screen.
    explicit ComparisonViewController(ScreenDependencies deps);
    ~ComparisonViewController() override;

    std::string contextName() const override { return "Comparison"; }
    std::map<std::string, std::vector<std::string>> screenMenuItems() const override {
        return {
            {"Fretboard", {"Chord Fingering", "Instrument 2 Capo", "String Tuning Instrument 2"}}};
    }

    // --- hooks
    void localViewLoad() override;
    void viewWillAppearLocal() override;
    void refresh() override;
    bool processMenuItem(const std::string& name) override;
    void instrumentSelected(const std::string& name, int slot) override;
    void tuneComplete(ScreenFretboard& view, bool modified) override;
    void moveCapoPositionFromFretboard(int fret, ScreenFretboard& view) override;
    void redrawShown() override;

    // --- the shared key and chord-type picker (components ChordPicker::kKey / kChordType)
    const ChordPicker& picker() const { return picker_; }
    // Makes the row's key or chord type the hub's and posts "SelectedNewKey".
    void processSelectRow(int row, int component);
    // "SelectedNewKey": both wheels back to their first row, both instruments search again.
    void selectedNewKey();

    // --- fingerings (instrument 1 or 2)
    void updateChordValues() override;
    void updateChordValues2();
    const Side& side(int instrument) const { return sides_[index(instrument)]; }
    // A fingering chosen on an instrument's wheel: posts "SelectedNewChord" with that wheel.
    void selectRow(int row, int instrument);
    // A tap on a wheel's band: its fingering sounds again.
    void reselectRow(int instrument);
    // "SelectedNewChord": its object a FingeringPicker, or none for both; anything else is
    // ignored.
    void selectedNewChord(const Notification& note);
    // Plays and shows the row's fingering on the instrument's board.
    void selectedChord(int row, int instrument);

    // --- capo, instruments and tuning
    void moveCapoPosition(int fret);
    void moveCapoPosition2(int fret);
    // The string tuners: instrument 1's toolbar button, instrument 2's menu item and button.
    void tuneStrings();
    void tuneStrings2();

    // "%@ %@": the key and the chord type.
    const std::string& chordLabel() const { return chordLabel_; }
    const std::string& instrument2() const { return instrument2_; }
    // The group titles.
    static constexpr const char* kInstrument1Title = "INSTRUMENT 1 CHORD PATTERN";
    static constexpr const char* kSelectionTitle = "CHORD SELDCTION";
    static constexpr const char* kInstrument2Title = "INSTRUMENT 2 CHORD PATTERN";

  private:
    static std::size_t index(int instrument) { return instrument == 2 ? 1 : 0; }
    ScreenFretboard* board(int instrument) { return instrument == 2 ? fretboard2() : fretboard(); }
    std::string instrumentName(int instrument);
    void updateFingerings(int instrument);
    void applyFingerings(int instrument, std::shared_ptr<const std::vector<Chord>> chords);
    void postSelectedNewChord(int instrument);
    void rebuildPickerLists();
    void updateChordLabel();

    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    ChordPicker picker_;
    std::array<Side, 2> sides_;
    std::string chordLabel_;
    std::string instrument2_;
};

}  // namespace doveded
