/*
 * Builds WAV file images field by field for tests. The public fields describe the format, the data
 * bytes and optional overrides, and bytes() lays out the RIFF header, any extra chunks, the format
 * chunk and the data chunk, all little-endian. Overrides such as blockAlign and declaredDataSize
 * are written as given, so tests can produce inconsistent or truncated files. write and
 * writeMonoWav put the same image on disk.
 */
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace doveded::testing {

// Builds WAV files byte by byte, so that tests can make broken ones too.
struct WavBytes {
    std::uint16_t formatTag = 1;
    std::uint16_t channels = 1;
    std::uint32_t sampleRate = 44100;
    std::uint16_t bitsPerSample = 16;
    std::uint16_t blockAlign = 0;  // 0: channels × bytes per sample
    bool extensible = false;
    std::vector<std::uint8_t> data;
    long long declaredDataSize = -1;  // -1: the real size
    std::vector<std::uint8_t> chunksBeforeFormat;

    // Writes the low byte first and keeps only the low 16 bits of v.
    static void put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
        out.push_back(static_cast<std::uint8_t>(v & 0xFF));
        out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
    }
    // Writes two 16-bit halves, low half first, so 0x12345678 becomes 78 56 34 12.
    static void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
        put16(out, v & 0xFFFF);
        put16(out, v >> 16);
    }
    static void putId(std::vector<std::uint8_t>& out, const char* id) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(id[i]));
    }

    void addSamples16(const std::vector<std::int16_t>& samples) {
        // The cast keeps each sample's two's-complement bits, so −1 is written as FF FF.
        for (std::int16_t s : samples) put16(data, static_cast<std::uint16_t>(s));
    }

    std::vector<std::uint8_t> bytes() const {
        std::vector<std::uint8_t> fmt;
        // Defaults to channels × whole bytes per sample, for example 2 × 2 = 4 for 16-bit stereo.
        const std::uint16_t align =
            blockAlign != 0 ? blockAlign
                            : static_cast<std::uint16_t>(channels * (bitsPerSample / 8));
        put16(fmt, extensible ? 0xFFFE : formatTag);
        put16(fmt, channels);
        put32(fmt, sampleRate);
        // Byte rate is sampleRate × align, 88200 for the default 16-bit mono at 44100 Hz.
        put32(fmt, sampleRate * align);
        put16(fmt, align);
        put16(fmt, bitsPerSample);
        // The extension adds its size 22, the valid bits, a channel mask of 0 and a 16-byte
        // sub-format GUID, which makes the format chunk 40 bytes instead of 16.
        if (extensible) {
            put16(fmt, 22);
            put16(fmt, bitsPerSample);
            put32(fmt, 0);
            put16(fmt, formatTag);  // the sub-format GUID starts with the plain tag
            static const std::uint8_t rest[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                                  0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
            fmt.insert(fmt.end(), rest, rest + 14);
        }
        std::vector<std::uint8_t> out;
        putId(out, "RIFF");
        put32(out, 0);  // patched below
        putId(out, "WAVE");
        // Extra chunks are copied as given, so they must already carry their own pad byte.
        out.insert(out.end(), chunksBeforeFormat.begin(), chunksBeforeFormat.end());
        putId(out, "fmt ");
        put32(out, static_cast<std::uint32_t>(fmt.size()));
        out.insert(out.end(), fmt.begin(), fmt.end());
        putId(out, "data");
        // declaredDataSize is written even when it exceeds the bytes that follow, which is how
        // tests make a truncated data chunk.
        put32(out, static_cast<std::uint32_t>(declaredDataSize >= 0
                                                  ? declaredDataSize
                                                  : static_cast<long long>(data.size())));
        out.insert(out.end(), data.begin(), data.end());
        // The RIFF size counts everything after the first 8 bytes. A default file with four
        // samples is 52 bytes, so it declares 44.
        const auto riff = static_cast<std::uint32_t>(out.size() - 8);
        std::memcpy(out.data() + 4, &riff, 4);
        return out;
    }

    void write(const std::filesystem::path& path) const {
        const auto b = bytes();
        // The file is opened in binary mode so the bytes are written unchanged.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
};

// A 16-bit mono WAV file at 44100 Hz of the samples.
inline void writeMonoWav(const std::filesystem::path& path,
                         const std::vector<std::int16_t>& samples) {
    // The default fields give 16-bit mono PCM at 44100 Hz.
    WavBytes wav;
    wav.addSamples16(samples);
    wav.write(path);
}

}  // namespace doveded::testing
