/*
 * Holds the instrument records and the fretboard materials, both loaded once from resource
 * dictionaries behind a mutex. Where settings already hold a record for an instrument, that stored
 * record is used in place of the resource entry. Public readers lock the mutex and go through the
 * *Locked helpers, which load on first use. Field readers fall back to fixed defaults when a
 * record or field is missing. Writers change the in-memory record under the lock, then save a copy
 * to settings and run hooks after the lock is released. The current-instrument slots and default
 * names are cached on their first read, and models are built per name on demand and kept in
 * models_.
 */
#include "instrument/instrument_catalogue.h"

#include <algorithm>
#include <cmath>

#include "platform/log.h"
#include "store/settings.h"
#include "theory/resource_files.h"

namespace doveded {

namespace {

constexpr int kMaxStrings = InstrumentToolsModel::kMaxStrings;

// A field read as an integer; a missing field or 0 takes the default.
int intField(const Value::Dict* record, std::string_view key, int fallback) {
    if (!record) return fallback;
    auto it = record->find(key);
    if (it == record->end()) return fallback;
    const auto v = integerValue(it->second);
    // Zero counts as missing, so a record cannot store 0 for any integer field; it reads back as
    // the default.
    if (!v || *v == 0) return fallback;
    // The 64-bit value is clamped before it is narrowed to int.
    return static_cast<int>(std::clamp<std::int64_t>(*v, -100000, 100000));
}

double realField(const Value::Dict* record, std::string_view key, double fallback) {
    if (!record) return fallback;
    auto it = record->find(key);
    if (it == record->end()) return fallback;
    auto v = it->second.toReal();
    // A field stored as text is parsed instead. std::stod reads a leading number and ignores what
    // follows, so "0.5dB" gives 0.5. Its invalid_argument and out_of_range exceptions both derive
    // from std::exception.
    if (!v && it->second.string()) {
        try {
            v = std::stod(*it->second.string());
        } catch (const std::exception&) {
            // A hand-edited or damaged record: the field takes its default, said once.
            logOnce("catalogue.bad-number:" + std::string(key) + ":" + *it->second.string(),
                    LogLevel::Warning,
                    "Instrument field \"" + std::string(key) + "\" holds \"" +
                        *it->second.string() + "\", which is not a number; using " +
                        std::to_string(fallback));
        }
    }
    // Zero, NaN and infinities all give the fallback.
    if (!v || *v == 0.0 || !std::isfinite(*v)) return fallback;
    return *v;
}

std::string textField(const Value::Dict* record, std::string_view key, std::string fallback) {
    if (!record) return fallback;
    auto it = record->find(key);
    // An empty string counts as missing, like a value that is not text.
    if (it == record->end() || !it->second.string() || it->second.string()->empty())
        return fallback;
    return *it->second.string();
}

bool boolField(const Value::Dict* record, std::string_view key) {
    if (!record) return false;
    auto it = record->find(key);
    // An absent key passes nullptr, so the answer for a missing field is whatever
    // booleanValueForKey gives for no value.
    return booleanValueForKey(it == record->end() ? nullptr : &it->second);
}

std::vector<int> intList(const Value::Dict* record, std::string_view key) {
    std::vector<int> out;
    if (!record) return out;
    auto it = record->find(key);
    if (it == record->end() || !it->second.list()) return out;
    for (const auto& v : *it->second.list())
        if (auto i = integerValue(v)) out.push_back(static_cast<int>(*i));
    return out;
}

}  // namespace

InstrumentCatalogue::InstrumentCatalogue(Settings& settings, std::filesystem::path resources,
                                         InstrumentContext& context)
    : settings_(settings), resources_(std::move(resources)), context_(context) {}

void InstrumentCatalogue::setInstrumentChangedHook(std::function<void(const std::string&)> hook) {
    std::lock_guard lock(mutex_);
    // Hooks are set under the lock. writeField and setCurrentInstrument copy them out and call
    // them only after the lock is released.
    onInstrumentChanged_ = std::move(hook);
}

void InstrumentCatalogue::setSoundChangedHook(std::function<void(const std::string&)> hook) {
    std::lock_guard lock(mutex_);
    onSoundChanged_ = std::move(hook);
}

void InstrumentCatalogue::ensureLoadedLocked() const {
    if (loaded_) return;
    // The flag is set before loading, so a missing or partial resource is not read again and later
    // calls return at once.
    loaded_ = true;
    const auto list = loadResourceDictionary(resources_, "Instruments");
    if (list) {
        for (const auto& [name, entry] : *list) {
            // A stored record wins over the resource entry and is inserted without the dictionary
            // check.
            if (auto stored = settings_.instrumentSettings(name)) {
                catalogue_.insert_or_assign(name, Value(std::move(*stored)));
                continue;
            }
            if (!entry.dict()) {
                logWarning("Instruments: the entry \"" + name + "\" is not a dictionary");
                continue;
            }
            catalogue_.insert_or_assign(name, entry);
            // New entries seed settings with the resource record, so a later load finds them in
            // the stored branch.
            settings_.setInstrumentSettings(name, *entry.dict());
        }
    }
    if (auto materials = loadResourceDictionary(resources_, "FretboardMaterials"))
        materials_ = std::move(*materials);
}

const Value::Dict* InstrumentCatalogue::recordLocked(std::string_view name) const {
    ensureLoadedLocked();
    auto it = catalogue_.find(name);
    // A value that is not a dictionary reads as no record.
    return it == catalogue_.end() ? nullptr : it->second.dict();
}

Value::Dict* InstrumentCatalogue::mutableRecordLocked(std::string_view name) {
    ensureLoadedLocked();
    auto it = catalogue_.find(name);
    return it == catalogue_.end() ? nullptr : it->second.dict();
}

Value::Dict InstrumentCatalogue::instruments() const {
    std::lock_guard lock(mutex_);
    ensureLoadedLocked();
    // The whole catalogue is returned as a copy.
    return catalogue_;
}

std::vector<std::string> InstrumentCatalogue::instrumentNames() const {
    std::lock_guard lock(mutex_);
    ensureLoadedLocked();
    std::vector<std::string> names;
    for (const auto& [name, record] : catalogue_) names.push_back(name);
    return names;
}

bool InstrumentCatalogue::contains(std::string_view name) const {
    std::lock_guard lock(mutex_);
    return recordLocked(name) != nullptr;
}

std::optional<Value::Dict> InstrumentCatalogue::record(std::string_view name) const {
    std::lock_guard lock(mutex_);
    if (const auto* r = recordLocked(name)) return *r;
    return std::nullopt;
}

void InstrumentCatalogue::clearInstrument(std::string_view name) {
    std::lock_guard lock(mutex_);
    ensureLoadedLocked();
    // The record is removed from memory only. Settings and any model built for it stay, and
    // because loaded_ is already set, nothing reloads it.
    catalogue_.erase(name);
}

Value::Dict InstrumentCatalogue::enabledInstruments() const {
    std::lock_guard lock(mutex_);
    ensureLoadedLocked();
    Value::Dict out;
    for (const auto& [name, record] : catalogue_)
        if (boolField(record.dict(), "Visible")) out.insert_or_assign(name, record);
    return out;
}

std::vector<std::string> InstrumentCatalogue::sortedInstrumentList() const {
    std::vector<std::string> names;
    // enabledInstruments takes the lock itself, so this function takes none.
    for (const auto& [name, record] : enabledInstruments()) names.push_back(name);
    std::sort(names.begin(), names.end());
    return names;
}

// --- fields

int InstrumentCatalogue::instrumentNumberOfStrings(std::string_view name) const {
    std::lock_guard lock(mutex_);
    const int strings = intField(recordLocked(name), "Strings", 6);
    // The result is held between 1 and kMaxStrings. A negative or absent count gives 1 or 6. The
    // log key holds the name, so each instrument warns once.
    if (strings > kMaxStrings) {
        logOnce("strings:" + std::string(name), LogLevel::Warning,
                std::string(name) + ": more than " + std::to_string(kMaxStrings) +
                    " strings; the first " + std::to_string(kMaxStrings) + " are used");
        return kMaxStrings;
    }
    return std::max(strings, 1);
}

std::vector<int> InstrumentCatalogue::instrumentStringNotes(std::string_view name) const {
    std::lock_guard lock(mutex_);
    auto notes = intList(recordLocked(name), "StringNotes");
    // The list is cut to kMaxStrings entries only, not to the record's Strings count.
    if (notes.size() > std::size_t(kMaxStrings)) notes.resize(std::size_t(kMaxStrings));
    return notes;
}

int InstrumentCatalogue::instrumentSupportedFrets(std::string_view name) const {
    std::lock_guard lock(mutex_);
    return intField(recordLocked(name), "SupportedFrets", 22);
}

int InstrumentCatalogue::instrumentFretsToDisplay(std::string_view name) const {
    std::lock_guard lock(mutex_);
    return intField(recordLocked(name), "FretsToDisplay", 11);
}

std::set<int> InstrumentCatalogue::instrumentDottedFretsPositions(std::string_view name) const {
    std::lock_guard lock(mutex_);
    const auto frets = intList(recordLocked(name), "DottedFrets");
    // A missing list and an empty list both give the default single dots.
    if (frets.empty()) return {3, 5, 7, 9};
    return {frets.begin(), frets.end()};
}

std::set<int> InstrumentCatalogue::instrumentDottedFretsDoublePositions(
    std::string_view name) const {
    std::lock_guard lock(mutex_);
    const auto* r = recordLocked(name);
    // Only a missing key gives {12}; an explicit empty list gives no double dots, unlike the
    // single dots.
    if (!r || !r->contains("DottedFretsDouble")) return {12};
    const auto frets = intList(r, "DottedFretsDouble");
    return {frets.begin(), frets.end()};
}

int InstrumentCatalogue::instrumentFretSpacing(std::string_view name) const {
    std::lock_guard lock(mutex_);
    return intField(recordLocked(name), "FretSpacing", 8);
}

int InstrumentCatalogue::instrumentFretElementHeight(std::string_view name) const {
    std::lock_guard lock(mutex_);
    return intField(recordLocked(name), "FretElementHeight", 280);
}

std::string InstrumentCatalogue::instrumentIcon(std::string_view name) const {
    std::lock_guard lock(mutex_);
    return textField(recordLocked(name), "InstrumentIcon", "guitarIcon");
}

std::string InstrumentCatalogue::instrumentFretImageName(std::string_view name) const {
    std::lock_guard lock(mutex_);
    return textField(recordLocked(name), "FretImageName", "FretSilver");
}

std::string InstrumentCatalogue::instrumentStringBaseName(std::string_view name) const {
    std::lock_guard lock(mutex_);
    return textField(recordLocked(name), "StringBaseName", "SteelString");
}

bool InstrumentCatalogue::instrumentPianoSound(std::string_view name) const {
    std::lock_guard lock(mutex_);
    return boolField(recordLocked(name), "PianoSound");
}

bool InstrumentCatalogue::instrumentVisible(std::string_view name) const {
    std::lock_guard lock(mutex_);
    return boolField(recordLocked(name), "Visible");
}

double InstrumentCatalogue::instrumentReverb(std::string_view name) const {
    std::lock_guard lock(mutex_);
    return realField(recordLocked(name), "Reverb", 0.0);
}

double InstrumentCatalogue::instrumentDistortion(std::string_view name) const {
    std::lock_guard lock(mutex_);
    return realField(recordLocked(name), "Distortion", 0.0);
}

std::string InstrumentCatalogue::instrumentSoundIdentifier(std::string_view name) const {
    std::lock_guard lock(mutex_);
    // Without its own identifier, an instrument sounds under its own name.
    return textField(recordLocked(name), "SoundIdentifier", std::string(name));
}

std::string InstrumentCatalogue::effectiveSoundIdentifier(std::string_view name) const {
    // When PianoSound is on, it wins over the identifier. The two reads lock separately.
    return instrumentPianoSound(name) ? "Piano" : instrumentSoundIdentifier(name);
}

std::string InstrumentCatalogue::instrumentFretboardMaterial(std::string_view name) const {
    std::lock_guard lock(mutex_);
    // A record without its own Material follows the current fretboard material.
    return textField(recordLocked(name), "Material", currentFretboardMaterial());
}

int InstrumentCatalogue::instrumentFretElementWidth(std::string_view name) const {
    const int frets = instrumentFretsToDisplay(name);
    // exp2(i · log2 0.985) is 0.985^i, so each fret is 1.5% narrower than the one before. The
    // width is 1000 divided by the sum. For 11 frets the sum is about 10.21, which gives 97.93,
    // truncated to 97.
    const double ratio = std::log2(0.985);
    float sum = 0.0f;
    for (int i = 0; i < frets; ++i) sum += static_cast<float>(std::exp2(i * ratio));
    const float width = sum > 0.0f ? 1000.0f / sum : 0.0f;
    const int truncated = static_cast<int>(width);
    // A fret count of zero or less makes the sum 0 and the width 0, which falls back to 65.
    return truncated < 1 ? 65 : truncated;
}

// --- writers

void InstrumentCatalogue::writeField(std::string_view name, std::string_view key, Value value) {
    Value::Dict copy;
    std::function<void(const std::string&)> soundHook;
    {
        std::lock_guard lock(mutex_);
        auto* r = mutableRecordLocked(name);
        // An unknown instrument is a silent no-op: nothing is saved and no hook runs.
        if (!r) return;
        r->insert_or_assign(key, std::move(value));
        copy = *r;
        // Only the sound fields fire the sound hook. Visible, FretsToDisplay and Material are
        // saved without any hook.
        if (key == "Reverb" || key == "Distortion" || key == "PianoSound")
            soundHook = onSoundChanged_;
    }
    // The copy was taken under the lock, so settings and the hook see the record as it was just
    // written, without holding the mutex.
    settings_.setInstrumentSettings(std::string(name), std::move(copy));
    if (soundHook) soundHook(std::string(name));
}

void InstrumentCatalogue::setInstrumentVisible(std::string_view name, bool visible) {
    writeField(name, "Visible", Value(visible));
}

void InstrumentCatalogue::setInstrumentFretScale(std::string_view name, int fretsToDisplay) {
    // Values outside 4 to 16 are clamped, not rejected.
    writeField(name, "FretsToDisplay", Value(std::clamp(fretsToDisplay, 4, 16)));
}

void InstrumentCatalogue::setInstrumentFretboardMaterial(std::string_view name,
                                                         const std::string& material) {
    writeField(name, "Material", Value(material));
}

void InstrumentCatalogue::setInstrumentPianoSound(std::string_view name, bool on) {
    writeField(name, "PianoSound", Value(on));
}

void InstrumentCatalogue::setInstrumentReverb(std::string_view name, double amount) {
    // The clamp keeps the amount between 0 and 1. A stored 0 reads back as the default 0.0.
    writeField(name, "Reverb", Value(std::clamp(amount, 0.0, 1.0)));
}

void InstrumentCatalogue::setInstrumentDistortion(std::string_view name, double amount) {
    writeField(name, "Distortion", Value(std::clamp(amount, 0.0, 1.0)));
}

// --- slots

std::string InstrumentCatalogue::defaultInstrument() const {
    std::lock_guard lock(mutex_);
    ensureLoadedLocked();
    // The first key in the dictionary's order is cached on the first call, or an empty name when
    // there are no records.
    if (!default_) default_ = catalogue_.empty() ? std::string() : catalogue_.begin()->first;
    return *default_;
}

std::string InstrumentCatalogue::defaultInstrument2() const {
    std::lock_guard lock(mutex_);
    ensureLoadedLocked();
    // The second default is the last key in the dictionary's order, cached the same way.
    if (!default2_) default2_ = catalogue_.empty() ? std::string() : (catalogue_.end() - 1)->first;
    return *default2_;
}

std::string InstrumentCatalogue::slotInstrumentLocked(std::optional<std::string>& slot,
                                                      const std::string& stored,
                                                      bool second) const {
    // A stored name is used only if it has a record. Once cached, the slot ignores later changes
    // to settings until a setter replaces it.
    if (!slot)
        slot =
            recordLocked(stored) ? stored : (second ? defaultInstrument2() : defaultInstrument());
    return *slot;
}

std::string InstrumentCatalogue::currentInstrument() const {
    std::lock_guard lock(mutex_);
    return slotInstrumentLocked(current_, settings_.currentInstrument(), false);
}

std::string InstrumentCatalogue::currentInstrument2() const {
    std::lock_guard lock(mutex_);
    return slotInstrumentLocked(current2_, settings_.currentInstrument2(), true);
}

void InstrumentCatalogue::setCurrentInstrument(const std::string& name) {
    std::function<void(const std::string&)> hook;
    std::string chosen;
    {
        std::lock_guard lock(mutex_);
        // An unknown name falls back to the default. Choosing the instrument already current
        // returns without updating the model or running the hook.
        chosen = recordLocked(name) ? name : defaultInstrument();
        if (chosen == currentInstrument()) return;
        current_ = chosen;
        hook = onInstrumentChanged_;
    }
    // The model update and the hook run after the lock is released.
    if (auto* model = getInstrumentModel(chosen)) model->setCurrentInstrument(chosen);
    if (hook) hook(chosen);
}

void InstrumentCatalogue::setCurrentInstrument2(const std::string& name) {
    std::lock_guard lock(mutex_);
    // Unlike the first slot, no model is updated and no hook is called.
    current2_ = recordLocked(name) ? name : defaultInstrument2();
}

// --- models

InstrumentToolsModel* InstrumentCatalogue::getInstrumentModel(
    std::optional<std::string_view> name) {
    std::lock_guard lock(mutex_);
    // No name means the current instrument.
    const std::string key = name ? std::string(*name) : currentInstrument();
    // Each model is built once per name, so later edits to its record's Strings, StringNotes or
    // SupportedFrets do not reach a model that already exists.
    if (auto it = models_.find(key); it != models_.end()) return it->second.get();
    const auto* r = recordLocked(key);
    if (!r) return nullptr;
    InstrumentStrings strings;
    // These values are read as stored, without the clamping to kMaxStrings and the truncation that
    // instrumentNumberOfStrings and instrumentStringNotes apply.
    strings.strings = intField(r, "Strings", 6);
    strings.stringNotes = intList(r, "StringNotes");
    strings.supportedFrets = intField(r, "SupportedFrets", 22);
    if (strings.stringNotes.empty())
        logWarning(key + ": the record has no \"StringNotes\"; it has no strings to play");
    // The saved tuning is one list for the whole program: the screens load it into the
    // current instrument's model when they refresh, not into every model made.
    auto model = std::make_unique<InstrumentToolsModel>(key, std::move(strings), context_);
    auto* raw = model.get();
    models_.emplace(key, std::move(model));
    // The pointer is owned by models_. clearUnused only clears caches and never removes entries.
    return raw;
}

int InstrumentCatalogue::baseNoteForCurrentInstrument(int ukuleleBaseNoteMod) {
    const std::string name = currentInstrument();
    auto* model = getInstrumentModel(name);
    // 128 comes back when there is no model or the model has no strings.
    if (!model || model->numberOfStrings() == 0) return 128;
    int lowest = 128;
    for (int i = 0; i < model->numberOfStrings(); ++i)
        lowest = std::min(lowest, model->actualStringReferenceNote(i));
    // Only the instrument named exactly "Ukulele" is shifted by the given amount.
    if (name == "Ukulele") lowest -= ukuleleBaseNoteMod;
    return lowest;
}

void InstrumentCatalogue::clearUnused() {
    std::lock_guard lock(mutex_);
    // Every model stays in models_; only its caches are cleared.
    for (auto& [name, model] : models_) model->clearCaches();
}

// --- materials

std::string InstrumentCatalogue::fretboardMaterialTitle(std::string_view material) {
    // The keys are stored in records and settings as they are; only what is shown changes.
    if (material == "RoseWood") return "Rosewood";
    return std::string(material);
}

Value::Dict InstrumentCatalogue::fretboardMaterials() const {
    std::lock_guard lock(mutex_);
    ensureLoadedLocked();
    return materials_;
}

std::string InstrumentCatalogue::materialLocked(const std::string& stored) const {
    ensureLoadedLocked();
    // The stored material is kept if it is known or if no materials are loaded. Otherwise the
    // first material's name is used, so a stored name missing from the materials reads as the
    // first key.
    if (materials_.contains(stored) || materials_.empty()) return stored;
    return materials_.begin()->first;
}

std::string InstrumentCatalogue::currentFretboardMaterial() const {
    std::lock_guard lock(mutex_);
    return materialLocked(settings_.fretboardMaterial());
}

void InstrumentCatalogue::setCurrentFretboardMaterial(const std::string& material) {
    // The setter writes settings without checking the name; the readers validate it when they
    // read.
    settings_.setFretboardMaterial(material);
}

std::string InstrumentCatalogue::currentFretboardMaterial2() const {
    std::lock_guard lock(mutex_);
    return materialLocked(settings_.fretboardMaterial2());
}

void InstrumentCatalogue::setCurrentFretboardMaterial2(const std::string& material) {
    settings_.setFretboardMaterial2(material);
}

const Value::Dict* InstrumentCatalogue::materialRecordLocked(std::string_view material) const {
    ensureLoadedLocked();
    auto it = materials_.find(material);
    return it == materials_.end() ? nullptr : it->second.dict();
}

int InstrumentCatalogue::fretboardMaterialFretPieces(std::string_view material) const {
    std::lock_guard lock(mutex_);
    // A missing material or field gives that field's fixed default.
    return intField(materialRecordLocked(material), "FretPieces", 5);
}

std::string InstrumentCatalogue::fretboardMaterialFretDotImage(std::string_view material) const {
    std::lock_guard lock(mutex_);
    return textField(materialRecordLocked(material), "FretDotImage", "FretDotImage");
}

std::string InstrumentCatalogue::fretboardMaterialIcon(std::string_view material) const {
    std::lock_guard lock(mutex_);
    return textField(materialRecordLocked(material), "Icon", "MapleIcon");
}

std::string InstrumentCatalogue::fretboardMaterialNutImage(std::string_view material) const {
    std::lock_guard lock(mutex_);
    return textField(materialRecordLocked(material), "NutImage", "Nut");
}

std::string InstrumentCatalogue::fretboardMaterialTone(std::string_view material) const {
    std::lock_guard lock(mutex_);
    return textField(materialRecordLocked(material), "Tone", "DARK");
}

std::string InstrumentCatalogue::fretboardMaterialImage(std::string_view material) const {
    std::lock_guard lock(mutex_);
    return textField(materialRecordLocked(material), "Image", "Maple");
}

}  // namespace doveded
