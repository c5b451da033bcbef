/*
 * Converts between libplist node trees and Value, and writes files so that a crash leaves either
 * the old or the new contents. Parsing picks the binary or XML reader from the bytes, copies the
 * tree into a Value with fromPlist, then frees the tree. Writing builds a tree with toPlist,
 * prints it as XML and frees it. Node kinds that fromPlist has no use for become Null, and toPlist
 * leaves Null members out.
 */
#include "platform/property_list.h"

#include <fcntl.h>
#include <plist/plist.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

namespace doveded {

namespace {

// Apple's reference date (2001-01-01) in Unix seconds; libplist counts from it.
constexpr double kAppleEpoch = 978307200.0;

Value fromPlist(plist_t node, int depth) {
    // Nesting deeper than 64 levels becomes Null, which bounds the recursion a crafted file can
    // cause; Value{} holds the Null alternative.
    if (!node || depth > 64) return Value{};
    switch (plist_get_node_type(node)) {
        case PLIST_BOOLEAN: {
            uint8_t b = 0;
            plist_get_bool_val(node, &b);
            return Value(b != 0);
        }
        case PLIST_UINT: {
            uint64_t u = 0;
            plist_get_uint_val(node, &u);
            // Values above the signed maximum wrap to negative. This undoes toPlist, which stores
            // negatives as their bit pattern: -1 is written as 0xFFFFFFFFFFFFFFFF and read back as
            // -1.
            return Value(static_cast<std::int64_t>(u));
        }
        case PLIST_REAL: {
            double d = 0;
            plist_get_real_val(node, &d);
            return Value(d);
        }
        case PLIST_STRING: {
            // By pointer and length: the copying getter aborts on a text holding a NUL byte,
            // which a damaged file can.
            uint64_t length = 0;
            const char* s = plist_get_string_ptr(node, &length);
            // strnlen stops at the first NUL within the given length, so any text after such a
            // byte is dropped.
            return Value(s ? std::string(s, strnlen(s, length)) : std::string());
        }
        case PLIST_DATE: {
            int32_t sec = 0, usec = 0;
            plist_get_date_val(node, &sec, &usec);
            return Value(Value::Date{kAppleEpoch + sec + usec * 1e-6});
        }
        case PLIST_ARRAY: {
            Value::List list;
            uint32_t n = plist_array_get_size(node);
            list.reserve(n);
            for (uint32_t i = 0; i < n; ++i)
                list.push_back(fromPlist(plist_array_get_item(node, i), depth + 1));
            return Value(std::move(list));
        }
        case PLIST_DICT: {
            Value::Dict dict;
            plist_dict_iter it = nullptr;
            plist_dict_new_iter(node, &it);
            for (;;) {
                char* key = nullptr;
                plist_t item = nullptr;
                plist_dict_next_item(node, it, &key, &item);
                // A null item marks the end; the key is freed on every pass, the last one
                // included.
                if (!item) {
                    free(key);
                    break;
                }
                if (key) dict.emplace(key, fromPlist(item, depth + 1));
                free(key);
            }
            free(it);
            return Value(std::move(dict));
        }
        default:
            // Data, keys and UIDs have no use in our files.
            return Value{};
    }
}

plist_t toPlist(const Value& v) {
    if (v.isBool()) return plist_new_bool(*v.toBool() ? 1 : 0);
    if (v.isInt()) {
        // libplist 2.2 stores signed values in its unsigned node; the two's complement
        // bit pattern reads back as the same signed number.
        return plist_new_uint(static_cast<uint64_t>(*v.toInt()));
    }
    if (v.isReal()) return plist_new_real(*v.toReal());
    if (auto s = v.string()) return plist_new_string(s->c_str());
    if (auto d = v.date()) {
        double rel = d->secondsSinceEpoch - kAppleEpoch;
        // Both parts truncate toward zero. A date 1.5 seconds after the reference gives sec 1 and
        // usec 500000, and a date before the reference gives parts that are zero or negative.
        auto sec = static_cast<int32_t>(rel);
        auto usec = static_cast<int32_t>((rel - sec) * 1e6);
        return plist_new_date(sec, usec);
    }
    if (auto l = v.list()) {
        plist_t a = plist_new_array();
        for (const auto& e : *l)
            if (!e.isNull()) plist_array_append_item(a, toPlist(e));
        return a;
    }
    if (auto m = v.dict()) {
        plist_t d = plist_new_dict();
        for (const auto& [k, e] : *m)
            if (!e.isNull()) plist_dict_set_item(d, k.c_str(), toPlist(e));
        return d;
    }
    return nullptr;
}

}  // namespace

std::optional<Value> parsePropertyList(const std::string& bytes) {
    // Empty input and input over 1 GiB (1u << 30 bytes) are refused, which also keeps the size
    // within the uint32_t that the libplist calls take.
    if (bytes.empty() || bytes.size() > (1u << 30)) return std::nullopt;
    plist_t root = nullptr;
    if (plist_is_binary(bytes.data(), static_cast<uint32_t>(bytes.size()))) {
        plist_from_bin(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
    } else {
        plist_from_xml(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
    }
    if (!root) return std::nullopt;
    Value v = fromPlist(root, 0);
    plist_free(root);
    return v;
}

std::optional<Value> readPropertyList(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return parsePropertyList(bytes);
}

std::string toPropertyListXml(const Value& value) {
    plist_t root = toPlist(value);
    // Only a Null value yields no node, so a null top-level value is written as an empty
    // dictionary.
    if (!root) root = plist_new_dict();
    char* xml = nullptr;
    uint32_t len = 0;
    plist_to_xml(root, &xml, &len);
    std::string out(xml ? xml : "", len);
    free(xml);
    plist_free(root);
    return out;
}

bool writeFileAtomically(const std::filesystem::path& path, const std::string& bytes,
                         std::string* error) {
    auto fail = [&](const std::string& what) {
        if (error) *error = what + ": " + std::strerror(errno);
        return false;
    };
    std::filesystem::path tmp = path;
    // The temporary file sits beside the target, as settings.plist.tmp-1234 for process 1234, so
    // the rename stays within one file system; O_TRUNC clears any leftover from an earlier run
    // with the same process id.
    tmp += ".tmp-" + std::to_string(::getpid());
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return fail("cannot create " + tmp.string());
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    // write may take fewer bytes than asked, so the loop advances by what was taken and retries
    // calls that a signal interrupted.
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            ::unlink(tmp.c_str());
            return fail("cannot write " + tmp.string());
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    // fsync comes before rename so the data is on disk before the name points at it; an error from
    // close also counts as a failed flush.
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        ::unlink(tmp.c_str());
        return fail("cannot flush " + tmp.string());
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return fail("cannot replace " + path.string());
    }
    return true;
}

}  // namespace doveded
