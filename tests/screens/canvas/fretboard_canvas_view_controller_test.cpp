#include "screens/canvas/fretboard_canvas_view_controller.h"

#include <gtest/gtest.h>

#include <deque>
#include <set>
#include <string>
#include <vector>

#include "fretboard/fretboard_view.h"
#include "fretboard/hub_fretboards.h"
#include "fretlight/fret_light.h"
#include "fretlight/le_discovery.h"
#include "fretlight/simulated_guitar.h"
#include "store/doveded_shared_data.h"
#include "ui/ui_test_support.h"

namespace doveded {
namespace {

using Cells = std::set<std::pair<int, int>>;  // (string, fret)
// Long enough for the three frames of a picture to leave on display ticks and reach the guitar.
constexpr double kSettle = 0.07;
constexpr int kStrings = FretboardCanvasViewController::kGuitarStrings;
constexpr int kFrets = FretboardCanvasViewController::kGuitarFrets;

// The canvas in front on the hub's own board (the one the guitar's text marks go to), on
// virtual time, with a simulated guitar connected over the program's link: what the board
// draws, what the frame model holds and what reached the guitar can be compared light by light.
class CanvasScreenTest : public ::testing::Test {
  public:
    CanvasScreenTest() {
        hub().settings().setCurrentInstrument("Electric Guitar");
        hub().setCurrentInstrument("Electric Guitar");
        board.setInstrument("Electric Guitar");
        air.addDevice(guitar);
        hub().setFretlightEnabled(true);
        // As the program's window does while a guitar is connected.
        hub().holdDisplayTick(this, true);
        run(1.0);
    }
    ~CanvasScreenTest() override { hub().holdDisplayTick(this, false); }

    DovededSharedData& hub() { return frame.hub; }
    FretLight& lights() { return hub().fretlight(); }
    void run(double seconds) { frame.platform.advance(seconds); }
    void appear() {
        screen.viewWillAppear();
        screen.viewDidAppear();
        run(0.1);
    }

    bool boardLit(int s, int f) const {
        const auto& b = board.button(s, f);
        return !b.hidden && (b.look == ButtonLook::Selected || b.look == ButtonLook::Root);
    }
    Cells boardPicture() const {
        Cells out;
        for (int s = 0; s < board.numberOfStrings(); ++s)
            for (int f = 0; f <= board.supportedFrets(); ++f)
                if (boardLit(s, f)) out.insert({s, f});
        return out;
    }
    Cells modelPicture() {
        Cells out;
        for (int s = 0; s < kStrings; ++s)
            for (int f = 0; f < kFrets; ++f)
                if (lights().isLit(s, f)) out.insert({s, f});
        return out;
    }
    Cells guitarPicture() const {
        Cells out;
        for (int s = 0; s < kStrings; ++s)
            for (int f = 0; f < kFrets; ++f)
                if (guitar->isLit(s, f)) out.insert({s, f});
        return out;
    }
    // Lets the changed frames reach the guitar, then answers the picture that the board, the
    // frame model and the guitar all show (the test fails where they differ).
    Cells samePicture() {
        run(kSettle);
        const Cells model = modelPicture();
        EXPECT_EQ(boardPicture(), model) << "the board shows the frames";
        EXPECT_EQ(guitarPicture(), model) << "the guitar was sent them";
        return model;
    }
    // The string lit at each fret 0-21, or -1 where none or several are, of a picture.
    static std::vector<int> stringPerFret(const Cells& picture) {
        std::vector<int> out(kFrets, -1);
        std::vector<int> count(kFrets, 0);
        for (auto [s, f] : picture) {
            out[static_cast<std::size_t>(f)] = s;
            ++count[static_cast<std::size_t>(f)];
        }
        for (int f = 0; f < kFrets; ++f)
            if (count[static_cast<std::size_t>(f)] != 1) out[static_cast<std::size_t>(f)] = -1;
        return out;
    }
    static Cells complement(const Cells& picture) {
        Cells out;
        for (int s = 0; s < kStrings; ++s)
            for (int f = 0; f < kFrets; ++f)
                if (!picture.count({s, f})) out.insert({s, f});
        return out;
    }
    // The life's start: the given cells alive, every other dead.
    void seedLife(const Cells& alive) {
        randomValues.clear();
        for (int f = 0; f < 21; ++f)
            for (int s = 0; s < kStrings; ++s)
                randomValues.push_back(alive.count({s, f}) ? 8u : 9u);
    }

    testing::Frame frame;
    FretboardView& board = hubFretboardView(frame.hub);
    SimulatedBleEnvironment air{frame.platform.clock()};
    std::unique_ptr<LeDiscovery> discovery =
        std::make_unique<LeDiscovery>(frame.hub, air.centralFactory());
    std::shared_ptr<SimulatedGuitar> guitar = std::make_shared<SimulatedGuitar>();
    std::deque<std::uint32_t> randomValues;
    FretboardCanvasViewController screen{
        ScreenDependencies{frame.hub, frame.menu, &frame.app, &frame.root, &board,
                           &frame.fretboard2, &frame.players},
        [this] {
            if (randomValues.empty()) return std::uint32_t{1};
            const auto v = randomValues.front();
            randomValues.pop_front();
            return v;
        }};
};

TEST_F(CanvasScreenTest, EnteringMakesTheBoardABlankCanvasAndLeavingGivesItBack) {
    ASSERT_EQ(hub().bluetoothStatus(), bluetooth_status::kConnected);
    // Another screen left a capo, all note names and a chord on the board and the guitar.
    hub().setShowNotesMode(2);
    board.setClearFretboardMode(3);
    board.moveCapo(3);
    board.showNotePositions(std::vector<int>{-99, 3, 2, 0, 1, 0});
    run(0.1);
    ASSERT_FALSE(guitarPicture().empty());

    screen.viewDidLoad();
    appear();
    EXPECT_EQ(hub().context(), "Canvas");
    EXPECT_TRUE(board.canvasMode());
    EXPECT_FALSE(board.noteSelectionMode());
    EXPECT_EQ(hub().capoPosition(), 0);
    EXPECT_FALSE(board.capoVisible());
    EXPECT_EQ(board.clearFretboardMode(), FretboardCanvasViewController::kCanvasClearMode);
    EXPECT_EQ(screen.currentFretboardClearMode(), 3);
    EXPECT_TRUE(samePicture().empty()) << "everything dark";
    for (const auto& row : board.buttons())
        for (const auto& b : row) EXPECT_TRUE(b.title.empty()) << b.string << "/" << b.fret;
    EXPECT_TRUE(screen.contextualMenuItems().empty());

    // Taps paint and play nothing.
    int strums = 0;
    board.onStrum = [&strums](int) { ++strums; };
    board.touchBegan(2, 7);
    EXPECT_EQ(samePicture(), (Cells{{2, 7}}));
    EXPECT_EQ(strums, 0);

    // The display-mode switch keeps the canvas blank and its picture.
    screen.switchShowNotesMode();
    EXPECT_EQ(board.clearFretboardMode(), FretboardCanvasViewController::kCanvasClearMode);
    EXPECT_EQ(samePicture(), (Cells{{2, 7}}));

    // Leaving with a wave running: everything ends, the guitar is dark, the mode comes back.
    screen.sineButtonPushed();
    run(0.5);
    screen.viewWillDisappear();
    EXPECT_FALSE(screen.canvas().sineRunning());
    EXPECT_EQ(screen.canvas().pendingTimers(), 0u);
    EXPECT_FALSE(board.canvasMode());
    EXPECT_EQ(board.clearFretboardMode(), 3);
    EXPECT_EQ(hub().capoPosition(), 3) << "the player's capo is back for the next screen";
    run(1.0);
    EXPECT_TRUE(guitarPicture().empty()) << guitar->picture();
    board.touchBegan(2, 9);
    run(0.1);
    EXPECT_FALSE(lights().isLit(2, 9)) << "touches no longer paint";
    EXPECT_EQ(strums, 1) << "they play again";
    board.onStrum = nullptr;
}

TEST_F(CanvasScreenTest, TouchesPaintPlainLightsOrFlashingRoots) {
    screen.viewDidLoad();
    appear();
    board.touchBegan(0, 0);
    board.touchBegan(5, 21);
    EXPECT_EQ(samePicture(), (Cells{{0, 0}, {5, 21}}));
    board.touchBegan(0, 0);
    EXPECT_EQ(samePicture(), (Cells{{5, 21}}));
    // The guitar has no fret 22: nothing is painted there on either.
    board.touchBegan(3, 22);
    EXPECT_EQ(samePicture(), (Cells{{5, 21}}));

    hub().settings().setFlashFretlightRootNotes(true);
    screen.flashButtonPushed();
    EXPECT_TRUE(screen.canvasState().flashHighlighted);
    board.touchBegan(1, 3);
    EXPECT_EQ(board.button(1, 3).look, ButtonLook::Root);
    // On the guitar the root blinks: lit for 0.4 s, dark for 0.2 s.
    guitar->clearReceived();
    std::set<bool> seen;
    for (int i = 0; i < 60; ++i) {
        run(1.0 / 60);
        seen.insert(guitar->isLit(1, 3));
    }
    EXPECT_EQ(seen, (std::set<bool>{false, true}));
    EXPECT_TRUE(guitar->isLit(5, 21)) << "the plain light stays lit";

    board.touchBegan(1, 3);  // a root taken off stops flashing
    EXPECT_EQ(board.button(1, 3).look, ButtonLook::Clear);
    run(1.0);
    EXPECT_EQ(samePicture(), (Cells{{5, 21}}));
    screen.flashButtonPushed();
    EXPECT_FALSE(screen.canvasState().flashHighlighted);
    board.touchBegan(1, 4);
    EXPECT_EQ(board.button(1, 4).look, ButtonLook::Selected);
}

TEST_F(CanvasScreenTest, AGuitarConnectingLaterIsSentThePictureAfterItsGreeting) {
    air.removeDevice(guitar);
    run(1.0);
    ASSERT_NE(hub().bluetoothStatus(), bluetooth_status::kConnected);
    screen.viewDidLoad();
    appear();
    // Painted with no guitar there: the frames hold the picture all the same.
    board.touchBegan(1, 2);
    board.touchBegan(4, 12);
    EXPECT_EQ(modelPicture(), (Cells{{1, 2}, {4, 12}}));
    guitar->clearReceived();
    air.addDevice(guitar);
    hub().setFretlightEnabled(true);
    run(2.0);
    ASSERT_EQ(hub().bluetoothStatus(), bluetooth_status::kConnected);
    EXPECT_EQ(samePicture(), (Cells{{1, 2}, {4, 12}})) << guitar->picture();
}

TEST_F(CanvasScreenTest, ABlinkerTurnsAndWrapsOnBoardAndGuitarAtTheLifeSpeed) {
    struct Case {
        int string;
        Cells vertical;  // the phase after the first step
    };
    screen.viewDidLoad();
    appear();
    for (const Case& c : {Case{3, {{2, 6}, {3, 6}, {4, 6}}}, Case{0, {{5, 6}, {0, 6}, {1, 6}}}}) {
        SCOPED_TRACE(c.string);
        const Cells horizontal{{c.string, 5}, {c.string, 6}, {c.string, 7}};
        seedLife(horizontal);
        screen.lifeButtonPushed();
        EXPECT_TRUE(screen.canvasState().lifeHighlighted);
        // Started and stepped at once; then one generation every 1 / 5 s.
        EXPECT_EQ(samePicture(), c.vertical);
        run(0.19 - kSettle);
        EXPECT_EQ(modelPicture(), c.vertical);
        run(0.02);  // 0.21 s
        EXPECT_EQ(samePicture(), horizontal);
        run(0.2);  // 0.41 + settling
        EXPECT_EQ(samePicture(), c.vertical);
        screen.lifeButtonPushed();  // stopped: board and guitar go dark
        EXPECT_FALSE(screen.canvasState().lifeHighlighted);
        EXPECT_EQ(screen.canvas().pendingTimers(), 0u);
        EXPECT_TRUE(samePicture().empty());
    }
    // A cell at fret 20 has neighbours at fret 0: a blinker across the seam.
    seedLife({{2, 19}, {2, 20}, {2, 0}});
    screen.lifeButtonPushed();
    EXPECT_EQ(samePicture(), (Cells{{1, 20}, {2, 20}, {3, 20}}));

    // Faster: ten generations a second after the generation already due.
    screen.setLifeSpeed(10);
    EXPECT_EQ(screen.canvasState().lifeSpeedText, "10 FPS");
    run(0.21 - kSettle);
    const Cells seam{{2, 19}, {2, 20}, {2, 0}};
    EXPECT_EQ(modelPicture(), seam);
    run(0.1);
    EXPECT_EQ(modelPicture(), (Cells{{1, 20}, {2, 20}, {3, 20}}));
    run(0.1);
    EXPECT_EQ(modelPicture(), seam);
}

TEST_F(CanvasScreenTest, ExtinctionUnhighlightsLifeAndDarkensTheGuitar) {
    screen.viewDidLoad();
    appear();
    board.touchBegan(4, 21);       // a painted light the game takes over
    seedLife({{2, 10}, {3, 10}});  // a pair: dead in the first step
    screen.lifeButtonPushed();
    EXPECT_FALSE(screen.canvas().lifeIsRunning());
    EXPECT_FALSE(screen.canvasState().lifeHighlighted);
    EXPECT_EQ(screen.canvas().pendingTimers(), 0u);
    EXPECT_TRUE(samePicture().empty());
    run(2.0);
    EXPECT_TRUE(samePicture().empty());
}

TEST_F(CanvasScreenTest, AWaveFrameEveryFifthOfASecondAndTwoPressesStopIt) {
    screen.viewDidLoad();
    appear();
    screen.sineButtonPushed();
    EXPECT_TRUE(screen.canvasState().sineHighlighted);
    run(0.19);
    EXPECT_TRUE(modelPicture().empty()) << "the first frame comes after one period";
    run(0.02);
    const std::vector<int> first{1, 2, 3, 4, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 4, 3, 2, 1, 0, 1, 2};
    EXPECT_EQ(stringPerFret(samePicture()), first);
    run(0.39 - 0.21 - kSettle);
    EXPECT_EQ(stringPerFret(modelPicture()), first);
    run(0.02);  // 0.41 s: the second frame, one fret further
    const std::vector<int> second{4, 3, 4, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 4, 3, 2, 1, 0, 1, 2, 3};
    EXPECT_EQ(stringPerFret(samePicture()), second);

    // Twice as fast after the frame already due (at 0.6 s).
    screen.setWaveSpeed(10);
    EXPECT_EQ(screen.canvasState().waveSpeedText, "10 FPS");
    run(0.61 - 0.41 - kSettle);
    const Cells third = modelPicture();
    EXPECT_NE(stringPerFret(third), second);
    run(0.08);  // 0.69 s
    EXPECT_EQ(modelPicture(), third);
    run(0.02);  // 0.71 s
    EXPECT_NE(modelPicture(), third);

    screen.sineButtonPushed();
    EXPECT_FALSE(screen.canvasState().sineHighlighted);
    EXPECT_EQ(screen.canvas().pendingTimers(), 0u);
    EXPECT_TRUE(samePicture().empty());
    run(1.0);
    EXPECT_TRUE(samePicture().empty());
}

TEST_F(CanvasScreenTest, TheInvertedWaveIsADarkZigZagOnTheLitBoardAndGuitar) {
    screen.viewDidLoad();
    appear();
    screen.sineInverseButtonPushed();
    EXPECT_TRUE(screen.canvasState().sineInverseHighlighted);
    run(0.21);
    const Cells dark = complement(samePicture());
    EXPECT_EQ(stringPerFret(dark),
              (std::vector<int>{1, 2, 3, 4, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 4, 3, 2, 1, 0, 1, 2}));
    // Pressed again it stops and leaves its picture.
    screen.sineInverseButtonPushed();
    EXPECT_FALSE(screen.canvasState().sineInverseHighlighted);
    run(1.0);
    EXPECT_EQ(complement(samePicture()), dark);
    // Refresh clears both.
    screen.refreshButtonPushed();
    EXPECT_TRUE(samePicture().empty());
}

TEST_F(CanvasScreenTest, TextIsSentStandingAndScrolledEveryTwoHundredMilliseconds) {
    screen.viewDidLoad();
    appear();
    screen.sendTextButtonPushed("ok");
    // The word the guitar greets with, at frets 21 to 15.
    EXPECT_FALSE(samePicture().empty());
    for (int b = 0; b < 3; ++b)
        EXPECT_EQ(guitar->banks()[static_cast<std::size_t>(b)],
                  greetingFrames()[static_cast<std::size_t>(b)]->bytes());

    screen.scrollTextButtonPushed("AB");
    EXPECT_TRUE(screen.canvasState().scrollHighlighted);
    EXPECT_EQ(lights().animationDelayMS(), 200);
    std::vector<Cells> steps;
    run(0.1);
    for (int i = 0; i < 4; ++i) {
        run(0.2);  // 0.3, 0.5, 0.7, 0.9 s: after each step
        steps.push_back(modelPicture());
    }
    // "AB" from fret 21, then "B" alone, then nothing, then "AB" back at the nut.
    EXPECT_NE(steps[0], steps[1]);
    EXPECT_TRUE(steps[2].empty());
    EXPECT_FALSE(steps[3].empty());
    for (auto [s, f] : steps[3]) EXPECT_EQ(f, 0) << "only the first column shows, at fret 0";
    EXPECT_EQ(samePicture(), steps[3]);

    // Its slider takes effect from the next step: ten steps a second.
    screen.setScrollSpeed(10);
    EXPECT_EQ(screen.canvasState().scrollSpeedText, "10 FPS");
    run(0.08);  // 1.05 s: the step due at 1.0 s has scheduled the next at the new speed
    const Cells atOne = modelPicture();
    run(0.1);  // 1.15 s: at five steps a second the next would come at 1.2 s
    EXPECT_NE(modelPicture(), atOne);

    // The stop button ends it where it is.
    screen.stopScrolling();
    EXPECT_FALSE(screen.canvasState().scrollHighlighted);
    EXPECT_FALSE(lights().isScrolling());
    run(0.2);
    const Cells last = samePicture();
    run(1.0);
    EXPECT_EQ(samePicture(), last);
}

TEST_F(CanvasScreenTest, SpeedSlidersShowTheirSpeedAndStayInRange) {
    screen.viewDidLoad();
    const auto state = screen.canvasState();
    EXPECT_EQ(state.lifeTitle, "GAME OF LIFE");
    EXPECT_EQ(state.waveTitle, "SINE WAVES");
    EXPECT_EQ(state.textTitle, "TEXT FUNCTIONS");
    EXPECT_EQ(state.flashTitle, "FLASH");
    EXPECT_EQ(state.controlTitle, "CONTROL");
    EXPECT_EQ(state.waveSpeedText, "5 FPS");
    EXPECT_EQ(state.scrollSpeedText, "5 FPS");
    EXPECT_EQ(state.lifeSpeedText, "5 FPS");
    // No speed of 0 reaches the timers.
    screen.setScrollSpeed(0);
    screen.setWaveSpeed(500);
    EXPECT_EQ(screen.canvasState().scrollSpeed, FretboardCanvasViewController::kMinSpeed);
    EXPECT_EQ(screen.canvasState().waveSpeed, FretboardCanvasViewController::kMaxSpeed);
    appear();
    screen.scrollTextButtonPushed("HI");
    EXPECT_EQ(lights().animationDelayMS(), 1000);
}

}  // namespace
}  // namespace doveded
