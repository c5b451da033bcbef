#include "tuner/pitch_detector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <mutex>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/main_queue.h"
#include "platform/work_queue.h"
#include "theory/frequency_tools.h"
#include "tuner/pitch_analyzer.h"
#include "tuner/tuner_catalogue.h"
#include "tuner/tuner_instrument.h"
#include "tuner_test_signals.h"

namespace doveded {
namespace {

using testing::cents;

constexpr float kSr = 44100.0f;
constexpr float kGuitarLow = 44100.0f / 1024.0f;  // the bound for a lowest string of E2
constexpr float kBassLow = 44100.0f / 2048.0f;    // for a lowest string of E1
constexpr float kHigh = 4500.0f;

TEST(PitchAnalyzerTest, WindowAndLagBandFollowTheBounds) {
    struct Case {
        float lo;
        int bufferSize, minIndex, maxIndex, firstLag, lastLag;
    };
    for (const Case& c :
         {Case{kGuitarLow, 4096, 8, 1025, 7, 1026}, Case{kBassLow, 8192, 8, 2049, 7, 2050},
          Case{200.0f, 4096, 8, 221, 7, 222}}) {
        SCOPED_TRACE(c.lo);
        const PitchAnalyzer analyzer(kSr, c.lo, kHigh);
        EXPECT_EQ(analyzer.bufferSize(), c.bufferSize);
        EXPECT_EQ(analyzer.minimumPositionIndex(), c.minIndex);
        EXPECT_EQ(analyzer.maximumPositionIndex(), c.maxIndex);
        EXPECT_EQ(analyzer.firstLag(), c.firstLag);
        EXPECT_EQ(analyzer.lastLag(), c.lastLag);
    }
    EXPECT_THROW(PitchAnalyzer(kSr, 0.0f, kHigh), std::invalid_argument);
    EXPECT_THROW(PitchAnalyzer(kSr, 500.0f, 400.0f), std::invalid_argument);
    EXPECT_THROW(PitchAnalyzer(0.0f, 40.0f, kHigh), std::invalid_argument);
    EXPECT_THROW(PitchAnalyzer(kSr, 0.001f, kHigh), std::invalid_argument);
}

// Pure tones over the whole range, at several starting phases, read within half a cent.
TEST(PitchAnalyzerTest, PureTonesReadWithinHalfACent) {
    struct Case {
        double hz;
        float lo;
        double amplitude;
    };
    const std::vector<Case> cases = {
        {21.8, kBassLow, 20000},     {41.2, kBassLow, 20000},     {43.3, kGuitarLow, 20000},
        {55.0, kGuitarLow, 20000},   {82.41, kGuitarLow, 20000},  {82.41, kGuitarLow, 300},
        {110.0, kGuitarLow, 20000},  {146.83, kGuitarLow, 20000}, {196.0, kGuitarLow, 20000},
        {246.94, kGuitarLow, 20000}, {329.63, kGuitarLow, 20000}, {440.0, kGuitarLow, 20000},
        {880.0, kGuitarLow, 20000},  {1760.0, kGuitarLow, 20000}, {3520.0, kGuitarLow, 20000},
        {4000.0, kGuitarLow, 20000}, {4490.0, kGuitarLow, 20000}, {4490.0, kBassLow, 20000},
    };
    for (const Case& c : cases) {
        PitchAnalyzer analyzer(kSr, c.lo, kHigh);
        for (int k = 0; k < 4; ++k) {
            const double phase = k * std::numbers::pi / 4 + 0.3;
            const auto samples = testing::sine(
                c.hz, c.amplitude, static_cast<std::size_t>(analyzer.bufferSize()), phase);
            const std::optional<float> f = analyzer.analyse(samples);
            ASSERT_TRUE(f.has_value()) << c.hz << " Hz, phase " << phase;
            EXPECT_NEAR(cents(*f, c.hz), 0.0, 0.5) << c.hz << " Hz, amplitude " << c.amplitude
                                                   << ", phase " << phase << ": read " << *f;
        }
    }
}

// The measure must not slope with the lag: a tone of exactly 100 samples' period reaches the
// same top at one, two and three periods (a product-of-energies normalisation falls away with
// the lag, which pulls every peak towards shorter lags and reads low notes sharp).
TEST(PitchAnalyzerTest, CorrelationOfAPeriodicWindowIsFlatAcrossPeriods) {
    PitchAnalyzer analyzer(kSr, kGuitarLow, kHigh);
    const auto samples = testing::sine(441.0, 20000, 4096, 0.4);
    const std::span<const double> r = analyzer.correlate(samples);
    for (std::size_t lag : {100u, 200u, 300u, 900u}) EXPECT_NEAR(r[lag], 1.0, 2e-4) << lag;
    EXPECT_NEAR(r[150], -1.0, 2e-4);
    EXPECT_EQ(r[analyzer.firstLag() - 1], 0.0);
    EXPECT_EQ(r[analyzer.lastLag() + 1], 0.0);
}

// Through the spectrum or one inner product per lag, the correlation is the same to the last
// bit: the exact whole-number sums, normalised. Full-scale windows are the hardest case for
// the spectrum's rounding; a window whose energy is past its exact range takes the inner
// products.
TEST(PitchAnalyzerTest, CorrelationEqualsTheExactSumsWhicheverWayItIsTaken) {
    auto exact = [](const std::vector<std::int16_t>& x, int lag) {
        long long m = 0, e = 0;
        const std::size_t w = x.size();
        const auto tau = static_cast<std::size_t>(lag);
        for (std::size_t j = 0; j + tau < w; ++j) {
            m += static_cast<long long>(x[j]) * x[j + tau];
            e += static_cast<long long>(x[j]) * x[j] +
                 static_cast<long long>(x[j + tau]) * x[j + tau];
        }
        return e > 0 ? 2.0 * static_cast<double>(m) / static_cast<double>(e) : 0.0;
    };
    struct Case {
        std::string name;
        float lo;
        std::vector<std::int16_t> window;
    };
    std::vector<std::int16_t> square(8192), extremes(4096), bigSquare(32768);
    for (std::size_t i = 0; i < square.size(); ++i) square[i] = (i / 37) % 2 ? 32767 : -32768;
    for (std::size_t i = 0; i < extremes.size(); ++i) extremes[i] = i % 3 ? -32768 : 32767;
    for (std::size_t i = 0; i < bigSquare.size(); ++i)
        bigSquare[i] = (i / 401) % 2 ? 32767 : -32768;  // energy 2^45: past the exact range
    const std::vector<Case> cases = {
        {"noise", kGuitarLow, testing::whiteNoise(32767, 4096, 5)},
        {"full-scale square", kBassLow, square},
        {"full-scale extremes", kGuitarLow, extremes},
        {"quiet pluck", kBassLow, testing::pluck(41.2, 40, 8192)},
        {"long window", 44100.0f / 8192, bigSquare},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PitchAnalyzer analyzer(kSr, c.lo, kHigh);
        ASSERT_EQ(static_cast<std::size_t>(analyzer.bufferSize()), c.window.size());
        const std::span<const double> r = analyzer.correlate(c.window);
        for (int lag = analyzer.firstLag(); lag <= analyzer.lastLag(); ++lag)
            ASSERT_EQ(r[static_cast<std::size_t>(lag)], exact(c.window, lag)) << "lag " << lag;
    }
}

// The measure of a pure tone is a cosine of its period T, with its top at lag T. Sampled at
// whole lags, the refined lag is T even for periods of a few samples, where a bare parabola
// falls short by up to a cent.
TEST(PitchAnalyzerTest, RefinedLagFindsTheTopOfASampledCosine) {
    for (double period :
         {9.55, 9.8, 10.02, 10.37, 10.5, 12.71, 17.29, 25.06, 100.25, 535.2, 1023.6}) {
        const int tau = static_cast<int>(std::lround(period));
        auto r = [&](int lag) { return std::cos(2.0 * std::numbers::pi * lag / period); };
        const double lag = PitchAnalyzer::refinedLag(tau, r(tau - 1), r(tau), r(tau + 1));
        EXPECT_NEAR(lag, period, 1e-7 * period) << "period " << period;
    }
}

// Plucked-string-like notes, rich in harmonics and also with a weak fundamental, read their
// fundamental: no octave or fifth errors.
TEST(PitchAnalyzerTest, PluckedNotesReadTheirFundamental) {
    struct Case {
        double hz;
        float lo;
    };
    for (const Case& c :
         {Case{41.2, kBassLow}, Case{55.0, kBassLow}, Case{82.41, kGuitarLow},
          Case{110.0, kGuitarLow}, Case{146.83, kGuitarLow}, Case{196.0, kGuitarLow},
          Case{246.94, kGuitarLow}, Case{329.63, kGuitarLow}, Case{659.26, kGuitarLow},
          Case{1318.5, kGuitarLow}}) {
        PitchAnalyzer analyzer(kSr, c.lo, kHigh);
        for (double fundamentalGain : {1.0, 0.3}) {
            const auto samples = testing::pluck(
                c.hz, 20000, static_cast<std::size_t>(analyzer.bufferSize()), fundamentalGain);
            const std::optional<float> f = analyzer.analyse(samples);
            ASSERT_TRUE(f.has_value()) << c.hz << " Hz, fundamental gain " << fundamentalGain;
            EXPECT_NEAR(cents(*f, c.hz), 0.0, 1.0)
                << c.hz << " Hz, fundamental gain " << fundamentalGain << ", read as " << *f;
        }
    }
}

// Tones with twenty harmonics, a quarter tone apart and off the grid, from the low bound of a
// guitar's window (and of a bass's, which reaches E1) to 1500 Hz, at two sets of phases: every
// one read within a tenth of a cent. A peak placed from three whole lags alone is off by up to
// three cents on such tones, the more the richer the tone.
TEST(PitchAnalyzerTest, HarmonicTonesReadWithinATenthOfACent) {
    for (float lo : {kGuitarLow, kBassLow}) {
        PitchAnalyzer analyzer(kSr, lo, kHigh);
        const auto w = static_cast<std::size_t>(analyzer.bufferSize());
        for (double hz = lo == kBassLow ? 30.0 : 45.0; hz <= 1500.0; hz *= std::exp2(1.0 / 24.0)) {
            const double f = hz * std::exp2(0.13 / 12.0);
            for (double phase : {0.3, 1.9}) {
                const std::optional<float> reading =
                    analyzer.analyse(testing::harmonicTone(f, 15000, w, 20, phase));
                ASSERT_TRUE(reading.has_value()) << f << " Hz, window " << w;
                EXPECT_NEAR(cents(*reading, f), 0.0, 0.1)
                    << f << " Hz, window " << w << ", phase " << phase << ": read " << *reading;
            }
        }
    }
}

// Every open string of every instrument, rendered as a plucked string and analysed as the tuner
// does (its window from the instrument's lowest string). From the first moment of the note every
// reading names the right note (the pick's noise once passed for a note near the top of the
// range on the lowest strings); once the attack has passed, a quarter and half a second in, each
// is within a tenth of a cent.
TEST(PitchAnalyzerTest, PluckedOpenStringsOfEveryInstrumentReadExactly) {
    testing::TunerCatalogue world;
    int strings = 0;
    for (const auto& name : world.catalogue.instrumentNames()) {
        const auto tuner = tunerInstrumentFor(world.catalogue, name);
        ASSERT_TRUE(tuner.has_value()) << name;
        if (tuner->openStringNotes.empty()) continue;
        // The tuner's low bound: a power-of-two period above that of two semitones below the
        // lowest string.
        const double lowest = FrequencyTools::frequencyForMidiNote(tuner->baseNote() - 2, 440.0);
        const float period = std::floor(kSr / static_cast<float>(lowest));
        const double exponent = std::round(std::log2(static_cast<double>(period)) + 0.5);
        PitchAnalyzer analyzer(kSr, static_cast<float>(kSr / std::pow(2.0, exponent)), kHigh);
        const auto w = static_cast<std::size_t>(analyzer.bufferSize());
        for (int note : tuner->openStringNotes) {
            const double hz = FrequencyTools::frequencyForMidiNote(note, 440.0);
            const auto pluck = testing::karplusStrong(hz, 20000, 22050 + w);
            for (std::size_t start = 0; start <= 22050; start += w / 2) {
                const std::span<const std::int16_t> window(pluck.data() + start, w);
                const std::optional<float> f = analyzer.analyse(window);
                ASSERT_TRUE(f.has_value()) << name << " note " << note << " at sample " << start;
                EXPECT_NEAR(cents(*f, hz), 0.0, 50.0)
                    << name << " note " << note << " at sample " << start << ": read " << *f;
            }
            for (std::size_t start : {std::size_t{11025}, std::size_t{22050}}) {
                const std::optional<float> f =
                    analyzer.analyse(std::span<const std::int16_t>(pluck.data() + start, w));
                ASSERT_TRUE(f.has_value()) << name << " note " << note;
                EXPECT_NEAR(cents(*f, hz), 0.0, 0.1)
                    << name << " note " << note << " at sample " << start << ": read " << *f;
            }
            ++strings;
        }
    }
    EXPECT_GT(strings, 100);
}

// A tone whose third and fourth harmonics are far louder than its fundamental, as a sampled
// electric guitar's G and B strings are: its correlation tops 0.5 at about a quarter of the
// period, well below the period's own peak, and that early peak must not be taken for it.
TEST(PitchAnalyzerTest, LoudUpperHarmonicsDoNotPassForThePeriod) {
    for (double hz : {196.0, 246.94, 146.83}) {
        const std::vector<double> levelsDb = {-14, -11, -2, 0, -15, -20};
        std::vector<double> acc(4096, 0.0);
        for (std::size_t h = 0; h < levelsDb.size(); ++h) {
            const double amplitude = std::pow(10.0, levelsDb[h] / 20.0);
            for (std::size_t i = 0; i < acc.size(); ++i)
                acc[i] += amplitude *
                          std::sin(2 * std::numbers::pi * (h + 1) * hz * i / 44100.0 + 0.9 * h);
        }
        std::vector<std::int16_t> samples(acc.size());
        for (std::size_t i = 0; i < acc.size(); ++i) samples[i] = testing::toSample(acc[i] * 6000);
        PitchAnalyzer analyzer(kSr, kGuitarLow, kHigh);
        const std::optional<float> f = analyzer.analyse(samples);
        ASSERT_TRUE(f.has_value()) << hz;
        EXPECT_NEAR(cents(*f, hz), 0.0, 1.0) << hz << " Hz read as " << *f;
    }
}

TEST(PitchAnalyzerTest, SilenceNoiseAndToneOutsideTheBoundsGiveNoReading) {
    PitchAnalyzer analyzer(kSr, kGuitarLow, kHigh);
    const std::vector<std::int16_t> silence(4096, 0);
    EXPECT_EQ(analyzer.analyse(silence), std::nullopt);
    for (double r : analyzer.correlate(silence)) ASSERT_EQ(r, 0.0);  // no NaN from 0 / 0

    EXPECT_EQ(analyzer.analyse(std::vector<std::int16_t>(4096, 1200)), std::nullopt);  // DC only
    for (unsigned seed : {1u, 2u, 3u}) {
        for (double amplitude : {30.0, 3000.0, 30000.0}) {
            EXPECT_EQ(analyzer.analyse(testing::whiteNoise(amplitude, 4096, seed)), std::nullopt)
                << "seed " << seed << " amplitude " << amplitude;
        }
    }
    // Just under the low bound: its period is beyond the longest lag that may be reported.
    EXPECT_EQ(analyzer.analyse(testing::sine(42.5, 20000, 4096)), std::nullopt);
    EXPECT_EQ(analyzer.analyse(testing::sine(41.2, 20000, 4096)), std::nullopt);
    // A window shorter than the analysis window is not analysed.
    EXPECT_EQ(analyzer.analyse(testing::sine(440.0, 20000, 4095)), std::nullopt);
}

// The peak search on hand-made correlations. Each top has equal neighbours, so its refined lag
// is the lag itself.
TEST(PitchAnalyzerTest, PeakSearchTakesTheFirstStrongPeakAndMergesCloseOnes) {
    const PitchAnalyzer analyzer(kSr, kGuitarLow, kHigh);
    struct Top {
        int lag;
        double value;
    };
    auto correlation = [](std::initializer_list<Top> tops) {
        std::vector<double> r(4096, 0.0);
        for (const Top& t : tops) {
            r[static_cast<std::size_t>(t.lag)] = t.value;
            r[static_cast<std::size_t>(t.lag - 1)] =
                std::max(r[static_cast<std::size_t>(t.lag - 1)], 0.2);
            r[static_cast<std::size_t>(t.lag + 1)] =
                std::max(r[static_cast<std::size_t>(t.lag + 1)], 0.2);
        }
        return r;
    };
    // A low note's measure falling slowly from lag 0 with a ripple at lag 10 (4410 Hz), then
    // its period at lag 200.
    std::vector<double> slope = correlation({{200, 0.99}});
    for (std::size_t lag = 1; lag < 60; ++lag) slope[lag] = 0.99 - 0.01 * static_cast<double>(lag);
    slope[10] = 0.95;
    struct Case {
        std::string name;
        std::vector<double> r;
        std::optional<float> expected;
    };
    const std::vector<Case> cases = {
        {"a ripple before the measure has fallen to 0.5 is no peak", slope, 220.5f},
        {"one peak", correlation({{100, 0.9}}), 441.0f},
        {"the first strong peak beats a higher later one", correlation({{100, 0.8}, {200, 0.99}}),
         441.0f},
        {"a peak under 0.8 of the highest is an upper harmonic's",
         correlation({{100, 0.78}, {200, 0.99}}), 220.5f},
        {"peaks above the high bound do not count towards the highest",
         correlation({{8, 0.99}, {100, 0.6}, {300, 0.7}}), 441.0f},
        {"exactly 0.5 is not a peak", correlation({{100, 0.5}, {200, 0.7}}), 220.5f},
        {"tops within 1 % merge", correlation({{200, 0.8}, {202, 0.9}}),
         (44100.0f / 200.0f + 44100.0f / 202.0f) * 0.5f},
        {"tops 2.5 % apart do not", correlation({{200, 0.8}, {205, 0.9}}), 220.5f},
        {"a peak above the high bound is skipped", correlation({{8, 0.99}, {300, 0.8}}), 147.0f},
        {"a peak below the low bound is never reported", correlation({{1025, 0.99}}), std::nullopt},
        {"a peak beyond half the window is not searched", correlation({{2100, 0.99}}),
         std::nullopt},
        {"no peak", correlation({}), std::nullopt},
        {"too short to search", {0.0, 0.9}, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<float> f = analyzer.checkResults(c.r);
        ASSERT_EQ(f.has_value(), c.expected.has_value()) << c.name;
        if (f) {
            EXPECT_FLOAT_EQ(*f, *c.expected) << c.name;
        }
    }
}

TEST(PitchAnalyzerTest, FuzzyCompareIsExclusiveAtBothEnds) {
    EXPECT_TRUE(PitchAnalyzer::fuzzyCompare(100.0f, 100.0f, 1.0f, 0.01f));
    EXPECT_TRUE(PitchAnalyzer::fuzzyCompare(100.9f, 100.0f, 1.0f, 0.01f));
    EXPECT_TRUE(PitchAnalyzer::fuzzyCompare(99.1f, 100.0f, 1.0f, 0.01f));
    EXPECT_FALSE(PitchAnalyzer::fuzzyCompare(101.0f, 100.0f, 1.0f, 0.01f));
    EXPECT_FALSE(PitchAnalyzer::fuzzyCompare(99.0f, 100.0f, 1.0f, 0.01f));
    EXPECT_FALSE(PitchAnalyzer::fuzzyCompare(200.0f, 100.0f, 1.0f, 0.01f));
}

// ---- The streaming detector -------------------------------------------------------------

class RecordingDelegate : public PitchDetectorDelegate {
  public:
    void updatedPitch(float hz) override {
        std::lock_guard lock(mutex);
        pitches.push_back(hz);
    }
    void updateFrequencies(float hz) override {
        std::lock_guard lock(mutex);
        frequencies.push_back(hz);
    }
    std::size_t pitchCount() {
        std::lock_guard lock(mutex);
        return pitches.size();
    }
    std::mutex mutex;
    std::vector<float> pitches;
    std::vector<float> frequencies;
};

// Holds work until the test runs it, so that the test decides when an analysis happens.
class DeferredWorkQueue final : public WorkQueue {
  public:
    void async(Task task) override { tasks.push_back(std::move(task)); }
    void asyncAfter(double, Task task) override { tasks.push_back(std::move(task)); }
    void sync(Task task) override { task(); }
    const std::string& label() const override { return label_; }
    bool isSerial() const override { return true; }
    void runAll() {
        auto batch = std::move(tasks);
        tasks.clear();
        for (auto& t : batch) t();
    }
    std::vector<Task> tasks;

  private:
    std::string label_ = "HighPrioritySerialQueue";
};

class PitchDetectorTest : public ::testing::Test {
  protected:
    std::unique_ptr<PitchDetector> makeDetector() {
        return std::make_unique<PitchDetector>(kSr, kGuitarLow, kHigh, &delegate, queue, mainQueue);
    }
    // Feeds a continuous tone in blocks of the given size, starting at sample `start`.
    void feed(PitchDetector& detector, double hz, std::size_t count, std::size_t block,
              std::size_t start = 0) {
        const auto samples = testing::sine(hz, 15000, count, 0.0, start);
        for (std::size_t i = 0; i < count; i += block)
            detector.addSamples(samples.data() + i, std::min(block, count - i));
    }

    ManualClock clock;
    ManualMainQueue mainQueue{clock};
    DeferredWorkQueue queue;
    RecordingDelegate delegate;
};

TEST_F(PitchDetectorTest, AnalysesOneWindowAtATimeOnceAWholeWindowIsHeld) {
    auto detector = makeDetector();
    EXPECT_EQ(detector->bufferSize(), 4096);
    EXPECT_EQ(detector->circularAudioSampleStore().max(), 3u * 4096u);

    feed(*detector, 440.0, 4095, 512);
    EXPECT_TRUE(queue.tasks.empty());
    EXPECT_FALSE(detector->running());

    feed(*detector, 440.0, 1, 1, 4095);
    ASSERT_EQ(queue.tasks.size(), 1u);
    EXPECT_TRUE(detector->running());
    // Blocks arriving while the analysis is pending or running start no second one.
    feed(*detector, 440.0, 2048, 512, 4096);
    EXPECT_EQ(queue.tasks.size(), 1u);

    queue.runAll();
    EXPECT_FALSE(detector->running());
    EXPECT_TRUE(delegate.pitches.empty());  // results arrive through the main queue
    mainQueue.drain();
    ASSERT_EQ(delegate.pitches.size(), 1u);
    ASSERT_EQ(delegate.frequencies.size(), 1u);
    EXPECT_NEAR(cents(delegate.pitches[0], 440.0), 0.0, 0.5);
    EXPECT_EQ(delegate.frequencies[0], delegate.pitches[0]);

    // The next block after the analysis starts the next one.
    feed(*detector, 440.0, 512, 512, 6144);
    EXPECT_EQ(queue.tasks.size(), 1u);
}

TEST_F(PitchDetectorTest, AnalysesTheNewestWindowWhenTheWorkRuns) {
    auto detector = makeDetector();
    feed(*detector, 220.0, 4096, 1024);
    ASSERT_EQ(queue.tasks.size(), 1u);
    feed(*detector, 330.0, 4096, 1024, 4096);  // arrives before the queue gets to the work
    queue.runAll();
    mainQueue.drain();
    ASSERT_EQ(delegate.pitches.size(), 1u);
    EXPECT_NEAR(cents(delegate.pitches[0], 330.0), 0.0, 0.5);
}

TEST_F(PitchDetectorTest, ResultsForAClearedOrDestroyedDelegateAreDropped) {
    auto detector = makeDetector();
    feed(*detector, 440.0, 4096, 1024);
    queue.runAll();
    detector->setDelegate(nullptr);  // the tuner closes before the main queue delivers
    mainQueue.drain();
    EXPECT_TRUE(delegate.pitches.empty());

    detector->setDelegate(&delegate);
    feed(*detector, 440.0, 1024, 1024, 4096);
    ASSERT_EQ(queue.tasks.size(), 1u);
    detector.reset();  // destroyed with an analysis still to run
    queue.runAll();
    mainQueue.drain();
    EXPECT_TRUE(delegate.pitches.empty());
    EXPECT_TRUE(delegate.frequencies.empty());
}

TEST_F(PitchDetectorTest, OnlyFrequenciesWithinTheBoundsReachUpdatedPitch) {
    auto detector = makeDetector();
    detector->updateFrequency(5000.0f);
    detector->updateFrequency(40.0f);
    detector->updateFrequency(kHigh);
    detector->updateFrequencies(5000.0f);
    mainQueue.drain();
    EXPECT_EQ(delegate.pitches, std::vector<float>{kHigh});
    EXPECT_EQ(delegate.frequencies, std::vector<float>{5000.0f});

    // A direct analysis reports the same way; a short window is not analysed.
    const auto samples = testing::sine(196.0, 15000, 4096);
    EXPECT_EQ(detector->performWithNumFramesDSP(samples.data(), 4095), std::nullopt);
    const std::optional<float> f = detector->performWithNumFramesDSP(samples.data(), 4096);
    ASSERT_TRUE(f.has_value());
    mainQueue.drain();
    EXPECT_EQ(delegate.pitches.back(), *f);
}

// The real thing: analyses on a worker thread while blocks keep arriving on this one, results
// through the main queue. Run under the tsan preset too.
TEST_F(PitchDetectorTest, StreamsWithARealAnalysisQueue) {
    SteadyClock steady;
    ThreadWorkQueue analysisQueue("HighPrioritySerialQueue", 1, steady,
                                  QueuePriority::UserInteractive);
    auto detector = std::make_unique<PitchDetector>(kSr, kGuitarLow, kHigh, &delegate,
                                                    analysisQueue, mainQueue);
    constexpr std::size_t kBlock = 512;
    std::size_t position = 0;
    for (int i = 0; i < 200000 && delegate.pitchCount() < 5; ++i) {
        feed(*detector, 110.0, kBlock, kBlock, position);
        position += kBlock;
        mainQueue.drain();
        std::this_thread::yield();
    }
    analysisQueue.sync([] {});
    mainQueue.drain();
    ASSERT_GE(delegate.pitches.size(), 5u);
    for (float f : delegate.pitches) EXPECT_NEAR(cents(f, 110.0), 0.0, 0.5) << f;
}

}  // namespace
}  // namespace doveded
