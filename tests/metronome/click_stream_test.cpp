#include "metronome/click_stream.h"

#include <gtest/gtest.h>

#include <cmath>

#include "metronome/metronome_render.h"
#include "sound/sound_player.h"
#include "support/test_support.h"

namespace doveded {
namespace {

constexpr double kRate = 44100.0;

struct ClickStreamTest : ::testing::Test {
    std::shared_ptr<ClickSounds> sounds =
        std::make_shared<ClickSounds>(offlineClickConfig(testing::resourcesFolder()));
    float savedVolume = SoundPlayer::volume();

    void SetUp() override {
        ASSERT_TRUE(sounds->config().soundFont) << sounds->config().soundFontProblem;
    }
    void TearDown() override { SoundPlayer::setVolume(savedVolume); }

    // The left channel of the next frames, pulled in blocks of an awkward size.
    static std::vector<float> pull(ClickStream& stream, std::size_t frames, int block = 333) {
        std::vector<float> left(frames), right(frames);
        for (std::size_t done = 0; done < frames;) {
            const int n = static_cast<int>(
                std::min<std::size_t>(static_cast<std::size_t>(block), frames - done));
            stream.render(n, left.data() + done, right.data() + done);
            done += static_cast<std::size_t>(n);
        }
        return left;
    }
    static void addAt(std::vector<float>& out, const ClickSample& s, std::int64_t frame,
                      float gain) {
        // A frame before the start adds only the part of the sound that falls after it.
        for (std::size_t i = 0; i < s.frames(); ++i) {
            const auto at = frame + static_cast<std::int64_t>(i);
            if (at >= 0 && static_cast<std::size_t>(at) < out.size())
                out[static_cast<std::size_t>(at)] += s.left[i] * gain;
        }
    }
    static float maxDifference(const std::vector<float>& a, const std::vector<float>& b) {
        float d = 0.0f;
        for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
            d = std::max(d, std::abs(a[i] - b[i]));
        return d;
    }
};

TEST_F(ClickStreamTest, TheClickSoundsComeFromThePercussionKit) {
    for (const char* name : {"WoodBlock", "Kick", "HiHat", "Bongo", "Snare"}) {
        const auto s = sounds->sample(name);
        ASSERT_TRUE(s) << name;
        float peak = 0.0f;
        for (float v : s->left) peak = std::max(peak, std::abs(v));
        EXPECT_GT(peak, 0.05f) << name;
        EXPECT_LT(s->frames(), static_cast<std::size_t>(ClickSounds::kMaxSeconds * kRate) + 1);
        // The sound starts at once: a click must not begin with a gap of its own.
        std::size_t first = 0;
        while (first < s->frames() && std::abs(s->left[first]) < 0.01f * peak) ++first;
        EXPECT_LT(first, 44u) << name;  // under a millisecond
    }
    EXPECT_EQ(sounds->sample("Kick.mp3"), sounds->sample("Kick"));
    // A click sounds the same whatever was rendered before it.
    ClickSounds other(sounds->config());
    other.sample("HiHat");
    EXPECT_EQ(other.sample("Kick")->left, sounds->sample("Kick")->left);
}

TEST_F(ClickStreamTest, EachClickStartsOnTheFrameOfItsTime) {
    SoundPlayer::setVolume(0.25f);
    auto stream = ClickStream::offline(sounds, 10.0);
    // Handed over out of order; times that fall between frames round to the nearest.
    stream->scheduleClick(10.6, "WoodBlock");
    stream->scheduleClick(10.1, "Kick");
    stream->scheduleClick(10.353217, "HiHat");
    const auto out = pull(*stream, 44100);

    std::vector<float> expected(out.size(), 0.0f);
    addAt(expected, *sounds->sample("Kick"), 4410, 0.25f);
    addAt(expected, *sounds->sample("HiHat"), std::llround(0.353217 * kRate), 0.25f);
    addAt(expected, *sounds->sample("WoodBlock"), 26460, 0.25f);
    EXPECT_LT(maxDifference(out, expected), 1e-6f);
    const auto stats = stream->stats();
    EXPECT_EQ(stats.started, 3u);
    EXPECT_EQ(stats.late, 0u);
}

TEST_F(ClickStreamTest, ALateClickSoundsAtOnceAndAVeryLateOneNotAtAll) {
    auto stream = ClickStream::offline(sounds, 0.0);
    pull(*stream, 22050);
    stream->scheduleClick(0.49, "Kick");   // 10 ms late
    stream->scheduleClick(0.40, "HiHat");  // 100 ms late
    const auto out = pull(*stream, 4410);
    std::vector<float> expected(out.size(), 0.0f);
    addAt(expected, *sounds->sample("Kick"), 0, SoundPlayer::volume());
    EXPECT_LT(maxDifference(out, expected), 1e-6f);
    const auto stats = stream->stats();
    EXPECT_EQ(stats.started, 1u);
    EXPECT_EQ(stats.late, 1u);
    EXPECT_EQ(stats.dropped, 1u);
}

TEST_F(ClickStreamTest, ClicksNotYetStartedCanBeTakenBackButNeverSoundTwice) {
    auto stream = ClickStream::offline(sounds, 0.0);
    for (double t : {0.2, 0.3, 0.4}) stream->scheduleClick(t, "WoodBlock");
    stream->cancelClicksFrom(0.3);
    EXPECT_EQ(stream->pendingCount(), 1u);
    pull(*stream, 11025);                     // 0.25 s: the click at 0.2 has started
    stream->scheduleClick(0.2, "WoodBlock");  // sent again after a change of kinds
    EXPECT_EQ(stream->pendingCount(), 0u);
    EXPECT_EQ(stream->stats().duplicates, 1u);
    stream->scheduleClick(0.35, "WoodBlock");
    stream->cancelClicks();
    EXPECT_EQ(stream->pendingCount(), 0u);
    // Once the grid is dropped, a new one's clicks are taken whatever their times: the one at
    // 0.2 s is no longer a repeat (only too late by now), the one at 0.26 s sounds.
    stream->scheduleClick(0.2, "HiHat");
    stream->scheduleClick(0.26, "HiHat");
    EXPECT_EQ(stream->pendingCount(), 2u);
    const auto out = pull(*stream, 22050);
    const auto stats = stream->stats();
    EXPECT_EQ(stats.started, 2u);
    EXPECT_EQ(stats.dropped, 1u);
    EXPECT_EQ(stats.duplicates, 1u);
    std::vector<float> expected(out.size(), 0.0f);
    const float gain = SoundPlayer::volume();
    addAt(expected, *sounds->sample("WoodBlock"), std::llround(0.2 * kRate) - 11025, gain);
    addAt(expected, *sounds->sample("HiHat"), std::llround(0.26 * kRate) - 11025, gain);
    EXPECT_LT(maxDifference(out, expected), 1e-6f);
}

TEST_F(ClickStreamTest, ANewClickOfASoundCutsTheOneStillRinging) {
    const auto kick = sounds->sample("Kick");
    ASSERT_GT(kick->frames(), 2000u);
    auto stream = ClickStream::offline(sounds, 0.0);
    stream->scheduleClick(0.1, "Kick");
    stream->scheduleClick(0.11, "Kick");
    const auto out = pull(*stream, 22050, 256);
    const std::int64_t second = std::llround(0.11 * kRate);
    std::vector<float> alone(out.size(), 0.0f);
    addAt(alone, *kick, second, SoundPlayer::volume());
    // After the short fade only the second click is left.
    for (std::size_t i = static_cast<std::size_t>(second) + ClickStream::kCutFrames; i < out.size();
         ++i)
        ASSERT_NEAR(out[i], alone[i], 1e-6f) << i;
}

TEST_F(ClickStreamTest, AClickThatCannotSoundIsReportedOnce) {
    testing::LogCapture log;
    auto stream = ClickStream::offline(sounds, 0.0);
    stream->scheduleClick(0.1, "Cowbell");
    stream->scheduleClick(0.2, "Cowbell");
    stream->playNow("Cowbell");
    EXPECT_EQ(stream->pendingCount(), 0u);
    int failed = 0;
    for (const auto& line : log.lines()) failed += line.find("Failed:") != std::string::npos;
    EXPECT_EQ(failed, 1);
    EXPECT_TRUE(log.contains("Cowbell"));
}

TEST_F(ClickStreamTest, LiveFramesAreMatchedToTheClockDespiteCallbackJitter) {
    ManualClock clock(50.0);
    const double latency = 0.03;
    auto stream = ClickStream::live(sounds, clock, latency);
    stream->scheduleClick(50.4, "WoodBlock");
    EXPECT_FALSE(stream->frameFor(50.4));  // nothing is known before the first callback
    const int block = 512;
    std::vector<float> out;
    for (int k = 0; k < 80; ++k) {
        // Callbacks come on average on time, each up to 3 ms early or late.
        const double jitter = k == 0 ? 0.0 : ((k % 4) - 1.5) * 0.002;
        clock.set(50.0 + k * block / kRate + jitter);
        std::vector<float> l(block), r(block);
        stream->render(block, l.data(), r.data());
        out.insert(out.end(), l.begin(), l.end());
    }
    const auto wood = sounds->sample("WoodBlock");
    std::size_t lead = 0;
    while (wood->left[lead] == 0.0f) ++lead;
    std::size_t onset = 0;
    while (onset < out.size() && out[onset] == 0.0f) ++onset;
    const double expected = (0.4 + latency) * kRate + static_cast<double>(lead);
    EXPECT_NEAR(static_cast<double>(onset), expected, 2.0);

    // A device that stalls for a second starts the matching afresh.
    clock.set(clock.now() + 1.0);
    std::vector<float> l(block), r(block);
    stream->render(block, l.data(), r.data());
    const auto resumed = stream->position() - block;
    const double t = clock.now() + 0.2;
    ASSERT_TRUE(stream->frameFor(t));
    EXPECT_NEAR(static_cast<double>(*stream->frameFor(t)),
                static_cast<double>(resumed) + (0.2 + latency) * kRate, 1.0);
}

TEST_F(ClickStreamTest, TheEngineOnLateFramesStillPutsEveryClickOnItsFrame) {
    // Woodblocks only (short enough not to overlap at this tempo), at 120 BPM, with display
    // frames up to 60 ms late: the rendered audio is exactly the woodblock on every grid frame.
    const auto wood = sounds->sample("WoodBlock");
    ASSERT_LT(wood->frames(), static_cast<std::size_t>(0.5 * kRate));
    MetronomeRenderOptions options;
    options.bpm = 120;
    options.beatsPerBar = 3;
    options.kinds = std::vector<int>{2, 3, 2};
    options.seconds = 6.0;
    options.frameLateness = [](std::int64_t k) { return k % 5 == 0 ? 0.06 : 0.0; };
    const auto rendering = renderMetronome(options, sounds->config());
    ASSERT_EQ(rendering.samples.size(), static_cast<std::size_t>(6 * kRate));
    ASSERT_EQ(rendering.beats.size(), 12u);
    // The rendering is mono, the mean of both channels.
    std::vector<float> expected(rendering.samples.size(), 0.0f);
    for (std::size_t n = 0; n < rendering.beats.size(); ++n) {
        const auto& b = rendering.beats[n];
        EXPECT_DOUBLE_EQ(b.time, 0.5 * static_cast<double>(n));
        EXPECT_EQ(b.kind, n % 3 == 1 ? 3 : 2);
        EXPECT_EQ(b.sound, n % 3 == 1 ? "" : "WoodBlock");
        if (b.sound.empty()) continue;
        const auto frame = static_cast<std::size_t>(std::llround(b.time * kRate));
        for (std::size_t i = 0; i < wood->frames() && frame + i < expected.size(); ++i)
            expected[frame + i] += 0.5f * (wood->left[i] + wood->right[i]) * SoundPlayer::volume();
    }
    EXPECT_LT(maxDifference(rendering.samples, expected), 1e-6f);
    EXPECT_EQ(rendering.stats.started, 8u);
    EXPECT_EQ(rendering.stats.late, 0u);
}

}  // namespace
}  // namespace doveded
