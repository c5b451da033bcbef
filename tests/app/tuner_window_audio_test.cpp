// The tuner window over the real audio path: a note player sounds a note into a PulseAudio null
// sink of the test's own, the tuner window captures it through Qt Multimedia and shows it.
// Qt Multimedia keeps the first PulseAudio server it reaches, so this runs in its own process.
#include <gtest/gtest.h>

#include <QTest>
#include <memory>

#include "quick_test_support.h"
#include "sound/audio_servers.h"
#include "sound/doveded_audio_player.h"
#include "sound/sound_font.h"
#include "tuner/qt/qt_audio_input.h"

namespace doveded {
namespace {

using namespace std::chrono_literals;

// Gives the item's "text" property, or "<no item>" when the lookup found nothing, so a failure
// message shows which label was missing rather than an empty string.
std::string textOf(QQuickItem* item) {
    return item ? item->property("text").toString().toStdString() : "<no item>";
}

// Sounds a note through a PulseAudio server that this test starts and owns, and expects the tuner
// window to name it. The test is skipped, not failed, when the server or its control tool is not
// installed.
TEST(TunerWindowAudioTest, ShowsTheNoteANotePlayerPlays) {
    if (!testing::installed({"pulseaudio", "pactl"}))
        GTEST_SKIP() << "pulseaudio or pactl is not installed";
    // The server is held by pointer so that a constructor that throws becomes a test failure
    // carrying its message; FAIL() returns from the test at once.
    std::unique_ptr<testing::PulseAudioServer> server;
    try {
        server = std::make_unique<testing::PulseAudioServer>();
    } catch (const std::exception& e) {
        FAIL() << "the PulseAudio server for this test did not start: " << e.what();
    }
    server->useInThisProcess();  // before Qt or FluidSynth first reach for PulseAudio
    // The application is made first and its warnings drained, so the check at the end sees only
    // what this test caused.
    testing::quickApplication();
    testing::takeQtWarnings();

    // The controller lives outside the harness and is made on the first request for it, capturing
    // from Qt's own audio input and posting to the hub's main queue. The test can then check its
    // state directly and destroy it after the harness.
    std::unique_ptr<AudioController> audio;
    std::unique_ptr<testing::AppHarness> harness;
    harness = std::make_unique<testing::AppHarness>([&]() -> AudioController& {
        if (!audio)
            audio = std::make_unique<AudioController>(std::make_unique<QtAudioInput>(),
                                                      harness->hub().queueMain());
        return *audio;
    });
    auto& hub = harness->hub();
    QQuickWindow* main = harness->loadMain();
    ASSERT_NE(main, nullptr);

    // The command opens the tuner window asynchronously, so the test polls for a window of that
    // title instead of looking once.
    harness->app().runCommand("tuner");
    QQuickWindow* tuner = nullptr;
    ASSERT_TRUE(testing::waitUntil(
        [&] { return (tuner = testing::windowTitled("Instrument Tuner")) != nullptr; }));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(tuner));
    // The server's log goes with the failure, because a missing input device usually means Qt did
    // not reach this server.
    ASSERT_TRUE(audio && audio->hasInputDevice()) << server->log();
    EXPECT_EQ(audio->state(), AudioController::State::Capturing);
    // The tuner's "openTuner" reaches the note players first, as in the program.
    testing::spin(100ms);

    // Live output through the pulseaudio driver to this test's server, in 4 periods of 1024
    // frames, with the sound font looked up in the test resources.
    SoundEngineConfig engine;
    engine.output.live = true;
    engine.output.driver = "pulseaudio";
    engine.output.pulseServer = server->address();
    engine.output.periodSize = 1024;
    engine.output.periods = 4;
    engine.resources = testing::resourcesFolder();
    SoundFontSearch search;
    search.resources = engine.resources;
    const SoundFontLocation bank = locateSoundFont(search);
    // The lookup's problem text explains a missing sound font.
    ASSERT_TRUE(bank.file.has_value()) << bank.problem;
    engine.soundFont = bank.file;
    auto player = DovededAudioPlayer::create("Electric", NotePlayerContext{hub.settings(),
                                                                           hub.platform().clock(),
                                                                           hub.queueMain(),
                                                                           hub.queuePlayNotes(),
                                                                           &hub.notifications(),
                                                                           engine,
                                                                           {},
                                                                           {}});

    // A2, the fifth string of the guitar, played again while the tuner listens.
    const bool shown = testing::waitUntil(
        [&] {
            // The static stamp starts 10 s in the past, so the first poll plays at once. After
            // that the note is struck again every 2 s, so within the 20 s limit it sounds about
            // ten times.
            static auto last = std::chrono::steady_clock::now() - 10s;
            if (std::chrono::steady_clock::now() - last > 2s) {
                player->playSoundByNote(45);
                last = std::chrono::steady_clock::now();
            }
            return textOf(testing::findItem(tuner, "noteLabel")) == "A" &&
                   textOf(testing::findItem(tuner, "octaveLabel")) == "Octave 2" &&
                   textOf(testing::findItem(tuner, "stringLabel")) == "String 5";
        },
        20s);
    // On failure the note, octave and frequency labels are printed together with the server log.
    ASSERT_TRUE(shown) << textOf(testing::findItem(tuner, "noteLabel")) << " "
                       << textOf(testing::findItem(tuner, "octaveLabel")) << " "
                       << textOf(testing::findItem(tuner, "freqLabel")) << "\n"
                       << server->log();
    testing::screenshot(tuner, "tuner_window_live");
    // Shutdown runs in order: the tuner window closes and capture stops first. The player, which
    // was given the hub's queues and settings, goes before the harness. The controller goes last,
    // because the harness was handed a reference to it.
    player->stopAllNotes();

    tuner->close();
    EXPECT_TRUE(
        testing::waitUntil([&] { return audio->state() == AudioController::State::Stopped; }));
    player.reset();
    harness.reset();
    audio.reset();
    // Warnings are taken after every object is gone, so warnings raised during destruction count
    // too.
    const QStringList warnings = testing::takeQtWarnings();
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

}  // namespace
}  // namespace doveded
