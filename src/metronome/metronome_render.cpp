/*
 * Renders the metronome offline on virtual time. A model runs on a manual clock and queue, and a
 * display tick is posted and the queue drained for each frame. Its clicks go into an offline click
 * stream, which is pulled into a mono buffer up to the elapsed virtual time after each frame, as
 * an audio thread would pull it. The stream's origin is taken from the model's grid start once the
 * first tick has set it. Beat announcements are recorded by an observer, timed from the first
 * click.
 */
#include "metronome/metronome_render.h"

#include <algorithm>
#include <cmath>

#include "metronome/metronome_model.h"
#include "platform/notification_names.h"
#include "platform/platform.h"

namespace doveded {

namespace {
// Virtual time starts away from zero, which the engine reads as "not started".
constexpr double kStartTime = 100.0;
// Samples asked of the stream per render call.
constexpr int kPullBlock = 4096;
// Time run past the end so that the last beats are announced.
constexpr double kRunOn = 0.2;
}  // namespace

MetronomeRendering renderMetronome(const MetronomeRenderOptions& options,
                                   const SoundEngineConfig& engine) {
    ManualClock clock(kStartTime);
    ManualMainQueue queue(clock);
    NotificationCenter center(kAppIdentifier);
    InlineWorkQueue high("HighPrioritySerialQueue", &queue);
    std::vector<std::string> soundNames = options.soundNames;
    auto sounds = std::make_shared<ClickSounds>(engine);
    std::shared_ptr<ClickStream> stream = ClickStream::offline(sounds);

    MetronomeRendering out;
    out.sampleRate = static_cast<int>(std::lround(sounds->sampleRate()));
    const double rate = sounds->sampleRate();
    // Negative seconds give a length of 0.
    const auto total =
        static_cast<std::size_t>(std::llround(std::max(options.seconds, 0.0) * rate));
    out.samples.reserve(total);

    MetronomeModel model(MetronomeContext{clock, queue, center, high, soundNames}, stream);
    const int beats = std::clamp(options.beatsPerBar, 0, 255);
    model.setBeatsPerBar(static_cast<std::uint8_t>(beats));
    model.setNoteDuration(static_cast<std::uint8_t>(std::clamp(options.noteDuration, 0, 255)));
    model.setBPM(static_cast<std::uint16_t>(std::clamp(options.bpm, 0, 65535)));
    model.setTickTypeArray(fitTickTypes(options.kinds.value_or(defaultTickTypes(beats)), beats));

    std::uint64_t announced = 0;
    center.addObserver(&out, kUpdateBeatNotification, [&](const Notification& n) {
        const int* kind = std::any_cast<int>(&n.object);
        // Times come from counting announcements, not from the clock: with timePerItem 0.5 the
        // fourth announcement is placed at 1.5 s. Beats at or past `seconds` are still counted but
        // not recorded.
        const double time = static_cast<double>(announced++) * model.timePerItem();
        if (kind && time < options.seconds)
            out.beats.push_back(RenderedBeat{time, *kind, model.soundNameForKind(*kind)});
    });

    std::vector<float> left(kPullBlock), right(kPullBlock);
    const auto pullTo = [&](std::size_t target) {
        target = std::min(target, total);
        while (out.samples.size() < target) {
            const int n =
                static_cast<int>(std::min<std::size_t>(kPullBlock, target - out.samples.size()));
            std::fill_n(left.begin(), n, 0.0f);
            std::fill_n(right.begin(), n, 0.0f);
            stream->render(n, left.data(), right.data());
            for (int i = 0; i < n; ++i)
                out.samples.push_back(0.5f * (left[static_cast<std::size_t>(i)] +
                                              right[static_cast<std::size_t>(i)]));
        }
    };

    model.start();
    double last = clock.now();
    const double interval = 1.0 / (options.framesPerSecond > 0 ? options.framesPerSecond : 60.0);
    // E.g. 10 s at 60 fps gives 11 × 60 + 2 = 662 frames at most.
    const auto maxFrames =
        static_cast<std::int64_t>((options.seconds + 1.0) / interval) + 2;  // guards a zero tempo
    for (std::int64_t frame = 1; frame <= maxFrames; ++frame) {
        double due = kStartTime + static_cast<double>(frame) * interval;
        // Lateness shifts only this frame; negative values are ignored.
        if (options.frameLateness) due += std::max(0.0, options.frameLateness(frame));
        // The clock never runs backwards: a frame due before the previous late one is handled at
        // the same time as it.
        due = std::max(due, last);
        last = due;
        queue.advanceTo(due);
        center.post(kDisplayTimerTickEvent);
        queue.drain();
        // The origin is set once, at the first frame after which the model has a nonzero grid
        // start; start() leaves that start for the next tick to set.
        if (!stream->origin() && model.metronomeStartTime() != 0.0)
            stream->setOrigin(model.metronomeStartTime());
        const auto origin = stream->origin();
        if (!origin) continue;
        const double elapsed = clock.now() - *origin;
        // Pulls up to the sample of the current elapsed time: 0.5 s at 44100 Hz is 22050 samples.
        // Before the origin, elapsed is negative and nothing is pulled.
        pullTo(static_cast<std::size_t>(std::max<long long>(0, std::llround(elapsed * rate))));
        // Runs a little past the end so that the last beats inside `seconds` are still announced.
        if (elapsed > options.seconds + kRunOn) break;
    }
    // The buffer ends at exactly `total` samples, even when the loop stopped early or no origin
    // was ever set.
    pullTo(total);
    center.removeObserver(&out);
    out.stats = stream->stats();
    return out;
}

}  // namespace doveded
