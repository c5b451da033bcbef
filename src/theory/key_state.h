#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace doveded {

// Where the key state keeps the user's choices: the settings "key" and "scale". The hub
// implements it over its settings object; tests use a small in-memory one.
class KeySettings {
  public:
    virtual ~KeySettings() = default;
    virtual std::string key() const = 0;
    virtual void setKey(const std::string& key) = 0;
    virtual std::string scale() const = 0;
    virtual void setScale(const std::string& scale) = 0;
};

// The current key, its flat-key flag, the minor flag and the current chord and scale types.
// The key and the types are read lazily from the settings and written through on change.
// Thread-safe: screens change it on the main thread while searches read it elsewhere.
class KeyState {
  public:
    explicit KeyState(KeySettings& settings);
    KeyState(const KeyState&) = delete;
    KeyState& operator=(const KeyState&) = delete;

    // Start-up: reads the key, computes the flat flag, clears the minor flag.
    void restore();

    // The key name; read from the setting "key" on first use.
    std::string currentKey() const;
    // A missing name is refused (logged); otherwise stored and written to "key".
    void setCurrentKey(const std::optional<std::string>& keyName);
    bool currentKeyIsFlat() const;
    bool isCurrentlyMinor() const;

    // Read from the setting "scale" on first use.
    std::string chordType() const;
    std::string scaleType() const;
    // A chord type naming "Minor" or "Major" also sets the scale type (written to "scale") and
    // the minor flag; a key not written in the new mode takes its written name (D♭ minor is
    // C♯ minor, written to "key"); the flat flag is then recomputed.
    void setChordType(const std::string& name);
    // A scale type naming "Minor" or "Major" also sets the chord type; "scale" then receives
    // the chord type; the key takes its written name as above; the flat flag is recomputed.
    void setScaleType(const std::string& name);

    // Flat-key rule for any key name under the current minor flag.
    bool checkKeyIsFlat(std::string_view keyName) const;

  private:
    void ensureKeyLocked() const;
    void ensureTypesLocked() const;
    void recomputeFlatLocked() const;
    // Renames the key to its written name in the current mode; the new name when it changed.
    std::optional<std::string> writtenKeyLocked();

    KeySettings& settings_;
    mutable std::mutex mutex_;
    mutable std::optional<std::string> key_;
    mutable std::optional<std::string> chordType_;
    mutable std::optional<std::string> scaleType_;
    mutable bool keyIsFlat_ = false;
    bool minor_ = false;
};

}  // namespace doveded
