#include "theory/chord_recogniser.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <utility>

#include "theory/key_state.h"
#include "theory/notes.h"
#include "theory/spelling.h"
#include "theory/theory_resources.h"

namespace doveded {

namespace {

constexpr unsigned kAllIntervals = 0xFFF;
constexpr int kMarker = 10000;

const std::string kRootedChord = "rooted Chord";
const std::string kPower = "Power";
const std::string kNotAValidChord = "Not a valid Chord";

// A chord type as bit masks over the intervals 1..12 (bit i = interval i + 1).
struct IntervalMasks {
    unsigned accepted = 0;  // intervals some element matches
    unsigned required = 0;  // intervals whose first matching element is required
    int count = 0;
    int requiredNotes = 0;
};

// The first element (definition order) matching interval c, in either of the first two
// octaves; minus-marked (negative) values never match.
std::optional<std::size_t> firstMatchingElement(const ChordDefinition& definition, long long c) {
    const auto& values = definition.noteArray();
    for (std::size_t j = 0; j < values.size(); ++j)
        if (values[j] == c || values[j] == c + 12) return j;
    return std::nullopt;
}

IntervalMasks masksOf(const ChordDefinition& definition) {
    IntervalMasks m;
    m.count = definition.count();
    m.requiredNotes = definition.requiredNotes();
    const auto& optional = definition.optionalArray();
    for (int c = 1; c <= 12; ++c) {
        const auto j = firstMatchingElement(definition, c);
        if (!j) continue;
        m.accepted |= 1u << (c - 1);
        if (*j >= optional.size() || !optional[*j]) m.required |= 1u << (c - 1);
    }
    return m;
}

// chordMatch over bit masks. The intervals of a set are distinct, so the distinct required
// intervals matched are exactly the set's members among the required bits.
bool masksMatch(const IntervalMasks& m, unsigned intervals) {
    const int size = std::popcount(intervals);
    if (size < m.requiredNotes || m.count < size) return false;
    if ((intervals & ~m.accepted) != 0) return false;
    return std::popcount(intervals & m.required) == m.requiredNotes;
}

unsigned rotateDown(unsigned mask, int by) {
    if (by == 0) return mask;
    return ((mask >> by) | (mask << (12 - by))) & kAllIntervals;
}

}  // namespace

Value ChordRecord::toValue() const {
    return Value(Value::Dict{{"Key", Value(key)},
                             {"Type", Value(type)},
                             {"Modifier", Value(modifier)},
                             {"NumbersFound", Value(numbersFound)}});
}

RecognitionKey RecognitionKey::current(const TheoryResources& resources, const KeyState& keyState) {
    const std::string keyName = keyState.currentKey();
    RecognitionKey key{resources.noteNumberForString(keyName), keyState.currentKeyIsFlat(), {}};
    // Named as members of the key: its letters, the leading tone raised, the rest by degree.
    if (key.keyPitchClass) {
        const auto tonic = parseSpelledNote(keyName);
        key.names = namesInKey(tonic && tonic->pitchClass() == *key.keyPitchClass
                                   ? *tonic
                                   : tableSpelling(*key.keyPitchClass, key.keyIsFlat));
    }
    return key;
}

bool chordMatch(const ChordDefinition& definition, std::span<const int> intervals) {
    const auto m = static_cast<long long>(intervals.size());
    if (m < definition.requiredNotes() || definition.count() < m) return false;
    const auto& optional = definition.optionalArray();
    std::vector<int> matchedRequired;
    for (const int c : intervals) {
        const auto j = firstMatchingElement(definition, c);
        if (!j) return false;
        const bool isOptional = *j < optional.size() && optional[*j];
        if (!isOptional &&
            std::find(matchedRequired.begin(), matchedRequired.end(), c) == matchedRequired.end())
            matchedRequired.push_back(c);
    }
    return static_cast<int>(matchedRequired.size()) == definition.requiredNotes();
}

std::optional<std::string> noteDegree(int semitones, std::span<const int> majorScaleValues) {
    const auto it = std::find(majorScaleValues.begin(), majorScaleValues.end(), semitones + 1);
    if (it == majorScaleValues.end()) return std::nullopt;
    return "♭" + std::to_string(it - majorScaleValues.begin() + 1);
}

ChordRecogniser::ChordRecogniser(std::vector<ChordType> chordTypes,
                                 std::vector<int> majorScaleValues,
                                 std::array<std::string, 12> flatNames,
                                 std::array<std::string, 12> sharpNames)
    : chordTypes_(std::move(chordTypes)),
      flatNames_(std::move(flatNames)),
      sharpNames_(std::move(sharpNames)) {
    // A type without a definition can match nothing; keep it so indices stay in list order.
    std::vector<IntervalMasks> masks;
    masks.reserve(chordTypes_.size());
    for (const auto& t : chordTypes_) {
        if (t.definition) {
            masks.push_back(masksOf(*t.definition));
        } else {
            masks.push_back(IntervalMasks{0, 0, 0, std::numeric_limits<int>::max()});
        }
    }

    const std::size_t limit = std::min<std::size_t>(masks.size(), 0xFFFF);
    matchStart_.reserve(kAllIntervals + 2);
    for (unsigned set = 0; set <= kAllIntervals; ++set) {
        matchStart_.push_back(static_cast<std::uint32_t>(matchList_.size()));
        for (std::size_t t = 0; t < limit; ++t)
            if (masksMatch(masks[t], set)) matchList_.push_back(static_cast<std::uint16_t>(t));
    }
    matchStart_.push_back(static_cast<std::uint32_t>(matchList_.size()));

    for (int s = 0; s < 12; ++s) {
        const auto inScale = std::find(majorScaleValues.begin(), majorScaleValues.end(), s);
        if (inScale != majorScaleValues.end()) {
            twoNoteDegrees_[s] = std::to_string(inScale - majorScaleValues.begin() + 1);
        } else {
            twoNoteDegrees_[s] = noteDegree(s, majorScaleValues).value_or("");
        }
    }
}

ChordRecogniser ChordRecogniser::fromResources(const TheoryResources& resources) {
    std::vector<ChordType> types;
    const auto& definitions = resources.chordTypeDefinitionsRaw();
    for (auto& name : resources.allChordTypes()) {
        const auto* definition = definitions.find(name);
        types.push_back({std::move(name), definition ? *definition : nullptr});
    }
    std::vector<int> major;
    if (const auto* values = resources.scaleIntervalsBasic().find("Major")) major = *values;
    std::array<std::string, 12> flat, sharp;
    for (int pc = 0; pc < 12; ++pc) {
        flat[pc] = resources.realNoteForKey(pc, true);
        sharp[pc] = resources.realNoteForKey(pc, false);
    }
    return ChordRecogniser(std::move(types), std::move(major), std::move(flat), std::move(sharp));
}

std::span<const std::uint16_t> ChordRecogniser::matchesForMask(unsigned mask) const {
    mask &= kAllIntervals;
    return {matchList_.data() + matchStart_[mask], matchList_.data() + matchStart_[mask + 1]};
}

std::optional<std::vector<ChordRecord>> ChordRecogniser::chordRecogniser(
    std::span<const int> values, const RecognitionKey& key) const {
    std::vector<ChordRecord> out;
    if (!recognise(values, key, out)) return std::nullopt;
    return out;
}

std::optional<std::vector<ChordRecord>> ChordRecogniser::chordRecogniserRaw(
    std::span<int> values, const RecognitionKey& key) const {
    auto result = chordRecogniser(values, key);
    for (int& v : values)
        if (v >= kMarker) v -= kMarker;
    return result;
}

bool ChordRecogniser::recognise(std::span<const int> values, const RecognitionKey& key,
                                std::vector<ChordRecord>& out) const {
    out.clear();
    const auto& names = key.names ? *key.names : key.keyIsFlat ? flatNames_ : sharpNames_;

    // The reference note: the last root-marked value, else the first note given.
    int root = -1;
    for (const int v : values)
        if (v >= kMarker) root = mod12(v - kMarker);

    // Intervals above the reference, 1..12, in the order the notes come.
    std::array<int, 12> intervals{};
    int n = 0;
    unsigned set = 0;
    int lowest = std::numeric_limits<int>::max();
    for (const int v : values) {
        if (v < 0) continue;
        const int note = v >= kMarker ? v - kMarker : v;
        lowest = std::min(lowest, note);
        if (root < 0) root = mod12(note);
        const int i = mod12(static_cast<long long>(note) - root) + 1;
        const unsigned bit = 1u << (i - 1);
        if ((set & bit) == 0) {
            set |= bit;
            intervals[static_cast<std::size_t>(n++)] = i;
        }
    }
    if (n == 0) return false;

    out.push_back(ChordRecord{names[static_cast<std::size_t>(root)], kRootedChord, {}, n});
    if (n == 1) {
        out.front().type = kNotAValidChord;
        return true;
    }
    if (n == 2) {
        // The upper note's degree; a two-note chord type may still name it below.
        const int upper = std::countr_zero(set & ~1u) + 1;
        out.front().type = kPower;
        out.front().modifier = twoNoteDegrees_[static_cast<std::size_t>(upper - 1)];
    }

    // A second reading re-rooted on another note finds inversions and slash chords: on the
    // key note when it is among the notes (and neither the reference nor the second note),
    // else on the second note given.
    int reRoot = intervals[1];
    if (n >= 3 && key.keyPitchClass) {
        const int u = mod12(*key.keyPitchClass);
        const auto pitchOf = [&](int interval) { return mod12(interval + root - 1); };
        if (u != root && u != pitchOf(intervals[1])) {
            for (int q = 0; q < n; ++q) {
                if (pitchOf(intervals[static_cast<std::size_t>(q)]) == u) {
                    reRoot = intervals[static_cast<std::size_t>(q)];
                    break;
                }
            }
        }
    }

    const int passes = n > 2 ? 2 : 1;
    std::size_t current = 0;
    bool matched = false;
    // One reading per matching type: the first fills the record in place, each further one a
    // copy of it. A key of its own (a slash reading) replaces the record's.
    const auto addReading = [&](std::uint16_t t, const std::string* readingKey) {
        if (matched) {
            ChordRecord copy = out[current];
            out.push_back(std::move(copy));
            current = out.size() - 1;
        }
        matched = true;
        ChordRecord& record = out[current];
        record.type.clear();
        record.modifier = chordTypes_[t].name;
        if (readingKey) record.key = *readingKey;
    };
    for (int pass = 0; pass < passes; ++pass) {
        const unsigned passSet = pass == 0 ? set : rotateDown(set, reRoot - 1);
        const auto matches = matchesForMask(passSet);
        if (matches.empty()) continue;
        std::string slashKey;
        if (pass == 1) {
            slashKey = names[static_cast<std::size_t>(mod12(reRoot + root - 1))];
            slashKey += '/';
            slashKey += out[current].key;
            slashKey += ' ';
        }
        for (const std::uint16_t t : matches) addReading(t, pass == 1 ? &slashKey : nullptr);
    }

    // Neither reading named a chord: an inversion whose root is neither the reference nor
    // the re-rooting note. Each other note is tried as the root in turn, and what it names is
    // named over the lowest note. Readings found above are left as they are.
    if (!matched && n >= 3) {
        const int bass = mod12(lowest);
        for (int q = 0; q < n; ++q) {
            const int interval = intervals[static_cast<std::size_t>(q)];
            if (interval == 1 || interval == reRoot) continue;
            const auto matches = matchesForMask(rotateDown(set, interval - 1));
            if (matches.empty()) continue;
            const int rootPitch = mod12(interval + root - 1);
            std::string name = names[static_cast<std::size_t>(rootPitch)];
            if (rootPitch != bass) {
                name += '/';
                name += names[static_cast<std::size_t>(bass)];
                name += ' ';
            }
            for (const std::uint16_t t : matches) addReading(t, &name);
        }
    }
    return true;
}

}  // namespace doveded
