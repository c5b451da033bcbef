#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/ordered_dict.h"

namespace doveded {

// A typed value as the user-defaults store, property lists and JSON output hold them.
// Dates are seconds since the Unix epoch, kept apart from reals so that they round-trip.
class Value {
  public:
    using List = std::vector<Value>;
    using Dict = BasicOrderedDict<Value>;  // keeps file order
    struct Date {
        double secondsSinceEpoch = 0;
        bool operator==(const Date&) const = default;
    };
    struct Null {
        bool operator==(const Null&) const = default;
    };

    Value() = default;
    Value(Null) {}
    Value(bool b) : v_(b) {}
    Value(int i) : v_(static_cast<std::int64_t>(i)) {}
    Value(std::int64_t i) : v_(i) {}
    Value(double d) : v_(d) {}
    Value(float f) : v_(static_cast<double>(f)) {}
    Value(const char* s) : v_(std::string(s)) {}
    Value(std::string s) : v_(std::move(s)) {}
    Value(std::string_view s) : v_(std::string(s)) {}
    Value(Date d) : v_(d) {}
    Value(List l) : v_(std::move(l)) {}
    Value(Dict d) : v_(std::move(d)) {}

    bool isNull() const { return std::holds_alternative<Null>(v_); }
    bool isBool() const { return std::holds_alternative<bool>(v_); }
    bool isInt() const { return std::holds_alternative<std::int64_t>(v_); }
    bool isReal() const { return std::holds_alternative<double>(v_); }
    bool isNumber() const { return isBool() || isInt() || isReal(); }
    bool isString() const { return std::holds_alternative<std::string>(v_); }
    bool isDate() const { return std::holds_alternative<Date>(v_); }
    bool isList() const { return std::holds_alternative<List>(v_); }
    bool isDict() const { return std::holds_alternative<Dict>(v_); }

    // Numeric reads convert between booleans, integers and reals; anything else is absent.
    std::optional<bool> toBool() const;
    std::optional<std::int64_t> toInt() const;
    std::optional<double> toReal() const;
    const std::string* string() const { return std::get_if<std::string>(&v_); }
    const Date* date() const { return std::get_if<Date>(&v_); }
    const List* list() const { return std::get_if<List>(&v_); }
    const Dict* dict() const { return std::get_if<Dict>(&v_); }
    List* list() { return std::get_if<List>(&v_); }
    Dict* dict() { return std::get_if<Dict>(&v_); }

    // Dictionary lookup; nullptr when this is not a dictionary or has no such key.
    const Value* find(std::string_view key) const;

    bool operator==(const Value&) const = default;

    // Compact JSON; dates become ISO-8601 texts, reals keep a decimal point.
    std::string toJson(bool pretty = false) const;

  private:
    std::variant<Null, bool, std::int64_t, double, std::string, Date, List, Dict> v_;
};

// Escapes a text for a JSON string literal (without the quotes).
std::string jsonEscape(std::string_view s);

}  // namespace doveded
