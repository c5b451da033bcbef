/*
 * Finds and reads property-list resource files in a folder, and reads loose property-list values
 * as integers, truth values and text lists. Reading checks for a regular file first, so a missing
 * file gives nothing without reaching the parser; each loader then accepts only its expected root
 * kind. The value helpers are lenient: numeric texts count as integers, and bad list entries keep
 * their place.
 */
#include "theory/resource_files.h"

#include <charconv>

#include "platform/log.h"
#include "platform/property_list.h"
#include "theory/notes.h"

namespace doveded {

std::filesystem::path resourceFilePath(const std::filesystem::path& folder, std::string_view name) {
    return folder / (std::string(name) + ".plist");
}

namespace {
std::optional<Value> readResource(const std::filesystem::path& folder, std::string_view name) {
    // The error_code overload reports a failing check as false instead of throwing.
    std::error_code ec;
    const auto path = resourceFilePath(folder, name);
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    return readPropertyList(path);
}
}  // namespace

std::optional<Value::Dict> loadResourceDictionary(const std::filesystem::path& folder,
                                                  std::string_view name) {
    auto value = readResource(folder, name);
    if (!value || !value->isDict()) return std::nullopt;
    return std::move(*value->dict());
}

std::optional<Value::List> loadResourceArray(const std::filesystem::path& folder,
                                             std::string_view name) {
    auto value = readResource(folder, name);
    if (!value || !value->isList()) return std::nullopt;
    return std::move(*value->list());
}

std::optional<Value::Dict> loadProgressions(const std::filesystem::path& folder) {
    return loadResourceDictionary(folder, "Progressions");
}

std::optional<Value::Dict> loadMovableChordShapes(const std::filesystem::path& folder) {
    return loadResourceDictionary(folder, "MovableChordShapes");
}

std::optional<std::int64_t> integerValue(const Value& value) {
    // A true/false value gives nothing, whatever toInt would make of it.
    if (value.isBool()) return std::nullopt;
    if (value.isInt() || value.isReal()) return value.toInt();
    if (const auto* s = value.string()) {
        std::string_view text = *s;
        // Only spaces and tabs are trimmed: " 42\t" reads as 42, while "4 2" fails because
        // from_chars stops at the inner space.
        while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
            text.remove_prefix(1);
        while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
        // from_chars takes no leading plus sign, so it is dropped by hand; "+7" reads as 7.
        if (!text.empty() && text.front() == '+') text.remove_prefix(1);
        std::int64_t n = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
        // The whole text must be consumed and fit in 64 bits: "12abc" and out-of-range numbers
        // give nothing.
        if (ec == std::errc() && end == text.data() + text.size() && !text.empty()) return n;
    }
    return std::nullopt;
}

bool booleanValueForKey(const Value* value) {
    if (!value) return false;
    if (value->isNumber()) return value->toInt().value_or(0) != 0;
    if (const auto* s = value->string()) {
        // Compared in ASCII lower case, so "YES" and "True" count; the text "1" does not.
        const auto lower = asciiLower(*s);
        return lower == "true" || lower == "yes";
    }
    return false;
}

std::vector<std::string> textList(const Value::List& list, std::string_view what) {
    std::vector<std::string> out;
    out.reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (const auto* s = list[i].string()) {
            out.push_back(*s);
        } else {
            logOnce(std::string(what) + "#" + std::to_string(i), LogLevel::Warning,
                    std::string(what) + ": entry " + std::to_string(i) + " is not a text");
            out.emplace_back();
        }
    }
    return out;
}

}  // namespace doveded
