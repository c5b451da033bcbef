/*
 * Turns one entry of the preset resource list into a stored record and orders preset names for the
 * preset table. numberOr and soundOr are the fallbacks presetFromResource applies key by key;
 * presetNameLess stands apart from them.
 */
#include "metronome/metronome_presets.h"

#include <algorithm>
#include <cctype>

namespace doveded {

namespace {

// A value that toInt cannot read, or one that reads as 0, takes the fallback just as a missing key
// does, so "bpm": 0 gives 120.
std::int64_t numberOr(const Value& entry, std::string_view key, std::int64_t fallback) {
    const Value* v = entry.find(key);
    if (!v) return fallback;
    const auto n = v->toInt();
    return n && *n != 0 ? *n : fallback;
}

// position is 0 for the reference sound and 1 or 2 for the ticks; past the end of soundNames the
// name comes out empty.
std::string soundOr(const Value& entry, std::string_view key,
                    const std::vector<std::string>& soundNames, std::size_t position) {
    const Value* v = entry.find(key);
    if (v && v->string() && !v->string()->empty()) return soundNameWithoutExtension(*v->string());
    return position < soundNames.size() ? soundNames[position] : std::string();
}

}  // namespace

// Only the last dot counts, and a leading dot is not an extension: "Kick.wav" gives "Kick",
// "a.b.wav" gives "a.b", ".wav" stays as it is.
std::string soundNameWithoutExtension(const std::string& name) {
    const auto dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

StoredPreset presetFromResource(const std::string& name, const Value& entry,
                                const std::vector<std::string>& soundNames) {
    StoredPreset p;
    p.name = name;
    p.beatsPerBar = numberOr(entry, "beatsPerBar", 4);
    p.bpm = numberOr(entry, "bpm", 120);
    p.noteDuration = numberOr(entry, "noteDuration", 4);
    // Entries that toInt cannot read are skipped, not replaced, so the list can come out shorter
    // than beatsPerBar; nothing here fits it to the bar.
    if (const Value* kinds = entry.find("tickTypeArray"); kinds && kinds->list()) {
        for (const Value& k : *kinds->list())
            if (auto n = k.toInt()) p.tickTypeArray.push_back(static_cast<int>(*n));
    }
    p.refSoundName = soundOr(entry, "refSoundName", soundNames, 0);
    p.tick1SoundName = soundOr(entry, "tick1SoundName", soundNames, 1);
    p.tick2SoundName = soundOr(entry, "tick2SoundName", soundNames, 2);
    return p;
}

bool presetNameLess(std::string_view a, std::string_view b) {
    const auto lower = [](unsigned char c) { return static_cast<char>(std::tolower(c)); };
    const bool less =
        std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [&](char x, char y) {
            return lower(static_cast<unsigned char>(x)) < lower(static_cast<unsigned char>(y));
        });
    const bool greater =
        std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(), [&](char x, char y) {
            return lower(static_cast<unsigned char>(x)) < lower(static_cast<unsigned char>(y));
        });
    // Only names equal apart from case reach the byte comparison, so "Rock" sorts before "rock"
    // and no two different names tie.
    if (less || greater) return less;
    return a < b;
}

}  // namespace doveded
