#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/value.h"

struct sqlite3;

namespace doveded {

// A song as stored: its entries are chord texts, string × 1000 + note numbers, or −99 rests,
// each with its time in seconds.
struct StoredSong {
    std::optional<std::int64_t> id;  // set once stored
    std::string songName;
    std::string instrument;
    std::optional<std::string> key;        // older records may lack it
    std::optional<std::string> chordType;  // likewise
    std::int64_t mode = 0;
    Value::List notes;
    std::vector<double> intervals;
    // Set when fetched lists could not be read back as stored (the record is damaged); the
    // lists then hold what could be read, and saving such a song over its record is refused.
    std::optional<std::string> readProblem;
    bool operator==(const StoredSong&) const = default;
};

struct StoredPreset {
    std::optional<std::int64_t> id;
    std::string name;
    std::int64_t bpm = 120;
    std::int64_t beatsPerBar = 4;
    std::int64_t noteDuration = 4;
    std::string refSoundName;
    std::string tick1SoundName;
    std::string tick2SoundName;
    std::vector<int> tickTypeArray;
    bool operator==(const StoredPreset&) const = default;
};

// A tuning the user saved under a name for one instrument: the string tuner's offsets, one per
// string.
struct StoredTuning {
    std::optional<std::int64_t> id;
    std::string instrument;
    std::string name;
    std::vector<int> offsets;
    bool operator==(const StoredTuning&) const = default;
};

// A chord or scale type the user defined by its element texts.
struct StoredUserType {
    std::optional<std::int64_t> id;
    std::string name;
    bool scale = false;
    std::vector<std::string> elements;
    bool operator==(const StoredUserType&) const = default;
};

// The record store: songs, metronome presets, the user's tunings and chord and scale types in one
// SQLite file ("Core_Data.sqlite"). Lists are kept as XML property lists holding one array. Every
// save is one transaction and returns only once it is on disk. A file that cannot be opened or
// fails its integrity check is moved aside and a fresh store takes its place; recoveryNotice() then
// tells what happened so that the screens can tell the user. Safe to use from several threads.
class RecordStore {
  public:
    static constexpr int kSchemaVersion = 3;
    static constexpr const char* kFileName = "Core_Data.sqlite";

    // Opens (or creates) the store in the folder. Never throws; without a usable file the store
    // is closed, saves fail and fetches are empty.
    explicit RecordStore(const std::filesystem::path& folder);
    ~RecordStore();
    RecordStore(const RecordStore&) = delete;
    RecordStore& operator=(const RecordStore&) = delete;

    bool isOpen() const;
    const std::filesystem::path& file() const { return file_; }
    // Set when a damaged store was moved aside at opening: says where it went.
    std::optional<std::string> recoveryNotice() const;
    int schemaVersion() const;

    // Songs, sorted by name (byte order, as stored).
    std::vector<StoredSong> fetchSongs() const;
    // Inserts (no id) or updates (with id) each song, all in one transaction; ids are filled in.
    bool saveSongs(std::vector<StoredSong*> songs);
    bool saveSong(StoredSong& song) { return saveSongs({&song}); }
    bool deleteSong(std::int64_t id);

    std::vector<StoredPreset> fetchPresets() const;
    bool savePresets(std::vector<StoredPreset*> presets);
    bool savePreset(StoredPreset& preset) { return savePresets({&preset}); }
    bool deletePreset(std::int64_t id);

    // Tunings sorted by instrument, then name.
    std::vector<StoredTuning> fetchTunings() const;
    // Inserts or updates; a tuning of the same instrument and name is replaced.
    bool saveTuning(StoredTuning& tuning);
    bool deleteTuning(std::int64_t id);

    // User types sorted by name.
    std::vector<StoredUserType> fetchUserTypes() const;
    // Inserts or updates; a type of the same kind and name is replaced.
    bool saveUserType(StoredUserType& type);
    bool deleteUserType(std::int64_t id);

  private:
    bool openFile();
    bool migrate();
    void moveAside(const std::string& why);
    void close();

    std::filesystem::path file_;
    mutable std::mutex mutex_;
    sqlite3* db_ = nullptr;
    std::optional<std::string> recoveryNotice_;
};

// The list encodings of the stored attributes.
std::string encodeList(const Value::List& list);
std::optional<Value::List> decodeList(const std::string& text);

}  // namespace doveded
