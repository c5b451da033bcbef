/*
 * Drives the metronome from display-timer ticks: the first tick after a start fixes a start time
 * on the clock, and ticks post delayed beat notifications on the main queue and hand the clicks of
 * the coming audio window to the ClickOutput through the high-priority queue. Each beat
 * notification returns through the observer to playSound, which advances beatCount_, so the
 * visible beat moves only as announced beats arrive. Audio clicks follow their own counter,
 * audioIndex_, on the grid start time + index × timePerItem_. Tempo and note-value changes restart
 * the grid, while bar-length and beat-kind changes take back and resend the clicks not yet due.
 */
#include "metronome/metronome_model.h"

#include <algorithm>
#include <cmath>

#include "platform/notification_names.h"

namespace doveded {

namespace {
// Bounds the clicks handed over in one tick, whatever the tempo and note value.
constexpr int kMaxClicksPerTick = 64;

// The beat kind comes as an int or int64 payload; any other payload counts as kTick1.
int kindFromNotification(const Notification& n) {
    if (const int* k = std::any_cast<int>(&n.object)) return *k;
    if (const auto* k = std::any_cast<std::int64_t>(&n.object)) return static_cast<int>(*k);
    return beat_kind::kTick1;
}
}  // namespace

// The first beat is accented; beats are grouped in threes when the count divides by 3, else in
// fours, and a group start before beats − 2 is also accented when the count divides by the group.
// 6 gives accents at 0 and 3, 12 at 0, 3, 6, 9, 8 at 0 and 4, while 4 or 5 give only 0.
std::vector<int> defaultTickTypes(int beats) {
    if (beats <= 0) return {};
    std::vector<int> kinds(static_cast<std::size_t>(beats), beat_kind::kTick1);
    kinds[0] = beat_kind::kAccent;
    const int group = beats % 3 == 0 ? 3 : 4;
    if (beats % group == 0) {
        for (int i = group; i < beats - 2; i += group)
            kinds[static_cast<std::size_t>(i)] = beat_kind::kAccent;
    }
    return kinds;
}

// Any kind outside kAccent..kSilent becomes kTick1, the list is cut to the beat count, and missing
// places take the defaults: a two-entry list for four beats gains the default third and fourth
// kinds. A negative count gives an empty list.
std::vector<int> fitTickTypes(std::vector<int> kinds, int beats) {
    const std::size_t n = static_cast<std::size_t>(std::max(beats, 0));
    const std::vector<int> defaults = defaultTickTypes(beats);
    for (int& k : kinds)
        if (k < beat_kind::kAccent || k > beat_kind::kSilent) k = beat_kind::kTick1;
    if (kinds.size() > n) kinds.resize(n);
    for (std::size_t i = kinds.size(); i < n; ++i) kinds.push_back(defaults[i]);
    return kinds;
}

// The observers capture this, so the destructor must remove them before the model goes.
MetronomeModel::MetronomeModel(MetronomeContext context, std::shared_ptr<ClickOutput> clicks)
    : ctx_(context), clicks_(std::move(clicks)) {
    resetTime();
    ctx_.notifications.addObserver(this, kDisplayTimerTickEvent,
                                   [this](const Notification&) { tickEvent(); });
    ctx_.notifications.addObserver(this, kUpdateBeatNotification, [this](const Notification& n) {
        playSound(kindFromNotification(n));
    });
}

// Cancels the beat timers still queued; a timer already running is held off by the alive_ check in
// announceBeat.
MetronomeModel::~MetronomeModel() {
    ctx_.notifications.removeObserver(this);
    for (TimerId id : pendingBeats_) ctx_.mainQueue.cancel(id);
}

// resetTime clears the start time, so the next tick starts a new grid at the new tempo.
void MetronomeModel::setBPM(std::uint16_t bpm) {
    bpm_ = bpm;
    resetTime();
}

void MetronomeModel::setNoteDuration(std::uint8_t value) {
    noteDuration_ = value;
    currentBeat_ = 0;
    beatCount_ = 0;
    metronomeStartTime_ = 0.0;
    resetTime();
}

// The grid goes on; only the kinds of clicks not yet due are resent.
void MetronomeModel::setBeatsPerBar(std::uint8_t value) {
    beatsPerBar_ = value;
    resyncAudio();
}

// Listeners hear of any change, but only a stopped-to-playing change readies the accent, tick and
// second-tick sounds.
void MetronomeModel::setPlaying(bool playing) {
    const bool starting = playing && !playing_;
    const bool changed = playing != playing_;
    playing_ = playing;
    if (changed) playingChanged();
    if (!starting) return;
    std::vector<std::string> sounds;
    for (int kind : {beat_kind::kAccent, beat_kind::kTick1, beat_kind::kTick2})
        if (auto s = soundNameForKind(kind); !s.empty()) sounds.push_back(std::move(s));
    onOutput([sounds](ClickOutput& out) { out.prepare(sounds); });
}

void MetronomeModel::start() {
    beatCount_ = 0;
    setPlaying(true);
    resetTime();
}

// dropPending cancels both the announced beats and every click handed over.
void MetronomeModel::stop() {
    currentBeat_ = 0;
    beatCount_ = 0;
    metronomeStartTime_ = 0.0;
    const bool changed = playing_;
    playing_ = false;
    dropPending();
    if (changed) playingChanged();
}

std::uint64_t MetronomeModel::addPlayingListener(std::function<void()> listener) {
    const auto id = nextPlayingListener_++;
    playingListeners_.emplace(id, std::move(listener));
    return id;
}

void MetronomeModel::removePlayingListener(std::uint64_t id) {
    playingListeners_.erase(id);
}

void MetronomeModel::playingChanged() {
    // A listener may remove itself while it is told.
    const auto listeners = playingListeners_;
    for (const auto& [id, listener] : listeners)
        if (playingListeners_.count(id)) listener();
}

// Zero means not started, so setting it also takes back all pending beats and clicks.
void MetronomeModel::setMetronomeStartTime(double time) {
    metronomeStartTime_ = time;
    if (time == 0.0) dropPending();
}

const std::vector<int>& MetronomeModel::tickTypeArray() {
    if (!tickTypeArray_) tickTypeArray_ = defaultTickTypes(beatsPerBar_);
    return *tickTypeArray_;
}

void MetronomeModel::setTickTypeArray(std::vector<int> kinds) {
    tickTypeArray_ = std::move(kinds);
    resyncAudio();
}

const std::vector<int>& MetronomeModel::newTickTypeArray() {
    tickTypeArray_ = defaultTickTypes(beatsPerBar_);
    resyncAudio();
    return *tickTypeArray_;
}

// Builds the default list first if none is set; an index beyond the list is ignored.
void MetronomeModel::setTickType(std::size_t index, int kind) {
    tickTypeArray();
    if (index >= tickTypeArray_->size()) return;
    (*tickTypeArray_)[index] = kind;
    resyncAudio();
}

// Seconds per click = 240 / (note value × BPM): a quarter note (4) at 120 BPM gives 0.5 s, an
// eighth (8) gives 0.25 s.
void MetronomeModel::resetTime() {
    metronomeStartTime_ = 0.0;
    // Single precision, as the tempo arithmetic has always been done; 0 (no clicks) for a zero
    // tempo or note value rather than a division by zero.
    const unsigned product = static_cast<unsigned>(noteDuration_) * bpm_;
    timePerItem_ = product ? static_cast<double>(240.0f / static_cast<float>(product)) : 0.0;
    timeForNextItem_ = 0.0;
    timeForNextAnimation_ = 0.0;
    // The grid below counts clicks from its start: a restarted grid is a new bar, or the next
    // click would be due (count + 1) clicks after the restart.
    currentBeat_ = 0;
    beatCount_ = 0;
    dropPending();
}

// Beats past both the list and the bar fall back to accent for beat 0 and kTick1 otherwise.
int MetronomeModel::kindForBeat(std::uint32_t beat) {
    const auto& kinds = tickTypeArray();
    if (beat < kinds.size()) return kinds[beat];
    // A list shorter than the bar (set while the bar was changing): the beat's default kind.
    if (beat < beatsPerBar_) return defaultTickTypes(beatsPerBar_)[beat];
    return beat == 0 ? beat_kind::kAccent : beat_kind::kTick1;
}

// audioIndex_ returns to 0 and cancelClicks starts a new grid on the output, so the next clicks
// start from the grid's first one.
void MetronomeModel::dropPending() {
    for (TimerId id : pendingBeats_) ctx_.mainQueue.cancel(id);
    pendingBeats_.clear();
    audioIndex_ = 0;
    onOutput([](ClickOutput& out) { out.cancelClicks(); });
}

void MetronomeModel::beginGrid() {
    dropPending();
    currentBeat_ = 0;
    beatCount_ = 0;
}

// The timer id is shared because postAfter returns it only after the callback is built; the
// callback removes its own id from pendingBeats_. The delay may be negative, as on the first tick,
// where dueClick is 0.
void MetronomeModel::announceBeat(double delay, int kind) {
    auto id = std::make_shared<TimerId>(kNoTimer);
    *id = ctx_.mainQueue.postAfter(delay, [this, kind, id, alive = std::weak_ptr<int>(alive_)] {
        if (alive.expired()) return;
        std::erase(pendingBeats_, *id);
        ctx_.notifications.post(kUpdateBeatNotification, std::any(kind));
    });
    pendingBeats_.push_back(*id);
}

void MetronomeModel::postAnimation() {
    ctx_.notifications.postOnMain(ctx_.mainQueue, kUpdateMetronomeAnimation);
}

// A zero start time makes this tick the grid's start and announces beat 0 at once. Later ticks
// return early, scheduling audio and maybe the swing, while the next click is more than kLookAhead
// away; otherwise they announce it kAnnounceEarly ahead of its time.
void MetronomeModel::tickEvent() {
    if (!playing_ || timePerItem_ <= 0.0) return;
    const double now = ctx_.clock.now();
    double dueClick = 0.0;
    double dueSwing = 0.0;
    if (metronomeStartTime_ == 0.0) {
        // Zero means "not started", so a clock reading of exactly zero starts just after it.
        metronomeStartTime_ = now != 0.0 ? now : std::nextafter(0.0, 1.0);
        timeForNextAnimation_ = metronomeStartTime_;
        beginGrid();
    } else {
        dueClick = timeForNextItem_ - now;
        dueSwing = timeForNextAnimation_ - now;
        if (dueClick > kLookAhead) {
            if (dueSwing <= kLookAhead) postAnimation();
            scheduleAudio(now);
            return;
        }
    }
    // With zero beats per bar the count itself, cut to eight bits, stands for the beat.
    currentBeat_ = beatsPerBar_ ? static_cast<std::uint8_t>(beatCount_ % beatsPerBar_)
                                : static_cast<std::uint8_t>(beatCount_);
    announceBeat(dueClick - kAnnounceEarly, kindForBeat(currentBeat_));
    // beatCount_ is advanced only by playSound when the announced beat arrives.
    timeForNextItem_ = metronomeStartTime_ + timePerItem_ * (beatCount_ + 1.0);
    if (dueSwing <= kLookAhead) postAnimation();
    scheduleAudio(now);
}

// The kind is unused here; the notification only counts the beat.
void MetronomeModel::playSound(int kind) {
    (void)kind;
    ++beatCount_;
}

// Silent gives no sound; any other kind outside kAccent..kTick2 falls back to kTick1, and the kind
// itself is the index into soundNames, which gives an empty name when the list is shorter.
std::string MetronomeModel::soundNameForKind(int kind) const {
    if (kind == beat_kind::kSilent) return {};
    const std::size_t index = (kind >= beat_kind::kAccent && kind <= beat_kind::kTick2)
                                  ? static_cast<std::size_t>(kind)
                                  : static_cast<std::size_t>(beat_kind::kTick1);
    return index < ctx_.soundNames.size() ? ctx_.soundNames[index] : std::string();
}

void MetronomeModel::playClickNow(int kind) {
    std::string sound = soundNameForKind(kind);
    if (sound.empty()) return;
    onOutput([sound = std::move(sound)](ClickOutput& out) { out.playNow(sound); });
}

void MetronomeModel::setClickOutput(std::shared_ptr<ClickOutput> clicks) {
    clicks_ = std::move(clicks);
}

// The output is copied into the task, so a later setClickOutput leaves calls already queued on the
// old output.
void MetronomeModel::onOutput(std::function<void(ClickOutput&)> fn) {
    auto out = clicks_;
    if (!out) return;
    ctx_.queueHigh.async([out = std::move(out), fn = std::move(fn)] { fn(*out); });
}

// Hands over every grid click before now + kAudioLookAhead, at most 64 per call. If the next click
// lies before now − kMissedClick, the index jumps past it: start 100, 0.5 s per click, and a bound
// of 103.2 give ceil(6.4) = 7, a click at 103.5.
void MetronomeModel::scheduleAudio(double now) {
    if (!clicks_ || timePerItem_ <= 0.0 || metronomeStartTime_ == 0.0) return;
    const double start = metronomeStartTime_;
    // After a stall, clicks long past are skipped rather than sounded off the grid.
    const double missed = now - kMissedClick;
    if (start + timePerItem_ * static_cast<double>(audioIndex_) < missed)
        audioIndex_ = static_cast<std::uint64_t>(std::ceil((missed - start) / timePerItem_));
    const double horizon = now + kAudioLookAhead;
    for (int n = 0; n < kMaxClicksPerTick; ++n) {
        const double time = start + timePerItem_ * static_cast<double>(audioIndex_);
        if (time >= horizon) break;
        const auto beat = beatsPerBar_ ? static_cast<std::uint8_t>(audioIndex_ % beatsPerBar_)
                                       : static_cast<std::uint8_t>(audioIndex_);
        std::string sound = soundNameForKind(kindForBeat(beat));
        // A silent beat still moves the index on, so the bar stays in step.
        if (!sound.empty()) {
            onOutput([time, sound = std::move(sound)](ClickOutput& out) {
                out.scheduleClick(time, sound);
            });
        }
        ++audioIndex_;
    }
}

// first is the index of the first click at or after now: start 100, 0.5 s and now 101.2 give
// ceil(2.4) = 3, at 101.5; the two loops correct rounding in the division. When clicks from first
// on were already handed over, they are cancelled from their time and handed over again with the
// current kinds.
void MetronomeModel::resyncAudio() {
    // Clicks already handed over carry the old kinds: take back those not yet due and hand
    // them over again.
    if (!playing_ || !clicks_ || metronomeStartTime_ == 0.0 || timePerItem_ <= 0.0) return;
    const double now = ctx_.clock.now();
    const double start = metronomeStartTime_;
    std::uint64_t first =
        now <= start ? 0 : static_cast<std::uint64_t>(std::ceil((now - start) / timePerItem_));
    while (first > 0 && start + timePerItem_ * static_cast<double>(first - 1) >= now) --first;
    while (start + timePerItem_ * static_cast<double>(first) < now) ++first;
    if (first >= audioIndex_) return;
    const double from = start + timePerItem_ * static_cast<double>(first);
    onOutput([from](ClickOutput& out) { out.cancelClicksFrom(from); });
    audioIndex_ = first;
    scheduleAudio(now);
}

}  // namespace doveded
