/*
 * Parses a RIFF/WAVE byte image into the tuner's 44100 Hz mono 16-bit samples. parseWavForTuner
 * walks the chunks, keeps the first fmt and data chunks, and checks the format through
 * parseFormat. Each frame is then averaged across channels through sampleAt into doubles,
 * resampled by linear interpolation when the rate differs, and rounded by toSample16. Every
 * refusal is a WavError with a readable reason, and each change made is recorded in conversions.
 * readWavForTuner only loads a file's bytes and hands them over.
 */
#include "tuner/wav_reader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <optional>

namespace doveded {

namespace {

constexpr int kTunerRate = 44100;
constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

// Little-endian reads; the caller must have at least 2 or 4 bytes at p.
std::uint16_t u16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t u32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

struct Format {
    std::uint16_t tag = 0;
    int channels = 0;
    int sampleRate = 0;
    int blockAlign = 0;
    int bits = 0;
};

Format parseFormat(std::span<const std::uint8_t> chunk) {
    if (chunk.size() < 16) throw WavError("the format chunk is too short");
    Format f;
    // Fixed offsets within the format chunk: tag at 0, channels at 2, rate at 4, block align at 12
    // and bits at 14; the byte rate at 8 is not used.
    f.tag = u16(chunk.data());
    f.channels = u16(chunk.data() + 2);
    const std::uint32_t rate = u32(chunk.data() + 4);
    f.blockAlign = u16(chunk.data() + 12);
    f.bits = u16(chunk.data() + 14);
    if (f.tag == kFormatExtensible) {
        if (chunk.size() < 40) throw WavError("the extensible format chunk is too short");
        // The first two bytes of the sub-format GUID carry the plain format tag.
        f.tag = u16(chunk.data() + 24);
    }
    if (f.tag != kFormatPcm && f.tag != kFormatFloat) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%04X", static_cast<unsigned>(f.tag));
        throw WavError(std::string("unsupported WAV encoding (format ") + hex +
                       "); use integer PCM or IEEE float");
    }
    if (f.channels < 1) throw WavError("the WAV file declares no channels");
    if (rate < 1000 || rate > 768000)
        throw WavError("unsupported sample rate " + std::to_string(rate) +
                       " Hz; use 1000 to 768000 Hz");
    f.sampleRate = static_cast<int>(rate);
    const bool intOk =
        f.tag == kFormatPcm && (f.bits == 8 || f.bits == 16 || f.bits == 24 || f.bits == 32);
    const bool floatOk = f.tag == kFormatFloat && (f.bits == 32 || f.bits == 64);
    if (!intOk && !floatOk)
        throw WavError("unsupported sample size of " + std::to_string(f.bits) + " bits" +
                       (f.tag == kFormatFloat ? " for float samples" : ""));
    // Block align must equal channels times bytes per sample, so 2 channels of 24 bits give 6;
    // this also keeps frameBytes at 1 or more for the caller.
    if (f.blockAlign != f.channels * (f.bits / 8))
        throw WavError("inconsistent WAV format: " + std::to_string(f.blockAlign) +
                       " bytes per frame for " + std::to_string(f.channels) + " channels of " +
                       std::to_string(f.bits) + " bits");
    return f;
}

// One sample as a value in [-1, 1).
double sampleAt(const std::uint8_t* p, const Format& f) {
    if (f.tag == kFormatFloat) {
        double v;
        if (f.bits == 32) {
            float x;
            std::memcpy(&x, p, 4);  // little-endian host
            v = x;
        } else {
            std::memcpy(&v, p, 8);
        }
        // Non-finite floats become silence, and finite ones outside [-1, 1] are left for
        // toSample16 to clamp.
        return std::isfinite(v) ? v : 0.0;
    }
    switch (f.bits) {
        case 8:
            // 8-bit PCM is unsigned around 128: byte 0 gives -1.0 and byte 255 gives 127/128.
            return (static_cast<int>(p[0]) - 128) / 128.0;
        case 16:
            return static_cast<std::int16_t>(u16(p)) / 32768.0;
        case 24: {
            // The three bytes go into the top of a 32-bit word, and the arithmetic shift right by
            // 8 sign-extends them: bytes 00 00 80 give -8388608, which is -1.0.
            std::int32_t v = static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) << 8 |
                                                       static_cast<std::uint32_t>(p[1]) << 16 |
                                                       static_cast<std::uint32_t>(p[2]) << 24);
            return (v >> 8) / 8388608.0;
        }
        default:
            return static_cast<std::int32_t>(u32(p)) / 2147483648.0;
    }
}

std::int16_t toSample16(double v) {
    // 1.0 scales to 32768 and clamps to 32767, while -1.0 gives -32768.
    return static_cast<std::int16_t>(std::lround(std::clamp(v * 32768.0, -32768.0, 32767.0)));
}

}  // namespace

TunerAudio parseWavForTuner(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        throw WavError("not a WAV file (no RIFF/WAVE header)");

    std::optional<Format> format;
    std::optional<std::span<const std::uint8_t>> data;
    std::size_t declaredDataBytes = 0;
    std::size_t pos = 12;
    while (pos + 8 <= bytes.size()) {
        const std::uint8_t* header = bytes.data() + pos;
        const std::size_t size = u32(header + 4);
        const std::size_t start = pos + 8;
        // available cuts a chunk that claims more than the remaining bytes down to what is
        // actually there.
        const std::size_t available = std::min(size, bytes.size() - start);
        const auto body = bytes.subspan(start, available);
        if (std::memcmp(header, "fmt ", 4) == 0 && !format) {
            // A cut-off format chunk is fatal, but a cut-off data chunk is kept, and the loop
            // stops after any short chunk.
            if (available < size) throw WavError("the WAV file is truncated in its format chunk");
            format = parseFormat(body);
        } else if (std::memcmp(header, "data", 4) == 0 && !data) {
            data = body;
            declaredDataBytes = size;
        }
        if (available < size) break;
        // An odd size adds a pad byte: a 7-byte chunk whose body starts at s puts the next header
        // at s + 8.
        pos = start + size + (size & 1);  // chunks are padded to even lengths
    }
    if (!format) throw WavError("the WAV file has no format chunk (truncated or damaged)");
    if (!data) throw WavError("the WAV file has no data chunk (truncated or damaged)");

    const Format& f = *format;
    TunerAudio audio;
    audio.formatTag = f.tag;
    audio.channels = f.channels;
    audio.sampleRate = f.sampleRate;
    audio.bitsPerSample = f.bits;
    const auto frameBytes = static_cast<std::size_t>(f.blockAlign);
    // A trailing partial frame is dropped.
    audio.frames = data->size() / frameBytes;
    audio.truncated = data->size() < declaredDataBytes;

    // Mono as values in [-1, 1).
    std::vector<double> mono(audio.frames);
    const int bytesPerSample = f.bits / 8;
    for (std::size_t i = 0; i < audio.frames; ++i) {
        const std::uint8_t* frame = data->data() + i * frameBytes;
        double sum = 0.0;
        for (int c = 0; c < f.channels; ++c) sum += sampleAt(frame + c * bytesPerSample, f);
        mono[i] = sum / f.channels;
    }
    if (f.channels != 1)
        audio.conversions.push_back("mixed " + std::to_string(f.channels) + " channels to mono");
    if (f.tag == kFormatFloat) {
        audio.conversions.push_back("converted " + std::to_string(f.bits) +
                                    "-bit float samples to 16-bit");
    } else if (f.bits != 16) {
        audio.conversions.push_back("converted " + std::to_string(f.bits) +
                                    "-bit samples to 16-bit");
    }

    // The empty check keeps mono.size() - 1 from wrapping.
    if (f.sampleRate != kTunerRate && !mono.empty()) {
        audio.conversions.push_back("resampled from " + std::to_string(f.sampleRate) + " Hz to " +
                                    std::to_string(kTunerRate) + " Hz");
        const double ratio = static_cast<double>(f.sampleRate) / kTunerRate;
        const auto outCount =
            static_cast<std::size_t>(std::floor(static_cast<double>(mono.size() - 1) / ratio)) + 1;
        audio.samples.resize(outCount);
        for (std::size_t j = 0; j < outCount; ++j) {
            const double x = static_cast<double>(j) * ratio;
            const auto i = static_cast<std::size_t>(x);
            const double frac = x - static_cast<double>(i);
            const double a = mono[i];
            // The last input frame has no right neighbour, so its own value is repeated.
            const double b = i + 1 < mono.size() ? mono[i + 1] : a;
            audio.samples[j] = toSample16(a + (b - a) * frac);
        }
    } else {
        audio.samples.resize(mono.size());
        std::transform(mono.begin(), mono.end(), audio.samples.begin(), toSample16);
    }
    return audio;
}

TunerAudio readWavForTuner(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw WavError("cannot open " + path.string());
    std::error_code ec;
    // The error-code overload does not throw; a path that opened but is a folder is refused here.
    if (std::filesystem::is_directory(path, ec)) throw WavError(path.string() + " is a folder");
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    // Only bad() is checked, because reaching the end of the file during the read is expected.
    if (in.bad()) throw WavError("cannot read " + path.string());
    return parseWavForTuner(bytes);
}

}  // namespace doveded
