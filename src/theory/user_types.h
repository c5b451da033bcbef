#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "theory/spelling.h"

namespace doveded {

class TheoryResources;

// A chord or scale type the user defined, in the same element texts as the resource files
// (1, ♭3, 5, (9)). Kept in the record store; TheoryResources lays it over the built-in sets.
struct UserTypeDefinition {
    std::string name;
    bool scale = false;
    std::vector<std::string> elements;
    bool operator==(const UserTypeDefinition&) const = default;
};

// The degrees as the user types them ("1 b3 5 (9)", "1, ♭3, 5") split into element texts,
// with b and # written ♭ and ♯.
std::vector<std::string> splitDegrees(std::string_view text);

// Why the definition cannot be kept, in words for the user; nothing when it can. A definition
// starts on the root 1, names each note once, has degrees 1 to 14 (a scale 1 to 7, ascending,
// none optional), and takes no name a built-in type of its kind already has (for chords also
// no name that reads as an abbreviation of one). `builtIns` may hold user types: they do not
// count, so saving a user type again under its name replaces it.
std::optional<std::string> userTypeProblem(const UserTypeDefinition& definition,
                                           const TheoryResources& builtIns);

// The notes of the definition on the root, one per element in element order; empty when the
// definition has a problem with its degrees.
std::vector<std::string> spellUserType(const UserTypeDefinition& definition,
                                       const SpelledNote& root);

}  // namespace doveded
