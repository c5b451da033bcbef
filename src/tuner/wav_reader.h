#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace doveded {

// A file the tuner cannot take, with the reason in words.
struct WavError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// What a WAV file held, and the tuner's samples made from it.
struct TunerAudio {
    // 44100 Hz, mono, signed 16-bit.
    std::vector<std::int16_t> samples;
    // The file's own format.
    std::uint16_t formatTag = 0;  // 1 integer PCM, 3 IEEE float
    int channels = 0;
    int sampleRate = 0;
    int bitsPerSample = 0;
    std::size_t frames = 0;  // frames read from the file
    // The data chunk ended before the length its header gave; what was there was used.
    bool truncated = false;
    // Each conversion made, in words ("mixed 2 channels to mono", "resampled from 48000 Hz").
    std::vector<std::string> conversions;
};

// Reads a RIFF/WAVE file of integer PCM (8, 16, 24 or 32 bits) or IEEE float (32 or 64 bits),
// any number of channels and any sample rate from 1000 to 768000 Hz, and converts it to what
// the tuner listens to: channels averaged to mono, samples scaled to 16 bits, the rate
// resampled to 44100 Hz (linear interpolation, which keeps every frequency where it was). A
// data chunk cut short is used as far as it goes. Anything else is refused with a WavError
// saying why.
TunerAudio readWavForTuner(const std::filesystem::path& path);
TunerAudio parseWavForTuner(std::span<const std::uint8_t> bytes);

}  // namespace doveded
