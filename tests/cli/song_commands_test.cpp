/*
 * Drives the song subcommands through CliFixture's command-line runner, against songs saved
 * directly into the record store of the fixture's data folder. SongCommandTest::store saves one
 * song, with its notes and their start times in seconds, before a run reads it. The tests then
 * check the listing, a MIDI export and a PDF export, and the exit status and message of each
 * refusal.
 */
#include "cli/song_commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "cli/cli_test_support.h"
#include "midi/midi_file.h"
#include "store/record_store.h"

namespace doveded::cli {
namespace {

struct SongCommandTest : CliFixture {
    // A song in the store of the runs' data folder.
    void store(const std::string& name, Value::List notes, std::vector<double> times,
               const std::string& instrument = "Electric Guitar") {
        // Opened on each call on the same data folder the runs use, so the command sees every song
        // saved here.
        RecordStore records{std::filesystem::path(data)};
        StoredSong s;
        s.songName = name;
        s.instrument = instrument;
        s.key = "C";
        s.chordType = "Major";
        s.notes = std::move(notes);
        // Notes and intervals pair up one to one; the "Broken" song below stores two notes with
        // one time, and the export must refuse it.
        s.intervals = std::move(times);
        ASSERT_TRUE(records.saveSong(s));
    }
};

TEST_F(SongCommandTest, ListsTheStoredSongs) {
    store("Second", {Value("C")}, {0});
    // Stored after "Second" yet expected first in the listing, which is in name order; "entries"
    // counts the stored notes, 2 here.
    store("First", {Value("C"), Value("G")}, {0, 1}, "Ukulele");
    const auto r = run({"--json", "song", "list"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(has(r.out, R"({"songs": [{"name": "First", "instrument": "Ukulele", "key": "C",
                               "entries": 2}, {"name": "Second")"))
        << r.out;
}

TEST_F(SongCommandTest, ExportsAMidiFileAndAChordSheet) {
    // Starts at 0, 0.5 and 1.0 s; the MIDI check below expects them at ticks 0, 480 and 960.
    store("Tune", {Value("C"), Value(std::int64_t{1048}), Value("Am")}, {0, 0.5, 1.0});
    const auto mid = (dir / "tune.mid").string();
    auto r = run({"--json", "song", "export", "--name", "Tune", "--out", mid});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(has(r.out, R"({"out": ")" + mid + R"(", "entries": 3)")) << r.out;
    const auto file = MidiFile::read(mid);
    ASSERT_TRUE(file.file) << file.error;
    std::vector<std::int64_t> starts;
    // Track 1 holds the notes; notes that share a tick count once, so each entry yields one start
    // however many notes it sounds.
    for (const auto& e : file.file->tracks().at(1).events)
        if (e.kind == MidiFileEvent::Kind::Note && (starts.empty() || starts.back() != e.tick))
            starts.push_back(e.tick);
    EXPECT_EQ(starts, (std::vector<std::int64_t>{0, 480, 960}));

    const auto pdf = (dir / "tune.pdf").string();
    r = run(
        {"--json", "song", "export", "--name", "Tune", "--out", pdf, "--instrument", "Ukulele"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(has(r.out, R"("entries": 3, "instrument": "Ukulele", "pages": 1)")) << r.out;
    std::ifstream in(pdf, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // rfind at position 0 checks that the file begins with the PDF header; "(Am)" is the chord
    // name written as a PDF string.
    EXPECT_EQ(text.rfind("%PDF-", 0), 0u);
    EXPECT_NE(text.find("(Am)"), std::string::npos);
}

TEST_F(SongCommandTest, RefusesWhatItCannotDo) {
    store("Tune", {Value("C"), Value("G")}, {0, 1});
    store("Broken", {Value("C"), Value("G")}, {0});
    const auto out = (dir / "x.mid").string();
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{"song", "export", "--name", "Nope", "--out", out}, 1, "no song is named"},
        {{"song", "export", "--name", "Broken", "--out", out}, 1, "cannot be read"},
        {{"song", "export", "--name", "Tune", "--out", out, "--instrument", "Kazoo"},
         1,
         "unknown instrument"},
        {{"song", "export", "--name", "Tune", "--out", (dir / "x.txt").string()},
         2,
         ".mid or a .pdf"},
        {{"song", "export", "--out", out}, 2, "--name"},
        {{"song", "play"}, 2, "list or export"},
        {{"song", "export", "--name", "Tune", "--out", (dir / "missing" / "x.mid").string()},
         1,
         "Cannot write"},
    };
    // Status 1 marks work that fails (unknown song, unreadable song, unknown instrument,
    // unwritable path); status 2 marks a usage error (wrong extension, missing --name, unknown
    // action).
    for (const auto& c : cases) {
        const auto r = run(c.args);
        EXPECT_EQ(r.status, c.status) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    // No case may leave x.mid behind, including the last one with its missing folder.
    EXPECT_FALSE(std::filesystem::exists(out));
}

}  // namespace
}  // namespace doveded::cli
