// The live loop: a note played by a note player into a PulseAudio null sink is captured by the
// capture controller over Qt Multimedia, and the tuner screen shows its name and string.
// Qt Multimedia keeps the first PulseAudio server it reaches for the life of the process, so
// each test needs a process of its own, as ctest gives it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "platform/clock.h"
#include "platform/key_value_store.h"
#include "platform/main_queue.h"
#include "platform/notification_center.h"
#include "platform/platform.h"
#include "platform/work_queue.h"
#include "screens/tuner/freq_view_controller.h"
#include "sound/audio_servers.h"
#include "sound/sound_bank_player.h"
#include "sound/sound_font.h"
#include "store/settings.h"
#include "tuner/audio_controller.h"
#include "tuner/qt/qt_audio_input.h"

namespace doveded {
namespace {

using namespace std::chrono_literals;

TunerInstrument guitar() {
    return {"Electric Guitar", "electricGuitarIcon", {40, 45, 50, 55, 59, 64}};
}

class AudioLoopTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!testing::installed({"pulseaudio", "pactl"}))
            GTEST_SKIP() << "pulseaudio or pactl is not installed (scripts/setup.sh installs "
                            "pulseaudio and pulseaudio-utils)";
        try {
            server_ = std::make_unique<testing::PulseAudioServer>();
        } catch (const std::exception& e) {
            FAIL() << "the PulseAudio server for this test did not start: " << e.what();
        }
        server_->useInThisProcess();  // before Qt or FluidSynth first reach for PulseAudio
        app_ = std::make_unique<QCoreApplication>(argc_, argv_);
    }

    // Runs the main queue until the condition holds or the time is up.
    bool runUntil(const std::function<bool()>& done, std::chrono::seconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            mainQueue_.runPending();
            if (done()) return true;
            std::this_thread::sleep_for(5ms);
        }
        mainQueue_.runPending();
        return done();
    }

    std::unique_ptr<FreqViewController> makeScreen(AudioController& audio) {
        return std::make_unique<FreqViewController>(
            FreqViewController::Services{audio, mainQueue_, analysisQueue_, notifications_,
                                         [] { return 440.0f; }},
            guitar());
    }

    int argc_ = 1;
    char name_[16] = "tuner_qt_tests";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<testing::PulseAudioServer> server_;
    std::unique_ptr<QCoreApplication> app_;
    SteadyClock clock_;
    EventLoop mainQueue_{clock_};
    ThreadWorkQueue analysisQueue_{"HighPrioritySerialQueue", 1, clock_,
                                   QueuePriority::UserInteractive};
    NotificationCenter notifications_{kAppIdentifier};
};

TEST_F(AudioLoopTest, PlayedNoteIsCapturedAndShownWithItsString) {
    AudioController audio(std::make_unique<QtAudioInput>(), mainQueue_);
    ASSERT_TRUE(audio.hasInputDevice()) << server_->log();
    EXPECT_EQ(audio.state(), AudioController::State::Capturing);
    auto screen = makeScreen(audio);
    screen->viewWillAppear();
    // The tuner's "openTuner" reaches the note players first, as it would in the program: the
    // note below then restarts the engine the tuner stopped.
    mainQueue_.runPending();
    EXPECT_EQ(screen->inputStatusText(), "");

    InMemoryKeyValueStore store;
    Settings settings(&store);
    SoundEngineConfig config;
    config.output.live = true;
    config.output.driver = "pulseaudio";
    config.output.pulseServer = server_->address();
    // Longer periods than the default, so that a loaded test machine does not break the note
    // into gaps.
    config.output.periodSize = 1024;
    config.output.periods = 4;
    config.resources = testing::resourcesFolder();
    SoundFontSearch search;
    search.resources = config.resources;
    const SoundFontLocation bank = locateSoundFont(search);
    ASSERT_TRUE(bank.file.has_value()) << bank.problem;
    config.soundFont = bank.file;
    SoundBankPlayer player(config, settings, clock_, mainQueue_, &notifications_);
    player.setInstrument("Electric");
    player.noteOn(45, 0.9f);  // A2, the fifth string
    EXPECT_EQ(player.liveDriver(), "pulseaudio");

    const bool shown = runUntil(
        [&] {
            const auto& r = screen->lastReading();
            return r && r->note == "A" && r->octave == 2 && r->string == 5;
        },
        20s);
    player.noteOff(45);
    ASSERT_TRUE(shown) << "last reading: "
                       << (screen->lastReading() ? screen->lastReading()->frequency : 0.0f) << "\n"
                       << server_->log();
    EXPECT_EQ(screen->meter().noteLabel(), "A");
    EXPECT_EQ(screen->meter().octaveLabel(), "Octave 2");
    EXPECT_EQ(screen->meter().stringLabel(), "String 5");
    EXPECT_LE(std::abs(screen->lastReading()->cents), 20);
    screen->viewWillDisappear();
    EXPECT_EQ(audio.state(), AudioController::State::Stopped);
}

// The capture device goes away while the tuner listens: capture stops, as after an
// interruption, and the tuner says why.
TEST_F(AudioLoopTest, LosingTheInputDeviceStopsCaptureAndIsSaid) {
    AudioController audio(std::make_unique<QtAudioInput>(), mainQueue_);
    auto screen = makeScreen(audio);
    screen->viewWillAppear();
    ASSERT_EQ(audio.state(), AudioController::State::Capturing);
    ASSERT_TRUE(server_->removeMicrophone());
    ASSERT_TRUE(
        runUntil([&] { return audio.state() == AudioController::State::Interrupted; }, 10s));
    EXPECT_EQ(screen->inputStatusText(), "The audio input went away: the tuner stopped listening.");
    // Shown again with no device: it says so, and carries on.
    screen->viewWillDisappear();
    screen->viewWillAppear();
    EXPECT_EQ(audio.state(), AudioController::State::NoInputDevice);
    EXPECT_EQ(screen->inputStatusText(), "No audio input device: the tuner cannot listen.");
    screen->viewWillDisappear();
}

// No sound server at all: no device, said plainly; nothing fails.
TEST(AudioLoopNoServerTest, NoInputDeviceIsSaidAndTheProgramCarriesOn) {
    testing::TempDir dir;
    setenv("PULSE_SERVER", ("unix:" + (dir / "nothing-here").string()).c_str(), 1);
    setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
    setenv("HOME", dir.path().c_str(), 1);
    int argc = 1;
    char name[] = "tuner_qt_tests";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    SteadyClock clock;
    EventLoop mainQueue(clock);
    InlineWorkQueue analysisQueue("HighPrioritySerialQueue", &mainQueue);
    NotificationCenter notifications(kAppIdentifier);
    AudioController audio(std::make_unique<QtAudioInput>(), mainQueue);
    EXPECT_FALSE(audio.hasInputDevice());
    EXPECT_EQ(audio.state(), AudioController::State::NoInputDevice);
    FreqViewController screen(
        {audio, mainQueue, analysisQueue, notifications, [] { return 440.0f; }}, guitar());
    screen.viewWillAppear();
    EXPECT_EQ(screen.inputStatusText(), "No audio input device: the tuner cannot listen.");
    screen.updatedPitch(110.0f);
    mainQueue.runPending();
    EXPECT_EQ(screen.meter().noteLabel(), "A");
    screen.viewWillDisappear();
}

}  // namespace
}  // namespace doveded
