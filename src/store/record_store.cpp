/*
 * Keeps songs, metronome presets, named tunings and the user's own chord and scale types in one
 * SQLite file in a given folder. The constructor opens the file, checks its integrity and schema
 * version, and applies the migrations in order. If that fails, it moves the file and its side
 * files aside and tries once more with a fresh file; if that also fails, db_ stays null. Each
 * fetch, save and delete method takes mutex_ and returns an empty list or false while db_ is null.
 * List-valued columns are stored as property-list XML text through encodeList and decodeList.
 */
#include "store/record_store.h"

#include <sqlite3.h>

#include <chrono>
#include <system_error>

#include "platform/log.h"
#include "platform/property_list.h"

namespace doveded {

// Wraps the list in a single Value and writes it as property-list XML text; decodeList reads such
// text back.
std::string encodeList(const Value::List& list) {
    return toPropertyListXml(Value(list));
}

// Gives nullopt both when the text does not parse and when its root is not a list, so callers
// cannot tell the two cases apart.
std::optional<Value::List> decodeList(const std::string& text) {
    auto v = parsePropertyList(text);
    if (!v || !v->list()) return std::nullopt;
    return *v->list();
}

namespace {

// Statement with bound parameters only; finalised on scope exit.
class Statement {
  public:
    // The length -1 makes SQLite read the SQL up to its terminating NUL. On failure the message is
    // logged and stmt_ is left null, which operator bool reports so that callers can give up
    // early.
    Statement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) {
            logError(std::string("Error: store statement failed: ") + sqlite3_errmsg(db));
            stmt_ = nullptr;
        }
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    explicit operator bool() const { return stmt_ != nullptr; }
    // Clearing the bindings as well as resetting matters when one statement is reused across
    // records. Without it, a value bound for one record would stay bound for the next.
    void reset() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so a temporary such as the result of
    // encodeList may be destroyed right after the call. The explicit size keeps any embedded NUL
    // bytes.
    void bind(int i, const std::string& s) {
        sqlite3_bind_text(stmt_, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    }
    // nullopt becomes SQL NULL, which the nullable key and chordType columns take.
    void bind(int i, const std::optional<std::string>& s) {
        if (s) {
            bind(i, *s);
        } else {
            sqlite3_bind_null(stmt_, i);
        }
    }
    void bind(int i, std::int64_t v) { sqlite3_bind_int64(stmt_, i, v); }
    int step() { return sqlite3_step(stmt_); }
    // The length comes from sqlite3_column_bytes rather than a scan for NUL. A NULL column yields
    // an empty string, so optionalText checks the column type first to keep NULL distinct from ''.
    std::string text(int col) const {
        auto p = sqlite3_column_text(stmt_, col);
        return p ? std::string(reinterpret_cast<const char*>(p),
                               static_cast<std::size_t>(sqlite3_column_bytes(stmt_, col)))
                 : std::string();
    }
    std::optional<std::string> optionalText(int col) const {
        if (sqlite3_column_type(stmt_, col) == SQLITE_NULL) return std::nullopt;
        return text(col);
    }
    std::int64_t integer(int col) const { return sqlite3_column_int64(stmt_, col); }

  private:
    sqlite3_stmt* stmt_ = nullptr;
};

// Runs one or more SQL statements without a result callback. On failure it logs SQLite's message,
// or "unknown" when there is none, together with the SQL, then frees the message.
bool exec(sqlite3* db, const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        logError(std::string("Error: store: ") + (err ? err : "unknown") + " in: " + sql);
        sqlite3_free(err);
        return false;
    }
    return true;
}

// Migrations: entry i takes a store from version i to version i + 1.
const char* const kMigrations[] = {
    // 0 → 1: the two entities.
    "CREATE TABLE songs ("
    "  id INTEGER PRIMARY KEY,"
    "  songName TEXT NOT NULL DEFAULT '',"
    "  instrument TEXT NOT NULL DEFAULT '',"
    "  key TEXT,"
    "  chordType TEXT,"
    "  mode INTEGER NOT NULL DEFAULT 0,"
    "  notes TEXT NOT NULL,"
    "  intervals TEXT NOT NULL);"
    "CREATE TABLE metronome_presets ("
    "  id INTEGER PRIMARY KEY,"
    "  name TEXT NOT NULL DEFAULT '',"
    "  bpm INTEGER NOT NULL DEFAULT 120,"
    "  beatsPerBar INTEGER NOT NULL DEFAULT 4,"
    "  noteDuration INTEGER NOT NULL DEFAULT 4,"
    "  refSoundName TEXT NOT NULL DEFAULT '',"
    "  tick1SoundName TEXT NOT NULL DEFAULT '',"
    "  tick2SoundName TEXT NOT NULL DEFAULT '',"
    "  tickTypeArray TEXT NOT NULL);",
    // 1 → 2: both lists are always fetched sorted by name.
    "CREATE INDEX songs_by_name ON songs(songName);"
    "CREATE INDEX presets_by_name ON metronome_presets(name);",
    // 2 → 3: the user's named tunings and own chord and scale types.
    "CREATE TABLE tunings ("
    "  id INTEGER PRIMARY KEY,"
    "  instrument TEXT NOT NULL,"
    "  name TEXT NOT NULL,"
    "  offsets TEXT NOT NULL,"
    "  UNIQUE (instrument, name));"
    "CREATE TABLE user_types ("
    "  id INTEGER PRIMARY KEY,"
    "  name TEXT NOT NULL,"
    "  scale INTEGER NOT NULL,"
    "  elements TEXT NOT NULL,"
    "  UNIQUE (scale, name));",
};
// Ties the number of migrations to kSchemaVersion, so adding a migration without raising the
// version, or the reverse, fails to compile.
static_assert(std::size(kMigrations) == RecordStore::kSchemaVersion);

// Converts numbers into Value lists so that encodeList can write intervals, tick types and
// offsets.
Value::List toValues(const std::vector<double>& v) {
    Value::List l;
    l.reserve(v.size());
    for (double d : v) l.emplace_back(d);
    return l;
}

Value::List toValues(const std::vector<int>& v) {
    Value::List l;
    l.reserve(v.size());
    for (int i : v) l.emplace_back(i);
    return l;
}

}  // namespace

// The folder is created if needed, and any error is ignored here because openFile reports it. If
// the first open and migration fail, the file is moved aside and exactly one retry is made on a
// fresh file. A refused file, whether newer, foreign or damaged, is therefore renamed rather than
// kept in place. After a second failure db_ is null for the object's whole life.
RecordStore::RecordStore(const std::filesystem::path& folder) : file_(folder / kFileName) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (openFile() && migrate()) return;
    close();
    moveAside("it could not be opened");
    if (!(openFile() && migrate())) {
        close();
        logError("Error: the record store " + file_.string() +
                 " cannot be opened; songs and "
                 "presets will not be saved");
    }
}

RecordStore::~RecordStore() {
    close();
}

// sqlite3_close_v2 tolerates statements that are still unfinalised. Nulling db_ is what isOpen and
// every query method test.
void RecordStore::close() {
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

// SQLITE_OPEN_FULLMUTEX puts the connection in serialised mode, which adds to mutex_.
bool RecordStore::openFile() {
    int rc = sqlite3_open_v2(file_.c_str(), &db_,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                             nullptr);
    // SQLite usually hands back a connection handle even when the open fails. db_ may therefore be
    // set here, and the constructor's close() releases it.
    if (rc != SQLITE_OK) {
        logError(std::string("Error: ") + std::to_string(rc) + " opening the record store");
        return false;
    }
    // Another connection's lock is waited on for up to 5000 ms before a statement reports
    // SQLITE_BUSY.
    sqlite3_busy_timeout(db_, 5000);
    {
        Statement check(db_, "PRAGMA quick_check");
        // quick_check returns the single row "ok" for a healthy file, including a newly created
        // empty one. Anything else refuses the file.
        if (!check || check.step() != SQLITE_ROW || check.text(0) != "ok") {
            logError("Error: the record store failed its integrity check");
            return false;
        }
    }
    // Judge the file before writing anything to it, so that a file we refuse is kept as found.
    {
        Statement v(db_, "PRAGMA user_version");
        if (!v || v.step() != SQLITE_ROW) return false;
        const auto version = v.integer(0);
        // For example, a file at user_version 4 with kSchemaVersion 3 is refused here.
        if (version > kSchemaVersion) {
            // Written by a newer program: leave it alone rather than guess.
            logError("Error: the record store is from a newer version (" + std::to_string(version) +
                     ")");
            return false;
        }
        if (version == 0) {
            // A database we did not create must not be mistaken for an empty store.
            Statement t(db_, "SELECT count(*) FROM sqlite_master");
            // At user_version 0, any entry in sqlite_master, whether a table, index or view, means
            // the file was not started by this code.
            if (!t || t.step() != SQLITE_ROW || t.integer(0) != 0) {
                logError("Error: the record store holds tables that are not ours");
                return false;
            }
        }
    }
    // A save returns only once it is durable; a crash keeps every returned save.
    return exec(db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;");
}

int RecordStore::schemaVersion() const {
    std::lock_guard lock(mutex_);
    if (!db_) return 0;
    Statement v(db_, "PRAGMA user_version");
    return (v && v.step() == SQLITE_ROW) ? static_cast<int>(v.integer(0)) : 0;
}

// Each step runs in its own IMMEDIATE transaction together with its user_version bump, so a
// failure leaves the file at the last completed version. For example, a file at version 1 runs
// entries 1 and 2 and ends at user_version 3. ROLLBACK undoes a half-applied step.
bool RecordStore::migrate() {
    int version = 0;
    {
        Statement v(db_, "PRAGMA user_version");
        if (!v || v.step() != SQLITE_ROW) return false;
        version = static_cast<int>(v.integer(0));
    }
    for (; version < kSchemaVersion; ++version) {
        std::string sql = "BEGIN IMMEDIATE;";
        sql += kMigrations[version];
        sql += "PRAGMA user_version=" + std::to_string(version + 1) + ";COMMIT;";
        if (!exec(db_, sql.c_str())) {
            exec(db_, "ROLLBACK");
            return false;
        }
    }
    return true;
}

// A missing file leaves recoveryNotice_ unset. The kept copy is named with ".damaged-" plus the
// current Unix time in seconds. The -wal and -shm files are renamed with the same suffixes so the
// copy stays together with its log, and errors on them are ignored. If the main rename fails, the
// file is removed instead and the notice says it was reset.
void RecordStore::moveAside(const std::string& why) {
    std::error_code ec;
    if (!std::filesystem::exists(file_, ec)) return;
    auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                     std::chrono::system_clock::now().time_since_epoch())
                     .count();
    std::filesystem::path aside = file_;
    aside += ".damaged-" + std::to_string(stamp);
    std::filesystem::rename(file_, aside, ec);
    for (const char* suffix : {"-wal", "-shm"}) {
        std::filesystem::path side = file_;
        side += suffix;
        std::filesystem::path sideAside = aside;
        sideAside += suffix;
        std::error_code ignore;
        if (std::filesystem::exists(side, ignore)) std::filesystem::rename(side, sideAside, ignore);
    }
    if (ec) {
        logError("Error: the damaged record store could not be moved aside: " + ec.message());
        std::filesystem::remove(file_, ec);
        recoveryNotice_ = "The song and preset store was damaged and has been reset.";
    } else {
        recoveryNotice_ = "The song and preset store was damaged (" + why +
                          "); a new one was started and the old one kept as " + aside.string();
    }
    logWarning(*recoveryNotice_);
}

bool RecordStore::isOpen() const {
    std::lock_guard lock(mutex_);
    return db_ != nullptr;
}

// Set only by moveAside during construction; nullopt when the first open succeeded or when there
// was no file to move.
std::optional<std::string> RecordStore::recoveryNotice() const {
    std::lock_guard lock(mutex_);
    return recoveryNotice_;
}

// Ordering by name and then id keeps songs with the same name in a stable order. A row whose lists
// cannot be read is still returned, with readProblem set and its notes or intervals empty or
// partial, and a later problem overwrites an earlier message. For example, the intervals [0.5,
// true] give intervals {0.5} and "a time is not a number", because booleans are refused even where
// toReal accepts them.
std::vector<StoredSong> RecordStore::fetchSongs() const {
    std::lock_guard lock(mutex_);
    std::vector<StoredSong> songs;
    if (!db_) return songs;
    Statement q(db_,
                "SELECT id, songName, instrument, key, chordType, mode, notes, intervals "
                "FROM songs ORDER BY songName, id");
    if (!q) return songs;
    while (q.step() == SQLITE_ROW) {
        StoredSong s;
        s.id = q.integer(0);
        s.songName = q.text(1);
        s.instrument = q.text(2);
        s.key = q.optionalText(3);
        s.chordType = q.optionalText(4);
        s.mode = q.integer(5);
        auto notes = decodeList(q.text(6));
        auto intervals = decodeList(q.text(7));
        if (!notes) s.readProblem = "its entries cannot be read";
        if (!intervals) s.readProblem = "its times cannot be read";
        s.notes = std::move(notes).value_or(Value::List{});
        for (const auto& v : intervals.value_or(Value::List{})) {
            if (auto d = v.toReal(); d && !v.isBool())
                s.intervals.push_back(*d);
            else
                s.readProblem = "a time is not a number";
        }
        songs.push_back(std::move(s));
    }
    return songs;
}

// The whole batch is one transaction, and the two statements are prepared once and reused. A song
// with an id is updated, and a song without one is inserted. Any song carrying readProblem rolls
// the batch back, so a damaged record cannot overwrite its stored row with the partial lists it
// was read with. An update whose id no longer exists changes no row and still counts as success.
bool RecordStore::saveSongs(std::vector<StoredSong*> songs) {
    std::lock_guard lock(mutex_);
    if (!db_ || !exec(db_, "BEGIN IMMEDIATE")) return false;
    Statement insert(db_,
                     "INSERT INTO songs (songName, instrument, key, chordType, mode, notes, "
                     "intervals) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    Statement update(db_,
                     "UPDATE songs SET songName=?1, instrument=?2, key=?3, chordType=?4, mode=?5, "
                     "notes=?6, intervals=?7 WHERE id=?8");
    bool ok = insert && update;
    std::vector<std::pair<StoredSong*, std::int64_t>> newIds;
    for (StoredSong* s : songs) {
        if (!ok) break;
        // A damaged record keeps what it holds until it is deleted.
        if (s->readProblem) {
            ok = false;
            break;
        }
        Statement& st = s->id ? update : insert;
        st.reset();
        st.bind(1, s->songName);
        st.bind(2, s->instrument);
        st.bind(3, s->key);
        st.bind(4, s->chordType);
        st.bind(5, s->mode);
        st.bind(6, encodeList(s->notes));
        st.bind(7, encodeList(toValues(s->intervals)));
        if (s->id) st.bind(8, *s->id);
        ok = st.step() == SQLITE_DONE;
        // The row id is read straight after the step while mutex_ is held, so no other insert on
        // this connection can come in between.
        if (ok && !s->id) newIds.emplace_back(s, sqlite3_last_insert_rowid(db_));
    }
    if (!ok || !exec(db_, "COMMIT")) {
        exec(db_, "ROLLBACK");
        return false;
    }
    // Ids are handed out only once the transaction holds.
    for (auto& [s, id] : newIds) s->id = id;
    return true;
}

// Deleting an id that is not present still ends in SQLITE_DONE and returns true.
bool RecordStore::deleteSong(std::int64_t id) {
    std::lock_guard lock(mutex_);
    if (!db_) return false;
    Statement del(db_, "DELETE FROM songs WHERE id=?1");
    if (!del) return false;
    del.bind(1, id);
    return del.step() == SQLITE_DONE;
}

std::vector<StoredPreset> RecordStore::fetchPresets() const {
    std::lock_guard lock(mutex_);
    std::vector<StoredPreset> presets;
    if (!db_) return presets;
    Statement q(db_,
                "SELECT id, name, bpm, beatsPerBar, noteDuration, refSoundName, tick1SoundName, "
                "tick2SoundName, tickTypeArray FROM metronome_presets ORDER BY name, id");
    if (!q) return presets;
    while (q.step() == SQLITE_ROW) {
        StoredPreset p;
        p.id = q.integer(0);
        p.name = q.text(1);
        p.bpm = q.integer(2);
        p.beatsPerBar = q.integer(3);
        p.noteDuration = q.integer(4);
        p.refSoundName = q.text(5);
        p.tick1SoundName = q.text(6);
        p.tick2SoundName = q.text(7);
        // Entries that toInt cannot convert are dropped silently and no problem is recorded, so a
        // later save writes back the shortened list.
        for (const auto& v : decodeList(q.text(8)).value_or(Value::List{}))
            if (auto i = v.toInt()) p.tickTypeArray.push_back(static_cast<int>(*i));
        presets.push_back(std::move(p));
    }
    return presets;
}

// Follows the same transaction and id handling as saveSongs, without the readProblem check.
bool RecordStore::savePresets(std::vector<StoredPreset*> presets) {
    std::lock_guard lock(mutex_);
    if (!db_ || !exec(db_, "BEGIN IMMEDIATE")) return false;
    Statement insert(db_,
                     "INSERT INTO metronome_presets (name, bpm, beatsPerBar, noteDuration, "
                     "refSoundName, tick1SoundName, tick2SoundName, tickTypeArray) "
                     "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
    Statement update(db_,
                     "UPDATE metronome_presets SET name=?1, bpm=?2, beatsPerBar=?3, "
                     "noteDuration=?4, refSoundName=?5, tick1SoundName=?6, tick2SoundName=?7, "
                     "tickTypeArray=?8 WHERE id=?9");
    bool ok = insert && update;
    std::vector<std::pair<StoredPreset*, std::int64_t>> newIds;
    for (StoredPreset* p : presets) {
        if (!ok) break;
        Statement& st = p->id ? update : insert;
        st.reset();
        st.bind(1, p->name);
        st.bind(2, p->bpm);
        st.bind(3, p->beatsPerBar);
        st.bind(4, p->noteDuration);
        st.bind(5, p->refSoundName);
        st.bind(6, p->tick1SoundName);
        st.bind(7, p->tick2SoundName);
        st.bind(8, encodeList(toValues(p->tickTypeArray)));
        if (p->id) st.bind(9, *p->id);
        ok = st.step() == SQLITE_DONE;
        if (ok && !p->id) newIds.emplace_back(p, sqlite3_last_insert_rowid(db_));
    }
    if (!ok || !exec(db_, "COMMIT")) {
        exec(db_, "ROLLBACK");
        return false;
    }
    for (auto& [p, id] : newIds) p->id = id;
    return true;
}

bool RecordStore::deletePreset(std::int64_t id) {
    std::lock_guard lock(mutex_);
    if (!db_) return false;
    Statement del(db_, "DELETE FROM metronome_presets WHERE id=?1");
    if (!del) return false;
    del.bind(1, id);
    return del.step() == SQLITE_DONE;
}

std::vector<StoredTuning> RecordStore::fetchTunings() const {
    std::lock_guard lock(mutex_);
    std::vector<StoredTuning> tunings;
    if (!db_) return tunings;
    // Sorted by instrument and then name; offsets that are not integers are dropped.
    Statement q(db_, "SELECT id, instrument, name, offsets FROM tunings ORDER BY instrument, name");
    if (!q) return tunings;
    while (q.step() == SQLITE_ROW) {
        StoredTuning t;
        t.id = q.integer(0);
        t.instrument = q.text(1);
        t.name = q.text(2);
        for (const auto& v : decodeList(q.text(3)).value_or(Value::List{}))
            if (auto i = v.toInt()) t.offsets.push_back(static_cast<int>(*i));
        tunings.push_back(std::move(t));
    }
    return tunings;
}

// The upsert's RETURNING gives the id of the new row or of the existing one. A tuning saved again
// under the same instrument and name keeps its id, and only its offsets change.
bool RecordStore::saveTuning(StoredTuning& tuning) {
    std::lock_guard lock(mutex_);
    if (!db_) return false;
    // One tuning per instrument and name: saving under a name again replaces it.
    Statement st(db_,
                 "INSERT INTO tunings (instrument, name, offsets) VALUES (?1, ?2, ?3) "
                 "ON CONFLICT (instrument, name) DO UPDATE SET offsets=excluded.offsets "
                 "RETURNING id");
    if (!st) return false;
    st.bind(1, tuning.instrument);
    st.bind(2, tuning.name);
    st.bind(3, encodeList(toValues(tuning.offsets)));
    if (st.step() != SQLITE_ROW) return false;
    const auto id = st.integer(0);
    // The second step finishes the statement, so the id is handed to the caller only once the
    // write is complete.
    if (st.step() != SQLITE_DONE) return false;
    tuning.id = id;
    return true;
}

bool RecordStore::deleteTuning(std::int64_t id) {
    std::lock_guard lock(mutex_);
    if (!db_) return false;
    Statement del(db_, "DELETE FROM tunings WHERE id=?1");
    if (!del) return false;
    del.bind(1, id);
    return del.step() == SQLITE_DONE;
}

std::vector<StoredUserType> RecordStore::fetchUserTypes() const {
    std::lock_guard lock(mutex_);
    std::vector<StoredUserType> types;
    if (!db_) return types;
    Statement q(db_, "SELECT id, name, scale, elements FROM user_types ORDER BY name, scale");
    if (!q) return types;
    while (q.step() == SQLITE_ROW) {
        StoredUserType t;
        t.id = q.integer(0);
        t.name = q.text(1);
        // The scale column holds 0 or 1; any nonzero value reads as a scale type, and elements
        // that are not strings are dropped.
        t.scale = q.integer(2) != 0;
        for (const auto& v : decodeList(q.text(3)).value_or(Value::List{}))
            if (const auto* text = v.string()) t.elements.push_back(*text);
        types.push_back(std::move(t));
    }
    return types;
}

// The conflict key is (scale, name), so a chord type and a scale type may share a name, and saving
// the same pair again replaces the elements and keeps the id.
bool RecordStore::saveUserType(StoredUserType& type) {
    std::lock_guard lock(mutex_);
    if (!db_) return false;
    Value::List elements;
    for (const auto& e : type.elements) elements.emplace_back(e);
    Statement st(db_,
                 "INSERT INTO user_types (name, scale, elements) VALUES (?1, ?2, ?3) "
                 "ON CONFLICT (scale, name) DO UPDATE SET elements=excluded.elements "
                 "RETURNING id");
    if (!st) return false;
    st.bind(1, type.name);
    st.bind(2, std::int64_t{type.scale ? 1 : 0});
    st.bind(3, encodeList(elements));
    if (st.step() != SQLITE_ROW) return false;
    const auto id = st.integer(0);
    if (st.step() != SQLITE_DONE) return false;
    type.id = id;
    return true;
}

// As with the other deletes, an absent id still returns true.
bool RecordStore::deleteUserType(std::int64_t id) {
    std::lock_guard lock(mutex_);
    if (!db_) return false;
    Statement del(db_, "DELETE FROM user_types WHERE id=?1");
    if (!del) return false;
    del.bind(1, id);
    return del.step() == SQLITE_DONE;
}

}  // namespace doveded
