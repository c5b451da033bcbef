#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "screens/note_finder/scale_and_key_only_picker.h"
#include "theory/note_finder_notes.h"
#include "ui/main_view_controller.h"

namespace doveded {

class KeyTheory;

// One degree button as the view shows it.
struct DegreeButtonState {
    std::string title;         // the note name of the scale element in the slot, "" when none
    std::string degreeLabel;   // the small label under the button: the element's degree
    bool enabled = false;      // the slot holds an element
    bool highlighted = false;  // the slot is shown
    NoteColour colour = NoteColour::Root;
};

// What the Note Finder shows besides the fretboard, the wheels and the toolbar.
struct NoteFinderScreenState {
    std::string selectionTitle = "KEY AND SCALE SELECTION";
    std::string quickTitle = "QUICK SELECTION";
    std::string displayTitle = "RELATIVE NOTE DISPLAY";
    std::string allTitle = "SHOW ALL";  // "HIDE ALL" while everything is shown
    bool allOn = false;
    bool showIntervals = false;        // positions labelled with degrees, not note names
    bool noteNamesHighlighted = true;  // the notes/degrees toggle lights while names show
    std::string keyLabel;              // "C Major"
    std::string noteLabel;             // "1(C)  2(D)  3(E) ..."
    std::array<DegreeButtonState, NoteFinderNotes::kDegrees> degrees{};
};

// The Note Finder: a key and scale-type wheel and seven degree buttons (Root, 2 … 7). Every
// degree switched on is drawn at all its positions on the fretboard (or keys of the piano) in
// its own colour, labelled with its note name or its degree. The degrees shown are kept in the
// setting "noteFinderMap" while the screen is away.
//
// A scale's elements go to the slot of their degree number; a flattened and a natural degree
// of one number (♭5 and 5) share it, so the second moves on to the next slot. The show flags
// and colours the board reads are NoteFinderNotes' process-wide tables, indexed by element.
// Main thread only; the scale definition after a wheel change is looked up on the chord queue.
class NoteFinderViewController : public MainViewController {
  public:
    static constexpr const char* kIdentifier = "NoteFinderVC";
    static constexpr int kSlots = NoteFinderNotes::kDegrees;
    static constexpr int kNoElement = 255;

    explicit NoteFinderViewController(ScreenDependencies deps);
    ~NoteFinderViewController() override;

    // --- hooks
    std::string contextName() const override { return "Note Finder"; }
    std::map<std::string, std::vector<std::string>> screenMenuItems() const override {
        return {{"Note Finder", {"Show Notes/Position"}}};
    }
    bool showsChord() const override { return false; }
    bool showsScaleNotes() const override { return true; }
    void localViewLoad() override;
    void viewWillAppearLocal() override;
    void viewWillDisappearLocal() override;
    void refresh() override;
    bool processMenuItem(const std::string& name) override;
    // The base's key notes, then this screen's degrees over them.
    void showOrHideNotes(ScreenFretboard& view) override;

    // --- the wheels
    const ScaleAndKeyOnlyPicker& picker() const { return picker_; }
    // A wheel came to rest on a row: the hub takes the key or scale type, "SelectedNewKey" is
    // posted and the wheel moves to the entry's second band.
    void processSelectRow(int row, int component);
    // "SelectedNewKey": the wheels' key and scale type, looked up on the chord queue, then shown.
    void selectedNewKey();
    void selectedNewKeyRow(int row);

    // --- buttons
    // Toggles a degree slot (0 Root … 6 the 7th); an empty slot's button does nothing.
    void viewButtonSelected(int slot);
    // Root, 3rd and 5th only.
    void coreButtonSelected();
    // Show all (every slot) or hide all (all but the Root, which stays as it was).
    void allViewButtonSelected();
    void majorButtonPushed();
    void minorButtonPushed();
    // Note names or degrees on the positions, also the menu's "Show Notes/Position".
    void changeNoteDisplayMode();

    // Places the scale's elements in the slots, titles the buttons and shows the degrees.
    void updateNotes();

    // --- state
    // Per slot whether it is shown (the process keeps it in "noteFinderMap" while away).
    const std::array<bool, kSlots>& showMap() const { return showMap_; }
    // Per slot the index of the scale element placed there, kNoElement when empty.
    const std::array<int, kSlots>& slotIndex() const { return slotIndex_; }
    const std::optional<NoteFinderNotes>& notes() const { return notes_; }
    NoteFinderScreenState noteFinderState() const;
    // The show map as stored: bit p for slot p.
    int storedMap() const;
    // The stored value's slots: below 2 means the Root alone.
    static std::array<bool, kSlots> mapFromStored(int stored);

  private:
    void rebuildPickerLists();
    void placeWheels();
    void loadShowMap();
    void saveShowMap();
    void applyShowFlags();
    void chooseScaleType(const std::string& type);
    ScreenFretboard& board() { return *fretboard(); }

    std::unique_ptr<KeyTheory> keyTheory_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    ScaleAndKeyOnlyPicker picker_;
    std::shared_ptr<const ScaleDefinition> scaleDefinition_;
    std::optional<NoteFinderNotes> notes_;
    bool showNoteFinderInterval_ = false;
    bool allon_ = false;
    std::array<bool, kSlots> showMap_{};
    std::array<int, kSlots> slotIndex_{};
    std::array<std::string, kSlots> buttonNameArray_;
    std::array<std::string, kSlots> buttonDegreeArray_;
    std::string keyLabel_;
    std::string noteLabel_;
    unsigned generation_ = 0;
};

}  // namespace doveded
