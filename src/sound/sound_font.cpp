/*
 * Picks the SoundFont file the players load, trying a fixed order of places and stopping at the
 * first hit. A name from the environment or the setting is returned as it is, without checking
 * that the file exists; only the searched folders are checked for regular files. When nothing
 * turns up, it returns no file and a message that lists every folder it looked in.
 */
#include "sound/sound_font.h"

#include <algorithm>
#include <cstdlib>

namespace doveded {

namespace {

// Filesystem errors such as a missing or unreadable path count as "not a file" instead of
// throwing.
bool isFile(const std::filesystem::path& p) {
    std::error_code ec;
    return std::filesystem::is_regular_file(p, ec);
}

std::optional<std::filesystem::path> firstSf2In(const std::filesystem::path& folder) {
    std::error_code ec;
    // The error_code overloads keep an unreadable folder from throwing; an error while iterating
    // ends the scan with whatever was found so far.
    if (folder.empty() || !std::filesystem::is_directory(folder, ec)) return std::nullopt;
    std::vector<std::filesystem::path> found;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        auto ext = it->path().extension().string();
        // Extensions are compared without regard to case, so "Piano.SF2" counts as well.
        std::transform(ext.begin(), ext.end(), ext.begin(), ::tolower);
        if (ext == ".sf2" && isFile(it->path())) found.push_back(it->path());
    }
    if (found.empty()) return std::nullopt;
    std::sort(found.begin(), found.end());  // the same choice on every run
    return found.front();
}

}  // namespace

SoundFontLocation locateSoundFont(const SoundFontSearch& search) {
    const char* env = std::getenv("DOVEDED_SOUNDFONT");
    // The environment variable comes before the setting; an empty or unset one is skipped.
    for (const std::string& chosen : {std::string(env ? env : ""), search.configured}) {
        if (chosen.empty()) continue;
        return {std::filesystem::path(chosen), {}};
    }
    if (!search.resources.empty()) {
        if (isFile(search.resources / "Doveded.sf2")) return {search.resources / "Doveded.sf2", {}};
        for (const auto& folder : {search.resources, search.resources / "sounds"})
            if (auto f = firstSf2In(folder)) return {*f, {}};
    }
    for (const auto& folder : search.systemFolders) {
        for (const char* name : {"TimGM6mb.sf2", "default-GM.sf2", "FluidR3_GM.sf2"})
            if (isFile(folder / name)) return {folder / name, {}};
        if (auto f = firstSf2In(folder)) return {*f, {}};
    }
    std::string where;
    // Each folder starts with ", ", so the list reads on from the resources part of the message.
    for (const auto& folder : search.systemFolders) where += ", " + folder.string();
    return {std::nullopt,
            "No SoundFont found (set DOVEDED_SOUNDFONT or the soundFont setting, or install "
            "a General MIDI SoundFont such as timgm6mb-soundfont; looked in " +
                (search.resources.empty() ? std::string("no resources folder")
                                          : search.resources.string()) +
                where + ")"};
}

}  // namespace doveded
