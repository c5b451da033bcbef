#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/value.h"

namespace doveded {

class KeyValueStore;

// The user's preferences: one field per key, loaded once, each change written through to the
// key-value store at once. Without a store every setter only changes its field.
class Settings {
  public:
    // Binds to the store (nullable), sets every default, then loads.
    explicit Settings(KeyValueStore* defaults);

    KeyValueStore* defaults() const { return defaults_; }

    // Called with the name of the instrument being left, before the current (or second)
    // instrument changes, so that its note player can be silenced.
    void setInstrumentLeavingHook(std::function<void(const std::string&)> hook) {
        onLeavingInstrument_ = std::move(hook);
    }

    // --- booleans
    bool advanced() const { return advanced_; }
    void setAdvanced(bool v);
    bool leftHandedNess() const { return leftHandedNess_; }
    void setLeftHandedNess(bool v);
    bool flipGuitar() const { return flipGuitar_; }
    void setFlipGuitar(bool v);
    bool limitToScaleForFretboardGame() const { return limitToScaleForFretboardGame_; }
    void setLimitToScaleForFretboardGame(bool v);
    bool showNoteFinderInterval() const { return showNoteFinderInterval_; }
    void setShowNoteFinderInterval(bool v);
    bool midiUseNetwork() const { return midiUseNetwork_; }
    void setMidiUseNetwork(bool v);
    bool noteRaceMode() const { return noteRaceMode_; }
    void setNoteRaceMode(bool v);
    bool showSharpFlatNotes() const { return showSharpFlatNotes_; }
    void setShowSharpFlatNotes(bool v);
    bool showUnplayableChords() const { return showUnplayableChords_; }
    void setShowUnplayableChords(bool v);
    bool showFretNumbering() const { return showFretNumbering_; }
    void setShowFretNumbering(bool v);
    bool groupFretboardGameButtons() const { return groupFretboardGameButtons_; }
    void setGroupFretboardGameButtons(bool v);
    bool showFretNumbers() const { return showFretNumbers_; }
    void setShowFretNumbers(bool v);
    bool integrateInversions() const { return integrateInversions_; }
    void setIntegrateInversions(bool v);
    bool midiMode() const { return midiMode_; }
    void setMidiMode(bool v);
    bool showInversions() const { return showInversions_; }
    void setShowInversions(bool v);
    bool flashFretlightRootNotes() const { return flashFretlightRootNotes_; }
    void setFlashFretlightRootNotes(bool v);
    bool lowGMode() const { return lowGMode_; }
    void setLowGMode(bool v);

    // --- integers
    std::int32_t showNotesMode() const { return showNotesMode_; }
    void setShowNotesMode(std::int32_t v);
    std::int32_t noteFinderMap() const { return noteFinderMap_; }
    void setNoteFinderMap(std::int32_t v);
    std::int8_t maxFretForGame() const { return maxFretForGame_; }
    void setMaxFretForGame(std::int8_t v);
    std::uint8_t midiChannel() const { return midiChannel_; }
    void setMidiChannel(std::uint8_t v);
    std::int32_t bestScore() const { return bestScore_; }
    void setBestScore(std::int32_t v);
    std::int8_t gameMinutes() const { return gameMinutes_; }
    void setGameMinutes(std::int8_t v);
    std::int8_t gameSeconds() const { return gameSeconds_; }
    void setGameSeconds(std::int8_t v);
    std::int8_t fretboardGameStartNoteOffset() const { return fretboardGameStartNoteOffset_; }
    // Negative values are ignored.
    void setFretboardGameStartNoteOffset(int v);
    std::int8_t capoPosition() const { return capoPosition_; }
    void setCapoPosition(std::int8_t v);
    std::int8_t capoPosition2() const { return capoPosition2_; }
    void setCapoPosition2(std::int8_t v);
    std::int8_t measuresPerScaleIncrement() const { return measuresPerScaleIncrement_; }
    void setMeasuresPerScaleIncrement(std::int8_t v);
    std::int8_t scaleIntervalPlayback() const { return scaleIntervalPlayback_; }
    void setScaleIntervalPlayback(std::int8_t v);

    // --- reals
    float reverbAmount() const { return reverbAmount_; }
    void setReverbAmount(float v);
    // Read from the pitch analysis thread as well as the main thread.
    float referenceFrequency() const {
        return referenceFrequencyShared_.load(std::memory_order_relaxed);
    }
    void setReferenceFrequency(float v);

    // --- texts
    const std::string& lastMetronome() const { return lastMetronome_; }
    void setLastMetronome(std::string v);  // field only
    const std::string& fretboardMaterial2() const { return fretboardMaterial2_; }
    void setFretboardMaterial2(std::string v);  // field only
    const std::string& currentInstrument() const { return currentInstrument_; }
    void setCurrentInstrument(const std::string& v);
    const std::string& currentInstrument2() const { return currentInstrument2_; }
    void setCurrentInstrument2(const std::string& v);
    const std::string& fretboardMaterial() const { return fretboardMaterial_; }
    void setFretboardMaterial(std::string v);
    const std::string& currentScale() const { return currentScale_; }
    void setCurrentScale(std::string v);
    const std::string& currentKey() const { return currentKey_; }
    void setCurrentKey(std::string v);
    // The live audio driver tried first ("pulseaudio", "pipewire", "alsa", "jack", "none"
    // for silence); empty for the usual order. DOVEDED_AUDIO_DRIVER overrides it.
    const std::string& audioDriver() const { return audioDriver_; }
    void setAudioDriver(std::string v);
    // A SoundFont file chosen by the user; empty to search the usual places.
    // DOVEDED_SOUNDFONT overrides it.
    const std::string& soundFont() const { return soundFont_; }
    void setSoundFont(std::string v);
    // The MIDI source played notes are taken from: "All" (every keyboard or instrument
    // plugged in) or one source's name.
    const std::string& midiInputPort() const { return midiInputPort_; }
    void setMidiInputPort(std::string v);
    // Whether notes played on a MIDI keyboard or guitar also sound through the note player.
    bool midiInputSound() const { return midiInputSound_; }
    void setMidiInputSound(bool v);

    // --- in memory only
    bool reverbOn() const { return reverbOn_; }
    void setReverbOn(bool v) { reverbOn_ = v; }
    float distortionAmount() const { return distortionAmount_; }
    void setDistortionAmount(float v) { distortionAmount_ = v; }

    // --- structured entries
    std::optional<Value::Dict> instrumentSettings(const std::string& instrumentName) const;
    void setInstrumentSettings(const std::string& instrumentName, Value::Dict record);
    std::optional<std::vector<int>> alternateTuning() const;
    void setAlternateTuning(const std::vector<int>& offsets);

    // --- generic access by key, for the command line and the settings screen
    enum class Kind { Boolean, Integer, Real, Text };
    struct KeyInfo {
        std::string_view key;
        Kind kind;
        long long min = 0;  // integer range of the field
        long long max = 0;
    };
    static const std::vector<KeyInfo>& keys();
    static const KeyInfo* keyInfo(std::string_view key);
    // The field's value under its key; nothing for an unknown key.
    std::optional<Value> valueForKey(std::string_view key) const;
    // Parses text as the key's type and calls its setter. Returns the value as stored, or an
    // error message (unknown key, malformed or out-of-range value).
    struct SetResult {
        std::optional<Value> value;
        std::string error;
    };
    SetResult setValueFromText(std::string_view key, std::string_view text);

    // Loads every key from the store again (used after a reset of all stored values).
    void load();

  private:
    friend struct SettingsFields;
    Settings(KeyValueStore* defaults, int);  // defaults only, no load
    void write(std::string_view key, Value v);
    void loadStored();

    KeyValueStore* defaults_;
    std::function<void(const std::string&)> onLeavingInstrument_;

    bool advanced_ = false;
    bool leftHandedNess_ = false;
    bool flipGuitar_ = false;
    std::int32_t showNotesMode_ = 0;
    std::int32_t noteFinderMap_ = 0;
    std::int8_t maxFretForGame_ = 12;
    std::uint8_t midiChannel_ = 1;
    bool limitToScaleForFretboardGame_ = false;
    float reverbAmount_ = 0.0f;
    bool showNoteFinderInterval_ = false;
    float referenceFrequency_ = 440.0f;
    std::atomic<float> referenceFrequencyShared_{440.0f};
    std::string lastMetronome_ = "4/4";
    std::string audioDriver_;
    std::string soundFont_;
    std::string midiInputPort_ = "All";
    bool midiInputSound_ = true;
    std::string fretboardMaterial2_ = "RoseWood";
    std::string currentInstrument_ = "Electric Guitar";
    bool midiUseNetwork_ = false;
    bool noteRaceMode_ = false;
    bool showSharpFlatNotes_ = false;
    std::string currentInstrument2_ = "Ukulele";
    std::string fretboardMaterial_ = "Maple";
    bool showUnplayableChords_ = false;
    bool showFretNumbering_ = true;
    std::string currentScale_ = "Major";
    std::string currentKey_ = "C";
    std::int32_t bestScore_ = 0;
    bool groupFretboardGameButtons_ = false;
    bool showFretNumbers_ = true;
    std::int8_t gameMinutes_ = 1;
    std::int8_t gameSeconds_ = 0;
    std::int8_t fretboardGameStartNoteOffset_ = 0;
    std::int8_t capoPosition_ = -1;
    std::int8_t capoPosition2_ = -1;
    bool integrateInversions_ = false;
    bool midiMode_ = false;
    bool showInversions_ = false;
    bool flashFretlightRootNotes_ = false;
    std::int8_t measuresPerScaleIncrement_ = 8;
    std::int8_t scaleIntervalPlayback_ = 4;
    bool lowGMode_ = false;
    bool reverbOn_ = false;
    float distortionAmount_ = 0.0f;
};

}  // namespace doveded
