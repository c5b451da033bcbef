#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "instrument/instrument_context.h"
#include "instrument/instrument_tools_model.h"
#include "platform/value.h"

namespace doveded {

class Settings;

// Every instrument the program knows, the fretboard woods, the two instrument slots (the main
// fretboard and the comparison one) and one instrument model per instrument.
//
// The catalogue is read from the "Instruments" resource list on first use. An instrument whose
// record is kept in the settings store is taken from there, whole; any other is taken from the
// resource list and stored at once, so that the user's changes to a record survive and later
// edits of the resource list reach only instruments never stored.
//
// Unknown names read every field's default and have no open-string notes and no model.
// Thread-safe.
class InstrumentCatalogue {
  public:
    InstrumentCatalogue(Settings& settings, std::filesystem::path resources,
                        InstrumentContext& context);
    InstrumentCatalogue(const InstrumentCatalogue&) = delete;
    InstrumentCatalogue& operator=(const InstrumentCatalogue&) = delete;

    // Told the new name when the main slot's instrument changes (after the change).
    void setInstrumentChangedHook(std::function<void(const std::string&)> hook);
    // Told the instrument whose reverb or distortion was written, so that its note player can
    // follow at once.
    void setSoundChangedHook(std::function<void(const std::string&)> hook);

    // --- the catalogue
    Value::Dict instruments() const;
    std::vector<std::string> instrumentNames() const;
    bool contains(std::string_view name) const;
    std::optional<Value::Dict> record(std::string_view name) const;
    // Removes the instrument from the catalogue in memory.
    void clearInstrument(std::string_view name);
    // The visible records; and their names in plain string order (the chooser's order).
    Value::Dict enabledInstruments() const;
    std::vector<std::string> sortedInstrumentList() const;

    // --- fields, with their defaults
    int instrumentNumberOfStrings(std::string_view name) const;
    std::vector<int> instrumentStringNotes(std::string_view name) const;
    int instrumentSupportedFrets(std::string_view name) const;
    int instrumentFretsToDisplay(std::string_view name) const;
    std::set<int> instrumentDottedFretsPositions(std::string_view name) const;
    std::set<int> instrumentDottedFretsDoublePositions(std::string_view name) const;
    int instrumentFretSpacing(std::string_view name) const;
    int instrumentFretElementHeight(std::string_view name) const;
    std::string instrumentIcon(std::string_view name) const;
    std::string instrumentFretImageName(std::string_view name) const;
    std::string instrumentStringBaseName(std::string_view name) const;
    bool instrumentPianoSound(std::string_view name) const;
    bool instrumentVisible(std::string_view name) const;
    double instrumentReverb(std::string_view name) const;
    double instrumentDistortion(std::string_view name) const;
    std::string instrumentSoundIdentifier(std::string_view name) const;
    // The sound the instrument plays with: "Piano" when its piano switch is on.
    std::string effectiveSoundIdentifier(std::string_view name) const;
    std::string instrumentFretboardMaterial(std::string_view name) const;
    // Width of the first displayed fret so that the displayed frets, each 0.985 times as wide
    // as the one before, fill 1000 units.
    int instrumentFretElementWidth(std::string_view name) const;

    // --- writers: the in-memory record, then the whole record into the settings store.
    // Unknown names change nothing.
    void setInstrumentVisible(std::string_view name, bool visible);
    // FretsToDisplay, 4 to 16.
    void setInstrumentFretScale(std::string_view name, int fretsToDisplay);
    void setInstrumentFretboardMaterial(std::string_view name, const std::string& material);
    void setInstrumentPianoSound(std::string_view name, bool on);
    // 0 to 1.
    void setInstrumentReverb(std::string_view name, double amount);
    void setInstrumentDistortion(std::string_view name, double amount);

    // --- slots
    std::string currentInstrument() const;
    // Unknown names become the default instrument; the settings store is the caller's.
    void setCurrentInstrument(const std::string& name);
    std::string currentInstrument2() const;
    void setCurrentInstrument2(const std::string& name);
    // The catalogue's first and last names.
    std::string defaultInstrument() const;
    std::string defaultInstrument2() const;
    bool pianoMode() const { return currentInstrument() == "Piano"; }

    // --- models
    // The named instrument's model (the current one for nothing), created on first use;
    // nullptr for a name the catalogue does not have.
    InstrumentToolsModel* getInstrumentModel(std::optional<std::string_view> name = std::nullopt);
    InstrumentToolsModel* instrumentModel() { return getInstrumentModel(); }
    // The lowest sounding open note of the current instrument, tuning included; a ukulele's
    // is taken `ukuleleBaseNoteMod` lower again. 128 without strings.
    int baseNoteForCurrentInstrument(int ukuleleBaseNoteMod = 12);
    // Memory is short: every model empties its caches.
    void clearUnused();

    // --- fretboard materials
    Value::Dict fretboardMaterials() const;
    // The name a player reads for a material key ("RoseWood" reads "Rosewood").
    static std::string fretboardMaterialTitle(std::string_view material);
    std::string currentFretboardMaterial() const;
    void setCurrentFretboardMaterial(const std::string& material);
    std::string currentFretboardMaterial2() const;
    void setCurrentFretboardMaterial2(const std::string& material);
    int fretboardMaterialFretPieces(std::string_view material) const;
    std::string fretboardMaterialFretDotImage(std::string_view material) const;
    std::string fretboardMaterialIcon(std::string_view material) const;
    std::string fretboardMaterialNutImage(std::string_view material) const;
    std::string fretboardMaterialTone(std::string_view material) const;
    std::string fretboardMaterialImage(std::string_view material) const;

  private:
    void ensureLoadedLocked() const;
    const Value::Dict* recordLocked(std::string_view name) const;
    Value::Dict* mutableRecordLocked(std::string_view name);
    void writeField(std::string_view name, std::string_view key, Value value);
    std::string slotInstrumentLocked(std::optional<std::string>& slot, const std::string& stored,
                                     bool second) const;
    std::string materialLocked(const std::string& stored) const;
    const Value::Dict* materialRecordLocked(std::string_view material) const;

    Settings& settings_;
    const std::filesystem::path resources_;
    InstrumentContext& context_;

    mutable std::recursive_mutex mutex_;
    mutable bool loaded_ = false;
    mutable Value::Dict catalogue_;
    mutable Value::Dict materials_;
    mutable std::optional<std::string> current_, current2_;
    mutable std::optional<std::string> default_, default2_;
    std::map<std::string, std::unique_ptr<InstrumentToolsModel>, std::less<>> models_;
    std::function<void(const std::string&)> onInstrumentChanged_;
    std::function<void(const std::string&)> onSoundChanged_;
};

}  // namespace doveded
