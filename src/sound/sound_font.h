#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace doveded {

// Where to look for the General MIDI SoundFont that the players use.
struct SoundFontSearch {
    // A file chosen by the user (the "soundFont" setting); empty when none.
    std::string configured;
    // The program's resources folder: "Doveded.sf2" there, else any .sf2 in it or in its
    // "sounds" folder.
    std::filesystem::path resources;
    // The system's SoundFont folders, searched last.
    std::vector<std::filesystem::path> systemFolders = {"/usr/share/sounds/sf2",
                                                        "/usr/local/share/sounds/sf2"};
};

struct SoundFontLocation {
    std::optional<std::filesystem::path> file;
    // Why there is none, for the log line.
    std::string problem;
};

// The environment variable DOVEDED_SOUNDFONT first, then the configured file: a file named
// there is taken as the user's choice even when it is missing or damaged (the players then
// stay silent and say why) rather than quietly replaced by another. Without either, the
// resources folder, then the system folders (TimGM6mb.sf2 and default-GM.sf2 first).
SoundFontLocation locateSoundFont(const SoundFontSearch& search);

}  // namespace doveded
