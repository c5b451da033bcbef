/*
 * Holds the app's user settings in memory, fills them from a key-value store at load, and writes
 * most changes back to that store. One static table, SettingsFields::all(), ties each store key to
 * a Settings field, a load rule and the public setter. load(), keys(), valueForKey() and
 * setValueFromText() all walk that table, so a row added there becomes loadable, listed and
 * settable from text at once. Loading first copies every field's default from a Settings built
 * without a store, then lets stored values that fit the field's type override them, each according
 * to its key's rule.
 */
#include "store/settings.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <limits>
#include <variant>

#include "platform/key_value_store.h"
#include "platform/log.h"

namespace doveded {

// The table of keys: name, field, load rule and setter, in the order the store is read.
struct SettingsFields {
    using Member =
        std::variant<bool Settings::*, std::int32_t Settings::*, std::int8_t Settings::*,
                     std::uint8_t Settings::*, float Settings::*, std::string Settings::*>;
    // How loadStored treats a key. Text and AnyValue take any fitting stored value. NonZero
    // ignores a stored value that isZero reports as zero and keeps the default. NonZeroWriteBack
    // does the same, and also writes the current value back to the store when the stored one is
    // missing, unfit or zero.
    enum class Load { NonZero, NonZeroWriteBack, AnyValue, Text };
    // One row of the table: the store key, the member filled directly on load, its load rule, and
    // the public setter used for text input. Going through the setter means its store write and
    // any instrument callback happen there too.
    struct Field {
        std::string_view key;
        Member member;
        Load load;
        std::function<void(Settings&, const Value&)> set;
    };

    // Wraps a one-argument setter so it can be called with a Value. Bools go through toBool,
    // floats through toReal narrowed to float, and every other type through toInt cast to T. The
    // Value must already be of the matching kind, because the optional is dereferenced without a
    // check.
    template <typename T>
    static std::function<void(Settings&, const Value&)> setter(void (Settings::*fn)(T)) {
        return [fn](Settings& s, const Value& v) {
            if constexpr (std::is_same_v<T, bool>) {
                (s.*fn)(*v.toBool());
            } else if constexpr (std::is_same_v<T, float>) {
                (s.*fn)(static_cast<float>(*v.toReal()));
            } else {
                (s.*fn)(static_cast<T>(*v.toInt()));
            }
        };
    }
    // The same wrapper for text setters that take the string by value; their member-pointer type
    // differs from the const-reference form below, so each needs its own helper.
    static std::function<void(Settings&, const Value&)> textSetter(
        void (Settings::*fn)(std::string)) {
        return [fn](Settings& s, const Value& v) { (s.*fn)(*v.string()); };
    }
    // The const-reference form, used by the two instrument setters, which must be reached so that
    // their leaving-instrument callback fires.
    static std::function<void(Settings&, const Value&)> textRefSetter(
        void (Settings::*fn)(const std::string&)) {
        return [fn](Settings& s, const Value& v) { (s.*fn)(*v.string()); };
    }

    // Built once on first call as a function-local static and returned by reference; keys() lists
    // the settings in this same order.
    static const std::vector<Field>& all() {
        using S = Settings;
        // Keys such as "handedNess" or "showUnplayables" differ from their field names; loading,
        // storing and text lookup all go by the key text.
        static const std::vector<Field> fields = {
            {"advancedSwitch", &S::advanced_, Load::NonZero, setter(&S::setAdvanced)},
            {"handedNess", &S::leftHandedNess_, Load::NonZero, setter(&S::setLeftHandedNess)},
            {"flipGuitar", &S::flipGuitar_, Load::NonZero, setter(&S::setFlipGuitar)},
            {"showNotesMode", &S::showNotesMode_, Load::NonZero, setter(&S::setShowNotesMode)},
            {"noteFinderMap", &S::noteFinderMap_, Load::NonZero, setter(&S::setNoteFinderMap)},
            {"maxFretForGame", &S::maxFretForGame_, Load::NonZero, setter(&S::setMaxFretForGame)},
            {"midiChannel", &S::midiChannel_, Load::NonZero, setter(&S::setMidiChannel)},
            {"limitToScaleForFretboardGame", &S::limitToScaleForFretboardGame_, Load::NonZero,
             setter(&S::setLimitToScaleForFretboardGame)},
            {"reverbAmount", &S::reverbAmount_, Load::NonZero, setter(&S::setReverbAmount)},
            {"showNoteFinderInterval", &S::showNoteFinderInterval_, Load::NonZero,
             setter(&S::setShowNoteFinderInterval)},
            {"referenceFrequency", &S::referenceFrequency_, Load::NonZero,
             setter(&S::setReferenceFrequency)},
            {"lastMetronome", &S::lastMetronome_, Load::Text, textSetter(&S::setLastMetronome)},
            {"fretboardMaterial2", &S::fretboardMaterial2_, Load::Text,
             textSetter(&S::setFretboardMaterial2)},
            {"instrument", &S::currentInstrument_, Load::Text,
             textRefSetter(&S::setCurrentInstrument)},
            {"midiUseNetwork", &S::midiUseNetwork_, Load::NonZero, setter(&S::setMidiUseNetwork)},
            {"noteRaceMode", &S::noteRaceMode_, Load::NonZero, setter(&S::setNoteRaceMode)},
            {"showSharpFlatNotes", &S::showSharpFlatNotes_, Load::NonZero,
             setter(&S::setShowSharpFlatNotes)},
            {"instrument2", &S::currentInstrument2_, Load::Text,
             textRefSetter(&S::setCurrentInstrument2)},
            {"fretboardMaterial", &S::fretboardMaterial_, Load::Text,
             textSetter(&S::setFretboardMaterial)},
            {"showUnplayables", &S::showUnplayableChords_, Load::AnyValue,
             setter(&S::setShowUnplayableChords)},
            {"showFretNumbering", &S::showFretNumbering_, Load::AnyValue,
             setter(&S::setShowFretNumbering)},
            {"scale", &S::currentScale_, Load::Text, textSetter(&S::setCurrentScale)},
            {"key", &S::currentKey_, Load::Text, textSetter(&S::setCurrentKey)},
            {"bestScore", &S::bestScore_, Load::NonZeroWriteBack, setter(&S::setBestScore)},
            {"groupFretboardGameButtons", &S::groupFretboardGameButtons_, Load::NonZero,
             setter(&S::setGroupFretboardGameButtons)},
            {"showFretNumbers", &S::showFretNumbers_, Load::NonZero,
             setter(&S::setShowFretNumbers)},
            {"gameMinutes", &S::gameMinutes_, Load::NonZero, setter(&S::setGameMinutes)},
            {"gameSeconds", &S::gameSeconds_, Load::NonZero, setter(&S::setGameSeconds)},
            {"fretboardGameStartNoteOffset", &S::fretboardGameStartNoteOffset_, Load::NonZero,
             setter(&S::setFretboardGameStartNoteOffset)},
            {"capoPosition", &S::capoPosition_, Load::NonZeroWriteBack,
             setter(&S::setCapoPosition)},
            {"capoPosition2", &S::capoPosition2_, Load::NonZeroWriteBack,
             setter(&S::setCapoPosition2)},
            {"integrateInversions", &S::integrateInversions_, Load::NonZero,
             setter(&S::setIntegrateInversions)},
            {"midiMode", &S::midiMode_, Load::NonZero, setter(&S::setMidiMode)},
            {"showInversions", &S::showInversions_, Load::NonZero, setter(&S::setShowInversions)},
            {"flashFretlightRootNotes", &S::flashFretlightRootNotes_, Load::NonZero,
             setter(&S::setFlashFretlightRootNotes)},
            {"measuresPerScaleIncrement", &S::measuresPerScaleIncrement_, Load::NonZeroWriteBack,
             setter(&S::setMeasuresPerScaleIncrement)},
            {"scaleIntervalPlayback", &S::scaleIntervalPlayback_, Load::NonZeroWriteBack,
             setter(&S::setScaleIntervalPlayback)},
            {"lowGMode", &S::lowGMode_, Load::NonZero, setter(&S::setLowGMode)},
            {"audioDriver", &S::audioDriver_, Load::Text, textSetter(&S::setAudioDriver)},
            {"soundFont", &S::soundFont_, Load::Text, textSetter(&S::setSoundFont)},
            {"midiInputPort", &S::midiInputPort_, Load::Text, textSetter(&S::setMidiInputPort)},
            {"midiInputSound", &S::midiInputSound_, Load::AnyValue,
             setter(&S::setMidiInputSound)},
        };
        return fields;
    }

    // Linear search by exact, case-sensitive key. Returns null for an unknown key, which
    // valueForKey and setValueFromText turn into their not-found results.
    static const Field* find(std::string_view key) {
        for (const auto& f : all())
            if (f.key == key) return &f;
        return nullptr;
    }

    // Settings whose meaningful values are narrower than their type: the reference pitch the
    // tuner and the note players accept, the reverb mix, and the sixteen MIDI channels.
    static std::optional<std::pair<double, double>> limitsOf(std::string_view key) {
        // Only keys() and setValueFromText consult these limits; loadStored goes through fitting,
        // which checks the field's type range alone.
        if (key == "referenceFrequency") return std::pair{410.0, 470.0};
        if (key == "reverbAmount") return std::pair{0.0, 1.0};
        if (key == "midiChannel") return std::pair{1.0, 16.0};
        return std::nullopt;
    }

    // Integer covers the three integer widths, since every alternative not matched above lands
    // here.
    static Settings::Kind kindOf(const Member& m) {
        if (std::holds_alternative<bool Settings::*>(m)) return Settings::Kind::Boolean;
        if (std::holds_alternative<float Settings::*>(m)) return Settings::Kind::Real;
        if (std::holds_alternative<std::string Settings::*>(m)) return Settings::Kind::Text;
        return Settings::Kind::Integer;
    }

    // Bounds of the integer field types. Booleans, floats and text get {0, 0}, which keys()
    // reports unless limitsOf overrides it, as it does for reverbAmount and referenceFrequency.
    static std::pair<long long, long long> rangeOf(const Member& m) {
        if (std::holds_alternative<std::int8_t Settings::*>(m)) return {-128, 127};
        if (std::holds_alternative<std::uint8_t Settings::*>(m)) return {0, 255};
        if (std::holds_alternative<std::int32_t Settings::*>(m))
            return {std::numeric_limits<std::int32_t>::min(),
                    std::numeric_limits<std::int32_t>::max()};
        return {0, 0};
    }

    // Copies a field out as a Value. Floats widen to double and every integer width to int64, so
    // callers see one numeric type per kind.
    static Value read(const Settings& s, const Member& m) {
        return std::visit(
            [&](auto member) -> Value {
                using T = std::remove_cvref_t<decltype(s.*member)>;
                if constexpr (std::is_same_v<T, bool>) {
                    return Value(s.*member);
                } else if constexpr (std::is_same_v<T, float>) {
                    return Value(static_cast<double>(s.*member));
                } else if constexpr (std::is_same_v<T, std::string>) {
                    return Value(s.*member);
                } else {
                    return Value(static_cast<std::int64_t>(s.*member));
                }
            },
            m);
    }

    // A stored number that does not fit the field counts as a value of the wrong type.
    static std::optional<Value> fitting(const Member& m, const Value& stored) {
        auto kind = kindOf(m);
        if (kind == Settings::Kind::Text) {
            if (stored.string()) return stored;
            return std::nullopt;
        }
        // Boolean, integer and real fields all need a stored number; a stored string is never
        // converted.
        if (!stored.isNumber()) return std::nullopt;
        if (kind == Settings::Kind::Integer) {
            auto i = stored.toInt();
            auto [lo, hi] = rangeOf(m);
            // Example: a stored 200 for an int8 field such as capoPosition is outside -128..127,
            // so it is refused rather than wrapped.
            if (!i || *i < lo || *i > hi) return std::nullopt;
            // A real must be whole: 3.0 passes as 3, while 3.5 is refused even if toInt gives a
            // number for it.
            if (stored.isReal() && *stored.toReal() != static_cast<double>(*i)) return std::nullopt;
            return Value(*i);
        }
        if (kind == Settings::Kind::Real) {
            auto d = stored.toReal();
            // The 3.0e38 bound stays below the largest float, so the later narrowing to float
            // cannot overflow to infinity.
            if (!d || !std::isfinite(*d) || std::fabs(*d) > 3.0e38) return std::nullopt;
            return Value(*d);
        }
        // Only boolean fields reach here; any number is accepted and reduced to true or false by
        // toBool.
        return Value(*stored.toBool());
    }

    // Writes a Value straight into the field without calling the setter, so nothing reaches the
    // store and no callback runs; load relies on this. The Value must already match the field's
    // kind, which fitting and read ensure.
    static void assign(Settings& s, const Member& m, const Value& v) {
        std::visit(
            [&](auto member) {
                using T = std::remove_cvref_t<decltype(s.*member)>;
                if constexpr (std::is_same_v<T, bool>) {
                    s.*member = *v.toBool();
                } else if constexpr (std::is_same_v<T, float>) {
                    s.*member = static_cast<float>(*v.toReal());
                } else if constexpr (std::is_same_v<T, std::string>) {
                    s.*member = *v.string();
                } else {
                    s.*member = static_cast<T>(*v.toInt());
                }
            },
            m);
    }
};

namespace {
// True only for values that toReal can read and that equal 0.0. A value for which toReal yields
// nothing never counts as zero.
bool isZero(const Value& v) {
    if (auto d = v.toReal()) return *d == 0.0;
    return false;
}
}  // namespace

// Loads at once, so a Settings built with a store already holds its stored values; with a null
// store it holds only the defaults.
Settings::Settings(KeyValueStore* defaults) : defaults_(defaults) {
    load();
}

void Settings::load() {
    // Every default first, then whatever the store holds over it.
    Settings fresh(nullptr, 0);
    // Resetting from an instance built without a store makes a second load() drop values that are
    // no longer stored, instead of keeping what was in memory.
    for (const auto& f : SettingsFields::all())
        SettingsFields::assign(*this, f.member, SettingsFields::read(fresh, f.member));
    if (defaults_) loadStored();
    // Refreshed last, because assign only sets referenceFrequency_ and would otherwise leave the
    // atomic copy stale.
    referenceFrequencyShared_.store(referenceFrequency_, std::memory_order_relaxed);
}

void Settings::loadStored() {
    for (const auto& f : SettingsFields::all()) {
        // When the key is absent, the row still reaches its load rule with nothing usable; for the
        // write-back rule, this stores the default.
        auto stored = defaults_->object(f.key);
        std::optional<Value> usable;
        if (stored) {
            usable = SettingsFields::fitting(f.member, *stored);
            // A value that is present but does not fit is logged, then handled like an absent one.
            if (!usable) {
                logWarning("Setting \"" + std::string(f.key) +
                           "\" holds a value of the wrong type; using the default");
            }
        }
        switch (f.load) {
            case SettingsFields::Load::Text:
            case SettingsFields::Load::AnyValue:
                if (usable) SettingsFields::assign(*this, f.member, *usable);
                break;
            case SettingsFields::Load::NonZero:
                if (usable && !isZero(*usable)) SettingsFields::assign(*this, f.member, *usable);
                break;
            case SettingsFields::Load::NonZeroWriteBack:
                if (usable && !isZero(*usable)) {
                    SettingsFields::assign(*this, f.member, *usable);
                } else {
                    // The field still holds its default here, because load reset it and nothing
                    // was assigned. It is set in the store without calling synchronize, unlike
                    // write().
                    defaults_->set(f.key, SettingsFields::read(*this, f.member));
                }
                break;
        }
    }
}

// Private constructor used by load() to learn the defaults without touching a store.
Settings::Settings(KeyValueStore* defaults, int) : defaults_(defaults) {}

// Does nothing without a store. Otherwise it sets the key and synchronizes at once, so every
// setter call pays for a synchronize.
void Settings::write(std::string_view key, Value v) {
    if (!defaults_) return;
    defaults_->set(key, std::move(v));
    defaults_->synchronize();
}

// These macros generate the plain setters: assign the field, then write it. Integer setters widen
// to int64 so the store sees the same integer type that read() produces.
#define DOVEDED_BOOL_SETTER(Name, field, key) \
    void Settings::Name(bool v) {             \
        field = v;                            \
        write(key, Value(v));                 \
    }
#define DOVEDED_INT_SETTER(Name, Type, field, key)       \
    void Settings::Name(Type v) {                        \
        field = v;                                       \
        write(key, Value(static_cast<std::int64_t>(v))); \
    }
#define DOVEDED_TEXT_SETTER(Name, field, key) \
    void Settings::Name(std::string v) {      \
        field = std::move(v);                 \
        write(key, Value(field));             \
    }

DOVEDED_BOOL_SETTER(setAdvanced, advanced_, "advancedSwitch")
DOVEDED_BOOL_SETTER(setLeftHandedNess, leftHandedNess_, "handedNess")
DOVEDED_BOOL_SETTER(setFlipGuitar, flipGuitar_, "flipGuitar")
DOVEDED_BOOL_SETTER(setLimitToScaleForFretboardGame, limitToScaleForFretboardGame_,
                    "limitToScaleForFretboardGame")
DOVEDED_BOOL_SETTER(setShowNoteFinderInterval, showNoteFinderInterval_, "showNoteFinderInterval")
DOVEDED_BOOL_SETTER(setMidiUseNetwork, midiUseNetwork_, "midiUseNetwork")
DOVEDED_BOOL_SETTER(setNoteRaceMode, noteRaceMode_, "noteRaceMode")
DOVEDED_BOOL_SETTER(setShowSharpFlatNotes, showSharpFlatNotes_, "showSharpFlatNotes")
DOVEDED_BOOL_SETTER(setShowUnplayableChords, showUnplayableChords_, "showUnplayables")
DOVEDED_BOOL_SETTER(setShowFretNumbering, showFretNumbering_, "showFretNumbering")
DOVEDED_BOOL_SETTER(setGroupFretboardGameButtons, groupFretboardGameButtons_,
                    "groupFretboardGameButtons")
DOVEDED_BOOL_SETTER(setShowFretNumbers, showFretNumbers_, "showFretNumbers")
DOVEDED_BOOL_SETTER(setIntegrateInversions, integrateInversions_, "integrateInversions")
DOVEDED_BOOL_SETTER(setMidiMode, midiMode_, "midiMode")
DOVEDED_BOOL_SETTER(setShowInversions, showInversions_, "showInversions")
DOVEDED_BOOL_SETTER(setFlashFretlightRootNotes, flashFretlightRootNotes_, "flashFretlightRootNotes")
DOVEDED_BOOL_SETTER(setLowGMode, lowGMode_, "lowGMode")
DOVEDED_BOOL_SETTER(setMidiInputSound, midiInputSound_, "midiInputSound")

DOVEDED_INT_SETTER(setShowNotesMode, std::int32_t, showNotesMode_, "showNotesMode")
DOVEDED_INT_SETTER(setNoteFinderMap, std::int32_t, noteFinderMap_, "noteFinderMap")
DOVEDED_INT_SETTER(setMaxFretForGame, std::int8_t, maxFretForGame_, "maxFretForGame")
DOVEDED_INT_SETTER(setMidiChannel, std::uint8_t, midiChannel_, "midiChannel")
DOVEDED_INT_SETTER(setBestScore, std::int32_t, bestScore_, "bestScore")
DOVEDED_INT_SETTER(setGameMinutes, std::int8_t, gameMinutes_, "gameMinutes")
DOVEDED_INT_SETTER(setGameSeconds, std::int8_t, gameSeconds_, "gameSeconds")
DOVEDED_INT_SETTER(setCapoPosition, std::int8_t, capoPosition_, "capoPosition")
DOVEDED_INT_SETTER(setCapoPosition2, std::int8_t, capoPosition2_, "capoPosition2")
DOVEDED_INT_SETTER(setMeasuresPerScaleIncrement, std::int8_t, measuresPerScaleIncrement_,
                   "measuresPerScaleIncrement")
DOVEDED_INT_SETTER(setScaleIntervalPlayback, std::int8_t, scaleIntervalPlayback_,
                   "scaleIntervalPlayback")

DOVEDED_TEXT_SETTER(setFretboardMaterial, fretboardMaterial_, "fretboardMaterial")
DOVEDED_TEXT_SETTER(setCurrentScale, currentScale_, "scale")
DOVEDED_TEXT_SETTER(setCurrentKey, currentKey_, "key")
DOVEDED_TEXT_SETTER(setAudioDriver, audioDriver_, "audioDriver")
DOVEDED_TEXT_SETTER(setSoundFont, soundFont_, "soundFont")
DOVEDED_TEXT_SETTER(setMidiInputPort, midiInputPort_, "midiInputPort")

#undef DOVEDED_BOOL_SETTER
#undef DOVEDED_INT_SETTER
#undef DOVEDED_TEXT_SETTER

void Settings::setFretboardGameStartNoteOffset(int v) {
    // A negative offset is ignored, leaving field and store unchanged. Any other value keeps only
    // its low eight bits, for example 300 & 0xFF = 44.
    if (v < 0) return;
    fretboardGameStartNoteOffset_ = static_cast<std::int8_t>(v & 0xFF);
    write("fretboardGameStartNoteOffset", Value(static_cast<std::int64_t>(v & 0xFF)));
}

// No clamping to limitsOf's 0..1 happens here; only setValueFromText checks that range before
// calling.
void Settings::setReverbAmount(float v) {
    reverbAmount_ = v;
    write("reverbAmount", Value(static_cast<double>(v)));
}

void Settings::setReferenceFrequency(float v) {
    referenceFrequency_ = v;
    // Stored in the atomic copy as well as the plain field, so the two stay equal after every
    // change.
    referenceFrequencyShared_.store(v, std::memory_order_relaxed);
    write("referenceFrequency", Value(static_cast<double>(v)));
}

// Updates only the field; this setter writes nothing to the store, including when reached through
// setValueFromText.
void Settings::setLastMetronome(std::string v) {
    lastMetronome_ = std::move(v);
}
void Settings::setFretboardMaterial2(std::string v) {
    fretboardMaterial2_ = std::move(v);
}

void Settings::setCurrentInstrument(const std::string& v) {
    // Setting the same name does nothing, so the callback fires only on a real change.
    if (v == currentInstrument_) return;
    // The callback gets the instrument being left, while currentInstrument_ still names it and
    // before the new name is stored.
    if (onLeavingInstrument_) onLeavingInstrument_(currentInstrument_);
    currentInstrument_ = v;
    write("instrument", Value(v));
}

void Settings::setCurrentInstrument2(const std::string& v) {
    if (v == currentInstrument2_) return;
    // Shares the callback with the first instrument slot, so the name passed is the only thing the
    // callback receives.
    if (onLeavingInstrument_) onLeavingInstrument_(currentInstrument2_);
    currentInstrument2_ = v;
    write("instrument2", Value(v));
}

// Per-instrument records live in the store under the instrument's own name as the key; without a
// store there is none.
std::optional<Value::Dict> Settings::instrumentSettings(const std::string& instrumentName) const {
    if (!defaults_) return std::nullopt;
    return defaults_->dictionary(instrumentName);
}

void Settings::setInstrumentSettings(const std::string& instrumentName, Value::Dict record) {
    write(instrumentName, Value(std::move(record)));
}

std::optional<std::vector<int>> Settings::alternateTuning() const {
    if (!defaults_) return std::nullopt;
    auto list = defaults_->list("AlternateTuning");
    // A missing list gives nullopt, while a stored empty list gives an empty vector.
    if (!list) return std::nullopt;
    std::vector<int> offsets;
    offsets.reserve(list->size());
    for (const auto& v : *list) {
        auto i = v.toInt();
        // Offsets are semitones; anything else in the list is not a tuning we wrote.
        if (!i || *i < -127 || *i > 127) return std::nullopt;
        offsets.push_back(static_cast<int>(*i));
    }
    return offsets;
}

void Settings::setAlternateTuning(const std::vector<int>& offsets) {
    Value::List list;
    list.reserve(offsets.size());
    // Each offset becomes an integer Value, which alternateTuning reads back through toInt.
    for (int o : offsets) list.emplace_back(o);
    write("AlternateTuning", Value(std::move(list)));
}

// Built once from the table, using each field's type range unless limitsOf gives a narrower one,
// so midiChannel reports 1..16 rather than 0..255. Real limits are truncated to long long here;
// reverbAmount shows as 0..1.
const std::vector<Settings::KeyInfo>& Settings::keys() {
    static const std::vector<KeyInfo> infos = [] {
        std::vector<KeyInfo> v;
        for (const auto& f : SettingsFields::all()) {
            auto [lo, hi] = SettingsFields::rangeOf(f.member);
            if (auto limits = SettingsFields::limitsOf(f.key)) {
                lo = static_cast<long long>(limits->first);
                hi = static_cast<long long>(limits->second);
            }
            v.push_back({f.key, SettingsFields::kindOf(f.member), lo, hi});
        }
        return v;
    }();
    return infos;
}

const Settings::KeyInfo* Settings::keyInfo(std::string_view key) {
    for (const auto& k : keys())
        if (k.key == key) return &k;
    return nullptr;
}

// Reads the field as it is held in memory, not from the store; unknown keys give nullopt.
std::optional<Value> Settings::valueForKey(std::string_view key) const {
    const auto* f = SettingsFields::find(key);
    if (!f) return std::nullopt;
    return SettingsFields::read(*this, f->member);
}

namespace {
// %g drops trailing zeros, so the limits 410 and 0 print as "410" and "0".
std::string formatLimit(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}
}  // namespace

// Parses the text by the field's kind, checks it, then passes it to the field's setter. The
// returned value is read back from the field afterwards, so it shows what the setter actually
// kept; a negative start-note offset is ignored, for instance, and the old value comes back.
Settings::SetResult Settings::setValueFromText(std::string_view key, std::string_view text) {
    const auto* f = SettingsFields::find(key);
    if (!f) return {std::nullopt, "unknown setting \"" + std::string(key) + "\""};
    Value parsed;
    switch (SettingsFields::kindOf(f->member)) {
        case Kind::Boolean: {
            // Only these exact lowercase words are accepted; "True" or "YES" is refused.
            if (text == "1" || text == "true" || text == "yes" || text == "on") {
                parsed = Value(true);
            } else if (text == "0" || text == "false" || text == "no" || text == "off") {
                parsed = Value(false);
            } else {
                return {std::nullopt, "setting \"" + std::string(key) +
                                          "\" takes a boolean (true/false, 1/0), not \"" +
                                          std::string(text) + "\""};
            }
            break;
        }
        case Kind::Integer: {
            long long n = 0;
            // from_chars reads base ten with an optional minus sign only, so "+5", " 5" and "5x"
            // all fail once the whole text must be consumed.
            auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
            auto [lo, hi] = SettingsFields::rangeOf(f->member);
            if (auto limits = SettingsFields::limitsOf(key)) {
                lo = static_cast<long long>(limits->first);
                hi = static_cast<long long>(limits->second);
            }
            // Example: "17" for midiChannel fails against 1..16, and the message names that range.
            if (ec != std::errc() || ptr != text.data() + text.size() || text.empty() || n < lo ||
                n > hi) {
                return {std::nullopt, "setting \"" + std::string(key) +
                                          "\" takes an integer from " + std::to_string(lo) +
                                          " to " + std::to_string(hi) + ", not \"" +
                                          std::string(text) + "\""};
            }
            parsed = Value(static_cast<std::int64_t>(n));
            break;
        }
        case Kind::Real: {
            std::string s(text);
            char* end = nullptr;
            // strtod needs a NUL-terminated string, hence the copy; empty text is refused without
            // calling it.
            double d = s.empty() ? 0.0 : std::strtod(s.c_str(), &end);
            // "inf" or "nan" parse but fail isfinite, and "440Hz" fails because end stops short of
            // the text's end. strtod skips leading whitespace, so " 440" passes.
            if (s.empty() || end != s.c_str() + s.size() || !std::isfinite(d) ||
                std::fabs(d) > 3.0e38) {
                return {std::nullopt,
                        "setting \"" + std::string(key) + "\" takes a number, not \"" + s + "\""};
            }
            // The narrower limits are checked after the type check: "400" for referenceFrequency
            // is refused with "from 410 to 470".
            if (auto limits = SettingsFields::limitsOf(key);
                limits && (d < limits->first || d > limits->second)) {
                return {std::nullopt, "setting \"" + std::string(key) + "\" takes a number from " +
                                          formatLimit(limits->first) + " to " +
                                          formatLimit(limits->second) + ", not \"" + s + "\""};
            }
            parsed = Value(d);
            break;
        }
        case Kind::Text:
            // Any text is accepted, including an empty one.
            parsed = Value(std::string(text));
            break;
    }
    // Goes through the public setter, so the store write and any instrument callback happen as for
    // a normal change.
    f->set(*this, parsed);
    return {valueForKey(key), {}};
}

}  // namespace doveded
