#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "fretboard/fretboard_geometry.h"
#include "fretlight/fret_light.h"
#include "instrument/chord.h"
#include "instrument/chord_tone.h"
#include "instrument/fretboard_note_map.h"
#include "instrument/scale_layout.h"
#include "theory/note_finder_notes.h"
#include "ui/screen_ports.h"

namespace doveded {

class DovededSharedData;
class InstrumentToolsModel;
class MainViewController;

// The four looks of a fret position, and no background at all.
enum class ButtonLook { Clear, Default, Selected, Root, Alternate };

// A note held on the MIDI input, shown over whatever the position shows: its note name in the
// key's colours (the key's root, the key's other notes, notes outside the key).
struct HeldMark {
    ButtonLook look = ButtonLook::Selected;
    std::string title;
    bool operator==(const HeldMark&) const = default;
};

// One fret position of the board.
struct StringButton {
    int string = 0;
    int fret = 0;
    std::string title;
    ButtonLook look = ButtonLook::Clear;
    std::string image;  // "unusedstring" on the open position of a string that plays nothing
    bool hidden = false;
    std::optional<NoteColour> colour;  // the Note Finder's colour, over the look
    std::optional<HeldMark> held;      // over everything else while the note is held
    bool operator==(const StringButton&) const = default;
};

// A finger number drawn across the strings of a barre.
struct BarreLabel {
    int finger = 0;
    int fret = 0;
    int firstString = 0;
    int lastString = 0;
    std::string text;
    bool operator==(const BarreLabel&) const = default;
};

// One key of the keyboard that replaces the board for the piano.
struct PianoKeyView {
    PianoKey key{};
    std::string label;  // the note name, shown by the display mode's rule
    bool labelShown = false;
    bool down = false;
    ButtonLook look = ButtonLook::Clear;
    std::optional<NoteColour> colour;
    std::optional<ButtonLook> held;  // held on the MIDI input: shown down in the key's colour
};

// The fretboard every feature screen shows: one button per string and fret, sized to the
// instrument (up to 12 strings and frets 0 to 24), or a seven-octave keyboard for the piano.
// It works out what each position shows for chords, chord tones, scales and the key, turns taps
// and drags into played notes and reports, plays scales tick by tick, and mirrors every mark on
// the light-up guitar while one is enabled. No drawing: a view item draws `buttons()`,
// `barreLabels()`, `pianoKeys()` and `geometry()` and forwards touches here. Main thread only.
class FretboardView final : public ScreenFretboard, public FretboardMarks {
  public:
    static constexpr int kMaxStrings = 12;
    static constexpr int kMaxFret = 24;
    static constexpr int kNothingChosen = -1;
    static constexpr int kNotUsed = -99;
    static constexpr const char* kUnusedStringImage = "unusedstring";

    // secondary: the comparison screen's board (its own capo, no guitar mirroring).
    FretboardView(DovededSharedData& hub, NotePlayerSource* players, bool secondary = false);
    ~FretboardView() override;
    FretboardView(const FretboardView&) = delete;
    FretboardView& operator=(const FretboardView&) = delete;

    // --- who hears about taps, keys and the capo
    void setViewController(MainViewController* screen) override { viewController_ = screen; }
    MainViewController* viewController() const override { return viewController_; }
    std::function<void(int string)> onStrum;    // the string animation
    std::function<void(int note)> onKeyPlayed;  // a played note pressed its key
    std::function<void()> onChange;             // anything shown changed

    // --- instrument and modes
    void setInstrument(const std::string& name) override;
    const std::string& instrument() const override { return instrument_; }
    bool pianoMode() const { return piano_; }
    int supportedFrets() const override { return supportedFrets_; }
    bool isABanjo5String() const { return banjo_; }
    bool secondary() const { return secondary_; }
    void setCanvasMode(bool on) override { canvasMode_ = on; }
    bool canvasMode() const { return canvasMode_; }
    bool showAllButtonsOnFretboard() const { return showAllButtons_; }
    bool showAllNotesOfChordOrScale() const { return showAllNotesOfChordOrScale_; }
    bool showAllNotesOnFretboard() const { return showAllNotesOnFretboard_; }
    // The drawing data for the current instrument, orientation and settings.
    FretboardGeometry geometry() const;
    // The keyboard's keys for the current instrument's key width.
    std::vector<PianoKeyGeometry> pianoGeometry() const;

    // --- ScreenFretboard
    int numberOfStrings() const override { return strings_; }
    int openNoteForString(int string) const override;
    bool isPiano() const override { return piano_; }
    void setStringUnused(int string) override;
    void setChosenNote(int string, int note) override;
    // A fingering as frets per string, named in the current key and chord type (or as the
    // fingering last shown, when it is that one).
    void showFingerPositions(const std::vector<int>& frets) override;
    void showNotePositions(const std::vector<int>& frets) override;
    void resetOrigin() override;
    int clearFretboardMode() const override { return clearMode_; }
    void setClearFretboardMode(int mode) override;
    void clearNotes() override { clearFretboardButtonStatus(); }
    void showButtonsScaleDef(int keyNote, const std::vector<int>& definition) override;
    void playNextNoteDirection() override;
    bool capoVisible() const override { return capoVisible_; }
    void setCapoVisible(bool visible) override;
    void clearAndSend() override;
    void playKeyboardNote(int note, double seconds) override;
    void strumString(int string) override;
    void showHeldNotes(const std::set<int>& notes) override;
    const std::set<int>& heldNotes() const { return heldNotes_; }

    // --- display
    void showButtonsScaleDef(const std::string& keyName,
                             const std::vector<int>& definition) override;
    void showNotePositions(const std::optional<Chord>& fingering) override;
    void showFingerPositions(const std::optional<Chord>& fingering) override;
    void showScalePositions(const ScaleLayout& layout) override;
    void showChordTone(const ChordTone& tones) override;
    void showFindNotes(const NoteFinderNotes& notes) override;
    void setupNoteSelectionMode(bool on) override;
    bool noteSelectionMode() const { return noteSelectionMode_; }
    void setStringSelectionMode(bool on) override { stringSelectionMode_ = on; }
    bool stringSelectionMode() const { return stringSelectionMode_; }
    void highlitedNote(int string, int fret) override;
    void clearNote(int string, int fret) override;
    void setFretButtonState(int action, int string, int fret) override;
    void toggleFretButtonStateWithState(int string, int fret, int action) override;
    // --- FretboardMarks: text drawn on the guitar and canvas pictures show here too.
    void clearMarks() override;
    void setFretButtonState(int string, int fret, bool lit) override;
    void clearFretboardButtonStatus();
    void clearFretboardButtonStatusForString(int string);
    void clearFretboardButtonLabels(bool questionMarks = false) override;
    void clearFretboardButtonStateToOn() override;
    void assignStringButtonNotUsedImage(int string) override;
    void setFretButtonTitle(int string, int fret, const std::string& title) override;
    void resetOriginForFret(int fret) override;
    void updateFretboardButtonDefaults() override;
    void updateFretboardButtonText() override;
    void storeCurrentState() override;
    void restoreCurrentState() override;
    void setStringsOpen();
    // Every chosen note back to nothing chosen.
    void resetSelectedNotes() override;

    // --- capo
    void moveCapo(int fret) override;
    void toggleCapo();
    int capoPosition() const override;
    // A drag of the capo released at x (the capo's centre plus half its width).
    void releaseCapo(double x);

    // --- touches
    // A touch begins on a position: "StringButtonTouched" and the tap.
    void touchBegan(int string, int fret);
    void fretboardButton(int string, int fret);
    // A drag enters a string: it sounds once per entry.
    void dragCrossedString(int string);
    // A drag that ends without having sounded a string hands the chosen notes to the screen.
    void dragEnded(bool upward);
    // Piano keys.
    void keyPressed(int note);
    void keyReleased(int note);

    // --- playing
    void playSelectedChordArray(bool reverse);
    void playSelectedScale(const ScaleLayout& layout, bool reverse) override;
    void stopPlayScale() override;
    bool playingScale(bool reverse) const override { return reverse ? playingReverse_ : playing_; }
    std::size_t queuedScaleNotes(bool reverse) const {
        return reverse ? queueReverse_.size() : queue_.size();
    }

    // --- what is shown
    const StringButton& button(int string, int fret) const;
    const std::vector<std::vector<StringButton>>& buttons() const { return buttons_; }
    const std::vector<BarreLabel>& barreLabels() const { return barres_; }
    bool barreLabelsHidden() const { return barresHidden_; }
    double stringOpacity(int string) const;
    const std::array<int, kMaxStrings>& selectedNotes() const { return selectedNotes_; }
    const std::vector<PianoKeyView>& pianoKeys() const { return pianoKeys_; }
    const PianoKeyView* pianoKey(int note) const;
    // The fret the board scrolls to, and the guide line of the Note Finder. A layout that fits
    // in twelve frets scrolls to its highest fret with its lowest (`originLowFret`) in sight
    // where the window allows it; otherwise both are the same fret.
    int originFret() const { return originFret_; }
    int originLowFret() const { return originLowFret_; }
    std::optional<int> guideFret() const { return guideFret_; }
    // The default title of a position: its note name in the current key's spelling.
    std::string noteName(int string, int fret) const;

  private:
    struct QueuedNote {
        int note;
        int string;
        int fret;
    };
    struct Snapshot {
        std::vector<std::vector<StringButton>> buttons;
        std::vector<BarreLabel> barres;
        bool barresHidden = true;
        std::array<double, kMaxStrings> opacity{};
    };

    InstrumentToolsModel* model() const;
    StringButton* at(int string, int fret);
    bool blankMode() const { return clearMode_ <= 1; }
    bool inGrid(int string, int fret) const;
    int openFret(int string) const;
    void setButtonTitle(StringButton& b, const std::string& title);
    void applyDefault(StringButton& b);
    void mark(int string, int fret, const std::string& title, ButtonLook look, LedAction led);
    void led(LedAction action, int string, int fret);
    // The look of a light mark (off, on or a root) on the position.
    static void showLight(StringButton& b, LedAction action);
    void beginPass();
    void endPass();
    void reapplyKeyDisplay();
    void scrollToShown(const std::vector<int>& frets);
    Chord chordFromFrets(const std::vector<int>& frets) const;
    void buildGrid();
    void buildKeyboard();
    void refreshKeyLabels();
    // Puts the held notes' marks on the positions and keys that play them now.
    void applyHeldNotes();
    void lightKeys(const std::vector<int>& notes, int rootPitchClass);
    std::shared_ptr<DovededAudioPlayer> player() const;
    void playNote(int string, int note);
    void report(int string, int note);
    void changed();

    DovededSharedData& hub_;
    NotePlayerSource* players_;
    const bool secondary_;
    MainViewController* viewController_ = nullptr;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

    std::string instrument_;
    bool piano_ = false;
    bool banjo_ = false;
    int strings_ = 0;
    int supportedFrets_ = 0;
    bool canvasMode_ = false;
    bool noteSelectionMode_ = false;
    bool stringSelectionMode_ = false;
    int clearMode_ = 1;
    bool showAllButtons_ = true;
    bool showAllNotesOfChordOrScale_ = false;
    bool showAllNotesOnFretboard_ = false;
    bool capoVisible_ = false;

    std::array<int, kMaxStrings> selectedNotes_{};
    std::array<double, kMaxStrings> opacity_{};
    std::vector<std::vector<StringButton>> buttons_;
    std::vector<BarreLabel> barres_;
    bool barresHidden_ = true;
    std::optional<Snapshot> snapshot_;
    std::optional<std::pair<int, std::vector<int>>> keyDisplay_;
    std::optional<Chord> shownChord_;
    int originFret_ = 0;
    int originLowFret_ = 0;
    std::optional<int> guideFret_;

    std::vector<QueuedNote> queue_, queueReverse_;
    bool playing_ = false, playingReverse_ = false;

    bool dragSounded_ = false;
    std::vector<PianoKeyView> pianoKeys_;
    std::set<int> heldNotes_;
};

}  // namespace doveded
