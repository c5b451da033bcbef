#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "instrument/named_tunings.h"
#include "theory/user_types.h"

namespace doveded {

class DovededSharedData;
class RecordStore;

// The user's own tunings and chord and scale types, kept in the record store, beside the
// built-in ones. Saving refuses with a reason in words for the user (nothing on success) and
// never takes a built-in name. Main thread.
class UserLibrary {
  public:
    explicit UserLibrary(DovededSharedData& hub) : hub_(hub) {}

    // --- tunings
    // The instrument's built-in tunings, then the user's, by name.
    std::vector<NamedTuning> tunings(std::string_view instrument);
    std::vector<NamedTuning> userTunings(std::string_view instrument);
    // Saves (or replaces) the user's tuning of that name.
    std::optional<std::string> saveTuning(std::string_view instrument, const std::string& name,
                                          const std::vector<int>& offsets);
    bool deleteTuning(std::string_view instrument, std::string_view name);

    // --- chord and scale types
    std::optional<std::string> problem(const UserTypeDefinition& definition) const;
    // Saves (or replaces) the type and lays it over the theory tables at once.
    std::optional<std::string> saveType(const UserTypeDefinition& definition);
    bool deleteType(std::string_view name, bool scale);

  private:
    DovededSharedData& hub_;
};

// The user types kept in the store, as the theory tables take them.
std::vector<UserTypeDefinition> storedUserTypes(const RecordStore& store);

}  // namespace doveded
