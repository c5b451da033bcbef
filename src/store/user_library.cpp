/*
 * Keeps the user's own tunings and chord and scale types in the record store reached through the
 * shared hub, and merges them with the built-in ones. Tuning lists put the built-ins first and the
 * user's entries after, in store order. A save checks its input and returns a sentence for the
 * user, or nothing on success. After each successful save or delete of a type, every stored type
 * is reloaded into the theory tables and the unused catalogue entries are cleared, so both follow
 * the store rather than the single change.
 */
#include "store/user_library.h"

#include <algorithm>
#include <cctype>

#include "instrument/instrument_tools_model.h"
#include "store/doveded_shared_data.h"
#include "theory/notes.h"

namespace doveded {

namespace {

// Measured with utf8Length rather than by the byte size of the string.
constexpr std::size_t kLongestTuningName = 40;

// Also true for an empty string, since all_of holds on an empty range, so an empty name is refused
// just like a name of spaces.
bool blank(std::string_view s) {
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
}

}  // namespace

// Copies the name, scale flag and elements of each stored type, in the order the store returns
// them; the ids are dropped.
std::vector<UserTypeDefinition> storedUserTypes(const RecordStore& store) {
    std::vector<UserTypeDefinition> out;
    for (auto& t : store.fetchUserTypes()) out.push_back({t.name, t.scale, t.elements});
    return out;
}

std::vector<NamedTuning> UserLibrary::userTunings(std::string_view instrument) {
    std::vector<NamedTuning> out;
    // Read once, so every tuning in the list is spelled for the same key flatness.
    const bool flat = hub_.currentKeyIsFlat();
    for (auto& stored : hub_.managedObjectContext().fetchTunings()) {
        // Instrument names must match exactly.
        if (stored.instrument != instrument) continue;
        auto t = tuningFromOffsets(hub_.instrumentCatalogue(), instrument, stored.name,
                                   stored.offsets, flat);
        t.user = true;
        out.push_back(std::move(t));
    }
    return out;
}

std::vector<NamedTuning> UserLibrary::tunings(std::string_view instrument) {
    auto out = builtInTunings(hub_.instrumentCatalogue(), instrument);
    // An instrument without built-in tunings gets an empty list even when the store holds user
    // tunings under its name, in line with saveTuning's refusal.
    if (out.empty()) return out;
    for (auto& t : userTunings(instrument)) out.push_back(std::move(t));
    return out;
}

std::optional<std::string> UserLibrary::saveTuning(std::string_view instrument,
                                                   const std::string& name,
                                                   const std::vector<int>& offsets) {
    const auto builtIns = builtInTunings(hub_.instrumentCatalogue(), instrument);
    if (builtIns.empty()) return std::string(instrument) + " has no tunings to choose.";
    if (blank(name)) return std::string("Give the tuning a name.");
    if (utf8Length(name) > kLongestTuningName)
        return "The name is too long: at most " + std::to_string(kLongestTuningName) +
               " characters.";
    if (std::any_of(builtIns.begin(), builtIns.end(),
                    [&](const NamedTuning& t) { return t.name == name; }))
        return "\"" + name + "\" is a built-in tuning; choose another name.";
    // The string count comes from the first built-in tuning, and the offsets are cut or padded
    // with zeros to that count: for four strings, {1,2,3,4,5} becomes {1,2,3,4} and {2} becomes
    // {2,0,0,0}.
    const auto strings = builtIns.front().offsets.size();
    std::vector<int> kept(offsets.begin(), offsets.begin() + std::min(offsets.size(), strings));
    kept.resize(strings, 0);
    // Checked after padding, so every offset that is saved lies in the tools model's range.
    for (int o : kept)
        if (o < InstrumentToolsModel::kMinOffset || o > InstrumentToolsModel::kMaxOffset)
            return std::string("A string is tuned beyond five semitones.");
    StoredTuning stored{std::nullopt, std::string(instrument), name, kept};
    if (!hub_.managedObjectContext().saveTuning(stored))
        return std::string("The tuning could not be saved.");
    return std::nullopt;
}

bool UserLibrary::deleteTuning(std::string_view instrument, std::string_view name) {
    auto& store = hub_.managedObjectContext();
    // Deletes only the first record that matches both instrument and name and carries an id, and
    // returns the store's result; false when nothing matches.
    for (const auto& t : store.fetchTunings())
        if (t.instrument == instrument && t.name == name && t.id) return store.deleteTuning(*t.id);
    return false;
}

std::optional<std::string> UserLibrary::problem(const UserTypeDefinition& definition) const {
    return userTypeProblem(definition, hub_.theory());
}

std::optional<std::string> UserLibrary::saveType(const UserTypeDefinition& definition) {
    // Validation comes first, so nothing reaches the store when the definition has a problem.
    if (auto why = problem(definition)) return why;
    auto& store = hub_.managedObjectContext();
    StoredUserType stored{std::nullopt, definition.name, definition.scale, definition.elements};
    if (!store.saveUserType(stored)) return std::string("The type could not be saved.");
    // The tables are rebuilt from the full stored set, not patched with this definition alone.
    hub_.theory().setUserTypes(storedUserTypes(store));
    // Fingerings found for an earlier definition of the name must not be shown for this one.
    hub_.instrumentCatalogue().clearUnused();
    return std::nullopt;
}

bool UserLibrary::deleteType(std::string_view name, bool scale) {
    auto& store = hub_.managedObjectContext();
    for (const auto& t : store.fetchUserTypes()) {
        // Name and scale flag must both match, so a chord type and a scale type with the same name
        // are kept apart.
        if (t.name != name || t.scale != scale || !t.id) continue;
        // On a failed delete, the theory tables and the current selections are left untouched.
        if (!store.deleteUserType(*t.id)) return false;
        hub_.theory().setUserTypes(storedUserTypes(store));
        hub_.instrumentCatalogue().clearUnused();
        // The screens must not go on asking for a type that is gone.
        if (scale && hub_.scaleType() == name) hub_.setScaleType("Major");
        if (!scale && hub_.chordType() == name) hub_.setChordType("Major");
        return true;
    }
    return false;
}

}  // namespace doveded
