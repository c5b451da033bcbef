/*
 * Tests for the tuner screen's parts: the needle-and-lights face, the figure plot of two
 * frequencies, the screen controller that runs capture, detection and display, and the
 * reference-pitch control. A manual clock and main queue let each test run posted work and timers
 * by hand, so any check after a post must come after a drain or advance. The controller gets its
 * audio from a buffer input that the tests fill, plug and unplug, and reads the reference pitch
 * through a lambda, so a test can change it mid-test. Notifications link the parts: the face's
 * clear also resets the plot, and the screen tells observers when it opens and closes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/key_value_store.h"
#include "platform/main_queue.h"
#include "platform/notification_center.h"
#include "platform/notification_names.h"
#include "platform/platform.h"
#include "platform/work_queue.h"
#include "screens/tuner/freq_view_controller.h"
#include "screens/tuner/frequency_plot.h"
#include "screens/tuner/instrument_tuner_view.h"
#include "screens/tuner/reference_frequency_control.h"
#include "store/settings.h"
#include "support/test_support.h"
#include "tuner/audio_controller.h"
#include "tuner/buffer_audio_input.h"
#include "tuner/tuner_test_signals.h"

namespace doveded {
namespace {

// Open-string notes as MIDI numbers, lowest first: 40 sounds at 82.4 Hz and is "String 6", and 64
// at 329.6 Hz is "String 1", as the label cases below expect.
TunerInstrument guitar() {
    return {"Electric Guitar", "electricGuitarIcon", {40, 45, 50, 55, 59, 64}};
}
TunerInstrument bass() {
    return {"Bass Guitar", "bassIcon", {28, 33, 38, 43}};
}
TunerInstrument ukulele() {
    // The first string, 67, is higher than the C string at 60, so the base note is taken from 60
    // an octave down, 48, as the low-bound test expects.
    return {"Ukulele", "ukuleleIcon", {67, 60, 64, 69}};
}

// ---- The face ----------------------------------------------------------------------------

struct FaceTest : ::testing::Test {
    NotificationCenter notifications{kAppIdentifier};
    double reference = 440.0;
    // The face reads the reference through this lambda each time, so changing `reference` later
    // changes its label.
    InstrumentTunerView face{notifications, [this] { return reference; }, guitar()};
};

// The needle turns 0.9 degrees per cent and stops at ±45 degrees: 10 cents gives 9, 70 is clamped
// to 45, and -99 gives -89.1, clamped to -45. Within ±3 cents both lights are green. Above that,
// the down light is red; below it, the up light is. At -100 cents, and for NaN, the needle and
// lights are hidden.
TEST_F(FaceTest, NeedleAndLightsFollowTheDeviation) {
    struct Case {
        float cents;
        bool needle;
        double angle;
        bool lights;
        std::string down, up;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<Case> cases = {
        {10.0f, true, 9.0, true, "downLedRed", "upLedOff"},
        {0.0f, true, 0.0, true, "downLedGreen", "upLedGreen"},
        {3.0f, true, 2.7, true, "downLedGreen", "upLedGreen"},
        {4.0f, true, 3.6, true, "downLedRed", "upLedOff"},
        {-3.0f, true, -2.7, true, "downLedGreen", "upLedGreen"},
        {-4.0f, true, -3.6, true, "downLedOff", "upLedRed"},
        {50.0f, true, 45.0, true, "downLedRed", "upLedOff"},
        {70.0f, true, 45.0, true, "downLedRed", "upLedOff"},
        {-99.0f, true, -45.0, true, "downLedOff", "upLedRed"},
        {-100.0f, false, 0, false, "", ""},
        {nan, false, 0, false, "", ""},
    };
    // All cases run on the same face in turn, so each one also checks the change from the case
    // before it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cents);
        face.setValue(c.cents);
        EXPECT_EQ(face.needleVisible(), c.needle);
        EXPECT_EQ(face.lightsVisible(), c.lights);
        // Angle and images are checked only when they are shown, because hidden values are not
        // specified.
        if (c.needle) {
            EXPECT_NEAR(face.needleAngle(), c.angle, 1e-5);
        }
        if (c.lights) {
            EXPECT_EQ(face.downImage(), c.down);
            EXPECT_EQ(face.upImage(), c.up);
        }
    }
}

// A fresh face rests: "TUNE", needle to the left, lights dark. A value equal to the one shown
// changes nothing, except right after a clear: an in-tune reading must light the lights.
TEST_F(FaceTest, RestsUntilTheFirstValueAndDrawsAnInTuneReadingAfterAClear) {
    EXPECT_EQ(face.noteLabel(), "TUNE");
    EXPECT_EQ(face.needleAngle(), -45.0);
    EXPECT_FALSE(face.lightsVisible());
    EXPECT_EQ(face.octaveLabel(), "");
    EXPECT_EQ(face.referenceLabel(), "440.0 Hz");
    EXPECT_EQ(face.instrumentIcon(), "electricGuitarIcon");

    int changes = 0;
    // The hook counts redraws, so a repeat of the value on screen must not add one.
    face.setChangedHook([&] { ++changes; });
    face.setValue(0.0f);
    EXPECT_EQ(face.needleAngle(), 0.0);
    EXPECT_TRUE(face.lightsVisible());
    EXPECT_EQ(face.upImage(), "upLedGreen");
    const int afterFirst = changes;
    face.setValue(0.0f);
    EXPECT_EQ(changes, afterFirst);

    int clears = 0;
    // This observer only checks that clear() posts kClearTuner exactly once. It is removed at the
    // end because it captures a local.
    notifications.addObserver(this, kClearTuner, [&](const Notification&) { ++clears; });
    face.clear();
    EXPECT_EQ(clears, 1);
    EXPECT_FALSE(face.lightsVisible());
    EXPECT_EQ(face.note(), "");
    EXPECT_EQ(face.octave(), std::nullopt);
    // The same 0.0 as before the clear, so the face must reset its memory of the last value on
    // clear, or the lights would stay off.
    face.setValue(0.0f);
    EXPECT_TRUE(face.lightsVisible());
    notifications.removeObserver(this);
}

TEST_F(FaceTest, LabelsShowNoteOctaveFrequencyAndOpenString) {
    face.setNote("A");
    EXPECT_EQ(face.noteLabel(), "A");
    face.setOctave(4);
    EXPECT_EQ(face.octaveLabel(), "Octave 4");
    face.setOctave(0);  // B0, the low string of a five-string bass, is in octave 0
    EXPECT_EQ(face.octaveLabel(), "Octave 0");
    face.setOctave(std::nullopt);
    EXPECT_EQ(face.octaveLabel(), "");

    struct Case {
        float hz;
        std::string freq, string;
    };
    // 196.5 Hz is about 4 cents sharp of the G string at 196.0 and still names it. 87.31 (F2) lies
    // between the E and A strings, and 440 is no open string of a guitar, so both get no string
    // label.
    for (const Case& c :
         {Case{82.4f, "82.4 Hz", "String 6"}, Case{329.63f, "329.6 Hz", "String 1"},
          Case{196.5f, "196.5 Hz", "String 3"}, Case{87.31f, "87.3 Hz", ""},  // F2: between strings
          Case{440.0f, "440.0 Hz", ""}}) {
        face.setFrequency(c.hz);
        EXPECT_EQ(face.freqLabel(), c.freq);
        EXPECT_EQ(face.stringLabel(), c.string) << c.hz;
    }
    face.setInstrument(bass());
    // 41.2 Hz is E1, note 28, the lowest of the bass's four strings.
    face.setFrequency(41.2f);
    EXPECT_EQ(face.stringLabel(), "String 4");
    EXPECT_EQ(face.instrumentIcon(), "bassIcon");
}

// ---- The figure plot ---------------------------------------------------------------------

struct PlotTest : ::testing::Test {
    ManualClock clock;
    ManualMainQueue mainQueue{clock};
    NotificationCenter notifications{kAppIdentifier};
};

TEST_F(PlotTest, SampleArraysFollowTheTwoFrequencies) {
    // A plot 120 wide and 80 high yields 80 samples over one turn, so the step is 2π/80 ≈ 0.0785.
    FrequencyPlot plot(notifications, mainQueue, 120.0, 80.0);
    const std::size_t n = 80;
    ASSERT_EQ(plot.numberOfSamples(), n);
    const double inc = 2.0 * std::numbers::pi / n;
    EXPECT_NEAR(plot.increment(), inc, 1e-6);
    for (std::size_t k : {0u, 1u, 33u, 79u}) {
        EXPECT_NEAR(plot.referenceSamples()[k], k * inc, 1e-4);
        // The X reference is the plain reference moved on by a quarter turn.
        EXPECT_NEAR(plot.referenceSamplesX()[k], std::numbers::pi / 2 + k * inc, 1e-4);
        EXPECT_NEAR(plot.sinedReferenceSamplesX()[k], std::sin(k * inc), 1e-4);
    }
    EXPECT_FALSE(plot.plotIsValid());

    int redraws = 0;
    plot.setRedrawHook([&] { ++redraws; });
    const float a = 440.0f, b = 452.0f;
    // The Y curve runs at 2·a/b times the reference rate (about 1.947 for 440 and 452), and the X
    // curve always at twice it, so equal frequencies give matching rates a quarter turn apart.
    plot.updateFrequencies(a, b);
    EXPECT_TRUE(plot.plotIsValid());
    for (std::size_t k = 0; k < n; ++k) {
        EXPECT_NEAR(plot.results()[k], std::sin(k * inc * 2.0 * a / b), 2e-4) << k;
        EXPECT_NEAR(plot.resultsX()[k], std::cos(k * 2.0 * inc), 2e-4) << k;
    }
    EXPECT_EQ(redraws, 0);  // the redraw goes through the main queue
    // Only running the main queue delivers the posted redraw.
    mainQueue.drain();
    EXPECT_EQ(redraws, 1);
}

// In tune the green curve is a circle; detuned it is not.
TEST_F(PlotTest, InTuneFigureIsACircleAndClearTunerDrawsIt) {
    // Square 100 by 100, so the radii below are measured from the centre at (50, 50).
    FrequencyPlot plot(notifications, mainQueue, 100.0, 100.0);
    auto radii = [&] {
        std::vector<double> r;
        for (const auto& p : plot.greenCurve()) r.push_back(std::hypot(p.x - 50.0, p.y - 50.0));
        return r;
    };
    // 110 against 117 Hz is far enough out of tune for the radii to spread by more than 5.
    plot.updateFrequencies(110.0f, 117.0f);
    const auto detuned = radii();
    ASSERT_FALSE(detuned.empty());
    EXPECT_GT(*std::max_element(detuned.begin(), detuned.end()) -
                  *std::min_element(detuned.begin(), detuned.end()),
              5.0);

    // The plot listens for kClearTuner on the same center, so this post alone redraws it as the
    // in-tune figure: radius 40, a 100-point red curve and a 4-point cross.
    notifications.post(kClearTuner);  // the face's clear
    for (double r : radii()) EXPECT_NEAR(r, 40.0, 0.05);
    EXPECT_EQ(plot.redCurve().size(), 100u);
    EXPECT_EQ(plot.cross().size(), 4u);

    // A tap switches the figure off: it stays empty and ignores new frequencies.
    plot.tapped();
    EXPECT_TRUE(plot.greenCurve().empty());
    const auto before = plot.results();
    plot.updateFrequencies(100.0f, 130.0f);
    EXPECT_EQ(plot.results(), before);
    plot.tapped();
    EXPECT_FALSE(plot.greenCurve().empty());
}

// ---- The screen ---------------------------------------------------------------------------

class TunerScreenTest : public ::testing::Test {
  protected:
    // The controller takes ownership of the input; `device` stays usable only while `audio` lives,
    // and the members are declared so that `audio` is destroyed first.
    TunerScreenTest() {
        auto input = std::make_unique<BufferAudioInput>();
        device = input.get();
        audio = std::make_unique<AudioController>(std::move(input), mainQueue);
    }

    // The reference lambda reads the fixture's float on each call, so a test can set `reference`
    // after the screen is made.
    std::unique_ptr<FreqViewController> makeScreen(TunerInstrument instrument = guitar()) {
        return std::make_unique<FreqViewController>(
            FreqViewController::Services{*audio, mainQueue, analysisQueue, notifications,
                                         [this] { return reference; }},
            std::move(instrument));
    }

    // One detector result, delivered as the detector does (on the main queue), then shown.
    void report(FreqViewController& screen, float hz) {
        // The screen is captured by reference, which holds because the drain runs the post before
        // this function returns.
        mainQueue.post([&screen, hz] { screen.updatedPitch(hz); });
        mainQueue.drain();
    }

    ManualClock clock;
    ManualMainQueue mainQueue{clock};
    InlineWorkQueue analysisQueue{"HighPrioritySerialQueue", &mainQueue};
    NotificationCenter notifications{kAppIdentifier};
    float reference = 440.0f;
    BufferAudioInput* device = nullptr;
    std::unique_ptr<AudioController> audio;
};

// The low bound comes from the note two semitones under the lowest string. Guitar (40) gives
// 44100/1024 ≈ 43.1 Hz with a 4096-sample window. Bass (28) and five-string bass (23) give
// 44100/2048 ≈ 21.5 Hz with 8192. Ukulele (48) gives 44100/512 ≈ 86.1 Hz with 4096.
TEST_F(TunerScreenTest, LowBoundComesFromTheLowestString) {
    auto screen = makeScreen();
    struct Case {
        TunerInstrument instrument;
        int baseNote;
        float lowBound;
        int window;
    };
    const std::vector<Case> cases = {
        {guitar(), 40, 44100.0f / 1024, 4096},
        {bass(), 28, 44100.0f / 2048, 8192},
        {{"5-String Bass", "", {23, 28, 33, 38, 43}}, 23, 44100.0f / 2048, 8192},
        // The ukulele's re-entrant G string: its lowest note counts an octave lower.
        {ukulele(), 48, 44100.0f / 512, 4096},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.instrument.name);
        EXPECT_EQ(c.instrument.baseNote(), c.baseNote);
        EXPECT_FLOAT_EQ(screen->getLowBoundFrequencyForBaseNote(c.baseNote - 2), c.lowBound);
        // Each showing builds a new detector for the current instrument, and each hiding drops it.
        screen->setInstrument(c.instrument);
        screen->viewWillAppear();
        ASSERT_NE(screen->pitchDetector(), nullptr);
        EXPECT_FLOAT_EQ(screen->pitchDetector()->lowBoundFrequency(), c.lowBound);
        EXPECT_EQ(screen->pitchDetector()->hiBoundFrequency(), 4500.0f);
        EXPECT_EQ(screen->pitchDetector()->bufferSize(), c.window);
        screen->viewWillDisappear();
    }
    // An instrument without strings listens over a guitar's range rather than failing.
    testing::LogCapture log;
    screen->setInstrument({"Nothing", "", {}});
    screen->viewWillAppear();
    ASSERT_NE(screen->pitchDetector(), nullptr);
    EXPECT_FLOAT_EQ(screen->pitchDetector()->lowBoundFrequency(), 44100.0f / 1024);
    EXPECT_TRUE(log.contains("no usable lowest string"));
}

TEST_F(TunerScreenTest, ShowingStartsCaptureAndGoingAwayStopsIt) {
    std::vector<std::string> posted;
    for (const char* name : {kOpenTuner, kCloseTuner, kClearTuner})
        notifications.addObserver(this, name,
                                  [&posted](const Notification& n) { posted.push_back(n.name); });
    auto screen = makeScreen();
    // Capture stops and the log is emptied, so what follows records only viewWillAppear's own
    // effects.
    audio->stopAudioCapture();
    posted.clear();

    screen->viewWillAppear();
    EXPECT_TRUE(posted.empty());  // posted asynchronously
    mainQueue.drain();
    // Observers get the name with the center's prefix, so it is compared with fullName.
    EXPECT_EQ(posted, std::vector<std::string>{notifications.fullName(kOpenTuner)});
    EXPECT_TRUE(device->isCapturing());
    EXPECT_EQ(audio->delegate(), screen.get());
    EXPECT_EQ(screen->pitchDetector()->delegate(), screen.get());
    EXPECT_TRUE(screen->frequencyPlot().plotIsValid());
    EXPECT_EQ(screen->inputStatusText(), "");

    screen->viewWillDisappear();
    mainQueue.drain();
    EXPECT_EQ(posted.back(), notifications.fullName(kCloseTuner));
    EXPECT_FALSE(device->isCapturing());
    EXPECT_EQ(audio->delegate(), nullptr);
    EXPECT_EQ(screen->pitchDetector(), nullptr);
    // After hiding, the screen is closing and has let go of the audio delegate and the detector.
    EXPECT_TRUE(screen->closing());

    // Hidden and shown again before the main queue ran: the tuner never went away, so the
    // popover showing it must not be told to close.
    posted.clear();
    screen->viewWillDisappear();
    screen->viewWillAppear();
    mainQueue.drain();
    EXPECT_EQ(posted, std::vector<std::string>{notifications.fullName(kOpenTuner)});
    EXPECT_TRUE(device->isCapturing());

    // A tuner destroyed before its notice was delivered has gone away all the same.
    {
        auto second = makeScreen();
        second->viewWillAppear();
        mainQueue.drain();
        posted.clear();
        // `second` is destroyed when this block ends, before the drain at the next step runs its
        // close notice.
        second->viewWillDisappear();
    }
    mainQueue.drain();
    EXPECT_EQ(posted, std::vector<std::string>{notifications.fullName(kCloseTuner)});

    // Going to the background stops capture until the screen is shown again.
    screen->viewWillAppear();
    // The background notice is handled at once, with no drain, and drops the detector as well as
    // capture.
    notifications.post(kNotifyEnterBackground);
    EXPECT_FALSE(device->isCapturing());
    EXPECT_EQ(screen->pitchDetector(), nullptr);
    // The observer captures `posted` by reference and must not outlive it.
    notifications.removeObserver(this);
}

// The result path: median of the last five, nearest note, octave in scientific pitch notation,
// cents and string, all shown through the main queue.
TEST_F(TunerScreenTest, ShowsTheNearestNoteOfTheMedianWithOctaveCentsAndString) {
    auto screen = makeScreen();
    screen->viewWillAppear();
    std::vector<TunerReading> readings;
    screen->setReadingHook([&](const TunerReading& r) { readings.push_back(r); });

    // At reference 440, 440 Hz is A4 exactly: needle at 0 and both lights green, with no string,
    // since the guitar's A string is A2 at 110 Hz.
    report(*screen, 440.0f);
    InstrumentTunerView& face = screen->meter();
    EXPECT_EQ(face.noteLabel(), "A");
    EXPECT_EQ(face.octaveLabel(), "Octave 4");
    EXPECT_EQ(face.freqLabel(), "440.0 Hz");
    EXPECT_EQ(face.value(), 0.0f);
    EXPECT_EQ(face.needleAngle(), 0.0);
    EXPECT_TRUE(face.lightsVisible());
    EXPECT_EQ(face.upImage(), "upLedGreen");
    EXPECT_EQ(face.downImage(), "downLedGreen");
    EXPECT_EQ(face.stringLabel(), "");

    // The median steadies the reading: one stray result does not move it.
    for (float f : {441.0f, 600.0f, 442.0f, 443.0f}) report(*screen, f);
    // History 440, 441, 600, 442, 443 sorts to 440, 441, 442, 443, 600, so the median is 442 and
    // the 600 outlier has no effect. The frequency shown is still the latest, 443.
    ASSERT_EQ(readings.size(), 5u);
    EXPECT_FLOAT_EQ(readings.back().median, 442.0f);
    EXPECT_EQ(readings.back().frequency, 443.0f);
    EXPECT_EQ(readings.back().note, "A");
    EXPECT_EQ(readings.back().cents, 7);  // 1200·log2(442/440) = 7.85, truncated

    screen->clearHistory();
    struct Case {
        float hz;
        std::string note;
        int octave;
        int cents;
        std::optional<int> string;
    };
    // 246 Hz against B3 at 246.94 Hz is -6.6 cents, cut to -6, on string 2 (note 59). 30.87 Hz is
    // B0. C4 and C♯4 are not open strings.
    for (const Case& c :
         {Case{82.41f, "E", 2, 0, 6}, Case{110.0f, "A", 2, 0, 5}, Case{329.63f, "E", 4, 0, 1},
          Case{261.63f, "C", 4, 0, std::nullopt}, Case{246.0f, "B", 3, -6, 2},
          Case{277.18f, "C♯/D♭", 4, 0, std::nullopt}, Case{30.87f, "B", 0, 0, std::nullopt}}) {
        SCOPED_TRACE(c.hz);
        screen->clearHistory();  // a fresh median, so the reading is this frequency
        report(*screen, c.hz);
        const TunerReading& r = readings.back();
        EXPECT_EQ(r.note, c.note);
        EXPECT_EQ(r.octave, c.octave);
        EXPECT_EQ(r.cents, c.cents);
        EXPECT_EQ(r.string, c.string);
        EXPECT_EQ(face.noteLabel(), c.note);
        EXPECT_EQ(face.octaveLabel(), "Octave " + std::to_string(c.octave));
        EXPECT_EQ(face.stringLabel(), c.string ? "String " + std::to_string(*c.string) : "");
    }
}

TEST_F(TunerScreenTest, ReferencePitchMovesTheNotesAndADamagedOneReadsAs440) {
    // With A at 442, a played 440 is -7 cents flat, so the up light shows red and the down light
    // stays off.
    reference = 442.0f;
    auto screen = makeScreen();
    screen->viewWillAppear();
    report(*screen, 440.0f);
    const auto& r = *screen->lastReading();
    EXPECT_EQ(r.note, "A");
    EXPECT_EQ(r.cents, -7);  // 1200·log2(440/442) = -7.85, truncated
    EXPECT_EQ(screen->meter().upImage(), "upLedRed");
    EXPECT_EQ(screen->meter().downImage(), "downLedOff");
    EXPECT_EQ(screen->meter().referenceLabel(), "442.0 Hz");

    testing::LogCapture log;
    // Values just outside 410 to 470 Hz, a negative value, NaN and infinity all read as 440, and
    // each is logged.
    for (float damaged : {1000.0f, 409.5f, 470.5f, -440.0f, std::numeric_limits<float>::quiet_NaN(),
                          std::numeric_limits<float>::infinity()}) {
        reference = damaged;
        EXPECT_EQ(screen->referenceFrequency(), 440.0f) << damaged;
    }
    EXPECT_TRUE(log.contains("outside 410 to 470 Hz"));
    // A damaged reference is also read as 440 for readings and the label: 440 Hz then shows 0
    // cents and "440.0 Hz".
    reference = 1000.0f;
    screen->clearHistory();
    report(*screen, 440.0f);
    EXPECT_EQ(screen->lastReading()->cents, 0);
    EXPECT_EQ(screen->meter().referenceLabel(), "440.0 Hz");
    // Both ends of the range are accepted as they are.
    for (float edge : {410.0f, 470.0f}) {
        reference = edge;
        EXPECT_EQ(screen->referenceFrequency(), edge);
    }
}

// The first result is at t=0 and the second at t=0.6. The check after 0.99 more seconds is at
// t=1.59, past the first result's one-second mark, so G still showing proves the timer restarted.
// At 1.01 s after the second result the face clears.
TEST_F(TunerScreenTest, ClearsOneSecondAfterTheLastResult) {
    auto screen = makeScreen();
    screen->viewWillAppear();
    report(*screen, 196.0f);
    clock.advance(0.6);
    report(*screen, 196.0f);  // restarts the second
    mainQueue.advance(0.99);
    EXPECT_EQ(screen->meter().noteLabel(), "G");
    mainQueue.advance(0.02);
    EXPECT_EQ(screen->meter().noteLabel(), "");
    EXPECT_EQ(screen->meter().octaveLabel(), "");
    EXPECT_EQ(screen->meter().needleAngle(), 0.0);
    // Idle, the face is neutral: no green "in tune" lights.
    EXPECT_FALSE(screen->meter().lightsVisible());
    EXPECT_EQ(screen->meter().upImage(), "upLedOff");
    EXPECT_EQ(screen->meter().downImage(), "downLedOff");
    EXPECT_FALSE(screen->lastReading().has_value());
    // The median was forgotten too: the next reading is not pulled towards G; an in-tune
    // reading after the rest lights both lights again.
    report(*screen, 110.0f);
    // Exactly 110, not a median mixed with the earlier 196 readings.
    EXPECT_EQ(screen->lastReading()->median, 110.0f);
    EXPECT_TRUE(screen->meter().lightsVisible());
    EXPECT_EQ(screen->meter().upImage(), "upLedGreen");
}

TEST_F(TunerScreenTest, ResultsAfterClosingAreDropped) {
    auto screen = makeScreen();
    screen->viewWillAppear();
    // This result is already queued when the screen goes, and it is delivered only at the drain
    // after viewWillDisappear.
    mainQueue.post([&] { screen->updatedPitch(440.0f); });  // on its way when the screen goes
    screen->viewWillDisappear();
    mainQueue.drain();
    // A call made straight on the closed screen is dropped as well.
    screen->updatedPitch(330.0f);
    mainQueue.drain();
    EXPECT_FALSE(screen->lastReading().has_value());
    EXPECT_EQ(screen->meter().noteLabel(), "");
}

// Captured blocks go through the detector to the face.
TEST_F(TunerScreenTest, CapturedToneReachesTheFace) {
    auto screen = makeScreen();
    screen->viewWillAppear();
    device->appendSamples(testing::sine(110.0, 12000, 44100 / 2));
    while (device->deliverBlock() > 0) mainQueue.drain();
    ASSERT_TRUE(screen->lastReading().has_value());
    EXPECT_EQ(screen->meter().noteLabel(), "A");
    EXPECT_EQ(screen->meter().octaveLabel(), "Octave 2");
    EXPECT_EQ(screen->meter().stringLabel(), "String 5");
    EXPECT_NEAR(testing::cents(screen->lastReading()->frequency, 110.0), 0.0, 0.5);
}

// Without an input device the tuner says so, and everything else carries on.
TEST_F(TunerScreenTest, NoInputDeviceIsSaidPlainly) {
    // Unplugged before the screen exists, so the first viewWillAppear finds no device.
    device->unplug();
    auto screen = makeScreen();
    screen->viewWillAppear();
    EXPECT_EQ(audio->state(), AudioController::State::NoInputDevice);
    EXPECT_EQ(screen->inputStatusText(), "No audio input device: the tuner cannot listen.");
    report(*screen, 440.0f);  // the screen still works
    EXPECT_EQ(screen->meter().noteLabel(), "A");
    screen->viewWillDisappear();

    // Plugging in and showing again restarts capture and clears the message.
    device->plugIn();
    screen->viewWillAppear();
    EXPECT_EQ(screen->inputStatusText(), "");
    EXPECT_TRUE(device->isCapturing());

    // Unplugged while listening: capture stops, and the tuner says why.
    device->unplug();
    // The unplug is reported through the main queue, so the status changes only after the drain.
    mainQueue.drain();
    EXPECT_FALSE(device->isCapturing());
    EXPECT_EQ(screen->inputStatusText(), "The audio input went away: the tuner stopped listening.");
}

// ---- The reference-pitch control ------------------------------------------------------------

struct ReferenceControlTest : ::testing::Test {
    ManualClock clock;
    ManualMainQueue mainQueue{clock};
    InMemoryKeyValueStore store;
    // Settings read and write through the in-memory store, so the test can look at the raw key
    // afterwards.
    Settings settings{&store};
};

TEST_F(ReferenceControlTest, StepsWrapAroundTheRangeAndResetGoesTo440) {
    // The range 410 to 470 Hz wraps in steps of 0.5: up from 470 gives 410, down from 410 gives
    // 470, and down from 470 gives 469.5.
    ReferenceFrequencyControl control(mainQueue, 470.0f);
    EXPECT_EQ(control.text(), "470.0");
    control.incrementFreq();
    EXPECT_EQ(control.value(), 410.0f);
    control.decrementFreq();
    EXPECT_EQ(control.value(), 470.0f);
    control.decrementFreq();
    EXPECT_EQ(control.text(), "469.5");
    control.resetRefFrequency();
    EXPECT_EQ(control.value(), 440.0f);
    EXPECT_EQ(std::string(ReferenceFrequencyControl::kHeading), "REFERENCE FREQUENCY (Hz)");
}

TEST_F(ReferenceControlTest, LongPressRepeatsEveryTenthOfASecondUntilReleased) {
    ReferenceFrequencyControl control(mainQueue, 440.0f);
    // Holding for 0.35 s gives three steps, 440 to 441.5. After release no more steps come.
    // Holding minus for 0.25 s gives two steps, 441.5 to 440.5.
    control.longPressPlus(ReferenceFrequencyControl::Press::Began);
    mainQueue.advance(0.35);
    EXPECT_EQ(control.value(), 441.5f);
    control.longPressPlus(ReferenceFrequencyControl::Press::Ended);
    mainQueue.advance(1.0);
    EXPECT_EQ(control.value(), 441.5f);
    control.longPressMinus(ReferenceFrequencyControl::Press::Began);
    mainQueue.advance(0.25);
    control.longPressMinus(ReferenceFrequencyControl::Press::Ended);
    EXPECT_EQ(control.value(), 440.5f);
}

TEST_F(ReferenceControlTest, ConfirmStoresOnlyAChangeAndMendsADamagedValue) {
    std::vector<float> told;
    // An unchanged value returns false and does not call back.
    ReferenceFrequencyControl same(mainQueue, settings.referenceFrequency());
    EXPECT_FALSE(same.confirm(settings, [&](float f) { told.push_back(f); }));
    EXPECT_TRUE(told.empty());

    ReferenceFrequencyControl changed(mainQueue, settings.referenceFrequency());
    changed.incrementFreq();
    EXPECT_TRUE(changed.confirm(settings, [&](float f) { told.push_back(f); }));
    EXPECT_EQ(told, std::vector<float>{440.5f});
    EXPECT_EQ(settings.referenceFrequency(), 440.5f);
    // The setting is stored as a real number under "referenceFrequency".
    EXPECT_EQ(store.real("referenceFrequency"), 440.5);

    // A damaged settings file: the dialog opens on 440, and confirming stores a sound value.
    testing::LogCapture log;
    // The setter takes 9000 as it is; the control opens on 440 instead. Confirm returns true
    // because 440 differs from the stored 9000, and writes 440 back.
    settings.setReferenceFrequency(9000.0f);
    ReferenceFrequencyControl damaged(mainQueue, settings.referenceFrequency());
    EXPECT_EQ(damaged.value(), 440.0f);
    EXPECT_TRUE(damaged.confirm(settings));
    EXPECT_EQ(settings.referenceFrequency(), 440.0f);
}

}  // namespace
}  // namespace doveded
