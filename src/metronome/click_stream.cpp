/*
 * Renders each metronome click sound once into a cached stereo sample and mixes the samples into
 * an audio stream at the frames that match their media-clock times. ClickSounds turns a click name
 * into a sample through a fresh synthesiser per sound, caching successes and remembering failures.
 * ClickStream keeps a time-ordered pending list under a mutex, which scheduleClick and playNow
 * fill from any thread and render drains on the audio thread into a fixed array of voices. A
 * click's frame comes from a fixed origin offline, or from an anchor that follows the clock live.
 * LiveClickOutput connects the audio bus lazily on first use and drops it before the stream is
 * destroyed.
 */
#include "metronome/click_stream.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/log.h"
#include "sound/sound_font.h"
#include "sound/sound_player.h"
#include "sound/sound_programs.h"
#include "sound/synthesizer.h"

namespace doveded {

namespace {

constexpr int kDrumChannel = 9;  // General MIDI's percussion channel
// Frames per synthesiser call while rendering a click; the quiet test runs per block, so the
// cut-off point is found to 256 frames before the tail is trimmed frame by frame.
constexpr int kRenderBlock = 256;
// A click has ended when it stays below this level (-80 dB) for kQuietBlocks blocks.
constexpr float kQuietLevel = 1e-4f;
constexpr int kQuietBlocks = 4;
// A click is never cut before this length, even if its first blocks are quiet: at 48000 Hz at
// least 960 frames are rendered.
constexpr double kMinClickSeconds = 0.02;
// The live mapping follows the audio clock's drift over about this many seconds, so that the
// callbacks' own jitter hardly moves it; a jump larger than kReanchor (a stall, a suspended
// device) starts it afresh.
constexpr double kTrackSeconds = 4.0;
constexpr double kReanchor = 0.25;

// Strips the text after the last dot: "Kick.wav" gives "Kick" and "a.b.c" gives "a.b"; a name with
// no dot, or whose only dot is its first character, is kept whole.
std::string withoutExtension(const std::string& name) {
    const auto dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

}  // namespace

// With live off, a LiveClickOutput built on this configuration never connects an audio bus; when
// no SoundFont is found, soundFont stays empty and soundFontProblem says why.
SoundEngineConfig offlineClickConfig(const std::filesystem::path& resources) {
    SoundEngineConfig config;
    config.output.live = false;
    config.resources = resources;
    SoundFontSearch search;
    search.resources = resources;
    const auto found = locateSoundFont(search);
    config.soundFont = found.file;
    config.soundFontProblem = found.problem;
    return config;
}

// --- ClickSounds

ClickSounds::ClickSounds(SoundEngineConfig config) : config_(std::move(config)) {}

ClickSounds::~ClickSounds() = default;

// The cache key is the base name, so "Kick" and "Kick.wav" share one sample. A failure is
// remembered in failed_, so the warning is logged once per name and rendering is not tried again.
// Rendering runs under mutex_, so concurrent first requests wait for each other.
std::shared_ptr<const ClickSample> ClickSounds::sample(const std::string& name) {
    const std::string base = withoutExtension(name);
    std::lock_guard lock(mutex_);
    if (auto it = cache_.find(base); it != cache_.end()) return it->second;
    if (failed_.count(base)) return nullptr;
    auto sample = render(base);
    if (!sample) {
        failed_.insert(base);
        std::string where = config_.soundFont ? config_.soundFont->string() : "no SoundFont";
        if (!config_.soundFont && !config_.soundFontProblem.empty())
            where += " (" + config_.soundFontProblem + ")";
        logWarning("Failed: " + where + ", " +
                   (config_.resources / "SoundPrograms.plist").string() + ", click \"" + base +
                   "\"");
        return nullptr;
    }
    cache_.emplace(base, sample);
    return sample;
}

// Gives nothing when SoundPrograms has no click for the name, when no SoundFont is configured, or
// when an earlier load of the bank failed; engineFailed_ is never cleared, so one bad bank
// silences every later name.
std::shared_ptr<const ClickSample> ClickSounds::render(const std::string& name) {
    const auto click = SoundPrograms::shared(config_.resources).clickFor(name);
    if (!click || engineFailed_ || !config_.soundFont) return nullptr;
    // A synthesiser of its own for each sound: a voice reused from an earlier note starts with
    // that note's filter state, which would make a click's attack depend on what came before.
    Synthesizer synth(SynthesizerOptions{.sampleRate = sampleRate()});
    if (auto error = synth.loadSoundFont(*config_.soundFont)) {
        logOnce("metronome.bad-soundfont:" + config_.soundFont->string(), LogLevel::Warning,
                "Sound bank not usable for the clicks (" + *error + ")");
        engineFailed_ = true;
        return nullptr;
    }
    synth.setReverbEnabled(false);
    synth.setGain(kGain);
    // A missing preset fails only this name; engineFailed_ stays false, so other names still
    // render.
    if (!synth.selectProgram(kDrumChannel, click->preset.bank, click->preset.program))
        return nullptr;
    auto out = std::make_shared<ClickSample>();
    const auto maxFrames = static_cast<std::size_t>(kMaxSeconds * sampleRate());
    const auto minFrames = static_cast<std::size_t>(kMinClickSeconds * sampleRate());
    std::vector<float> left(kRenderBlock), right(kRenderBlock);
    synth.noteOn(kDrumChannel, click->key, kVelocity);
    int quiet = 0;
    // Renders 256-frame blocks until four blocks in a row are quiet and the minimum length is
    // reached, or until kMaxSeconds: at 48000 Hz at most 96000 frames, and at least 1024 trailing
    // quiet frames before stopping.
    while (out->frames() < maxFrames) {
        std::fill(left.begin(), left.end(), 0.0f);
        std::fill(right.begin(), right.end(), 0.0f);
        synth.process(kRenderBlock, left.data(), right.data());
        float peak = 0.0f;
        for (int i = 0; i < kRenderBlock; ++i)
            peak = std::max({peak, std::abs(left[static_cast<std::size_t>(i)]),
                             std::abs(right[static_cast<std::size_t>(i)])});
        out->left.insert(out->left.end(), left.begin(), left.end());
        out->right.insert(out->right.end(), right.begin(), right.end());
        // Any block above the level resets the count, so a quiet gap inside the sound does not end
        // it.
        quiet = peak < kQuietLevel ? quiet + 1 : 0;
        if (quiet >= kQuietBlocks && out->frames() >= minFrames) break;
    }
    // Drop the silent tail, keeping the sound's own fade.
    std::size_t end = out->frames();
    // Scans back from the end to the last frame where either channel reaches kQuietLevel; the
    // quiet blocks that ended the loop are removed here.
    while (end > 0 && std::abs(out->left[end - 1]) < kQuietLevel &&
           std::abs(out->right[end - 1]) < kQuietLevel)
        --end;
    if (end == 0) return nullptr;  // the kit has no sound on that key
    out->left.resize(end);
    out->right.resize(end);
    return out;
}

// --- ClickStream

std::unique_ptr<ClickStream> ClickStream::offline(std::shared_ptr<ClickSounds> sounds,
                                                  std::optional<double> origin) {
    // Without a clock the frames follow origin_; while origin_ is unset, frameForLocked gives
    // nothing and render starts no grid click.
    return std::unique_ptr<ClickStream>(new ClickStream(std::move(sounds), nullptr, 0.0, origin));
}

// Only a pointer to the clock is kept, so the clock must outlive the stream.
std::unique_ptr<ClickStream> ClickStream::live(std::shared_ptr<ClickSounds> sounds,
                                               const Clock& clock, double latency) {
    return std::unique_ptr<ClickStream>(
        new ClickStream(std::move(sounds), &clock, latency, std::nullopt));
}

ClickStream::ClickStream(std::shared_ptr<ClickSounds> sounds, const Clock* clock, double latency,
                         std::optional<double> origin)
    : sounds_(std::move(sounds)),
      sampleRate_(sounds_->sampleRate()),
      clock_(clock),
      latency_(latency),
      origin_(origin) {
    // Room for 64 pending clicks up front, so inserting below that count does not reallocate while
    // render waits on the lock.
    pending_.reserve(64);
}

void ClickStream::setOrigin(double origin) {
    std::lock_guard lock(mutex_);
    origin_ = origin;
}

std::optional<double> ClickStream::origin() const {
    std::lock_guard lock(mutex_);
    return origin_;
}

void ClickStream::prepare(const std::vector<std::string>& sounds) {
    for (const auto& s : sounds) sounds_->sample(s);
}

// The sample is fetched, and rendered if new, before mutex_ is taken, so rendering never holds up
// the audio thread. The gain is read from SoundPlayer::volume now, so a later volume change leaves
// clicks already pending at their old level.
void ClickStream::scheduleClick(double time, const std::string& sound) {
    auto sample = sounds_->sample(sound);
    if (!sample) return;
    const float gain = SoundPlayer::volume();
    std::lock_guard lock(mutex_);
    // A click handed over again after it has started (taken back and re-sent while the audio
    // thread was already playing it) must not sound twice.
    if (lastStarted_ && time <= *lastStarted_) {
        ++stats_.duplicates;
        return;
    }
    // upper_bound keeps pending_ sorted by time, with a click of equal time after the existing
    // ones; playNow entries at minus infinity stay in front. render relies on this order to stop
    // at the first click not yet due.
    const auto at = std::upper_bound(pending_.begin(), pending_.end(), time,
                                     [](double t, const Pending& p) { return t < p.time; });
    pending_.insert(at, Pending{time, std::move(sample), gain, false});
}

void ClickStream::cancelClicksFrom(double from) {
    std::lock_guard lock(mutex_);
    // playNow entries and lastStarted_ are kept, so a click re-sent for an already started time is
    // still refused as a duplicate.
    std::erase_if(pending_, [from](const Pending& p) { return !p.now && p.time >= from; });
}

void ClickStream::cancelClicks() {
    std::lock_guard lock(mutex_);
    // Clearing lastStarted_ lets a new grid reuse times at or before the last click started.
    std::erase_if(pending_, [](const Pending& p) { return !p.now; });
    lastStarted_.reset();
}

void ClickStream::playNow(const std::string& sound) {
    auto sample = sounds_->sample(sound);
    if (!sample) return;
    const float gain = SoundPlayer::volume();
    std::lock_guard lock(mutex_);
    // At minus infinity with now set, render starts it at the first frame of its next block
    // without a frame lookup, and it counts in no statistic and leaves lastStarted_ alone.
    pending_.insert(pending_.begin(), Pending{-std::numeric_limits<double>::infinity(),
                                              std::move(sample), gain, true});
}

std::size_t ClickStream::pendingCount() const {
    std::lock_guard lock(mutex_);
    return pending_.size();
}

ClickStream::Stats ClickStream::stats() const {
    std::lock_guard lock(mutex_);
    return stats_;
}

std::optional<std::int64_t> ClickStream::frameFor(double time) const {
    std::lock_guard lock(mutex_);
    return frameForLocked(time);
}

// Live: frame = anchorFrame_ + round((time + latency_ − anchorTime_) × rate); with anchor frame
// 48000 at time 10.0, latency 0.03 and 48000 Hz, a click at 10.5 falls on 48000 + 25440 = 73440.
// Offline: round((time − origin) × rate).
std::optional<std::int64_t> ClickStream::frameForLocked(double time) const {
    if (clock_) {
        if (!anchored_) return std::nullopt;
        return anchorFrame_ + std::llround((time + latency_ - anchorTime_) * sampleRate_);
    }
    if (!origin_) return std::nullopt;
    return std::llround((time - *origin_) * sampleRate_);
}

// The first call anchors the current clock reading to the current frame. Later calls predict the
// clock time of the current frame from the anchor, re-anchor when the error passes kReanchor, and
// otherwise move anchorTime_ by the error times frames / rate / kTrackSeconds, capped at 1: a
// 512-frame callback at 48000 Hz takes about 0.27% of the error.
void ClickStream::updateLiveMapping(int frames) {
    const double now = clock_->now();
    const std::int64_t pos = position_.load();
    if (!anchored_) {
        anchored_ = true;
        anchorTime_ = now;
        anchorFrame_ = pos;
        return;
    }
    const double predicted = anchorTime_ + static_cast<double>(pos - anchorFrame_) / sampleRate_;
    const double error = now - predicted;
    if (std::abs(error) > kReanchor) {
        anchorTime_ = now;
        anchorFrame_ = pos;
        return;
    }
    anchorTime_ += error * std::min(1.0, frames / sampleRate_ / kTrackSeconds);
}

// Each voice playing the same sample object, not yet fading, is given a cut at this start's frame
// unless it already has an earlier one; ClickSounds hands the same object for every request of one
// name. The new click takes the first empty voice, or else replaces the voice furthest into its
// sound at once, with no fade.
void ClickStream::startVoice(std::shared_ptr<const ClickSample> sample, float gain, int delay) {
    Voice* slot = nullptr;
    for (Voice& v : voices_) {
        if (v.sample == sample && v.fadeLeft < 0 && (v.cutAt < 0 || v.cutAt > delay))
            v.cutAt = delay;
        if (!slot && !v.sample) slot = &v;
    }
    if (!slot) {
        // Every voice busy: the one furthest into its sound gives way.
        slot = &*std::max_element(voices_.begin(), voices_.end(),
                                  [](const Voice& a, const Voice& b) { return a.pos < b.pos; });
    }
    *slot = Voice{std::move(sample), 0, gain, delay, -1, -1};
}

// Adds into the buffers without clearing them. Under the lock it updates the live mapping and
// takes every due pending click off the list; voice starts and mixing then run without the lock.
void ClickStream::render(int frames, float* left, float* right) {
    if (frames <= 0) return;
    struct Start {
        std::shared_ptr<const ClickSample> sample;
        float gain = 0.0f;
        int delay = 0;
    };
    std::array<Start, kVoices> starts;
    int startCount = 0;
    // position_ moves only at the end of render, so this read is the first frame of this block.
    const std::int64_t blockStart = position_.load();
    {
        std::lock_guard lock(mutex_);
        if (clock_) updateLiveMapping(frames);
        auto it = pending_.begin();
        while (it != pending_.end()) {
            int delay = 0;
            if (!it->now) {
                const auto frame = frameForLocked(it->time);
                // Nothing mapped yet, or a frame beyond this block: the list is sorted, so the
                // rest waits too.
                if (!frame || *frame >= blockStart + frames) break;  // later ones are later still
                if (*frame < blockStart) {
                    // More than kLateTolerance late (1440 frames at 48000 Hz) is dropped; less
                    // sounds at the block's first frame and counts as late.
                    if (static_cast<double>(blockStart - *frame) / sampleRate_ > kLateTolerance) {
                        ++stats_.dropped;
                        it = pending_.erase(it);
                        continue;
                    }
                    ++stats_.late;
                } else {
                    delay = static_cast<int>(*frame - blockStart);
                }
                ++stats_.started;
                lastStarted_ = std::max(lastStarted_.value_or(it->time), it->time);
            }
            // Due clicks beyond kVoices in one block are taken off the list without being started.
            if (startCount < kVoices) starts[startCount++] = Start{it->sample, it->gain, delay};
            it = pending_.erase(it);
        }
    }
    // Starts in frame order, so that a later click of a sound cuts an earlier one.
    std::stable_sort(starts.begin(), starts.begin() + startCount,
                     [](const Start& a, const Start& b) { return a.delay < b.delay; });
    for (int i = 0; i < startCount; ++i)
        startVoice(std::move(starts[i].sample), starts[i].gain, starts[i].delay);

    for (Voice& v : voices_) {
        if (!v.sample) continue;
        const ClickSample& s = *v.sample;
        bool finished = false;
        // A cut turns into a kCutFrames fade: the gain is scaled by 64/64, 63/64, … 1/64 on
        // successive frames, and the voice ends when fadeLeft reaches 0.
        for (int i = v.delay; i < frames; ++i) {
            if (v.pos >= s.frames()) {
                finished = true;
                break;
            }
            float g = v.gain;
            if (v.fadeLeft < 0 && v.cutAt >= 0 && i >= v.cutAt) v.fadeLeft = kCutFrames;
            if (v.fadeLeft >= 0) {
                if (v.fadeLeft == 0) {
                    finished = true;
                    break;
                }
                g *= static_cast<float>(v.fadeLeft) / kCutFrames;
                --v.fadeLeft;
            }
            left[i] += s.left[v.pos] * g;
            right[i] += s.right[v.pos] * g;
            ++v.pos;
        }
        // delay and cutAt count frames within this block, so a voice that goes on has them
        // cleared; fadeLeft carries over, letting a fade span blocks.
        if (finished || v.pos >= s.frames()) {
            v = Voice{};
        } else {
            v.delay = 0;
            v.cutAt = -1;
        }
    }
    position_.fetch_add(frames);
}

// Renders in chunks of at most 4096 frames, since render takes an int count, then averages the two
// channels into the first buffer.
std::vector<float> ClickStream::renderMono(std::size_t frames) {
    std::vector<float> mono(frames, 0.0f), right(frames, 0.0f);
    for (std::size_t done = 0; done < frames;) {
        const int n = static_cast<int>(std::min<std::size_t>(4096, frames - done));
        render(n, mono.data() + done, right.data() + done);
        done += static_cast<std::size_t>(n);
    }
    for (std::size_t i = 0; i < frames; ++i) mono[i] = 0.5f * (mono[i] + right[i]);
    return mono;
}

// --- LiveClickOutput

LiveClickOutput::LiveClickOutput(SoundEngineConfig config, const Clock& clock, double latency)
    : config_(std::move(config)),
      sounds_(std::make_shared<ClickSounds>(config_)),
      stream_(ClickStream::live(sounds_, clock, latency)) {}

// The lock keeps an open() on another thread from connecting while the connection is being
// dropped.
LiveClickOutput::~LiveClickOutput() {
    std::lock_guard lock(openMutex_);
    output_.reset();  // stops the audio thread before the stream goes
}

// The first call connects only when the configuration is live; opened_ is set either way, so a
// failed or non-live open is never retried. Later calls just wake an existing connection.
void LiveClickOutput::open() {
    std::lock_guard lock(openMutex_);
    if (opened_) {
        if (output_) output_->wake();
        return;
    }
    opened_ = true;
    if (config_.output.live) output_ = AudioBus::connect(config_.output, *stream_);
}

// Samples are rendered before the output opens, so the first audio callbacks do not meet an
// unready sound.
void LiveClickOutput::prepare(const std::vector<std::string>& sounds) {
    stream_->prepare(sounds);
    open();
}

void LiveClickOutput::scheduleClick(double time, const std::string& sound) {
    open();
    stream_->scheduleClick(time, sound);
}

// Cancelling never opens the output.
void LiveClickOutput::cancelClicksFrom(double from) {
    stream_->cancelClicksFrom(from);
}

void LiveClickOutput::cancelClicks() {
    stream_->cancelClicks();
}

void LiveClickOutput::playNow(const std::string& sound) {
    open();
    stream_->playNow(sound);
}

std::string LiveClickOutput::driver() const {
    std::lock_guard lock(openMutex_);
    return output_ ? output_->driver() : std::string();
}

}  // namespace doveded
