#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "screens/tuner/freq_view_controller.h"
#include "tuner/audio_input.h"
#include "tuner/tuner_instrument.h"

namespace doveded {

struct TimedTunerReading {
    double time = 0;  // seconds from the start of the samples to the block that gave it
    TunerReading reading;
};

struct OfflineTunerOptions {
    float referenceFrequency = 440.0f;
    TunerInstrument instrument;
    std::size_t blockFrames = kCaptureBlockFrames;
};

// Runs the whole tuner over recorded samples (44100 Hz mono) as if they were being captured:
// block by block through the capture controller, the detector and the tuner screen, on a
// virtual clock that advances by each block's duration, so that the median, the one-second
// clearing and the one-analysis-at-a-time rule behave as they do live. Returns each reading
// the face showed, in order.
std::vector<TimedTunerReading> tuneSamples(const std::vector<std::int16_t>& samples,
                                           const OfflineTunerOptions& options);

}  // namespace doveded
