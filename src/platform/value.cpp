/*
 * Implements Value's numeric reads, dictionary lookup and JSON output. The to* readers accept a
 * bool, an integer or a real and convert between them, returning nothing for texts, dates, lists
 * and dictionaries. writeJson recurses through lists and dictionaries, using writeReal so that
 * reals keep a decimal point and jsonEscape for keys and texts.
 */
#include "platform/value.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace doveded {

std::optional<bool> Value::toBool() const {
    if (auto b = std::get_if<bool>(&v_)) return *b;
    // Any non-zero number reads as true, NaN included, since NaN compares unequal to 0.
    if (auto i = std::get_if<std::int64_t>(&v_)) return *i != 0;
    if (auto d = std::get_if<double>(&v_)) return *d != 0.0;
    return std::nullopt;
}

std::optional<std::int64_t> Value::toInt() const {
    if (auto i = std::get_if<std::int64_t>(&v_)) return *i;
    if (auto b = std::get_if<bool>(&v_)) return *b ? 1 : 0;
    if (auto d = std::get_if<double>(&v_)) {
        // Reals beyond about ±9.2e18, and infinite or NaN reals, are refused because converting
        // them to int64 is undefined; others truncate toward zero, so 2.9 gives 2 and -2.9 gives
        // -2.
        if (!std::isfinite(*d) || std::fabs(*d) > 9.2e18) return std::nullopt;
        return static_cast<std::int64_t>(*d);
    }
    return std::nullopt;
}

std::optional<double> Value::toReal() const {
    if (auto d = std::get_if<double>(&v_)) return *d;
    // Integers beyond 2^53 may lose precision here.
    if (auto i = std::get_if<std::int64_t>(&v_)) return static_cast<double>(*i);
    if (auto b = std::get_if<bool>(&v_)) return *b ? 1.0 : 0.0;
    return std::nullopt;
}

const Value* Value::find(std::string_view key) const {
    const Dict* d = dict();
    if (!d) return nullptr;
    auto it = d->find(key);
    return it == d->end() ? nullptr : &it->second;
}

std::string jsonEscape(std::string_view s) {
    std::string out;
    out.reserve(s.size() + 2);
    for (unsigned char c : s) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out;
}

namespace {

void writeReal(std::string& out, double d) {
    if (!std::isfinite(d)) {
        out += "null";
        return;
    }
    char buf[32];
    // %.17g always reads back as the same double and serves as the fallback; the loop then
    // searches for fewer digits, starting from 6.
    std::snprintf(buf, sizeof buf, "%.17g", d);
    // Prefer the shortest text that reads back to the same number.
    for (int prec = 6; prec < 17; ++prec) {
        char tryBuf[32];
        std::snprintf(tryBuf, sizeof tryBuf, "%.*g", prec, d);
        if (std::strtod(tryBuf, nullptr) == d) {
            std::snprintf(buf, sizeof buf, "%s", tryBuf);
            break;
        }
    }
    std::string s = buf;
    // Without a point, e or E, the text would read back as an integer, so 3.0, which %g prints as
    // 3, becomes 3.0; 1e+20 already has an e and is left alone.
    if (s.find_first_of(".eE") == std::string::npos) s += ".0";
    out += s;
}

void indent(std::string& out, bool pretty, int depth) {
    if (!pretty) return;
    out += '\n';
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
}

}  // namespace

// Compact output separates items with ", ". Pretty output puts each item on its own line two
// spaces deeper and returns the closing bracket to the parent's depth, so {"a": 1} prints as {,
// then   "a": 1, then }. Empty containers stay [] or {} in both forms.
static void writeJson(const Value& v, std::string& out, bool pretty, int depth) {
    if (v.isNull()) {
        out += "null";
    } else if (v.isBool()) {
        out += *v.toBool() ? "true" : "false";
    } else if (v.isInt()) {
        out += std::to_string(*v.toInt());
    } else if (v.isReal()) {
        writeReal(out, *v.toReal());
    } else if (auto s = v.string()) {
        out += '"';
        out += jsonEscape(*s);
        out += '"';
    } else if (auto d = v.date()) {
        // Fractional seconds are dropped, and the time is written in UTC.
        std::time_t t = static_cast<std::time_t>(d->secondsSinceEpoch);
        std::tm tm{};
        gmtime_r(&t, &tm);
        char buf[32];
        std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
        out += '"';
        out += buf;
        out += '"';
    } else if (auto l = v.list()) {
        out += '[';
        bool first = true;
        for (const auto& e : *l) {
            if (!first) out += pretty ? "," : ", ";
            first = false;
            if (pretty) indent(out, pretty, depth + 1);
            writeJson(e, out, pretty, depth + 1);
        }
        if (pretty && !l->empty()) indent(out, pretty, depth);
        out += ']';
    } else if (auto m = v.dict()) {
        out += '{';
        bool first = true;
        for (const auto& [k, e] : *m) {
            if (!first) out += pretty ? "," : ", ";
            first = false;
            if (pretty) indent(out, pretty, depth + 1);
            out += '"';
            out += jsonEscape(k);
            out += "\": ";
            writeJson(e, out, pretty, depth + 1);
        }
        if (pretty && !m->empty()) indent(out, pretty, depth);
        out += '}';
    }
}

std::string Value::toJson(bool pretty) const {
    std::string out;
    writeJson(*this, out, pretty, 0);
    return out;
}

}  // namespace doveded
