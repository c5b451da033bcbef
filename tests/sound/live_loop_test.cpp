// The live output for real: a PulseAudio server of the test's own with a null sink, a note
// played through FluidSynth's PulseAudio driver, and the sink's monitor recorded and searched
// for the note.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

#include "audio_servers.h"
#include "metronome/click_stream.h"
#include "metronome/metronome_model.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "sound/sound_bank_player.h"
#include "sound_test_support.h"
#include "store/doveded_shared_data.h"
#include "store/settings.h"

namespace doveded {
namespace {

using namespace std::chrono_literals;

// The note's pitch in a recording, in cents from where it should be: read over the steady
// part after the attack, the middle reading of five windows. Nothing when it is not there.
std::optional<double> centsOffOfNoteIn(const std::vector<float>& heard, int note) {
    const auto onset =
        std::find_if(heard.begin(), heard.end(), [](float v) { return std::abs(v) > 0.01f; });
    if (onset == heard.end()) return std::nullopt;
    const auto first = static_cast<std::size_t>(onset - heard.begin()) + testing::kRate / 10;
    std::vector<double> cents;
    for (std::size_t at = first; at + 16384 <= heard.size() && cents.size() < 5; at += 4410)
        if (auto pitch = testing::notePitch(heard, at, testing::frequencyOf(note)))
            cents.push_back(testing::centsBetween(testing::frequencyOf(note), *pitch));
    if (cents.size() < 3) return std::nullopt;
    std::sort(cents.begin(), cents.end());
    return cents[cents.size() / 2];
}

template <typename Condition>
bool waitFor(Condition condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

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
    const auto cents = centsOffOfNoteIn(heard, 57);
    ASSERT_TRUE(cents) << "the note was not found in the recording";
    EXPECT_NEAR(*cents, 0.0, 15.0);
}

// The sound server restarts under an open note player: the output notices, says so once, tries
// again in the background, and the first note played once the server is back is heard. A note
// played while it was away is not heard late.
TEST_F(LiveLoopTest, TheNextNoteAfterTheServerComesBackIsHeard) {
    testing::LogCapture log;
    SoundBankPlayer player(liveConfig(), settings, platform.clock(), platform.mainQueue(),
                           &platform.notifications());
    player.setInstrument("Piano");
    ASSERT_EQ(player.liveDriver(), "pulseaudio") << server->log();

    server->stop();
    ASSERT_TRUE(waitFor([&] { return player.liveDriver().empty(); }, 5000ms))
        << "the lost output was not noticed";
    EXPECT_TRUE(log.contains("stopped; trying to open it again in the background"));
    player.noteOn(60, 0.8f);  // while the server is away
    player.noteOff(60);
    std::this_thread::sleep_for(600ms);

    server->start();
    testing::PulseRecording recording(*server, "null.monitor", dir / "monitor.raw");
    ASSERT_TRUE(recording.waitUntilRecording()) << server->log();
    player.noteOn(57, 0.8f);  // A3, 220 Hz
    std::this_thread::sleep_for(1500ms);
    player.noteOff(57);
    std::this_thread::sleep_for(300ms);
    const std::vector<float> heard = recording.stop();
    EXPECT_EQ(player.liveDriver(), "pulseaudio");
    const auto cents = centsOffOfNoteIn(heard, 57);
    ASSERT_TRUE(cents) << "the note after the server came back was not heard";
    EXPECT_NEAR(*cents, 0.0, 15.0);
    // The C4 of the outage is not in it: its fundamental is far below the A3's.
    const auto onset =
        std::find_if(heard.begin(), heard.end(), [](float v) { return std::abs(v) > 0.01f; });
    const auto at = static_cast<std::size_t>(onset - heard.begin()) + testing::kRate / 10;
    EXPECT_LT(testing::levelAt(heard, at, 16384, testing::frequencyOf(60)),
              0.1 * testing::levelAt(heard, at, 16384, testing::frequencyOf(57)));
}

// The metronome's clicks take the audio driver from the settings, as the note players do: with
// "none" a playing metronome opens no stream on the server, with the server's driver it does.
TEST_F(LiveLoopTest, TheAudioDriverSettingReachesTheMetronomesClicks) {
    server->useInThisProcess();
    unsetenv("DOVEDED_AUDIO_DRIVER");
    for (const std::string driver : {"none", "pulseaudio"}) {
        SCOPED_TRACE(driver);
        Paths paths;
        paths.resources = testing::resourcesFolder();
        TestPlatform hubPlatform{paths};
        DovededSharedData hub{hubPlatform};
        hub.settings().setAudioDriver(driver);
        MetronomeModel& metronome = hub.metronomeModel();
        metronome.start();
        hubPlatform.advance(0.5);
        metronome.playClickNow(beat_kind::kAccent);
        hubPlatform.advance(0.1);  // the click queue runs on the test's main queue
        auto* clicks = dynamic_cast<LiveClickOutput*>(metronome.clickOutput().get());
        ASSERT_NE(clicks, nullptr);
        if (driver == "none") {
            EXPECT_EQ(clicks->driver(), "");
            EXPECT_EQ(server->playingStreamCount(), 0);
        } else {
            EXPECT_EQ(clicks->driver(), "pulseaudio");
            EXPECT_EQ(server->playingStreamCount(), 1);
        }
        metronome.stop();
    }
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

// With no server at all the output is tried again in the background, backing off: a handful of
// tries in three seconds rather than a busy loop, one warning, and a note asks for a try at once.
TEST(LiveOutputRetries, WithoutAServerTheRetriesBackOffAndANoteAsksForOneNow) {
    TestPlatform platform;
    Settings settings{&platform.defaults()};
    testing::TempDir dir;
    SoundEngineConfig config = testing::offlineSoundConfig();
    config.output.live = true;
    config.output.driver = "pulseaudio";
    config.output.pulseServer = "unix:" + (dir / "no-server-here").string();
    setLogLevel(LogLevel::Debug);
    testing::LogCapture log;
    auto tries = [&] {
        const auto lines = log.lines();
        return std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
            return l.find("Failed to create PulseAudio connection") != std::string::npos;
        });
    };
    SoundBankPlayer player(config, settings, platform.clock(), platform.mainQueue(), nullptr);
    player.setInstrument("Piano");
    EXPECT_EQ(player.liveDriver(), "");
    std::this_thread::sleep_for(3000ms);
    const auto idle = tries();
    // The first try and then 0.25, 0.5, 1 and 2 s apart: 4 in three seconds.
    EXPECT_GE(idle, 2);
    EXPECT_LE(idle, 6);
    player.noteOn(60, 0.5f);  // asks for a try now instead of at the next step
    // The next step of the back-off is 0.75 s away.
    EXPECT_TRUE(waitFor([&] { return tries() > idle; }, 400ms));
    player.noteOff(60);
    setLogLevel(LogLevel::Info);
    const auto lines = log.lines();
    EXPECT_LE(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) {
                                return l.find("No audio output could be opened") !=
                                       std::string::npos;
                            }),
              1);
}

}  // namespace
}  // namespace doveded
