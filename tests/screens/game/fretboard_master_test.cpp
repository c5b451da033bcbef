/*
 * Drives the fretboard note-finding game through FretboardMaster on a real fretboard rig with
 * virtual time, checking scoring, the clock, string choice, options, peeking, MIDI answers and
 * note race mode. GameTest writes the shared settings first and only then constructs the game and
 * runs its three appearance calls, so every test starts with the game on screen but not yet
 * running. Helpers read the asked position back as a note number and find answer buttons by pitch
 * class, so checks hold whichever position was drawn. Subclasses pass another GameSetup to the
 * constructor to start from different settings.
 */
#include "screens/game/fretboard_master.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "fretboard/fretboard_rig.h"
#include "fretlight/fret_light.h"
#include "instrument/instrument_catalogue.h"
#include "sound/doveded_audio_player.h"
#include "sound/sound_bank_player.h"
#include "store/doveded_shared_data.h"
#include "theory/notes.h"
#include "ui/midi_input_handler.h"

namespace doveded {
namespace {

using testing::FretboardRig;

// The game's settings before the screen is made.
struct GameSetup {
    std::string instrument = "Electric Guitar";
    // The game length is minutes plus seconds; the defaults of 1 and 0 give the 60000 ms most
    // tests expect.
    int minutes = 1;
    int seconds = 0;
    int bestScore = 0;
    bool noteRace = false;
    bool limitToScale = false;
    // Highest fret questions may use; the random-position test overrides it per case.
    int maxFret = 12;
};

// The game in front on a real fretboard, on virtual time, in C major.
class GameTest : public ::testing::Test {
  public:
    // Key, chord and scale go to C major before anything else, which the scale-limited checks rely
    // on when they expect exactly the naturals. The casts narrow to the setters' std::int8_t,
    // which holds every value used here. The game is built only after all settings are written, so
    // it starts from them.
    explicit GameTest(GameSetup setup = {}) : rig(setup.instrument) {
        auto& s = hub().settings();
        hub().setCurrentKey("C");
        hub().setChordType("Major");
        hub().setScaleType("Major");
        s.setGameMinutes(static_cast<std::int8_t>(setup.minutes));
        s.setGameSeconds(static_cast<std::int8_t>(setup.seconds));
        s.setBestScore(setup.bestScore);
        s.setNoteRaceMode(setup.noteRace);
        s.setLimitToScaleForFretboardGame(setup.limitToScale);
        s.setMaxFretForGame(static_cast<std::int8_t>(setup.maxFret));
        // Offset 0 is what the options test reads as start note E.
        s.setFretboardGameStartNoteOffset(0);
        s.setShowSharpFlatNotes(false);
        game = std::make_unique<FretboardMaster>(rig.deps());
        game->viewDidLoad();
        game->viewWillAppear();
        game->viewDidAppear();
    }

    DovededSharedData& hub() { return rig.frame.hub; }
    void advance(double seconds) { rig.frame.platform.advance(seconds); }
    // Whole clock ticks from now, stopping halfway to the next one.
    void ticks(int n) { advance(n + 0.5); }

    // Turns the asked (string, fret) into a note number by adding the fret to that string's open
    // note; for example fret 3 on an open note of 40 gives 43.
    int targetNote() const {
        const auto [s, f] = game->target();
        return rig.view.openNoteForString(s) + f;
    }
    // The note button that names the target, and one that does not (and is enabled).
    int rightButton() const {
        // Returns the first button whose pitch class matches the target, so the octave of the
        // button's note does not matter; -1 if none matches.
        for (int i = 0; i < FretboardMaster::kNoteButtons; ++i)
            if (pitchClass(game->noteForButton(i)) == pitchClass(targetNote())) return i;
        return -1;
    }
    // Skips the right button and any disabled one, so the result is always a press that can be
    // scored as wrong; -1 when every other button is off. It calls rightButton on each pass.
    int wrongButton() const {
        const auto state = game->gameState();
        for (int i = 0; i < FretboardMaster::kNoteButtons; ++i)
            if (i != rightButton() && state.noteButtons[i].enabled) return i;
        return -1;
    }
    // The fret of the note's pitch class on the string, below the twelfth.
    int fretOf(int string, int pitch) const {
        // The double modulo keeps the result in 0 to 11 even when the pitch is below the open
        // note, where C++ % gives a negative value: pitch 60 on an open note of 64 gives -4 % 12 =
        // -4, then +12 = 8, so fret 8.
        return ((pitch - rig.view.openNoteForString(string)) % 12 + 12) % 12;
    }
    // Looks up the player for the current instrument's effective sound and collects the note
    // numbers now playing; the set drops start times and repeats.
    std::set<int> sounding() {
        auto player = rig.frame.players.playerFor(
            hub().instrumentCatalogue().effectiveSoundIdentifier(hub().currentInstrument()));
        std::set<int> notes;
        for (const auto& [note, start] : player->player().playingNotes()) notes.insert(note);
        return notes;
    }

    FretboardRig rig;
    std::unique_ptr<FretboardMaster> game;
};

TEST_F(GameTest, ARightAnswerScoresByTheClockTicksItTook) {
    struct Case {
        int ticks;
        int points;
    };
    // Each case plays a fresh game: 100 points less 10 per whole tick waited, with no floor, so 3
    // ticks give 70 and 12 ticks give 100 - 120 = -20.
    for (const Case c : {Case{0, 100}, Case{3, 70}, Case{12, -20}}) {
        SCOPED_TRACE(c.ticks);
        // Refresh clears the previous case's game, which is why correctCount is 1 in every case
        // and not a running total.
        game->refreshButtonPushed();
        game->startButtonPushed();
        ASSERT_TRUE(game->isRunning());
        const auto [s, f] = game->target();
        ASSERT_GE(s, 0);
        EXPECT_EQ(rig.view.button(s, f).title, "?");
        // ticks(0) would still add half a second, hence the guard: with zero ticks the answer
        // comes at once.
        if (c.ticks > 0) ticks(c.ticks);
        // Time left drops in whole seconds: 3 ticks leave 60000 - 3000 = 57000 ms.
        EXPECT_EQ(game->timeLeftinMS(), 60000 - 1000 * c.ticks);
        ASSERT_EQ(rig.view.button(s, f).title, "?");

        const int right = rightButton();
        game->selectNote(right);
        EXPECT_EQ(game->score(), c.points);
        EXPECT_EQ(game->correctCount(), 1);
        EXPECT_TRUE(game->gameState().rightIndicator);
        EXPECT_EQ(game->gameState().noteButtons[right].glow, GameGlow::Green);
        // Once answered, the asked position shows its note name instead of "?".
        EXPECT_NE(rig.view.button(s, f).title, "?");
        EXPECT_TRUE(game->answerPending()) << "presses before the next question do not count";
        // The second press while the answer is pending must leave the count at 1.
        game->selectNote(right);
        EXPECT_EQ(game->correctCount(), 1);

        // The next question arrives 0.35 s after the answer, while the right indicator lasts a
        // little longer, until somewhere before 0.55 s.
        advance(0.35);  // the next question
        EXPECT_FALSE(game->answerPending());
        EXPECT_TRUE(game->gameState().rightIndicator);
        advance(0.2);
        EXPECT_FALSE(game->gameState().rightIndicator);
        EXPECT_EQ(rig.view.button(game->target().first, game->target().second).title, "?");
    }
}

TEST_F(GameTest, AWrongAnswerCostsTenFromZeroAndSwitchesItsButtonOffUntilTheRightOne) {
    game->startButtonPushed();
    const int wrong = wrongButton();
    ASSERT_GE(wrong, 0);
    game->selectNote(wrong);
    // The score has no floor: one miss from zero is -10.
    EXPECT_EQ(game->score(), -10);
    EXPECT_EQ(game->wrongCount(), 1);
    EXPECT_FALSE(game->answerPending());
    EXPECT_TRUE(game->gameState().wrongIndicator);
    EXPECT_EQ(game->gameState().noteButtons[wrong].glow, GameGlow::Red);
    // Every answer sounds as its note.
    EXPECT_THAT(sounding(), ::testing::Contains(game->noteForButton(wrong)));
    // The wrong button stays enabled while it glows red and is switched off by 0.55 s.
    EXPECT_TRUE(game->gameState().noteButtons[wrong].enabled);
    advance(0.55);
    EXPECT_FALSE(game->gameState().noteButtons[wrong].enabled);
    EXPECT_FALSE(game->gameState().wrongIndicator);
    game->selectNote(wrong);
    EXPECT_EQ(game->score(), -10) << "a switched-off button answers nothing";

    // The right answer still earns the full 100 since less than a whole tick has passed, -10 + 100
    // = 90, and it switches every button back on.
    game->selectNote(rightButton());
    EXPECT_EQ(game->score(), 90);
    for (const auto& b : game->gameState().noteButtons) EXPECT_TRUE(b.enabled);
}

// Setup factories let a subclass keep a default constructor for TEST_F while changing a single
// setting.
GameSetup limitedToScale() {
    GameSetup s;
    s.limitToScale = true;
    return s;
}

class ScaleLimitedGameTest : public GameTest {
  public:
    ScaleLimitedGameTest() : GameTest(limitedToScale()) {}
};

TEST_F(ScaleLimitedGameTest, LimitedToTheScaleOfCOnlyNaturalsAreAskedAndOffered) {
    // Pitch classes of C major's naturals, with 0 as C and 11 as B.
    const std::set<int> naturals{0, 2, 4, 5, 7, 9, 11};
    const auto buttons = game->gameState().noteButtons;
    // Buttons outside the scale stay visible but disabled.
    for (int i = 0; i < FretboardMaster::kNoteButtons; ++i)
        EXPECT_EQ(buttons[i].enabled, naturals.count(pitchClass(game->noteForButton(i))) == 1)
            << buttons[i].title;
    game->startButtonPushed();
    std::set<int> asked;
    // 500 draws make it most unlikely that a natural is never asked, so the set equality checks
    // both that nothing else is asked and that each natural is.
    for (int n = 0; n < 500; ++n) {
        game->selectRandomFretboardNote();
        asked.insert(pitchClass(targetNote()));
    }
    EXPECT_EQ(asked, naturals);
}

TEST_F(GameTest, TheGameLengthStepsByFifteenSecondsAndNeverBelowFifteen) {
    struct Step {
        bool add;
        int seconds;
    };
    EXPECT_EQ(game->duration(), 60000);
    // Expected lengths: 60 down to 45, down to 15, held at 15, then up by fifteens to 75.
    for (const Step st : {Step{false, 45}, Step{false, 15}, Step{false, 15}, Step{true, 30},
                          Step{true, 45}, Step{true, 60}, Step{true, 75}}) {
        st.add ? game->addTimeButtonDown() : game->subtractTimeButtonDown();
        // Each press is followed by applyTimeChange before the length is read, and time left
        // follows the new length.
        game->applyTimeChange();
        EXPECT_EQ(game->duration(), st.seconds * 1000);
        EXPECT_EQ(game->timeLeftinMS(), st.seconds * 1000);
        // The stored length is split, so 75 s is kept as 1 minute and 15 seconds and shown as
        // "1:15".
        EXPECT_EQ(hub().settings().gameMinutes(), st.seconds / 60);
        EXPECT_EQ(hub().settings().gameSeconds(), st.seconds % 60);
    }
    EXPECT_EQ(game->gameState().timeText, "1:15");
    // A game under way keeps its length.
    game->startButtonPushed();
    // A change while running leaves the length at 75000.
    game->addTimeButtonDown();
    game->applyTimeChange();
    EXPECT_EQ(game->duration(), 75000);
}

GameSetup twoMinutes() {
    GameSetup s;
    s.minutes = 2;
    return s;
}

class TwoMinuteGameTest : public GameTest {
  public:
    TwoMinuteGameTest() : GameTest(twoMinutes()) {}
};

TEST_F(TwoMinuteGameTest, TheClockTurnsAmberAtAQuarterAndRedAtATenthThenEndsTheGame) {
    game->startButtonPushed();
    EXPECT_EQ(game->gameState().timeColour, GameGlow::Blue);
    // ticks(89) lands 89.5 s in; whole ticks leave 120 - 89 = 31 s, still above a quarter of 120,
    // which is 30 s.
    ticks(89);
    EXPECT_EQ(game->timeLeftinMS(), 31000);
    EXPECT_EQ(game->gameState().timeColour, GameGlow::Blue);
    // One more second reaches exactly 30 s, a quarter, and the clock turns amber.
    advance(1.0);
    EXPECT_EQ(game->gameState().timeText, "0:30");
    EXPECT_EQ(game->gameState().timeColour, GameGlow::Amber);
    // 13 s is still above a tenth of 120 (12 s), so amber holds; one more second to 12 s turns it
    // red.
    advance(17.0);
    EXPECT_EQ(game->timeLeftinMS(), 13000);
    EXPECT_EQ(game->gameState().timeColour, GameGlow::Amber);
    advance(1.0);
    EXPECT_EQ(game->gameState().timeColour, GameGlow::Red);
    EXPECT_TRUE(game->isRunning());
    // Twelve more seconds run the clock out; once stopped its colour goes back to blue.
    advance(12.0);
    EXPECT_TRUE(game->isStopped());
    EXPECT_FALSE(game->isRunning());
    EXPECT_EQ(game->timeLeftinMS(), 0);
    EXPECT_EQ(game->gameState().timeColour, GameGlow::Blue);
    advance(5.0);
    EXPECT_EQ(game->timeLeftinMS(), 0) << "the clock stopped with the game";
}

GameSetup noteRace() {
    GameSetup s;
    s.noteRace = true;
    return s;
}

class NoteRaceTest : public GameTest {
  public:
    NoteRaceTest() : GameTest(noteRace()) {}
};

TEST_F(NoteRaceTest, ANoteRaceOnThreeStringsScoresEachFindAndTheBonusThenAsksAnotherNote) {
    // Before the game, taps on the open strings leave strings 3 to 5 out.
    for (int s : {3, 4, 5}) rig.view.touchBegan(s, 0);
    // Touches at fret 0 before a game toggle strings off, so only strings 0 to 2 remain.
    for (int s = 0; s < 6; ++s) EXPECT_EQ(game->stringEnabled(s), s < 3) << s;
    // A left-out string shows the unused-string image at its open position.
    EXPECT_EQ(rig.view.button(4, 0).image, FretboardView::kUnusedStringImage);

    game->startButtonPushed();
    const std::string asked = game->currentNote();
    // The asked name is taken as a valid note, so the optional note number is dereferenced
    // directly.
    const int pitch = *hub().theory().noteNumberForString(asked);
    EXPECT_EQ(hub().currentKey(), asked) << "the board is spelled in the note's key";
    const auto buttons = game->gameState().noteButtons;
    // In note race only the asked note's button is enabled and glows green; all the others glow
    // red.
    for (int i = 0; i < FretboardMaster::kNoteButtons; ++i) {
        const bool it = pitchClass(game->noteForButton(i)) == pitchClass(pitch);
        EXPECT_EQ(buttons[i].enabled, it);
        EXPECT_EQ(buttons[i].glow, it ? GameGlow::Green : GameGlow::Red);
    }
    // In note race the board shows "?" on its positions, here checked at fret 7 of string 0.
    EXPECT_EQ(rig.view.button(0, 7).title, "?");

    // A wrong position first, on string 0.
    const int miss = (fretOf(0, pitch) + 1) % 12;
    rig.view.touchBegan(0, miss);
    EXPECT_EQ(game->score(), -10);
    EXPECT_EQ(game->wrongCount(), 1);
    // A missed position is named with its real note so the player sees what was tapped.
    EXPECT_EQ(rig.view.button(0, miss).title,
              hub().noteSpeller().realNoteName(rig.view.openNoteForString(0) + miss));

    // Two whole ticks pass before the finds; they lower only the completion bonus.
    ticks(2);
    for (int s = 0; s < 2; ++s) {
        rig.view.touchBegan(s, fretOf(s, pitch));
        EXPECT_TRUE(game->stringFound(s));
        EXPECT_EQ(rig.view.button(s, fretOf(s, pitch)).look, ButtonLook::Root);
    }
    // A found position takes no second tap.
    rig.view.touchBegan(0, fretOf(0, pitch));
    // Still two finds and +20: the repeated tap on string 0 earned nothing.
    EXPECT_EQ(game->correctCount(), 2);
    EXPECT_EQ(game->score(), -10 + 20);

    const int lastFret = fretOf(2, pitch);
    // String 2 is the last taking part, so this find completes the note.
    rig.view.touchBegan(2, lastFret);
    // 3 × 10, then the bonus: 120 less 10 a tick (two ticks).
    EXPECT_EQ(game->score(), -10 + 30 + 100);
    EXPECT_EQ(game->correctCount(), 3);
    // A new note is asked at once, and the found strings are cleared for it.
    EXPECT_NE(pitchClass(*hub().theory().noteNumberForString(game->currentNote())),
              pitchClass(pitch));
    EXPECT_FALSE(game->stringFound(0));
    EXPECT_EQ(rig.view.button(2, lastFret).title, "?");
    // The fade of the last find does not come back over the next question.
    advance(2.5);
    // After 2.5 s the last find's position still shows "?", and the left-out string keeps its
    // image.
    EXPECT_EQ(rig.view.button(2, lastFret).title, "?");
    EXPECT_EQ(rig.view.button(4, 0).image, FretboardView::kUnusedStringImage);
}

// Notes played on a MIDI keyboard or guitar, as the program's MIDI input hands them on.
void play(MidiInputHandler& input, int note) {
    // A note-on with velocity 100 and then its note-off, so each call is one complete key press
    // from the device "keys".
    input.noteEvent(MidiNoteEvent{note, 100, true, "keys"});
    input.noteEvent(MidiNoteEvent{note, 0, false, "keys"});
}

TEST_F(GameTest, ANotePlayedOnAMidiInstrumentAnswersInAnyOctave) {
    // The handler is built over the hub, the sound players and the view, as the program's MIDI
    // input would be.
    MidiInputHandler input(hub(), &rig.frame.players, rig.view);
    play(input, 60);  // no game under way: nothing is scored
    EXPECT_EQ(game->correctCount() + game->wrongCount(), 0);

    game->startButtonPushed();
    const int target = targetNote();
    // 13 semitones up is one semitone above the target in the next octave, so it is wrong.
    play(input, target + 13);
    EXPECT_EQ(game->wrongCount(), 1);
    EXPECT_EQ(game->score(), -10);
    advance(0.6);  // its button is off now: the same wrong note again costs nothing more
    // target + 1 has the same pitch class as the earlier wrong note, whose button is now off.
    play(input, target + 1);
    EXPECT_EQ(game->wrongCount(), 1);

    const int right = rightButton();
    // An octave up is right; 0.6 s is under a whole tick, so it earns the full 100.
    play(input, target + 12);
    EXPECT_EQ(game->correctCount(), 1);
    EXPECT_EQ(game->score(), -10 + 100);
    EXPECT_EQ(game->gameState().noteButtons[right].glow, GameGlow::Green);
}

TEST_F(NoteRaceTest, ANotePlayedOnAMidiInstrumentIsFoundOnANewStringEachTime) {
    MidiInputHandler input(hub(), &rig.frame.players, rig.view);
    game->startButtonPushed();
    const int pitch = *hub().theory().noteNumberForString(game->currentNote());
    // The pitch on the low E string, high enough that the A string plays it five frets lower.
    const int fret = fretOf(0, pitch) + (fretOf(0, pitch) < 5 ? 12 : 0);
    const int note = rig.view.openNoteForString(0) + fret;
    // Each press of the same note is credited to a string not yet found, so two presses cover
    // strings 0 and 1.
    play(input, note);
    play(input, note);
    EXPECT_TRUE(game->stringFound(0));
    EXPECT_TRUE(game->stringFound(1));
    EXPECT_EQ(game->correctCount(), 2);
    // The A-string fret is the note less that string's open note.
    EXPECT_EQ(rig.view.button(1, note - rig.view.openNoteForString(1)).look, ButtonLook::Root);
    // A semitone up matches no string and counts as wrong.
    play(input, note + 1);
    EXPECT_EQ(game->wrongCount(), 1);
}

TEST_F(NoteRaceTest, LeavingDuringANoteRaceGivesBackTheKeyThePlayerCameWith) {
    // Leaving and reappearing makes E♭ the key the player came with.
    game->viewWillDisappear();
    hub().setCurrentKey("E♭");
    game->viewWillAppear();
    game->viewDidAppear();
    game->startButtonPushed();
    // Up to five random notes, stopping as soon as the key has moved off E♭; each asked note sets
    // the key.
    for (int n = 0; n < 5 && hub().currentKey() == "E♭"; ++n) game->selectRandomNoteRaceNote();
    ASSERT_NE(hub().currentKey(), "E♭");
    game->viewWillDisappear();
    // Leaving restores the player's key and stops the game.
    EXPECT_EQ(hub().currentKey(), "E♭");
    EXPECT_FALSE(game->isRunning());
}

// The game has no use for a capo: it comes off while the game is in front, and the player's
// capo is there again on the next screen; one put on in the game meanwhile stays.
TEST_F(GameTest, TheCapoComesOffForTheGameAndBackWhenItLeaves) {
    game->viewWillDisappear();
    hub().setCapoPosition(4);
    game->viewWillAppear();
    game->viewDidAppear();
    // While the game is in front the capo is removed and not drawn.
    EXPECT_EQ(hub().capoPosition(), 0);
    EXPECT_FALSE(rig.view.capoVisible());
    game->startButtonPushed();
    // Leaving while a game is running still puts the player's capo back.
    game->viewWillDisappear();
    EXPECT_EQ(hub().capoPosition(), 4);

    game->viewWillAppear();
    EXPECT_EQ(hub().capoPosition(), 0);
    // A capo set while the game is in front is kept on leaving instead of the earlier one.
    hub().setCapoPosition(2);
    game->viewWillDisappear();
    EXPECT_EQ(hub().capoPosition(), 2);
}

TEST_F(GameTest, PausingAndResumingKeepsTheCountersAndTimeButAsksANewQuestion) {
    // With Fretlight on, the asked position is lit on the guitar.
    hub().setFretlightEnabled(true);
    game->startButtonPushed();
    game->selectNote(rightButton());
    // 0.35 s brings the next question, then two ticks pass; the wrong answer after them costs 10,
    // so 100 - 10 = 90.
    advance(0.35);
    ticks(2);
    const auto [s, f] = game->target();
    EXPECT_TRUE(hub().fretlight().isLit(s, f)) << "the guitar lights the position asked";
    game->selectNote(wrongButton());
    const int score = game->score(), left = game->timeLeftinMS();
    EXPECT_EQ(score, 90);

    game->startButtonPushed();  // pause
    EXPECT_FALSE(game->isRunning());
    EXPECT_FALSE(game->isStopped());
    EXPECT_TRUE(game->gameState().timeDimmed);
    EXPECT_EQ(game->gameState().startGlow, GameGlow::Amber);
    // Paused, the asked position shows its name and its light goes out.
    EXPECT_NE(rig.view.button(s, f).title, "?");
    EXPECT_FALSE(hub().fretlight().isLit(s, f));
    // Ten paused seconds leave the time untouched.
    advance(10);
    EXPECT_EQ(game->timeLeftinMS(), left);

    game->startButtonPushed();  // resume
    EXPECT_TRUE(game->isRunning());
    EXPECT_EQ(game->score(), score);
    EXPECT_EQ(game->correctCount(), 1);
    EXPECT_EQ(game->wrongCount(), 1);
    EXPECT_EQ(game->timeLeftinMS(), left);
    EXPECT_FALSE(game->gameState().timeDimmed);
    const auto [s2, f2] = game->target();
    ASSERT_GE(s2, 0);
    EXPECT_EQ(rig.view.button(s2, f2).title, "?");
    // The new question is timed from the resume.
    game->selectNote(rightButton());
    EXPECT_EQ(game->score(), score + 100);
}

TEST_F(GameTest, TheBestScoreIsReplacedOnlyWhenBeaten) {
    struct Case {
        int best;
        int rightAnswers;
        int expected;
    };
    // An equal score does not replace the best: two right answers make 200, equal to a best of
    // 200, so 200 stays; one answer (100) keeps 150; two beat 150.
    for (const Case c : {Case{200, 2, 200}, Case{150, 1, 150}, Case{150, 2, 200}}) {
        SCOPED_TRACE(c.best);
        hub().settings().setBestScore(c.best);
        // A new game per case so it reads the best score just stored; resetting the pointer
        // destroys the previous one.
        game = std::make_unique<FretboardMaster>(rig.deps());
        game->viewDidLoad();
        game->viewWillAppear();
        game->startButtonPushed();
        for (int n = 0; n < c.rightAnswers; ++n) {
            game->selectNote(rightButton());
            // 0.35 s brings the next question without a whole tick, so each answer is worth 100.
            advance(0.35);
        }
        // Refresh ends the game, at which point the best score is compared, stored and shown.
        game->refreshButtonPushed();
        EXPECT_EQ(game->bestScore(), c.expected);
        EXPECT_EQ(hub().settings().bestScore(), c.expected);
        EXPECT_EQ(game->gameState().bestScoreText, std::to_string(c.expected));
        game->viewWillDisappear();
    }
}

TEST_F(GameTest, EveryStringOffLeavesTheFirstAndStartingEndsStringSelection) {
    // Switching every string off still leaves string 0 on.
    for (int s = 0; s < 6; ++s) game->stringSelected(s, 0);
    EXPECT_TRUE(game->stringEnabled(0));
    for (int s = 1; s < 6; ++s) EXPECT_FALSE(game->stringEnabled(s));
    // stringSelected toggles, so a second call brings string 3 back.
    game->stringSelected(3, 0);
    EXPECT_TRUE(game->stringEnabled(3));
    // An enabled string's open position carries no image.
    EXPECT_TRUE(rig.view.button(3, 0).image.empty());
    EXPECT_EQ(rig.view.button(2, 0).image, FretboardView::kUnusedStringImage);
    // Starting the game ends string selection mode.
    game->startButtonPushed();
    EXPECT_FALSE(rig.view.stringSelectionMode());
    // 200 draws, every one on string 0 or 3.
    for (int n = 0; n < 200; ++n) {
        game->selectRandomFretboardNote();
        EXPECT_TRUE(game->target().first == 0 || game->target().first == 3);
    }
}

// Every position asked lies on the board, on a string that takes part, within the chosen
// frets, whatever the instrument, capo, highest fret, strings and scale limit.
TEST(GameRandomPositions, TenThousandQuestionsAllLieOnTheBoardInsideTheRange) {
    int asked = 0;
    for (const std::string instrument : {"Electric Guitar", "Banjo", "Ukulele"}) {
        GameSetup setup;
        setup.instrument = instrument;
        // A local fixture: TestBody is pure in testing::Test, so an empty override lets GameTest
        // be built directly, once per instrument.
        struct Fixture : GameTest {
            explicit Fixture(GameSetup s) : GameTest(s) {}
            void TestBody() override {}
        } f(setup);
        auto& game = *f.game;
        auto& view = f.rig.view;
        const int strings = view.numberOfStrings();
        const int top = view.supportedFrets();
        ASSERT_GT(strings, 0) << instrument;
        // 3 instruments × 5 capos × 4 highest frets × 2 limits × 4 masks × 21 questions = 10080
        // positions.
        for (int capo : {0, 3, 7, 11, 15}) {
            for (int maxFret : {1, 4, 12, 20}) {
                for (bool limit : {false, true}) {
                    // Mask 0 leaves out no string, 1 leaves out string 0, 6 strings 1 and 2, and
                    // (1 << strings) - 2 every string but 0; all-ones is never used.
                    for (int mask : {0, 1, 6, (1 << strings) - 2}) {
                        SCOPED_TRACE(instrument + " capo " + std::to_string(capo) + " max " +
                                     std::to_string(maxFret) + " limit " + std::to_string(limit) +
                                     " mask " + std::to_string(mask));
                        game.refreshButtonPushed();
                        // Strings in the mask are left out (never all of them).
                        for (int s = 0; s < strings; ++s)
                            if ((mask >> s) & 1) game.stringSelected(s, 0);
                        f.hub().settings().setLimitToScaleForFretboardGame(limit);
                        f.hub().settings().setMaxFretForGame(static_cast<std::int8_t>(maxFret));
                        // The capo is set after the strings and settings; values of 11 and 15 are
                        // expected to end at 10 or below.
                        f.hub().setCapoPosition(static_cast<std::int8_t>(capo));
                        for (int n = 0; n < 21; ++n) {
                            game.selectRandomFretboardNote();
                            ++asked;
                            const auto [s, fret] = game.target();
                            ASSERT_GE(s, 0);
                            ASSERT_LT(s, strings);
                            EXPECT_TRUE(game.stringEnabled(s));
                            EXPECT_EQ(view.button(s, fret).string, s) << "on the board";
                            EXPECT_LE(f.hub().capoPosition(), 10);
                            const auto [lo, hi] = game.fretRange(s);
                            EXPECT_GE(fret, lo);
                            EXPECT_LE(lo, hi);
                            EXPECT_LE(hi, top);
                            // On the banjo string 0 is never asked below fret 5.
                            if (instrument == "Banjo" && s == 0) {
                                EXPECT_GE(fret, 5);
                            }
                            const int note = view.openNoteForString(s) + fret;
                            // With the scale limit only the pitch class is checked against C
                            // major's naturals.
                            if (limit) {
                                EXPECT_EQ(
                                    std::set<int>({0, 2, 4, 5, 7, 9, 11}).count(pitchClass(note)),
                                    1u);
                            } else {
                                EXPECT_LE(fret, hi);
                                // Without the limit the fret lies between the capo (at most 10 and
                                // on the board) and the highest fret, but never below the range's
                                // low end: capo 15, highest fret 4, 20 frets gives the range 10 to
                                // max(4, lo).
                                EXPECT_EQ(fret,
                                          std::clamp(fret, std::min(capo > 10 ? 10 : capo, top),
                                                     std::max(std::min(maxFret, top), lo)));
                            }
                        }
                        // Toggles every string again before the next combination.
                        for (int s = 0; s < strings; ++s) game.stringSelected(s, 0);
                    }
                }
            }
        }
    }
    EXPECT_GE(asked, 10000);
}

TEST_F(GameTest, TheOptionsChooseKeyStartNoteAndHighestFretAndOkStoresThem) {
    game->gameOptionsButtonPushed();
    auto* options = game->options();
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->keyLine(), "C\nMAJOR");
    // Offset 0 reads as E; back wraps to 11, E♭; two forwards from 11 give 1, F.
    EXPECT_EQ(options->startNoteLine(), "E");
    options->startNoteBack();
    EXPECT_EQ(options->startNoteOffset(), 11);
    EXPECT_EQ(options->startNoteLine(), "E♭");
    options->startNoteForward();
    options->startNoteForward();
    EXPECT_EQ(options->startNoteLine(), "F");

    // The key list wraps both ways.
    const auto& names = hub().noteNamesAll();
    // One back from C and then a full lap of names ends one before C, so one more forward lands on
    // C.
    options->keyBack();
    for (std::size_t n = 0; n < names.size(); ++n) options->keyForward();
    options->keyForward();
    EXPECT_EQ(options->key(), "C");
    options->keyForward();
    const std::string chosen = options->key();
    EXPECT_NE(chosen, "C");

    // The highest fret is stored at once and kept within 1 … 20.
    hub().settings().setMaxFretForGame(20);
    // Up from 20 stays 20; twenty-five downs stop at 1, stored at once.
    options->maxFretUp();
    EXPECT_EQ(options->maxFretText(), "20");
    for (int n = 0; n < 25; ++n) options->maxFretDown();
    EXPECT_EQ(hub().settings().maxFretForGame(), 1);

    options->toggleNoteRace();
    options->toggleLimitToScale();
    options->ok();
    EXPECT_EQ(game->options(), nullptr);
    EXPECT_TRUE(hub().settings().noteRaceMode());
    EXPECT_TRUE(hub().settings().limitToScaleForFretboardGame());
    EXPECT_EQ(hub().settings().fretboardGameStartNoteOffset(), 1);
    EXPECT_TRUE(game->noteRaceMode());
    EXPECT_EQ(hub().currentKey(), chosen);
    EXPECT_EQ(game->storedKey(), chosen);
    // Offset 1 starts the note buttons one semitone above firstStringNote.
    EXPECT_EQ(game->gameState().noteButtons[0].title,
              hub().noteSpeller().realNoteName(game->firstStringNote() + 1));

    // Cancel changes nothing; a game under way keeps them shut.
    game->gameOptionsButtonPushed();
    game->options()->toggleNoteRace();
    game->options()->cancel();
    EXPECT_EQ(game->options(), nullptr);
    EXPECT_TRUE(hub().settings().noteRaceMode());
    // Once a game is running the options button opens nothing.
    game->startButtonPushed();
    game->gameOptionsButtonPushed();
    EXPECT_EQ(game->options(), nullptr);
    // processMenuItem reports whether it knows the item.
    EXPECT_TRUE(game->processMenuItem("Game Options"));
    EXPECT_FALSE(game->processMenuItem("No Such Item"));
    auto item = rig.frame.menu.item("Fretboard", "Game Options");
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->enabled) << "the menu offers the options while the game is in front";
}

TEST_F(GameTest, TheSettingsOkInTheMiddleOfAGameEndsItAndStopsTheClock) {
    game->startButtonPushed();
    game->selectNote(rightButton());
    ticks(3);
    game->updateSettings();
    EXPECT_TRUE(game->isStopped());
    // Ending the game records its 100 as best, from a best of 0.
    EXPECT_EQ(game->bestScore(), 100);
    const int left = game->timeLeftinMS();
    advance(5);
    EXPECT_EQ(game->timeLeftinMS(), left);
    // Stopping puts time left back to the full 60 s, and the clock does not run afterwards.
    EXPECT_EQ(left, 60000);
}

TEST_F(GameTest, OptionsWithoutADelegateStoreOnlyTheHighestFret) {
    // Built with no delegate; ok then stores only the highest fret, 12 - 1 = 11, and neither the
    // key nor note race reach the game.
    GameOptionsViewController options(hub(), nullptr, 40);
    options.toggleNoteRace();
    options.maxFretDown();
    options.ok();
    EXPECT_EQ(hub().settings().maxFretForGame(), 11);
    EXPECT_EQ(hub().currentKey(), "C");
    EXPECT_FALSE(game->noteRaceMode());
}

TEST_F(GameTest, PeekingShowsEveryNoteAndLettingGoShowsTheQuestionAgain) {
    // A snapshot of every button, to show a peek with no game changes nothing.
    const auto stopped = rig.view.buttons();
    game->notesButtonTouched();
    EXPECT_EQ(rig.view.buttons(), stopped) << "no peeking without a game";
    game->startButtonPushed();
    const auto [s, f] = game->target();
    // A position beside the one asked: blank in play, named while peeking.
    const int other = s == 0 ? 1 : 0;
    const std::string name =
        hub().noteSpeller().realNoteName(rig.view.openNoteForString(other) + f);
    EXPECT_EQ(rig.view.button(other, f).title, "");
    game->notesButtonTouched();
    EXPECT_EQ(rig.view.button(other, f).title, name);
    EXPECT_EQ(rig.view.button(s, f).title, "?") << "the answer itself stays hidden";
    game->notesButtonReleased();
    EXPECT_EQ(rig.view.button(other, f).title, "");
    EXPECT_EQ(rig.view.button(s, f).title, "?");
    // The menu's "Fretboard Notes" peeks for one second.
    EXPECT_TRUE(game->processMenuItem("Fretboard Notes"));
    EXPECT_EQ(rig.view.button(other, f).title, name);
    advance(1.05);
    EXPECT_EQ(rig.view.button(other, f).title, "");
    EXPECT_EQ(rig.view.button(s, f).title, "?");
}

}  // namespace
}  // namespace doveded
