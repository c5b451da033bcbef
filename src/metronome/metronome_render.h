#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "metronome/click_stream.h"

namespace doveded {

struct MetronomeRenderOptions {
    int bpm = 120;
    int beatsPerBar = 4;
    int noteDuration = 4;
    // The kinds of the bar's beats; the default kinds when absent, and brought to beatsPerBar.
    std::optional<std::vector<int>> kinds;
    std::vector<std::string> soundNames = {"Kick", "HiHat", "WoodBlock", ""};
    double seconds = 10.0;
    double framesPerSecond = 60.0;
    // How late display frame k comes, in seconds (frames are never early); none by default.
    std::function<double(std::int64_t frame)> frameLateness;
};

// A beat as the engine announced it, timed from the first click.
struct RenderedBeat {
    double time = 0.0;  // its place on the grid
    int kind = 0;
    std::string sound;  // empty for a silent beat
};

struct MetronomeRendering {
    int sampleRate = 44100;
    std::vector<float> samples;  // mono
    std::vector<RenderedBeat> beats;
    ClickStream::Stats stats;
};

// Runs the metronome engine on virtual time, display frame by display frame, with its clicks
// going into an offline click stream that is pulled as time passes, as an audio thread would
// pull it. The audio starts at the first click and lasts `seconds`.
MetronomeRendering renderMetronome(const MetronomeRenderOptions& options,
                                   const SoundEngineConfig& engine);

}  // namespace doveded
