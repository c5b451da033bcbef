/*
 * Keeps the metronome screen's state on top of the hub's shared engine: tempo, time signature,
 * volume, beat lights, the swinging light and named presets. User actions update the engine and
 * cached labels, then call changed with a Change kind. Between viewWillAppear and
 * viewWillDisappear, engine notifications drive the beat lights and swing. Presets live in
 * allPresets_ by name with a lazily built sorted name list. writeManagedData hands a snapshot to a
 * background serial queue, which deletes, saves and refetches under the Saver mutex and posts the
 * result back to the main queue. Main-queue callbacks hold a weak_ptr to alive_ and do nothing
 * once the controller has gone.
 */
#include "screens/metronome/metronome_view_controller.h"

#include <algorithm>
#include <cmath>

#include "metronome/metronome_model.h"
#include "metronome/metronome_presets.h"
#include "platform/log.h"
#include "platform/notification_names.h"
#include "sound/sound_player.h"
#include "store/doveded_shared_data.h"

namespace doveded {

namespace {

constexpr const char* kPromptMessage = "Enter new name below if required or hit Ok.";

// Halves round up: 2.5 gives 3 and -0.5 gives 0; sliders use it to pick whole values.
int roundHalfUp(double v) {
    return static_cast<int>(std::floor(v + 0.5));
}

// A stored note value that is not a power of two from 1 to 32 plays quarter notes.
int saneNoteValue(std::int64_t v) {
    // Tries 1, 2, 4 … up to 1 << kMaxNoteSlider: 8 is kept, while 6 or 0 gives 4.
    for (int n = 1; n <= (1 << MetronomeViewController::kMaxNoteSlider); n *= 2)
        if (v == n) return n;
    return 4;
}

// Zero or negative counts give 4; larger counts are capped at kMaxBeatsPerBar.
int saneBeats(std::int64_t v) {
    if (v <= 0) return 4;
    return static_cast<int>(std::min<std::int64_t>(v, MetronomeViewController::kMaxBeatsPerBar));
}

}  // namespace

// Saves run one at a time, in the order they were asked for, so that a record saved twice
// before its first save came back is updated, not inserted again.
struct MetronomeViewController::Saver {
    std::mutex mutex;
    // Filled after each successful save, so later snapshots of a preset taken before its id came
    // back update the same row.
    std::map<std::uint64_t, std::int64_t> ids;  // local key → row id
};

MetronomeViewController::MetronomeViewController(DovededSharedData& hub,
                                                 MetronomePopoverProtocol* delegate)
    : hub_(hub),
      engine_(hub.metronomeModel()),
      delegate_(delegate),
      saver_(std::make_shared<Saver>()),
      saveQueue_(
          hub.platform().makeSerialQueue("MetronomePresetSaving", QueuePriority::Background)) {
    // The last used preset name, loaded below when the engine is idle.
    rememberedPreset_ = hub_.settings().lastMetronome();
    volumeSliderValue_ = SoundPlayer::volume();
    // Re-applies the player's own volume so player and slider start from one value.
    SoundPlayer::setVolume(volumeSliderValue_);
    repeatInterval_ = kRepeatInterval;
    // A start time of zero marks an engine not yet started, so its beat count and clock are reset;
    // a running engine keeps its timing.
    if (engine_.metronomeStartTime() == 0.0) {
        engine_.setBeatCount(0);
        engine_.resetTime();
    }
    beatsSliderValue_ = engine_.beatsPerBar();
    beatsLabel_ = std::to_string(engine_.beatsPerBar());
    // The slider holds the exponent: a note value of 8 gives log2(8) = 3, and max with 1 keeps
    // log2 away from zero.
    noteSliderValue_ = std::log2(std::max<int>(engine_.noteDuration(), 1));
    noteLabel_ = std::to_string(engine_.noteDuration());
    // While playing, the lights take the engine's current beat kinds; otherwise they take a new
    // array and the remembered preset loads on a later main-queue turn.
    if (engine_.playing()) {
        tickView_.setupTickTypes(engine_.tickTypeArray(), hub_.metronomeSoundNames());
    } else {
        tickView_.setupTickTypes(engine_.newTickTypeArray(), hub_.metronomeSoundNames());
        loadPresetName(rememberedPreset_);
    }
}

MetronomeViewController::~MetronomeViewController() {
    // Observers and hold timers capture this, so they are removed before the controller goes.
    hub_.notifications().removeObserver(this);
    hub_.queueMain().cancel(repeatTimer_);
    hub_.queueMain().cancel(fastTimer_);
    // Saves under way finish before their queue goes; their results find no screen.
    saveQueue_.reset();
}

// Defers fn to the main queue; it is dropped if alive_ has expired by the time it runs.
void MetronomeViewController::post(std::function<void()> fn) {
    hub_.queueMain().post([alive = std::weak_ptr<int>(alive_), fn = std::move(fn)] {
        if (!alive.expired()) fn();
    });
}

// The same guard for a delayed call; when id is given the timer is stored there so it can be
// cancelled.
void MetronomeViewController::postAfter(double seconds, std::function<void()> fn, TimerId* id) {
    const TimerId t = hub_.queueMain().postAfter(
        seconds, [alive = std::weak_ptr<int>(alive_), fn = std::move(fn)] {
            if (!alive.expired()) fn();
        });
    if (id) *id = t;
}

// --- lifecycle

void MetronomeViewController::viewWillAppear() {
    // The engine may have changed while the view was away, so every cached value is reread and
    // presets are fetched again from the store.
    engine_.setMinimised(false);
    volumeSliderValue_ = SoundPlayer::volume();
    noteSliderValue_ = std::log2(std::max<int>(engine_.noteDuration(), 1));
    noteLabel_ = std::to_string(engine_.noteDuration());
    beatsLabel_ = std::to_string(engine_.beatsPerBar());
    readPresetData();
    beatsSliderValue_ = engine_.beatsPerBar();
    playHighlighted_ = engine_.playing();
    // observing_ stops a second appear from adding duplicate observers.
    if (!observing_) {
        auto& center = hub_.notifications();
        center.addObserver(this, kUpdateBeatNotification,
                           [this](const Notification&) { updateBeat(); });
        center.addObserver(this, kUpdateMetronomeAnimation,
                           [this](const Notification&) { updateAnimation(); });
        // Going to the background stops the metronome.
        center.addObserver(this, kNotifyEnterBackground, [this](const Notification&) { stop(); });
        observing_ = true;
    }
    changed(Change::Transport);
}

void MetronomeViewController::viewWillDisappear() {
    // Called before observers go; the screen clears the delegate first when its own disappear
    // drives this.
    if (delegate_) delegate_->minimiseMetronomePopover();
    hub_.notifications().removeObserver(this);
    observing_ = false;
    // Presets are saved on each disappearance.
    writeManagedData();
}

// --- tempo

int MetronomeViewController::tempo() const {
    return engine_.screenTempo();
}

std::string MetronomeViewController::tempoName() const {
    return hub_.tempoNameForBPM(tempo());
}

void MetronomeViewController::increaseBPM() {
    changeTempo(+1);
}

void MetronomeViewController::decreaseBPM() {
    changeTempo(-1);
}

void MetronomeViewController::changeTempo(int delta) {
    // Clamped to kMinBPM … kMaxBPM; a step at a bound changes nothing and leaves the beat count
    // alone.
    const int next = std::clamp(tempo() + delta, kMinBPM, kMaxBPM);
    if (next == tempo()) return;
    engine_.setBeatCount(0);
    setBPM(next);
}

void MetronomeViewController::setBPM(int bpm) {
    // Clamped again because loadNow calls this directly with stored values.
    const int value = std::clamp(bpm, kMinBPM, kMaxBPM);
    engine_.setScreenTempo(value);
    engine_.setBPM(static_cast<std::uint16_t>(value));
    changed(Change::Tempo);
}

void MetronomeViewController::longPressPlus(GestureState state) {
    longPress(+1, state);
}

void MetronomeViewController::longPressMinus(GestureState state) {
    longPress(-1, state);
}

void MetronomeViewController::startRepeating(double interval) {
    hub_.queueMain().cancel(repeatTimer_);
    repeatInterval_ = interval;
    // The direction is captured when the timer starts, so each hold runs its own timer.
    const int direction = holding_;
    repeatTimer_ = hub_.queueMain().scheduleRepeating(
        interval, [this, direction, alive = std::weak_ptr<int>(alive_)] {
            if (!alive.expired()) changeTempo(direction);
        });
}

void MetronomeViewController::longPress(int direction, GestureState state) {
    switch (state) {
        case GestureState::Began:
            // A new hold while one is active ends the old one first, including its timing reset.
            if (holding_ != 0) endHold();
            holding_ = direction;
            // While playing, stop is highlighted for the length of the hold.
            if (engine_.playing()) stopHighlighted_ = true;
            startRepeating(kRepeatInterval);
            // After kFastRepeatAfter the repeat moves to kFastRepeatInterval; the id is kept so
            // endHold can cancel it if the hold ends first.
            postAfter(
                kFastRepeatAfter, [this] { startRepeating(kFastRepeatInterval); }, &fastTimer_);
            changed(Change::Tempo);
            break;
        case GestureState::Changed:
            break;
        case GestureState::Ended:
        case GestureState::Cancelled:
        case GestureState::Failed:
            // Only the button that began the hold ends it; an end from the other button is
            // ignored.
            if (holding_ == direction) endHold();
            break;
    }
}

void MetronomeViewController::endHold() {
    holding_ = 0;
    repeatInterval_ = kRepeatInterval;
    hub_.queueMain().cancel(repeatTimer_);
    hub_.queueMain().cancel(fastTimer_);
    repeatTimer_ = kNoTimer;
    fastTimer_ = kNoTimer;
    // When playing, the engine's clock and the lights restart from beat zero at the final tempo.
    if (engine_.playing()) {
        engine_.resetTime();
        tickView_.setOn(0);
        stopHighlighted_ = false;
    }
    changed(Change::Tempo);
}

// --- time signature

void MetronomeViewController::changeBeatsPerBar(double sliderValue) {
    // A slider value of 3.5 gives 4 beats, clamped to kMinBeatsPerBar … kMaxBeatsPerBar; engine
    // and lights are rebuilt only when the count changes.
    const int beats = std::clamp(roundHalfUp(sliderValue), kMinBeatsPerBar, kMaxBeatsPerBar);
    beatsSliderValue_ = beats;
    if (beats != engine_.beatsPerBar()) setBeatsPerBar(beats);
    changed(Change::TimeSignature);
}

void MetronomeViewController::setBeatsPerBar(int beats) {
    engine_.setBeatsPerBar(
        static_cast<std::uint8_t>(std::clamp(beats, kMinBeatsPerBar, kMaxBeatsPerBar)));
    beatsSliderValue_ = engine_.beatsPerBar();
    // A new bar length needs a fresh array of beat kinds.
    refreshBeats(engine_.newTickTypeArray());
}

void MetronomeViewController::refreshBeats(std::vector<int> kinds) {
    engine_.setTickTypeArray(kinds);
    beatsLabel_ = std::to_string(engine_.beatsPerBar());
    tickView_.setupTickTypes(kinds, hub_.metronomeSoundNames());
    changed(Change::TimeSignature);
}

void MetronomeViewController::changeNoteDuration(double sliderValue) {
    // The slider holds an exponent: 2.6 rounds to 3, giving note value 1 << 3 = 8.
    const int exponent = std::clamp(roundHalfUp(sliderValue), 0, kMaxNoteSlider);
    noteSliderValue_ = exponent;
    const int noteValue = 1 << exponent;
    if (noteValue != engine_.noteDuration()) setNoteDuration(noteValue);
    changed(Change::TimeSignature);
}

void MetronomeViewController::setNoteDuration(int noteValue) {
    // Invalid values become 4; slider and label follow the value accepted.
    const int value = saneNoteValue(noteValue);
    if (value != engine_.noteDuration()) engine_.setNoteDuration(static_cast<std::uint8_t>(value));
    noteSliderValue_ = std::log2(value);
    noteLabel_ = std::to_string(value);
    changed(Change::TimeSignature);
}

// --- transport

void MetronomeViewController::playButtonPushed() {
    if (engine_.playing()) return;
    // Each play starts the swing towards the right.
    swing_.towardsRight = true;
    playHighlighted_ = true;
    engine_.start();
    hub_.pauseDisplayLink(false);
    changed(Change::Transport);
}

void MetronomeViewController::stop() {
    engine_.stop();
    playHighlighted_ = false;
    tickView_.clear();
    // Raising the generation makes any pending swingEnded ignore itself.
    ++swingGeneration_;
    // The light goes back to the left from where it stood, with zero duration.
    if (swing_.x != SwingLight::kLeft || swing_.swinging) {
        swing_.from = swing_.x;
        swing_.x = SwingLight::kLeft;
        swing_.duration = 0.0;
        swing_.swinging = false;
    }
    beatLabel_.clear();
    changed(Change::Transport);
    changed(Change::Swing);
}

void MetronomeViewController::closeButtonPushed() {
    stop();
    if (delegate_) delegate_->closeMetronomePopover();
}

void MetronomeViewController::minimiseButtonPushed() {
    // The engine keeps playing; minimised makes updateBeat skip beats until the view appears
    // again.
    engine_.setMinimised(true);
    if (delegate_) delegate_->closeMetronomePopover();
}

void MetronomeViewController::volumeSliderChanged(float value) {
    SoundPlayer::setVolume(value);
    // Reads the volume back so the slider shows what the player holds.
    volumeSliderValue_ = SoundPlayer::volume();
    changed(Change::Volume);
}

// --- beats and the swinging light

void MetronomeViewController::updateBeat() {
    // No light updates while minimised.
    if (engine_.minimised()) return;
    const int beat = engine_.currentBeat();
    // The beat is read now, but the lights change on the main queue.
    post([this, beat] { setBeat(beat); });
}

void MetronomeViewController::setBeat(int beat) {
    tickView_.setOn(beat);
    // Beats count from zero and the label from one: beat 0 shows "1".
    beatLabel_ = std::to_string(beat + 1);
    changed(Change::Beat);
}

void MetronomeViewController::updateAnimation() {
    // The swing follows the quarter-note tempo whatever the note value.
    const double duration = 60.0 / tempo();
    post([this, duration] {
        // Each swing gets its own generation so only its own end timer can finish it.
        const std::uint64_t generation = ++swingGeneration_;
        swing_.from = swing_.x;
        swing_.x = swing_.towardsRight ? SwingLight::kRight : SwingLight::kLeft;
        // Swings alternate direction.
        swing_.towardsRight = !swing_.towardsRight;
        swing_.duration = duration;
        swing_.startedAt = hub_.platform().clock().now();
        swing_.swinging = true;
        postAfter(
            duration, [this, generation] { swingEnded(generation); }, nullptr);
        changed(Change::Swing);
    });
    // Runs before the posted swing starts and moves the engine's next animation time one swing
    // ahead.
    engine_.setTimeForNextAnimation(engine_.timeForNextAnimation() + duration);
}

void MetronomeViewController::swingEnded(std::uint64_t generation) {
    if (generation != swingGeneration_) return;  // a newer swing or a stop took over
    swing_.swinging = false;
    // A swing that ends with the engine stopped and no hold running resets the beat counters and
    // lights.
    if (!engine_.playing() && holding_ == 0) {
        engine_.setCurrentBeat(0);
        engine_.setBeatCount(0);
        tickView_.clear();
        beatLabel_.clear();
        changed(Change::Beat);
    }
    changed(Change::Swing);
}

void MetronomeViewController::tapLight(int index) {
    // tap gives no kind for a tap that changes nothing, and then nothing else happens.
    const auto status = tickView_.tap(index);
    if (!status) return;
    engine_.setTickType(static_cast<std::size_t>(index), *status);
    // The new kind is heard at once.
    engine_.playClickNow(*status);
    changed(Change::Beat);
}

// --- presets

const StoredPreset* MetronomeViewController::preset(const std::string& name) const {
    auto it = allPresets_.find(name);
    // The pointer stays valid until that entry is erased or allPresets_ is cleared.
    return it == allPresets_.end() ? nullptr : &it->second.preset;
}

std::vector<std::string> MetronomeViewController::allPresetNames() const {
    std::vector<std::string> names;
    for (const auto& [name, entry] : allPresets_) names.push_back(name);
    return names;
}

const StoredPreset* MetronomeViewController::currentManagedPreset() const {
    return currentPresetName_ ? preset(*currentPresetName_) : nullptr;
}

std::string MetronomeViewController::presetRowText(int row) {
    const auto& names = presetNameArray();
    // Out-of-range rows give an empty string.
    return row >= 0 && static_cast<std::size_t>(row) < names.size()
               ? names[static_cast<std::size_t>(row)]
               : std::string();
}

const std::vector<std::string>& MetronomeViewController::presetNameArray() {
    // Built on first use from allPresets_ and sorted by presetNameLess. Building also merges
    // resource defaults, which are appended after the sorted names.
    if (!presetNameArray_) {
        std::vector<std::string> names = allPresetNames();
        std::stable_sort(names.begin(), names.end(),
                         [](const auto& a, const auto& b) { return presetNameLess(a, b); });
        presetNameArray_ = std::move(names);
        setupDefaults();
    }
    return *presetNameArray_;
}

void MetronomeViewController::setupDefaults() {
    // If the list is not built yet, building it calls back here with the list in place.
    if (!presetNameArray_) {
        presetNameArray();  // builds the list, which sets up the defaults
        return;
    }
    const Value* resource = hub_.theory().propertyList("MetronomePresets");
    if (!resource || !resource->dict()) return;
    bool added = false;
    // Each resource preset whose name is not listed is added with a fresh local key.
    for (const auto& [name, entry] : *resource->dict()) {
        if (std::find(presetNameArray_->begin(), presetNameArray_->end(), name) !=
            presetNameArray_->end())
            continue;
        allPresets_[name] =
            Entry{presetFromResource(name, entry, hub_.metronomeSoundNames()), nextLocalKey_++};
        presetNameArray_->push_back(name);
        added = true;
    }
    // The save's refetch resets the list, so a later read sorts the added names in.
    if (added) writeManagedData();
}

void MetronomeViewController::readPresetData() {
    applyFetched(hub_.managedObjectContext().fetchPresets());
}

void MetronomeViewController::applyFetched(std::vector<StoredPreset> fetched) {
    // All held presets are replaced by the store's rows. They get local key 0, so the Saver maps
    // none of them and they rely on their row ids. try_emplace keeps the first of two rows with
    // the same name.
    allPresets_.clear();
    for (auto& p : fetched) {
        std::string name = p.name;
        allPresets_.try_emplace(std::move(name), Entry{std::move(p), 0});
    }
    presetNameArray_.reset();
    // The selection and change report wait for a later main-queue turn.
    post([this] {
        changed(Change::Presets);
        selectPresetInList();
    });
}

void MetronomeViewController::writeManagedData() {
    // Entries are copied so the background save works on a snapshot while the screen keeps
    // editing.
    std::vector<Entry> snapshot;
    snapshot.reserve(allPresets_.size());
    for (const auto& [name, entry] : allPresets_) snapshot.push_back(entry);
    std::vector<PendingDelete> deletes = std::move(pendingDeletes_);
    // clear leaves the member empty whatever state the move left it in.
    pendingDeletes_.clear();
    RecordStore& store = hub_.managedObjectContext();
    MainQueue& main = hub_.queueMain();
    // store and main are captured by reference; the shared Saver keeps its mutex and id map alive
    // while any save is queued.
    saveQueue_->async([this, &store, &main, saver = saver_, snapshot = std::move(snapshot),
                       deletes = std::move(deletes), alive = std::weak_ptr<int>(alive_)]() mutable {
        std::vector<StoredPreset> fetched;
        {
            std::lock_guard lock(saver->mutex);
            bool ok = true;
            for (const auto& d : deletes) {
                // A delete with no row id uses the id an earlier save recorded for its local key;
                // a preset never saved is skipped.
                std::optional<std::int64_t> id = d.id;
                if (!id) {
                    if (auto it = saver->ids.find(d.localKey); it != saver->ids.end())
                        id = it->second;
                }
                // ok keeps any failure while the remaining deletes still run.
                if (id) ok = store.deletePreset(*id) && ok;
            }
            std::vector<StoredPreset*> records;
            for (auto& e : snapshot) {
                // Entries added before their first save came back take the recorded id, so they
                // update that row rather than insert a new one.
                if (!e.preset.id && e.localKey) {
                    if (auto it = saver->ids.find(e.localKey); it != saver->ids.end())
                        e.preset.id = it->second;
                }
                records.push_back(&e.preset);
            }
            ok = store.savePresets(records) && ok;
            if (ok) {
                for (const auto& e : snapshot)
                    if (e.localKey && e.preset.id) saver->ids[e.localKey] = *e.preset.id;
            }
            if (!ok) {
                // Re-reading a store that refuses saves would drop the presets held here, and
                // the resource presets would be added and saved again without end.
                logError("Error writing Data: the presets could not be saved in " +
                         store.file().string());
                return;
            }
            // The refetch stays under the lock, so it sees this save and no later one.
            fetched = store.fetchPresets();
        }
        main.post([this, alive, fetched = std::move(fetched)]() mutable {
            // Using this is guarded by alive_, since the save may finish after the controller has
            // gone.
            if (!alive.expired()) applyFetched(std::move(fetched));
        });
    });
}

void MetronomeViewController::selectPresetInList() {
    const auto& names = presetNameArray();
    if (names.empty()) return;
    // With no current name, the last used name from settings is tried.
    if (!currentPresetName_) currentPresetName_ = hub_.settings().lastMetronome();
    const auto it = std::find(names.begin(), names.end(), *currentPresetName_);
    // A name not in the list selects row 0 and makes that preset current.
    const std::size_t row = it == names.end() ? 0 : static_cast<std::size_t>(it - names.begin());
    selectedRow_ = static_cast<int>(row);
    currentPresetName_ = names[row];
    changed(Change::Presets);
}

void MetronomeViewController::loadPreset(int row) {
    const auto& names = presetNameArray();
    if (row < 0 || static_cast<std::size_t>(row) >= names.size()) return;
    selectedRow_ = row;
    loadPresetName(names[static_cast<std::size_t>(row)]);
}

void MetronomeViewController::loadPresetName(const std::string& name) {
    // The name is copied into the deferred call, so the caller's string need not outlive it.
    post([this, name] { loadNow(name); });
}

void MetronomeViewController::loadNow(const std::string& name) {
    const StoredPreset* held = preset(name);
    if (!held) return;
    // Copied because the steps below report changes while the pointer refers into allPresets_.
    const StoredPreset p = *held;
    engine_.setCurrentBeat(0);
    engine_.setBeatCount(0);
    engine_.setMetronomeStartTime(0.0);
    setBPM(static_cast<int>(std::clamp<std::int64_t>(p.bpm, kMinBPM, kMaxBPM)));
    auto& sounds = hub_.metronomeSoundNames();
    // Three sound slots: reference, tick 1 and tick 2; a preset's empty name keeps the current
    // sound.
    if (sounds.size() < 3) sounds.resize(3);
    const std::string* names[] = {&p.refSoundName, &p.tick1SoundName, &p.tick2SoundName};
    for (std::size_t i = 0; i < 3; ++i)
        if (!names[i]->empty()) sounds[i] = soundNameWithoutExtension(*names[i]);
    // Stored beat counts are made sane: zero or less gives 4, too many gives the cap.
    const int beats = saneBeats(p.beatsPerBar);
    engine_.setBeatsPerBar(static_cast<std::uint8_t>(beats));
    beatsSliderValue_ = beats;
    setNoteDuration(saneNoteValue(p.noteDuration));
    // Every beat of the bar must have a kind while playing.
    refreshBeats(fitTickTypes(p.tickTypeArray, beats));
    beatsLabel_ = std::to_string(beats);
    currentPresetName_ = name;
    // Remembered in settings so the next controller loads it.
    hub_.settings().setLastMetronome(name);
    changed(Change::Presets);
}

void MetronomeViewController::addPresetButtonPushed() {
    // The prompt text starts as the current preset's name, or empty when there is none.
    prompt_ = PresetPrompt{PresetPrompt::Purpose::Add, "Add New Preset", kPromptMessage,
                           currentPresetName_.value_or("")};
    changed(Change::Prompt);
}

void MetronomeViewController::savePresetButtonPushed() {
    prompt_ = PresetPrompt{PresetPrompt::Purpose::Update, "Update Current Preset", kPromptMessage,
                           currentPresetName_.value_or("")};
    changed(Change::Prompt);
}

void MetronomeViewController::answerPrompt(bool ok, const std::string& text) {
    // Answers with no open prompt are ignored.
    if (!prompt_) return;
    const PresetPrompt asked = *prompt_;
    // The prompt closes before anything else, on cancel as well as on Ok.
    prompt_.reset();
    changed(Change::Prompt);
    if (!ok) return;
    if (asked.purpose == PresetPrompt::Purpose::Add) {
        addPreset(text);
    } else {
        updateCurrentPreset(text);
    }
}

std::string MetronomeViewController::uniqueName(const std::string& typed,
                                                const std::string* except) {
    // A name counts as taken if it is in the list or the map; except names the preset being
    // renamed, whose own name stays free, so an update keeping its name keeps it.
    const auto& names = presetNameArray();
    const auto taken = [&](const std::string& n) {
        if (except && n == *except) return false;
        return std::find(names.begin(), names.end(), n) != names.end() || allPresets_.count(n);
    };
    std::string candidate = typed;
    // The counter goes on the typed name each time: N, N1, N2 …, never N12.
    for (int counter = 1; taken(candidate); ++counter) candidate = typed + std::to_string(counter);
    return candidate;
}

void MetronomeViewController::fillFromCurrentState(StoredPreset& p) {
    p.beatsPerBar = engine_.beatsPerBar();
    p.tickTypeArray = engine_.tickTypeArray();
    p.noteDuration = engine_.noteDuration();
    p.bpm = tempo();
    const auto& sounds = hub_.metronomeSoundNames();
    // Missing sound slots are saved as empty names, which loadNow leaves unchanged.
    p.refSoundName = sounds.size() > 0 ? sounds[0] : std::string();
    p.tick1SoundName = sounds.size() > 1 ? sounds[1] : std::string();
    p.tick2SoundName = sounds.size() > 2 ? sounds[2] : std::string();
}

void MetronomeViewController::addPreset(const std::string& typed) {
    const std::string name = uniqueName(typed, nullptr);
    Entry entry;
    entry.preset.name = name;
    entry.localKey = nextLocalKey_++;
    fillFromCurrentState(entry.preset);
    allPresets_[name] = std::move(entry);
    presetNameArray();
    presetNameArray_->push_back(name);
    currentPresetName_ = name;
    // Saves the new preset and selects its row.
    writeManagedData();
    selectPresetInList();
}

void MetronomeViewController::updateCurrentPreset(const std::string& typed) {
    const StoredPreset* current = currentManagedPreset();
    // With no current preset, an update adds a new one.
    if (!current) {
        addPreset(typed);
        return;
    }
    const std::string oldName = current->name;
    // Taking another preset's name would hide that preset behind this one (both are kept,
    // the list shows one per name), so a taken name gets a number as a new one does.
    const std::string name = uniqueName(typed, &oldName);
    // The copied entry keeps its row id and local key, so the save updates the same record under
    // the new name.
    Entry entry = allPresets_[oldName];
    allPresets_.erase(oldName);
    entry.preset.name = name;
    fillFromCurrentState(entry.preset);
    allPresets_[name] = std::move(entry);
    presetNameArray();
    auto& names = *presetNameArray_;
    // The renamed row keeps its place and is not sorted again until the list is rebuilt.
    std::replace(names.begin(), names.end(), oldName, name);
    currentPresetName_ = name;
    writeManagedData();
    selectPresetInList();
}

void MetronomeViewController::deletePresetRow(int row) {
    const auto& names = presetNameArray();
    if (row < 0 || static_cast<std::size_t>(row) >= names.size()) return;
    const std::string name = names[static_cast<std::size_t>(row)];
    if (auto it = allPresets_.find(name); it != allPresets_.end()) {
        // The row id, or the local key for a preset not yet saved, is queued so the next save
        // deletes it from the store.
        pendingDeletes_.push_back(PendingDelete{it->second.preset.id, it->second.localKey});
        allPresets_.erase(it);
    }
    // The name is removed by row, whether or not a held preset matched it.
    presetNameArray_->erase(presetNameArray_->begin() + row);
    changed(Change::Presets);
    writeManagedData();
}

}  // namespace doveded
