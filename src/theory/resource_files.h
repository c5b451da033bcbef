#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/value.h"

namespace doveded {

// The file of a named resource: <folder>/<name>.plist.
std::filesystem::path resourceFilePath(const std::filesystem::path& folder, std::string_view name);

// Reads a resource property list whose root must be a dictionary (or an array). Nothing when
// the file is missing, unreadable or has another root; no message (a missing file is normal).
std::optional<Value::Dict> loadResourceDictionary(const std::filesystem::path& folder,
                                                  std::string_view name);
std::optional<Value::List> loadResourceArray(const std::filesystem::path& folder,
                                             std::string_view name);

// Per-instrument-model files: the chord progression suggestions and the movable chord shapes.
std::optional<Value::Dict> loadProgressions(const std::filesystem::path& folder);
std::optional<Value::Dict> loadMovableChordShapes(const std::filesystem::path& folder);

// A value read as an integer: a number (reals truncate), or a text holding a decimal integer.
std::optional<std::int64_t> integerValue(const Value& value);

// Truth value of a true/false field: absent false; a number true unless 0; a text true when
// it is "true" or "yes" in any case; anything else false.
bool booleanValueForKey(const Value* value);

// The texts of a list; entries that are not texts become "" so that indices stay aligned.
std::vector<std::string> textList(const Value::List& list, std::string_view what);

}  // namespace doveded
