/*
 * Reads look in the stored values, then in the registered defaults, under one lock, and the typed
 * readers convert or reject what object() returns. Each change to stored values calls changed()
 * with the lock held. The file store uses that hook to rewrite its property-list file at once,
 * staying dirty until a write succeeds. Loading happens once, in the constructor.
 */
#include "platform/key_value_store.h"

#include <chrono>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/log.h"
#include "platform/property_list.h"

namespace doveded {

std::optional<Value> KeyValueStore::object(std::string_view key) const {
    std::lock_guard lock(mutex_);
    // Stored values shadow registered defaults, so a default only shows for keys never set or
    // since removed.
    if (auto it = values_.find(key); it != values_.end()) return it->second;
    if (auto it = registered_.find(key); it != registered_.end()) return it->second;
    return std::nullopt;
}

std::optional<bool> KeyValueStore::boolean(std::string_view key) const {
    auto v = object(key);
    // A value of a kind that cannot convert gives nullopt here, just as a missing key does.
    return v ? v->toBool() : std::nullopt;
}

std::optional<std::int64_t> KeyValueStore::integer(std::string_view key) const {
    auto v = object(key);
    return v ? v->toInt() : std::nullopt;
}

std::optional<double> KeyValueStore::real(std::string_view key) const {
    auto v = object(key);
    return v ? v->toReal() : std::nullopt;
}

std::optional<std::string> KeyValueStore::text(std::string_view key) const {
    auto v = object(key);
    if (!v || !v->string()) return std::nullopt;
    return *v->string();
}

std::optional<Value::List> KeyValueStore::list(std::string_view key) const {
    auto v = object(key);
    if (!v || !v->list()) return std::nullopt;
    return *v->list();
}

std::optional<Value::Dict> KeyValueStore::dictionary(std::string_view key) const {
    auto v = object(key);
    if (!v || !v->dict()) return std::nullopt;
    return *v->dict();
}

void KeyValueStore::set(std::string_view key, Value value) {
    std::lock_guard lock(mutex_);
    // Setting a null Value deletes the key, so the registered default shows again; changed() runs
    // even when nothing was stored.
    if (value.isNull()) {
        values_.erase(key);
    } else {
        values_.insert_or_assign(key, std::move(value));
    }
    changed();
}

void KeyValueStore::remove(std::string_view key) {
    std::lock_guard lock(mutex_);
    // Unlike set, removing an absent key skips changed(), so no file write happens.
    if (auto it = values_.find(key); it != values_.end()) {
        values_.erase(it);
        changed();
    }
}

void KeyValueStore::registerDefaults(const Value::Dict& defaults) {
    std::lock_guard lock(mutex_);
    // Later registrations replace earlier defaults key by key, with no changed() call, since
    // defaults are not part of the stored values.
    for (const auto& [k, v] : defaults) registered_.insert_or_assign(k, v);
}

void KeyValueStore::removePersistentDomain() {
    std::lock_guard lock(mutex_);
    values_.clear();
    changed();
}

Value::Dict KeyValueStore::persistentValues() const {
    std::lock_guard lock(mutex_);
    return values_;
}

FileKeyValueStore::FileKeyValueStore(std::filesystem::path file) : file_(std::move(file)) {
    load();
}

FileKeyValueStore::~FileKeyValueStore() {
    std::lock_guard lock(mutex_);
    if (dirty_) writeLocked();
}

void FileKeyValueStore::load() {
    std::error_code ec;
    // A missing file means there is nothing to load: the store stays empty and nothing is moved
    // aside.
    if (!std::filesystem::exists(file_, ec)) return;
    std::ifstream in(file_, std::ios::binary);
    std::string bytes;
    if (in) bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // An unreadable stream and unparsable bytes both become nullopt and take the damaged-file path
    // below; so does a parsed list whose root is not a dictionary.
    auto parsed = in ? parsePropertyList(bytes) : std::nullopt;
    if (parsed && parsed->dict()) {
        values_ = *parsed->dict();
        return;
    }
    // Keep the damaged file for the user and start from the defaults.
    auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                     std::chrono::system_clock::now().time_since_epoch())
                     .count();
    // Seconds since the epoch in the name keep copies from separate runs apart.
    std::filesystem::path aside = file_;
    aside += ".damaged-" + std::to_string(stamp);
    std::filesystem::rename(file_, aside, ec);
    if (ec) {
        logWarning("Settings file " + file_.string() +
                   " is damaged and could not be moved aside (" + ec.message() +
                   "); using defaults");
    } else {
        damagedCopy_ = aside;
        logWarning("Settings file " + file_.string() + " is damaged; kept it as " + aside.string() +
                   " and using defaults");
    }
}

bool FileKeyValueStore::isWritable() const {
    std::lock_guard lock(mutex_);
    // Writability is only learned from a failed write, so this reads true until the first save
    // fails and stays false after that.
    return !warnedUnwritable_;
}

void FileKeyValueStore::changed() {
    // The store is marked dirty first, so a failed write leaves the change pending for
    // synchronize() or the destructor to try again.
    dirty_ = true;
    writeLocked();
}

bool FileKeyValueStore::writeLocked() {
    std::error_code ec;
    // A failure to create the folder is ignored here; the write below then fails and reports it.
    std::filesystem::create_directories(file_.parent_path(), ec);
    std::string error;
    if (!writeFileAtomically(file_, toPropertyListXml(Value(values_)), &error)) {
        if (!warnedUnwritable_) {
            warnedUnwritable_ = true;
            logWarning("Settings cannot be saved (" + error +
                       "); changes last only until the program ends");
        }
        return false;
    }
    dirty_ = false;
    return true;
}

bool FileKeyValueStore::synchronize() {
    std::lock_guard lock(mutex_);
    // With nothing pending this answers true without touching the disk.
    return !dirty_ || writeLocked();
}

}  // namespace doveded
