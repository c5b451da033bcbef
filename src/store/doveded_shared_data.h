#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fretlight/fretlight_host.h"
#include "instrument/instrument_catalogue.h"
#include "platform/platform.h"
#include "store/record_store.h"
#include "store/settings.h"
#include "theory/key_state.h"
#include "theory/note_speller.h"
#include "theory/theory_resources.h"

namespace doveded {

class FretLight;
class MetronomeModel;
class HubKeySettings;
class ClickKit;
class DovededAudioPlayer;
class MIDI;
class MidiBackend;
class SoundPlayer;
struct SoundEngineConfig;

// A 2-D affine drawing transform: x' = a·x + c·y + tx, y' = b·x + d·y + ty.
struct AffineTransform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    AffineTransform scaled(double sx, double sy) const;
    AffineTransform rotated(double radians) const;
    bool operator==(const AffineTransform&) const = default;
};

// The application-wide hub through which the parts find each other: the musical context, the
// settings, the queues and the display tick, and (added by each subsystem) the long-lived
// service objects, all created on first use. One per process in the program; tests build
// their own on a TestPlatform.
class FretboardView;

class DovededSharedData : public FretlightHost {
  public:
    explicit DovededSharedData(Platform& platform);
    ~DovededSharedData() override;
    DovededSharedData(const DovededSharedData&) = delete;
    DovededSharedData& operator=(const DovededSharedData&) = delete;

    // The process's hub, created on first use over the platform installed with
    // installSharedPlatform (the real system platform when none was installed).
    static DovededSharedData& sharedInstance();
    static void installSharedPlatform(Platform* platform);
    static bool hasSharedInstance();
    // Ends the process's hub before the platform it runs on goes away.
    static void destroySharedInstance();

    Platform& platform() override { return platform_; }
    NotificationCenter& notifications() { return platform_.notifications(); }
    Settings& settings() override;

    // --- music theory: the resource tables and the key state (key, chord and scale type),
    // which reads and writes the settings "key" and "scale".
    TheoryResources& theory() { return *theory_; }
    KeyState& keyState() { return *keyState_; }
    NoteSpeller noteSpeller() const { return NoteSpeller(*theory_, *keyState_); }
    std::string currentKey() const { return keyState_->currentKey(); }
    // A missing key is refused with a log line.
    void setCurrentKey(const std::optional<std::string>& key) { keyState_->setCurrentKey(key); }
    bool currentKeyIsFlat() const { return keyState_->currentKeyIsFlat(); }
    bool isCurrentlyMinor() const { return keyState_->isCurrentlyMinor(); }
    bool checkKeyIsFlat(std::string_view key) const { return keyState_->checkKeyIsFlat(key); }
    std::string chordType() const { return keyState_->chordType(); }
    void setChordType(const std::string& name) { keyState_->setChordType(name); }
    std::string scaleType() const { return keyState_->scaleType(); }
    void setScaleType(const std::string& name) { keyState_->setScaleType(name); }
    const std::vector<std::string>& noteNames() const { return theory_->noteNames(); }
    const std::vector<std::string>& noteNamesAlternate() const {
        return theory_->noteNamesAlternate();
    }
    const std::vector<std::string>& noteNamesAll() const { return theory_->noteNamesAll(); }
    int indexForNoteNamed(std::string_view name) const { return theory_->indexForNoteNamed(name); }
    std::string tempoNameForBPM(int bpm) const { return theory_->tempoNameForBPM(bpm); }
    std::string getHelpPath(std::string_view key) const { return theory_->getHelpPath(key); }
    std::shared_ptr<const ChordDefinition> getChordTypeDefinition(std::string_view name) const {
        return theory_->getChordTypeDefinition(name);
    }
    std::optional<std::vector<int>> getChordTypeDefArray(std::string_view name) const {
        return theory_->getChordTypeDefArray(name);
    }
    std::shared_ptr<const ScaleDefinition> getScaleDefinition(std::string_view name) const {
        return theory_->getScaleDefinition(name);
    }

    // --- musical context
    // The capo fret of the main and of the second fretboard, 0 for none. The settings own the
    // value (they store -1 for none); the hub reads and writes through them, so a capo set here
    // is stored and one restored there is in place.
    std::int8_t capoPosition();
    void setCapoPosition(std::int8_t v) { settings().setCapoPosition(v); }
    std::int8_t capoPosition2();
    void setCapoPosition2(std::int8_t v) { settings().setCapoPosition2(v); }
    // The slot's instrument is not in its record's tuning (the string tuner's offsets).
    bool alternateTuning() const { return alternateTuning_; }
    void setAlternateTuning(bool v) { alternateTuning_ = v; }
    bool alternateTuning2() const { return alternateTuning2_; }
    void setAlternateTuning2(bool v) { alternateTuning2_ = v; }

    // --- instruments: the catalogue with its two slots (main and comparison fretboard) and
    // one model per instrument, made on first use.
    InstrumentCatalogue& instrumentCatalogue();
    // nullptr for a name the catalogue does not have; the current instrument's for nothing.
    InstrumentToolsModel* getInstrumentModel(std::optional<std::string_view> name = std::nullopt) {
        return instrumentCatalogue().getInstrumentModel(name);
    }
    InstrumentToolsModel* instrumentModel() { return getInstrumentModel(); }
    std::string currentInstrument() { return instrumentCatalogue().currentInstrument(); }
    // Unknown names become the default instrument; the chord-type lists are rebuilt for the
    // new number of strings. The caller writes the setting.
    void setCurrentInstrument(const std::string& name) {
        instrumentCatalogue().setCurrentInstrument(name);
    }
    std::string currentInstrument2() { return instrumentCatalogue().currentInstrument2(); }
    std::string defaultInstrument() { return instrumentCatalogue().defaultInstrument(); }
    std::string defaultInstrument2() { return instrumentCatalogue().defaultInstrument2(); }
    bool pianoMode() { return instrumentCatalogue().pianoMode(); }
    int instrumentNumberOfStrings(std::string_view name) {
        return instrumentCatalogue().instrumentNumberOfStrings(name);
    }
    // The current instrument's.
    int numberOfStrings() { return instrumentNumberOfStrings(currentInstrument()); }
    int instrumentSupportedFrets() {
        return instrumentCatalogue().instrumentSupportedFrets(currentInstrument());
    }
    // The lowest open-string note of the current instrument, tuning included (the tuner's
    // floor); a ukulele's is taken ukulekeBaseNoteMod lower. 128 without strings.
    int baseNoteForCurrentInstrument() {
        return instrumentCatalogue().baseNoteForCurrentInstrument(ukulekeBaseNoteMod_);
    }

    std::int8_t ukulekeBaseNoteMod() const { return ukulekeBaseNoteMod_; }
    std::int16_t chordSequenceGap() const { return chordSequenceGap_; }
    void setChordSequenceGap(std::int16_t v) { chordSequenceGap_ = v; }
    std::int8_t currentMode() const { return currentMode_; }
    void setCurrentMode(std::int8_t v) { currentMode_ = v; }
    std::int16_t currentlySelectedChord() const { return currentlySelectedChord_; }
    void setCurrentlySelectedChord(std::int16_t v) { currentlySelectedChord_ = v; }
    std::int16_t currentlySelectedScale() const { return currentlySelectedScale_; }
    void setCurrentlySelectedScale(std::int16_t v) { currentlySelectedScale_ = v; }
    bool repeatMode() const { return repeatMode_; }
    void setRepeatMode(bool v) { repeatMode_ = v; }
    bool chordTransposerOptionSelected() const { return chordTransposerOptionSelected_; }
    void setChordTransposerOptionSelected(bool v) { chordTransposerOptionSelected_ = v; }
    bool chordToneOptionSelected() const { return chordToneOptionSelected_; }
    void setChordToneOptionSelected(bool v) { chordToneOptionSelected_ = v; }
    bool showChordFingering() const { return showChordFingering_; }
    // Stores the flag and lets the menu retitle its "Chord Fingering" entry.
    void setShowChordFingering(bool v);
    // The title the "Chord Fingering" entry of the "Fretboard" menu shows for the flag.
    std::string chordFingeringMenuTitle() const;
    void setShowChordFingeringHook(std::function<void(const std::string& title)> hook) {
        onShowChordFingering_ = std::move(hook);
    }

    bool fretlightEnabled() const override { return fretlightEnabled_; }
    // Off: stops scanning and sets "Not Connected."; on while not connected: "Starting..." and
    // discovery starts (through the hooks the light-up guitar link installs).
    void setFretlightEnabled(bool enabled) override;
    void setFretlightHooks(FretlightHooks hooks) override { fretlightHooks_ = std::move(hooks); }
    const std::string& bluetoothStatus() const override { return bluetoothStatus_; }
    // Stores the text and posts "UpdateBuetoothStatus" with it as the object.
    void setBluetoothStatus(const std::string& status) override;
    // Where light frames go: the connected guitar's service, or nothing.
    std::shared_ptr<FretlightFrameWriter> leFretlightService() const override {
        return leFretlightService_;
    }
    void setLeFretlightService(std::shared_ptr<FretlightFrameWriter> service) override {
        leFretlightService_ = std::move(service);
    }
    // The light-up guitar's frame model, made on first request.
    FretLight& fretlight();

    // --- the two fretboard views every screen draws on: the main one and the second (the
    // instrument comparison's). The fretboard library makes them on first use
    // (hubFretboardView); they live as long as the hub. keep holds what they need beside.
    FretboardView* fretboardView() const { return fretboardView_.get(); }
    FretboardView* fretboardView2() const { return fretboardView2_.get(); }
    void setFretboardViews(std::shared_ptr<FretboardView> main,
                           std::shared_ptr<FretboardView> second, std::shared_ptr<void> keep);

    // The name of the feature screen in front ("Chords", "Scales", "Jam" …), or empty.
    const std::string& context() const { return context_; }
    void setContext(std::string context) { context_ = std::move(context); }

    // Read and written straight through to the settings.
    bool leftHandedNess() { return settings().leftHandedNess(); }
    void setLeftHandedNess(bool v) { settings().setLeftHandedNess(v); }
    bool flipGuitar() { return settings().flipGuitar(); }
    void setFlipGuitar(bool v) { settings().setFlipGuitar(v); }
    std::int32_t showNotesMode() { return settings().showNotesMode(); }
    void setShowNotesMode(std::int32_t v) { settings().setShowNotesMode(v); }
    std::int32_t noteFinderMap() { return settings().noteFinderMap(); }
    void setNoteFinderMap(std::int32_t v) { settings().setNoteFinderMap(v); }

    static constexpr double fretboardHeight() { return 300.0; }
    AffineTransform getOrientationTransform();
    static AffineTransform getOrientationTransform(double scale, bool leftHanded, bool flipped);

    // The sound names the metronome plays for accent, tick 1 and tick 2 (and an unused slot).
    std::vector<std::string>& metronomeSoundNames() { return metronomeSoundNames_; }

    // The record store of songs and metronome presets, opened on first use in the data folder.
    RecordStore& managedObjectContext();

    // The metronome engine, made on first request. Defined in the metronome library, which
    // brings the click sounds with it; only its users link them.
    MetronomeModel& metronomeModel();

    // --- sound and MIDI. Defined in the sound library, which brings FluidSynth and RtMidi with
    // it; only its users link them.
    // The note player of an instrument (the current one for nothing): one per effective sound
    // identifier, so instruments with the same sound share it. Made on first request.
    std::shared_ptr<DovededAudioPlayer> getAudioPlayer(
        std::optional<std::string_view> instrument = std::nullopt);
    DovededAudioPlayer& audioPlayer() { return *getAudioPlayer(); }
    // The note player of a sound identifier ("Piano", "Electric"), the same one
    // getAudioPlayer gives every instrument with that sound.
    std::shared_ptr<DovededAudioPlayer> notePlayer(const std::string& soundID);
    // A new reference pitch: the players already sounding are retuned; the others read the
    // setting when their engine is next built.
    void retuneAudioPlayers(float hz);
    // Plays the click sound named by the file name without its extension ("Kick.mp3" plays
    // "Kick"); nothing for an unknown name.
    void playSound(const std::string& fileName);
    // The MIDI output object, made on first request with its network session from the setting
    // "midiUseNetwork".
    MIDI& midi();
    // On: the network session follows "midiUseNetwork". The setting "midiMode" takes the flag.
    void enableMidi(bool on);
    // How the note players, the click sounds and the MIDI object are made; change them before
    // their first use. By default: the live output chosen by DOVEDED_AUDIO_DRIVER, the SoundFont
    // search, and the machine's MIDI systems.
    struct AudioFactories {
        std::function<SoundEngineConfig()> soundEngine;
        std::function<std::vector<std::unique_ptr<MidiBackend>>()> midiBackends;
    };
    void setAudioFactories(AudioFactories factories);
    // The one sound configuration every player of the hub uses (note players, clicks, songs):
    // the factory's, else the driver and SoundFont of the settings and their environment
    // overrides. Made on first use and kept.
    SoundEngineConfig soundEngine();

    // --- memory pressure: each subsystem adds what it can release.
    void addClearUnusedHook(std::function<void()> hook);
    void clearUnused();

    // --- queues, each created on first request and kept
    WorkQueue& queueHigh();
    WorkQueue& queuePlayNotes() override;
    WorkQueue& queueFretlight() override;
    WorkQueue& queueChordCalc();
    WorkQueue& queueBGProcessing() { return platform_.backgroundQueue(); }
    MainQueue& queueMain() override { return platform_.mainQueue(); }

    // --- display timer
    // Created paused on first request (posting one "displayTimerTickEvent"); kept until
    // stopDisplayLink.
    DisplayLink& displayLinkTimer();
    void pauseDisplayLink(bool paused);
    // The display timer runs while any holder needs it (a playing metronome, a connected
    // guitar, a scale being played) and pauses when the last one lets go, so that an idle
    // program wakes for nothing. Main thread.
    void holdDisplayTick(const void* holder, bool hold);
    void stopDisplayLink();
    bool hasDisplayLink() const { return displayLink_ != nullptr; }
    // Lets the display timer run.
    void appStart();
    // One display frame; the display timer calls it.
    void displayTick();

  private:
    void initialize();
    // The sound engines' configuration, made on first use; audioMutex_ held.
    const SoundEngineConfig& soundEngineLocked();
    // The note player of the instrument's sound when one was made, else nothing.
    std::shared_ptr<DovededAudioPlayer> existingAudioPlayer(const std::string& instrument);
    // With the first note player: the settings' leaving hook and the catalogue's sound hook.
    void installSoundHooks();

    Platform& platform_;
    std::unique_ptr<Settings> settings_;
    std::unique_ptr<TheoryResources> theory_;
    std::unique_ptr<HubKeySettings> keySettings_;
    std::unique_ptr<KeyState> keyState_;
    // The instruments use the theory and the key state, so they come after them.
    std::once_flag instrumentsOnce_;
    std::unique_ptr<InstrumentContext> instrumentContext_;
    std::unique_ptr<InstrumentCatalogue> instrumentCatalogue_;
    bool alternateTuning_ = false;
    bool alternateTuning2_ = false;

    std::int8_t ukulekeBaseNoteMod_ = 12;
    std::int16_t chordSequenceGap_ = 1000;
    std::int8_t currentMode_ = 0;
    std::int16_t currentlySelectedChord_ = 0;
    std::int16_t currentlySelectedScale_ = 0;
    bool repeatMode_ = false;
    bool chordTransposerOptionSelected_ = false;
    bool chordToneOptionSelected_ = false;
    bool showChordFingering_ = false;
    bool fretlightEnabled_ = false;
    std::string bluetoothStatus_ = bluetooth_status::kNotConnected;
    std::string context_;
    std::vector<std::string> metronomeSoundNames_{"Kick", "HiHat", "WoodBlock", ""};

    std::function<void(const std::string&)> onShowChordFingering_;
    FretlightHooks fretlightHooks_;
    std::shared_ptr<FretlightFrameWriter> leFretlightService_;
    std::unique_ptr<FretLight> fretlight_;
    std::shared_ptr<FretboardView> fretboardView_;
    std::shared_ptr<FretboardView> fretboardView2_;
    std::shared_ptr<void> fretboardViewsKeep_;
    std::mutex clearUnusedMutex_;
    std::vector<std::function<void()>> clearUnusedHooks_;

    std::mutex queuesMutex_;
    std::unique_ptr<WorkQueue> queueHigh_;
    std::unique_ptr<WorkQueue> queuePlayNotes_;
    std::unique_ptr<WorkQueue> queueFretlight_;
    std::unique_ptr<WorkQueue> queueChordCalc_;

    std::once_flag recordStoreOnce_;
    std::unique_ptr<RecordStore> recordStore_;

    std::unique_ptr<DisplayLink> displayLink_;
    std::set<const void*> displayTickHolders_;
    double nextPlayNoteTime_ = 0.0;

    // The sound objects go before the queues their notes and MIDI sends run on.
    std::mutex audioMutex_;
    AudioFactories audioFactories_;
    std::shared_ptr<SoundEngineConfig> soundEngine_;  // shared: deletable where incomplete
    std::map<std::string, std::shared_ptr<DovededAudioPlayer>> audioPlayers_;
    std::shared_ptr<ClickKit> clickKit_;
    std::map<std::string, std::shared_ptr<SoundPlayer>> soundPlayers_;
    std::shared_ptr<MIDI> midi_;
    // Set when the hub starts to go: late notes and MIDI sends then do nothing.
    std::atomic<bool> audioClosed_{false};

    // Last, so that it goes first: it observes our notifications and uses our queues.
    std::once_flag metronomeOnce_;
    std::shared_ptr<MetronomeModel> metronomeModel_;  // shared: deletable where incomplete
};

}  // namespace doveded
