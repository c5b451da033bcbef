#include "theory/notes.h"

#include <cstdint>

#include "theory/spelling.h"

namespace doveded {

int mod12(long long value) {
    const long long r = value % 12;
    return static_cast<int>(r < 0 ? r + 12 : r);
}

int pitchClass(int note) {
    return mod12(note);
}

const std::array<std::string_view, 12>& sharpNoteArray() {
    static constexpr std::array<std::string_view, 12> names = {"C",  "C♯", "D",  "D♯", "E",  "F",
                                                               "F♯", "G",  "G♯", "A",  "A♯", "B"};
    return names;
}

const std::array<std::string_view, 12>& flatNoteArray() {
    static constexpr std::array<std::string_view, 12> names = {"C",  "D♭", "D",  "E♭", "E",  "F",
                                                               "G♭", "G",  "A♭", "A",  "B♭", "B"};
    return names;
}

const std::array<std::string_view, 12>& combinedNoteArray() {
    static constexpr std::array<std::string_view, 12> names = {
        "C", "C♯/D♭", "D", "D♯/E♭", "E", "F", "F♯/G♭", "G", "G♯/A♭", "A", "A♯/B♭", "B"};
    return names;
}

const std::array<std::string_view, 12>& scaleReferenceNoteArray() {
    static constexpr std::array<std::string_view, 12> names = {
        "A", "A♯/B♭", "B", "C", "C♯/D♭", "D", "D♯/E♭", "E", "F", "F♯/G♭", "G", "G♯/A♭"};
    return names;
}

bool checkKeyIsFlat(std::string_view keyName, bool isCurrentlyMinor) {
    if (keyName.find("♭") != std::string_view::npos) return true;
    if (keyName == "C" || keyName == "F") return true;
    if (isCurrentlyMinor && (keyName == "A" || keyName == "D" || keyName == "G")) return true;
    return false;
}

std::string realNoteForKey(int note, bool keyIsFlat, const std::vector<std::string>& noteNames,
                           const std::vector<std::string>& noteNamesAlternate) {
    // Note numbers are 16-bit values; shifting by ten octaves makes everything down to -120
    // reduce like a positive number, and lower notes have no name.
    const auto shifted = static_cast<std::int16_t>(note + 120);
    const int pc = shifted % 12;
    if (pc < 0) return "";
    const auto& list = ((pc != 6) == keyIsFlat) ? noteNames : noteNamesAlternate;
    if (static_cast<std::size_t>(pc) >= list.size()) return "";
    return list[static_cast<std::size_t>(pc)];
}

std::size_t utf8Length(std::string_view text) {
    std::size_t n = 0;
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

std::optional<int> noteNumberForString(std::string_view text,
                                       const std::vector<std::string>& noteNamesBoth,
                                       const std::vector<std::string>& noteNamesAlternate) {
    if (utf8Length(text) > 2) {
        const auto space = text.find(' ');
        if (space != std::string_view::npos) text = text.substr(0, space);
    }
    for (const auto* list : {&noteNamesBoth, &noteNamesAlternate}) {
        for (std::size_t i = 0; i < list->size(); ++i)
            if ((*list)[i] == text) return static_cast<int>(i % 12);
    }
    // Written names the lists do not hold (C♭, E♯, F𝄪): letter and accidental signs. A "b" or
    // "#" typed for a sign is not read here, nor anything while the lists are missing.
    if (!noteNamesBoth.empty() && text.find_first_of("#b", 1) == std::string_view::npos)
        if (const auto spelled = parseSpelledNote(text)) return spelled->pitchClass();
    return std::nullopt;
}

namespace {
// Builds a new text rather than replacing in place: simpler, and it keeps GCC 12's -O3
// overlap warning about std::string::replace quiet.
std::string replaceAll(std::string_view s, std::string_view from, std::string_view to) {
    std::string out;
    out.reserve(s.size());
    std::size_t pos = 0;
    for (std::size_t hit; (hit = s.find(from, pos)) != std::string_view::npos;
         pos = hit + from.size()) {
        out.append(s.substr(pos, hit - pos));
        out.append(to);
    }
    out.append(s.substr(pos));
    return out;
}
}  // namespace

std::string sanitizedChordName(std::string_view text) {
    return replaceAll(replaceAll(text, " Minor", "m"), " Major", "");
}

std::string asciiLower(std::string_view text) {
    std::string s(text);
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

std::string asciiUpper(std::string_view text) {
    std::string s(text);
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

}  // namespace doveded
