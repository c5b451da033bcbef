#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/value.h"
#include "store/record_store.h"

namespace doveded {

// A preset of the resource list "MetronomePresets" (preset name → dictionary) as a record: a
// missing key or a number 0 takes the default (4 beats, 120 BPM, quarter notes), a missing or
// empty sound name the current one of that position, and a sound name loses any file
// extension. The beat kinds are kept as written (none when missing).
StoredPreset presetFromResource(const std::string& name, const Value& entry,
                                const std::vector<std::string>& soundNames);

// A click-sound name without its file extension.
std::string soundNameWithoutExtension(const std::string& name);

// The order of the preset table: letters compared without regard to case, ties as written.
bool presetNameLess(std::string_view a, std::string_view b);

}  // namespace doveded
