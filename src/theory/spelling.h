#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace doveded {

// A note as it is written: a letter and its accidentals. Where a note belongs to a key, a
// scale or a chord its letter follows from its degree (the root's letter plus the degree's
// number), so that a seven-note scale names each letter once and a chord's third is a third.
struct SpelledNote {
    int letter = 0;      // 0..6 for C D E F G A B
    int accidental = 0;  // -2 double flat .. 2 double sharp

    int pitchClass() const;
    // "C", "F♯", "B♭", "F𝄪", "B𝄫".
    std::string name() const;
    bool operator==(const SpelledNote&) const = default;
};

// A letter A-G followed by accidentals (♯ ♭ 𝄪 𝄫, or # and b as typed), at most two steps
// either way. Nothing for anything else.
std::optional<SpelledNote> parseSpelledNote(std::string_view text);

// The sharp-table or flat-table spelling of a pitch class.
SpelledNote tableSpelling(int pitchClass, bool flat);

// The degree number (1..14) of a definition value written with the given accidental (♭3 is
// value 4 with accidental -1: degree 3); 0 when the value is no degree with that accidental.
int degreeOfValue(int value, int accidental);

// The note `semitones` above the root, written on the letter of the degree (1 = the root's
// letter, 3 = two letters up, 9 = one letter up). When that letter would need more than two
// accidentals the table spelling is taken instead (flat when the root is flat).
SpelledNote spellDegree(const SpelledNote& root, int degree, int semitones);

// A pitch class named in a key with the given tonic: 1, 2, 3, 4, 5, 6 and 7 of the major
// scale, and ♭2 ♭3 ♯4 ♭6 ♭7 for the others (♭3 ♭6 ♭7 are the natural minor's degrees; 3, 6
// and 7 its raised ones), or ♯1 ♯2 ♭5 ♯5 ♯6 where the first choice needs a double accidental.
SpelledNote spellInKey(int pitchClass, const SpelledNote& tonic);
// The twelve pitch classes named in that key.
std::array<std::string, 12> namesInKey(const SpelledNote& tonic);

// The keys players write in, in pitch order: the major keys C♭..C♯ (D♯, G♯ and A♯ major are
// written E♭, A♭ and B♭), or the minor keys A♭..A♯ (D♭, G♭ and C♭ minor are written C♯, F♯
// and B).
const std::vector<std::string>& writtenKeyNames(bool minor);
// The written name of a key, for key names kept from before: D♯/G♯/A♯ major become
// E♭/A♭/B♭, D♭/G♭/C♭ minor become C♯/F♯/B, E♯ F♭ B♯ and double accidentals their plain
// names. A name that is no note comes back unchanged.
std::string writtenKeyName(std::string_view keyName, bool minor);

}  // namespace doveded
