/*
 * Reads the "SoundPrograms" property list into three tables: sound name to preset, one fallback
 * sound name, and click name to preset plus key. It caches one parsed table per resources folder.
 * load() skips each entry that fails validation instead of rejecting the whole list. shared()
 * parses lazily under a static mutex and returns references into a cache that the shown code never
 * erases. programFor tries the named sound, then the fallback sound, then the default preset.
 */
#include "sound/sound_programs.h"

#include <memory>
#include <mutex>

#include "platform/property_list.h"

namespace doveded {

namespace {

// Gives the key's integer only when it is present, convertible and within lo..hi inclusive. A
// missing key, a non-integer and an out-of-range value all read as absent, so Program 128 gives
// nullopt.
std::optional<int> intField(const Value& d, const char* key, int lo, int hi) {
    const Value* v = d.find(key);
    if (!v) return std::nullopt;
    auto i = v->toInt();
    if (!i || *i < lo || *i > hi) return std::nullopt;
    return static_cast<int>(*i);
}

// Only Program decides whether an entry counts. A missing or out-of-range Bank becomes 0, so
// {Program: 5, Bank: 20000} yields bank 0, program 5.
std::optional<SoundProgram> presetOf(const Value& v) {
    if (!v.dict()) return std::nullopt;
    auto bank = intField(v, "Bank", 0, 16383);
    auto program = intField(v, "Program", 0, 127);
    if (!program) return std::nullopt;
    return SoundProgram{bank.value_or(0), *program};
}

}  // namespace

SoundPrograms SoundPrograms::load(const std::filesystem::path& file) {
    SoundPrograms table;
    auto root = readPropertyList(file);
    if (!root || !root->dict()) return table;
    const Value& top = *root;
    if (const Value* programs = top.find("Programs"); programs && programs->dict()) {
        for (const auto& [name, entry] : *programs->dict())
            if (auto p = presetOf(entry)) table.programs_.emplace(name, *p);
    }
    if (const Value* fallback = top.find("Fallback"); fallback && fallback->string())
        table.fallback_ = *fallback->string();
    if (const Value* clicks = top.find("Clicks"); clicks && clicks->dict()) {
        for (const auto& [name, entry] : *clicks->dict()) {
            auto p = presetOf(entry);
            // The dictionary check comes first, so a non-dictionary entry is skipped without its
            // Key being looked up. A click needs both a preset and a Key in 0..127.
            auto key = entry.dict() ? intField(entry, "Key", 0, 127) : std::nullopt;
            if (p && key) table.clicks_.emplace(name, ClickProgram{*p, *key});
        }
    }
    return table;
}

const SoundPrograms& SoundPrograms::shared(const std::filesystem::path& resources) {
    static std::mutex mutex;
    static std::map<std::filesystem::path, std::unique_ptr<SoundPrograms>> cache;
    std::lock_guard lock(mutex);
    // operator[] inserts an empty slot on first use. A list that loads empty is still cached, so
    // the file is read once per folder.
    auto& slot = cache[resources];
    if (!slot) slot = std::make_unique<SoundPrograms>(load(resources / "SoundPrograms.plist"));
    return *slot;
}

SoundProgram SoundPrograms::programFor(const std::string& soundName) const {
    if (auto it = programs_.find(soundName); it != programs_.end()) return it->second;
    // When the fallback name is not in programs_ either, the default bank 0, program 0 is
    // returned.
    if (auto it = programs_.find(fallback_); it != programs_.end()) return it->second;
    return SoundProgram{};
}

std::vector<std::string> SoundPrograms::soundNames() const {
    std::vector<std::string> names;
    for (const auto& [name, p] : programs_) names.push_back(name);
    return names;
}

std::optional<ClickProgram> SoundPrograms::clickFor(const std::string& clickName) const {
    if (auto it = clicks_.find(clickName); it != clicks_.end()) return it->second;
    return std::nullopt;
}

std::vector<std::string> SoundPrograms::clickNames() const {
    std::vector<std::string> names;
    for (const auto& [name, c] : clicks_) names.push_back(name);
    return names;
}

}  // namespace doveded
