/*
 * Answers questions about a key using the theory resources and the current key state. The
 * resources supply the interval tables, scale and chord definitions, the chord pattern table and
 * note-name lookup. The key state supplies the current key name and its flat flag, and these are
 * read on every call rather than kept. Answers are spelled from a tonic found by writtenTonic or
 * tonicFor, then named through spellInKey, spellDegree or a definition's realNoteName. The
 * progressions dictionary is the only cached data: it is loaded on first use under its own mutex.
 */
#include "theory/key_theory.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "theory/key_state.h"
#include "theory/notes.h"
#include "theory/resource_files.h"
#include "theory/spelling.h"
#include "theory/theory_resources.h"

namespace doveded {

namespace {

// Quality of the chord on each degree, indexed by degree mod 7 (major) or degree + 5 mod 7
// (every other scale).
constexpr std::array<std::string_view, 7> kQualitySuffix = {"o ", " ", "m ", "m ", " ", " ", "m "};

// Gives null for a missing key, so callers can test and chain lookups without a separate existence
// check.
const Value* findIn(const Value::Dict& dict, std::string_view key) {
    const auto it = dict.find(key);
    return it == dict.end() ? nullptr : &it->second;
}

// Null propagates: a missing dict, a missing key or a value that is not a list all give null.
const Value::List* listIn(const Value* dict, std::string_view key) {
    if (!dict) return nullptr;
    const Value* v = dict->find(key);
    return v ? v->list() : nullptr;
}

// Negative or non-integer values give nothing, so they can never become a huge unsigned index.
std::optional<std::size_t> indexValue(const Value& v) {
    const auto n = integerValue(v);
    if (!n || *n < 0) return std::nullopt;
    return static_cast<std::size_t>(*n);
}

// The key's tonic as its name writes it; the table spelling of its pitch class when the name
// is no written note of that pitch.
SpelledNote writtenTonic(std::string_view keyName, int pitchClass, bool flat) {
    const auto written = parseSpelledNote(keyName);
    // The name is kept only when it really spells that pitch class; otherwise the flat flag picks
    // the table spelling.
    if (written && written->pitchClass() == mod12(pitchClass)) return *written;
    return tableSpelling(pitchClass, flat);
}

}  // namespace

// Both references are kept, not copied, so the resources and key state must outlive this object.
KeyTheory::KeyTheory(const TheoryResources& resources, const KeyState& keyState)
    : resources_(resources), keyState_(keyState) {}

std::optional<int> KeyTheory::pitchClassOf(std::string_view keyName) const {
    return resources_.noteNumberForString(keyName);
}

bool KeyTheory::currentKeyIsFlat() const {
    return keyState_.currentKeyIsFlat();
}

// The tonic of the key with that pitch class: the current key's own name when it is that key.
static SpelledNote tonicFor(const TheoryResources& resources, const KeyState& keyState, int key) {
    const std::string name = keyState.currentKey();
    const auto current = resources.noteNumberForString(name);
    // Only when the asked pitch class is the current key is the key's own written name used as the
    // tonic, so its spelling follows the key name.
    if (current && *current == mod12(key)) return writtenTonic(name, key, keyState.currentKeyIsFlat());
    return tableSpelling(key, keyState.currentKeyIsFlat());
}

std::string KeyTheory::realNoteName(int note) const {
    const auto key = pitchClassOf(keyState_.currentKey());
    // An unparseable current key falls back to the resource table spelling chosen by the flat
    // flag.
    if (!key) return resources_.realNoteForKey(note, currentKeyIsFlat());
    return spellInKey(note, tonicFor(resources_, keyState_, *key)).name();
}

std::vector<std::string> KeyTheory::notesOfMajorKey(std::string_view keyName) const {
    std::vector<std::string> notes;
    const auto key = pitchClassOf(keyName);
    const auto* major = resources_.scaleIntervalsBasicRaw().find("Major");
    // Returns empty if the key name is unknown or the basic set has no "Major".
    if (!key || !major) return notes;
    const SpelledNote tonic = writtenTonic(keyName, *key, currentKeyIsFlat());
    for (int i = 0; i < (*major)->count(); ++i)
        notes.push_back((*major)->realNoteName(i, tonic).value_or(""));
    return notes;
}

std::shared_ptr<const ScaleDefinition> KeyTheory::scaleDefinitionForKey(
    std::string_view /*keyName*/, std::string_view scaleType) const {
    // The lookup tries the basic set, then the advanced set, then "Major"; null only when all
    // three fail.
    if (const auto* d = resources_.scaleIntervalsBasicRaw().find(scaleType)) return *d;
    if (const auto* d = resources_.scaleIntervalsAdvancedRaw().find(scaleType)) return *d;
    if (const auto* d = resources_.scaleIntervalsBasicRaw().find("Major")) return *d;
    return nullptr;
}

std::vector<std::string> KeyTheory::scaleNotesOfKey(std::string_view keyName,
                                                    std::string_view scaleType) const {
    std::vector<std::string> notes;
    const auto key = pitchClassOf(keyName);
    const auto definition = scaleDefinitionForKey(keyName, scaleType);
    if (!key || !definition) return notes;
    const SpelledNote tonic = writtenTonic(keyName, *key, currentKeyIsFlat());
    const auto& labels = definition->rawNoteTypeArray();
    for (int i = 0; i < definition->count(); ++i) {
        // The label array is indexed with the same i as the definition, so its size is assumed to
        // match count().
        notes.push_back(labels[static_cast<std::size_t>(i)] + "(" +
                        definition->realNoteName(i, tonic).value_or("") + ")");
    }
    return notes;
}

std::string KeyTheory::noteOfScale(std::string_view scaleType, int degree, int mode,
                                   int key) const {
    // Degree 0 is handled first because abs(0) − 1 would wrap to a huge step.
    if (degree == 0) return std::string(kNoChord);
    const auto& scales = resources_.scaleIntervalsBasic();
    const auto* scale = scales.find(scaleType);
    const auto* major = scales.find("Major");
    const auto step = static_cast<std::size_t>(std::abs(degree) - 1);
    // The step is taken from the degree's absolute value, so −3 and 3 use the same interval, and a
    // bad step or mode gives the no-chord text.
    if (!scale || !major || step >= scale->size() || mode < 0 ||
        static_cast<std::size_t>(mode) >= major->size())
        return std::string(kNoChord);
    // A lowered degree sits a semitone below.
    const long long pc = static_cast<long long>(key) + (*major)[static_cast<std::size_t>(mode)] +
                         (*scale)[step] + (degree < 0 ? 11 : 12);
    // Written on the degree's letter: the mode's root is a degree of the key's major scale,
    // the chord's root a degree of the scale on it (the definition tells which).
    const SpelledNote tonic = tonicFor(resources_, keyState_, key);
    // The mode's root is spelled as degree mode + 1 of the tonic, at that mode's major-scale
    // interval.
    const SpelledNote modeRoot =
        spellDegree(tonic, mode + 1, (*major)[static_cast<std::size_t>(mode)]);
    int scaleDegree = 0;
    // The definition is trusted only when it has as many notes as the interval table.
    if (const auto definition = resources_.getScaleDefinition(scaleType);
        definition && definition->count() == static_cast<int>(scale->size())) {
        const int v = definition->noteArray()[step];
        // The definition's note value must agree with the interval table (mod12(|v| − 1) equal to
        // the interval) before its degree letter is used.
        if (mod12(std::abs(v) - 1) == (*scale)[step])
            scaleDegree = degreeOfValue(v, definition->noteTypeArray()[step]);
    }
    // Without a matching degree letter, the raw pitch class is spelled in the key instead.
    if (scaleDegree == 0) return spellInKey(mod12(pc), tonic).name();
    SpelledNote root = spellDegree(modeRoot, scaleDegree, (*scale)[step]);
    if (degree < 0) {
        // Lowering adds one flat; a note already double-flat is instead respelled from the flat
        // table at pc.
        if (root.accidental > -2)
            --root.accidental;
        else
            root = tableSpelling(mod12(pc), true);
    }
    return root.name();
}

std::string KeyTheory::chordOfScale(std::string_view scaleType, int degree, int mode,
                                    int key) const {
    std::string chord = noteOfScale(scaleType, degree, mode, key);
    if (chord == kNoChord) return chord;
    if (degree == -7) return chord + " ";  // the flat seventh is a major chord
    // For Major, degree 2 gives "m ". For other scales the shift by five gives the minor pattern:
    // degree 1 gives j = 6 ("m "), degree 2 gives 0 ("o "), degree 3 gives 1 (" ").
    const int j = scaleType == "Major" ? degree : degree + 5;
    // Only a negative j, a lowered degree in Major or −6 elsewhere, skips the table and reads as
    // major.
    chord += j < 0 ? std::string_view(" ") : kQualitySuffix[static_cast<std::size_t>(j % 7)];
    return chord;
}

std::vector<std::string> KeyTheory::chordProgressionArrayForScale(
    int key, std::string_view scaleType) const {
    const auto& patterns = resources_.chordPatternArray();
    std::vector<std::string> texts;
    texts.reserve(static_cast<std::size_t>(patterns.count()));
    for (int r = 0; r < patterns.count(); ++r) {
        std::string text;
        for (int f = 0; f < ChordPatterns::kFields; ++f) {
            if (f > 0) text += ' ';
            // Each field holds a degree number and is always read in mode 0, the key itself.
            text += chordOfScale(scaleType, patterns.recordAt(r, f), 0, key);
        }
        texts.push_back(std::move(text));
    }
    return texts;
}

std::vector<std::string> KeyTheory::chordPattern(std::string_view keyName,
                                                 std::string_view scaleType) const {
    const auto key = pitchClassOf(keyName);
    // An unknown key name gives an empty list rather than the no-chord texts.
    if (!key) return {};
    return chordProgressionArrayForScale(*key, scaleType);
}

const Value::Dict* KeyTheory::progressions() const {
    std::lock_guard lock(progressionsMutex_);
    // A failed load leaves the optional empty, so the next call tries again. Once set, it is never
    // replaced, so the returned pointer stays valid.
    if (!progressions_) progressions_ = loadProgressions(resources_.folder());
    return progressions_ ? &*progressions_ : nullptr;
}

std::vector<std::string> KeyTheory::nextLogicalChordsOfScale(std::string_view scaleType, int key,
                                                             int root, bool seventh) const {
    std::vector<std::string> chords;
    const Value::Dict* p = progressions();
    if (!p) return chords;

    // The root's distance above the key: key 2 with root 9 gives 7.
    const int interval = mod12(static_cast<long long>(root) - key);
    const bool minor = scaleType.find("Minor") != std::string_view::npos;
    const std::string_view base = minor ? "Minor" : "Major";
    const std::string_view followList = minor ? "Follow Minor" : "Follow Major";
    const std::string_view alternateEntry = minor ? "Minor Alternate" : "Major Alternate";

    std::optional<std::size_t> position;
    if (const auto* values = resources_.scaleIntervalsBasic().find(base)) {
        const auto it = std::find(values->begin(), values->end(), interval);
        if (it != values->end()) position = static_cast<std::size_t>(it - values->begin());
        // In minor, positions after 4 collapse: the last interval maps to row 6, any other to row
        // 5.
        if (position && minor && *position > 4) position = *position + 1 == values->size() ? 6 : 5;
    }
    // A root outside the base scale uses row 6.
    const std::size_t row = position.value_or(6);
    if (row > 11) return chords;
    std::string_view alternateFollowList;
    if (minor) {
        alternateFollowList = "Follow Alternate Minor";
    } else {
        // In major, a root found in the scale reads its alternates from "Follow Major" as well. A
        // root outside the scale uses "Follow Alternate Major".
        alternateFollowList = position ? "Follow Major" : "Follow Alternate Major";
    }

    const SpelledNote tonic = tonicFor(resources_, keyState_, key);
    // The seventh flag switches both arrays together, so notes and types stay paired.
    const std::string_view notesKey = seventh ? "7th Notes" : "Notes";
    const std::string_view typesKey = seventh ? "7th Type" : "Type";

    // The "name type" text of entry x of an entry's arrays; nothing for an index outside them.
    const auto chordText = [&](const Value* entry,
                               const Value& index) -> std::optional<std::string> {
        const auto* notes = listIn(entry, notesKey);
        const auto* types = listIn(entry, typesKey);
        const auto x = indexValue(index);
        if (!notes || !types || !x || *x >= notes->size() || *x >= types->size())
            return std::nullopt;
        const auto semitones = integerValue((*notes)[*x]);
        const auto* type = (*types)[*x].string();
        if (!semitones || !type) return std::nullopt;
        // The stored semitones are relative to the key, so the key is added back before spelling
        // in the key's tonic.
        return spellInKey(mod12(*semitones + key), tonic).name() + " " + *type;
    };
    const auto rowOf = [&](std::string_view list) -> const Value::List* {
        const Value* rowsValue = findIn(*p, list);
        const auto* rows = rowsValue ? rowsValue->list() : nullptr;
        if (!rows || row >= rows->size()) return nullptr;
        // A row that is missing or not a list gives null, and that pass is skipped.
        return (*rows)[row].list();
    };

    if (const auto* indices = rowOf(followList)) {
        // The follow entry is looked up by the full scale type, while the row list is chosen by
        // its minor/major base.
        const Value* entry = findIn(*p, scaleType);
        for (const auto& x : *indices)
            if (auto text = chordText(entry, x)) chords.push_back(std::move(*text));
    }
    if (const auto* indices = rowOf(alternateFollowList)) {
        const Value* entry = findIn(*p, alternateEntry);
        for (const auto& x : *indices) {
            auto text = chordText(entry, x);
            if (!text) continue;
            // A borrowed chord already present leaves an empty placeholder unless it equals the
            // first suggestion, in which case nothing is added.
            if (std::find(chords.begin(), chords.end(), *text) == chords.end()) {
                chords.push_back(std::move(*text));
            } else if (chords.front() != *text) {
                chords.emplace_back();
            }
        }
    }
    return chords;
}

std::string KeyTheory::selectedNoteText(std::span<const int> notes) const {
    std::string text;
    std::vector<std::string> seen;
    for (const int n : notes) {
        if (n < 0) continue;
        // Pieces are compared with their padding, so the same name from different octaves of a
        // note appears once.
        std::string piece = " " + realNoteName(mod12(n)) + "  ";
        if (std::find(seen.begin(), seen.end(), piece) != seen.end()) continue;
        text += piece;
        seen.push_back(std::move(piece));
    }
    return text;
}

std::string KeyTheory::chordDetailString(std::string_view keyName,
                                         std::string_view chordType) const {
    const auto* definition = resources_.chordTypeDefinitionsRaw().find(chordType);
    const auto key = pitchClassOf(keyName);
    // Either lookup failing gives an empty text.
    if (!definition || !key) return "";
    // The chord is built on the key's written tonic, so the key name itself is the chord root.
    const SpelledNote root = writtenTonic(keyName, *key, currentKeyIsFlat());
    const auto& labels = (*definition)->rawNoteTypeArray();
    std::string text;
    for (int i = 0; i < (*definition)->count(); ++i) {
        text += "  " + labels[static_cast<std::size_t>(i)] + "(" +
                (*definition)->realNoteName(i, root).value_or("") + ")  ";
    }
    return text;
}

}  // namespace doveded
