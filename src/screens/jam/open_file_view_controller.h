#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace doveded {

// One song of a browser list: the name shown and the file's extension.
struct SongListEntry {
    std::string name;
    std::string extension;
    bool operator==(const SongListEntry&) const = default;
};

// What the browser shows of the song selected.
struct SongPreview {
    std::string title;
    std::string key;
    std::string tempo;  // "%ld bpm"
    std::string timeSignature;
    std::string length;  // "mm:ss"
    std::string comments;
    bool readable = false;
};

// The song browser: the built-in songs and the songs other programs handed over ("Inbox"),
// each row "%d %@", with a preview of the selected song; OK sets the song up on the Jam screen.
// It reads folders only; opening a song is the screen's (the opener given). Main thread only.
class OpenFileViewController {
  public:
    static constexpr int kBuiltIn = 0;
    static constexpr int kInbox = 1;

    // Reads the selected song and answers its preview.
    using Opener = std::function<SongPreview(const std::string& folder, const std::string& name,
                                             const std::string& extension)>;

    OpenFileViewController(std::filesystem::path builtInFolder, std::filesystem::path inboxFolder,
                           Opener opener);

    // Both lists; the inbox list again whenever the program comes to the front.
    void load();
    void reloadInbox();
    static std::vector<SongListEntry> builtInSongs(const std::filesystem::path& folder);
    static std::vector<SongListEntry> importedSongs(const std::filesystem::path& folder);
    static std::string rowText(int row, const std::string& name);

    const std::vector<SongListEntry>& list(int which) const {
        return which == kInbox ? inbox_ : builtIn_;
    }
    // Selects a row of one list and clears the other's selection; out of range does nothing.
    void selectRow(int which, int row);
    int selectedList() const { return selectedList_; }
    int selectedRow(int which) const { return which == selectedList_ ? selectedRow_ : -1; }
    // The selection as the screen opens it: folder ("/Rozazidevi/" or "/Inbox/"), name,
    // extension; empty names when nothing is selected.
    std::string selectedFolder() const;
    const SongListEntry* selectedEntry() const;
    const SongPreview& preview() const { return preview_; }
    bool canOpen() const { return selectedEntry() != nullptr && preview_.readable; }

  private:
    std::filesystem::path builtInFolder_;
    std::filesystem::path inboxFolder_;
    Opener opener_;
    std::vector<SongListEntry> builtIn_;
    std::vector<SongListEntry> inbox_;
    int selectedList_ = -1;
    int selectedRow_ = -1;
    SongPreview preview_;
};

}  // namespace doveded
