#pragma once
/// PrefStore: the game's persistent key-value preference store. Whole numbers (32-bit
/// signed), real numbers (32-bit float) and texts by text key, kept in one SQLite file
/// `<data dir>/prefs.sqlite3` (WAL journal, synchronous NORMAL). Every set is one statement
/// written through at once, so a game killed at any moment loses at most the write in flight;
/// reads come from a mirror loaded at open. Main thread only.
///
///     PrefOpenResult opened = PrefStore::Open(dataDir);
///     PrefStore::SetCurrent(opened ? *std::move(opened.store) : PrefStore::CreateInMemory());
///     PrefStore::Current().SetInt("9", 50);
///
/// A file that is not a database, is damaged, or holds another program's tables is renamed
/// aside to `prefs.sqlite3.broken-<timestamp>` (with its -wal/-shm companions beside it),
/// one error line is logged and the store starts empty; nothing is ever deleted. Neither is a
/// value the game could not read: before the first write over such a row the whole store is
/// copied to `prefs.sqlite3.unreadable-<timestamp>` (once per open, with one warning). A
/// `-wal` that does not replay into a sound store of ours was left by another database and is
/// renamed to `prefs.sqlite3.foreign-wal-<timestamp>` before the file opens. A file written
/// by a newer version of the program is left untouched and not opened (status Newer). Where
/// the WAL cannot start (no room for its shared-memory file) the store writes with a rollback
/// journal instead and says so once.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Result.h"

namespace sd {

class PrefStore;

/// The kind a stored value was written as.
enum class PrefKind : std::uint8_t { Int = 0, Float = 1, String = 2 };

/// How opening the store went.
enum class PrefOpenStatus : std::uint8_t {
    Opened,    ///< the file opened (or was created) with every stored value
    SetAside,  ///< the file was damaged or foreign; it was renamed aside and the store is empty
    Failed,    ///< no store could be opened (no folder, no permission); `store` is null
    Newer,     ///< a newer version of the program wrote the file; untouched, `store` is null
};

/// Settings for Open; the defaults are what the game uses.
struct PrefStoreOptions {
    /// How long a set waits for another process holding the file, in milliseconds.
    int busyTimeoutMs = 2000;
    /// Largest size the file may grow to, in bytes; 0 = no limit of our own. A set that
    /// would grow the file past it fails like a set on a full disk.
    std::int64_t maxBytes = 0;
    /// The program's name as the player knows it, for the line about a file written by a
    /// newer version of it.
    std::string productName = "version of this program";
};

/// The outcome of PrefStore::Open; look at it.
struct [[nodiscard]] PrefOpenResult {
    /// The open store, owned by the caller; or, when `status` is Failed or Newer, why there is
    /// none.
    Result<std::unique_ptr<PrefStore>> store = Fail("not opened");
    /// What happened.
    PrefOpenStatus status = PrefOpenStatus::Failed;
    /// Why the old file was set aside, and where it now lies (status SetAside).
    std::string setAsideReason;
    std::filesystem::path setAsidePath;

    /// True when a store is there to use.
    explicit operator bool() const { return store.ok(); }
};

class PrefStore {
public:
    /// File name of the store inside the data folder.
    static constexpr std::string_view kFileName = "prefs.sqlite3";

    /// Opens (creating when absent) `<dataDir>/prefs.sqlite3`, creating the folder too.
    /// A damaged or foreign file is set aside as described above. Logs one error line when the
    /// file is set aside and one when opening fails. Main thread.
    [[nodiscard]] static PrefOpenResult Open(const std::filesystem::path& dataDir,
                                             const PrefStoreOptions& options = {});
    /// A store that lives in memory only and is lost when it is destroyed (headless runs, and
    /// the fallback when no file store could be opened).
    static std::unique_ptr<PrefStore> CreateInMemory();

    /// Installs the process-wide store the save record uses (null uninstalls it). Main thread,
    /// at start-up or in tests; anything holding the previous store's reference must be done.
    static void SetCurrent(std::unique_ptr<PrefStore> store);
    /// The process-wide store. When none was installed, installs an in-memory store and logs
    /// a warning, so a run without a data folder still plays. Main thread.
    static PrefStore& Current();
    /// True when a process-wide store is installed.
    static bool HasCurrent();

    ~PrefStore();
    PrefStore(const PrefStore&) = delete;
    PrefStore& operator=(const PrefStore&) = delete;

    /// True when any value is stored under `key`, of whatever kind.
    bool HasKey(std::string_view key) const;
    /// The kind stored under `key`, or nothing when the key is absent.
    std::optional<PrefKind> KindOf(std::string_view key) const;

    /// The whole number under `key`; `fallback` when the key is absent or holds another kind
    /// (the wrong kind also logs an error line, since only a foreign writer can cause it).
    std::int32_t GetInt(std::string_view key, std::int32_t fallback = 0) const;
    /// The real number under `key`; `fallback` when absent or of another kind (logged).
    float GetFloat(std::string_view key, float fallback = 0.0f) const;
    /// The text under `key`; `fallback` when absent or of another kind (logged).
    std::string GetString(std::string_view key, std::string_view fallback = {}) const;

    /// Writes a whole number under `key` at once, replacing any value of any kind. On a
    /// failed write (disk full, file gone) logs one error line, keeps what the file holds as
    /// the value read back, and returns false.
    [[nodiscard]] bool SetInt(std::string_view key, std::int32_t value);
    /// Writes a real number under `key` at once (NaN is kept as NaN); as SetInt on failure.
    [[nodiscard]] bool SetFloat(std::string_view key, float value);
    /// Writes a text under `key` at once; as SetInt on failure.
    [[nodiscard]] bool SetString(std::string_view key, std::string_view value);

    /// Every stored key, sorted; for tests and tools.
    std::vector<std::string> Keys() const;
    /// Every stored value as one line "key kind value", sorted by key: kind is int, float or
    /// string; a float is written so that it reads back to the same bits; a string has
    /// backslash, line feed, carriage return and tab escaped as \\, \n, \r and \t.
    /// For tools and the crash test. Main thread.
    std::vector<std::string> DumpLines() const;

    /// Traces every write to a file store from now on: before the write, "B seq key kind
    /// value" (as DumpLines writes them), after it has landed, "D seq"; each line one
    /// append, never flushed to the disk, so a killed run leaves what was on its way to the
    /// store and whether it got there. Sequence numbers count from 1 in each run. False,
    /// after one error line, when the file cannot be opened. Main thread.
    [[nodiscard]] static bool TraceWrites(const std::filesystem::path& file);
    /// Stops tracing and closes the file. Main thread.
    static void StopTracing();
    /// Number of sets written successfully since open; for tests and benchmarks.
    std::uint64_t WriteCount() const;
    /// The file behind the store; empty for an in-memory store.
    const std::filesystem::path& FilePath() const;

private:
    struct Impl;
    explicit PrefStore(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace sd
