#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/notification_center.h"
#include "ui/screen_ports.h"

namespace doveded {

class AppDelegate;
class DovededSharedData;
class MenuController;
class RootController;

// The popovers a feature screen opens from its toolbar or menu.
enum class Popover {
    Settings,
    Metronome,
    Tuner,
    InstrumentChooser,
    StringTuner,
    FretlightConfig,
    Help,
    InstrumentList,
    ScaleTable,
};

// How a glowing button glows.
enum class Glow { Plain, Blue, Green };

// The object of a "selectedNewInstrument" notification: the instrument chosen for a fretboard.
struct InstrumentChoice {
    std::string instrument;
    ScreenFretboard* fretboard = nullptr;  // the second fretboard means the second slot
};

// The shared toolbar as the view shows it.
struct ToolbarState {
    std::string instrumentName;
    bool settingsHighlighted = false;
    bool metronomeHighlighted = false;
    bool tunerHighlighted = false;
    bool instrumentHighlighted = false;
    bool tuningHighlighted = false;
    bool fingeringHighlighted = false;
    bool notesHighlighted = false;
    Glow notesGlow = Glow::Plain;
    bool fretlightHighlighted = false;
    bool scaleTableHighlighted = false;
    bool instrumentListHighlighted = false;
    bool capoHighlighted = false;   // the main fretboard shows its capo
    bool instrumentLocked = false;  // instrument, tuning and capo stay as they are for now
    std::string octaveText;
};

// What a screen is built with. The hub and the menu are required; the rest may be absent in a
// test that does not need them (the parts that need them then do nothing).
struct ScreenDependencies {
    DovededSharedData& hub;
    MenuController& menu;
    AppDelegate* app = nullptr;
    RootController* root = nullptr;
    ScreenFretboard* fretboard = nullptr;   // the main fretboard view
    ScreenFretboard* fretboard2 = nullptr;  // the second one (instrument comparison)
    NotePlayerSource* players = nullptr;
};

// The presenter every feature screen builds on (and the Chords screen's own base): the life
// cycle with its hooks, the shared toolbar, the menu commands, the show-notes mode, note playing
// with strum timing, scale ticks, piano input, the popovers and their highlights. Time comes
// only from the platform's queues, so it runs on virtual time in tests. Main thread only, but
// for noteTick.
class MainViewController {
  public:
    static constexpr int kNotPlayed = -99;
    static constexpr double kStrumMilliseconds = 30;
    static constexpr int kRightArrowUsage = 79;
    static constexpr int kLeftArrowUsage = 80;
    static constexpr double kMidiReleaseSettleSeconds = 0.15;

    // Registers itself with the application as the screen that owns the fretboard.
    explicit MainViewController(ScreenDependencies deps);
    virtual ~MainViewController();
    MainViewController(const MainViewController&) = delete;
    MainViewController& operator=(const MainViewController&) = delete;

    // --- life cycle, called by the tab controller
    void viewDidLoad();
    void viewWillAppear();
    void viewDidAppear();
    void viewWillDisappear();
    bool loaded() const { return loaded_; }
    bool viewFullyRendered() const { return viewFullyRendered_; }
    bool inFront() const { return inFront_; }

    // --- hooks a screen overrides
    // The screen's name for the hub's context and the help page.
    virtual std::string contextName() const { return "Chords"; }
    // The screen's own menu items while it is in front: category to item names.
    virtual std::map<std::string, std::vector<std::string>> screenMenuItems() const {
        return {{"Fretboard", {"Chord Fingering"}}};
    }
    // Whether the screen shows a chord that the fingering and show-notes switches redraw.
    virtual bool showsChord() const { return true; }
    // Whether the key's notes follow the scale type rather than the chord type.
    virtual bool showsScaleNotes() const { return false; }
    // Shows again what the screen shows over the key's notes, after the display mode cleared
    // the board: the base redraws its chord.
    virtual void redrawShown();
    // The fretboard's scale playback was stopped (its playback delegate's report).
    virtual void stopAllPlaying() {}
    virtual void localViewLoad();
    virtual void viewWillAppearLocal();
    // Called first when the screen leaves the front, while it still holds the boards and its
    // observers: a screen puts away what it shows or keeps.
    virtual void viewWillDisappearLocal() {}
    // Answers whether the item was handled; the base hands everything to the default.
    virtual bool processMenuItem(const std::string& name);
    virtual void refresh();
    virtual void updateChordValues() {}
    // The chord picker's "ChordSelected" (its object the fingering).
    virtual void newChordSelected(const Notification&) {}
    // How a played chord is shown while the chord-tone option is on: every position of the
    // chord's notes, named from the current key and chord type.
    virtual void showChordTones(ScreenFretboard& view, const std::vector<int>& frets);
    // The chosen notes of the fretboard changed while the chord detective is on.
    virtual void updateDetectorText() {}
    // --- reports of the fretboard the screen holds
    // The capo moved to a fret (0: taken off).
    virtual void updateAfterCapoMove(int /*fret*/) {}
    // The capo of one of the screen's boards moved: the main board's move is the screen's
    // updateAfterCapoMove; a screen that shows the second board handles that one.
    virtual void moveCapoPositionFromFretboard(int fret, ScreenFretboard& view) {
        if (&view != fretboard2()) updateAfterCapoMove(fret);
    }
    // The board's text for the chord detective.
    virtual void setChordDetectorText(const std::string& /*text*/) {}
    // An open position tapped in string-selection mode.
    virtual void stringSelected(int /*string*/, int /*fret*/) {}
    // The check marks and status of the menu.
    virtual void configureMenuItemStatus();
    // slot 1: the main fretboard, 2: the second.
    virtual void instrumentSelected(const std::string& name, int slot);
    // The string tuner's OK on a fretboard: the offsets are in the view's model already;
    // modified when any of them is not 0. The main fretboard's tuning is relabelled, saved
    // for the application and shown on the tuning button.
    virtual void tuneComplete(ScreenFretboard& view, bool modified);

    // --- menu commands
    bool processMenuItemDefault(const std::string& name);
    // The root controller's selectMenuItem: the same handling with the name given directly.
    void menuStringItemSelected(const std::string& name);
    // The "HamburgerTapped" handler: a repeat (same "id" as the last one handled) is ignored.
    void menuItemSelected(const Notification& note);
    // True when the notification carries no "id" or one not handled last; remembers it.
    bool newNotification(const Notification& note);
    const std::string& lastMenuIDSelected() const { return lastMenuIDSelected_; }
    const std::map<std::string, std::vector<std::string>>& contextualMenuItems() const {
        return contextualMenuItems_;
    }
    void setContextualMenuItems(std::map<std::string, std::vector<std::string>> items) {
        contextualMenuItems_ = std::move(items);
    }

    // --- show-notes mode (the setting "showNotesMode", 0 to 2)
    // The toolbar's notes button; a screen that hides the notes on purpose answers it its way.
    virtual void switchShowNotesMode();
    // Applies the mode to the menu, the notes button and the fretboard.
    void updateShowNotesMode();
    // The next action the menu and the button offer for a mode.
    static std::string showNotesTitle(int mode);
    static Glow showNotesGlow(int mode);
    void setFretboardDisplayMode(ScreenFretboard& view);
    // The key's chord notes while the show-notes mode is on (the scale's on screens that show
    // scales). Every redraw of the board's notes (show-notes mode, tuning, settings) ends here,
    // so a screen that shows more than the key's notes redraws it in its override.
    virtual void showOrHideNotes(ScreenFretboard& view);
    // The key's scale notes: the scale type's definition, or the minor intervals for a minor
    // scale that has none.
    void showOrHideNotesForScale(ScreenFretboard& view);

    // --- playing
    // Strums the frets (−99 or less: not played) on the view, low string first or reversed,
    // delayMilliseconds apart (0: at once), through the current instrument's note player.
    void playNotes(const std::vector<int>& frets, bool reverse, ScreenFretboard& view,
                   double delayMilliseconds);
    // On the main fretboard, 30 ms apart.
    void playChord(const std::vector<int>& frets, bool reverse);
    void playChord(const std::vector<int>& frets, bool reverse, ScreenFretboard& view,
                   double delayMilliseconds);
    void playChordWithoutFretUpdate(const std::vector<int>& frets, bool reverse,
                                    ScreenFretboard& view, double delayMilliseconds);
    void showChordOnFretboard(ScreenFretboard& view, const std::vector<int>& frets);
    void stopAllNotesPlaying();
    const std::vector<int>& selectedNotes() const { return selectedNotes_; }
    void resetSelectedNotes();
    const std::optional<std::vector<int>>& currentChord() const { return currentChord_; }
    void setCurrentChord(std::optional<std::vector<int>> frets) {
        currentChord_ = std::move(frets);
    }

    // --- ticks: the hub's note interval and the metronome's beats advance a playing scale.
    // noteTick may come from the note-playing queue; the step itself runs on the main queue.
    void noteTick();
    virtual void metronomeTick(int beatKind);

    // --- piano and fretboard input
    virtual void keyBoardKeyDown(int note);
    void keyBoardKeyUp(int note);
    // A note begins or ends on a MIDI keyboard or guitar. The base keeps the held notes for
    // the chord detective to name; a screen that asks for notes takes a played one as its
    // answer.
    virtual void midiNoteOn(int note);
    virtual void midiNoteOff(int note);
    const std::set<int>& midiHeldNotes() const { return midiHeld_; }
    void playKeyboardNote(int note);
    const std::set<int>& selectedKeys() const { return selectedKeys_; }
    virtual void selectedNoteOnFretboard(int string, int note);
    bool chordDetectorOn() const { return chordDetectorOn_; }
    void setChordDetectorOn(bool on);

    // --- octave: tag −1 or +1 steps it within −4 … +4
    void stepOctave(int tag);
    int octave() const { return octave_; }
    static std::string octaveText(int octave);

    // --- hardware keyboard: the arrows change the tab unless a text field has focus; answers
    // whether the key was used.
    bool keyPressed(int usage, bool textFieldHasFocus);

    // --- popovers
    bool showing(Popover popover) const;
    // Presents the popover when it is not shown, dismisses it otherwise.
    void togglePopover(Popover popover);
    // The user closed it: flags and highlights go back.
    void popoverDismissedByUser(Popover popover);
    // The instrument chooser for a slot (1 main, 2 second): shown, or closed when it shows
    // that slot already; a chooser showing the other slot turns to this one.
    void showInstrumentChooser(int slot);
    // The string tuner for a slot, in the same way.
    void showStringTuner(int slot);
    int stringTunerSlot() const { return tunerSlot_; }
    // The fretboard view of a slot (1 main, 2 second); nullptr when the screen has none.
    ScreenFretboard* fretboardForSlot(int slot) { return slot == 2 ? fretboard2() : fretboard(); }
    int instrumentChooserSlot() const { return chooserSlot_; }
    void instrumentSelectionCancelled();
    void showHelp();
    void showHelpForItem(const std::string& page);
    // The page the help popover shows: the help context, or the hub's context when empty.
    std::string helpPage() const;
    void setHelpContext(std::string page) { helpContext_ = std::move(page); }
    // The settings popover's OK.
    virtual void updateSettings();
    // The window layer reports the secondary windows here.
    void setShowingMetronome(bool v);
    void setShowingInstrumentTuner(bool v);
    void setShowingInstruments(bool v);
    bool metronomeRunning() const;

    const ToolbarState& toolbar() const { return toolbar_; }
    // Brings the toolbar's highlights up to date with state that changes elsewhere (the
    // metronome started or stopped from its own window).
    void updateToolbar() {
        refreshHighlights();
        changed();
    }
    // Called after any change the view shows. The screen's own view model takes this one;
    // adapters that wrap any screen (the toolbar) add theirs beside it.
    void setChangeListener(std::function<void()> listener) { listener_ = std::move(listener); }
    std::uint64_t addChangeListener(std::function<void()> listener);
    void removeChangeListener(std::uint64_t id);
    // Expires when the screen goes, for holders that may outlive it.
    std::weak_ptr<const int> lifetime() const { return alive_; }

    // The fretboards the screen shows; nullptr when it has none.
    ScreenFretboard* fretboard() { return deps_.fretboard; }
    ScreenFretboard* fretboard2() { return deps_.fretboard2; }

  protected:
    DovededSharedData& hub() { return deps_.hub; }
    MenuController& menu() { return deps_.menu; }
    NotePlayerSource* players() { return deps_.players; }
    AppDelegate* app() { return deps_.app; }
    RootController* root() { return deps_.root; }
    void changed();
    void refreshHighlights();
    void setInstrumentLocked(bool locked) { toolbar_.instrumentLocked = locked; }
    // For a screen with no use for a capo: the main board's capo comes off while the screen is
    // in front, and the player's capo is put back when it leaves.
    void takeCapoOff();

  private:
    void setShowing(Popover popover, bool shown);
    void toggleCapo(ScreenFretboard* view, const std::string& category, const std::string& name,
                    const std::string& showTitle, const std::string& hideTitle);
    void toggleChordFingering();
    void addObservers(bool ticks);
    // The hub's boards come to this screen when it appears and go back when it leaves.
    void takeBoards();
    void giveBoardsBack();
    void observeMetronome(bool on);
    void applyInstrumentToMenu(int slot, bool piano);
    std::shared_ptr<DovededAudioPlayer> currentPlayer();
    // The note player of the instrument a view shows: the second board sounds its own.
    std::shared_ptr<DovededAudioPlayer> playerForView(ScreenFretboard& view);

    ScreenDependencies deps_;
    bool loaded_ = false;
    bool viewFullyRendered_ = false;
    bool inFront_ = false;
    std::string lastMenuIDSelected_;
    std::optional<int> capoTakenOff_;
    std::map<std::string, std::vector<std::string>> contextualMenuItems_;
    std::vector<int> selectedNotes_;
    std::set<int> selectedKeys_;
    std::set<int> midiHeld_;
    std::optional<std::vector<int>> currentChord_;
    bool chordDetectorOn_ = false;
    int octave_ = 0;
    std::string helpContext_;
    std::set<Popover> shown_;
    int chooserSlot_ = 1;
    int tunerSlot_ = 1;
    ToolbarState toolbar_;
    std::function<void()> listener_;
    std::map<std::uint64_t, std::function<void()>> extraListeners_;
    std::uint64_t nextListenerId_ = 1;
    // Lets work posted to the main queue find out that the screen has gone.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    std::uint64_t metronomeListener_ = 0;
    std::uint64_t midiReleases_ = 0;  // the last MIDI note let go, for the renaming after it
};

}  // namespace doveded
