/*
 * Each public accessor takes the recursive mutex and calls a *Locked helper, which reads a
 * property list from the resources folder on first use and keeps the result in a Cached slot. It
 * then hands back a reference to the kept value. The definition sets form a chain. The basic raw
 * sets have the user types added and are kept apart from the advanced raw sets. Together they make
 * the combined chord set, from which the relative-value tables and the chord-type name lists are
 * derived. setUserTypes resets every link that depends on the user types, so the chain is rebuilt
 * on next use. Chord names given by the user pass through resolveName, so abbreviations work
 * wherever a chord type is looked up.
 */
#include "theory/theory_resources.h"

#include <algorithm>
#include <climits>

#include "platform/log.h"
#include "platform/paths.h"
#include "platform/property_list.h"
#include "theory/notes.h"
#include "theory/resource_files.h"

namespace doveded {

namespace {

// Returned when a text list fails to load: the caller's cache stays unset, so the file is read
// again on the next call.
const std::vector<std::string>& emptyTexts() {
    static const std::vector<std::string> empty;
    return empty;
}

// The same for dictionaries. Being a function-local static, it outlives every reference handed
// out.
const Value::Dict& emptyDict() {
    static const Value::Dict empty;
    return empty;
}

// The element texts of one definition entry. Numbers are taken as their decimal text (a
// degree written as a number); anything else is left out with a log line.
std::vector<std::string> elementTexts(const Value::List& list, std::string_view file,
                                      std::string_view name) {
    std::vector<std::string> out;
    out.reserve(list.size());
    for (const auto& element : list) {
        if (const auto* s = element.string()) {
            out.push_back(*s);
        } else if (element.isInt()) {
            // Only reached after isInt(), so an integer element 3 becomes the text "3", the same
            // as a string element "3".
            out.push_back(std::to_string(element.toInt().value_or(0)));
        } else {
            logWarning(std::string(file) + ": \"" + std::string(name) +
                       "\" has an element that is not a text; skipped");
        }
    }
    return out;
}

// Resolves a name in three steps, each checked against the table itself. The first is the exact
// name, case as given. The second is the abbreviation looked up with the name lower-cased. The
// third is that abbreviation's shorthand expanded. Only a name the table contains is returned, so
// callers may dereference find() on the result without a null check.
template <typename Table>
std::optional<std::string> resolveName(const Table& table, std::string_view name,
                                       const NamedTable<std::string>& abbreviations) {
    if (table.contains(name)) return std::string(name);
    const std::string* mapped = abbreviations.find(asciiLower(name));
    if (!mapped) return std::nullopt;
    if (table.contains(*mapped)) return *mapped;
    // Abbreviations may use the shorthand "o" for diminished and "+" for augmented.
    std::string expanded = *mapped;
    // Only the first 'o' is expanded, wherever it stands in the mapped text, and '+' is tried only
    // when there is no 'o'. For example, a mapped "o7" missing from the table is retried as
    // "Diminished7".
    if (const auto o = expanded.find('o'); o != std::string::npos)
        expanded.replace(o, 1, "Diminished");
    else if (const auto plus = expanded.find('+'); plus != std::string::npos)
        expanded.replace(plus, 1, "Augmented");
    else
        return std::nullopt;
    if (table.contains(expanded)) return expanded;
    return std::nullopt;
}

// A sorted copy, leaving the table's own order untouched for callers that iterate it.
std::vector<std::string> sortedNames(const RelativeValueTable& table) {
    auto names = table.names();
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

// Reads no file; every table is loaded lazily by the first accessor that needs it.
TheoryResources::TheoryResources(std::filesystem::path folder, Providers providers)
    : folder_(std::move(folder)),
      numberOfStrings_(std::move(providers.numberOfStrings)),
      advancedSwitch_(std::move(providers.advancedSwitch)) {}

void TheoryResources::setNumberOfStringsProvider(std::function<int()> provider) {
    std::lock_guard lock(mutex_);
    numberOfStrings_ = std::move(provider);
}

void TheoryResources::setAdvancedSwitchProvider(std::function<bool()> provider) {
    std::lock_guard lock(mutex_);
    advancedSwitch_ = std::move(provider);
}

// The provider is copied under the lock and called after it is released, so it never runs while
// the tables are locked. With no provider the switch reads as off.
bool TheoryResources::advancedSwitch() const {
    std::function<bool()> provider;
    {
        std::lock_guard lock(mutex_);
        provider = advancedSwitch_;
    }
    return provider ? provider() : false;
}

// Without a provider the limit is INT_MAX, so chordTypesFitting keeps every chord type.
int TheoryResources::numberOfStrings() const {
    std::function<int()> provider;
    {
        std::lock_guard lock(mutex_);
        provider = numberOfStrings_;
    }
    return provider ? provider() : INT_MAX;
}

// A file found missing or failing to read is not remembered, so a later call tries it again.
const Value* TheoryResources::propertyList(std::string_view name) const {
    std::lock_guard lock(mutex_);
    if (auto it = propertyLists_.find(name); it != propertyLists_.end()) return &it->second;
    std::error_code ec;
    const auto path = resourceFilePath(folder_, name);
    // The error_code overload does not throw. An unreadable folder or path counts as no file.
    if (!std::filesystem::is_regular_file(path, ec)) return nullptr;
    auto value = readPropertyList(path);
    if (!value) return nullptr;
    // A std::map node never moves on insertion, so the returned pointer stays valid for the
    // object's life.
    return &propertyLists_.emplace(std::string(name), std::move(*value)).first->second;
}

// ---------------------------------------------------------------- lists and dictionaries

const std::vector<std::string>& TheoryResources::textListLocked(
    std::string_view name, Cached<std::vector<std::string>>& cache) const {
    // The caller must already hold the mutex. A failed load leaves cache.value empty, so the file
    // is retried on the next call.
    if (!cache.value) {
        auto list = loadResourceArray(folder_, name);
        if (!list) return emptyTexts();
        cache.value = textList(*list, name);
    }
    return *cache.value;
}

const Value::Dict& TheoryResources::dictLocked(std::string_view name,
                                               Cached<Value::Dict>& cache) const {
    if (!cache.value) {
        auto dict = loadResourceDictionary(folder_, name);
        if (!dict) return emptyDict();
        cache.value = std::move(*dict);
    }
    return *cache.value;
}

const std::vector<std::string>& TheoryResources::noteNamesFlat() const {
    std::lock_guard lock(mutex_);
    return textListLocked("NoteNames", noteNamesFlat_);
}

const std::vector<std::string>& TheoryResources::noteNamesAlternate() const {
    std::lock_guard lock(mutex_);
    return textListLocked("NoteNames-alternate", noteNamesAlternate_);
}

// noteNamesBoth_ being empty doubles as its "not built yet" flag.
const std::vector<std::string>& TheoryResources::noteNames() const {
    std::lock_guard lock(mutex_);
    if (!noteNamesBoth_.empty()) return noteNamesBoth_;
    const auto& flat = textListLocked("NoteNames", noteNamesFlat_);
    const auto& alternate = textListLocked("NoteNames-alternate", noteNamesAlternate_);
    // Kept only once both lists are in; until then the flat list (or nothing) stands in.
    if (!noteNamesFlat_.value || !noteNamesAlternate_.value) return flat;
    // With 12 flat and 12 alternate names this gives 24 entries. Indexes 0..11 hold the flat
    // spellings and 12..23 the alternate ones.
    noteNamesBoth_ = flat;
    noteNamesBoth_.insert(noteNamesBoth_.end(), alternate.begin(), alternate.end());
    return noteNamesBoth_;
}

const std::vector<std::string>& TheoryResources::noteNamesAll() const {
    std::lock_guard lock(mutex_);
    return textListLocked("NoteNamesAll", noteNamesAll_);
}

// Each list accessor locks separately, and the matching is done by the free function of the same
// name.
std::optional<int> TheoryResources::noteNumberForString(std::string_view text) const {
    return doveded::noteNumberForString(text, noteNames(), noteNamesAlternate());
}

// An exact, case-sensitive match. The index is its position in NoteNamesAll.
int TheoryResources::indexForNoteNamed(std::string_view text) const {
    const auto& all = noteNamesAll();
    const auto it = std::find(all.begin(), all.end(), text);
    return it == all.end() ? 0 : static_cast<int>(it - all.begin());
}

std::string TheoryResources::realNoteForKey(int note, bool keyIsFlat) const {
    return doveded::realNoteForKey(note, keyIsFlat, noteNamesFlat(), noteNamesAlternate());
}

const std::vector<std::string>& TheoryResources::intervalNames() const {
    std::lock_guard lock(mutex_);
    return textListLocked("IntervalNames", intervalNames_);
}

const std::vector<std::string>& TheoryResources::intervalNamesFlat() const {
    std::lock_guard lock(mutex_);
    return textListLocked("IntervalNamesFlat", intervalNamesFlat_);
}

const std::vector<std::string>& TheoryResources::intervalNamesSharp() const {
    std::lock_guard lock(mutex_);
    return textListLocked("IntervalNamesSharp", intervalNamesSharp_);
}

const std::vector<std::string>& TheoryResources::generalMidi() const {
    std::lock_guard lock(mutex_);
    return textListLocked("generalMidi", generalMidi_);
}

// ---------------------------------------------------------------- definition sets

template <typename Def>
NamedTable<std::shared_ptr<const Def>> TheoryResources::loadDefinitionSet(
    std::string_view name) const {
    // Each key whose value is a list becomes one definition, built from the list's element texts
    // and named by the key. A key repeated in a later entry replaces the earlier one through
    // insertOrAssign. A missing file gives an empty set, which callers cache, so the file is not
    // retried.
    NamedTable<std::shared_ptr<const Def>> set;
    const auto dict = loadResourceDictionary(folder_, name);
    if (!dict) return set;
    for (const auto& [typeName, elements] : *dict) {
        const auto* list = elements.list();
        if (!list) {
            logWarning(std::string(name) + ": \"" + typeName + "\" is not a list; skipped");
            continue;
        }
        set.insertOrAssign(
            typeName, std::make_shared<const Def>(elementTexts(*list, name, typeName), typeName));
    }
    return set;
}

// Advanced names go in as null placeholders before the user types are added. addUserTypesLocked
// then sees them through contains() and refuses a user scale with that name. The placeholders are
// dropped again when the set is copied into kept.
const ScaleDefinitionSet& TheoryResources::scaleBasicRawLocked() const {
    if (!scaleBasicRaw_.value) {
        auto set = loadDefinitionSet<ScaleDefinition>("ScaleIntervals");
        // The advanced file's names are built-in too; a user type may not hide one.
        for (const auto& entry : scaleAdvancedRawLocked())
            if (!set.contains(entry.first)) set.insertOrAssign(entry.first, nullptr);
        addUserTypesLocked(set, true);
        // Copies only the non-null entries, so no caller of the basic set ever meets a
        // placeholder.
        ScaleDefinitionSet kept;
        for (auto& [name, definition] : set)
            if (definition) kept.insertOrAssign(name, definition);
        scaleBasicRaw_.value = std::move(kept);
    }
    return *scaleBasicRaw_.value;
}

const ScaleDefinitionSet& TheoryResources::scaleAdvancedRawLocked() const {
    if (!scaleAdvancedRaw_.value)
        scaleAdvancedRaw_.value = loadDefinitionSet<ScaleDefinition>("ScaleIntervalsAdvanced");
    return *scaleAdvancedRaw_.value;
}

// The chord version of the same build. Here addUserTypesLocked also checks names through the
// abbreviations, and it sees the placeholders as table names during that check.
const ChordDefinitionSet& TheoryResources::chordBasicRawLocked() const {
    if (!chordBasicRaw_.value) {
        auto set = loadDefinitionSet<ChordDefinition>("ChordDefinitionsBasic");
        for (const auto& entry : chordAdvancedRawLocked())
            if (!set.contains(entry.first)) set.insertOrAssign(entry.first, nullptr);
        addUserTypesLocked(set, false);
        ChordDefinitionSet kept;
        for (auto& [name, definition] : set)
            if (definition) kept.insertOrAssign(name, definition);
        chordBasicRaw_.value = std::move(kept);
    }
    return *chordBasicRaw_.value;
}

const ChordDefinitionSet& TheoryResources::chordAdvancedRawLocked() const {
    if (!chordAdvancedRaw_.value)
        chordAdvancedRaw_.value = loadDefinitionSet<ChordDefinition>("ChordDefinitionsAdvanced");
    return *chordAdvancedRaw_.value;
}

// A copy of basic (with user chords) with every advanced entry laid over it. An advanced built-in
// that shares a basic name therefore wins.
const ChordDefinitionSet& TheoryResources::chordRawLocked() const {
    if (!chordRaw_.value) {
        ChordDefinitionSet combined = chordBasicRawLocked();
        for (const auto& [name, definition] : chordAdvancedRawLocked())
            combined.insertOrAssign(name, definition);
        chordRaw_.value = std::move(combined);
    }
    return *chordRaw_.value;
}

// chordAll_ serves as the flag for all three tables, because the three are always filled together.
void TheoryResources::buildChordTablesLocked() const {
    if (chordAll_.value) return;
    const auto& raw = chordRawLocked();
    auto relativeOf = [&](const ChordDefinitionSet& names) {
        RelativeValueTable table;
        for (const auto& entry : names)
            table.insertOrAssign(entry.first, (*raw.find(entry.first))->rawChordToRelative());
        return table;
    };
    chordBasic_.value = relativeOf(chordBasicRawLocked());
    chordAdvanced_.value = relativeOf(chordAdvancedRawLocked());
    // Starts from the basic table and lays the advanced one over it. Its names therefore match the
    // combined raw set's names.
    RelativeValueTable all = *chordBasic_.value;
    for (const auto& [name, values] : *chordAdvanced_.value) all.insertOrAssign(name, values);
    chordAll_.value = std::move(all);
}

const RelativeValueTable& TheoryResources::chordDefinitionsLocked() const {
    buildChordTablesLocked();
    return *chordAll_.value;
}

const ScaleDefinitionSet& TheoryResources::scaleIntervalsBasicRaw() const {
    std::lock_guard lock(mutex_);
    return scaleBasicRawLocked();
}

const ScaleDefinitionSet& TheoryResources::scaleIntervalsAdvancedRaw() const {
    std::lock_guard lock(mutex_);
    return scaleAdvancedRawLocked();
}

std::shared_ptr<const ScaleDefinition> TheoryResources::minorIntervalsRaw() const {
    std::lock_guard lock(mutex_);
    // Unlike the text lists, this is built once even when MinorIntervals is missing. The result is
    // a "Minor" definition with no elements, and the file is never retried.
    if (!minorRaw_) {
        std::vector<std::string> elements;
        if (const auto list = loadResourceArray(folder_, "MinorIntervals"))
            elements = elementTexts(*list, "MinorIntervals", "Minor");
        minorRaw_ = std::make_shared<const ScaleDefinition>(elements, "Minor");
        minorIntervals_ = minorRaw_->rawChordToRelative();
    }
    return minorRaw_;
}

const std::vector<int>& TheoryResources::minorIntervals() const {
    // Called first to make sure minorIntervals_ is filled. It takes and releases the lock on its
    // own, and the lock is then retaken here to return the vector.
    minorIntervalsRaw();
    std::lock_guard lock(mutex_);
    return minorIntervals_;
}

const ChordDefinitionSet& TheoryResources::chordTypeDefinitionsBasicRaw() const {
    std::lock_guard lock(mutex_);
    return chordBasicRawLocked();
}

const ChordDefinitionSet& TheoryResources::chordTypeDefinitionsAdvancedRaw() const {
    std::lock_guard lock(mutex_);
    return chordAdvancedRawLocked();
}

const ChordDefinitionSet& TheoryResources::chordTypeDefinitionsRaw() const {
    std::lock_guard lock(mutex_);
    return chordRawLocked();
}

const RelativeValueTable& TheoryResources::chordTypeDefinitionsBasic() const {
    std::lock_guard lock(mutex_);
    buildChordTablesLocked();
    return *chordBasic_.value;
}

const RelativeValueTable& TheoryResources::chordTypeDefinitionsAdvanced() const {
    std::lock_guard lock(mutex_);
    buildChordTablesLocked();
    return *chordAdvanced_.value;
}

const RelativeValueTable& TheoryResources::chordTypeDefinitions() const {
    std::lock_guard lock(mutex_);
    return chordDefinitionsLocked();
}

// Keeps the set's own iteration order. Every definition in the sets passed here is non-null,
// because the placeholders were dropped when the basic sets were built.
std::vector<std::string> TheoryResources::chordTypesFitting(const ChordDefinitionSet& set,
                                                            int strings) const {
    std::vector<std::string> names;
    for (const auto& [name, definition] : set)
        if (definition->requiredNotes() <= strings) names.push_back(name);
    return names;
}

// The string count is read before locking, so the provider runs without the mutex held. A copy of
// the list is returned.
std::vector<std::string> TheoryResources::allChordTypesBasic() const {
    const int strings = numberOfStrings();
    std::lock_guard lock(mutex_);
    // Kept with the string count it was made for, so a change of instrument that was not
    // announced still gives the right list.
    if (!allChordTypesBasic_ || allChordTypesBasicStrings_ != strings) {
        allChordTypesBasic_ = chordTypesFitting(chordBasicRawLocked(), strings);
        allChordTypesBasicStrings_ = strings;
    }
    return *allChordTypesBasic_;
}

// The same as allChordTypesBasic, but over the combined set, including advanced types and user
// chords.
std::vector<std::string> TheoryResources::allChordTypes() const {
    const int strings = numberOfStrings();
    std::lock_guard lock(mutex_);
    if (!allChordTypes_ || allChordTypesStrings_ != strings) {
        allChordTypes_ = chordTypesFitting(chordRawLocked(), strings);
        allChordTypesStrings_ = strings;
    }
    return *allChordTypes_;
}

void TheoryResources::dropChordTypeLists() {
    std::lock_guard lock(mutex_);
    allChordTypesBasic_.reset();
    allChordTypes_.reset();
}

// scaleBasic_ serves as the flag for both tables. The advanced table is the basic one with the
// advanced file's entries laid over it. Scales use rawScaleToRelative (values 0..11), unlike the
// chord tables.
void TheoryResources::buildScaleTablesLocked() const {
    if (scaleBasic_.value) return;
    RelativeValueTable basic;
    for (const auto& [name, definition] : scaleBasicRawLocked())
        basic.insertOrAssign(name, definition->rawScaleToRelative());
    RelativeValueTable advanced = basic;
    for (const auto& [name, definition] : scaleAdvancedRawLocked())
        advanced.insertOrAssign(name, definition->rawScaleToRelative());
    scaleBasic_.value = std::move(basic);
    scaleAdvanced_.value = std::move(advanced);
}

// The switch is read before locking. When it is on, callers asking for the basic table get the
// advanced one.
const RelativeValueTable& TheoryResources::scaleIntervalsBasic() const {
    const bool advanced = advancedSwitch();
    std::lock_guard lock(mutex_);
    buildScaleTablesLocked();
    return advanced ? *scaleAdvanced_.value : *scaleBasic_.value;
}

const RelativeValueTable& TheoryResources::scaleIntervalsAdvanced() const {
    std::lock_guard lock(mutex_);
    buildScaleTablesLocked();
    return *scaleAdvanced_.value;
}

std::vector<std::string> TheoryResources::scaleTypeNamesBasic() const {
    std::lock_guard lock(mutex_);
    buildScaleTablesLocked();
    return sortedNames(*scaleBasic_.value);
}

std::vector<std::string> TheoryResources::scaleTypeNamesAdvanced() const {
    std::lock_guard lock(mutex_);
    buildScaleTablesLocked();
    return sortedNames(*scaleAdvanced_.value);
}

// The basic set is searched first, so a user scale is found there. Advanced names can never
// collide with user scales.
std::shared_ptr<const ScaleDefinition> TheoryResources::getScaleDefinition(
    std::string_view name) const {
    std::lock_guard lock(mutex_);
    if (const auto* d = scaleBasicRawLocked().find(name)) return *d;
    if (const auto* d = scaleAdvancedRawLocked().find(name)) return *d;
    return nullptr;
}

// ---------------------------------------------------------------- the user's own types

void TheoryResources::setUserTypesProvider(
    std::function<std::vector<UserTypeDefinition>()> provider) {
    std::lock_guard lock(mutex_);
    userTypesProvider_ = std::move(provider);
}

// The provider is asked only once, under the mutex. Its answer, even an empty one, is kept until
// setUserTypes replaces it.
const std::vector<UserTypeDefinition>& TheoryResources::userTypesLocked() const {
    if (!userTypes_)
        userTypes_ = userTypesProvider_ ? userTypesProvider_() : std::vector<UserTypeDefinition>{};
    return *userTypes_;
}

// Rebuilds the list of accepted types for the kind from scratch. The result therefore always
// matches the set being built.
template <typename Def>
void TheoryResources::addUserTypesLocked(NamedTable<std::shared_ptr<const Def>>& set,
                                         bool scale) const {
    auto& accepted = scale ? acceptedUserScales_ : acceptedUserChords_;
    accepted.clear();
    for (const auto& type : userTypesLocked()) {
        if (type.scale != scale) continue;
        // A built-in type of that name may have arrived with a newer resource file.
        if (set.contains(type.name) ||
            (!scale && resolveName(set, type.name, abbreviationMapLocked()))) {
            logWarning("Your " + std::string(scale ? "scale" : "chord type") + " \"" + type.name +
                       "\" has the name of a built-in one and is not offered");
            continue;
        }
        set.insertOrAssign(type.name, std::make_shared<const Def>(type.elements, type.name));
        accepted.push_back(type.name);
    }
}

// The advanced raw sets, abbreviations, minor intervals and other file tables do not depend on
// user types, so they are kept. References to the reset tables become invalid here. The accepted
// lists are refilled when the basic raw sets are rebuilt.
void TheoryResources::setUserTypes(std::vector<UserTypeDefinition> types) {
    std::lock_guard lock(mutex_);
    userTypes_ = std::move(types);
    ++userTypesGeneration_;
    scaleBasicRaw_.value.reset();
    chordBasicRaw_.value.reset();
    chordRaw_.value.reset();
    chordBasic_.value.reset();
    chordAdvanced_.value.reset();
    chordAll_.value.reset();
    scaleBasic_.value.reset();
    scaleAdvanced_.value.reset();
    allChordTypesBasic_.reset();
    allChordTypes_.reset();
}

// Both basic sets are built first, because the accepted lists are filled only during those builds.
// The nested isUserType calls lock again, which the recursive mutex permits on the same thread.
std::vector<UserTypeDefinition> TheoryResources::userTypes() const {
    std::lock_guard lock(mutex_);
    scaleBasicRawLocked();
    chordBasicRawLocked();
    std::vector<UserTypeDefinition> out;
    for (const auto& type : userTypesLocked())
        if (isUserType(type.name, type.scale)) out.push_back(type);
    return out;
}

// The set of the requested kind is built first, for the same reason: the accepted list is filled
// only during that build.
bool TheoryResources::isUserType(std::string_view name, bool scale) const {
    std::lock_guard lock(mutex_);
    // The sets decide which user types were taken.
    if (scale)
        scaleBasicRawLocked();
    else
        chordBasicRawLocked();
    const auto& accepted = scale ? acceptedUserScales_ : acceptedUserChords_;
    return std::find(accepted.begin(), accepted.end(), name) != accepted.end();
}

int TheoryResources::userTypesGeneration() const {
    std::lock_guard lock(mutex_);
    return userTypesGeneration_;
}

// A basic name counts as built-in only when it is not an accepted user scale. Every advanced name
// counts.
bool TheoryResources::isBuiltInScaleType(std::string_view name) const {
    std::lock_guard lock(mutex_);
    return (scaleBasicRawLocked().contains(name) && !isUserType(name, true)) ||
           scaleAdvancedRawLocked().contains(name);
}

// Resolves in the combined chord set, then refuses a result that turns out to be a user chord.
std::optional<std::string> TheoryResources::resolveBuiltInChordTypeName(
    std::string_view name) const {
    std::lock_guard lock(mutex_);
    auto resolved = resolveName(chordRawLocked(), name, abbreviationMapLocked());
    if (resolved && isUserType(*resolved, false)) return std::nullopt;
    return resolved;
}

// ---------------------------------------------------------------- chord type names

const NamedTable<std::string>& TheoryResources::abbreviationMapLocked() const {
    // A missing file returns a shared empty table without caching, so the file is tried again
    // later. Entries whose value is not text are skipped. The keys are stored as read.
    if (!abbreviationMap_.value) {
        const auto dict = loadResourceDictionary(folder_, "ChordAbbreviations");
        if (!dict) {
            static const NamedTable<std::string> empty;
            return empty;
        }
        NamedTable<std::string> map;
        for (const auto& [abbreviation, name] : *dict) {
            if (const auto* s = name.string())
                map.insertOrAssign(abbreviation, *s);
            else
                logWarning("ChordAbbreviations: \"" + abbreviation + "\" is not a text; skipped");
        }
        abbreviationMap_.value = std::move(map);
    }
    return *abbreviationMap_.value;
}

const NamedTable<std::string>& TheoryResources::chordAbbreviationMap() const {
    std::lock_guard lock(mutex_);
    return abbreviationMapLocked();
}

// The inverse of the abbreviation map. When several abbreviations name one chord type, the one
// visited last in the map's order stays.
const NamedTable<std::string>& TheoryResources::chordAbbreviations() const {
    std::lock_guard lock(mutex_);
    if (!abbreviations_.value) {
        const auto& map = abbreviationMapLocked();
        // Still unset means the file was missing. Returning before caching the inverse lets it be
        // built once the file can be read.
        if (!abbreviationMap_.value) {
            static const NamedTable<std::string> empty;
            return empty;
        }
        NamedTable<std::string> inverse;
        for (const auto& [abbreviation, name] : map) inverse.insertOrAssign(name, abbreviation);
        abbreviations_.value = std::move(inverse);
    }
    return *abbreviations_.value;
}

// For example, a chord type with no abbreviation comes back under its own name.
std::string TheoryResources::chordAbbreviation(std::string_view chordTypeName) const {
    const auto* abbreviation = chordAbbreviations().find(chordTypeName);
    return abbreviation ? *abbreviation : std::string(chordTypeName);
}

std::optional<std::string> TheoryResources::resolveChordTypeName(std::string_view name) const {
    std::lock_guard lock(mutex_);
    return resolveName(chordRawLocked(), name, abbreviationMapLocked());
}

// The resolved name is always a key of raw, since resolveName only returns names the table
// contains.
std::shared_ptr<const ChordDefinition> TheoryResources::getChordTypeDefinition(
    std::string_view name) const {
    std::lock_guard lock(mutex_);
    const auto& raw = chordRawLocked();
    const auto resolved = resolveName(raw, name, abbreviationMapLocked());
    return resolved ? *raw.find(*resolved) : nullptr;
}

// The combined relative table has the same keys as the combined raw set, so names resolve
// identically. The values are returned as a copy.
std::optional<std::vector<int>> TheoryResources::getChordTypeDefArray(std::string_view name) const {
    std::lock_guard lock(mutex_);
    const auto& table = chordDefinitionsLocked();
    const auto resolved = resolveName(table, name, abbreviationMapLocked());
    if (!resolved) return std::nullopt;
    return *table.find(*resolved);
}

// ---------------------------------------------------------------- modes and patterns

const NamedTable<std::vector<std::string>>& TheoryResources::scaleModeNames() const {
    std::lock_guard lock(mutex_);
    if (!modeNames_.value) {
        const auto dict = loadResourceDictionary(folder_, "ScaleModeNames");
        if (!dict) {
            static const NamedTable<std::vector<std::string>> empty;
            return empty;
        }
        NamedTable<std::vector<std::string>> table;
        for (const auto& [scale, names] : *dict) {
            if (const auto* list = names.list())
                table.insertOrAssign(scale, textList(*list, "ScaleModeNames"));
            else
                logWarning("ScaleModeNames: \"" + scale + "\" is not a list; skipped");
        }
        modeNames_.value = std::move(table);
    }
    return *modeNames_.value;
}

// An unlisted scale type falls back to the "Other" entry. For example, with 7 names, mode numbers
// 0..6 are valid and 7 or -1 give nothing.
std::optional<std::string> TheoryResources::scaleModeNameForScale(std::string_view scaleType,
                                                                  int modeNumber) const {
    const auto& table = scaleModeNames();
    const auto* names = table.find(scaleType);
    if (!names) names = table.find("Other");
    if (!names || modeNumber < 0 || static_cast<std::size_t>(modeNumber) >= names->size())
        return std::nullopt;
    return (*names)[static_cast<std::size_t>(modeNumber)];
}

// Files 1..7 are read in order and concatenated, and a missing one is skipped. The result is
// cached even when every file is missing.
const ChordPatterns& TheoryResources::chordPatternArray() const {
    std::lock_guard lock(mutex_);
    if (!patterns_.value) {
        std::vector<std::int32_t> values;
        for (int file = 1; file <= 7; ++file) {
            const std::string name = "ChordPatterns" + std::to_string(file);
            const auto list = loadResourceArray(folder_, name);
            if (!list) continue;
            for (const auto& entry : *list) {
                const auto n = integerValue(entry);
                // The warning is keyed per file, so a file with many bad entries logs once.
                if (!n || *n < INT32_MIN || *n > INT32_MAX)
                    logOnce(name + "-entry", LogLevel::Warning,
                            name + ": an entry is not an integer; read as an empty slot");
                // A bad entry becomes 0 rather than being dropped. This keeps every later value at
                // its position in the groups of four that ChordPatterns reads.
                values.push_back(
                    n && *n >= INT32_MIN && *n <= INT32_MAX ? static_cast<std::int32_t>(*n) : 0);
            }
        }
        patterns_.value = ChordPatterns::fromIntegers(values);
    }
    return *patterns_.value;
}

// ---------------------------------------------------------------- tempo, sounds, help

const Value::Dict& TheoryResources::tempoDict() const {
    std::lock_guard lock(mutex_);
    return dictLocked("TempoNames", tempoDict_);
}

// Each entry must be a two-element list of integers, and both bounds are inclusive. The first
// match in the dictionary's iteration order wins. For example, with [60, 76], a bpm of 72 returns
// that tempo's name upper-cased.
std::string TheoryResources::tempoNameForBPM(int bpm) const {
    for (const auto& [name, range] : tempoDict()) {
        const auto* list = range.list();
        if (!list || list->size() != 2) continue;
        const auto low = integerValue((*list)[0]);
        const auto high = integerValue((*list)[1]);
        if (low && high && *low <= bpm && bpm <= *high) return asciiUpper(name);
    }
    return "UNKNOWN TEMPO";
}

const Value::Dict& TheoryResources::soundNames() const {
    std::lock_guard lock(mutex_);
    return dictLocked("SoundNames", soundNames_);
}

// The identifiers come out in the dictionary's key order.
std::vector<std::string> TheoryResources::soundIdentifiers() const {
    std::vector<std::string> ids;
    for (const auto& entry : soundNames()) ids.push_back(entry.first);
    return ids;
}

// Only a text value counts as an icon. A missing or non-text entry gives nothing.
std::optional<std::string> TheoryResources::soundIcon(std::string_view soundIdentifier) const {
    const auto& names = soundNames();
    const auto it = names.find(soundIdentifier);
    if (it == names.end() || !it->second.isString()) return std::nullopt;
    return *it->second.string();
}

const Value::Dict& TheoryResources::helpPaths() const {
    std::lock_guard lock(mutex_);
    return dictLocked("HelpPaths", helpPaths_);
}

// A missing or non-text entry gives "", which helpBundle treats as "no help book".
std::string TheoryResources::getHelpPath(std::string_view key) const {
    const auto& paths = helpPaths();
    const auto it = paths.find(key);
    if (it == paths.end() || !it->second.isString()) return "";
    return *it->second.string();
}

// Joins the parts in key order and skips any that are empty. Without pages the loop stops before
// HELP_FILES_PATH.
std::filesystem::path TheoryResources::helpFolder(bool pages) const {
    std::filesystem::path folder;
    for (const char* key : {"HELP_BOOK_PATH", "HELP_BOOK_NAME", "HELP_FILES_PATH"}) {
        if (!pages && std::string_view(key) == "HELP_FILES_PATH") break;
        std::string part = getHelpPath(key);
        // Each part names a folder below the one before, whatever slashes it starts with.
        while (!part.empty() && part.front() == '/') part.erase(0, 1);
        if (!part.empty()) folder /= part;
    }
    return folder;
}

// Without a book name there is no bundle, even when the other help keys are set.
std::filesystem::path TheoryResources::helpBundle() const {
    if (getHelpPath("HELP_BOOK_NAME").empty()) return {};
    return folder_ / helpFolder();
}

// The bundle path is made absolute, relative to the current directory when the resources folder is
// itself relative, before it is turned into a file URL.
std::string TheoryResources::baseLocalURL() const {
    const auto bundle = helpBundle();
    if (bundle.empty()) return "";
    return fileUrl(std::filesystem::absolute(bundle));
}

}  // namespace doveded
