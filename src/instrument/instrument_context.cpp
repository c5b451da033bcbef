/*
 * Adapts the theory resources, key state and settings store to the InstrumentContext interface
 * that instrument models use. Each method forwards to one of the objects held by reference from
 * construction, so this context must not outlive them. The capo fret is read through a callback on
 * every call instead of being stored. Scale intervals come from the basic list before the advanced
 * one, and chord-name parsing is cut down to a note name and a chord type.
 */
#include "instrument/instrument_context.h"

#include "store/settings.h"
#include "theory/chord_recognition_texts.h"
#include "theory/key_state.h"
#include "theory/theory_resources.h"

namespace doveded {

// Only references are kept; an empty capoPosition callback makes capoPosition() read 0.
TheoryInstrumentContext::TheoryInstrumentContext(const TheoryResources& resources,
                                                 const KeyState& keyState, Settings& settings,
                                                 std::function<int()> capoPosition)
    : resources_(resources),
      keyState_(keyState),
      settings_(settings),
      capo_(std::move(capoPosition)) {}

std::shared_ptr<const ChordDefinition> TheoryInstrumentContext::chordTypeDefinition(
    std::string_view name) const {
    return resources_.getChordTypeDefinition(name);
}

std::optional<std::vector<int>> TheoryInstrumentContext::scaleIntervals(
    std::string_view name) const {
    // The basic list wins, so a scale name present in both lists yields its basic intervals.
    if (const auto* v = resources_.scaleIntervalsBasic().find(name)) return *v;
    if (const auto* v = resources_.scaleIntervalsAdvanced().find(name)) return *v;
    return std::nullopt;
}

std::shared_ptr<const ScaleDefinition> TheoryInstrumentContext::scaleDefinition(
    std::string_view name) const {
    return resources_.getScaleDefinition(name);
}

// The spelling follows the key's flat flag at the moment of the call, so the same note number can
// be named differently after a key change.
std::string TheoryInstrumentContext::noteName(int note) const {
    return resources_.realNoteForKey(note, keyState_.currentKeyIsFlat());
}

std::optional<int> TheoryInstrumentContext::noteNumberForString(std::string_view name) const {
    return resources_.noteNumberForString(name);
}

std::optional<std::pair<std::string, std::string>> TheoryInstrumentContext::noteAndChordType(
    std::string_view chordName) const {
    // Only the note and chord type of the parse survive; a failed parse or unknown type gives
    // nothing.
    auto parsed = determineNoteAndchordType(chordName, resources_);
    if (!parsed) return std::nullopt;
    return std::pair{parsed->note, parsed->chordType};
}

InstrumentContext::SearchSettings TheoryInstrumentContext::searchSettings() const {
    // Braced initialisation is positional, so this order must match the SearchSettings fields:
    // advanced, showInversions, showUnplayableChords, integrateInversions.
    return {settings_.advanced(), settings_.showInversions(), settings_.showUnplayableChords(),
            settings_.integrateInversions()};
}

bool TheoryInstrumentContext::lowGMode() const {
    return settings_.lowGMode();
}

std::optional<std::vector<int>> TheoryInstrumentContext::alternateTuning() const {
    return settings_.alternateTuning();
}

void TheoryInstrumentContext::setAlternateTuning(const std::vector<int>& offsets) {
    // The tuning list is one for the whole application, so every model that loads it afterwards
    // sees these offsets.
    settings_.setAlternateTuning(offsets);
}

}  // namespace doveded
