// The live output for real: a PulseAudio server of the test's own with a null sink, a note
// played through FluidSynth's PulseAudio driver, and the sink's monitor recorded and searched
// for the note.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

#include "audio_servers.h"
#include "platform/platform.h"
#include "sound/sound_bank_player.h"
#include "sound_test_support.h"
#include "store/settings.h"

namespace doveded {
namespace {

using namespace std::chrono_literals;

struct LiveLoopTest : ::testing::Test {
    std::unique_ptr<testing::PulseAudioServer> server;
    TestPlatform platform;
    Settings settings{&platform.defaults()};
    testing::TempDir dir;

    void SetUp() override {
        if (!testing::installed({"pulseaudio", "pactl", "parec"}))
            GTEST_SKIP() << "pulseaudio or its utilities are not installed (scripts/setup.sh "
                            "installs pulseaudio and pulseaudio-utils)";
        try {
            server = std::make_unique<testing::PulseAudioServer>();
        } catch (const std::exception& e) {
            FAIL() << "the PulseAudio server for this test did not start: " << e.what();
        }
    }

    SoundEngineConfig liveConfig() const {
        SoundEngineConfig config = testing::offlineSoundConfig();
        config.output.live = true;
        config.output.driver = "pulseaudio";
        config.output.pulseServer = server->address();
        // Longer periods than the default: this machine runs the whole test suite at once, and
        // a stream that underruns every few milliseconds hides the note in gaps.
        config.output.periodSize = 1024;
        config.output.periods = 4;
        return config;
    }
};

TEST_F(LiveLoopTest, ANotePlayedLiveIsHeardOnTheSinkAtItsPitch) {
    testing::PulseRecording recording(*server, "null.monitor", dir / "monitor.raw");
    ASSERT_TRUE(recording.waitUntilRecording()) << server->log();

    SoundBankPlayer player(liveConfig(), settings, platform.clock(), platform.mainQueue(),
                           &platform.notifications());
    player.setInstrument("Piano");
    ASSERT_EQ(player.liveDriver(), "pulseaudio") << server->log();
    player.noteOn(57, 0.8f);  // A3, 220 Hz
    std::this_thread::sleep_for(1500ms);
    player.noteOff(57);
    std::this_thread::sleep_for(300ms);
    const std::vector<float> heard = recording.stop();
    ASSERT_GT(heard.size(), static_cast<std::size_t>(testing::kRate)) << server->log();

    // The note starts where the silence ends; its pitch is read over the steady part after
    // the attack, and the middle reading of five windows counts.
    const auto onset =
        std::find_if(heard.begin(), heard.end(), [](float v) { return std::abs(v) > 0.01f; });
    ASSERT_NE(onset, heard.end()) << "nothing was heard";
    const auto first = static_cast<std::size_t>(onset - heard.begin()) + testing::kRate / 10;
    std::vector<double> cents;
    for (std::size_t at = first; at + 16384 <= heard.size() && cents.size() < 5; at += 4410)
        if (auto pitch = testing::notePitch(heard, at, testing::frequencyOf(57)))
            cents.push_back(testing::centsBetween(testing::frequencyOf(57), *pitch));
    ASSERT_GE(cents.size(), 3u) << "the note was not found in the recording";
    std::sort(cents.begin(), cents.end());
    EXPECT_NEAR(cents[cents.size() / 2], 0.0, 15.0);
}

// The server goes away under a playing engine: the player carries on silently, and a new one
// made with no server at all opens no output, says so, and does not block.
TEST_F(LiveLoopTest, LosingOrLackingTheServerLeavesASilentPlayer) {
    auto config = liveConfig();
    {
        SoundBankPlayer player(config, settings, platform.clock(), platform.mainQueue(),
                               &platform.notifications());
        player.setInstrument("Acoustic");
        player.noteOn(60, 0.5f);
        server.reset();
        std::this_thread::sleep_for(200ms);
        player.noteOn(64, 0.5f);
        player.allNotesOff();
    }
    testing::LogCapture log;
    SoundBankPlayer orphan(config, settings, platform.clock(), platform.mainQueue(),
                           &platform.notifications());
    orphan.setInstrument("Acoustic");
    orphan.noteOn(60, 0.5f);
    EXPECT_EQ(orphan.liveDriver(), "");
    EXPECT_TRUE(log.contains("No audio output could be opened"));
    orphan.noteOff(60);
}

}  // namespace
}  // namespace doveded
