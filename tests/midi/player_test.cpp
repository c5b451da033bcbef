// The song clock and the sequence player, on virtual time.
#include <gtest/gtest.h>

#include "midi/b_sequence_player.h"
#include "platform/clock.h"

namespace doveded {
namespace {

constexpr double kPulse = 1.0 / 192.0;  // 120 bpm, 96 pulses per quarter note

// The manual clock starts at 1000 s rather than 0, so the pulse count must come from time elapsed
// since the clock was built, not from the clock's absolute reading.
TEST(MidiClock, CountsPulsesOfTheCurrentTempoOnVirtualTime) {
    ManualClock time(1000.0);
    BMidiClock clock(time);
    EXPECT_DOUBLE_EQ(clock.tickDuration(), kPulse);
    // At 120 bpm and 96 pulses per quarter note there are 192 pulses a second, so half a second
    // gives 96.
    time.advance(0.5);
    EXPECT_EQ(clock.update(), 96);

    // Less than a pulse: no change; the remainder carries into the next update.
    time.advance(0.9 * kPulse);
    EXPECT_EQ(clock.update(), 96);
    time.advance(0.2 * kPulse);
    // 0.9 + 0.2 = 1.1 pulses have built up, so one more is counted and 0.1 of a pulse is carried
    // forward.
    EXPECT_EQ(clock.update(), 97);
    // This reports the total from the update before, not the one just made.
    EXPECT_EQ(clock.lastNumberOfPulses(), 96);
}

TEST(MidiClock, TempoChangesTakeEffectFromTheNextUpdateWithoutLosingTheFraction) {
    ManualClock time;
    BMidiClock clock(time);
    time.advance(0.5);
    ASSERT_EQ(clock.update(), 96);
    // 96 whole pulses are already counted, and this half pulse is still pending when the tempo
    // changes.
    time.advance(0.5 * kPulse);  // half an old pulse...
    clock.setBPM(60.0);          // ...is a quarter of a new one
    EXPECT_DOUBLE_EQ(clock.tickDuration(), 2 * kPulse);
    time.advance(0.5);
    // Half a second at 96 pulses a second is 48 pulses, plus the quarter pulse carried over, which
    // gives 48.25.
    EXPECT_EQ(clock.update(), 96 + 48);  // 48.25 new pulses
    time.advance(1.5 * kPulse);
    EXPECT_EQ(clock.update(), 96 + 49);  // 0.25 + 0.75 make one more
    clock.setPPQN(192);
    // 60 s ÷ (60 bpm × 192) is 1/192 s, so the new resolution takes effect at once.
    EXPECT_DOUBLE_EQ(clock.tickDuration(), 60.0 / (60.0 * 192.0));
}

TEST(MidiClock, PausedTimeDoesNotCount) {
    ManualClock time;
    BMidiClock clock(time);
    time.advance(0.25);
    ASSERT_EQ(clock.update(), 48);
    clock.pause();
    EXPECT_TRUE(clock.isPaused());
    time.advance(10.0);
    // While paused, the clock counts no time, and update returns 0 rather than the running total.
    EXPECT_EQ(clock.update(), 0);
    EXPECT_EQ(clock.numberOfPulses(), 48);
    clock.resume();
    time.advance(0.5 * kPulse);
    // Resuming does not count the ten paused seconds, and half a pulse is not yet a whole one.
    EXPECT_EQ(clock.update(), 48);
    time.advance(0.25);
    // The half pulse is still carried: 48 + 0.5 pulses → 48 more.
    EXPECT_EQ(clock.update(), 48 + 48);
    clock.restart();
    EXPECT_EQ(clock.numberOfPulses(), 0);
}

TEST(MidiClock, JumpsContinueFromTheNewPosition) {
    ManualClock time;
    BMidiClock clock(time);
    // This second is never taken in by update, so setPulses drops it rather than adding it to 960.
    time.advance(1.0);
    clock.setPulses(960);
    EXPECT_EQ(clock.numberOfPulses(), 960);
    time.advance(10 * kPulse);
    EXPECT_EQ(clock.update(), 970);
}

// Records what the player hands out.
struct Recorder : BNoteEventHandler, BTempoEventHandler {
    // The pairs are kept in dispatch order, so the tests check both which events came and in what
    // sequence.
    std::vector<std::pair<char, std::int64_t>> seen;  // 'n' note, 't' tempo, with start time
    void handleNoteEvent(const BMidiNote& n) override { seen.emplace_back('n', n.startTime()); }
    void handleTempoEvent(const BTempoEvent& e) override { seen.emplace_back('t', e.startTime()); }
};

// The song holds 9 events. With a stable sort, the channel event sorts after the note at 96 and
// the metadata tempo after the note at 480, because each was added later.
std::shared_ptr<BSequence> song() {
    auto s = std::make_shared<BSequence>();
    s->addEvent(BTempoEvent(BTempoEvent::kResolution, 0));
    for (std::int64_t t : {0, 96, 97, 480, 960, 961}) s->addEvent(BMidiNote(t));
    s->addEvent(BChannelEvent(96));
    s->addEvent(BTempoEvent(BTempoEvent::kMetaData, 480));
    s->sortSequenceByStartTime();
    return s;
}

class PlayerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        player.setSequence(song());
        player.setNoteHandler(&recorder);
        player.setTempoHandler(&recorder);
        // The clock is set up before restart, so restart has a clock to reset.
        player.setupClock();
        player.restart();
    }
    // Moves virtual time on and runs one clock and player update, as the owner's tick does.
    void tick(double seconds) {
        time.advance(seconds);
        // The clock runs first, because the player dispatches up to the pulse count the clock
        // already holds.
        player.midiClock().update();
        player.update();
    }

    ManualClock time;
    BSequencePlayer player{time};
    Recorder recorder;
};

TEST_F(PlayerTest, DispatchesEachEventOnceWhenItsPulseIsReached) {
    tick(0.0);
    EXPECT_EQ(recorder.seen, (std::vector<std::pair<char, std::int64_t>>{{'t', 0}, {'n', 0}}));
    recorder.seen.clear();
    // Start times are compared with ≤, so a note exactly on the current pulse is due. Channel
    // events reach neither handler.
    tick(96 * kPulse);  // exactly at 96: due; 97 waits; the channel event is skipped
    EXPECT_EQ(recorder.seen, (std::vector<std::pair<char, std::int64_t>>{{'n', 96}}));
    tick(kPulse);
    // After two single pulses the clock is at 98, and only the note at 97 has come since the last
    // check.
    tick(kPulse);
    EXPECT_EQ(recorder.seen.back(), std::make_pair('n', std::int64_t{97}));
    EXPECT_EQ(recorder.seen.size(), 2u);
    // Nine events are counted: two tempo events, six notes and the channel event, including the
    // channel event that is never dispatched.
    EXPECT_EQ(player.eventCount(), 9);
}

TEST_F(PlayerTest, AJumpForwardDispatchesEverythingUpToTheNewPosition) {
    tick(0.0);
    recorder.seen.clear();
    player.midiClock().setPulses(960);
    // The clock is not updated here, so the player uses the pulse count set by the jump.
    // Everything up to 960 goes out in sorted order, while 961 and the channel event do not.
    player.update();
    EXPECT_EQ(recorder.seen, (std::vector<std::pair<char, std::int64_t>>{
                                 {'n', 96}, {'n', 97}, {'n', 480}, {'t', 480}, {'n', 960}}));
}

TEST_F(PlayerTest, AJumpBackWithAResetCounterReplaysFromTheStart) {
    // With no earlier tick, this first update dispatches everything from pulse 0 up to 960.
    player.midiClock().setPulses(960);
    player.update();
    recorder.seen.clear();
    player.midiClock().setPulses(96);
    player.update();
    EXPECT_TRUE(recorder.seen.empty());  // the counter only moves forward
    player.resetEventCounter();
    player.update();
    // Replaying up to pulse 96 yields the tempo event at 0 and the notes at 0 and 96; the channel
    // event at 96 is still skipped.
    EXPECT_EQ(recorder.seen.size(), 3u);  // resolution, notes at 0 and 96
}

TEST_F(PlayerTest, StopAndRestart) {
    // 0.6 s is about 115 pulses, which moves the counter past the events at 0, 96 and 97.
    tick(0.6);
    EXPECT_GT(player.eventCounter(), 0);
    player.stop();
    EXPECT_EQ(player.eventCounter(), 0);
    EXPECT_TRUE(player.midiClock().isPaused());
    player.restart();
    EXPECT_FALSE(player.midiClock().isPaused());
    EXPECT_EQ(player.midiClock().numberOfPulses(), 0);
    recorder.seen.clear();
    tick(0.0);
    EXPECT_EQ(recorder.seen.size(), 2u);
}

TEST_F(PlayerTest, TempoAndResolutionGoToTheClock) {
    player.setBPM(60.0);
    player.setPPQN(480);
    EXPECT_DOUBLE_EQ(player.BPM(), 60.0);
    EXPECT_EQ(player.PPQN(), 480);
    // 60 s ÷ (60 bpm × 480) gives 1/480 s per pulse, so the player's setters reach the clock.
    EXPECT_DOUBLE_EQ(player.midiClock().tickDuration(), 1.0 / 480.0);
}

TEST_F(PlayerTest, InitialiseSamplersStoresEachNotesVoice) {
    struct ByStart : BSamplerSource {
        std::int32_t getSamplerForNote(const BMidiNote& n) const override {
            return static_cast<std::int32_t>(n.startTime() % 7);
        }
    } samplers;
    player.initialiseSamplers(samplers);
    // For example, the notes at 97, 480 and 960 get samplers 6, 4 and 1.
    for (const BMidiNote& n : player.sequence()->notes()) EXPECT_EQ(n.sampler(), n.startTime() % 7);
}

}  // namespace
}  // namespace doveded
