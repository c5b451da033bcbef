#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/main_queue.h"
#include "screens/game/game_options_view_controller.h"
#include "ui/main_view_controller.h"

namespace doveded {

class KeyTheory;

// The colour a game button or display lights in; None is its plain look.
enum class GameGlow { None, Green, Red, Amber, Blue };

// One of the twelve note buttons as the view shows it.
struct NoteButtonState {
    std::string title;
    bool enabled = true;  // a disabled button's title shows at half strength
    GameGlow glow = GameGlow::None;
};

// What the game shows besides the fretboard and the toolbar.
struct GameScreenState {
    int minutes = 0;  // the time left, split for the four-digit panel
    int seconds = 0;
    std::string timeText;                  // "m:ss"
    GameGlow timeColour = GameGlow::Blue;  // blue, amber at a quarter left, red at a tenth
    bool timeDimmed = false;               // paused
    std::string scoreText, bestScoreText;  // "%d"
    std::string correctText, wrongText;    // "%2d"
    bool rightIndicator = false;
    bool wrongIndicator = false;
    std::array<NoteButtonState, 12> noteButtons{};
    bool running = false;
    bool stopped = true;
    bool startShowsPause = false;         // the start button's image: play, or pause
    GameGlow startGlow = GameGlow::None;  // green while running, amber while paused
    bool optionsEnabled = true;           // options, instrument and tuning: only between games
    bool optionsShowing = false;
    bool noteRaceMode = false;
    std::string currentNote;  // the note to be found (shown in the note race)
};

// The Fretboard Game: name the note of a position marked "?" with one of twelve note buttons
// against a clock (the standard game), or, in the note race, find a named note on every string
// that takes part by tapping the board. Right answers score by the time they took, each wrong
// one costs 10, the clock runs in whole seconds and the best score is kept in "bestScore".
//
// Time comes only from the hub's main queue (the one-second clock and the delayed steps), so
// the whole game runs on virtual time in tests. Main thread only.
class FretboardMaster : public MainViewController, public KeyChangePopoverDelegate {
  public:
    static constexpr const char* kIdentifier = "FretboardGameVC";
    static constexpr int kNoteButtons = 12;
    static constexpr int kMaxStrings = 12;
    static constexpr std::int32_t kTimeStep = 15000;
    // Kept within what the two minute digits of the panel show.
    static constexpr std::int32_t kLongestGame = 99 * 60000 + 45000;

    explicit FretboardMaster(ScreenDependencies deps);
    ~FretboardMaster() override;

    // --- hooks
    std::string contextName() const override { return "Fretboard Game"; }
    std::map<std::string, std::vector<std::string>> screenMenuItems() const override {
        return {{"Fretboard Game", {"Game Options"}}};
    }
    bool showsChord() const override { return false; }
    bool showsScaleNotes() const override { return true; }
    void localViewLoad() override;
    void viewWillAppearLocal() override;
    void viewWillDisappearLocal() override;
    void refresh() override;
    bool processMenuItem(const std::string& name) override;
    void stringSelected(int string, int fret) override;
    void instrumentSelected(const std::string& name, int slot) override;
    void tuneComplete(ScreenFretboard& view, bool modified) override;
    void updateSettings() override;
    // The toolbar's notes button peeks for a second, as the menu's "Fretboard Notes" does.
    void switchShowNotesMode() override;
    // A note played on a MIDI keyboard or guitar answers the question as a press of the note
    // button of its name does (standard game), or as a tap on a position that plays it, on
    // the first string taking part where it is still to be found (note race). It has sounded
    // already, so the game does not play it again.
    void midiNoteOn(int note) override;

    // --- the game's buttons
    // Start, pause or resume.
    void startButtonPushed();
    // Stops the game and sets everything back for a new one.
    void refreshButtonPushed();
    void addTimeButtonDown();
    void subtractTimeButtonDown();
    void applyTimeChange();
    // A note button, 0 … 11.
    void selectNote(int index);
    void notesButtonTouched();
    void notesButtonReleased();
    void gameOptionsButtonPushed();
    void showOptionsHelp() { showHelpForItem("gameOptions"); }

    // --- the options popover
    GameOptionsViewController* options() { return options_ ? &*options_ : nullptr; }
    void updateGameOptions(const std::string& key) override;
    void keyChangeCancelled() override;

    // --- the fretboard reports a touched position (note race)
    void stringButtonPushed(int string, int fret);

    // --- state
    bool isRunning() const { return isRunning_; }
    bool isStopped() const { return isStopped_; }
    bool noteRaceMode() const { return noteRaceMode_; }
    std::int32_t duration() const { return duration_; }
    std::int32_t timeLeftinMS() const { return timeLeftinMS_; }
    int minutes() const { return minutes_; }
    int seconds() const { return seconds_; }
    int score() const { return score_; }
    int bestScore() const { return bestScore_; }
    int correctCount() const { return correct_; }
    int wrongCount() const { return wrong_; }
    const std::string& currentNote() const { return currentNote_; }
    // The position asked in the standard game.
    std::pair<int, int> target() const { return {targetString_, targetFret_}; }
    const std::string& storedKey() const { return storedKey_; }
    bool stringEnabled(int string) const;
    bool stringFound(int string) const;
    bool answerPending() const { return answerPending_; }
    bool octaveUp() const { return octaveUp_; }
    int firstStringNote() const { return firstStringNote_; }
    GameScreenState gameState() const;
    // The note button's note as it sounds.
    int noteForButton(int index) const;

    // Asks a new question of the mode in play (also used by tests to draw positions).
    void selectRandomFretboardNote();
    void selectRandomNoteRaceNote();
    // The frets a standard question may ask on the string: from the lowest playable fret to
    // "maxFretForGame", kept on the board.
    std::pair<int, int> fretRange(int string) const;

  private:
    ScreenFretboard& board() { return *fretboard(); }
    void labelButtons();
    void enableAllButtons();
    void noteRaceButtonRefresh();
    void resetCounters();
    void stop(bool leaving);
    void startTimer();
    void stopTimer();
    void decrementTimer();
    void markDisabledStrings();
    void clearStrings();
    void checkAvailableString();
    void checkNoteRaceNote(int string, int fret, int note);
    void showScaleNotes();
    // A note button's answer, scored while a standard game runs.
    void answerNote(int index);
    void clearTarget();
    void hideCapo();
    void flash(bool right);
    void playNote(int note);
    bool inScale(int note) const;
    std::string nameInCurrentKey(int note) const;
    // Runs the task after the delay unless the screen went or another question was asked.
    void later(double seconds, std::function<void()> task, bool sameQuestion = true);

    // The hub and the main board, for the questions that only read them.
    DovededSharedData& shared_;
    const ScreenFretboard* view_;
    std::unique_ptr<KeyTheory> keyTheory_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::mt19937 random_{std::random_device{}()};
    std::optional<GameOptionsViewController> options_;

    bool isRunning_ = false;
    bool isStopped_ = true;
    bool noteRaceMode_ = false;
    std::int32_t duration_ = 60000;
    std::int32_t timeLeftinMS_ = 60000;
    int minutes_ = 1;
    int seconds_ = 0;
    std::string currentNote_;
    int currentPitchClass_ = -1;
    std::string storedKey_;
    int targetString_ = -1;
    int targetFret_ = -1;
    std::int32_t timeAtQuestion_ = 0;
    int correct_ = 0;
    int wrong_ = 0;
    int score_ = 0;
    int bestScore_ = 0;
    int firstStringNote_ = 40;
    bool octaveUp_ = false;
    bool answerPending_ = false;
    bool leaving_ = false;
    bool peeking_ = false;
    std::array<bool, kMaxStrings> enabled_{};
    std::array<bool, kMaxStrings> found_{};
    // Positions found in this note-race question: they take no further taps.
    std::set<std::pair<int, int>> disabledPositions_;
    std::array<NoteButtonState, kNoteButtons> buttons_{};
    GameGlow timeColour_ = GameGlow::Blue;
    bool timeDimmed_ = false;
    bool startShowsPause_ = false;
    GameGlow startGlow_ = GameGlow::None;
    bool rightIndicator_ = false;
    bool wrongIndicator_ = false;
    unsigned rightFlashes_ = 0;
    unsigned wrongFlashes_ = 0;
    unsigned question_ = 0;  // counts questions, so that delayed steps of an old one drop
    TimerId clock_ = kNoTimer;
};

}  // namespace doveded
