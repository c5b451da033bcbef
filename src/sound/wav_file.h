#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace doveded {

// RIFF/WAVE files of linear PCM. We write 16-bit; we read 8, 16, 24 and 32-bit integer PCM and
// 32-bit float, any channel count, so that files from other programs can be analysed.
struct WavAudio {
    int sampleRate = 44100;
    int channels = 1;
    std::vector<float> samples;  // interleaved, full scale is ±1

    std::size_t frames() const {
        return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0;
    }
    double seconds() const {
        return sampleRate > 0 ? static_cast<double>(frames()) / sampleRate : 0.0;
    }
    // The channels averaged, as 16-bit samples (clipped at full scale).
    std::vector<std::int16_t> mono16() const;
};

// A float sample in ±1 as a 16-bit one, rounded and clipped.
std::int16_t toPcm16(float sample);
std::vector<std::int16_t> toPcm16(std::span<const float> samples);

// Writes 16-bit PCM. The file is written beside its final name and moved into place, so a
// failed write never leaves a truncated file where an old one was. Returns an error text, or
// nothing on success.
std::optional<std::string> writeWav(const std::filesystem::path& path,
                                    std::span<const std::int16_t> interleaved, int sampleRate,
                                    int channels = 1);
std::optional<std::string> writeWav(const std::filesystem::path& path,
                                    std::span<const float> interleaved, int sampleRate,
                                    int channels = 1);

struct WavReadResult {
    std::optional<WavAudio> audio;
    std::string error;  // why the file could not be read, when audio is absent
};
WavReadResult readWav(const std::filesystem::path& path);
// The same from bytes already in memory.
WavReadResult parseWav(std::span<const std::uint8_t> bytes);

}  // namespace doveded
