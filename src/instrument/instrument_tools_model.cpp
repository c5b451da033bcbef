/*
 * Holds one instrument's open-string notes and per-string tuning offsets, and answers chord
 * fingering searches, chord tone layouts and scale layouts against the tuned strings. The name,
 * the offsets and the two result caches each have their own mutex. tuning() takes a snapshot of
 * the open notes with offsets applied, plus a hash that goes into every cache key, so changing the
 * tuning makes old cache entries unreachable instead of stale. Offsets load from and save to the
 * context's single alternate-tuning list. Fingering searches run outside the cache lock, and their
 * result is inserted afterwards.
 */
#include "instrument/instrument_tools_model.h"

#include <algorithm>
#include <string>

#include "instrument/fingering_search.h"
#include "platform/log.h"
#include "theory/notes.h"

namespace doveded {

namespace {

constexpr int kLowestNote = 0;
constexpr int kHighestNote = 127;

}  // namespace

// Defaults are "Electric Guitar" for an empty name, 22 frets and 6 strings. The string count is
// cut to kMaxStrings and then to the number of notes: 7 strings with 6 notes gives 6 used strings.
// Each note is clamped into 0..127.
InstrumentToolsModel::InstrumentToolsModel(std::string name, InstrumentStrings strings,
                                           InstrumentContext& context)
    : context_(context), name_(name.empty() ? "Electric Guitar" : std::move(name)) {
    // Both flags are fixed here from the exact name; a later setCurrentInstrument does not change
    // them.
    banjo_ = name_ == "Banjo";
    ukulele_ = name_ == "Ukulele";
    supportedFrets_ = strings.supportedFrets > 0 ? strings.supportedFrets : 22;
    int count = strings.strings > 0 ? strings.strings : 6;
    if (count > kMaxStrings) {
        logWarning(name_ + ": " + std::to_string(count) + " strings; only the first " +
                   std::to_string(kMaxStrings) + " are used");
        count = kMaxStrings;
    }
    const int notes =
        static_cast<int>(std::min<std::size_t>(strings.stringNotes.size(), kMaxStrings));
    if (notes < count) {
        logWarning(name_ + ": " + std::to_string(count) + " strings but " + std::to_string(notes) +
                   " open-string notes; only the strings with a note are used");
        count = notes;
    }
    for (int i = 0; i < notes; ++i) {
        const int note = std::clamp(strings.stringNotes[std::size_t(i)], kLowestNote, kHighestNote);
        stringNotes_[std::size_t(i)] = static_cast<std::int16_t>(note);
    }
    strings_ = count;
    // Sets the initial span from the current search settings.
    setMaxChordSpanValue();
}

std::string InstrumentToolsModel::currentInstrument() const {
    std::lock_guard lock(nameMutex_);
    return name_;
}

void InstrumentToolsModel::setCurrentInstrument(std::string name) {
    std::lock_guard lock(nameMutex_);
    // Only the stored name changes; the banjo and ukulele behaviour chosen at construction stays.
    name_ = std::move(name);
}

// --- tuning

bool InstrumentToolsModel::lowG() const {
    // The low-G option belongs to the ukulele's re-entrant G string; no other instrument's
    // lowest-index string drops an octave when it is on.
    return ukulele_ && context_.lowGMode();
}

int InstrumentToolsModel::modifierLocked(int string) const {
    // A string index outside the array reads offset 0 instead of indexing past it.
    if (string < 0 || string >= kMaxStrings) return 0;
    return modifiers_[std::size_t(string)];
}

int InstrumentToolsModel::getStringModifier(int string) const {
    int offset;
    {
        std::lock_guard lock(tuningMutex_);
        offset = modifierLocked(string);
    }
    // lowG() consults the context outside the tuning lock. On a ukulele in low-G mode, string 0
    // with a saved offset of +2 reads -10.
    if (string == 0 && lowG()) offset -= 12;
    return offset;
}

int InstrumentToolsModel::actualStringReferenceNote(int string) const {
    if (string < 0 || string >= kMaxStrings) return 0;
    // The open note plus the full offset. For example, a ukulele string 0 at 67 with offset -2 in
    // low-G mode gives 67 - 2 - 12 = 53.
    return stringNotes_[std::size_t(string)] + getStringModifier(string);
}

int InstrumentToolsModel::stringNoteForString(int string) const {
    if (string < 0 || string >= kMaxStrings) return 0;
    int note = stringNotes_[std::size_t(string)];
    // User offsets are ignored here. Low-G lowers string 0 an octave, and a banjo's string 0 is
    // raised by 5, so 62 reads 67.
    if (string == 0 && lowG()) note -= 12;
    if (string == 0 && banjo_) note += 5;
    return note;
}

int InstrumentToolsModel::stringNoteModifierForString(int string) const {
    std::lock_guard lock(tuningMutex_);
    return modifierLocked(string);
}

bool InstrumentToolsModel::setStringNoteModifierForString(int string, int offset) {
    // A bad string or offset changes nothing and returns false.
    if (string < 0 || string >= kMaxStrings || offset < kMinOffset || offset > kMaxOffset)
        return false;
    std::lock_guard lock(tuningMutex_);
    modifiers_[std::size_t(string)] = static_cast<std::int8_t>(offset);
    return true;
}

bool InstrumentToolsModel::loadStringNoteModifiers() {
    const auto saved = context_.alternateTuning();
    // Without a saved list the current offsets stay as they are and the result is false.
    if (!saved) return false;
    bool modified = false;
    std::lock_guard lock(tuningMutex_);
    // Strings beyond the saved list's length keep their previous offsets. The result is true only
    // when at least one loaded offset is non-zero.
    const std::size_t count = std::min<std::size_t>(saved->size(), kMaxStrings);
    for (std::size_t i = 0; i < count; ++i) {
        int offset = (*saved)[i];
        if (offset < kMinOffset || offset > kMaxOffset) {
            logOnce("AlternateTuning range", LogLevel::Warning,
                    "AlternateTuning: offset " + std::to_string(offset) + " of string " +
                        std::to_string(i) + " is outside -5..+5 and was clamped");
            offset = std::clamp(offset, kMinOffset, kMaxOffset);
        }
        modifiers_[i] = static_cast<std::int8_t>(offset);
        modified = modified || offset != 0;
    }
    return modified;
}

void InstrumentToolsModel::saveStringNoteModifiers() {
    std::vector<int> offsets;
    {
        std::lock_guard lock(tuningMutex_);
        // Only the first strings_ offsets are written. Reloading afterwards makes memory hold
        // exactly what the store returns, clamped.
        for (int i = 0; i < strings_; ++i) offsets.push_back(modifiers_[std::size_t(i)]);
    }
    context_.setAlternateTuning(offsets);
    loadStringNoteModifiers();
}

bool InstrumentToolsModel::hasAlternateTuning() const {
    std::lock_guard lock(tuningMutex_);
    // Checks all kMaxStrings entries, not only the used strings.
    return std::any_of(modifiers_.begin(), modifiers_.end(), [](auto m) { return m != 0; });
}

InstrumentToolsModel::Tuning InstrumentToolsModel::tuning() const {
    Tuning t;
    const bool low = lowG();
    std::lock_guard lock(tuningMutex_);
    // The hash starts at 1234 and each string adds (index + modifier + 23) * open note. One string
    // at 40 with no offset gives 1234 + 23 * 40 = 2154.
    t.hash = 1234;
    for (int i = 0; i < strings_; ++i) {
        const int modifier = modifiers_[std::size_t(i)] - (i == 0 && low ? 12 : 0);
        const int open = stringNotes_[std::size_t(i)] + modifier;
        t.open[std::size_t(i)] = open;
        t.hash += std::int64_t(i + modifier + 23) * open;
    }
    return t;
}

std::int64_t InstrumentToolsModel::stringNoteModifierHash() const {
    return tuning().hash;
}

int InstrumentToolsModel::openStringNumberForMIDINote(int note) const {
    const Tuning t = tuning();
    for (int i = 0; i < strings_; ++i)
        if (t.open[std::size_t(i)] == note) return strings_ - i;
    return -1;
}

// --- fingerings

void InstrumentToolsModel::setMaxChordSpanValue() {
    // The fret span is 5 in advanced mode and 4 otherwise; chordsForNote refreshes it on every
    // search that runs.
    maxChordSpan_.store(context_.searchSettings().advanced ? 5 : 4);
}

// The root is reduced to a pitch class, a negative capo becomes 0 and strings is clamped to
// 0..strings_; highestFret is used as given. Returned lists are shared and immutable.
InstrumentToolsModel::ChordList InstrumentToolsModel::chordsForNote(int root, std::string_view type,
                                                                    int capo, int strings,
                                                                    int highestFret) {
    static const ChordList kNone = std::make_shared<const std::vector<Chord>>();
    const auto settings = context_.searchSettings();
    const Tuning t = tuning();
    root = mod12(root);
    capo = std::max(capo, 0);
    strings = std::clamp(strings, 0, strings_);

    // Everything that changes the answer is in the key: the number of strings and the highest
    // fret too, so that a search limited to a few frets never answers a full one.
    std::string key = std::to_string(root);
    key += '|';
    key += type;
    // For example, A minor with capo 2, advanced and unplayable on, 6 strings and 22 frets gives
    // "9|m|2|<hash>|1010|6|22".
    key += '|' + std::to_string(capo) + '|' + std::to_string(t.hash) + '|' +
           char('0' + settings.advanced) + char('0' + settings.showInversions) +
           char('0' + settings.showUnplayableChords) + char('0' + settings.integrateInversions) +
           '|' + std::to_string(strings) + '|' + std::to_string(highestFret);
    {
        std::lock_guard lock(cacheMutex_);
        if (auto it = chordArrayCache_.find(key); it != chordArrayCache_.end()) return it->second;
    }

    auto definition = context_.chordTypeDefinition(type);
    // An unknown chord type answers the shared empty list, which is not cached, so a later lookup
    // searches again.
    if (!definition) return kNone;
    const int span = settings.advanced ? 5 : 4;
    maxChordSpan_.store(span);

    FingeringSearchInput input;
    input.root = root;
    input.definition = std::move(definition);
    // Any type name containing "Power" is searched as a power chord.
    input.powerChord = type.find("Power") != std::string_view::npos;
    input.capo = capo;
    input.strings = strings;
    input.highestFret = highestFret;
    input.span = span;
    input.showInversions = settings.showInversions;
    input.banjo = banjo_;
    input.openNotes = t.open;
    // The callback captures this, so it must not be kept beyond the model's life.
    input.noteName = [this](int note) { return context_.noteName(note); };
    auto list = std::make_shared<const std::vector<Chord>>(searchFingerings(input));

    std::lock_guard lock(cacheMutex_);
    // A search that ran at the same time may have stored the same answer first; keep one.
    return chordArrayCache_.try_emplace(std::move(key), std::move(list)).first->second;
}

InstrumentToolsModel::ChordList InstrumentToolsModel::chordsForNote(int root, std::string_view type,
                                                                    int capo, int strings) {
    // Searches up to every supported fret.
    return chordsForNote(root, type, capo, strings, supportedFrets_);
}

InstrumentToolsModel::ChordList InstrumentToolsModel::chordsForNoteName(std::string_view noteName,
                                                                        std::string_view type,
                                                                        int capo, int strings) {
    return chordsForNoteName(noteName, type, capo, strings, supportedFrets_);
}

InstrumentToolsModel::ChordList InstrumentToolsModel::chordsForNoteName(std::string_view noteName,
                                                                        std::string_view type,
                                                                        int capo, int strings,
                                                                        int highestFret) {
    const auto root = context_.noteNumberForString(noteName);
    // A note name that does not parse gives a fresh empty list, without searching or caching.
    if (!root) return std::make_shared<const std::vector<Chord>>();
    return chordsForNote(*root, type, capo, strings, highestFret);
}

std::vector<Chord> InstrumentToolsModel::chordsForNoteNameWithOffset(std::string_view noteName,
                                                                     std::string_view type,
                                                                     int offset, int strings) {
    std::vector<Chord> out;
    // Searches with capo 0, then shifts every non-muted note of a copy by offset, so fret 3 with
    // offset 2 becomes 5. The cached list itself stays unchanged.
    const auto list = chordsForNoteName(noteName, type, 0, strings);
    out.reserve(list->size());
    for (const auto& chord : *list) {
        Chord c = chord.copy();
        for (int s = 0; s < c.count(); ++s)
            if (c.noteAtIndex(s) != Chord::kMuted)
                c.replaceNoteAtIndex(s, c.noteAtIndex(s) + offset);
        out.push_back(std::move(c));
    }
    return out;
}

std::optional<Chord> InstrumentToolsModel::determineChordNotes(std::string_view chordName) {
    const auto parsed = context_.noteAndChordType(chordName);
    if (!parsed) return std::nullopt;
    const auto list =
        chordsForNoteName(parsed->first, parsed->second, context_.capoPosition(), strings_);
    if (list->empty()) return std::nullopt;
    Chord best = list->front().copy();
    best.rootName = parsed->first;
    return best;
}

std::shared_ptr<const ChordTone> InstrumentToolsModel::chordToneForNote(
    int note, std::string_view type, std::shared_ptr<const ChordDefinition> definition) {
    // The key has no part for the definition, so the first definition given for a note, type and
    // tuning is the one kept. The ChordTone is built while the cache lock is held.
    const Tuning t = tuning();
    std::string key = std::to_string(note);
    key += '|';
    key += type;
    key += '|' + std::to_string(t.hash) + '|' + std::to_string(strings_);
    std::lock_guard lock(cacheMutex_);
    if (auto it = chordToneArrayCache_.find(key); it != chordToneArrayCache_.end())
        return it->second;
    auto tone = std::make_shared<const ChordTone>(
        note, std::move(definition), std::span<const int>(t.open.data(), std::size_t(strings_)));
    chordToneArrayCache_.emplace(std::move(key), tone);
    return tone;
}

void InstrumentToolsModel::clearChordArrayCache() {
    std::lock_guard lock(cacheMutex_);
    chordArrayCache_.clear();
}

void InstrumentToolsModel::clearChordToneArrayCache() {
    std::lock_guard lock(cacheMutex_);
    chordToneArrayCache_.clear();
}

void InstrumentToolsModel::clearCaches() {
    // One lock covers both caches, so no reader sees one cleared without the other.
    std::lock_guard lock(cacheMutex_);
    chordArrayCache_.clear();
    chordToneArrayCache_.clear();
}

// --- scale layouts

std::vector<ScaleLayout> InstrumentToolsModel::scalesForScaleTypeWithMode(
    int mode, int key, std::string_view scaleType, int lowestFret, int strings) const {
    // An unknown scale type gives an empty layout. The key is reduced mod 12, lowestFret is held
    // at 0 or above, and only the used strings' open notes are passed on.
    auto intervals = context_.scaleIntervals(scaleType);
    if (!intervals) return {};
    const Tuning t = tuning();
    ScaleLayoutInput input;
    input.intervals = std::move(*intervals);
    input.definition = context_.scaleDefinition(scaleType);
    input.mode = mode;
    input.key = mod12(key);
    input.lowestFret = std::max(lowestFret, 0);
    input.strings = std::clamp(strings, 0, strings_);
    input.supportedFrets = supportedFrets_;
    input.banjo = banjo_;
    input.openNotes = std::span<const int>(t.open.data(), std::size_t(strings_));
    return layoutScale(input);
}

}  // namespace doveded
