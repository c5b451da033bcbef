#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/value.h"
#include "theory/chord_definition.h"
#include "theory/chord_patterns.h"
#include "theory/named_table.h"
#include "theory/scale_definition.h"
#include "theory/user_types.h"

namespace doveded {

using ChordDefinitionSet = NamedTable<std::shared_ptr<const ChordDefinition>>;
using ScaleDefinitionSet = NamedTable<std::shared_ptr<const ScaleDefinition>>;
// Name -> relative chord values (1..12) or relative scale values (0..11).
using RelativeValueTable = NamedTable<std::vector<int>>;

// The music-theory vocabulary read from the resource property lists: note names, scale and
// chord definitions, abbreviations, mode, interval and tempo names, chord patterns, sounds,
// General MIDI names and help locations.
//
// Every table is read on first use and kept. A file that is missing or has the wrong root
// yields nothing: tables kept as read come back empty and the file is tried again on the next
// call; definition sets built from such a file stay empty. The user's own chord and scale
// types are laid over the basic sets (so every list and lookup offers them) without ever
// replacing a built-in name. Tables change only when the user types do: the references
// handed out stay valid until then. Thread-safe.
class TheoryResources {
  public:
    // What the tables need of the rest of the program: the current instrument's number of
    // strings (chord types needing more notes are left out of the chord-type lists) and the
    // advanced switch. Unset: no string limit, switch off.
    struct Providers {
        std::function<int()> numberOfStrings;
        std::function<bool()> advancedSwitch;
    };

    explicit TheoryResources(std::filesystem::path folder, Providers providers = {});
    TheoryResources(const TheoryResources&) = delete;
    TheoryResources& operator=(const TheoryResources&) = delete;

    const std::filesystem::path& folder() const { return folder_; }
    void setNumberOfStringsProvider(std::function<int()> provider);
    void setAdvancedSwitchProvider(std::function<bool()> provider);

    // Any resource property list by name (Instruments, FretboardMaterials, MetronomePresets),
    // read once; nullptr while the file is missing or unreadable.
    const Value* propertyList(std::string_view name) const;

    // --- Note names
    // NoteNames followed by NoteNames-alternate (24 entries).
    const std::vector<std::string>& noteNames() const;
    // NoteNames alone: the spellings used in flat keys.
    const std::vector<std::string>& noteNamesFlat() const;
    // NoteNames-alternate: the spellings used in sharp keys.
    const std::vector<std::string>& noteNamesAlternate() const;
    // NoteNamesAll: the key names the key chooser offers.
    const std::vector<std::string>& noteNamesAll() const;
    std::optional<int> noteNumberForString(std::string_view text) const;
    // Index of the name in noteNamesAll, 0 when absent.
    int indexForNoteNamed(std::string_view text) const;
    std::string realNoteForKey(int note, bool keyIsFlat) const;

    // --- Definition sets
    const ScaleDefinitionSet& scaleIntervalsBasicRaw() const;
    const ScaleDefinitionSet& scaleIntervalsAdvancedRaw() const;
    // The definition named "Minor" built from MinorIntervals (empty when the file is bad).
    std::shared_ptr<const ScaleDefinition> minorIntervalsRaw() const;
    // Its relative chord values.
    const std::vector<int>& minorIntervals() const;
    const ChordDefinitionSet& chordTypeDefinitionsBasicRaw() const;
    const ChordDefinitionSet& chordTypeDefinitionsAdvancedRaw() const;
    // Basic with the advanced entries over it (an advanced entry replaces a basic one).
    const ChordDefinitionSet& chordTypeDefinitionsRaw() const;
    // Relative chord values of each basic (advanced) name, taken from the combined set.
    const RelativeValueTable& chordTypeDefinitionsBasic() const;
    const RelativeValueTable& chordTypeDefinitionsAdvanced() const;
    const RelativeValueTable& chordTypeDefinitions() const;

    // Chord type names whose required notes fit on the current instrument, in file order;
    // kept until dropChordTypeLists (the hub calls it when the instrument changes).
    std::vector<std::string> allChordTypesBasic() const;
    std::vector<std::string> allChordTypes() const;
    void dropChordTypeLists();

    // Relative scale values: the combined set while the advanced switch is on, else the basic.
    const RelativeValueTable& scaleIntervalsBasic() const;
    const RelativeValueTable& scaleIntervalsAdvanced() const;
    // Sorted names of the basic and of the combined scale sets.
    std::vector<std::string> scaleTypeNamesBasic() const;
    std::vector<std::string> scaleTypeNamesAdvanced() const;
    // From the basic set, else the advanced one; nullptr when neither has it.
    std::shared_ptr<const ScaleDefinition> getScaleDefinition(std::string_view name) const;

    // Chord type names resolve as given, then through the abbreviations (lower-cased), then
    // with the abbreviation's first "o" read as "Diminished" or "+" as "Augmented".
    std::shared_ptr<const ChordDefinition> getChordTypeDefinition(std::string_view name) const;
    std::optional<std::vector<int>> getChordTypeDefArray(std::string_view name) const;
    // The chord type name the text resolves to in the combined set.
    std::optional<std::string> resolveChordTypeName(std::string_view name) const;

    // --- The user's own types
    // Where the user types come from; asked once, when the definition sets are first built.
    void setUserTypesProvider(std::function<std::vector<UserTypeDefinition>()> provider);
    // Replaces the user types; the definition sets and name lists are built again on next use
    // and userTypesGeneration() moves on. A user type whose name a built-in type of its kind
    // has is left out (with a log line).
    void setUserTypes(std::vector<UserTypeDefinition> types);
    // The user types laid over the built-in sets (those left out not included).
    std::vector<UserTypeDefinition> userTypes() const;
    bool isUserType(std::string_view name, bool scale) const;
    // Counts changes of the user types; holders of tables built from the sets (the chord
    // recogniser) build again when it moves.
    int userTypesGeneration() const;
    // The built-in sets alone, for refusing user types that would take a built-in name.
    bool isBuiltInScaleType(std::string_view name) const;
    std::optional<std::string> resolveBuiltInChordTypeName(std::string_view name) const;

    // --- Abbreviations, modes, intervals, patterns
    // abbreviation (lower case) -> chord type name, as read.
    const NamedTable<std::string>& chordAbbreviationMap() const;
    // chord type name -> abbreviation (the last of several wins).
    const NamedTable<std::string>& chordAbbreviations() const;
    // The abbreviation, or the name itself when it has none.
    std::string chordAbbreviation(std::string_view chordTypeName) const;
    // scale type name -> mode names (index 0 the scale itself); "Other" for unlisted scales.
    const NamedTable<std::vector<std::string>>& scaleModeNames() const;
    std::optional<std::string> scaleModeNameForScale(std::string_view scaleType,
                                                     int modeNumber) const;
    const std::vector<std::string>& intervalNames() const;
    const std::vector<std::string>& intervalNamesFlat() const;
    const std::vector<std::string>& intervalNamesSharp() const;
    // ChordPatterns1..7 concatenated and read four integers at a time.
    const ChordPatterns& chordPatternArray() const;

    // --- Tempo, sounds, General MIDI, help
    const Value::Dict& tempoDict() const;
    // The first tempo (file order) whose [lowest, highest] holds bpm, upper-cased;
    // "UNKNOWN TEMPO" otherwise.
    std::string tempoNameForBPM(int bpm) const;
    const Value::Dict& soundNames() const;
    std::vector<std::string> soundIdentifiers() const;
    std::optional<std::string> soundIcon(std::string_view soundIdentifier) const;
    const std::vector<std::string>& generalMidi() const;
    const Value::Dict& helpPaths() const;
    // The text under the key, "" when there is none.
    std::string getHelpPath(std::string_view key) const;
    // Where the help lives, relative to the resources folder: the help book's folder
    // ("HELP_BOOK_PATH", then "HELP_BOOK_NAME"), and with pages its pages' folder inside it
    // ("HELP_FILES_PATH").
    std::filesystem::path helpFolder(bool pages = false) const;
    // The help book's folder inside the resources (empty without "HELP_BOOK_NAME"), and its
    // file URL.
    std::filesystem::path helpBundle() const;
    std::string baseLocalURL() const;

  private:
    template <typename T>
    struct Cached {
        std::optional<T> value;
    };

    const std::vector<std::string>& textListLocked(std::string_view name,
                                                   Cached<std::vector<std::string>>& cache) const;
    const Value::Dict& dictLocked(std::string_view name, Cached<Value::Dict>& cache) const;
    template <typename Def>
    NamedTable<std::shared_ptr<const Def>> loadDefinitionSet(std::string_view name) const;
    const ScaleDefinitionSet& scaleBasicRawLocked() const;
    const ScaleDefinitionSet& scaleAdvancedRawLocked() const;
    const ChordDefinitionSet& chordBasicRawLocked() const;
    const ChordDefinitionSet& chordAdvancedRawLocked() const;
    const ChordDefinitionSet& chordRawLocked() const;
    const RelativeValueTable& chordDefinitionsLocked() const;
    void buildChordTablesLocked() const;
    void buildScaleTablesLocked() const;
    const NamedTable<std::string>& abbreviationMapLocked() const;
    std::vector<std::string> chordTypesFitting(const ChordDefinitionSet& set, int strings) const;
    bool advancedSwitch() const;
    int numberOfStrings() const;
    // Adds the user types of the kind to a set just read from its file.
    template <typename Def>
    void addUserTypesLocked(NamedTable<std::shared_ptr<const Def>>& set, bool scale) const;
    const std::vector<UserTypeDefinition>& userTypesLocked() const;

    const std::filesystem::path folder_;
    mutable std::recursive_mutex mutex_;
    std::function<int()> numberOfStrings_;
    std::function<bool()> advancedSwitch_;

    mutable std::map<std::string, Value, std::less<>> propertyLists_;
    mutable Cached<std::vector<std::string>> noteNamesFlat_, noteNamesAlternate_, noteNamesAll_,
        intervalNames_, intervalNamesFlat_, intervalNamesSharp_, generalMidi_;
    mutable std::vector<std::string> noteNamesBoth_;
    mutable Cached<Value::Dict> tempoDict_, soundNames_, helpPaths_;
    mutable Cached<ScaleDefinitionSet> scaleBasicRaw_, scaleAdvancedRaw_;
    mutable Cached<ChordDefinitionSet> chordBasicRaw_, chordAdvancedRaw_, chordRaw_;
    mutable std::shared_ptr<const ScaleDefinition> minorRaw_;
    mutable std::vector<int> minorIntervals_;
    mutable Cached<RelativeValueTable> chordBasic_, chordAdvanced_, chordAll_;
    mutable Cached<RelativeValueTable> scaleBasic_, scaleAdvanced_;
    mutable Cached<NamedTable<std::string>> abbreviationMap_, abbreviations_;
    mutable Cached<NamedTable<std::vector<std::string>>> modeNames_;
    mutable Cached<ChordPatterns> patterns_;
    mutable std::optional<std::vector<std::string>> allChordTypesBasic_, allChordTypes_;
    mutable int allChordTypesBasicStrings_ = 0, allChordTypesStrings_ = 0;

    std::function<std::vector<UserTypeDefinition>()> userTypesProvider_;
    mutable std::optional<std::vector<UserTypeDefinition>> userTypes_;
    // The user types that made it into the sets, by kind.
    mutable std::vector<std::string> acceptedUserChords_, acceptedUserScales_;
    int userTypesGeneration_ = 0;
};

}  // namespace doveded
