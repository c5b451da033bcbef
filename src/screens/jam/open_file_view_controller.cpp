/*
 * Builds the song browser's two lists from folders on disk and keeps its one selection and its
 * preview in step with them. load() reads the built-in folder and then the inbox, and
 * reloadInbox() can be called again on its own; it moves an inbox selection to the same song's new
 * row, or drops it when the song has gone. selectRow() records the list and row and asks the
 * opener for a preview, using the entry's name as title when the opener gives none.
 */
#include "screens/jam/open_file_view_controller.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <system_error>

namespace doveded {

namespace {

// Lowers byte by byte through unsigned char, since std::tolower on a negative char is undefined;
// only ASCII letters change.
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// The regular files of a folder, sorted by name (the folder's own order is the file system's).
std::vector<std::string> fileNames(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    // The error_code overloads keep a missing or unreadable folder from throwing: the loop stops
    // at the first error and answers what it has read so far, possibly nothing.
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        // An entry whose type cannot be read counts as not a regular file and is skipped.
        std::error_code typeError;
        if (!it->is_regular_file(typeError)) continue;
        const std::string name = it->path().filename().string();
        // Hidden files, whose names start with a dot, are left out of both lists.
        if (!name.empty() && name.front() != '.') names.push_back(name);
    }
    // Plain byte order, so capitals sort first: "Zebra.mid" comes before "apple.mid".
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

OpenFileViewController::OpenFileViewController(std::filesystem::path builtInFolder,
                                               std::filesystem::path inboxFolder, Opener opener)
    : builtInFolder_(std::move(builtInFolder)),
      inboxFolder_(std::move(inboxFolder)),
      opener_(std::move(opener)) {}

// "Blues.MID" lowers to "blues.mid", ".mid" is found at 5, and the entry is {"Blues", "MID"}. When
// both extensions occur, the earlier position wins. A file with neither is still listed, with its
// whole name and an empty extension.
std::vector<SongListEntry> OpenFileViewController::builtInSongs(
    const std::filesystem::path& folder) {
    std::vector<SongListEntry> out;
    for (const auto& file : fileNames(folder)) {
        // ".mid" or ".fli" after the first character: the text before it, and the last three
        // characters as the extension.
        const std::string l = lower(file);
        std::size_t at = std::string::npos;
        for (const char* ext : {".mid", ".fli"}) {
            const auto p = l.find(ext, 1);
            if (p != std::string::npos) at = std::min(at, p);
        }
        if (at == std::string::npos)
            out.push_back({file, ""});
        else
            out.push_back({file.substr(0, at), file.substr(file.size() - 3)});
    }
    return out;
}

// Only .mid and .midi files, in any case, are kept, with the extension as written: "Take 2.MIDI"
// gives {"Take 2", "MIDI"}. A name without an extension, or ending in a bare dot, is skipped by
// the size check.
std::vector<SongListEntry> OpenFileViewController::importedSongs(
    const std::filesystem::path& folder) {
    std::vector<SongListEntry> out;
    for (const auto& file : fileNames(folder)) {
        const std::filesystem::path p(file);
        const std::string ext = p.extension().string();
        if (ext.size() < 2) continue;
        const std::string e = lower(ext.substr(1));
        if (e == "mid" || e == "midi") out.push_back({p.stem().string(), ext.substr(1)});
    }
    return out;
}

// Row 3 named "Blues" gives "3 Blues"; the caller chooses where numbering starts.
std::string OpenFileViewController::rowText(int row, const std::string& name) {
    return std::to_string(row) + " " + name;
}

// Built-in first, then the inbox, whose reload also realigns an inbox selection.
void OpenFileViewController::load() {
    builtIn_ = builtInSongs(builtInFolder_);
    reloadInbox();
}

void OpenFileViewController::reloadInbox() {
    // The selected entry is copied before inbox_ is replaced, because selectedEntry() points into
    // the old vector, and assigning the new list invalidates that pointer.
    const SongListEntry* selected = selectedList_ == kInbox ? selectedEntry() : nullptr;
    const std::optional<SongListEntry> keep =
        selected ? std::optional<SongListEntry>(*selected) : std::nullopt;
    inbox_ = importedSongs(inboxFolder_);
    // A built-in selection, or none, is left as it was.
    if (selectedList_ != kInbox) return;
    // The selection follows its song, or goes when the song went.
    const auto it = keep ? std::find(inbox_.begin(), inbox_.end(), *keep) : inbox_.end();
    if (it == inbox_.end()) {
        // Both indices go back to -1 and the preview is emptied, so readable is false and
        // canOpen() turns false.
        selectedList_ = selectedRow_ = -1;
        preview_ = {};
    } else {
        // The match is on name and extension together; the first equal entry takes the selection.
        selectedRow_ = static_cast<int>(it - inbox_.begin());
    }
}

void OpenFileViewController::selectRow(int which, int row) {
    const auto& entries = list(which);
    // An out-of-range row leaves the current selection and preview untouched.
    if (row < 0 || row >= static_cast<int>(entries.size())) return;
    selectedList_ = which;
    selectedRow_ = row;
    const SongListEntry& e = entries[static_cast<std::size_t>(row)];
    // With no opener the preview stays default, unreadable, so the song cannot be opened.
    preview_ = opener_ ? opener_(selectedFolder(), e.name, e.extension) : SongPreview{};
    // The row's name stands in for a title the file does not give.
    if (preview_.title.empty()) preview_.title = e.name;
}

// These are fixed labels handed to the opener, not the folder paths given to the constructor; the
// answer is empty when nothing is selected.
std::string OpenFileViewController::selectedFolder() const {
    if (selectedList_ == kBuiltIn) return "/Rozazidevi/";
    if (selectedList_ == kInbox) return "/Inbox/";
    return {};
}

const SongListEntry* OpenFileViewController::selectedEntry() const {
    // Null when nothing is selected, or when the row lies past the end of a list that has since
    // shrunk.
    if (selectedList_ < 0 || selectedRow_ < 0) return nullptr;
    const auto& entries = list(selectedList_);
    if (selectedRow_ >= static_cast<int>(entries.size())) return nullptr;
    return &entries[static_cast<std::size_t>(selectedRow_)];
}

}  // namespace doveded
