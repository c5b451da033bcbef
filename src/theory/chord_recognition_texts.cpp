/*
 * Turns recogniser records into the texts the fretboard and keyboard chord detectors show, and
 * reads a chord name back into a note and a chord type. buildDetection joins every reading into
 * the display text and takes the first eligible one as the detected chord. The detector functions
 * add the note text and the key-state text on top of that, and detectKeyboardChord marks a root
 * before recognising.
 */
#include "theory/chord_recognition_texts.h"

#include <climits>

#include "theory/key_state.h"
#include "theory/key_theory.h"
#include "theory/notes.h"
#include "theory/theory_resources.h"

namespace doveded {

namespace {

// Offset that marks a value as the root; the recogniser treats values at or above it as
// root-marked.
constexpr int kMarker = 10000;

std::string_view trimmed(std::string_view s, std::string_view spaces = " \t\r\n") {
    const auto first = s.find_first_not_of(spaces);
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(spaces);
    return s.substr(first, last - first + 1);
}

// Byte length of the UTF-8 character starting at s[i].
std::size_t characterLength(std::string_view s, std::size_t i) {
    // Judged by the lead byte alone, so a continuation byte counts as one; clamped so a sequence
    // cut off at the end of s cannot reach past it.
    const auto lead = static_cast<unsigned char>(s[i]);
    std::size_t n = 1;
    if (lead >= 0xF0)
        n = 4;
    else if (lead >= 0xE0)
        n = 3;
    else if (lead >= 0xC0)
        n = 2;
    return std::min(n, s.size() - i);
}

// Walks the records as both detectors do. `slashRecordsMayDetect`: the fretboard takes the
// first record's root even from a slash chord; the keyboard only takes a plain one.
ChordDetection buildDetection(const std::optional<std::vector<ChordRecord>>& records,
                              bool slashRecordsMayDetect) {
    ChordDetection d;
    const int found = records && !records->empty() ? records->front().numbersFound : 0;
    bool detected = false;
    if (records) {
        for (const auto& record : *records) {
            if (record.key.empty()) continue;
            // For key "C", modifier "Minor" and an empty type this gives " Minor "; the detected
            // type trims it to "Minor", while the text keeps it as "C Minor ".
            const std::string readings = " " + record.modifier + " " + record.type;
            if (!detected) {
                const auto slash = record.key.find('/');
                if (slash == std::string::npos || slashRecordsMayDetect) {
                    d.detectedKey = record.key.substr(0, slash);
                    d.detectedType = std::string(trimmed(readings));
                    detected = true;
                }
            }
            const std::string text = record.key + readings;
            // The first reading starts the text; each later one follows ",  " and gets a trailing
            // space.
            if (d.text.empty()) {
                d.text = text;
            } else {
                d.text += ",  " + text + " ";
            }
        }
    }
    // No record with a key, or no recognition at all, leaves the text empty, so the note count is
    // shown instead.
    if (d.text.empty()) d.text = chordDetectorFallbackText(found);
    return d;
}

}  // namespace

std::string chordDetectorFallbackText(int numbersFound) {
    return "Not a Valid Chord Structure - " + std::to_string(numbersFound) + " notes";
}

ChordDetection detectChord(const std::optional<std::vector<ChordRecord>>& records,
                           std::span<const int> selectedNotes, bool chordDetectorOn,
                           const KeyTheory& keyTheory) {
    ChordDetection d = buildDetection(records, true);
    const bool found = !d.detectedKey.empty() || !d.detectedType.empty();
    // With the detector off and a chord found, the note text lists the chord's tones; otherwise,
    // or when that comes back empty, it lists the selected notes.
    if (!chordDetectorOn && found)
        d.noteText = keyTheory.chordDetailString(d.detectedKey, d.detectedType);
    if (d.noteText.empty()) d.noteText = keyTheory.selectedNoteText(selectedNotes);
    return d;
}

ChordDetection updateChordDetectorText(const std::optional<std::vector<ChordRecord>>& records,
                                       std::span<const int> selectedNotes, bool chordDetectorOn,
                                       const KeyTheory& keyTheory) {
    ChordDetection d = detectChord(records, selectedNotes, chordDetectorOn, keyTheory);
    // Only the text is replaced; the detected key, type and note text stay as detectChord set
    // them.
    if (!chordDetectorOn) {
        const auto& state = keyTheory.keyState();
        d.text = state.currentKey() + " " + state.chordType();
    }
    return d;
}

ChordDetection chordDetectionForArrayOfChords(
    const std::optional<std::vector<ChordRecord>>& records) {
    return buildDetection(records, false);
}

std::string chordNameForArrayOfChords(const std::optional<std::vector<ChordRecord>>& records) {
    return buildDetection(records, false).text;
}

std::string chordNameForNotes(std::span<const int> notes, const ChordRecogniser& recogniser,
                              const RecognitionKey& key) {
    return chordNameForArrayOfChords(recogniser.chordRecogniser(notes, key));
}

std::string detectKeyboardChord(std::span<const int> keys, const ChordRecogniser& recogniser,
                                const RecognitionKey& key) {
    std::vector<int> classes;
    classes.reserve(keys.size());
    // 999 is above every pitch class, so the first key always sets it; the strict comparison keeps
    // the first key of the lowest class: keys 64, 60, 72 give classes 4, 0, 0 and root index 1.
    int lowest = 999;
    std::size_t rootIndex = 0;
    for (const int k : keys) {
        const int pc = mod12(k);
        if (pc < lowest) {
            lowest = pc;
            rootIndex = classes.size();
        }
        classes.push_back(pc);
    }
    // In that example the class 0 at index 1 becomes 10000, which the recogniser takes as its
    // reference note.
    if (!classes.empty()) classes[rootIndex] += kMarker;
    return chordNameForArrayOfChords(recogniser.chordRecogniser(classes, key));
}

std::optional<NoteAndChordType> determineNoteAndchordType(std::optional<std::string_view> name,
                                                          const TheoryResources& resources) {
    if (!name || *name == "_") return std::nullopt;

    std::string_view root = *name;
    std::optional<std::string> type;
    // Splits at the first space: "C♯m 7" gives root "C♯m" and rest "7".
    if (const auto space = name->find(' '); space != std::string_view::npos) {
        root = name->substr(0, space);
        const std::string_view rest = trimmed(name->substr(space + 1), " ");
        // Chord texts end in a space ("G ", "Em "); nothing after it means no type, not an
        // empty one.
        if (!rest.empty()) {
            if (rest == "m")
                type = "Minor";
            else if (rest == "o")
                type = "Diminished";
            else if (rest == "+")
                type = "Augmented";
            else
                type = std::string(rest);
        }
    }

    std::string_view note = root;
    // With two or more characters, the note is the first one plus one following ♯ or ♭, and a tail
    // of exactly m, o or + becomes the quality in front of any type: "C♯m 7" gives note "C♯" and
    // type "Minor 7".
    if (utf8Length(root) >= 2) {
        const std::size_t first = characterLength(root, 0);
        std::size_t length = first;
        const std::string_view second = root.substr(first, characterLength(root, first));
        if (second == "♯" || second == "♭") length += second.size();
        note = root.substr(0, length);
        const std::string_view tail = root.substr(length);
        std::optional<std::string_view> quality;
        if (tail == "m")
            quality = "Minor";
        else if (tail == "o")
            quality = "Diminished";
        else if (tail == "+")
            quality = "Augmented";
        if (quality) type = type ? std::string(*quality) + " " + *type : std::string(*quality);
    }
    if (!type) type = "Major";

    // Rejects types the resources do not define, such as an unknown word after the space.
    if (!resources.getChordTypeDefArray(*type)) return std::nullopt;
    return NoteAndChordType{std::string(note), std::move(*type)};
}

}  // namespace doveded
