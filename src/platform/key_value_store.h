#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/value.h"

namespace doveded {

// The per-user key-value store that stands in for user defaults. Reads look at the stored
// values first, then at the registered defaults. Typed reads give nothing when the stored value
// is of another kind (numbers of any kind convert among themselves). Thread-safe.
class KeyValueStore {
  public:
    virtual ~KeyValueStore() = default;

    std::optional<Value> object(std::string_view key) const;
    std::optional<bool> boolean(std::string_view key) const;
    std::optional<std::int64_t> integer(std::string_view key) const;
    std::optional<double> real(std::string_view key) const;
    std::optional<std::string> text(std::string_view key) const;
    std::optional<Value::List> list(std::string_view key) const;
    std::optional<Value::Dict> dictionary(std::string_view key) const;
    bool contains(std::string_view key) const { return object(key).has_value(); }

    void set(std::string_view key, Value value);
    void remove(std::string_view key);

    // The registration domain: values used when nothing is stored. Never persisted.
    void registerDefaults(const Value::Dict& defaults);
    // Erases every stored value (the registration domain stays).
    void removePersistentDomain();
    // A snapshot of the stored values alone.
    Value::Dict persistentValues() const;

    // Writes pending changes; false when they could not be stored.
    virtual bool synchronize() { return true; }

  protected:
    // Called with the lock held after each change.
    virtual void changed() {}

    mutable std::mutex mutex_;
    Value::Dict values_;
    Value::Dict registered_;
};

class InMemoryKeyValueStore final : public KeyValueStore {};

// The real store: one XML property-list file, replaced atomically on every change. A damaged
// file is moved aside (".damaged-<time>") and the store starts empty; a folder that cannot be
// written leaves the store working in memory, said once in the log.
class FileKeyValueStore final : public KeyValueStore {
  public:
    explicit FileKeyValueStore(std::filesystem::path file);
    ~FileKeyValueStore() override;
    bool synchronize() override;

    const std::filesystem::path& file() const { return file_; }
    // Where a damaged file was moved at load, if it was.
    const std::optional<std::filesystem::path>& damagedCopy() const { return damagedCopy_; }
    bool isWritable() const;

  private:
    void changed() override;
    bool writeLocked();
    void load();

    std::filesystem::path file_;
    std::optional<std::filesystem::path> damagedCopy_;
    bool dirty_ = false;
    bool warnedUnwritable_ = false;
};

}  // namespace doveded
