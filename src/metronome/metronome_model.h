#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "metronome/click_output.h"
#include "platform/clock.h"
#include "platform/main_queue.h"
#include "platform/notification_center.h"
#include "platform/work_queue.h"

namespace doveded {

// The kinds of beat in a bar (the values of the tick type list, and the object of
// "updateBeatNotification", as an int).
namespace beat_kind {
inline constexpr int kAccent = 0;
inline constexpr int kTick1 = 1;
inline constexpr int kTick2 = 2;
inline constexpr int kSilent = 3;
}  // namespace beat_kind

// The default kinds of a bar of n beats: an accent first, tick 1 elsewhere, and for bars that
// divide into groups of three (else four) an accent at the start of each group but the last
// two beats.
std::vector<int> defaultTickTypes(int beats);
// The list brought to exactly `beats` entries: missing beats take their default kind, extra
// entries go, and a kind outside 0 to 3 becomes tick 1 (the kind its light shows).
std::vector<int> fitTickTypes(std::vector<int> kinds, int beats);

// What the engine needs from around it; the hub hands in its own parts.
struct MetronomeContext {
    const Clock& clock;
    MainQueue& mainQueue;
    NotificationCenter& notifications;
    // The hub's "HighPrioritySerialQueue": clicks are handed to the output there.
    WorkQueue& queueHigh;
    // The hub's metronomeSoundNames: the click sound of kinds 0, 1 and 2.
    std::vector<std::string>& soundNames;
};

// The metronome engine. It has no timer of its own: every display tick
// ("displayTimerTickEvent") it compares the due time of the next click with the clock. Click
// times lie on the grid start + n × timePerItem. A click due within the look-ahead is announced
// with "updateBeatNotification" one millisecond before its time (the beat lights follow it),
// and each click's sound is handed to the click output ahead of time, stamped with its grid
// time, so that the audio stream starts it on that exact frame even when a display frame comes
// late.
//
// Main thread only, except the click output, which is reached on the high-priority queue.
class MetronomeModel {
  public:
    // A click is handled on the last tick at most this long before it is due.
    static constexpr double kLookAhead = 0.016;
    // The beat is announced this much before its time.
    static constexpr double kAnnounceEarly = 0.001;
    // How far ahead click sounds are handed to the output: display frames this late (less one
    // frame) still leave every click on its grid time.
    static constexpr double kAudioLookAhead = 0.1;
    // Clicks whose time passed longer ago than this (a stalled main thread) are not sounded.
    static constexpr double kMissedClick = 0.05;

    MetronomeModel(MetronomeContext context, std::shared_ptr<ClickOutput> clicks);
    ~MetronomeModel();
    MetronomeModel(const MetronomeModel&) = delete;
    MetronomeModel& operator=(const MetronomeModel&) = delete;

    std::uint16_t bpm() const { return bpm_; }
    // Sets the tempo and restarts the click grid at the next tick.
    void setBPM(std::uint16_t bpm);
    void resetBPM() { bpm_ = 120; }
    std::uint8_t noteDuration() const { return noteDuration_; }
    // Sets the note value one click stands for and restarts the bar and the grid.
    void setNoteDuration(std::uint8_t value);
    std::uint8_t beatsPerBar() const { return beatsPerBar_; }
    // The field only; the screen builds the beat kinds to go with it.
    void setBeatsPerBar(std::uint8_t value);
    std::uint8_t currentBeat() const { return currentBeat_; }
    void setCurrentBeat(std::uint8_t beat) { currentBeat_ = beat; }
    std::uint32_t beatCount() const { return beatCount_; }
    void setBeatCount(std::uint32_t count) { beatCount_ = count; }
    bool playing() const { return playing_; }
    void setPlaying(bool playing);
    // Told whenever the engine starts or stops, whoever started or stopped it (main thread).
    std::uint64_t addPlayingListener(std::function<void()> listener);
    void removePlayingListener(std::uint64_t id);
    // What the play button does to the engine: playing, the count at 0, the grid restarted, so
    // that the first click (an accent) sounds at the next display tick.
    void start();
    // Back to beat 0, not playing; clicks and beats not yet out are dropped.
    void stop();

    double metronomeStartTime() const { return metronomeStartTime_; }
    // 0 restarts the grid at the next tick (dropping what the old grid had not sounded).
    void setMetronomeStartTime(double time);
    double timePerItem() const { return timePerItem_; }
    double timeForNextItem() const { return timeForNextItem_; }
    double timeForNextAnimation() const { return timeForNextAnimation_; }
    void setTimeForNextAnimation(double time) { timeForNextAnimation_ = time; }

    // Screen state kept for the popover's owner.
    bool minimised() const { return minimised_; }
    void setMinimised(bool v) { minimised_ = v; }
    bool hide() const { return hide_; }
    void setHide(bool v) { hide_ = v; }
    // The tempo the metronome screen shows and saves in presets; kept here so that every
    // instance of the screen shares it.
    int screenTempo() const { return screenTempo_; }
    void setScreenTempo(int bpm) { screenTempo_ = bpm; }

    // The kinds of the bar's beats; built from the defaults when none is held.
    const std::vector<int>& tickTypeArray();
    void setTickTypeArray(std::vector<int> kinds);
    // Builds, stores and returns the default kinds for beatsPerBar.
    const std::vector<int>& newTickTypeArray();
    // One beat's kind (a tapped light); ignored outside the list.
    void setTickType(std::size_t index, int kind);

    // Start 0, the time per click from tempo and note value, the due times 0. The bar starts
    // again too: the next click is beat 0.
    void resetTime();

    // The display tick.
    void tickEvent();
    // "updateBeatNotification" as the engine hears it: one more beat counted. The click itself
    // was handed to the output when its tick came.
    void playSound(int kind);

    // The click sound of a kind: empty for a silent beat or an empty name.
    std::string soundNameForKind(int kind) const;
    // Sounds a kind's click at once on the high-priority queue (nothing for a silent kind).
    void playClickNow(int kind);

    std::shared_ptr<ClickOutput> clickOutput() const { return clicks_; }
    // Another output (tests, an offline render); clicks already handed over stay where they are.
    void setClickOutput(std::shared_ptr<ClickOutput> clicks);

  private:
    void playingChanged();
    int kindForBeat(std::uint32_t beat);
    void beginGrid();
    void dropPending();
    void announceBeat(double delay, int kind);
    void postAnimation();
    void scheduleAudio(double now);
    void resyncAudio();
    void onOutput(std::function<void(ClickOutput&)> fn);

    MetronomeContext ctx_;
    std::shared_ptr<ClickOutput> clicks_;
    // Lets tasks left on the main queue see that the engine is gone.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);

    std::uint16_t bpm_ = 120;
    std::uint8_t beatsPerBar_ = 4;
    std::uint8_t noteDuration_ = 4;
    std::uint8_t currentBeat_ = 0;
    std::uint32_t beatCount_ = 0;
    bool playing_ = false;
    std::optional<std::vector<int>> tickTypeArray_;
    double metronomeStartTime_ = 0.0;
    double timePerItem_ = 0.0;
    double timeForNextItem_ = 0.0;
    double timeForNextAnimation_ = 0.0;
    bool minimised_ = false;
    bool hide_ = false;
    int screenTempo_ = 120;

    // Beats announced but not yet delivered, dropped when the grid restarts.
    std::vector<TimerId> pendingBeats_;
    // The grid index of the next click to hand to the output.
    std::uint64_t audioIndex_ = 0;
    std::map<std::uint64_t, std::function<void()>> playingListeners_;
    std::uint64_t nextPlayingListener_ = 1;
};

}  // namespace doveded
