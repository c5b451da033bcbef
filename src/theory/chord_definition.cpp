/*
 * Parses the element texts of a chord or scale definition, such as "3", "♭7" or "(9)", into signed
 * note values, each one the number of semitones above the root plus one, and spells those notes by
 * name for a given root. The constructor runs processData, which fills four parallel arrays
 * (values, accidentals, optional flags, labels) with one entry per accepted element. It then runs
 * computeVariants, which derives the note sets with optional elements left out. Malformed elements
 * are logged and skipped, so positions count only accepted elements. A process-wide table of
 * sixteen atomic flags records positions where a flat element sat in a definition whose name holds
 * a sharp.
 */
#include "theory/chord_definition.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>

#include "platform/log.h"
#include "theory/notes.h"

namespace doveded {

namespace {

// The flat and sharp signs take several bytes each in UTF-8, so they are found and removed as
// substrings, never as single chars.
constexpr std::string_view kFlat = "♭";
constexpr std::string_view kSharp = "♯";
// Only the first 16 positions of a definition can be marked; the setter and the reader both ignore
// later ones.
constexpr int kMarkedPositions = 16;

// Definition value of each degree of the major scale, 1..14 (two octaves).
constexpr std::array<int, 15> kDegreeValues = {0,  1,  3,  5,  6,  8,  10, 12,
                                               13, 15, 17, 18, 20, 22, 24};

// A function-local static shared by every ChordDefinition; its elements are atomic, so concurrent
// reads and writes are defined. Only resetPositionMarksForTesting clears it.
std::array<std::atomic<bool>, kMarkedPositions>& positionMarks() {
    static std::array<std::atomic<bool>, kMarkedPositions> marks{};
    return marks;
}

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// Removes every occurrence of `part` and returns how many there were.
int removeAll(std::string& s, std::string_view part) {
    int removed = 0;
    std::size_t pos = 0;
    // The search resumes at the erase point, because the text after it has shifted left.
    while ((pos = s.find(part, pos)) != std::string::npos) {
        s.erase(pos, part.size());
        ++removed;
    }
    return removed;
}

// The leading signed decimal integer after leading blanks; 0 when there is none. Values beyond
// the degree table are capped so that long digit runs cannot overflow.
int leadingInteger(std::string_view s) {
    // For example, "-7" gives -7, " 9" gives 9, and "x9" gives 0 because scanning stops at the
    // first character that is not a digit.
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) {
        negative = s[i] == '-';
        ++i;
    }
    int n = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        n = std::min(n * 10 + (s[i] - '0'), 1000);
        ++i;
    }
    return negative ? -n : n;
}

// Folds a value into one octave and keeps its sign: 13 (the octave) becomes 1, 15 (the ninth)
// becomes 3, and -13 becomes -1.
int relativeChordValue(int v) {
    const int c = (std::abs(v) - 1) % 12;
    return v >= 0 ? c + 1 : -c - 1;
}

}  // namespace

ChordDefinition::ChordDefinition(const std::vector<std::string>& elements, std::string name)
    : isSharp_(contains(name, kSharp)), name_(std::move(name)) {
    // processData must run first, because computeVariants reads the arrays it fills.
    processData(elements);
    computeVariants();
}

void ChordDefinition::processData(const std::vector<std::string>& elements) {
    for (const std::string& t : elements) {
        auto skip = [&](std::string_view why) {
            logWarning("Definition \"" + name_ + "\": element \"" + t + "\" skipped (" +
                       std::string(why) + ")");
        };

        // 1. A parenthesised part makes the element optional.
        std::string s;
        bool optional = false;
        // Only the text inside the first pair of parentheses is parsed, so "(9)" yields an
        // optional 9.
        if (const auto open = t.find('('); open != std::string::npos) {
            const auto close = t.find(')', open + 1);
            if (close == std::string::npos) {
                skip("unclosed \"(\"");
                continue;
            }
            s = t.substr(open + 1, close - open - 1);
            optional = true;
        } else {
            s = t;
        }

        // 2. The label keeps the accidentals but not the minus sign.
        std::string label = s;
        // The label is taken before the accidental signs are stripped, so "♭7" keeps its flat in
        // the label while "-5" is labelled "5".
        removeAll(label, "-");

        // 3. The accidental is read from the whole text, flats first.
        int accidental = 0;
        bool flat = false;
        // The signs are searched for in the whole element but removed only from the parsed part.
        // When a flat is present, sharps are not looked at. Two signs give a double accidental.
        if (contains(t, kFlat)) {
            accidental = removeAll(s, kFlat) == 2 ? -2 : -1;
            flat = true;
        } else if (contains(t, kSharp)) {
            accidental = removeAll(s, kSharp) == 2 ? 2 : 1;
        }

        // 4-5. Degree and value; a minus sign marks the element.
        const int degree = leadingInteger(s);
        const int magnitude = std::abs(degree);
        if (magnitude < 1 || magnitude > 14) {
            skip("degree must be 1 to 14");
            continue;
        }
        // For example, "♭3" gives 5 - 1 = 4, and "-♯11" gives 18 + 1 = 19, stored as -19. "♭1"
        // gives 0 and is skipped below.
        const int base = kDegreeValues[static_cast<std::size_t>(magnitude)] + accidental;
        if (base < 1) {
            skip("lies below the root");
            continue;
        }

        // Taken before the push, so it is this element's index among the accepted elements.
        const int position = count();
        noteArray_.push_back(degree > 0 ? base : -base);
        noteTypeArray_.push_back(accidental);
        optionalArray_.push_back(optional);
        rawNoteTypeArray_.push_back(std::move(label));
        if (optional)
            ++optionalCount_;
        else
            ++requiredNotes_;
        // Marks set here stay set across all later definitions in the process-wide table.
        if (flat && isSharp_ && position < kMarkedPositions)
            positionMarks()[static_cast<std::size_t>(position)] = true;
    }
}

void ChordDefinition::computeVariants() {
    std::vector<int> optionalPositions;
    for (int i = 0; i < count(); ++i)
        if (optionalArray_[static_cast<std::size_t>(i)]) optionalPositions.push_back(i);

    // The variants come in this order: every optional element left out; then the full chord, if
    // there is any optional element; then each optional element left out alone, if there are two
    // or more. Optionals at positions 2 and 4 give four sets, and a definition with none gives
    // just the full chord.
    std::vector<std::vector<int>> exclusions{optionalPositions};
    if (!optionalPositions.empty()) exclusions.emplace_back();
    if (optionalPositions.size() >= 2)
        for (int p : optionalPositions) exclusions.push_back({p});

    for (const auto& excluded : exclusions) {
        std::vector<int> values;
        for (int i = 0; i < count(); ++i)
            if (std::find(excluded.begin(), excluded.end(), i) == excluded.end())
                values.push_back(relativeChordValue(noteArray_[static_cast<std::size_t>(i)]));
        possibleChordValues_.push_back(sortChordNotes(std::move(values)));
    }
}

std::vector<int> ChordDefinition::rawToRelative(int offset) const {
    std::vector<int> out;
    out.reserve(noteArray_.size());
    for (int v : noteArray_) {
        // The offset is added after folding and is not folded again: offset 3 with value 5 gives
        // 8, and offset 10 with value 8 gives 18.
        const int c = offset + (std::abs(v) - 1) % 12;
        out.push_back(v >= 0 ? c + 1 : -c - 1);
    }
    return sortChordNotes(std::move(out));
}

std::vector<int> ChordDefinition::sortChordNotes(std::vector<int> values) {
    // The sort is stable, so values of equal size, such as 5 and -5, keep their input order.
    std::stable_sort(values.begin(), values.end(),
                     [](int a, int b) { return std::abs(a) < std::abs(b); });
    return values;
}

int ChordDefinition::fixScaleValue(long long a, long long b, long long c, long long d) {
    // Adding 120 before the last modulo turns a negative remainder from % into 0..11. For example,
    // a=5, b=-10, c=0, d=0 gives -5, then 115 % 12 = 7.
    return static_cast<int>((d + (b + std::llabs(a) - c) % 12 + 120) % 12);
}

SpelledNote ChordDefinition::spelledNote(int position, const SpelledNote& root) const {
    const auto i = static_cast<std::size_t>(position);
    const int v = noteArray_[i];
    // Passes the semitone distance above the root (the absolute value minus one), along with the
    // degree taken from the value and its accidental.
    return spellDegree(root, degreeOfValue(v, noteTypeArray_[i]), std::abs(v) - 1);
}

std::optional<std::string> ChordDefinition::realNoteName(int position,
                                                         const SpelledNote& root) const {
    // Out-of-range positions give nothing rather than indexing past the arrays.
    if (position < 0 || position >= count()) return std::nullopt;
    return spelledNote(position, root).name();
}

std::optional<std::string> ChordDefinition::realNoteName(int position, int key,
                                                         bool currentKeyIsFlat) const {
    return realNoteName(position, tableSpelling(key, currentKeyIsFlat));
}

std::string ChordDefinition::realNoteNameForNote(int note, const SpelledNote& root) const {
    // The first position whose pitch class matches wins, and "X" is returned when none does. For
    // example, with root pitch class 0 and note 16, the target is 4, which a value of 5 matches.
    const int target = mod12(note);
    for (int i = 0; i < count(); ++i) {
        if (mod12(static_cast<long long>(root.pitchClass()) +
                  std::abs(noteArray_[static_cast<std::size_t>(i)]) - 1) == target)
            return *realNoteName(i, root);
    }
    return "X";
}

std::string ChordDefinition::realNoteNameForNote(int note, int key, int offset,
                                                 bool currentKeyIsFlat) const {
    // Both sides carry the same +1, so the test compares (note - offset) mod 12 with (key + value
    // - 1) mod 12. Key 0, offset 0, note 4 and value 5 both give 5, and the root is spelled from
    // (key + offset) mod 12.
    const int target = fixScaleValue(note, -static_cast<long long>(offset), 0, 1);
    for (int i = 0; i < count(); ++i) {
        if (fixScaleValue(noteArray_[static_cast<std::size_t>(i)], key, 1, 1) == target)
            return *realNoteName(i, fixScaleValue(key, offset, 0, 0), currentKeyIsFlat);
    }
    return "X";
}

bool ChordDefinition::positionMarked(int position) {
    // Positions outside 0..15 are never marked.
    if (position < 0 || position >= kMarkedPositions) return false;
    return positionMarks()[static_cast<std::size_t>(position)];
}

void ChordDefinition::resetPositionMarksForTesting() {
    for (auto& mark : positionMarks()) mark = false;
}

}  // namespace doveded
