/*
 * Builds the scale reference table's text from a snapshot of inputs. fromCurrentKey reads the
 * current key, scale type, scale intervals, note spellings and interval labels into Inputs.
 * sections then lays out both sections from that snapshot alone, twelve columns per row, one for
 * each semitone above the root. The current-scale section fills only the columns the scale
 * contains and greys the rest; the generic section gives interval numbers, names, major-scale
 * degrees and the chromatic scale from each of twelve roots.
 */
#include "choosers/scale_reference_model.h"

#include <algorithm>
#include <cstdlib>

#include "theory/key_state.h"
#include "theory/notes.h"
#include "theory/spelling.h"
#include "theory/theory_resources.h"

namespace doveded {

namespace {

// Column of a relative scale value (minus-marked values are negated).
int columnOf(int value) {
    // Absolute value, then mod 12: −3 and 15 both give column 3.
    return std::abs(value) % 12;
}

// Position of the semitone in the scale, or -1.
int positionIn(const std::vector<int>& scale, int semitone) {
    // The first matching entry wins; its index in the scale list is the position.
    for (std::size_t p = 0; p < scale.size(); ++p)
        if (columnOf(scale[p]) == semitone) return static_cast<int>(p);
    return -1;
}

// An index past the end, or a negative one (which becomes a huge size_t), gives empty text.
std::string entry(const std::vector<std::string>& list, int index) {
    return static_cast<std::size_t>(index) < list.size() ? list[static_cast<std::size_t>(index)]
                                                         : std::string();
}

}  // namespace

ScaleReferenceModel::ScaleReferenceModel(Inputs inputs) : in_(std::move(inputs)) {}

ScaleReferenceModel ScaleReferenceModel::fromCurrentKey(const TheoryResources& resources,
                                                        const KeyState& keyState) {
    Inputs in;
    in.currentKey = keyState.currentKey();
    in.scaleType = keyState.scaleType();
    // A key name the resources cannot read falls back to pitch class 0.
    in.keyPitchClass = resources.noteNumberForString(in.currentKey).value_or(0);
    in.keyIsFlat = keyState.checkKeyIsFlat(in.currentKey);
    const auto& scales = resources.scaleIntervalsBasic();
    // An unknown scale type leaves the array empty, so every column of the current-scale section
    // is greyed.
    if (const auto* s = scales.find(in.scaleType)) in.currentScaleArray = *s;
    if (const auto* s = scales.find("Major")) in.majorScale = *s;
    // Named as the scale writes them: the key's letter plus each degree's number.
    const auto written = parseSpelledNote(in.currentKey);
    // The written key is used only if it sounds at the key's pitch class; otherwise the table
    // spelling for the flat or sharp state is used.
    const SpelledNote tonic = written && written->pitchClass() == in.keyPitchClass
                                  ? *written
                                  : tableSpelling(in.keyPitchClass, keyState.currentKeyIsFlat());
    // Every pitch class first gets a spelling relative to the key; the scale definition's own
    // spellings then overwrite the pitch classes the scale contains.
    for (int pc = 0; pc < 12; ++pc)
        in.pitchNames[static_cast<std::size_t>(pc)] = spellInKey(pc, tonic).name();
    if (const auto definition = resources.getScaleDefinition(in.scaleType)) {
        for (int i = 0; i < definition->count(); ++i) {
            const SpelledNote note = definition->spelledNote(i, tonic);
            in.pitchNames[static_cast<std::size_t>(note.pitchClass())] = note.name();
        }
    }
    in.intervalNames = resources.intervalNames();
    in.intervalNamesFlat = resources.intervalNamesFlat();
    in.intervalNamesSharp = resources.intervalNamesSharp();
    return ScaleReferenceModel(std::move(in));
}

const std::array<std::string_view, 12>& ScaleReferenceModel::noteNames() {
    return scaleReferenceNoteArray();
}

std::vector<ScaleReferenceModel::Section> ScaleReferenceModel::sections() const {
    std::vector<Section> sections(2);

    Section& current = sections[0];
    current.title = "Scale Reference for " + in_.currentKey + " " + in_.scaleType;
    Row names{"Name:", {}};
    Row notes{"Notes:", {}};
    // The flat or sharp label set is chosen once for all twelve columns, by the current key.
    const auto& labels = in_.keyIsFlat ? in_.intervalNamesFlat : in_.intervalNamesSharp;
    for (int c = 0; c < 12; ++c) {
        auto& cell = notes.cells[static_cast<std::size_t>(c)];
        names.cells[static_cast<std::size_t>(c)].text = entry(labels, c);
        if (positionIn(in_.currentScaleArray, c) >= 0) {
            // Column c is c semitones above the key: with key pitch class 9 and c = 3, the cell
            // names pitch class 0.
            cell.text = in_.pitchNames[static_cast<std::size_t>(mod12(in_.keyPitchClass + c))];
        } else {
            cell.greyed = true;
        }
    }
    current.rows.push_back(std::move(names));
    current.rows.push_back(std::move(notes));

    Section& generic = sections[1];
    generic.title = "Generic Scale/Interval Reference Table";
    Row interval{"Interval:", {}};
    Row intervalName{"Name:", {}};
    Row degree{"Degree:", {}};
    for (int c = 0; c < 12; ++c) {
        const auto i = static_cast<std::size_t>(c);
        interval.cells[i].text = std::to_string(c + 1);
        intervalName.cells[i].text = entry(in_.intervalNames, c);
        // Even positions are the chord tones 1, 3, 5, 7; odd ones also name their compound
        // degree (2/9, 4/11, 6/13).
        const int p = positionIn(in_.majorScale, c);
        if (p >= 0) {
            // A match at position 1 shows "2/9", position 3 "4/11", position 0 just "1"; columns
            // outside the major scale stay empty.
            degree.cells[i].text = p % 2 == 1 ? std::to_string(p + 1) + "/" + std::to_string(p + 8)
                                              : std::to_string(p + 1);
        }
    }
    generic.rows.push_back(std::move(interval));
    generic.rows.push_back(std::move(intervalName));
    generic.rows.push_back(std::move(degree));
    const auto& chromatic = noteNames();
    // Rows 3 … 14 are the twelve root rows; each row's cells run up from its header, so row 4,
    // column 2 shows noteNames()[3].
    for (int row = 3; row < 15; ++row) {
        Row r{std::string(chromatic[static_cast<std::size_t>(mod12(row - 3))]), {}};
        for (int c = 0; c < 12; ++c) {
            auto& cell = r.cells[static_cast<std::size_t>(c)];
            cell.text = chromatic[static_cast<std::size_t>(mod12(row + c - 3))];
            // The fade depends only on the column, so the same columns are faded in every root
            // row.
            cell.halfOpacity = positionIn(in_.majorScale, c) < 0;
        }
        generic.rows.push_back(std::move(r));
    }
    return sections;
}

}  // namespace doveded
