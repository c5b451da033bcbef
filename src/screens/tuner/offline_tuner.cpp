/*
 * Runs a FreqViewController over recorded samples with a manual clock and main queue, an inline
 * analysis queue and a buffer-backed input, recording each reading with the virtual time at which
 * it reached the face. Every object lives on this function's stack and goes away when it returns,
 * after the screen's disappearance has been drained.
 */
#include "screens/tuner/offline_tuner.h"

#include <algorithm>
#include <memory>

#include "platform/clock.h"
#include "platform/main_queue.h"
#include "platform/notification_center.h"
#include "platform/platform.h"
#include "platform/work_queue.h"
#include "tuner/audio_controller.h"
#include "tuner/buffer_audio_input.h"

namespace doveded {

std::vector<TimedTunerReading> tuneSamples(const std::vector<std::int16_t>& samples,
                                           const OfflineTunerOptions& options) {
    ManualClock clock;
    ManualMainQueue mainQueue(clock);
    // The analysis runs inline, at once: as if the analysis queue always kept up.
    InlineWorkQueue analysisQueue("HighPrioritySerialQueue", &mainQueue);
    NotificationCenter notifications(kAppIdentifier);

    auto device = std::make_unique<BufferAudioInput>(samples, "Recorded samples");
    // Kept before ownership of the device moves into the controller; it stays usable while audio
    // lives.
    BufferAudioInput& input = *device;
    AudioController audio(std::move(device), mainQueue);
    const float reference = options.referenceFrequency;
    FreqViewController tuner(
        {audio, mainQueue, analysisQueue, notifications, [reference] { return reference; }},
        options.instrument);

    std::vector<TimedTunerReading> readings;
    tuner.setReadingHook([&](const TunerReading& reading) {
        // Each reading is stamped with the virtual clock, at the end of the block that produced
        // it.
        readings.push_back({clock.now(), reading});
    });
    tuner.viewWillAppear();
    // Runs startup work posted by viewWillAppear before the first block.
    mainQueue.drain();

    const double sampleRate = AudioController::audioFormat().sampleRate;
    // A block size of 0 is treated as 1.
    const std::size_t block = std::max<std::size_t>(1, options.blockFrames);
    std::size_t captured = 0;
    while (input.remaining() > 0) {
        // A block is handed over once it has been captured, at the end of its time span.
        captured += std::min(block, input.remaining());
        // Example: 1024-frame blocks at 44100 Hz move the clock to about 0.0232 s, 0.0464 s and so
        // on; a short last block counts only its remaining frames.
        mainQueue.advanceTo(static_cast<double>(captured) / sampleRate);
        input.deliverBlock(block);
        mainQueue.drain();
    }
    tuner.viewWillDisappear();
    // Lets the clearing and "closeTuner" work run while every object is still alive.
    mainQueue.drain();
    return readings;
}

}  // namespace doveded
