/*
 * Tests the metronome model that a hub fixture runs against a simulated platform clock, along with
 * the free functions that give default and fitted beat kinds. platform.advance drives display
 * ticks. RecordingClicks collects each click handed to output, stamped with its grid time, and
 * beats collects each announced beat with its kind. The tests check grid spacing per note value
 * and the sound chosen for each kind. They cover restarts on tempo, note-value or stop, and silent
 * beats. They show that late or dropped frames move only the announcements, never the clicks. They
 * also check swing notifications and that clicks follow the hub's sound names.
 */
#include "metronome/metronome_model.h"

#include <gtest/gtest.h>

#include <cmath>

#include "metronome_test_support.h"
#include "platform/notification_names.h"

namespace doveded {
namespace {

using testing::MetronomeHubFixture;
using testing::RecordingClicks;

// Combines a gtest fixture with MetronomeHubFixture, which supplies the engine, hub, platform,
// clicks and beats used in the TEST_F bodies.
struct MetronomeModelTest : ::testing::Test, MetronomeHubFixture {};

TEST(MetronomeBeatKinds, DefaultKindsAccentTheGroupsOfThreeOrFour) {
    // Kind 0 marks an accent and 1 a plain tick. Bars of 6, 9 and 12 are accented in threes, 8 and
    // 16 in fours, and other lengths only on the first beat.
    const std::pair<int, std::vector<int>> cases[] = {
        {0, {}},
        {1, {0}},
        {3, {0, 1, 1}},
        {4, {0, 1, 1, 1}},
        {5, {0, 1, 1, 1, 1}},
        {6, {0, 1, 1, 0, 1, 1}},
        {7, {0, 1, 1, 1, 1, 1, 1}},
        {8, {0, 1, 1, 1, 0, 1, 1, 1}},
        {9, {0, 1, 1, 0, 1, 1, 0, 1, 1}},
        {10, {0, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {12, {0, 1, 1, 0, 1, 1, 0, 1, 1, 0, 1, 1}},
        {16, {0, 1, 1, 1, 0, 1, 1, 1, 0, 1, 1, 1, 0, 1, 1, 1}},
    };
    for (const auto& [beats, kinds] : cases) EXPECT_EQ(defaultTickTypes(beats), kinds) << beats;
}

TEST(MetronomeBeatKinds, FittingBringsAListToTheBar) {
    struct Case {
        std::vector<int> kinds;
        int beats;
        std::vector<int> fitted;
    };
    // Fitting keeps the given prefix and pads from the bar's defaults. For six beats the defaults
    // are {0,1,1,0,1,1}, so {2,3} gains positions 2 to 5, {1,0,1,1}.
    const Case cases[] = {
        {{}, 4, {0, 1, 1, 1}},
        {{2, 3}, 6, {2, 3, 1, 0, 1, 1}},  // the missing beats take their defaults
        {{0, 3, 3, 3, 1}, 3, {0, 3, 3}},  // a longer list loses its tail
        {{7, -1, 2}, 3, {1, 1, 2}},       // kinds outside 0..3 play as tick 1
        {{0, 1}, 0, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(fitTickTypes(c.kinds, c.beats), c.fitted);
}

TEST_F(MetronomeModelTest, ClicksLieOnTheGridForTheNoteValue) {
    struct Case {
        int noteValue;
        double spacing;
    };
    // Spacing is 60/bpm scaled by 4/noteValue: at 120 BPM, sixteenths give 0.5 × 4/16 = 0.125 s.
    for (const Case c : {Case{4, 0.5}, Case{8, 0.25}, Case{16, 0.125}}) {
        SCOPED_TRACE(c.noteValue);
        // Each case restarts from a stopped engine with the recordings cleared, so indices below
        // count from that case's first beat.
        engine.stop();
        clicks->clicks.clear();
        beats.clear();
        engine.setBPM(120);
        engine.setNoteDuration(static_cast<std::uint8_t>(c.noteValue));
        engine.setTickTypeArray(defaultTickTypes(4));
        engine.start();
        platform.advance(3.0);
        const double start = engine.metronomeStartTime();
        ASSERT_GT(start, 0.0);
        EXPECT_DOUBLE_EQ(engine.timePerItem(), c.spacing);

        // The sounds go out stamped with their exact grid times, accent first.
        const auto heard = clicks->heardUntil(now());
        // Three seconds at spacing s hold about 3/s grid points; one fewer is allowed for the last
        // point around the cut-off.
        ASSERT_GE(heard.size(), static_cast<std::size_t>(3.0 / c.spacing) - 1);
        const char* bar[] = {"Kick", "HiHat", "HiHat", "HiHat"};
        for (std::size_t n = 0; n < heard.size(); ++n) {
            EXPECT_DOUBLE_EQ(heard[n].time, start + c.spacing * static_cast<double>(n)) << n;
            EXPECT_EQ(heard[n].sound, bar[n % 4]) << n;
        }
        // The beats are announced a millisecond early, or on the first frame after the
        // look-ahead let one slip past (frames come every 16.7 ms, the look-ahead is 16 ms).
        ASSERT_GE(beats.size(), heard.size() - 1);
        for (std::size_t n = 0; n < beats.size(); ++n) {
            const double due = start + c.spacing * static_cast<double>(n);
            EXPECT_GE(beats[n].time, due - MetronomeModel::kAnnounceEarly - 1e-9) << n;
            // The upper bound is one 16.7 ms frame minus the 16 ms look-ahead, about 0.7 ms late.
            EXPECT_LE(beats[n].time, due + 1.0 / 60 - 0.016 + 1e-9) << n;
            EXPECT_EQ(beats[n].kind, n % 4 == 0 ? 0 : 1) << n;
        }
        EXPECT_EQ(engine.beatCount(), beats.size());
    }
}

TEST_F(MetronomeModelTest, ATempoChangeStartsANewBarAtTheNextTick) {
    engine.setBPM(120);
    engine.start();
    // The new tempo must drop the 1.5 s click of the old grid that is already with the output.
    platform.advance(1.46);  // beats 0, 1 and 2 are out; the click at 1.5 s is handed over
    const double first = engine.metronomeStartTime();
    ASSERT_EQ(beats.size(), 3u);
    const double changedAt = now();

    engine.setBeatCount(0);
    engine.setBPM(60);
    platform.advance(3.1);
    const double second = engine.metronomeStartTime();
    EXPECT_GT(second, changedAt);
    // The new grid starts within one display frame after the change.
    EXPECT_LT(second, changedAt + 1.0 / 60 + 1e-9);

    // The old grid's click at 1.5 s is taken back; the new bar starts on the accent.
    std::vector<RecordingClicks::Click> expected;
    for (double t : {0.0, 0.5, 1.0}) expected.push_back({first + t, t == 0.0 ? "Kick" : "HiHat"});
    // At 60 BPM, 3.1 s hold four clicks one second apart, so 3 old and 4 new beats make the 7
    // below.
    for (int n = 0; n < 4; ++n) expected.push_back({second + n * 1.0, n == 0 ? "Kick" : "HiHat"});
    EXPECT_EQ(clicks->heardUntil(now()), expected);
    ASSERT_EQ(beats.size(), 7u);
    EXPECT_EQ(beats[3].kind, 0);
    EXPECT_NEAR(beats[3].time, second, 1e-9);
    EXPECT_EQ(engine.beatCount(), 4u);
}

TEST_F(MetronomeModelTest, SilentBeatsAreCountedAndLitButNotSounded) {
    // Kind 3 is silent and 2 sounds WoodBlock, as the names checked below show.
    engine.setTickTypeArray({0, 3, 2, 1});
    engine.start();
    platform.advance(4.0);
    ASSERT_GE(beats.size(), 8u);
    for (std::size_t n = 0; n < 8; ++n) EXPECT_EQ(beats[n].kind, (std::vector{0, 3, 2, 1})[n % 4]);
    const auto heard = clicks->heardUntil(engine.metronomeStartTime() + 3.9);
    // 3.9 s at 0.5 s spacing hold eight grid points, beats 0 to 7; dropping the two silent ones
    // leaves six.
    ASSERT_EQ(heard.size(), 6u);  // two bars without their silent beats
    const char* sounds[] = {"Kick", "WoodBlock", "HiHat"};
    for (std::size_t i = 0; i < heard.size(); ++i) EXPECT_EQ(heard[i].sound, sounds[i % 3]);
    EXPECT_EQ(engine.beatCount(), beats.size());
}

TEST_F(MetronomeModelTest, LateDisplayFramesDoNotMoveTheClicks) {
    // Frames by hand: mostly on time, but every seventh one 45 ms late and every thirteenth
    // dropped altogether.
    hub.pauseDisplayLink(true);
    engine.setBPM(240);
    engine.start();
    const double t0 = now();
    double latest = t0;
    for (int k = 1; k <= 600; ++k) {
        if (k % 13 == 0) continue;
        double t = t0 + k / 60.0 + (k % 7 == 0 ? 0.045 : 0.0);
        // The clock never moves back: late frame 7 lands at t0+0.162 and on-time frame 8 at
        // t0+0.133, so time stays at 0.162.
        latest = std::max(latest, t);
        platform.manualQueue().advanceTo(latest);
        platform.notifications().post(kDisplayTimerTickEvent);
        platform.manualQueue().drain();
    }
    const double start = engine.metronomeStartTime();
    const auto heard = clicks->heardUntil(now());
    // 600 frames cover about 10 s, which at 240 BPM is about 40 clicks 0.25 s apart.
    ASSERT_GE(heard.size(), 38u);
    for (std::size_t n = 0; n < heard.size(); ++n)
        EXPECT_DOUBLE_EQ(heard[n].time, start + 0.25 * static_cast<double>(n)) << n;
    // The lights follow the frames: some beats come late.
    double lateness = 0.0;
    for (std::size_t n = 0; n < beats.size(); ++n)
        lateness = std::max(lateness, beats[n].time - (start + 0.25 * static_cast<double>(n)));
    EXPECT_GT(lateness, 0.02);
    // Still one beat per click, in bar order.
    ASSERT_GE(beats.size() + 1, heard.size());
    for (std::size_t n = 0; n < beats.size(); ++n) EXPECT_EQ(beats[n].kind, n % 4 == 0 ? 0 : 1);
}

TEST_F(MetronomeModelTest, ChangedKindsReachTheClicksAlreadyHandedOver) {
    engine.setBPM(60);
    engine.start();
    platform.advance(0.95);  // the click of beat 1 (at 1.0 s) is with the output
    const double start = engine.metronomeStartTime();
    ASSERT_EQ(clicks->heardUntil(start + 1.0).size(), 2u);
    // Changes made after beat 1's click was handed over still silence that click and re-sound beat
    // 2.
    engine.setTickType(1, beat_kind::kSilent);
    engine.setTickType(2, beat_kind::kTick2);
    platform.advance(3.0);
    const auto heard = clicks->heardUntil(start + 3.5);
    // Up to start+3.5 s, beats 0 to 3 are due; beat 1 is now silent, which leaves three clicks.
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard[0], (RecordingClicks::Click{start, "Kick"}));
    EXPECT_EQ(heard[1], (RecordingClicks::Click{start + 2.0, "WoodBlock"}));
    EXPECT_EQ(heard[2], (RecordingClicks::Click{start + 3.0, "HiHat"}));
    EXPECT_EQ(beats[1].kind, beat_kind::kSilent);
}

TEST_F(MetronomeModelTest, StopDropsWhatIsNotYetOutAndStartsOverOnTheAccent) {
    engine.setBPM(120);
    engine.start();
    platform.advance(1.26);
    engine.stop();
    EXPECT_FALSE(engine.playing());
    EXPECT_EQ(engine.beatCount(), 0u);
    EXPECT_EQ(engine.currentBeat(), 0);
    EXPECT_EQ(engine.metronomeStartTime(), 0.0);
    // Asking up to ten seconds ahead counts every click handed over, so 3 shows that the 1.5 s
    // click did not survive the stop.
    const std::size_t heardAtStop = clicks->heardUntil(now() + 10).size();
    const std::size_t beatsAtStop = beats.size();
    EXPECT_EQ(heardAtStop, 3u);
    platform.advance(2.0);
    EXPECT_EQ(clicks->heardUntil(now() + 10).size(), heardAtStop);
    EXPECT_EQ(beats.size(), beatsAtStop);

    engine.start();
    platform.advance(0.1);
    EXPECT_EQ(beats.back().kind, beat_kind::kAccent);
    EXPECT_EQ(clicks->heardUntil(now()).back().sound, "Kick");
    EXPECT_EQ(clicks->prepared, (std::vector<std::string>{"Kick", "HiHat", "WoodBlock"}));
}

TEST_F(MetronomeModelTest, ANoteValueChangeRestartsTheBarAndTheGrid) {
    engine.start();
    platform.advance(0.81);  // between frames
    engine.setNoteDuration(8);
    EXPECT_EQ(engine.beatCount(), 0u);
    EXPECT_EQ(engine.metronomeStartTime(), 0.0);
    // An eighth at the default 120 BPM is 0.25 s, so one second gives the four beats checked
    // below.
    EXPECT_DOUBLE_EQ(engine.timePerItem(), 0.25);
    beats.clear();
    platform.advance(1.0);
    ASSERT_EQ(beats.size(), 4u);
    EXPECT_EQ(beats[0].kind, beat_kind::kAccent);
}

TEST_F(MetronomeModelTest, AZeroTempoOrNoteValueClicksNothing) {
    engine.setBPM(0);
    engine.start();
    platform.advance(1.0);
    // A zero tempo is followed by a zero note value; neither state may produce a beat or click.
    engine.setBPM(120);
    engine.setNoteDuration(0);
    platform.advance(1.0);
    EXPECT_TRUE(beats.empty());
    EXPECT_TRUE(clicks->clicks.empty());
}

TEST_F(MetronomeModelTest, TheSwingIsAnnouncedUntilTheScreenMovesItsTime) {
    int swings = 0;
    platform.notifications().addObserver(this, kUpdateMetronomeAnimation, [&](const Notification&) {
        ++swings;
        // Each notification moves the next animation time half a second on; 2.99 s gives swings at
        // 0, 0.5, … 2.5, which makes six.
        engine.setTimeForNextAnimation(engine.timeForNextAnimation() + 60.0 / 120);
    });
    engine.setNoteDuration(8);  // the swing keeps to quarter notes
    engine.start();
    platform.advance(2.99);
    EXPECT_EQ(swings, 6);
    // Removed before the lambda's captured locals go out of scope.
    platform.notifications().removeObserver(this, kUpdateMetronomeAnimation);
}

TEST_F(MetronomeModelTest, TheHubKeepsOneEngineThatRunsOnItsTick) {
    EXPECT_EQ(&hub.metronomeModel(), &engine);
    EXPECT_EQ(engine.bpm(), 120);
    EXPECT_EQ(engine.beatsPerBar(), 4);
    EXPECT_EQ(engine.noteDuration(), 4);
    EXPECT_EQ(engine.tickTypeArray(), (std::vector<int>{0, 1, 1, 1}));
    // Loading a preset changes the hub's sound names; later clicks follow them.
    hub.metronomeSoundNames()[0] = "Bongo";
    engine.start();
    platform.advance(0.05);
    EXPECT_EQ(clicks->heardUntil(now()).front().sound, "Bongo");
    engine.playClickNow(beat_kind::kTick2);
    // A silent kind plays nothing, so only the kTick2 WoodBlock is recorded.
    engine.playClickNow(beat_kind::kSilent);
    EXPECT_EQ(clicks->playedNow, (std::vector<std::string>{"WoodBlock"}));
}

}  // namespace
}  // namespace doveded
