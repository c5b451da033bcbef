#pragma once

#include <filesystem>

#include "sound/sound_bank_player.h"

namespace doveded {

class Settings;

// How the hub's note players and clicks sound unless told otherwise: live output through the
// driver the settings (or DOVEDED_AUDIO_DRIVER) choose, and the SoundFont the settings (or
// DOVEDED_SOUNDFONT) name, else the first one found in the usual places.
SoundEngineConfig defaultSoundEngine(const std::filesystem::path& resources,
                                     const Settings& settings);

}  // namespace doveded
