#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "theory/spelling.h"

namespace doveded {

// A chord type (or, through ScaleDefinition, a scale type) parsed from its element texts,
// such as 1, ♭3, 5, (9) or -5.
//
// Definition value of an element: semitones above the root plus 1 (1 root, 4 minor third,
// 8 fifth, 15 ninth), negated for a minus-marked element. Relative chord value: reduced to one
// octave, 1..12 (negated for minus-marked). Relative scale value: the same, 0..11.
//
// Elements that cannot be parsed (an unclosed "(", a degree outside 1..14 or no degree at all,
// an accidental that pushes the value below the root) are skipped with a log line, so every
// stored position is a valid element.
class ChordDefinition {
  public:
    ChordDefinition() { computeVariants(); }
    ChordDefinition(const std::vector<std::string>& elements, std::string name);

    int count() const { return static_cast<int>(noteArray_.size()); }
    int optionalCount() const { return optionalCount_; }
    int requiredNotes() const { return requiredNotes_; }
    bool isScale() const { return false; }
    bool isSharp() const { return isSharp_; }
    const std::string& name() const { return name_; }
    const std::vector<int>& noteArray() const { return noteArray_; }
    // Accidental per element: -2 double flat, -1 flat, 0 none, 1 sharp, 2 double sharp.
    const std::vector<int>& noteTypeArray() const { return noteTypeArray_; }
    const std::vector<bool>& optionalArray() const { return optionalArray_; }
    // Degree labels shown to users (♭3, 9): the text without parentheses and minus signs.
    const std::vector<std::string>& rawNoteTypeArray() const { return rawNoteTypeArray_; }

    // Relative chord values (1..12, negated for minus-marked), sorted by absolute value.
    std::vector<int> rawChordToRelative() const { return rawToRelative(0); }
    // Relative scale values (0..11, negated for minus-marked), sorted by absolute value.
    std::vector<int> rawScaleToRelative() const { return rawToRelative(-1); }
    std::vector<int> rawToRelative(int offset) const;

    // The value variants used for fingering: required elements only, all elements, then all
    // but one optional element for each when there are two or more.
    const std::vector<std::vector<int>>& possibleChordValues() const {
        return possibleChordValues_;
    }

    // Sorted by absolute value, ascending; equal magnitudes keep their order.
    static std::vector<int> sortChordNotes(std::vector<int> values);
    // (d + (b + |a| - c) rem 12 + 120) mod 12, the inner remainder truncating toward zero.
    static int fixScaleValue(long long a, long long b, long long c, long long d);

    // Name of the element at `position` on the root: the root's letter plus the element's
    // degree, with the accidentals that make its pitch (C dim7: C E♭ G♭ B𝄫). Nothing when out
    // of range.
    std::optional<std::string> realNoteName(int position, const SpelledNote& root) const;
    SpelledNote spelledNote(int position, const SpelledNote& root) const;
    // The same on the root with pitch class `key`, the root written as the current key's
    // flat flag writes it (its only part in the spelling).
    std::optional<std::string> realNoteName(int position, int key, bool currentKeyIsFlat) const;
    std::optional<std::string> realNoteNameForKey(int position, int key,
                                                  bool currentKeyIsFlat) const {
        return realNoteName(position, key, currentKeyIsFlat);
    }
    // Name the note has as a member of this chord built on key + offset; "X" when no element
    // has the note's pitch class. The first matching element wins.
    std::string realNoteNameForNote(int note, int key, int offset, bool currentKeyIsFlat) const;
    // The same on a written root (the offset already in it).
    std::string realNoteNameForNote(int note, const SpelledNote& root) const;

    // Process-wide marks, one per element position 0..15: set while a definition whose name
    // contains "♯" is parsed, for each of its elements that carries a flat. Kept for the
    // definitions' own record; spelling goes by degrees and does not read them.
    static bool positionMarked(int position);
    // Clears the marks. Only tests need this; the program never clears them.
    static void resetPositionMarksForTesting();

  private:
    void processData(const std::vector<std::string>& elements);
    void computeVariants();

    int optionalCount_ = 0;
    int requiredNotes_ = 0;
    bool isSharp_ = false;
    std::vector<int> noteArray_;
    std::vector<int> noteTypeArray_;
    std::vector<bool> optionalArray_;
    std::vector<std::string> rawNoteTypeArray_;
    std::string name_;
    std::vector<std::vector<int>> possibleChordValues_;
};

}  // namespace doveded
