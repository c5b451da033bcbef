/*
 * Checks and spells chord and scale types the user defines. splitDegrees turns typed text into
 * element texts, and readElement parses one element into its optional flag, its accidental and its
 * degree. userTypeProblem checks a whole definition against the built-in names and the degree
 * rules, and returns the first problem in words for the user. spellUserType repeats the element
 * parsing and range checks before it hands the elements to ChordDefinition to name the notes on a
 * root. Both use kDegreeSemitones to turn a degree and an accidental into semitones above the
 * root.
 */
#include "theory/user_types.h"

#include <array>
#include <cctype>

#include "theory/chord_definition.h"
#include "theory/notes.h"
#include "theory/theory_resources.h"

namespace doveded {

namespace {

constexpr std::string_view kFlat = "♭";
constexpr std::string_view kSharp = "♯";
// Counted in UTF-8 characters through utf8Length, not in bytes.
constexpr std::size_t kLongestName = 40;
// Indexed by degree 1 to 14; entry 0 only fills the unused index. Degrees 8 to 14 repeat 1 to 7 an
// octave (12) higher, so 9 is 14 and 13 is 21. For example, ♭3 is 4 − 1 = 3 semitones.
constexpr std::array<int, 15> kDegreeSemitones = {0,  0,  2,  4,  5,  7,  9, 11,
                                                  12, 14, 16, 17, 19, 21, 23};

// The cast to unsigned char keeps isspace defined for the bytes of multibyte characters such as ♭.
std::string trimmed(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return std::string(s);
}

// One element as the grammar reads it: optional in parentheses, up to two flats or sharps,
// then the degree.
struct Element {
    bool optional = false;
    // Sharps minus flats, from −2 to 2.
    int accidental = 0;
    int degree = 0;
    int semitones = 0;
};

// The parentheses go outside the accidentals, so "(♭9)" parses and "♭(9)" does not.
std::optional<Element> readElement(std::string_view t) {
    Element e;
    if (!t.empty() && t.front() == '(') {
        // A lone "(" or a missing ")" is refused here; "()" passes this test but leaves an empty
        // body, which the size check below refuses.
        if (t.size() < 2 || t.back() != ')') return std::nullopt;
        e.optional = true;
        t = t.substr(1, t.size() - 2);
    }
    // Flats are read before sharps, so "♯♭3" keeps "♭3" after the sharp, and at four bytes that
    // fails the size check.
    int flats = 0, sharps = 0;
    while (t.starts_with(kFlat)) ++flats, t.remove_prefix(kFlat.size());
    while (t.starts_with(kSharp)) ++sharps, t.remove_prefix(kSharp.size());
    if ((flats && sharps) || flats > 2 || sharps > 2) return std::nullopt;
    // At most two digits, so stoi cannot overflow. "0" and "15" pass here; callers check the range
    // 1 to 14.
    if (t.empty() || t.size() > 2) return std::nullopt;
    for (char c : t)
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    e.degree = std::stoi(std::string(t));
    e.accidental = sharps - flats;
    return e;
}

}  // namespace

// Runs of separators make no empty elements because flush skips an empty current: "1 b3,,5" gives
// "1", "♭3", "5". Every 'b' becomes ♭, wherever it stands.
std::vector<std::string> splitDegrees(std::string_view text) {
    std::vector<std::string> out;
    std::string current;
    auto flush = [&] {
        if (!current.empty()) out.push_back(std::move(current));
        // After the move, clear() leaves current in a known empty state.
        current.clear();
    };
    for (char c : text) {
        if (std::isspace(static_cast<unsigned char>(c)) || c == ',') {
            flush();
        } else if (c == 'b') {
            current += kFlat;
        } else if (c == '#') {
            current += kSharp;
        } else {
            current += c;
        }
    }
    flush();
    return out;
}

std::optional<std::string> userTypeProblem(const UserTypeDefinition& definition,
                                           const TheoryResources& builtIns) {
    const std::string kind = definition.scale ? "scale" : "chord";
    // An all-space name trims to empty and is reported as missing, not as a spacing problem.
    const std::string name = trimmed(definition.name);
    if (name.empty()) return "Give the " + kind + " type a name.";
    if (utf8Length(name) > kLongestName)
        return "The name is too long: at most " + std::to_string(kLongestName) + " characters.";
    if (name != definition.name) return "The name may not begin or end with a space.";
    if (definition.scale) {
        if (builtIns.isBuiltInScaleType(name))
            return "\"" + name + "\" is a built-in scale; choose another name.";
    } else if (auto resolved = builtIns.resolveBuiltInChordTypeName(name)) {
        if (*resolved == name)
            return "\"" + name + "\" is a built-in chord type; choose another name.";
        return "\"" + name + "\" already stands for the chord type " + *resolved +
               "; choose another name.";
    }

    if (definition.elements.empty()) return "Type the degrees, for example 1 ♭3 5.";
    // One slot per pitch class holds the element text that took it, so a duplicate can be reported
    // by both texts.
    std::array<std::string, 12> byPitch;
    // Starts below the root's 0 so that the first scale degree passes the ascending check.
    int previous = -1;
    for (std::size_t i = 0; i < definition.elements.size(); ++i) {
        const std::string& t = definition.elements[i];
        const auto e = readElement(t);
        if (!e)
            return "\"" + t +
                   "\" is not a degree: write a number, with ♭ or ♯ (b or #) before it, in "
                   "parentheses when it may be left out.";
        if (e->degree < 1 || e->degree > 14)
            return "\"" + t + "\" is out of range: degrees run from 1 to 14.";
        // The range check above keeps the index in bounds. Flats can make the sum negative: ♭♭1 is
        // −2.
        const int semitones = kDegreeSemitones[static_cast<std::size_t>(e->degree)] + e->accidental;
        if (semitones < 0) return "\"" + t + "\" lies below the root.";
        // This compares the raw text, so "(1)" and "♯1" are refused as the first degree.
        if (i == 0 && (t != "1")) return "The first degree must be the root, 1.";
        if (definition.scale) {
            if (e->optional) return "A scale has no optional degrees: \"" + t + "\".";
            // Both tests are needed: ♯♯7 is degree 7 but 11 + 2 = 13 semitones.
            if (e->degree > 7 || semitones >= 12)
                return "\"" + t + "\" lies beyond the octave: a scale's degrees run from 1 to 7.";
            if (semitones <= previous) return "List a scale's degrees from low to high.";
            previous = semitones;
        }
        // Pitch classes collide across the octave: in a chord, 2 (2) and 9 (14 % 12 = 2) are the
        // same note.
        auto& same = byPitch[static_cast<std::size_t>(semitones % 12)];
        if (!same.empty()) return "\"" + same + "\" and \"" + t + "\" are the same note.";
        same = t;
    }
    // The count is checked last, so a short list that holds a bad element reports that element.
    const std::size_t fewest = definition.scale ? 3 : 2;
    if (definition.elements.size() < fewest)
        return "A " + kind + " needs at least " + (definition.scale ? "three" : "two") +
               " degrees.";
    return std::nullopt;
}

std::vector<std::string> spellUserType(const UserTypeDefinition& definition,
                                       const SpelledNote& root) {
    std::vector<std::string> names;
    // Checked first, so that a half-typed degree is not parsed (and logged) as a definition.
    for (const auto& t : definition.elements) {
        const auto e = readElement(t);
        // These are the same parse and range checks as in userTypeProblem. The root, duplicate and
        // scale rules are not repeated here.
        if (!e || e->degree < 1 || e->degree > 14 ||
            kDegreeSemitones[static_cast<std::size_t>(e->degree)] + e->accidental < 0)
            return names;
    }
    const ChordDefinition parsed(definition.elements, definition.name);
    // If ChordDefinition does not keep one note per element, the result would not line up with the
    // elements, so nothing is returned.
    if (parsed.count() != static_cast<int>(definition.elements.size())) return names;
    for (int i = 0; i < parsed.count(); ++i) names.push_back(*parsed.realNoteName(i, root));
    return names;
}

}  // namespace doveded
