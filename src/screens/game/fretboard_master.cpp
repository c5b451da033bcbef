/*
 * Runs the fretboard note-naming game, in two modes. In the normal game a random fret is marked
 * "?", and the player names it with a note button or a MIDI note. In a note race a note name is
 * given, and the player must find it once on every string that takes part, with string buttons or
 * MIDI. Start, pause and stop switch between runs. A repeating one-second clock counts down and
 * calls stop at zero, which also saves a new best score. Delayed effects go through later(), which
 * drops a task once this object is destroyed and, if asked, once question_ has moved on. Every
 * state change ends in changed(), and gameState() builds the snapshot the screen reads.
 */
#include "screens/game/fretboard_master.h"

#include <algorithm>
#include <any>
#include <cstdio>
#include <optional>

#include "fretboard/fretboard_view.h"
#include "platform/notification_names.h"
#include "store/doveded_shared_data.h"
#include "theory/key_theory.h"
#include "theory/notes.h"
#include "theory/scale_definition.h"

namespace doveded {

namespace {

// Delays in seconds for the right/wrong lights, the next question, disabling a wrong button, the
// fade of a found note race position, and a menu peek.
constexpr double kIndicatorSeconds = 0.5;
constexpr double kNextQuestionSeconds = 0.3;
constexpr double kDisableWrongSeconds = 0.5;
constexpr double kFoundFadeSeconds = 2.0;
constexpr double kPeekSeconds = 1.0;
// A capo set higher than this is moved down to it before each question.
constexpr int kHighestCapoForGame = 10;
// If the first string's open note is below this MIDI number, the note buttons sound an octave
// higher.
constexpr int kLowOctaveNote = 42;

// Light states passed to setFretButtonState.
enum Light { kLightOff = 0, kLightOn = 1, kLightRoot = 3 };

// Right-aligns to width two with a space, so 7 gives " 7"; larger values are not truncated, so 123
// gives "123".
std::string twoDigits(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%2d", value);
    return text;
}

}  // namespace

FretboardMaster::FretboardMaster(ScreenDependencies deps)
    : MainViewController(deps), shared_(deps.hub), view_(deps.fretboard) {
    keyTheory_ = std::make_unique<KeyTheory>(hub().theory(), hub().keyState());
    storedKey_ = hub().currentKey();
    const auto& s = hub().settings();
    minutes_ = s.gameMinutes();
    seconds_ = s.gameSeconds();
    bestScore_ = s.bestScore();
    noteRaceMode_ = s.noteRaceMode();
    // Game length in milliseconds, clamped between one time step and kLongestGame; for example, 2
    // minutes and 30 seconds gives 150000.
    duration_ = std::clamp(minutes_ * 60000 + seconds_ * 1000, kTimeStep, kLongestGame);
    timeLeftinMS_ = duration_;
    timeAtQuestion_ = duration_;
    // All strings start out taking part.
    clearStrings();
}

FretboardMaster::~FretboardMaster() {
    // Cancels the clock first. Ticks and later() tasks hold only a weak pointer to alive_, so once
    // it is destroyed with this object they return without touching it.
    stopTimer();
    *alive_ = false;
}

// --- hooks

void FretboardMaster::localViewLoad() {
    MainViewController::localViewLoad();
    duration_ = std::clamp(minutes_ * 60000 + seconds_ * 1000, kTimeStep, kLongestGame);
    labelButtons();
    enableAllButtons();
}

void FretboardMaster::viewWillAppearLocal() {
    // Resets to a stopped game before the key is stored and the string-button listener is added.
    stop(/*leaving=*/false);
    leaving_ = false;
    // The key the player comes with is the one the game gives back on leaving.
    storedKey_ = hub().currentKey();
    hub().notifications().addObserver(this, kStringButtonTouched, [this](const Notification& n) {
        // The pointer form of any_cast returns null for any other payload type, so foreign
        // notifications are ignored.
        if (const auto* b = std::any_cast<StringButton>(&n.object))
            stringButtonPushed(b->string, b->fret);
    });
    if (fretboard()) board().clearFretboardButtonLabels(true);
    hub().setShowChordFingering(false);
    // Refreshes and sets the menu's items.
    MainViewController::viewWillAppearLocal();
}

void FretboardMaster::viewWillDisappearLocal() {
    leaving_ = true;
    // Passing leaving=true makes stop skip redrawing scale notes on a board that is about to be
    // cleared.
    stop(/*leaving=*/true);
    // Closes any open options popover.
    options_.reset();
    peeking_ = false;
    if (fretboard()) {
        board().clearFretboardButtonLabels(true);
        board().clearFretboardButtonStateToOn();
        board().clearAndSend();
    }
    // A note race spells the board in the key of each note it asks.
    hub().setCurrentKey(storedKey_);
    if (fretboard()) {
        board().updateFretboardButtonText();
        board().clearNotes();
    }
}

void FretboardMaster::refresh() {
    // The settings' OK or another instrument may come in the middle of a game: it ends first.
    if (!isStopped_) stop(/*leaving=*/false);
    resetCounters();
    if (fretboard()) {
        board().setupNoteSelectionMode(false);
        hideCapo();
    }
    MainViewController::refresh();
    labelButtons();
    enableAllButtons();
    timeAtQuestion_ = duration_;
    timeColour_ = GameGlow::Blue;
    isRunning_ = false;
    startShowsPause_ = false;
    startGlow_ = GameGlow::None;
    if (fretboard()) {
        board().setStringSelectionMode(true);
        // The meaning of mode 3 is not shown here; the same value is used wherever this code
        // clears the board for a fresh display.
        board().setClearFretboardMode(3);
        board().clearNotes();
        markDisabledStrings();
        board().clearAndSend();
    }
    changed();
}

bool FretboardMaster::processMenuItem(const std::string& name) {
    if (name == "Game Options") {
        gameOptionsButtonPushed();
        return true;
    }
    if (name == "Fretboard Notes") {
        switchShowNotesMode();
        return true;
    }
    return processMenuItemDefault(name);
}

void FretboardMaster::switchShowNotesMode() {
    // A peek is only allowed during a game, and not on top of another peek.
    if (isStopped_ || peeking_) return;
    notesButtonTouched();
    // The release runs after kPeekSeconds whether or not a new question was asked meanwhile, so
    // the board is always restored.
    later(
        kPeekSeconds, [this] { notesButtonReleased(); }, /*sameQuestion=*/false);
}

void FretboardMaster::stringSelected(int string, int /*fret*/) {
    // Ignores strings beyond the board or beyond the kMaxStrings array.
    if (!fretboard() || string < 0 || string >= std::min(board().numberOfStrings(), kMaxStrings))
        return;
    auto& on = enabled_[static_cast<std::size_t>(string)];
    // Toggling a string switches it between taking part and not taking part.
    on = !on;
    // If this toggled off the last enabled string, string 0 is switched back on, so there is
    // always at least one string to ask about.
    checkAvailableString();
    // The string's normal look back, then the marks of those that take no part.
    board().updateFretboardButtonDefaults();
    markDisabledStrings();
    changed();
}

void FretboardMaster::instrumentSelected(const std::string& name, int slot) {
    // Another instrument ends a game under way: its questions were about the old one.
    if (!isStopped_) stop(/*leaving=*/false);
    MainViewController::instrumentSelected(name, slot);
    if (fretboard()) {
        board().setupNoteSelectionMode(false);
        hideCapo();
    }
    // The new instrument starts with every string enabled again.
    clearStrings();
    if (fretboard()) {
        board().updateFretboardButtonDefaults();
        board().setStringSelectionMode(true);
    }
    labelButtons();
    enableAllButtons();
    changed();
}

void FretboardMaster::tuneComplete(ScreenFretboard& view, bool modified) {
    MainViewController::tuneComplete(view, modified);
    labelButtons();
    enableAllButtons();
    changed();
}

void FretboardMaster::updateSettings() {
    MainViewController::updateSettings();
    updateGameOptions(hub().currentKey());
    if (fretboard()) {
        board().setupNoteSelectionMode(false);
        hideCapo();
    }
    changed();
}

// --- the note buttons

int FretboardMaster::noteForButton(int index) const {
    // For example, with a first string at 40, a start offset of 0 and index 3: 40 is below 42, so
    // 12 is added, giving 40+3+12 = 55.
    return firstStringNote_ + index + (octaveUp_ ? 12 : 0) +
           shared_.settings().fretboardGameStartNoteOffset();
}

void FretboardMaster::labelButtons() {
    auto* view = fretboard();
    if (view && view->numberOfStrings() > 0) {
        // The live board is used when it has strings; otherwise the instrument model's first
        // reference note is used. If neither exists, the previous value is kept.
        firstStringNote_ = view->openNoteForString(0);
    } else if (auto* model = hub().instrumentModel()) {
        firstStringNote_ = model->actualStringReferenceNote(0);
    }
    // A low instrument's buttons sound an octave up, where a bass's notes are told apart.
    octaveUp_ = firstStringNote_ < kLowOctaveNote;
    const int offset = hub().settings().fretboardGameStartNoteOffset();
    // Titles leave out the octave lift: lifting by 12 does not change the note's name.
    for (int i = 0; i < kNoteButtons; ++i)
        buttons_[static_cast<std::size_t>(i)].title =
            hub().noteSpeller().realNoteName(firstStringNote_ + i + offset);
}

void FretboardMaster::enableAllButtons() {
    const bool limit = hub().settings().limitToScaleForFretboardGame();
    for (int i = 0; i < kNoteButtons; ++i) {
        auto& b = buttons_[static_cast<std::size_t>(i)];
        b.glow = GameGlow::None;
        // With limit-to-scale on, only buttons whose note is in the current major key stay
        // pressable.
        b.enabled = !limit || inScale(noteForButton(i));
    }
}

void FretboardMaster::noteRaceButtonRefresh() {
    for (int i = 0; i < kNoteButtons; ++i) {
        auto& b = buttons_[static_cast<std::size_t>(i)];
        // In a note race only the asked note's button stays pressable, glowing green; all the
        // others are disabled and glow red.
        const bool asked = pitchClass(noteForButton(i)) == currentPitchClass_;
        b.enabled = asked;
        b.glow = asked ? GameGlow::Green : GameGlow::Red;
    }
}

void FretboardMaster::selectNote(int index) {
    if (index < 0 || index >= kNoteButtons) return;
    // Disabled buttons, such as wrong guesses or notes out of scale, ignore presses.
    if (!buttons_[static_cast<std::size_t>(index)].enabled) return;
    answerNote(index);
    // The note plays on every accepted press, even when answerNote ignores it because the game is
    // not running.
    playNote(noteForButton(index));
    changed();
}

void FretboardMaster::midiNoteOn(int note) {
    MainViewController::midiNoteOn(note);
    if (!isRunning_ || !fretboard()) return;
    // In the normal game the note counts as pressing the first button with the same pitch class.
    if (!noteRaceMode_) {
        for (int i = 0; i < kNoteButtons; ++i) {
            if (pitchClass(noteForButton(i)) != pitchClass(note)) continue;
            // A button already ruled out swallows the MIDI note instead of looking for another
            // match.
            if (!buttons_[static_cast<std::size_t>(i)].enabled) return;  // already ruled out
            answerNote(i);
            changed();
            return;
        }
        return;
    }
    // The positions that play the note, on the strings taking part; one still to be found
    // first, so that a right note counts on a new string each time.
    const int strings = std::min(board().numberOfStrings(), kMaxStrings);
    std::optional<std::pair<int, int>> position;
    for (int s = 0; s < strings; ++s) {
        if (!enabled_[static_cast<std::size_t>(s)]) continue;
        // For example, an open string at 40 and a played note of 45 give fret 5; positions below
        // the allowed range or beyond the board are skipped.
        const int fret = note - board().openNoteForString(s);
        if (fret < fretRange(s).first || fret > board().supportedFrets()) continue;
        if (disabledPositions_.count({s, fret})) continue;
        if (!found_[static_cast<std::size_t>(s)]) {
            position = {s, fret};
            break;
        }
        if (!position) position = {s, fret};
    }
    // If every matching position is already found, or none is in range, the note is ignored.
    if (position) stringButtonPushed(position->first, position->second);
}

void FretboardMaster::answerNote(int index) {
    auto& button = buttons_[static_cast<std::size_t>(index)];
    // answerPending_ blocks a second answer between a right answer and the next question.
    if (isRunning_ && !noteRaceMode_ && !answerPending_) {
        answerPending_ = true;
        if (pitchClass(noteForButton(index)) == currentPitchClass_) {
            ++correct_;
            clearTarget();
            // The time bonus shrinks as time passes. Answering 3 seconds after the question gives
            // (-3000 + 10000) / 100 = 70 points.
            score_ += (timeLeftinMS_ - timeAtQuestion_ + 10000) / 100;
            enableAllButtons();
            button.glow = GameGlow::Green;
            flash(true);
            // answerPending_ stays true until this task asks the next question, which clears it,
            // or the game has stopped.
            later(kNextQuestionSeconds, [this] {
                if (isRunning_)
                    selectRandomFretboardNote();
                else
                    answerPending_ = false;
                changed();
            });
        } else {
            ++wrong_;
            score_ -= 10;
            button.glow = GameGlow::Red;
            flash(false);
            // The wrong button turns red at once and is disabled half a second later, so the red
            // glow is seen first.
            later(kDisableWrongSeconds, [this, index] {
                buttons_[static_cast<std::size_t>(index)].enabled = false;
                changed();
            });
            // A wrong guess does not block the next guess on the same question.
            answerPending_ = false;
        }
    }
}

// --- questions

std::pair<int, int> FretboardMaster::fretRange(int string) const {
    // Lowest and highest frets a string may be asked at, both kept within the board.
    const ScreenFretboard* view = view_;
    const int top = view ? std::max(view->supportedFrets(), 0) : 0;
    int lowest = std::max(0, static_cast<int>(shared_.capoPosition()));
    // String 0 of a banjo starts at fret 5 or higher.
    if (string == 0 && view && view->instrument() == "Banjo") lowest = std::max(lowest, 5);
    // Kept on the board: a capo or a banjo's short string above the highest fret asked leaves
    // the lowest playable fret alone.
    const int lo = std::min(lowest, top);
    int hi = std::min(static_cast<int>(shared_.settings().maxFretForGame()), top);
    // For example, with a capo at 7, a maximum fret of 5 and a 22-fret board: lo is 7 and hi is
    // raised from 5 to 7, so only fret 7 is asked.
    if (hi < lo) hi = lo;
    return {lo, hi};
}

void FretboardMaster::selectRandomFretboardNote() {
    if (!fretboard()) return;
    auto& view = board();
    const int strings = std::min(view.numberOfStrings(), kMaxStrings);
    if (strings <= 0) return;
    // The capo is moved down to kHighestCapoForGame on both the hub and the view before choosing.
    if (hub().capoPosition() > kHighestCapoForGame) {
        hub().setCapoPosition(static_cast<std::int8_t>(kHighestCapoForGame));
        view.moveCapo(kHighestCapoForGame);
    }
    checkAvailableString();
    const bool limit = hub().settings().limitToScaleForFretboardGame();
    // Per string that takes part, the frets it may ask. Drawing a string among those with any
    // and then one of its frets is the same as redrawing until a fret fits, without a draw
    // that can never end (a scale with no note in a short range).
    using Choices = std::vector<std::pair<int, std::vector<int>>>;
    auto collect = [&](bool wholeString, bool filtered) {
        Choices choices;
        for (int s = 0; s < strings; ++s) {
            if (!enabled_[static_cast<std::size_t>(s)]) continue;
            auto [lo, hi] = fretRange(s);
            if (wholeString) hi = std::max(hi, view.supportedFrets());
            std::vector<int> frets;
            for (int f = lo; f <= hi; ++f)
                if (!filtered || inScale(view.openNoteForString(s) + f)) frets.push_back(f);
            if (!frets.empty()) choices.emplace_back(s, std::move(frets));
        }
        return choices;
    };
    // Fallbacks run in order: in-scale frets in range, then in-scale frets anywhere up the string,
    // then any fret in range.
    Choices choices = collect(false, limit);
    if (choices.empty() && limit) choices = collect(true, true);
    if (choices.empty()) choices = collect(false, false);
    if (choices.empty()) return;
    // The string is drawn evenly and then a fret on it, so a string with few allowed frets has its
    // frets drawn more often.
    std::uniform_int_distribution<std::size_t> pickString(0, choices.size() - 1);
    const auto& [string, frets] = choices[pickString(random_)];
    std::uniform_int_distribution<std::size_t> pickFret(0, frets.size() - 1);
    const int fret = frets[pickFret(random_)];

    const int note = view.openNoteForString(string) + fret;
    ++question_;
    currentNote_ = hub().noteSpeller().realNoteNameForKeyName(note, hub().currentKey());
    currentPitchClass_ = pitchClass(note);
    targetString_ = string;
    targetFret_ = fret;
    view.highlitedNote(string, fret);
    // The score bonus counts from this moment.
    timeAtQuestion_ = timeLeftinMS_;
    // Moves the board's visible origin so the asked fret is on screen.
    view.resetOriginForFret(fret);
    enableAllButtons();
    answerPending_ = false;
    changed();
}

void FretboardMaster::selectRandomNoteRaceNote() {
    enableAllButtons();
    found_.fill(false);
    disabledPositions_.clear();
    std::vector<std::string> names;
    for (const auto& name : hub().noteNamesAll()) {
        const auto number = hub().theory().noteNumberForString(name);
        // A new note, not the last one under another name.
        if (number && pitchClass(*number) != currentPitchClass_) names.push_back(name);
    }
    // If no other note has a number, no question is asked and the previous one stays.
    if (names.empty()) return;
    std::uniform_int_distribution<std::size_t> pick(0, names.size() - 1);
    const std::string name = names[pick(random_)];
    ++question_;
    currentNote_ = name;
    currentPitchClass_ = pitchClass(*hub().theory().noteNumberForString(name));
    timeAtQuestion_ = timeLeftinMS_;
    // Every note of the board is spelled in the key of the note asked.
    hub().setCurrentKey(name);
    if (fretboard()) board().updateFretboardButtonDefaults();
    // Moves the asked pitch class into the first string's octave, then adds the start offset and
    // octave lift the same way the buttons do.
    playNote(currentPitchClass_ + firstStringNote_ - pitchClass(firstStringNote_) +
             hub().settings().fretboardGameStartNoteOffset() + (octaveUp_ ? 12 : 0));
    if (fretboard()) {
        board().setClearFretboardMode(3);
        showOrHideNotes(board());
    }
    labelButtons();
    noteRaceButtonRefresh();
    markDisabledStrings();
    changed();
}

// --- the note race's answers

void FretboardMaster::stringButtonPushed(int string, int fret) {
    if (!noteRaceMode_ || !fretboard()) return;
    if (string < 0 || string >= std::min(board().numberOfStrings(), kMaxStrings)) return;
    // A found position, and the strings that take no part, answer nothing while a game runs.
    if (disabledPositions_.count({string, fret})) return;
    if (isRunning_ && !enabled_[static_cast<std::size_t>(string)]) return;
    const int note = board().openNoteForString(string) + fret;
    board().clearNote(string, fret);
    // The pressed fret shows its name right away, whether the answer is right or wrong.
    board().setFretButtonTitle(string, fret, nameInCurrentKey(note));
    checkNoteRaceNote(string, fret, note);
}

void FretboardMaster::checkNoteRaceNote(int string, int fret, int note) {
    // When the game is not running, a press only labels the fret.
    if (!isRunning_) return;
    if (pitchClass(note) != currentPitchClass_) {
        ++wrong_;
        score_ -= 10;
        flash(false);
        changed();
        return;
    }
    ++correct_;
    score_ += 10;
    flash(true);
    found_[static_cast<std::size_t>(string)] = true;
    // Marking the position found keeps midiNoteOn and string presses from counting it again.
    disabledPositions_.insert({string, fret});
    board().setFretButtonState(kLightRoot, string, fret);
    const std::string name = nameInCurrentKey(note);
    // After 2 seconds the root light goes off and the fret keeps its name; the task is skipped if
    // the board has gone.
    later(kFoundFadeSeconds, [this, string, fret, name] {
        if (!fretboard()) return;
        board().setFretButtonState(kLightOff, string, fret);
        board().setFretButtonTitle(string, fret, name);
    });
    const int strings = std::min(board().numberOfStrings(), kMaxStrings);
    bool complete = true;
    for (int s = 0; s < strings; ++s)
        if (enabled_[static_cast<std::size_t>(s)] && !found_[static_cast<std::size_t>(s)])
            complete = false;
    if (complete) {
        // The finish bonus for the note: completing all strings 4 seconds after the note was asked
        // gives (-4000 + 12000) / 100 = 80.
        score_ += (timeLeftinMS_ - timeAtQuestion_ + 12000) / 100;
        selectRandomNoteRaceNote();
        board().clearFretboardButtonLabels(true);
        markDisabledStrings();
    }
    changed();
}

// --- start, pause, stop

void FretboardMaster::resetCounters() {
    // Recomputes the length from minutes and seconds, so a time change made while stopped is used.
    duration_ = std::clamp(minutes_ * 60000 + seconds_ * 1000, kTimeStep, kLongestGame);
    timeLeftinMS_ = duration_;
    if (fretboard()) {
        board().clearFretboardButtonLabels(false);
        board().clearAndSend();
    }
    correct_ = wrong_ = score_ = 0;
    markDisabledStrings();
}

void FretboardMaster::startButtonPushed() {
    if (!fretboard()) return;
    // A new game after a stop zeroes score and counts; resuming from a pause keeps them.
    if (isStopped_) resetCounters();
    if (isRunning_) {
        enableAllButtons();
        setInstrumentLocked(false);
        timeDimmed_ = true;
        stopTimer();
        startShowsPause_ = true;
        startGlow_ = GameGlow::Amber;
        clearTarget();
        isRunning_ = false;
        answerPending_ = false;
        // Bumping question_ drops pending tasks that were tied to the current question.
        ++question_;
        refreshHighlights();
        changed();
        return;
    }
    timeDimmed_ = false;
    board().setStringSelectionMode(false);
    options_.reset();
    // Running before the first question, so that it is asked as in play.
    isRunning_ = true;
    isStopped_ = false;
    if (noteRaceMode_) {
        found_.fill(false);
        selectRandomNoteRaceNote();
        board().clearFretboardButtonLabels(true);
    } else {
        board().clearFretboardButtonLabels(false);
        // Resuming from a pause also asks a fresh question, because pausing cleared the target.
        selectRandomFretboardNote();
        enableAllButtons();
    }
    setInstrumentLocked(true);
    markDisabledStrings();
    startShowsPause_ = false;
    startGlow_ = GameGlow::Green;
    // Starts the one-second countdown; startTimer cancels any earlier clock first.
    startTimer();
    refreshHighlights();
    changed();
}

void FretboardMaster::refreshButtonPushed() {
    stop(/*leaving=*/false);
    // Stops, which saves a best score, and then resets as refresh does.
    refresh();
}

void FretboardMaster::stop(bool leaving) {
    stopTimer();
    clearTarget();
    ++question_;
    answerPending_ = false;
    enableAllButtons();
    setInstrumentLocked(false);
    timeColour_ = GameGlow::Blue;
    timeDimmed_ = false;
    if (fretboard()) {
        board().setStringSelectionMode(false);
        if (!leaving) {
            board().setClearFretboardMode(3);
            board().clearNotes();
            showScaleNotes();
        }
    }
    // The best score is saved to settings only when beaten.
    if (score_ > bestScore_) {
        bestScore_ = score_;
        hub().settings().setBestScore(bestScore_);
    }
    markDisabledStrings();
    isRunning_ = false;
    isStopped_ = true;
    startShowsPause_ = false;
    startGlow_ = GameGlow::None;
    refreshHighlights();
    changed();
}

// --- the clock

void FretboardMaster::startTimer() {
    // Cancelling first ensures there is never more than one clock ticking.
    stopTimer();
    std::weak_ptr<bool> alive = alive_;
    clock_ = hub().queueMain().scheduleRepeating(1.0, [this, alive] {
        if (alive.expired()) return;
        decrementTimer();
    });
}

void FretboardMaster::stopTimer() {
    if (clock_ != kNoTimer) hub().queueMain().cancel(clock_);
    clock_ = kNoTimer;
}

void FretboardMaster::decrementTimer() {
    timeLeftinMS_ -= 1000;
    // For example, in a 60 s game the clock turns amber at 15 s or less and red at 6 s or less.
    if (timeLeftinMS_ <= duration_ / 10)
        timeColour_ = GameGlow::Red;
    else if (timeLeftinMS_ <= duration_ / 4)
        timeColour_ = GameGlow::Amber;
    if (timeLeftinMS_ <= 0) {
        timeLeftinMS_ = 0;
        // At zero the clock is pinned to 0 and the game is stopped, which also cancels this clock.
        stop(/*leaving=*/false);
    }
    changed();
}

void FretboardMaster::addTimeButtonDown() {
    if (!isStopped_) return;
    // Time can only be changed while stopped; for example, 90000 ms splits into 1 minute and 30
    // seconds.
    duration_ = std::min(duration_ + kTimeStep, kLongestGame);
    minutes_ = duration_ / 60000;
    seconds_ = (duration_ / 1000) % 60;
    changed();
}

void FretboardMaster::subtractTimeButtonDown() {
    if (!isStopped_) return;
    // At or below 45 s the length drops straight to one time step instead of going lower.
    duration_ = duration_ <= 45000 ? kTimeStep : duration_ - kTimeStep;
    minutes_ = duration_ / 60000;
    seconds_ = (duration_ / 1000) % 60;
    changed();
}

void FretboardMaster::applyTimeChange() {
    if (!isStopped_) return;
    // Makes the adjusted length the clock's starting value.
    timeLeftinMS_ = duration_;
    timeAtQuestion_ = duration_;
    timeColour_ = GameGlow::Blue;
    hub().settings().setGameMinutes(static_cast<std::int8_t>(minutes_));
    hub().settings().setGameSeconds(static_cast<std::int8_t>(seconds_));
    changed();
}

// --- peeking at the notes

void FretboardMaster::notesButtonTouched() {
    if (isStopped_ || peeking_ || !fretboard()) return;
    peeking_ = true;
    // The board's state is stored so the release can bring back exactly what was drawn.
    board().storeCurrentState();
    board().setClearFretboardMode(3);
    showScaleNotes();
    board().clearAndSend();
    changed();
}

void FretboardMaster::notesButtonReleased() {
    if (!peeking_ || !fretboard()) return;
    peeking_ = false;
    board().restoreCurrentState();
    board().clearAndSend();
    if (!noteRaceMode_) {
        board().clearFretboardButtonLabels(false);
        // In the normal game, the restore is followed by redrawing the asked fret as "?".
        if (targetString_ >= 0) {
            board().setFretButtonState(kLightOn, targetString_, targetFret_);
            board().setFretButtonTitle(targetString_, targetFret_, "?");
        }
    }
    markDisabledStrings();
    changed();
}

// --- options

void FretboardMaster::gameOptionsButtonPushed() {
    if (options_) {
        options_.reset();
    } else if (isStopped_) {
        // Options change what a game asks: they wait for the game to end.
        options_.emplace(hub(), this, firstStringNote_);
    }
    changed();
}

void FretboardMaster::updateGameOptions(const std::string& key) {
    // A new key also resets chord and scale to Major and becomes the key given back on leaving.
    if (key != hub().currentKey()) {
        hub().setCurrentKey(key);
        hub().setChordType("Major");
        hub().setScaleType("Major");
        storedKey_ = key;
    }
    noteRaceMode_ = hub().settings().noteRaceMode();
    if (fretboard()) board().updateFretboardButtonDefaults();
    options_.reset();
    labelButtons();
    enableAllButtons();
    changed();
}

void FretboardMaster::keyChangeCancelled() {
    options_.reset();
    changed();
}

// --- strings

bool FretboardMaster::stringEnabled(int string) const {
    return string >= 0 && string < kMaxStrings && enabled_[static_cast<std::size_t>(string)];
}

bool FretboardMaster::stringFound(int string) const {
    return string >= 0 && string < kMaxStrings && found_[static_cast<std::size_t>(string)];
}

void FretboardMaster::clearStrings() {
    enabled_.fill(true);
}

void FretboardMaster::checkAvailableString() {
    // Without a board, all kMaxStrings slots are checked.
    const int strings =
        fretboard() ? std::min(board().numberOfStrings(), kMaxStrings) : kMaxStrings;
    for (int s = 0; s < strings; ++s)
        if (enabled_[static_cast<std::size_t>(s)]) return;
    // At least one string always takes part.
    enabled_[0] = true;
}

void FretboardMaster::markDisabledStrings() {
    if (!fretboard()) return;
    const int strings = std::min(board().numberOfStrings(), kMaxStrings);
    for (int s = 0; s < strings; ++s)
        if (!enabled_[static_cast<std::size_t>(s)]) board().assignStringButtonNotUsedImage(s);
}

// --- helpers

void FretboardMaster::clearTarget() {
    if (targetString_ >= 0 && fretboard()) board().clearNote(targetString_, targetFret_);
    // -1 marks that no fret is being asked.
    targetString_ = targetFret_ = -1;
}

void FretboardMaster::hideCapo() {
    takeCapoOff();
}

void FretboardMaster::showScaleNotes() {
    const auto key = hub().theory().noteNumberForString(hub().currentKey());
    auto definition = hub().getScaleDefinition(hub().scaleType());
    // Falls back to the Major scale when the chosen scale type has no definition.
    if (!definition) definition = hub().getScaleDefinition("Major");
    if (key && definition) board().showButtonsScaleDef(pitchClass(*key), definition->noteArray());
}

void FretboardMaster::flash(bool right) {
    // Each light has its own counter. If there is a right answer at 0 s and another at 0.3 s, the
    // first timer at 0.5 s sees 1 ≠ 2 and leaves the light on; the second turns it off at 0.8 s.
    const unsigned generation = right ? ++rightFlashes_ : ++wrongFlashes_;
    (right ? rightIndicator_ : wrongIndicator_) = true;
    later(
        kIndicatorSeconds,
        [this, right, generation] {
            // A later answer keeps its own light for its whole half second.
            if (generation != (right ? rightFlashes_ : wrongFlashes_)) return;
            (right ? rightIndicator_ : wrongIndicator_) = false;
            changed();
        },
        /*sameQuestion=*/false);
}

void FretboardMaster::playNote(int note) {
    if (!players()) return;
    const auto sound =
        hub().instrumentCatalogue().effectiveSoundIdentifier(hub().currentInstrument());
    // Plays with the player for the current instrument's sound; it does nothing without players or
    // a matching player.
    if (auto player = players()->playerFor(sound)) player->playSoundByNote(note);
}

bool FretboardMaster::inScale(int note) const {
    // Compared as pitch classes: a key's scale may spell a note (E♯, C♭) otherwise than the
    // board does.
    for (const auto& name : keyTheory_->notesOfMajorKey(shared_.currentKey())) {
        const auto number = shared_.theory().noteNumberForString(name);
        if (number && pitchClass(*number) == pitchClass(note)) return true;
    }
    return false;
}

std::string FretboardMaster::nameInCurrentKey(int note) const {
    return shared_.noteSpeller().realNoteName(note);
}

// Posts the task on the main queue. It is skipped if this object has been destroyed, or, when
// sameQuestion is true, if question_ changed meanwhile.
void FretboardMaster::later(double seconds, std::function<void()> task, bool sameQuestion) {
    std::weak_ptr<bool> alive = alive_;
    const unsigned question = question_;
    hub().queueMain().postAfter(seconds,
                                [this, alive, question, sameQuestion, task = std::move(task)] {
                                    if (alive.expired()) return;
                                    if (sameQuestion && question != question_) return;
                                    task();
                                });
}

// --- state for the view

GameScreenState FretboardMaster::gameState() const {
    GameScreenState s;
    // Negative time shows as 0:00; for example, 65000 ms gives "1:05".
    const std::int32_t left = std::max<std::int32_t>(timeLeftinMS_, 0);
    s.minutes = left / 60000;
    s.seconds = (left / 1000) % 60;
    char text[16];
    std::snprintf(text, sizeof text, "%d:%02d", s.minutes, s.seconds);
    s.timeText = text;
    s.timeColour = timeColour_;
    s.timeDimmed = timeDimmed_;
    s.scoreText = std::to_string(score_);
    s.bestScoreText = std::to_string(bestScore_);
    s.correctText = twoDigits(correct_);
    s.wrongText = twoDigits(wrong_);
    s.rightIndicator = rightIndicator_;
    s.wrongIndicator = wrongIndicator_;
    s.noteButtons = buttons_;
    s.running = isRunning_;
    s.stopped = isStopped_;
    s.startShowsPause = startShowsPause_;
    s.startGlow = startGlow_;
    // Options can be opened only while the game is stopped.
    s.optionsEnabled = isStopped_;
    s.optionsShowing = options_.has_value();
    s.noteRaceMode = noteRaceMode_;
    // The asked note is hidden while the game is stopped.
    s.currentNote = isStopped_ ? "" : currentNote_;
    return s;
}

}  // namespace doveded
