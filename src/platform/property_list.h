#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/value.h"

namespace doveded {

// Reads a property list, XML or binary. Nothing when the file is missing or not a property list.
std::optional<Value> readPropertyList(const std::filesystem::path& path);
std::optional<Value> parsePropertyList(const std::string& bytes);
// Serialises a value as an XML property list. Null values are left out of dictionaries/lists.
std::string toPropertyListXml(const Value& value);

// Writes bytes so that readers see either the old file or the whole new one: a temporary file
// beside it, flushed to disk, then renamed over. Returns false (and keeps the old file) on any
// failure; `error` then says why.
bool writeFileAtomically(const std::filesystem::path& path, const std::string& bytes,
                         std::string* error = nullptr);

}  // namespace doveded
