/*
 * Exercises FretboardCanvasModel on top of a GuitarRig's FretLight and hub. Life runs on a grid
 * indexed by fret and string whose edges wrap both ways. Life, the wave, the inverted wave and
 * scrolling text all move only when the rig's platform clock is advanced, and starting one
 * activity stops the others. The model's random source is the fixture's queue, which returns 1
 * once it is empty, so tests seed exactly the cells they want.
 */
#include <gtest/gtest.h>

#include <deque>

#include "fretlight/fretboard_canvas_model.h"
#include "fretlight_test_support.h"

namespace doveded {
namespace {

using Grid = FretboardCanvasModel::LifeGrid;

// Builds a grid with a 1 at each (fret, string) pair and 0 everywhere else.
Grid cells(std::initializer_list<std::pair<int, int>> fretString) {
    Grid g{};
    for (auto [f, s] : fretString) g[static_cast<std::size_t>(f)][static_cast<std::size_t>(s)] = 1;
    return g;
}

struct CanvasTest : ::testing::Test {
    testing::GuitarRig rig;
    FretLight& fl = rig.fretlight;
    std::deque<std::uint32_t> randomValues;
    // Each call pops the next queued value. An empty queue gives 1, which leaves a cell dead, so
    // unseeded cells stay empty.
    FretboardCanvasModel canvas{rig.hub, fl, [this] {
                                    if (randomValues.empty()) return std::uint32_t{1};
                                    auto v = randomValues.front();
                                    randomValues.pop_front();
                                    return v;
                                }};
    // Counts how often the model reports that its button states changed.
    int buttonUpdates = 0;

    // The FretLight is enabled through the hub, so the model's drawing reaches the lights.
    CanvasTest() {
        canvas.setOnButtonStatesChanged([this] { ++buttonUpdates; });
        rig.hub.setFretlightEnabled(true);
    }

    // The string lit at each fret 0-21, or -1 where none or several are.
    std::vector<int> litStringPerFret(bool dark = false) const {
        std::vector<int> out;
        for (int f = 0; f <= 21; ++f) {
            int found = -1, count = 0;
            for (int s = 0; s < 6; ++s) {
                if (fl.isLit(s, f) != dark) {
                    found = s;
                    ++count;
                }
            }
            out.push_back(count == 1 ? found : -1);
        }
        return out;
    }
    // The guitar is dark only when each of the three frames equals its dark pattern.
    bool guitarDark() const {
        for (int b = 0; b < 3; ++b)
            if (fl.frameBytes(b) != LightFrame::dark(b)) return false;
        return true;
    }
};

// Three cells along a string at frets 5–7 become three across the strings at fret 6 and return in
// the next step. Strings wrap, so string 0's neighbours are 5 and 1.
TEST(LifeRules, ABlinkerTurnsAcrossTheStringsAndWrapsAtTheEdges) {
    struct Case {
        int string;
        std::vector<int> expectedStrings;
    };
    for (const Case& c : {Case{3, {2, 3, 4}}, Case{0, {5, 0, 1}}, Case{5, {4, 5, 0}}}) {
        SCOPED_TRACE(c.string);
        const Grid start = cells({{5, c.string}, {6, c.string}, {7, c.string}});
        Grid expected{};
        for (int s : c.expectedStrings) expected[6][static_cast<std::size_t>(s)] = 1;
        const Grid next = FretboardCanvasModel::nextGeneration(start);
        EXPECT_EQ(next, expected);
        EXPECT_EQ(FretboardCanvasModel::nextGeneration(next), start);
    }
}

// Frets 0–20 form a ring, so fret 20 borders fret 0. A cell with two live neighbours survives, and
// a lone cell dies.
TEST(LifeRules, FretTwentyAndFretZeroAreNeighbours) {
    // A blinker across the seam of the torus.
    const Grid start = cells({{19, 2}, {20, 2}, {0, 2}});
    EXPECT_EQ(FretboardCanvasModel::nextGeneration(start), cells({{20, 1}, {20, 2}, {20, 3}}));
    // A lone cell at fret 20 with two neighbours at fret 0 survives; alone it dies.
    EXPECT_EQ(FretboardCanvasModel::nextGeneration(cells({{20, 3}, {0, 2}, {0, 4}}))[20][3], 1);
    EXPECT_EQ(FretboardCanvasModel::nextGeneration(cells({{20, 3}}))[20][3], 0);
}

// 126 values, fret by fret and string by string within each fret. 4000 has both low bits clear and
// makes a cell alive, while 4001 leaves it dead.
TEST_F(CanvasTest, LifeStartsOneCellInFourAndStepsAtItsSpeed) {
    // Values whose two lowest bits are zero make a cell alive: here a blinker on string 2.
    for (int f = 0; f < 21; ++f)
        for (int s = 0; s < 6; ++s)
            randomValues.push_back((s == 2 && f >= 5 && f <= 7) ? 4u * 1000u : 4u * 1000u + 1);
    canvas.lifeButtonPushed();
    EXPECT_TRUE(canvas.lifeIsRunning());
    // Started and stepped once at once: the vertical phase is on the guitar.
    EXPECT_EQ(canvas.lifeGrid(), cells({{6, 1}, {6, 2}, {6, 3}}));
    for (int s = 1; s <= 3; ++s) EXPECT_TRUE(fl.isLit(s, 6));
    EXPECT_FALSE(fl.isLit(2, 5));

    // At speed 5 a step is due every 0.2 s: nothing has changed at 0.19 s, and the blinker has
    // turned back by 0.21 s.
    rig.platform.advance(0.19);
    EXPECT_EQ(canvas.lifeGrid(), cells({{6, 1}, {6, 2}, {6, 3}}));
    rig.platform.advance(0.02);  // 1 / 5 s after the start
    EXPECT_EQ(canvas.lifeGrid(), cells({{5, 2}, {6, 2}, {7, 2}}));
    EXPECT_TRUE(fl.isLit(2, 5));

    // Stopping life leaves no timers and the guitar dark.
    canvas.lifeButtonPushed();  // stop: the guitar goes dark
    EXPECT_FALSE(canvas.lifeIsRunning());
    EXPECT_EQ(canvas.pendingTimers(), 0u);
    rig.platform.advance(1.0);
    EXPECT_TRUE(guitarDark());
}

TEST_F(CanvasTest, LifeEndsByItselfWhenEverythingHasDied) {
    // A lone cell dies in the first step, so life stops by itself, updates the buttons and leaves
    // no timer behind.
    randomValues = {0};  // one live cell, the rest dead
    canvas.lifeButtonPushed();
    EXPECT_FALSE(canvas.lifeIsRunning());
    EXPECT_GT(buttonUpdates, 0);
    EXPECT_TRUE(guitarDark());
    EXPECT_EQ(canvas.pendingTimers(), 0u);
    rig.tick(10);
    EXPECT_TRUE(guitarDark());
}

TEST_F(CanvasTest, TheWaveZigZagsAndCarriesItsStringFromFrameToFrame) {
    canvas.sineButtonPushed();
    EXPECT_TRUE(canvas.sineRunning());
    rig.platform.advance(0.201);  // the period is 1 / 5 in single precision, a hair over 0.2
    // The zig-zag climbs from string 1 to 5 and falls to 0, repeating every ten frets.
    EXPECT_EQ(litStringPerFret(),
              (std::vector<int>{1, 2, 3, 4, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 4, 3, 2, 1, 0, 1, 2}));
    rig.platform.advance(0.2);  // offset 1: fret 1 takes the first point
    EXPECT_EQ(litStringPerFret(),
              (std::vector<int>{4, 3, 4, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 4, 3, 2, 1, 0, 1, 2, 3}));
    rig.platform.advance(0.2);
    const std::vector<int> steady = {5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5,
                                     4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 4};
    // Each frame moves the pattern one fret along, wrapping at 22. For example, shifted[0] =
    // steady[20] = 5 and shifted[2] = steady[0] = 5.
    std::vector<int> shifted(22);
    for (int i = 0; i < 22; ++i)
        shifted[static_cast<std::size_t>((i + 2) % 22)] = steady[static_cast<std::size_t>(i)];
    EXPECT_EQ(litStringPerFret(), shifted);
    EXPECT_EQ(canvas.waveStringPosition(), 4);

    // A second press stops the wave, leaves no timers and darkens the guitar.
    canvas.sineButtonPushed();  // twice: stopped and cleared
    EXPECT_FALSE(canvas.sineRunning());
    EXPECT_EQ(canvas.pendingTimers(), 0u);
    EXPECT_TRUE(guitarDark());
}

TEST_F(CanvasTest, TheInvertedWaveIsADarkZigZagOnALitBoard) {
    canvas.sineInverseButtonPushed();
    rig.platform.advance(0.201);
    EXPECT_EQ(litStringPerFret(true),
              (std::vector<int>{1, 2, 3, 4, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 4, 3, 2, 1, 0, 1, 2}));
    // Unlike the plain wave, a second press leaves the lit board in place.
    canvas.sineInverseButtonPushed();  // stops without clearing
    EXPECT_FALSE(canvas.sineInverseRunning());
    rig.platform.advance(1.0);
    EXPECT_FALSE(guitarDark());
}

TEST_F(CanvasTest, SpeedsOfZeroHoldTheAnimationInsteadOfDividing) {
    // A speed of zero schedules no timer and draws nothing until a positive speed is set. Speed 10
    // then steps every 0.1 s.
    canvas.setWaveSpeed(0);
    canvas.sineButtonPushed();
    rig.platform.advance(2.0);
    EXPECT_TRUE(guitarDark());
    EXPECT_EQ(canvas.pendingTimers(), 0u);
    canvas.setWaveSpeed(10);  // resumes at the new speed
    rig.platform.advance(0.101);
    EXPECT_FALSE(guitarDark());

    canvas.setLifeSpeed(0);
    for (int f = 0; f < 21; ++f)
        for (int s = 0; s < 6; ++s) randomValues.push_back((s == 2 && f >= 5 && f <= 7) ? 0u : 1u);
    canvas.lifeButtonPushed();
    const Grid held = canvas.lifeGrid();
    rig.platform.advance(2.0);
    EXPECT_EQ(canvas.lifeGrid(), held);
    // Negative speeds are clamped to 0.
    canvas.setLifeSpeed(-3);
    EXPECT_EQ(canvas.lifeSpeed(), 0);
    canvas.setLifeSpeed(5);
    rig.platform.advance(0.2);
    EXPECT_NE(canvas.lifeGrid(), held);

    // A scroll speed of zero gives an animation delay of 0, while the text counts as scrolling.
    canvas.setScrollSpeed(0);
    canvas.scrollTextButtonPushed("AB");
    EXPECT_EQ(fl.animationDelayMS(), 0);
    rig.platform.advance(1.0);
    EXPECT_TRUE(canvas.textScrolling());
}

TEST_F(CanvasTest, TextIsSentStandingOrScrolledFiveStepsASecond) {
    // The oracle is a separate rig whose FretLight renders the text directly. The canvas must
    // produce identical frames, with its lowercase input shown as uppercase.
    testing::GuitarRig oracle;
    oracle.fretlight.showText("OK");
    canvas.sendTextButtonPushed("ok");
    EXPECT_EQ(rig.frames(), oracle.frames());

    canvas.scrollTextButtonPushed("AB");
    EXPECT_TRUE(canvas.textScrolling());
    // Five steps a second gives 200 ms per step. Each 0.2 s matches the oracle rendered with the
    // next step value.
    EXPECT_EQ(fl.animationDelayMS(), 200);
    rig.platform.advance(0.2);
    oracle.fretlight.showText("AB", 21, 0);
    EXPECT_EQ(rig.frames(), oracle.frames());
    rig.platform.advance(0.2);
    oracle.fretlight.showText("AB", 21, 1);
    EXPECT_EQ(rig.frames(), oracle.frames());

    // After the second press the step already due at 0.2 s still goes out, and then the frames
    // stop changing.
    canvas.scrollTextButtonPushed("AB");  // again: stops after the step already due
    EXPECT_FALSE(canvas.textScrolling());
    EXPECT_FALSE(fl.isScrolling());
    rig.platform.advance(0.2);
    const auto last = rig.frames();
    rig.platform.advance(1.0);
    EXPECT_EQ(rig.frames(), last);
}

TEST_F(CanvasTest, StartingOneActivityStopsTheOthers) {
    // Scrolling text stops the wave, and life stops the scrolling on both the model and the
    // FretLight.
    canvas.sineButtonPushed();
    canvas.scrollTextButtonPushed("HI");
    EXPECT_FALSE(canvas.sineRunning());
    EXPECT_TRUE(canvas.textScrolling());
    randomValues = {0};
    canvas.lifeButtonPushed();
    EXPECT_FALSE(canvas.textScrolling());
    EXPECT_FALSE(fl.isScrolling());

    canvas.sineButtonPushed();
    rig.platform.advance(0.5);
    // Refreshing after the wave has run stops it, clears its timers and darkens the guitar.
    canvas.refresh();
    EXPECT_FALSE(canvas.sineRunning());
    EXPECT_EQ(canvas.pendingTimers(), 0u);
    EXPECT_TRUE(guitarDark());
}

TEST_F(CanvasTest, TouchesPaintAndUnpaintPositions) {
    // A touch toggles a position: the first lights it and the second clears it.
    canvas.touch(2, 7);
    EXPECT_TRUE(fl.isLit(2, 7));
    canvas.touch(2, 7);
    EXPECT_FALSE(fl.isLit(2, 7));

    // With root-note flashing on, the flash button sets touches to paint LED state 3. The position
    // is lit after a tick, and touching it again sets state 0 so it goes dark.
    rig.hub.settings().setFlashFretlightRootNotes(true);
    canvas.flashButtonPushed();
    EXPECT_EQ(canvas.onLEDState(), 3);
    canvas.touch(1, 1);
    EXPECT_EQ(fl.lightState(1, 1), 3);
    rig.tick();
    EXPECT_TRUE(fl.isLit(1, 1));
    canvas.touch(1, 1);
    EXPECT_EQ(fl.lightState(1, 1), 0);
    rig.tick(60);
    EXPECT_FALSE(fl.isLit(1, 1));
    EXPECT_EQ(FretboardCanvasModel::speedText(5), "5 FPS");
}

}  // namespace
}  // namespace doveded
