/*
 * Tests RecordStore, the SQLite file that holds songs, metronome presets, tunings and user chord
 * or scale types. Each test opens a store in a fresh TempDir, saves through it, and usually
 * reopens the folder to prove the data reached the file. A save writes the new row id back into
 * the caller's record, and later updates and deletes rely on that id. Opening also checks the
 * file: a damaged, foreign or newer file is moved aside, a new store opens beside it with a
 * recovery notice, and a version 1 file is migrated together with its songs.
 */
#include "store/record_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include "support/test_support.h"

namespace doveded {
namespace {

using testing::TempDir;

// Builds a song with every field set and with notes of mixed Value kinds, so a round trip checks
// text and integers together.
StoredSong song(std::string name) {
    StoredSong s;
    s.songName = std::move(name);
    s.instrument = "Electric Guitar";
    s.key = "F♯";
    s.chordType = "Minor";
    s.mode = 2;
    s.notes = {Value("F♯m"), Value(2066), Value(-99), Value("C♯7")};
    s.intervals = {0.0, 0.5, 1.25, 2.0};
    return s;
}

TEST(RecordStore, SongsRoundTripSortedByNameAndUpdateInPlace) {
    TempDir dir;
    {
        RecordStore store(dir.path());
        ASSERT_TRUE(store.isOpen());
        EXPECT_EQ(store.schemaVersion(), RecordStore::kSchemaVersion);
        // The third name carries quotes and SQL punctuation; it must come back as plain text and
        // in its sorted place.
        auto b = song("Blues in E"), a = song("Autumn"), q = song("Robert'); DROP TABLE songs;--");
        a.key.reset();  // older records may lack the key
        ASSERT_TRUE(store.saveSongs({&b, &a, &q}));
        // saveSongs fills in each record's id; without the ids, the update and the delete below
        // would have no row to address.
        ASSERT_TRUE(b.id && a.id && q.id);
        b.notes.push_back(Value("E7"));
        b.intervals.push_back(3.0);
        // Saving b again with its id updates the same row, so the store still holds three songs.
        ASSERT_TRUE(store.saveSong(b));
        EXPECT_TRUE(store.deleteSong(*a.id));
        // The fresh Autumn record has no id, so it is inserted as a new row, this time with its
        // key set.
        ASSERT_TRUE(store.saveSong(a = song("Autumn")));
    }
    RecordStore store(dir.path());
    auto songs = store.fetchSongs();
    ASSERT_EQ(songs.size(), 3u);
    EXPECT_EQ(songs[0].songName, "Autumn");
    EXPECT_EQ(songs[1].songName, "Blues in E");
    EXPECT_EQ(songs[2].songName, "Robert'); DROP TABLE songs;--");
    EXPECT_EQ(songs[1].notes.back(), Value("E7"));
    EXPECT_EQ(songs[1].intervals, (std::vector<double>{0.0, 0.5, 1.25, 2.0, 3.0}));
    auto expected = song("Autumn");
    // The store chose the new id, so only the id is copied before every other field is compared.
    expected.id = songs[0].id;
    EXPECT_EQ(songs[0], expected);
}

TEST(RecordStore, PresetsRoundTripSortedByName) {
    TempDir dir;
    RecordStore store(dir.path());
    StoredPreset p;
    p.name = "7/8";
    p.bpm = 180;
    p.beatsPerBar = 7;
    p.noteDuration = 8;
    p.refSoundName = "Kick";
    p.tick1SoundName = "HiHat";
    p.tick2SoundName = "WoodBlock";
    p.tickTypeArray = {0, 1, 1, 2, 1, 2, 1};
    StoredPreset q = p;
    q.name = "3/4";
    q.tickTypeArray = {0, 1, 1};
    // q was copied from p before any save, so each gets its own id; fetching sorts "3/4" before
    // "7/8".
    ASSERT_TRUE(store.savePresets({&p, &q}));
    auto presets = store.fetchPresets();
    ASSERT_EQ(presets.size(), 2u);
    EXPECT_EQ(presets[0], q);
    EXPECT_EQ(presets[1], p);
    EXPECT_TRUE(store.deletePreset(*q.id));
    EXPECT_EQ(store.fetchPresets().size(), 1u);
}

// One kind of bad file: a name for the test, and a function that writes that file where the store
// expects its database.
struct DamagedCase {
    const char* name;
    std::function<void(const std::filesystem::path&)> make;
};

class DamagedStore : public ::testing::TestWithParam<DamagedCase> {};

// Whatever the damage, the store must open empty and writable, raise the recovery notice, and keep
// the old file aside unchanged.
TEST_P(DamagedStore, IsMovedAsideAndAFreshStoreOpens) {
    TempDir dir;
    auto file = dir / RecordStore::kFileName;
    GetParam().make(file);
    auto before = testing::readFile(file);
    testing::LogCapture logs;
    RecordStore store(dir.path());
    ASSERT_TRUE(store.isOpen());
    ASSERT_TRUE(store.recoveryNotice());
    EXPECT_TRUE(store.fetchSongs().empty());
    auto s = song("After");
    EXPECT_TRUE(store.saveSong(s));
    // The damaged file is kept, byte for byte, beside the new store.
    int kept = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
        auto name = e.path().filename().string();
        // SQLite may leave -wal and -shm files beside the moved file; only the main file is
        // compared with the bytes written before.
        if (name.find(".damaged-") != std::string::npos && name.find("-wal") == std::string::npos &&
            name.find("-shm") == std::string::npos) {
            ++kept;
            EXPECT_EQ(testing::readFile(e.path()), before);
        }
    }
    EXPECT_EQ(kept, 1);
}

// Runs SQL on a plain SQLite file without going through RecordStore; a failed ASSERT ends this
// void helper early and fails the calling test.
void sqlFile(const std::filesystem::path& file, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

// There are four cases: bytes that form no database, a header cut off after 17 bytes, a valid
// database without the store's tables, and a database whose user_version of 99 is above the
// version the store knows. The final lambda names each instance after its case.
INSTANTIATE_TEST_SUITE_P(
    BadInput, DamagedStore,
    ::testing::Values(
        DamagedCase{"garbage",
                    [](const auto& f) { testing::writeFile(f, std::string(5000, 'x')); }},
        DamagedCase{
            "truncatedHeader",
            [](const auto& f) { testing::writeFile(f, std::string("SQLite format 3\0\x10", 17)); }},
        DamagedCase{
            "someoneElsesDatabase",
            [](const auto& f) { sqlFile(f, "CREATE TABLE t(x); INSERT INTO t VALUES(1);"); }},
        DamagedCase{
            "fromANewerProgram",
            [](const auto& f) { sqlFile(f, "CREATE TABLE t(x); PRAGMA user_version=99;"); }}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(RecordStore, AFirstVersionStoreIsMigratedWithItsSongs) {
    TempDir dir;
    auto file = dir / RecordStore::kFileName;
    // The version 1 schema has songs and presets but no tunings table, user_version 1 marks its
    // version, and its one song is inserted without a key.
    std::string v1 =
        "CREATE TABLE songs (id INTEGER PRIMARY KEY, songName TEXT NOT NULL DEFAULT '',"
        " instrument TEXT NOT NULL DEFAULT '', key TEXT, chordType TEXT,"
        " mode INTEGER NOT NULL DEFAULT 0, notes TEXT NOT NULL, intervals TEXT NOT NULL);"
        "CREATE TABLE metronome_presets (id INTEGER PRIMARY KEY, name TEXT NOT NULL DEFAULT '',"
        " bpm INTEGER NOT NULL DEFAULT 120, beatsPerBar INTEGER NOT NULL DEFAULT 4,"
        " noteDuration INTEGER NOT NULL DEFAULT 4, refSoundName TEXT NOT NULL DEFAULT '',"
        " tick1SoundName TEXT NOT NULL DEFAULT '', tick2SoundName TEXT NOT NULL DEFAULT '',"
        " tickTypeArray TEXT NOT NULL);"
        "PRAGMA user_version=1;"
        "INSERT INTO songs (songName, instrument, notes, intervals) VALUES ('Old', 'Banjo', '" +
        encodeList({Value("G"), Value(-99)}) + "', '" + encodeList({Value(0.0), Value(1.0)}) +
        "');";
    sqlFile(file, v1.c_str());
    RecordStore store(dir.path());
    // A migration is not damage, so no recovery notice is raised, and the schema is brought up to
    // kSchemaVersion.
    EXPECT_FALSE(store.recoveryNotice());
    EXPECT_EQ(store.schemaVersion(), RecordStore::kSchemaVersion);
    auto songs = store.fetchSongs();
    ASSERT_EQ(songs.size(), 1u);
    EXPECT_EQ(songs[0].songName, "Old");
    EXPECT_FALSE(songs[0].key);
    EXPECT_EQ(songs[0].notes, (Value::List{Value("G"), Value(-99)}));
    EXPECT_EQ(songs[0].intervals, (std::vector<double>{0.0, 1.0}));
    // The tables added since take records at once.
    StoredTuning tuning{std::nullopt, "Banjo", "Double C", {0, -2, 0, 1, 0}};
    EXPECT_TRUE(store.saveTuning(tuning));
    EXPECT_EQ(store.fetchTunings().size(), 1u);
}

TEST(RecordStore, TuningsAndUserTypesRoundTripAndASecondSaveUnderTheNameReplaces) {
    TempDir dir;
    {
        RecordStore store(dir.path());
        // Two tunings named Low on different instruments are separate records.
        StoredTuning low{std::nullopt, "Electric Guitar", "Low", {-2, -2, -2, -2, -2, -2}};
        StoredTuning bass{std::nullopt, "Bass Guitar", "Low", {-1, -1, -1, -1}};
        StoredTuning quote{std::nullopt,
                           "Electric Guitar",
                           "O'Brien\"; DROP TABLE tunings;--",
                           {0, 0, 0, 0, 0, 1}};
        ASSERT_TRUE(store.saveTuning(low) && store.saveTuning(bass) && store.saveTuning(quote));
        // Saving Electric Guitar Low again, without an id, replaces the first record and takes
        // over its id.
        StoredTuning again{std::nullopt, "Electric Guitar", "Low", {-1, 0, 0, 0, 0, -1}};
        ASSERT_TRUE(store.saveTuning(again));
        EXPECT_EQ(again.id, low.id);
        EXPECT_TRUE(store.deleteTuning(*bass.id));

        StoredUserType chord{std::nullopt, "Mystic", false, {"1", "♯4", "♭7", "3", "6", "9"}};
        StoredUserType scale{std::nullopt, "Mystic", true, {"1", "2", "3", "♯4", "6", "♭7"}};
        ASSERT_TRUE(store.saveUserType(chord) && store.saveUserType(scale));
        EXPECT_NE(chord.id, scale.id) << "a chord and a scale may share a name";
        // Replacement goes by name together with the scale flag, so the changed chord reuses the
        // chord's id and leaves the scale alone.
        StoredUserType changed{std::nullopt, "Mystic", false, {"1", "♯4", "♭7", "3", "6"}};
        ASSERT_TRUE(store.saveUserType(changed));
        EXPECT_EQ(changed.id, chord.id);
    }
    // After reopening, the bass tuning is gone, and the replaced offsets are the ones stored.
    RecordStore store(dir.path());
    const auto tunings = store.fetchTunings();
    ASSERT_EQ(tunings.size(), 2u);
    EXPECT_EQ(tunings[0].name, "Low");
    EXPECT_EQ(tunings[0].offsets, (std::vector<int>{-1, 0, 0, 0, 0, -1}));
    EXPECT_EQ(tunings[1].name, "O'Brien\"; DROP TABLE tunings;--");
    const auto types = store.fetchUserTypes();
    ASSERT_EQ(types.size(), 2u);
    EXPECT_FALSE(types[0].scale);
    EXPECT_EQ(types[0].elements, (std::vector<std::string>{"1", "♯4", "♭7", "3", "6"}));
    EXPECT_TRUE(types[1].scale);
    EXPECT_TRUE(store.deleteUserType(*types[1].id));
    EXPECT_EQ(store.fetchUserTypes().size(), 1u);
}

// A child process saves songs in a loop and reports each index through a pipe only after saveSong
// returns. The parent kills it mid-stream and checks that every reported save survived.
TEST(RecordStore, AProcessKilledWhileSavingKeepsEverySaveThatReturned) {
    TempDir dir;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        RecordStore store(dir.path());
        for (int i = 0;; ++i) {
            auto s = song("Song " + std::to_string(i));
            s.notes.resize(200, Value(1064));  // larger saves, more time inside each
            // Exit codes 3 and 4 end the child when a save or the pipe write fails, so the child
            // never returns into the test framework.
            if (!store.saveSong(s)) _exit(3);
            if (write(fds[1], &i, sizeof i) != sizeof i) _exit(4);
        }
    }
    close(fds[1]);
    int last = -1, n = 0;
    while (n < 40 && read(fds[0], &last, sizeof last) == sizeof last) ++n;
    kill(child, SIGKILL);
    // Drains the indexes written before the kill, so last ends as the highest acknowledged save;
    // reading stops once the dead child's write end is closed.
    while (read(fds[0], &last, sizeof last) == sizeof last) {
    }
    int status = 0;
    waitpid(child, &status, 0);
    close(fds[0]);
    ASSERT_GE(last, 39);

    RecordStore store(dir.path());
    // A store cut off in the middle of a save must reopen intact, with no recovery notice.
    EXPECT_FALSE(store.recoveryNotice());
    std::set<std::string> names;
    for (const auto& s : store.fetchSongs()) names.insert(s.songName);
    for (int i = 0; i <= last; ++i) EXPECT_TRUE(names.count("Song " + std::to_string(i))) << i;
}

TEST(RecordStore, AFolderThatCannotHoldTheStoreLeavesItClosed) {
    TempDir dir;
    testing::writeFile(dir / "file", "x");
    testing::LogCapture logs;
    // The folder path names a regular file, so no store can be created there and it stays closed;
    // saves then fail and fetches return nothing.
    RecordStore store(dir / "file");
    EXPECT_FALSE(store.isOpen());
    auto s = song("Lost");
    EXPECT_FALSE(store.saveSong(s));
    EXPECT_TRUE(store.fetchSongs().empty());
}

}  // namespace
}  // namespace doveded
