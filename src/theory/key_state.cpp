#include "theory/key_state.h"

#include "platform/log.h"
#include "theory/notes.h"
#include "theory/spelling.h"

namespace doveded {

namespace {
bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}
}  // namespace

KeyState::KeyState(KeySettings& settings) : settings_(settings) {}

// The stored key under its written name: a key kept from before as D♯ major reads as E♭, one
// kept as D♭ minor as C♯ (the stored scale tells which).
static std::string storedKeyName(const KeySettings& settings) {
    return writtenKeyName(settings.key(), contains(settings.scale(), "Minor"));
}

void KeyState::ensureKeyLocked() const {
    if (key_) return;
    key_ = storedKeyName(settings_);
    recomputeFlatLocked();
}

void KeyState::ensureTypesLocked() const {
    if (!chordType_) chordType_ = settings_.scale();
    if (!scaleType_) scaleType_ = settings_.scale();
}

void KeyState::recomputeFlatLocked() const {
    keyIsFlat_ = key_ ? doveded::checkKeyIsFlat(*key_, minor_) : false;
}

void KeyState::restore() {
    std::lock_guard lock(mutex_);
    key_ = storedKeyName(settings_);
    recomputeFlatLocked();
    minor_ = false;
}

std::string KeyState::currentKey() const {
    std::lock_guard lock(mutex_);
    ensureKeyLocked();
    return *key_;
}

void KeyState::setCurrentKey(const std::optional<std::string>& keyName) {
    if (!keyName) {
        logWarning("set to null");
        return;
    }
    {
        std::lock_guard lock(mutex_);
        key_ = *keyName;
        recomputeFlatLocked();
    }
    // Written outside the lock so that a settings observer may read the key state.
    settings_.setKey(*keyName);
}

bool KeyState::currentKeyIsFlat() const {
    std::lock_guard lock(mutex_);
    ensureKeyLocked();
    return keyIsFlat_;
}

bool KeyState::isCurrentlyMinor() const {
    std::lock_guard lock(mutex_);
    return minor_;
}

std::string KeyState::chordType() const {
    std::lock_guard lock(mutex_);
    ensureTypesLocked();
    return *chordType_;
}

std::string KeyState::scaleType() const {
    std::lock_guard lock(mutex_);
    ensureTypesLocked();
    return *scaleType_;
}

void KeyState::setChordType(const std::string& name) {
    std::optional<std::string> scaleToWrite;
    std::optional<std::string> keyToWrite;
    {
        std::lock_guard lock(mutex_);
        ensureTypesLocked();
        ensureKeyLocked();
        chordType_ = name;
        if (contains(name, "Minor")) {
            minor_ = true;
            scaleType_ = "Minor";
            scaleToWrite = "Minor";
        } else {
            if (contains(name, "Major")) {
                scaleType_ = "Major";
                scaleToWrite = "Major";
            }
            minor_ = false;
        }
        keyToWrite = writtenKeyLocked();
        recomputeFlatLocked();
    }
    if (keyToWrite) settings_.setKey(*keyToWrite);
    if (scaleToWrite) settings_.setScale(*scaleToWrite);
}

void KeyState::setScaleType(const std::string& name) {
    std::string scaleToWrite;
    std::optional<std::string> keyToWrite;
    {
        std::lock_guard lock(mutex_);
        ensureTypesLocked();
        ensureKeyLocked();
        scaleType_ = name;
        minor_ = contains(name, "Minor");
        if (minor_)
            chordType_ = "Minor";
        else if (contains(name, "Major"))
            chordType_ = "Major";
        keyToWrite = writtenKeyLocked();
        recomputeFlatLocked();
        // The setting "scale" holds the chord type, which a scale type may leave unchanged.
        scaleToWrite = *chordType_;
    }
    if (keyToWrite) settings_.setKey(*keyToWrite);
    settings_.setScale(scaleToWrite);
}

std::optional<std::string> KeyState::writtenKeyLocked() {
    // A key that is not written in the new mode takes its written name (D♭ minor is written
    // C♯ minor, D♯ major E♭ major).
    std::string written = writtenKeyName(*key_, minor_);
    if (written == *key_) return std::nullopt;
    key_ = written;
    return written;
}

bool KeyState::checkKeyIsFlat(std::string_view keyName) const {
    std::lock_guard lock(mutex_);
    return doveded::checkKeyIsFlat(keyName, minor_);
}

}  // namespace doveded
