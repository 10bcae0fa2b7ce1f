#include "platform/prefs/PrefStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <map>
#include <set>
#include <system_error>
#include <tuple>
#include <utility>
#include <variant>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/core/Assert.h"
#include "platform/core/Log.h"

namespace sd {
namespace {

// Marks the file as ours in the database header, so a file written by some other program
// is recognised and set aside instead of being written into.
constexpr std::int32_t kApplicationId = 0x53447066;  // "SDpf"
constexpr std::int32_t kSchemaVersion = 1;

// Every statement is a constant; keys and values only ever travel as bound parameters.
constexpr const char* kCreateSql =
    "BEGIN IMMEDIATE;"
    "CREATE TABLE IF NOT EXISTS prefs("
    "  key TEXT PRIMARY KEY NOT NULL,"
    "  kind INTEGER NOT NULL,"
    "  value ANY"
    ") STRICT, WITHOUT ROWID;"
    "PRAGMA application_id = 1396994150;"
    "PRAGMA user_version = 1;"
    "COMMIT;";
static_assert(kApplicationId == 1396994150);
constexpr const char* kUpsertSql =
    "INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value";
constexpr const char* kSelectOneSql = "SELECT kind, value FROM prefs WHERE key = ?1";
constexpr const char* kSelectAllSql = "SELECT key, kind, value FROM prefs";

using Value = std::variant<std::int32_t, float, std::string>;

const char* KindName(PrefKind kind) {
    switch (kind) {
        case PrefKind::Int:
            return "whole number";
        case PrefKind::Float:
            return "real number";
        case PrefKind::String:
            return "text";
    }
    return "value";
}

PrefKind KindOfValue(const Value& v) {
    return static_cast<PrefKind>(v.index());
}

// "key kind value", the form of a dump line and of a traced write.
std::string ValueLine(std::string_view key, const Value& v) {
    std::string out(key);
    if (const auto* i = std::get_if<std::int32_t>(&v)) {
        out += " int " + std::to_string(*i);
    } else if (const auto* f = std::get_if<float>(&v)) {
        char buf[32];
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, *f);
        out += " float ";
        out.append(buf, ec == std::errc() ? end : buf);
    } else {
        out += " string ";
        for (char c : std::get<std::string>(v)) {
            switch (c) {
                case '\\':
                    out += "\\\\";
                    break;
                case '\n':
                    out += "\\n";
                    break;
                case '\r':
                    out += "\\r";
                    break;
                case '\t':
                    out += "\\t";
                    break;
                default:
                    out.push_back(c);
            }
        }
    }
    return out;
}

// The write trace of the run: one file, each line one append.
struct Trace {
    int fd = -1;
    std::uint64_t seq = 0;
    void Line(const std::string& text) const {
        if (fd < 0)
            return;
        std::string line = text + "\n";
        // One call, so a kill leaves whole lines or none of the last one; what a full disk
        // refuses is only the trace's loss.
        [[maybe_unused]] const ssize_t written = ::write(fd, line.data(), line.size());
    }
};
Trace& WriteTrace() {
    static Trace trace;
    return trace;
}

// What stopped an open: damage means the file itself is bad and is set aside; failure means
// we could not get at it at all (no folder, no permission) and it is left alone; newer means
// a later version of the program wrote it, and it is left alone too.
enum class Trouble { None, Damaged, Failed, Newer };

// True when the WAL could not set up its shared memory (or the disk had no room for it): the
// store can still work with a rollback journal.
bool WalCannotStart(int rc) {
    return rc == SQLITE_IOERR_SHMOPEN || rc == SQLITE_IOERR_SHMSIZE || rc == SQLITE_IOERR_SHMMAP ||
           rc == SQLITE_IOERR_SHMLOCK || (rc & 0xff) == SQLITE_FULL;
}

Trouble Classify(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT ? Trouble::Damaged
                                                                 : Trouble::Failed;
}

std::string Describe(sqlite3* db, int rc) {
    std::string text = sqlite3_errstr(rc);
    if (db) {
        const char* msg = sqlite3_errmsg(db);
        if (msg && text != msg)
            text = text + ": " + msg;
    }
    return text;
}

// A prepared statement that finalizes itself.
class Statement {
public:
    Statement() = default;
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    void Finalize() {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
    }
    int Prepare(sqlite3* db, const char* sql) {
        Finalize();
        return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr);
    }
    sqlite3_stmt* get() const { return stmt_; }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

std::string ColumnText(sqlite3_stmt* stmt, int col) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
    const int bytes = sqlite3_column_bytes(stmt, col);
    return text ? std::string(text, static_cast<std::size_t>(bytes)) : std::string();
}

// Reads a stored (kind, value) pair; nothing, with the reason, when the row is not one we
// could have written.
std::optional<Value> DecodeRow(sqlite3_stmt* stmt, int kindCol, int valueCol, std::string& why) {
    const sqlite3_int64 kind = sqlite3_column_int64(stmt, kindCol);
    const int type = sqlite3_column_type(stmt, valueCol);
    switch (kind) {
        case static_cast<int>(PrefKind::Int): {
            const sqlite3_int64 v = sqlite3_column_int64(stmt, valueCol);
            if (type != SQLITE_INTEGER || v < INT32_MIN || v > INT32_MAX)
                break;
            return Value(static_cast<std::int32_t>(v));
        }
        case static_cast<int>(PrefKind::Float):
            // SQLite cannot hold NaN as a real; it stores NULL, which we read back as NaN.
            if (type == SQLITE_NULL)
                return Value(std::numeric_limits<float>::quiet_NaN());
            if (type != SQLITE_FLOAT && type != SQLITE_INTEGER)
                break;
            if (const double d = sqlite3_column_double(stmt, valueCol);
                !std::isfinite(d) || std::fabs(d) <= std::numeric_limits<float>::max()) {
                return Value(static_cast<float>(d));
            }
            break;
        case static_cast<int>(PrefKind::String):
            if (type != SQLITE_TEXT)
                break;
            return Value(ColumnText(stmt, valueCol));
        default:
            why = "unknown kind " + std::to_string(kind);
            return std::nullopt;
    }
    why = "a " + std::string(KindName(static_cast<PrefKind>(kind))) +
          " with a value of the wrong type";
    return std::nullopt;
}

// Runs one constant statement; `firstText` receives the first column of the first row.
int Run(sqlite3* db, const char* sql, std::string* firstText = nullptr) {
    Statement stmt;
    int rc = stmt.Prepare(db, sql);
    if (rc != SQLITE_OK)
        return rc;
    bool first = true;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        if (first && firstText)
            *firstText = ColumnText(stmt.get(), 0);
        first = false;
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// A number SQLite printed for a pragma; 0 when there is none.
std::int64_t ToInt(const std::string& text) {
    std::int64_t v = 0;
    std::from_chars(text.data(), text.data() + text.size(), v);
    return v;
}

std::string Timestamp() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &utc);
    return buf;
}

// A path beside `file` named `<file><tag><timestamp>` that nothing uses yet.
std::string FreeNameBeside(const std::filesystem::path& file, const char* tag) {
    const std::string base = file.string() + tag + Timestamp();
    std::string target = base;
    std::error_code ec;
    for (int n = 2;
         std::filesystem::exists(target, ec) || std::filesystem::exists(target + "-wal", ec); ++n) {
        target = base + "-" + std::to_string(n);
    }
    return target;
}

// Renames the damaged file and its journal companions aside, never overwriting an earlier
// set-aside file. Returns the new path, or an empty path with the reason.
std::filesystem::path SetAside(const std::filesystem::path& file, std::string& why) {
    namespace fs = std::filesystem;
    const std::string target = FreeNameBeside(file, ".broken-");
    std::error_code ec;
    fs::rename(file, target, ec);
    if (ec) {
        why = "could not rename it aside: " + ec.message();
        return {};
    }
    // A journal left beside a fresh file would be replayed into it, so a companion that
    // cannot be moved aside stops the fresh start.
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        const fs::path companion = file.string() + suffix;
        if (!fs::exists(companion, ec))
            continue;
        fs::rename(companion, target + suffix, ec);
        if (ec) {
            why = "could not rename " + companion.string() + " aside: " + ec.message();
            return {};
        }
    }
    return target;
}

// True for an absent or empty file (SQLite makes a fresh database of it) and for a file
// that starts with the database header.
bool LooksLikeDatabase(const std::filesystem::path& file) {
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f)
        return true;  // absent, or unreadable: the open itself will say why
    static constexpr char kHeader[16] = "SQLite format 3";  // with its closing zero byte
    char head[16] = {};
    const std::size_t got = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    return got == 0 || (got == sizeof head && std::memcmp(head, kHeader, sizeof head) == 0);
}

void RemoveScratch(const std::string& scratch) {
    std::error_code ec;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        std::filesystem::remove(scratch + suffix, ec);
}

// What replaying a -wal would make of the store.
enum class WalVerdict { Ours, Foreign, Unknown };

// SQLite replays any valid -wal it finds beside a database, whichever database wrote it. So
// before the store opens, the journal is replayed into a scratch copy: when that copy is not
// a sound store of ours (or an empty one), the journal came from elsewhere. Unknown when no
// copy could be made (a full disk); the journal is then trusted, since after a crash it holds
// the player's last writes.
WalVerdict JudgeWal(const std::filesystem::path& file) {
    namespace fs = std::filesystem;
    const fs::path wal = file.string() + "-wal";
    std::error_code ec;
    if (!fs::exists(wal, ec) || fs::file_size(wal, ec) == 0 || ec)
        return WalVerdict::Ours;
    // Beside an absent or empty file SQLite deletes the journal unread; ours never lies
    // there, since the file gets its header before the journal starts.
    const auto fileSize = fs::exists(file, ec) ? fs::file_size(file, ec) : 0;
    if (ec || fileSize == 0)
        return WalVerdict::Foreign;

    const std::string scratch = file.string() + ".walcheck";
    RemoveScratch(scratch);
    fs::copy_file(file, scratch, ec);
    if (!ec)
        fs::copy_file(wal, scratch + "-wal", ec);
    if (ec) {
        RemoveScratch(scratch);
        return WalVerdict::Unknown;
    }
    WalVerdict verdict = WalVerdict::Foreign;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(scratch.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        std::string check, appId, objects;
        if (Run(db, "PRAGMA quick_check", &check) == SQLITE_OK && check == "ok" &&
            Run(db, "PRAGMA application_id", &appId) == SQLITE_OK &&
            Run(db, "SELECT count(*) FROM sqlite_schema", &objects) == SQLITE_OK) {
            const std::int64_t id = ToInt(appId);
            if (id == kApplicationId || (id == 0 && ToInt(objects) == 0))
                verdict = WalVerdict::Ours;
        } else if (WalCannotStart(sqlite3_extended_errcode(db))) {
            verdict = WalVerdict::Unknown;
        }
    }
    sqlite3_close_v2(db);
    RemoveScratch(scratch);
    return verdict;
}

}  // namespace

struct PrefStore::Impl {
    std::filesystem::path file;
    sqlite3* db = nullptr;
    Statement upsert;
    Statement selectOne;
    std::map<std::string, Value, std::less<>> mirror;
    std::uint64_t writes = 0;
    std::string productName;
    // Keys whose stored row could not be read as what the game asked for. The first write
    // over one of them copies the whole file aside first, so the row is never lost.
    std::set<std::string, std::less<>> unreadable;
    enum class Copy { NotYet, Made, Failed } copyAside = Copy::NotYet;

    ~Impl() {
        // Statements go before the connection closes.
        upsert.Finalize();
        selectOne.Finalize();
        if (db)
            sqlite3_close_v2(db);
    }

    Trouble OpenFile(const PrefStoreOptions& options, bool rollbackJournal, std::string& why);
    Trouble CheckSchema(bool& fresh, std::string& why);
    Trouble LoadMirror(std::string& why);
    bool Write(std::string_view key, Value value);
    bool KeepUnreadableRow(std::string_view key);
    void Resync(std::string_view key);

    const Value* Find(std::string_view key) const {
        auto it = mirror.find(key);
        return it == mirror.end() ? nullptr : &it->second;
    }
};

Trouble PrefStore::Impl::OpenFile(const PrefStoreOptions& options, bool rollbackJournal,
                                  std::string& why) {
    // A file that does not even start like a database is set aside before SQLite opens it,
    // so not one byte of it or of its companions is touched.
    if (!LooksLikeDatabase(file)) {
        why = "not a database";
        return Trouble::Damaged;
    }
    int rc =
        sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        why = Describe(db, rc);
        return Trouble::Failed;
    }
    sqlite3_extended_result_codes(db, 1);
    // SQLite quietly opens a write-protected file for reading only; every set would fail.
    if (sqlite3_db_readonly(db, "main") == 1) {
        why = "the file is write-protected";
        return Trouble::Failed;
    }
    sqlite3_busy_timeout(db, options.busyTimeoutMs);
    // Until the file is known to be ours, closing must not checkpoint into it.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    // With the lock held for good from the first read, a file still in WAL mode is read
    // without the shared-memory file, which is what could not be made.
    if (rollbackJournal && (rc = Run(db, "PRAGMA locking_mode = EXCLUSIVE")) != SQLITE_OK) {
        why = Describe(db, rc);
        return Classify(rc);
    }

    // Read-only looks first, so a foreign or damaged file is left as it was found.
    std::string check;
    rc = Run(db, "PRAGMA quick_check", &check);
    if (rc != SQLITE_OK) {
        why = Describe(db, rc);
        return Classify(rc);
    }
    if (check != "ok") {
        why = "integrity check: " + check;
        return Trouble::Damaged;
    }
    if (rollbackJournal) {
        // The read took the file's lock for good, so no other connection can be using the
        // shared-memory file the failed start left half made; its room is needed now.
        std::error_code ec;
        std::filesystem::remove(file.string() + "-shm", ec);
    }
    bool fresh = false;
    if (Trouble t = CheckSchema(fresh, why); t != Trouble::None)
        return t;

    std::string mode;
    rc = Run(db, rollbackJournal ? "PRAGMA journal_mode = DELETE" : "PRAGMA journal_mode = WAL",
             &mode);
    if (rc != SQLITE_OK) {
        why = Describe(db, rc);
        return Classify(rc);
    }
    if (rollbackJournal && mode == "delete")
        rc = Run(db, "PRAGMA locking_mode = NORMAL");  // other readers are welcome again
    if (!rollbackJournal && mode != "wal") {
        log::Warning("prefs: {} keeps journal mode '{}' (WAL not available); writes stay atomic",
                     file.string(), mode);
    }
    if (rc == SQLITE_OK)
        rc = Run(db, "PRAGMA synchronous = NORMAL");
    if (rc == SQLITE_OK && fresh)
        rc = sqlite3_exec(db, kCreateSql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        why = Describe(db, rc);
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return Classify(rc);
    }
    if (options.maxBytes > 0) {
        std::string pageSize;
        if (Run(db, "PRAGMA page_size", &pageSize) == SQLITE_OK) {
            const std::int64_t pages = std::max<std::int64_t>(
                1, options.maxBytes / std::max<std::int64_t>(1, ToInt(pageSize)));
            // The pragma takes no parameters; the number is ours, not the player's.
            const std::string sql = "PRAGMA max_page_count = " + std::to_string(pages);
            Run(db, sql.c_str());
        }
    }
    if (Trouble t = LoadMirror(why); t != Trouble::None)
        return t;
    if (rollbackJournal && mode == "delete") {
        log::Warning(
            "prefs: {}: the WAL cannot start here (its shared-memory file cannot be made); "
            "writing with a rollback journal this run",
            file.string());
    } else if (rollbackJournal) {
        log::Warning(
            "prefs: {}: the WAL cannot start here (its shared-memory file cannot be made) and "
            "the journal cannot change; the WAL runs without it, other programs locked out, "
            "this run",
            file.string());
    }

    if ((rc = upsert.Prepare(db, kUpsertSql)) != SQLITE_OK ||
        (rc = selectOne.Prepare(db, kSelectOneSql)) != SQLITE_OK) {
        why = Describe(db, rc);
        return Classify(rc);
    }
    // The file is ours: a clean close may fold the journal back in.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return Trouble::None;
}

Trouble PrefStore::Impl::CheckSchema(bool& fresh, std::string& why) {
    std::string appIdText;
    std::string versionText;
    int rc = Run(db, "PRAGMA application_id", &appIdText);
    if (rc == SQLITE_OK)
        rc = Run(db, "PRAGMA user_version", &versionText);
    if (rc != SQLITE_OK) {
        why = Describe(db, rc);
        return Classify(rc);
    }
    const std::int64_t appId = ToInt(appIdText);
    const std::int64_t version = ToInt(versionText);

    Statement objects;
    rc = objects.Prepare(db, "SELECT type, name FROM sqlite_schema");
    int count = 0;
    bool hasPrefs = false;
    while (rc == SQLITE_OK || rc == SQLITE_ROW) {
        if ((rc = sqlite3_step(objects.get())) != SQLITE_ROW)
            break;
        ++count;
        hasPrefs = hasPrefs || (ColumnText(objects.get(), 0) == "table" &&
                                ColumnText(objects.get(), 1) == "prefs");
    }
    if (rc != SQLITE_DONE && rc != SQLITE_OK) {
        why = Describe(db, rc);
        return Classify(rc);
    }
    if (count == 0 && (appId == 0 || appId == kApplicationId)) {
        fresh = true;
        return Trouble::None;
    }
    if (appId == kApplicationId && version > kSchemaVersion) {
        why = "written by a newer " + productName + " (store version " + std::to_string(version) +
              ", this one reads " + std::to_string(kSchemaVersion) + "); it is left untouched";
        return Trouble::Newer;
    }
    if (appId != kApplicationId || version != kSchemaVersion || count != 1 || !hasPrefs) {
        why = "another program's tables (foreign schema)";
        return Trouble::Damaged;
    }
    Statement columns;
    rc = columns.Prepare(db, "SELECT name FROM pragma_table_info('prefs') ORDER BY cid");
    std::string names;
    while (rc == SQLITE_OK || rc == SQLITE_ROW) {
        if ((rc = sqlite3_step(columns.get())) != SQLITE_ROW)
            break;
        names += ColumnText(columns.get(), 0) + ",";
    }
    if (rc != SQLITE_DONE && rc != SQLITE_OK) {
        why = Describe(db, rc);
        return Classify(rc);
    }
    if (names != "key,kind,value,") {
        why = "a prefs table of another layout (foreign schema)";
        return Trouble::Damaged;
    }
    return Trouble::None;
}

Trouble PrefStore::Impl::LoadMirror(std::string& why) {
    Statement all;
    int rc = all.Prepare(db, kSelectAllSql);
    while (rc == SQLITE_OK || rc == SQLITE_ROW) {
        if ((rc = sqlite3_step(all.get())) != SQLITE_ROW)
            break;
        std::string key = ColumnText(all.get(), 0);
        std::string rowWhy;
        if (std::optional<Value> v = DecodeRow(all.get(), 1, 2, rowWhy)) {
            mirror.insert_or_assign(std::move(key), std::move(*v));
        } else {
            // One bad row must not cost the player every other value; it reads as absent.
            log::Error("prefs: ignoring stored \"{}\" in {}: {}", key, file.string(), rowWhy);
            unreadable.insert(std::move(key));
        }
    }
    if (rc != SQLITE_DONE) {
        why = Describe(db, rc);
        mirror.clear();
        return Classify(rc);
    }
    return Trouble::None;
}

bool PrefStore::Impl::Write(std::string_view key, Value value) {
    if (!db) {
        mirror.insert_or_assign(std::string(key), std::move(value));
        ++writes;
        return true;
    }
    if (!unreadable.empty() && !KeepUnreadableRow(key))
        return false;
    Trace& trace = WriteTrace();
    const std::uint64_t seq = ++trace.seq;
    if (trace.fd >= 0)
        trace.Line("B " + std::to_string(seq) + " " + ValueLine(key, value));
    sqlite3_stmt* stmt = upsert.get();
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    int rc = SQLITE_TOOBIG;
    const std::string* text = std::get_if<std::string>(&value);
    if (key.size() <= INT_MAX && (!text || text->size() <= INT_MAX)) {
        rc = sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        if (rc == SQLITE_OK)
            rc = sqlite3_bind_int(stmt, 2, static_cast<int>(value.index()));
        if (rc == SQLITE_OK) {
            if (const auto* i = std::get_if<std::int32_t>(&value)) {
                rc = sqlite3_bind_int(stmt, 3, *i);
            } else if (const auto* f = std::get_if<float>(&value)) {
                rc = std::isnan(*f) ? sqlite3_bind_null(stmt, 3)
                                    : sqlite3_bind_double(stmt, 3, static_cast<double>(*f));
            } else {
                rc = sqlite3_bind_text(stmt, 3, text->data(), static_cast<int>(text->size()),
                                       SQLITE_STATIC);
            }
        }
        if (rc == SQLITE_OK)
            rc = sqlite3_step(stmt);
    }
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    if (rc != SQLITE_DONE) {
        log::Error("prefs: could not write \"{}\" to {} ({}); it keeps its stored value", key,
                   file.string(), Describe(db, rc));
        Resync(key);
        return false;
    }
    if (trace.fd >= 0)
        trace.Line("D " + std::to_string(seq));
    mirror.insert_or_assign(std::string(key), std::move(value));
    if (auto it = unreadable.find(key); it != unreadable.end())
        unreadable.erase(it);
    ++writes;
    return true;
}

// Before the first write over a row the game could not read, copies the whole store aside
// (once per start), so the player's value survives in that copy. When no copy can be made,
// such writes are refused: the row stays as it is on disk.
bool PrefStore::Impl::KeepUnreadableRow(std::string_view key) {
    if (unreadable.find(key) == unreadable.end() || copyAside == Copy::Made)
        return true;
    if (copyAside == Copy::Failed) {
        log::Error(
            "prefs: not writing \"{}\" to {}: its stored row could not be read and no "
            "copy of the store could be made",
            key, file.string());
        return false;
    }
    const std::string target = FreeNameBeside(file, ".unreadable-");
    std::string why;
    sqlite3* copy = nullptr;
    int rc =
        sqlite3_open_v2(target.c_str(), &copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_backup* backup = sqlite3_backup_init(copy, "main", db, "main");
        if (backup) {
            rc = sqlite3_backup_step(backup, -1);
            sqlite3_backup_finish(backup);
            if (rc == SQLITE_DONE)
                rc = SQLITE_OK;
        } else {
            rc = sqlite3_errcode(copy);
        }
    }
    if (rc != SQLITE_OK)
        why = Describe(copy, rc);
    sqlite3_close_v2(copy);
    if (rc != SQLITE_OK) {
        RemoveScratch(target);  // our own half-made copy
        copyAside = Copy::Failed;
        log::Error(
            "prefs: not writing \"{}\" to {}: its stored row could not be read and the "
            "store could not be copied aside ({})",
            key, file.string(), why);
        return false;
    }
    copyAside = Copy::Made;
    log::Warning(
        "prefs: \"{}\" in {} could not be read and is about to be written over; the "
        "store as it was is kept in {}",
        key, file.string(), std::filesystem::path(target).filename().string());
    return true;
}

// After a failed write, reads back what the file really holds under `key`, so what the
// game reads never differs from what the next start will load.
void PrefStore::Impl::Resync(std::string_view key) {
    sqlite3_stmt* stmt = selectOne.get();
    sqlite3_reset(stmt);
    int rc = SQLITE_TOOBIG;
    if (key.size() <= INT_MAX) {
        rc = sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    }
    if (rc == SQLITE_OK)
        rc = sqlite3_step(stmt);
    std::optional<Value> stored;
    std::string why;
    if (rc == SQLITE_ROW)
        stored = DecodeRow(stmt, 0, 1, why);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    if (stored) {
        mirror.insert_or_assign(std::string(key), std::move(*stored));
    } else if (rc == SQLITE_ROW || rc == SQLITE_DONE) {
        // Absent, or a row we cannot read: it reads as absent, as it would after a restart.
        if (auto it = mirror.find(key); it != mirror.end())
            mirror.erase(it);
    }
    // When even the read fails, the mirror keeps the value from before the failed write.
}

PrefStore::PrefStore(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
PrefStore::~PrefStore() = default;

PrefOpenResult PrefStore::Open(const std::filesystem::path& dataDir,
                               const PrefStoreOptions& options) {
    SD_ASSERT_MAIN_THREAD();
    PrefOpenResult result;
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    const std::filesystem::path file = dataDir / kFileName;
    if (ec) {
        result.store = Fail("cannot create the data folder: " + ec.message());
        log::Error("prefs: cannot open {}: {}", file.string(), result.store.error());
        return result;
    }

    // A journal some other database left here is moved aside before SQLite can replay it.
    // (A file that is no database at all is set aside below with its companions.)
    if (LooksLikeDatabase(file) && JudgeWal(file) == WalVerdict::Foreign) {
        const std::string aside = FreeNameBeside(file, ".foreign-wal-");
        std::error_code moved;
        std::filesystem::rename(file.string() + "-wal", aside, moved);
        if (moved) {
            result.store = Fail(
                "a journal from another database lies beside it and cannot be moved "
                "aside: " +
                moved.message());
            log::Error("prefs: cannot open {}: {}", file.string(), result.store.error());
            return result;
        }
        std::filesystem::rename(file.string() + "-shm", aside + "-shm", moved);
        log::Warning("prefs: {}-wal belongs to another database; moved aside as {}", file.string(),
                     std::filesystem::path(aside).filename().string());
    }

    auto open = [&](std::string& why) {
        auto impl = std::make_unique<Impl>();
        impl->file = file;
        impl->productName = options.productName;
        Trouble trouble = impl->OpenFile(options, false, why);
        if (trouble == Trouble::Failed && impl->db &&
            WalCannotStart(sqlite3_extended_errcode(impl->db))) {
            impl = std::make_unique<Impl>();
            impl->file = file;
            impl->productName = options.productName;
            why.clear();
            trouble = impl->OpenFile(options, true, why);
        }
        return std::pair(trouble, std::move(impl));
    };

    std::string why;
    auto [trouble, impl] = open(why);
    if (trouble == Trouble::Damaged) {
        impl.reset();  // the file must be closed before it moves
        std::string asideWhy;
        result.setAsidePath = SetAside(file, asideWhy);
        if (result.setAsidePath.empty()) {
            result.store = Fail(why + "; " + asideWhy);
            log::Error("prefs: {} cannot be used ({})", file.string(), result.store.error());
            return result;
        }
        log::Error("prefs: {} cannot be used ({}); set aside as {}; starting with an empty store",
                   file.string(), why, result.setAsidePath.filename().string());
        result.setAsideReason = why;
        why.clear();
        std::tie(trouble, impl) = open(why);
        result.status = PrefOpenStatus::SetAside;
    } else {
        result.status = PrefOpenStatus::Opened;
    }
    if (trouble == Trouble::Newer) {
        result.status = PrefOpenStatus::Newer;
        result.store = Fail(why);
        log::Error("prefs: {} was {}", file.string(), why);
        return result;
    }
    if (trouble != Trouble::None) {
        result.status = PrefOpenStatus::Failed;
        result.store = Fail(why);
        log::Error("prefs: cannot open {}: {}", file.string(), why);
        return result;
    }
    result.store = std::unique_ptr<PrefStore>(new PrefStore(std::move(impl)));
    return result;
}

std::unique_ptr<PrefStore> PrefStore::CreateInMemory() {
    SD_ASSERT_MAIN_THREAD();
    return std::unique_ptr<PrefStore>(new PrefStore(std::make_unique<Impl>()));
}

namespace {
std::unique_ptr<PrefStore>& CurrentSlot() {
    static std::unique_ptr<PrefStore> current;
    return current;
}
}  // namespace

void PrefStore::SetCurrent(std::unique_ptr<PrefStore> store) {
    SD_ASSERT_MAIN_THREAD();
    CurrentSlot() = std::move(store);
}

PrefStore& PrefStore::Current() {
    SD_ASSERT_MAIN_THREAD();
    auto& slot = CurrentSlot();
    if (!slot) {
        log::Warning(
            "prefs: no preference store was installed; progress lives in memory only "
            "for this run");
        slot = CreateInMemory();
    }
    return *slot;
}

bool PrefStore::HasCurrent() {
    SD_ASSERT_MAIN_THREAD();
    return CurrentSlot() != nullptr;
}

bool PrefStore::HasKey(std::string_view key) const {
    SD_ASSERT_MAIN_THREAD();
    return impl_->Find(key) != nullptr;
}

std::optional<PrefKind> PrefStore::KindOf(std::string_view key) const {
    SD_ASSERT_MAIN_THREAD();
    const Value* v = impl_->Find(key);
    return v ? std::optional<PrefKind>(KindOfValue(*v)) : std::nullopt;
}

namespace {
template <typename T, typename Fallback>
T Read(const Value* v, std::string_view key, PrefKind wanted, Fallback fallback,
       std::set<std::string, std::less<>>& unreadable) {
    if (!v)
        return T(fallback);
    if (const T* typed = std::get_if<T>(v))
        return *typed;
    log::Error("prefs: \"{}\" holds a {}, not a {}; reading the fallback", key,
               KindName(KindOfValue(*v)), KindName(wanted));
    // The game could not use what is stored; a write over it must not lose it.
    unreadable.emplace(key);
    return T(fallback);
}
}  // namespace

std::int32_t PrefStore::GetInt(std::string_view key, std::int32_t fallback) const {
    SD_ASSERT_MAIN_THREAD();
    return Read<std::int32_t>(impl_->Find(key), key, PrefKind::Int, fallback, impl_->unreadable);
}

float PrefStore::GetFloat(std::string_view key, float fallback) const {
    SD_ASSERT_MAIN_THREAD();
    return Read<float>(impl_->Find(key), key, PrefKind::Float, fallback, impl_->unreadable);
}

std::string PrefStore::GetString(std::string_view key, std::string_view fallback) const {
    SD_ASSERT_MAIN_THREAD();
    return Read<std::string>(impl_->Find(key), key, PrefKind::String, fallback, impl_->unreadable);
}

bool PrefStore::SetInt(std::string_view key, std::int32_t value) {
    SD_ASSERT_MAIN_THREAD();
    return impl_->Write(key, Value(value));
}

bool PrefStore::SetFloat(std::string_view key, float value) {
    SD_ASSERT_MAIN_THREAD();
    return impl_->Write(key, Value(value));
}

bool PrefStore::SetString(std::string_view key, std::string_view value) {
    SD_ASSERT_MAIN_THREAD();
    return impl_->Write(key, Value(std::string(value)));
}

std::vector<std::string> PrefStore::Keys() const {
    SD_ASSERT_MAIN_THREAD();
    std::vector<std::string> keys;
    keys.reserve(impl_->mirror.size());
    for (const auto& [key, value] : impl_->mirror) keys.push_back(key);
    return keys;
}

std::vector<std::string> PrefStore::DumpLines() const {
    SD_ASSERT_MAIN_THREAD();
    std::vector<std::string> lines;
    lines.reserve(impl_->mirror.size());
    for (const auto& [key, value] : impl_->mirror) lines.push_back(ValueLine(key, value));
    return lines;
}

bool PrefStore::TraceWrites(const std::filesystem::path& file) {
    SD_ASSERT_MAIN_THREAD();
    StopTracing();
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
        log::Error("prefs: cannot trace writes to {}: {}", file.string(), std::strerror(errno));
        return false;
    }
    WriteTrace() = Trace{.fd = fd, .seq = 0};
    return true;
}

void PrefStore::StopTracing() {
    SD_ASSERT_MAIN_THREAD();
    Trace& trace = WriteTrace();
    if (trace.fd >= 0)
        ::close(trace.fd);
    trace.fd = -1;
}

std::uint64_t PrefStore::WriteCount() const {
    SD_ASSERT_MAIN_THREAD();
    return impl_->writes;
}

const std::filesystem::path& PrefStore::FilePath() const {
    SD_ASSERT_MAIN_THREAD();
    return impl_->file;
}

}  // namespace sd
