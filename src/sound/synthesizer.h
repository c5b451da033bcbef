#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace doveded {

struct SynthesizerOptions {
    double sampleRate = 44100.0;
    int midiChannels = 16;  // a multiple of 16; the song sampler gives each voice a channel
    int polyphony = 256;
    float gain = 1.0f;  // master gain: a six-note chord peaks at about a fifth of full scale
};

// One FluidSynth synthesiser: SoundFont presets on MIDI channels, rendered on request. Every
// member may be called from any thread (the FluidSynth API is thread-safe); process() is
// meant for the one audio thread or offline renderer that pulls the sound.
//
// The reverb is FluidSynth's own, taken as a separate signal (full send on every channel) so
// that the caller can mix wet and dry as it likes. Chorus is off.
class Synthesizer {
  public:
    explicit Synthesizer(SynthesizerOptions options = {});
    ~Synthesizer();
    Synthesizer(const Synthesizer&) = delete;
    Synthesizer& operator=(const Synthesizer&) = delete;

    // Loads a SoundFont 2 bank. A missing, unreadable or non-SoundFont file is refused before
    // it reaches the loader; the reason is returned. Nothing on success.
    std::optional<std::string> loadSoundFont(const std::filesystem::path& file);
    bool hasSoundFont() const { return soundFontId_ >= 0; }
    const std::filesystem::path& soundFontFile() const { return soundFontFile_; }

    // Whether the loaded bank has the preset.
    bool hasPreset(int bank, int program) const;
    // Puts the preset on the channel; false when there is no bank or no such preset.
    bool selectProgram(int channel, int bank, int program);

    // Velocity 1 to 127; keys and velocities out of range are ignored.
    void noteOn(int channel, int key, int velocity);
    void noteOff(int channel, int key);
    void controlChange(int channel, int controller, int value);
    // Releases the channel's notes (or every channel's with -1) as a note-off would.
    void allNotesOff(int channel = -1);
    // Cuts the channel's sound (or every channel's with -1) at once.
    void allSoundsOff(int channel = -1);

    // Moves every key of the channel by the same number of cents (a reference pitch other
    // than 440 Hz); sounding notes follow at once.
    void setTuningCents(int channel, double cents);
    void setReverbEnabled(bool on);
    void setReverbShape(double roomSize, double damping, double width);
    void setGain(float gain);

    // Adds the next frames of sound into the buffers: the dry signal into dryLeft/dryRight and,
    // when they are given, the reverb's output into wetLeft/wetRight. Without wet buffers the
    // reverb is mixed into the dry ones.
    void process(int frames, float* dryLeft, float* dryRight, float* wetLeft = nullptr,
                 float* wetRight = nullptr);

    double sampleRate() const { return options_.sampleRate; }
    int midiChannels() const { return options_.midiChannels; }
    int activeVoiceCount() const;

  private:
    struct Handles;
    SynthesizerOptions options_;
    std::unique_ptr<Handles> handles_;
    int soundFontId_ = -1;
    std::filesystem::path soundFontFile_;
};

// Routes FluidSynth's own messages into our log (as debug lines: callers log what matters to
// the user in their own words). Called by everything here that creates FluidSynth objects.
void routeFluidSynthLog();

}  // namespace doveded
