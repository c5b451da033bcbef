/*
 * Spells pitch classes as a letter plus an accidental: reading written note names, naming the
 * degrees of a key on the right letter, and choosing the written form of a key name. spellDegree
 * is the core. It counts the degree up from the root's letter to get the letter and takes the
 * accidental from the pitch left over, and tableSpelling takes over when more than a double
 * accidental would be needed. spellInKey tries two degree guesses per semitone, namesInKey covers
 * all twelve classes, and writtenKeyName maps names onto the fixed key lists.
 */
#include "theory/spelling.h"

#include <cstdlib>

#include "theory/notes.h"

namespace doveded {

namespace {

// Pitch class of each natural letter, indexed by letter 0..6 in the order of kLetters.
constexpr std::array<int, 7> kLetterPitch = {0, 2, 4, 5, 7, 9, 11};
constexpr std::string_view kLetters = "CDEFGAB";
constexpr std::string_view kSharp = "♯";
constexpr std::string_view kFlat = "♭";
constexpr std::string_view kDoubleSharp = "𝄪";
constexpr std::string_view kDoubleFlat = "𝄫";

// Definition value (semitones + 1) of each degree of the major scale, 1..14.
constexpr std::array<int, 15> kDegreeValues = {0,  1,  3,  5,  6,  8,  10, 12,
                                               13, 15, 17, 18, 20, 22, 24};

// The accidental that brings `natural` to `pitch`, between -6 and 5.
int accidentalBetween(int natural, int pitch) {
    // Folded into -6..5: natural B to pitch C gives 1 (B♯); natural C to pitch B gives 11, then -1
    // (C♭).
    int a = mod12(pitch - natural);
    if (a > 5) a -= 12;
    return a;
}

}  // namespace

int SpelledNote::pitchClass() const {
    // Accidentals wrap round the octave: B♯ is 11 + 1, pitch class 0.
    return mod12(kLetterPitch[static_cast<std::size_t>(mod12(letter) % 7)] + accidental);
}

std::string SpelledNote::name() const {
    std::string s(1, kLetters[static_cast<std::size_t>(((letter % 7) + 7) % 7)]);
    switch (accidental) {
        case -2: s += kDoubleFlat; break;
        case -1: s += kFlat; break;
        case 1: s += kSharp; break;
        case 2: s += kDoubleSharp; break;
        default:
            for (int i = 0; i < accidental; ++i) s += kSharp;
            for (int i = 0; i > accidental; --i) s += kFlat;
    }
    return s;
}

std::optional<SpelledNote> parseSpelledNote(std::string_view text) {
    if (text.empty()) return std::nullopt;
    char c = text[0];
    // A lower-case first letter is accepted, so "bb" reads as B♭; only later characters count as
    // ASCII accidentals.
    if (c >= 'a' && c <= 'g') c = static_cast<char>(c - 'a' + 'A');
    const auto letter = kLetters.find(c);
    if (letter == std::string_view::npos) return std::nullopt;
    SpelledNote note{static_cast<int>(letter), 0};
    std::string_view rest = text.substr(1);
    while (!rest.empty()) {
        if (rest.starts_with(kSharp)) {
            ++note.accidental;
            rest.remove_prefix(kSharp.size());
        } else if (rest.starts_with(kFlat)) {
            --note.accidental;
            rest.remove_prefix(kFlat.size());
        } else if (rest.starts_with(kDoubleSharp)) {
            note.accidental += 2;
            rest.remove_prefix(kDoubleSharp.size());
        } else if (rest.starts_with(kDoubleFlat)) {
            note.accidental -= 2;
            rest.remove_prefix(kDoubleFlat.size());
        } else if (rest[0] == '#') {
            ++note.accidental;
            rest.remove_prefix(1);
        } else if (rest[0] == 'b') {
            --note.accidental;
            rest.remove_prefix(1);
        } else {
            // Any other character, such as the space in "C Minor", rejects the whole text.
            return std::nullopt;
        }
    }
    // Signs add up first, so "C♯𝄪" parses to 3 and is then refused.
    if (note.accidental < -2 || note.accidental > 2) return std::nullopt;
    return note;
}

SpelledNote tableSpelling(int pitchClass, bool flat) {
    const int pc = mod12(pitchClass);
    for (int letter = 0; letter < 7; ++letter)
        if (kLetterPitch[static_cast<std::size_t>(letter)] == pc) return {letter, 0};
    // A black key: the letter below raised, or the letter above lowered.
    for (int letter = 0; letter < 7; ++letter) {
        const int natural = kLetterPitch[static_cast<std::size_t>(letter)];
        // Flat takes the letter above lowered, sharp the letter below raised: pitch class 1 gives
        // D♭ when flat and C♯ when sharp.
        if (flat && mod12(natural - 1) == pc) return {letter, -1};
        if (!flat && mod12(natural + 1) == pc) return {letter, 1};
    }
    return {0, 0};
}

int degreeOfValue(int value, int accidental) {
    // The accidental is taken off before the lookup: value 4 (three semitones) with accidental -1
    // gives 5, which is degree 3; a base not in the table gives 0.
    const int base = std::abs(value) - accidental;
    for (int d = 1; d < static_cast<int>(kDegreeValues.size()); ++d)
        if (kDegreeValues[static_cast<std::size_t>(d)] == base) return d;
    return 0;
}

SpelledNote spellDegree(const SpelledNote& root, int degree, int semitones) {
    const int pitch = root.pitchClass() + semitones;
    // Without a degree the table spelling is used, with flats when the root is itself flatted.
    if (degree < 1) return tableSpelling(pitch, root.accidental < 0);
    // Degrees above 7 wrap onto the letters: the ninth of D is (1 + 8) % 7 = 2, which is E.
    const int letter = (root.letter + degree - 1) % 7;
    const int accidental = accidentalBetween(kLetterPitch[static_cast<std::size_t>(letter)], pitch);
    if (accidental < -2 || accidental > 2) return tableSpelling(pitch, root.accidental < 0);
    return {letter, accidental};
}

SpelledNote spellInKey(int pitchClass, const SpelledNote& tonic) {
    // Degree for each semitone above the tonic; a second choice where the first is chromatic.
    static constexpr std::array<int, 12> kFirst = {1, 2, 2, 3, 3, 4, 4, 5, 6, 6, 7, 7};
    static constexpr std::array<int, 12> kSecond = {1, 1, 2, 2, 3, 4, 5, 5, 5, 6, 6, 7};
    const int semitones = mod12(pitchClass - tonic.pitchClass());
    const auto s = static_cast<std::size_t>(semitones);
    // Example: for tonic G♭ and one semitone up (pitch class 7), degree 2 would be A𝄫, so the
    // second choice, degree 1, gives G.
    const SpelledNote first = spellDegree(tonic, kFirst[s], semitones);
    if (first.accidental >= -1 && first.accidental <= 1) return first;
    const SpelledNote second = spellDegree(tonic, kSecond[s], semitones);
    if (second.accidental >= -1 && second.accidental <= 1) return second;
    return first;
}

std::array<std::string, 12> namesInKey(const SpelledNote& tonic) {
    std::array<std::string, 12> names;
    for (int pc = 0; pc < 12; ++pc) names[static_cast<std::size_t>(pc)] = spellInKey(pc, tonic).name();
    return names;
}

const std::vector<std::string>& writtenKeyNames(bool minor) {
    static const std::vector<std::string> major = {"C",  "C♯", "D♭", "D",  "E♭", "E", "F", "F♯",
                                                   "G♭", "G",  "A♭", "A",  "B♭", "B", "C♭"};
    static const std::vector<std::string> minorKeys = {"C",  "C♯", "D", "D♯", "E♭", "E", "F", "F♯",
                                                       "G",  "G♯", "A♭", "A", "A♯", "B♭", "B"};
    return minor ? minorKeys : major;
}

std::string writtenKeyName(std::string_view keyName, bool minor) {
    const auto note = parseSpelledNote(keyName);
    // A name that does not parse, such as "H", comes back unchanged.
    if (!note) return std::string(keyName);
    std::string name = note->name();
    for (const auto& written : writtenKeyNames(minor))
        if (written == name) return name;
    // Not written in this mode: the enharmonic name that is, flats first in major.
    const int pc = note->pitchClass();
    // Examples: minor "D♭" is not listed and becomes "C♯"; major "A♯" becomes "B♭".
    const SpelledNote flat = tableSpelling(pc, true), sharp = tableSpelling(pc, false);
    for (const auto& candidate : minor ? std::array{sharp, flat} : std::array{flat, sharp}) {
        for (const auto& written : writtenKeyNames(minor))
            if (written == candidate.name()) return written;
    }
    return name;
}

}  // namespace doveded
