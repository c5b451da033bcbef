/*
 * Tests the WAV parser used by the tuner. Byte images from WavBytes go through parseWavForTuner,
 * and the resulting TunerAudio is checked for its 16-bit mono samples, format fields, truncation
 * flag and list of conversion messages. Cases cover each sample encoding and channel mix,
 * resampling to 44100 Hz checked with the pitch analyser, skipped chunks, a short data chunk and
 * empty data. A table of malformed inputs must each raise a WavError whose message contains a
 * given phrase.
 */
#include "tuner/wav_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "support/test_support.h"
#include "tuner/pitch_analyzer.h"
#include "tuner_test_signals.h"
#include "wav_test_files.h"

namespace doveded {
namespace {

using testing::WavBytes;

TEST(WavReaderTest, ReadsMono16BitAsItIs) {
    WavBytes wav;
    // Both int16 extremes are included, so any scaling or sign change would alter the result.
    const std::vector<std::int16_t> samples = {0, 1, -1, 32767, -32768, 1234};
    wav.addSamples16(samples);
    const TunerAudio audio = parseWavForTuner(wav.bytes());
    EXPECT_EQ(audio.samples, samples);
    EXPECT_EQ(audio.channels, 1);
    EXPECT_EQ(audio.sampleRate, 44100);
    EXPECT_EQ(audio.bitsPerSample, 16);
    EXPECT_FALSE(audio.truncated);
    // A file that is already 16-bit mono at 44100 Hz records no conversion.
    EXPECT_TRUE(audio.conversions.empty());
}

// Other sample sizes and encodings are scaled to 16 bits; channels are averaged to mono.
TEST(WavReaderTest, ConvertsSampleSizesEncodingsAndChannels) {
    struct Case {
        std::string name;
        WavBytes wav;
        std::vector<std::int16_t> expected;
        std::string conversion;
    };
    // pcm leaves blockAlign at 0, so bytes() derives it from channels and bits, and each case
    // gives the exact little-endian bytes of its samples.
    auto pcm = [](std::uint16_t tag, std::uint16_t channels, std::uint16_t bits,
                  std::vector<std::uint8_t> data, bool extensible = false) {
        WavBytes w;
        w.formatTag = tag;
        w.channels = channels;
        w.bitsPerSample = bits;
        w.data = std::move(data);
        w.extensible = extensible;
        return w;
    };
    // Copies each value's bytes as they lie in memory, four per float (eight per double below), to
    // form the data chunk.
    auto floats = [](std::vector<float> values) {
        std::vector<std::uint8_t> out(values.size() * 4);
        std::memcpy(out.data(), values.data(), out.size());
        return out;
    };
    auto doubles = [](std::vector<double> values) {
        std::vector<std::uint8_t> out(values.size() * 8);
        std::memcpy(out.data(), values.data(), out.size());
        return out;
    };
    // Worked values: 8-bit is unsigned around 128, so 255 becomes 127 × 256 = 32512 and 0 becomes
    // −32768. For 24-bit, bytes 00 00 40 are 0x400000, which becomes 16384, while FF FF FF (−1)
    // becomes 0. For 32-bit, 0xC0000000 becomes −16384 and 0x00010000 becomes 1. Floats are scaled
    // by 32768 and clipped, so 2.0 becomes 32767. The stereo frames (0x1000, 0x3000) and (−1, 1)
    // average to 0x2000 and 0.
    const std::vector<Case> cases = {
        {"8-bit unsigned",
         pcm(1, 1, 8, {128, 255, 0, 192}),
         {0, 32512, -32768, 16384},
         "converted 8-bit samples to 16-bit"},
        {"24-bit",
         pcm(1, 1, 24, {0x00, 0x00, 0x40, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x80}),
         {16384, 0, -32768},
         "converted 24-bit samples to 16-bit"},
        {"32-bit integer",
         pcm(1, 1, 32, {0x00, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x01, 0x00}),
         {-16384, 1},
         "converted 32-bit samples to 16-bit"},
        {"32-bit float, clipped",
         pcm(3, 1, 32, floats({0.5f, -0.25f, 2.0f, -3.0f})),
         {16384, -8192, 32767, -32768},
         "converted 32-bit float samples to 16-bit"},
        {"64-bit float",
         pcm(3, 1, 64, doubles({-0.5, 0.125})),
         {-16384, 4096},
         "converted 64-bit float samples to 16-bit"},
        {"stereo 16-bit",
         pcm(1, 2, 16, {0x00, 0x10, 0x00, 0x30, 0xFF, 0xFF, 0x01, 0x00}),
         {0x2000, 0},
         "mixed 2 channels to mono"},
        {"extensible 16-bit", pcm(1, 1, 16, {0x34, 0x12}, true), {0x1234}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TunerAudio audio = parseWavForTuner(c.wav.bytes());
        EXPECT_EQ(audio.samples, c.expected);
        // An empty expected message means the case must record no conversion at all.
        if (c.conversion.empty()) {
            EXPECT_TRUE(audio.conversions.empty());
        } else {
            ASSERT_EQ(audio.conversions.size(), 1u);
            EXPECT_EQ(audio.conversions[0], c.conversion);
        }
    }
}

// Another rate is resampled to 44100 Hz and keeps its pitch.
TEST(WavReaderTest, ResamplesOtherRatesKeepingThePitch) {
    // Rates both above and below 44100 are tried. Each tone lasts half a second, so the output
    // should have about 22050 samples whatever the input rate.
    for (std::uint32_t rate : {48000u, 22050u, 96000u}) {
        SCOPED_TRACE(rate);
        WavBytes wav;
        wav.sampleRate = rate;
        std::vector<std::int16_t> tone(rate / 2);
        for (std::size_t i = 0; i < tone.size(); ++i)
            tone[i] = testing::toSample(12000 * std::sin(2 * std::numbers::pi * 196.0 * i / rate));
        wav.addSamples16(tone);
        const TunerAudio audio = parseWavForTuner(wav.bytes());
        EXPECT_NEAR(static_cast<double>(audio.samples.size()), 22050.0, 1.0);
        // back() is used because the resampling message is expected to be the last conversion
        // listed.
        EXPECT_EQ(audio.conversions.back(),
                  "resampled from " + std::to_string(rate) + " Hz to 44100 Hz");
        PitchAnalyzer analyzer(44100.0f, 44100.0f / 1024, 4500.0f);
        // The analysed span starts 8000 samples in, and the tone must read as 196 Hz to within
        // half a cent.
        const auto f = analyzer.analyse(std::span(audio.samples).subspan(8000, 4096));
        ASSERT_TRUE(f.has_value());
        EXPECT_NEAR(testing::cents(*f, 196.0), 0.0, 0.5);
    }
}

TEST(WavReaderTest, SkipsOtherChunksAndUsesWhatATruncatedDataChunkHolds) {
    WavBytes wav;
    // A LIST chunk of odd length, padded to even, before the format.
    wav.chunksBeforeFormat = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
    wav.addSamples16({5, 6, 7});
    wav.data.push_back(0x08);  // half a sample at the cut
    wav.declaredDataSize = 1000;
    const TunerAudio audio = parseWavForTuner(wav.bytes());
    // Seven data bytes make three whole frames, and the odd trailing byte is dropped.
    EXPECT_EQ(audio.samples, (std::vector<std::int16_t>{5, 6, 7}));
    // The data chunk declares 1000 bytes but the file ends after seven, so the audio is flagged as
    // truncated.
    EXPECT_TRUE(audio.truncated);
    EXPECT_EQ(audio.frames, 3u);

    // A WavBytes with no samples gives a file whose data chunk is empty, and it parses to no
    // samples rather than an error.
    WavBytes empty;
    const TunerAudio none = parseWavForTuner(empty.bytes());
    EXPECT_TRUE(none.samples.empty());
}

TEST(WavReaderTest, RefusesWhatItCannotReadAndSaysWhy) {
    // with starts from a valid four-sample file and applies a single change to its fields before
    // the bytes are built.
    auto with = [](auto change) {
        WavBytes w;
        w.addSamples16({1, 2, 3, 4});
        change(w);
        return w.bytes();
    };
    auto text = [](const std::string& s) { return std::vector<std::uint8_t>(s.begin(), s.end()); };
    auto cut = [](std::vector<std::uint8_t> b, std::size_t n) {
        b.resize(n);
        return b;
    };
    const std::vector<std::uint8_t> good = with([](WavBytes&) {});
    struct Case {
        std::string name;
        std::vector<std::uint8_t> bytes;
        std::string message;
    };
    // The cut points follow the layout: 12 bytes is just "RIFF", size and "WAVE"; the 16-byte
    // format body runs from byte 20 to 36, so 30 stops inside it and 36 stops right before the
    // data id. A blockAlign of 3 disagrees with 1 channel × 2 bytes.
    const std::vector<Case> cases = {
        {"empty file", {}, "not a WAV file"},
        {"text", text("hello, this is not audio at all"), "not a WAV file"},
        {"RIFF of another kind", text(std::string("RIFF\x04\0\0\0AVI LIST", 16)), "not a WAV file"},
        {"header only", cut(good, 12), "no format chunk"},
        {"cut inside the format", cut(good, 30), "truncated in its format chunk"},
        {"cut before the data", cut(good, 36), "no data chunk"},
        {"ADPCM", with([](WavBytes& w) { w.formatTag = 2; }),
         "unsupported WAV encoding (format 0x0002)"},
        {"12-bit", with([](WavBytes& w) { w.bitsPerSample = 12; }),
         "unsupported sample size of 12 bits"},
        {"16-bit float", with([](WavBytes& w) { w.formatTag = 3; }),
         "unsupported sample size of 16 bits for float samples"},
        {"no channels", with([](WavBytes& w) { w.channels = 0; }), "declares no channels"},
        {"rate 0", with([](WavBytes& w) { w.sampleRate = 0; }), "unsupported sample rate 0 Hz"},
        {"rate too high", with([](WavBytes& w) { w.sampleRate = 4000000; }),
         "unsupported sample rate"},
        {"frame size wrong", with([](WavBytes& w) { w.blockAlign = 3; }),
         "inconsistent WAV format"},
    };
    for (const Case& c : cases) {
        try {
            parseWavForTuner(c.bytes);
            // Reaching this line means the bytes were accepted. An exception other than WavError
            // escapes the loop and fails the test.
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const WavError& e) {
            // The message is matched as a substring, so it may carry extra detail such as the
            // rejected rate.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
                << c.name << ": " << e.what();
        }
    }

    testing::TempDir dir;
    // Both a missing file and a directory must raise WavError.
    EXPECT_THROW(readWavForTuner(dir / "missing.wav"), WavError);
    EXPECT_THROW(readWavForTuner(dir.path()), WavError);
}

}  // namespace
}  // namespace doveded
