// Writes the built-in songs, or checks that a folder holds exactly what it would write.
//   doveded-songgen --out DIR     write every song as DIR/<name>.mid
//   doveded-songgen --check DIR   exit status 1, naming each difference, unless DIR matches
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "midi/songgen/song_generator.h"

namespace fs = std::filesystem;
using doveded::songgen::builtInSongs;
using doveded::songgen::generateSong;

namespace {

// A file that cannot be opened gives an empty vector rather than an error, so it never matches a
// generated song.
std::vector<std::uint8_t> readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int write(const fs::path& folder) {
    std::error_code ec;
    // An error here is not reported by itself; it surfaces when the temporary file cannot be
    // written.
    fs::create_directories(folder, ec);
    for (const auto& song : builtInSongs()) {
        const auto bytes = generateSong(song);
        const fs::path path = folder / (song.fileName + ".mid");
        // Unchanged files keep their time stamps, so nothing downstream rebuilds.
        if (fs::exists(path, ec) && readAll(path) == bytes) continue;
        // Writing a ".part" file and renaming it over the target means a half-written song never
        // takes the final name.
        const fs::path temporary = folder / (song.fileName + ".mid.part");
        {
            std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<std::streamsize>(bytes.size()));
            // The stream state after the write shows a full disk or a refused open; the file is
            // checked before the block closes it.
            if (!out) {
                std::cerr << "doveded-songgen: cannot write " << temporary << '\n';
                return 1;
            }
        }
        fs::rename(temporary, path, ec);
        if (ec) {
            std::cerr << "doveded-songgen: cannot write " << path << ": " << ec.message() << '\n';
            return 1;
        }
    }
    return 0;
}

// Two passes. The first requires each listed song to exist byte for byte. The second flags any
// other ".mid" in the folder, while files with other extensions are ignored.
int check(const fs::path& folder) {
    int problems = 0;
    std::set<std::string> expected;
    for (const auto& song : builtInSongs()) {
        const std::string name = song.fileName + ".mid";
        expected.insert(name);
        const fs::path path = folder / name;
        if (!fs::exists(path)) {
            std::cerr << "missing: " << path << '\n';
            ++problems;
        } else if (readAll(path) != generateSong(song)) {
            std::cerr << "differs from what the generator makes: " << path << '\n';
            ++problems;
        }
    }
    std::error_code ec;
    // An error opening or walking the folder ends this pass without adding to the count.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (it->path().extension() == ".mid" && !expected.count(name)) {
            std::cerr << "not made by the generator: " << it->path() << '\n';
            ++problems;
        }
    }
    if (problems)
        std::cerr << "Regenerate the songs with: cmake --build <build dir> --target "
                     "rozazidevi_update\n";
    return problems ? 1 : 0;
}

}  // namespace

// Exactly two arguments are accepted. Anything else prints usage and exits with 2, which keeps it
// apart from 1, the status for a failed write or a mismatch.
int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 2 && args[0] == "--out") return write(args[1]);
    if (args.size() == 2 && args[0] == "--check") return check(args[1]);
    std::cerr << "usage: doveded-songgen --out DIR | --check DIR\n";
    return 2;
}
