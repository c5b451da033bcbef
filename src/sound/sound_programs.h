#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace doveded {

struct SoundProgram {
    int bank = 0;
    int program = 0;
    bool operator==(const SoundProgram&) const = default;
};

struct ClickProgram {
    SoundProgram preset;  // the percussion kit
    int key = 0;          // the instrument of the kit
    bool operator==(const ClickProgram&) const = default;
};

// The resource list "SoundPrograms": which SoundFont preset plays each sound identifier and
// which key of the percussion kit plays each click sound. Read once per resources folder and
// kept; a missing or damaged list reads as empty (every sound then plays bank 0, program 0 and
// no click sounds).
class SoundPrograms {
  public:
    static const SoundPrograms& shared(const std::filesystem::path& resources);
    static SoundPrograms load(const std::filesystem::path& file);

    // The preset of a sound; a sound not in the list plays the fallback sound's preset.
    SoundProgram programFor(const std::string& soundName) const;
    bool hasSound(const std::string& soundName) const { return programs_.count(soundName) != 0; }
    std::vector<std::string> soundNames() const;

    std::optional<ClickProgram> clickFor(const std::string& clickName) const;
    std::vector<std::string> clickNames() const;

  private:
    std::map<std::string, SoundProgram> programs_;
    std::string fallback_;
    std::map<std::string, ClickProgram> clicks_;
};

}  // namespace doveded
