/*
 * Converts between float samples and RIFF/WAVE bytes. Writing builds a 16-bit PCM file with a
 * 44-byte header entirely in memory, with floats rounded and clipped to int16 first. It then
 * writes a ".part" sibling and renames it over the target. Reading loads the whole file and walks
 * its chunks, keeping the latest "fmt " fields and decoding the first "data" chunk after them into
 * interleaved floats at ±1 full scale. Failures come back as text rather than exceptions, and
 * readWav prefixes parse errors with the path.
 */
#include "sound/wav_file.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

namespace doveded {

namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
// The extensible tag says the real encoding tag sits inside the sub-format, so parseWav replaces
// it with that tag.
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

// Assembles bytes least significant first, as WAV stores them, whatever the host's byte order.
std::uint32_t le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t le16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
void put32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void put16(std::string& out, std::uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}

// Maps each integer width onto ±1. 8-bit data is unsigned around 128, so byte 0 gives -1.0 and 255
// gives about 0.992. 16-bit 0x8000 gives -1.0. Non-finite floats become silence.
float decodeSample(const std::uint8_t* p, int bits, bool isFloat) {
    if (isFloat) {
        float f;
        const std::uint32_t u = le32(p);
        std::memcpy(&f, &u, sizeof f);
        return std::isfinite(f) ? f : 0.0f;
    }
    switch (bits) {
        case 8:
            return (static_cast<int>(p[0]) - 128) / 128.0f;
        case 16:
            return static_cast<std::int16_t>(le16(p)) / 32768.0f;
        case 24: {
            std::int32_t v = p[0] | (p[1] << 8) | (p[2] << 16);
            // Sign-extends the 24-bit value: bytes 00 00 80 become -8388608, which is -1.0.
            if (v & 0x800000) v -= 0x1000000;
            return static_cast<float>(v) / 8388608.0f;
        }
        default:
            // Every other width is read as 32-bit signed. The division runs in double before
            // narrowing to float.
            return static_cast<float>(static_cast<std::int32_t>(le32(p)) / 2147483648.0);
    }
}

WavReadResult fail(std::string why) {
    return {std::nullopt, std::move(why)};
}

}  // namespace

std::int16_t toPcm16(float sample) {
    if (!std::isfinite(sample)) return 0;
    // Scales and clips before rounding. 1.0 gives 32768, clipped to 32767, while -1.0 gives -32768
    // exactly, 0.5 gives 16384, and NaN gives 0.
    const float scaled = std::clamp(sample * 32768.0f, -32768.0f, 32767.0f);
    return static_cast<std::int16_t>(std::lround(scaled));
}

std::vector<std::int16_t> toPcm16(std::span<const float> samples) {
    std::vector<std::int16_t> out(samples.size());
    std::transform(samples.begin(), samples.end(), out.begin(), [](float s) { return toPcm16(s); });
    return out;
}

std::vector<std::int16_t> WavAudio::mono16() const {
    std::vector<std::int16_t> out(frames());
    // frames() is zero when channels is not positive, so the loop then never runs; the max only
    // keeps the divisor at least one.
    const auto c = static_cast<std::size_t>(std::max(channels, 1));
    for (std::size_t f = 0; f < out.size(); ++f) {
        float sum = 0.0f;
        for (std::size_t ch = 0; ch < c; ++ch) sum += samples[f * c + ch];
        // Averages before converting. A stereo frame of 0.8 and -0.2 gives 0.3, which becomes
        // 9830.
        out[f] = toPcm16(sum / static_cast<float>(c));
    }
    return out;
}

std::optional<std::string> writeWav(const std::filesystem::path& path,
                                    std::span<const std::int16_t> interleaved, int sampleRate,
                                    int channels) {
    if (sampleRate <= 0 || channels <= 0 || channels > 64)
        return "unsupported sample rate or channel count";
    const std::uint64_t dataBytes = interleaved.size() * 2ull;
    // The RIFF size field holds 36 plus the data bytes in 32 bits, so larger data would not fit.
    if (dataBytes > 0xFFFFFFFFull - 36) return "too much audio for one WAV file";

    std::string bytes;
    bytes.reserve(44 + dataBytes);
    bytes += "RIFF";
    put32(bytes, static_cast<std::uint32_t>(36 + dataBytes));
    bytes += "WAVEfmt ";
    put32(bytes, 16);
    put16(bytes, kFormatPcm);
    put16(bytes, static_cast<std::uint16_t>(channels));
    put32(bytes, static_cast<std::uint32_t>(sampleRate));
    // Byte rate and block align. 44100 Hz stereo gives 176400 bytes per second and 4 bytes per
    // frame.
    put32(bytes, static_cast<std::uint32_t>(sampleRate * channels * 2));
    put16(bytes, static_cast<std::uint16_t>(channels * 2));
    put16(bytes, 16);
    bytes += "data";
    put32(bytes, static_cast<std::uint32_t>(dataBytes));
    // Each sample goes out as its two's-complement bits, low byte first.
    for (std::int16_t s : interleaved) put16(bytes, static_cast<std::uint16_t>(s));

    std::filesystem::path temp = path;
    // The suffix is appended to the whole name, so take.wav is written as take.wav.part.
    temp += ".part";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return "cannot write " + path.string();
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Flushing before the check surfaces buffered write errors while the temporary file can
        // still be removed.
        out.flush();
        if (!out) {
            out.close();
            std::error_code ignored;
            std::filesystem::remove(temp, ignored);
            return "cannot write " + path.string();
        }
    }
    std::error_code ec;
    // rename replaces an existing file at path. On failure the temporary file is removed and the
    // old file stays untouched.
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::error_code ignored;
        std::filesystem::remove(temp, ignored);
        return "cannot write " + path.string() + ": " + ec.message();
    }
    return std::nullopt;
}

std::optional<std::string> writeWav(const std::filesystem::path& path,
                                    std::span<const float> interleaved, int sampleRate,
                                    int channels) {
    const auto pcm = toPcm16(interleaved);
    return writeWav(path, std::span<const std::int16_t>(pcm), sampleRate, channels);
}

WavReadResult parseWav(std::span<const std::uint8_t> bytes) {
    const std::uint8_t* p = bytes.data();
    const std::size_t size = bytes.size();
    if (size < 12 || std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WAVE", 4) != 0)
        return fail("not a WAV file");

    bool haveFormat = false;
    std::uint16_t format = 0, channels = 0, bits = 0, blockAlign = 0;
    std::uint32_t rate = 0;
    std::size_t pos = 12;
    // pos + 8 <= size guarantees the chunk id and size field are readable.
    while (pos + 8 <= size) {
        const std::uint32_t chunkSize = le32(p + pos + 4);
        const std::size_t body = pos + 8;
        const std::size_t available = size - body;
        if (std::memcmp(p + pos, "fmt ", 4) == 0) {
            // Fields sit at fixed offsets: tag 0, channels 2, rate 4, block align 12 and bits 14.
            // The byte rate at 8 is not read.
            if (chunkSize < 16 || available < 16) return fail("damaged WAV format chunk");
            format = le16(p + body);
            channels = le16(p + body + 2);
            rate = le32(p + body + 4);
            blockAlign = le16(p + body + 12);
            bits = le16(p + body + 14);
            if (format == kFormatExtensible) {
                if (chunkSize < 40 || available < 40) return fail("damaged WAV format chunk");
                // The sub-format starts 24 bytes into the chunk, and its first two bytes hold the
                // same tag values as the plain format field.
                format = le16(p + body + 24);  // the sub-format GUID starts with the tag
            }
            haveFormat = true;
        } else if (std::memcmp(p + pos, "data", 4) == 0) {
            if (!haveFormat) return fail("WAV data before its format");
            const bool isFloat = format == kFormatFloat;
            // Float is accepted only at 32 bits, so 64-bit float is refused here.
            if (!(format == kFormatPcm || (isFloat && bits == 32)))
                return fail("unsupported WAV encoding (only PCM and 32-bit float)");
            if (!(bits == 8 || bits == 16 || bits == 24 || bits == 32))
                return fail("unsupported WAV sample size");
            if (channels == 0 || rate == 0 || rate > 1'000'000)
                return fail("damaged WAV format chunk");
            const std::size_t bytesPerSample = bits / 8u;
            // The block must match the sample width, so 16-bit stereo needs a block align of 4.
            if (blockAlign != bytesPerSample * channels) return fail("damaged WAV format chunk");
            // Streamed files leave the size open or too large: take what is there.
            const std::size_t dataBytes = std::min<std::size_t>(chunkSize, available);
            // A trailing partial frame is dropped. Ten data bytes with a block of 4 give 2 frames.
            const std::size_t frameCount = dataBytes / blockAlign;
            WavAudio audio;
            audio.sampleRate = static_cast<int>(rate);
            audio.channels = channels;
            audio.samples.resize(frameCount * channels);
            for (std::size_t i = 0; i < audio.samples.size(); ++i)
                audio.samples[i] = decodeSample(p + body + i * bytesPerSample, bits, isFloat);
            return {std::move(audio), {}};
        }
        // Chunks are padded to even length, so a 3-byte chunk is followed by the next one 4 bytes
        // after its body.
        const std::size_t next = body + chunkSize + (chunkSize & 1u);
        // The walk stops when a chunk claims more than is left, or when the size sum wraps and
        // next does not move forward. The message below then depends on whether a format was seen.
        if (next <= pos || chunkSize > available) break;
        pos = next;
    }
    return fail(haveFormat ? "WAV file without audio data" : "WAV file without a format");
}

WavReadResult readWav(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail("cannot open " + path.string());
    // The whole file is read into memory before parsing.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    // Only bad() counts as a read failure, since reaching the end of the stream is the normal way
    // this read stops.
    if (in.bad()) return fail("cannot read " + path.string());
    auto result = parseWav(bytes);
    if (!result.audio) result.error = path.string() + ": " + result.error;
    return result;
}

}  // namespace doveded
