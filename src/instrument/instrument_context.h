#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "theory/chord_definition.h"
#include "theory/scale_definition.h"

namespace doveded {

class KeyState;
class Settings;
class TheoryResources;

// What an instrument model needs from the rest of the program: the theory vocabulary, the
// current key's spelling, a few settings and the main fretboard's capo. The hub hands its
// own over; tests build one on a small resource folder.
class InstrumentContext {
  public:
    virtual ~InstrumentContext() = default;

    // A chord type by name (abbreviations resolved); nullptr when unknown.
    virtual std::shared_ptr<const ChordDefinition> chordTypeDefinition(
        std::string_view name) const = 0;
    // Relative scale values of a scale type (the basic list, else the advanced one); nothing
    // when unknown.
    virtual std::optional<std::vector<int>> scaleIntervals(std::string_view name) const = 0;
    virtual std::shared_ptr<const ScaleDefinition> scaleDefinition(std::string_view name) const = 0;
    // A note's name in the current key's spelling.
    virtual std::string noteName(int note) const = 0;
    // Pitch class of a note name ("C♯", "E♭"); nothing when it is not one.
    virtual std::optional<int> noteNumberForString(std::string_view name) const = 0;
    // A chord name such as "C♯m 7" split into note name and chord type; nothing when it does
    // not parse or the type is unknown.
    virtual std::optional<std::pair<std::string, std::string>> noteAndChordType(
        std::string_view chordName) const = 0;

    struct SearchSettings {
        bool advanced = false;
        bool showInversions = false;
        bool showUnplayableChords = false;
        bool integrateInversions = false;
    };
    virtual SearchSettings searchSettings() const = 0;
    virtual bool lowGMode() const = 0;
    // The saved per-string tuning offsets ("AlternateTuning"), one list for the application.
    virtual std::optional<std::vector<int>> alternateTuning() const = 0;
    virtual void setAlternateTuning(const std::vector<int>& offsets) = 0;
    // The main fretboard's capo fret.
    virtual int capoPosition() const = 0;
};

// The context over the program's own parts.
class TheoryInstrumentContext final : public InstrumentContext {
  public:
    TheoryInstrumentContext(const TheoryResources& resources, const KeyState& keyState,
                            Settings& settings, std::function<int()> capoPosition);

    std::shared_ptr<const ChordDefinition> chordTypeDefinition(
        std::string_view name) const override;
    std::optional<std::vector<int>> scaleIntervals(std::string_view name) const override;
    std::shared_ptr<const ScaleDefinition> scaleDefinition(std::string_view name) const override;
    std::string noteName(int note) const override;
    std::optional<int> noteNumberForString(std::string_view name) const override;
    std::optional<std::pair<std::string, std::string>> noteAndChordType(
        std::string_view chordName) const override;
    SearchSettings searchSettings() const override;
    bool lowGMode() const override;
    std::optional<std::vector<int>> alternateTuning() const override;
    void setAlternateTuning(const std::vector<int>& offsets) override;
    int capoPosition() const override { return capo_ ? capo_() : 0; }

  private:
    const TheoryResources& resources_;
    const KeyState& keyState_;
    Settings& settings_;
    std::function<int()> capo_;
};

}  // namespace doveded
