#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/main_queue.h"
#include "platform/work_queue.h"
#include "screens/metronome/tick_view.h"
#include "store/record_store.h"

namespace doveded {

class DovededSharedData;
class MetronomeModel;

// The owner of the metronome popover.
class MetronomePopoverProtocol {
  public:
    virtual ~MetronomePopoverProtocol() = default;
    virtual void closeMetronomePopover() = 0;
    virtual void minimiseMetronomePopover() = 0;
};

enum class GestureState { Began, Changed, Ended, Cancelled, Failed };

// The add and update alerts: title, message, one text field, "Ok" and "Cancel".
struct PresetPrompt {
    enum class Purpose { Add, Update };
    Purpose purpose = Purpose::Add;
    std::string title;
    std::string message;
    std::string text;
};

// The swinging light: a swing runs from `from` to `x` over `duration` seconds from `startedAt`
// (media clock); at rest it sits at `x`.
struct SwingLight {
    static constexpr double kLeft = 18.0;
    static constexpr double kRight = 445.0;
    double x = kLeft;
    double from = kLeft;
    double duration = 0.0;
    double startedAt = 0.0;
    bool swinging = false;
    bool towardsRight = true;  // the way the next swing goes
};

// The logic of the metronome popover: tempo, time signature, transport, presets, beat lights
// and the swinging light, for the window to bind to. It drives the hub's engine, which keeps
// clicking when the popover closes. Main thread only; preset saves run on a serial background
// queue of its own and hand their results back to the main queue.
//
// How a window uses it:
// - Create it when the popover opens (it loads the remembered preset unless the engine is
//   playing), call viewWillAppear() when shown and viewWillDisappear() when hidden (which saves
//   the presets and tells the owner minimiseMetronomePopover).
// - Set a change handler; it is called on the main thread after every change with the part of
//   the screen to redraw, which the window then reads back through the getters below. Nothing
//   is pushed to the window otherwise.
// - Forward the controls: the + and − buttons (taps and long-press gestures), the tempo display
//   tap (resetBPM), the two sliders with their raw values (snapping is done here), play, stop,
//   close, minimise, the volume slider, taps on beat lights (tapLight) and the preset table
//   (loadPreset on selection, deletePresetRow on swipe deletion).
// - The add and update buttons raise prompt(); the window shows it as an alert with one text
//   field and answers with answerPrompt(ok, text).
// - The swinging light is described by swingLight(): on Change::Swing the window animates the
//   light from `from` to `x` over `duration` seconds (or puts it at `x` when not swinging).
class MetronomeViewController {
  public:
    static constexpr int kMinBPM = 20;
    static constexpr int kMaxBPM = 320;
    static constexpr double kRepeatInterval = 0.1;
    static constexpr double kFastRepeatInterval = 0.05;
    static constexpr double kFastRepeatAfter = 2.0;
    static constexpr int kMinBeatsPerBar = 1;
    static constexpr int kMaxBeatsPerBar = 16;
    // The note slider shows log2 of the note value: whole notes to thirty-second notes.
    static constexpr int kMaxNoteSlider = 5;
    static constexpr double kPresetRowHeight = 30.0;
    static constexpr const char* kPresetCellIdentifier = "Cell";
    static constexpr const char* kPresetFont = "HelveticaNeue";
    static constexpr double kPresetFontSize = 17.0;

    // What changed, so that the view refreshes only that.
    enum class Change { Tempo, TimeSignature, Beat, Swing, Transport, Volume, Presets, Prompt };

    explicit MetronomeViewController(DovededSharedData& hub,
                                     MetronomePopoverProtocol* delegate = nullptr);
    ~MetronomeViewController();
    MetronomeViewController(const MetronomeViewController&) = delete;
    MetronomeViewController& operator=(const MetronomeViewController&) = delete;

    void setChangeHandler(std::function<void(Change)> handler) { onChange_ = std::move(handler); }
    void setDelegate(MetronomePopoverProtocol* delegate) { delegate_ = delegate; }

    // --- lifecycle
    void viewWillAppear();
    void viewWillDisappear();

    // --- tempo (kept within kMinBPM to kMaxBPM)
    // The screen's tempo, shared by every screen instance: what the display shows and a saved
    // preset takes.
    int tempo() const;
    std::string tempoText() const { return std::to_string(tempo()); }
    // The tempo's name ("Allegro" …) for the label under the display.
    std::string tempoName() const;
    // +1 and −1; a change the limits clamp away does nothing.
    void increaseBPM();
    void decreaseBPM();
    // Holding a button: Began repeats the change every 0.1 s, every 0.05 s after 2 s; Ended,
    // Cancelled or Failed stops, and a playing engine restarts its bar on beat 0.
    void longPressPlus(GestureState state);
    void longPressMinus(GestureState state);
    // A tap on the tempo display.
    void resetBPM() { setBPM(120); }
    // Sets the screen's and the engine's tempo; a running metronome starts a new bar at once.
    void setBPM(int bpm);
    bool plusHighlighted() const { return holding_ > 0; }
    bool minusHighlighted() const { return holding_ < 0; }
    bool stopHighlighted() const { return stopHighlighted_; }
    double repeatInterval() const { return repeatInterval_; }

    // --- time signature
    // The sliders' raw values: beats per bar (kMinBeatsPerBar to kMaxBeatsPerBar) and log2 of
    // the note value (0 to kMaxNoteSlider), rounded half up.
    void changeBeatsPerBar(double sliderValue);
    void changeNoteDuration(double sliderValue);
    void setBeatsPerBar(int beats);
    void setNoteDuration(int noteValue);
    void refreshBeats(std::vector<int> kinds);
    double beatsSliderValue() const { return beatsSliderValue_; }
    double noteSliderValue() const { return noteSliderValue_; }
    const std::string& beatsLabel() const { return beatsLabel_; }
    const std::string& noteLabel() const { return noteLabel_; }

    // --- transport
    void playButtonPushed();
    void stopButtonPushed() { stop(); }
    void stop();
    void closeButtonPushed();
    void minimiseButtonPushed();
    void volumeSliderChanged(float value);
    bool playHighlighted() const { return playHighlighted_; }
    float volumeSliderValue() const { return volumeSliderValue_; }
    const std::string& timeSignatureTitle() const { return timeSignatureTitle_; }
    const std::string& controlsTitle() const { return controlsTitle_; }

    // --- presets
    void addPresetButtonPushed();
    void savePresetButtonPushed();
    const std::optional<PresetPrompt>& prompt() const { return prompt_; }
    // "Ok" (true) or "Cancel" on the alert shown, with the text typed.
    void answerPrompt(bool ok, const std::string& text);
    void loadPreset(int row);
    // Loads the preset on the main queue; a name not held does nothing.
    void loadPresetName(const std::string& name);
    // Swipe deletion of a row.
    void deletePresetRow(int row);
    void readPresetData();
    void writeManagedData();
    void setupDefaults();
    void selectPresetInList();
    // The table's names, rebuilt (sorted, then the resource presets not stored) when dropped.
    const std::vector<std::string>& presetNameArray();
    int presetRowCount() { return static_cast<int>(presetNameArray().size()); }
    std::string presetRowText(int row);
    std::optional<int> selectedRow() const { return selectedRow_; }
    const StoredPreset* preset(const std::string& name) const;
    std::vector<std::string> allPresetNames() const;
    const StoredPreset* currentManagedPreset() const;

    // --- beats and the swinging light
    // The handlers of the engine's beat and swing notifications (observed between
    // viewWillAppear and viewWillDisappear).
    void updateBeat();
    void updateAnimation();
    void setBeat(int beat);
    // A tap on a beat light: its kind steps on, the engine takes it and its sound plays.
    void tapLight(int index);
    const TickView& tickView() const { return tickView_; }
    void setTickViewWidth(double width) { tickView_.setWidth(width); }
    // The running beat as "%d" (1-based), empty when stopped.
    const std::string& beatLabel() const { return beatLabel_; }
    const SwingLight& swingLight() const { return swing_; }

  private:
    struct Entry {
        StoredPreset preset;
        std::uint64_t localKey = 0;  // matches a new record to the row its first save made
    };
    struct PendingDelete {
        std::optional<std::int64_t> id;
        std::uint64_t localKey = 0;
    };
    struct Saver;

    void changed(Change c) {
        if (onChange_) onChange_(c);
    }
    void changeTempo(int delta);
    void longPress(int direction, GestureState state);
    void startRepeating(double interval);
    void endHold();
    void swingEnded(std::uint64_t generation);
    void applyFetched(std::vector<StoredPreset> fetched);
    void fillFromCurrentState(StoredPreset& p);
    void addPreset(const std::string& typed);
    void updateCurrentPreset(const std::string& typed);
    std::string uniqueName(const std::string& typed, const std::string* except);
    void loadNow(const std::string& name);
    void post(std::function<void()> fn);
    void postAfter(double seconds, std::function<void()> fn, TimerId* id);

    DovededSharedData& hub_;
    MetronomeModel& engine_;
    MetronomePopoverProtocol* delegate_;
    std::function<void(Change)> onChange_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);

    std::string rememberedPreset_;
    std::string timeSignatureTitle_ = "TIME SIGNATURE & PRESETS";
    std::string controlsTitle_ = "PLAYBACK CONTROLS";
    bool observing_ = false;

    int holding_ = 0;  // +1 holding plus, -1 holding minus
    bool stopHighlighted_ = false;
    double repeatInterval_ = kRepeatInterval;
    TimerId repeatTimer_ = kNoTimer;
    TimerId fastTimer_ = kNoTimer;

    double beatsSliderValue_ = 4.0;
    double noteSliderValue_ = 2.0;
    std::string beatsLabel_;
    std::string noteLabel_;
    bool playHighlighted_ = false;
    float volumeSliderValue_ = 0.5f;

    std::map<std::string, Entry> allPresets_;
    std::optional<std::vector<std::string>> presetNameArray_;
    std::optional<std::string> currentPresetName_;
    std::optional<int> selectedRow_;
    std::optional<PresetPrompt> prompt_;
    std::vector<PendingDelete> pendingDeletes_;
    std::uint64_t nextLocalKey_ = 1;
    std::shared_ptr<Saver> saver_;
    std::unique_ptr<WorkQueue> saveQueue_;

    TickView tickView_;
    std::string beatLabel_;
    SwingLight swing_;
    std::uint64_t swingGeneration_ = 0;
};

}  // namespace doveded
