// The whole tuner over recorded signals: capture blocks, detector, median, note, string.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "screens/tuner/offline_tuner.h"
#include "theory/frequency_tools.h"
#include "tuner/tuner_instrument.h"
#include "tuner/tuner_test_signals.h"

namespace doveded {
namespace {

using testing::cents;

struct Instrument {
    TunerInstrument tuner;
    int highestFret;
};

const std::vector<Instrument>& instruments() {
    static const std::vector<Instrument> all = {
        {{"Bass Guitar", "bassIcon", {28, 33, 38, 43}}, 12},
        {{"Electric Guitar", "electricGuitarIcon", {40, 45, 50, 55, 59, 64}}, 15},
        {{"Ukulele", "ukuleleIcon", {67, 60, 64, 69}}, 12},
    };
    return all;
}

// The notes a test plays on an instrument: every open string, and a few fretted notes up to the
// highest fret of the highest string.
std::vector<int> notesOf(const Instrument& instrument) {
    std::vector<int> notes = instrument.tuner.openStringNotes;
    const int top = *std::max_element(notes.begin(), notes.end());
    const int low = *std::min_element(notes.begin(), notes.end());
    for (int n : {low + 1, low + 7, top + 3, top + 8, top + instrument.highestFret})
        notes.push_back(n);
    return notes;
}

double hz(int note) {
    return FrequencyTools::frequencyForMidiNote(note, 440.0);
}

constexpr std::size_t kHalfSecond = 22050;

struct Signal {
    std::string name;
    std::function<std::vector<std::int16_t>(double hz)> make;
    double maxCents;  // how close every raw reading must be
    // Readings at the start that may be off: the first window of a plucked string holds its
    // attack (the bare pluck, not yet a steady vibration); the median of five outvotes it.
    std::size_t attackReadings;
};

// Tones rich in harmonics and plucked strings read as the right note, octave and open string;
// the periods at two and three times the true one (an octave, and an octave and a fifth, low)
// are never reported.
TEST(TunerPipelineTest, TonesOfBassGuitarAndUkuleleReadAsTheirNoteAndString) {
    const std::vector<Signal> signals = {
        {"pure", [](double f) { return testing::sine(f, 16000, kHalfSecond, 0.4); }, 0.5, 0},
        {"sawtooth", [](double f) { return testing::sawtooth(f, 16000, kHalfSecond); }, 5.0, 0},
        {"Karplus-Strong", [](double f) { return testing::karplusStrong(f, 16000, kHalfSecond); },
         5.0, 2},
    };
    for (const Instrument& instrument : instruments()) {
        OfflineTunerOptions options;
        options.instrument = instrument.tuner;
        for (int note : notesOf(instrument)) {
            const double f = hz(note);
            const int string = instrument.tuner.openStringNumberForMIDINote(note);
            for (const Signal& signal : signals) {
                SCOPED_TRACE(instrument.tuner.name + ", note " + std::to_string(note) + " (" +
                             std::to_string(f) + " Hz), " + signal.name);
                const auto readings = tuneSamples(signal.make(f), options);
                // About one reading per block once the first window is full.
                ASSERT_GE(readings.size(), 12u);
                for (std::size_t i = signal.attackReadings; i < readings.size(); ++i) {
                    const TimedTunerReading& t = readings[i];
                    const TunerReading& r = t.reading;
                    EXPECT_EQ(r.midiNote, note) << "at " << t.time << " s: " << r.frequency;
                    EXPECT_EQ(r.octave, note / 12 - 1);
                    EXPECT_EQ(r.string, string > 0 ? std::optional<int>(string) : std::nullopt);
                    EXPECT_LT(std::abs(cents(r.frequency, f)), signal.maxCents) << r.frequency;
                    EXPECT_GT(std::abs(cents(r.frequency, f / 2)), 100.0);
                    EXPECT_GT(std::abs(cents(r.frequency, f / 3)), 100.0);
                }
            }
        }
    }
}

// A pure tone a little sharp or flat reads its cents, truncated toward zero as the face shows
// them, with the reading itself within half a cent.
TEST(TunerPipelineTest, DetunedPureTonesReadTheirCents) {
    OfflineTunerOptions options;
    options.instrument = instruments()[1].tuner;
    for (double detune : {-41.3, -17.6, -3.4, 2.6, 12.2, 33.8, 48.7}) {
        for (int note : {40, 57, 64, 76}) {
            const double f = hz(note) * std::exp2(detune / 1200.0);
            const auto readings = tuneSamples(testing::sine(f, 12000, kHalfSecond), options);
            ASSERT_FALSE(readings.empty()) << f;
            const TunerReading& r = readings.back().reading;
            EXPECT_EQ(r.midiNote, note) << f;
            EXPECT_NEAR(r.cents, std::trunc(detune), 1.0) << f;
            EXPECT_NEAR(cents(r.median, f), 0.0, 0.5) << f;
        }
    }
}

TEST(TunerPipelineTest, SilenceAndNoiseReadNothing) {
    for (const Instrument& instrument : instruments()) {
        OfflineTunerOptions options;
        options.instrument = instrument.tuner;
        SCOPED_TRACE(instrument.tuner.name);
        EXPECT_TRUE(tuneSamples(std::vector<std::int16_t>(44100, 0), options).empty());
        for (unsigned seed : {1u, 2u}) {
            for (double amplitude : {100.0, 8000.0, 30000.0}) {
                EXPECT_TRUE(
                    tuneSamples(testing::whiteNoise(amplitude, 44100, seed), options).empty())
                    << "seed " << seed << ", amplitude " << amplitude;
            }
        }
    }
}

// The display clears one second after the sound stops; the readings carry their time.
TEST(TunerPipelineTest, ReadingsStopWithTheSoundAndCarryTheirTime) {
    OfflineTunerOptions options;
    options.instrument = instruments()[1].tuner;
    auto samples = testing::sine(110.0, 12000, 44100);
    samples.resize(3 * 44100, 0);  // two seconds of silence after one of tone
    const auto readings = tuneSamples(samples, options);
    ASSERT_FALSE(readings.empty());
    // The first window (4096 samples) is full in the fourth block of 1024.
    EXPECT_NEAR(readings.front().time, 4096.0 / 44100.0, 1e-9);
    // Windows that still hold some of the tone read it; none after that.
    EXPECT_LE(readings.back().time, 1.0 + (4096.0 + 1024.0) / 44100.0);
    for (std::size_t i = 1; i < readings.size(); ++i)
        EXPECT_GT(readings[i].time, readings[i - 1].time);
}

// A capture block longer than the detector's whole sample store keeps its newest samples.
TEST(TunerPipelineTest, BlocksLargerThanTheStoreAreTakenByTheirNewestSamples) {
    OfflineTunerOptions options;
    options.instrument = instruments()[1].tuner;
    options.blockFrames = 20000;  // the store holds 3 × 4096
    auto samples = testing::sine(220.0, 12000, 20000);
    const auto tail = testing::sine(329.63, 12000, 20000);
    samples.insert(samples.end(), tail.begin(), tail.end());
    const auto readings = tuneSamples(samples, options);
    ASSERT_EQ(readings.size(), 2u);
    EXPECT_NEAR(cents(readings[0].reading.frequency, 220.0), 0.0, 0.5);
    EXPECT_NEAR(cents(readings[1].reading.frequency, 329.63), 0.0, 0.5);
}

}  // namespace
}  // namespace doveded
