/*
 * Drives PrefStore through real files in temporary folders, and through in-memory stores where no
 * file is needed. Most tests follow one path: write through the store or damage its file behind
 * its back, open it again, then compare values, log lines and the files left in the folder. A
 * store has to be closed, by leaving its scope or by reset(), before its file is replaced or a
 * reopening is meant to prove what reached the disk. A log::Capture is created after the setup it
 * should not count, since the tests compare exact numbers of logged lines.
 */
#include "platform/prefs/PrefStore.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <variant>

#include "platform/core/Log.h"
#include "prefs/RawDb.h"
#include "prefs/TempDir.h"

namespace sd {
namespace {

namespace fs = std::filesystem;
using test::RawQuery;
using test::TempDir;

// The open store; a store that did not open cleanly ends the test (gtest reports the throw).
PrefStore& MustOpen(PrefOpenResult& r) {
    // A store that opened with another status, such as SetAside, only records a failure here and
    // the test goes on; only a missing store throws.
    EXPECT_EQ(r.status, PrefOpenStatus::Opened) << r.store.error();
    if (!r.store)
        throw std::runtime_error("no store: " + r.store.error());
    // The reference points at what `r` holds, so the caller keeps the PrefOpenResult in a named
    // variable for as long as it uses the store.
    return **r.store;
}

std::string ReadBytes(const fs::path& p) {
    // A file that cannot be opened reads as an empty string, the same as an empty file.
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void WriteBytes(const fs::path& p, const std::string& bytes) {
    // The temporary stream is closed at the end of this statement, so the bytes are in the file
    // before the caller opens it. Earlier content is replaced.
    std::ofstream(p, std::ios::binary) << bytes;
}

// Files in a folder whose names start with `prefix`.
std::vector<fs::path> FilesStartingWith(const fs::path& dir, const std::string& prefix) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir)) {
        if (e.path().filename().string().rfind(prefix, 0) == 0)
            out.push_back(e.path());
    }
    // Directory order is unspecified. Sorting also puts a set-aside database before its
    // companions, because a name sorts before the same name with "-wal" or "-shm" added; the
    // damage test relies on that when it takes front().
    std::sort(out.begin(), out.end());
    return out;
}

using Stored = std::variant<std::int32_t, float, std::string>;

struct KeyCase {
    std::string key;
    // ExpectHolds casts the index of the held alternative to PrefKind, so the order of types in
    // Stored must match the enum's values: whole number 0, float 1, text 2.
    Stored value;
};

// Keys must stay distinct, since the round-trip test expects as many rows as there are cases. The
// s suffix on the "nul" entries keeps the bytes after the embedded zero, which a plain literal
// would lose on conversion to std::string.
std::vector<KeyCase> AwkwardCases() {
    using namespace std::string_literals;
    return {
        {"0", 0},
        {"min", std::numeric_limits<std::int32_t>::min()},
        {"max", std::numeric_limits<std::int32_t>::max()},
        {"", -1},  // the empty key is a key like any other
        {"'; DROP TABLE prefs; --", 7},
        {"A3-0", 3},
        {"ключ ✓", "значение ✓"s},
        {"nul\0key"s, "nul\0value"s},
        {"tenth", 0.1f},
        {"negzero", -0.0f},
        {"tiny", std::numeric_limits<float>::denorm_min()},
        {"inf", std::numeric_limits<float>::infinity()},
        {"nan", std::numeric_limits<float>::quiet_NaN()},
        {"emptytext", ""s},
        {"quote\"text", "it's \"quoted\"; DELETE FROM prefs;"s},
        {"long", std::string(100000, 'x')},
    };
}

void Put(PrefStore& store, const KeyCase& c) {
    bool ok = std::visit(
        [&](const auto& v) {
            using V = std::decay_t<decltype(v)>;
            // decltype(v) is a const reference, so without the decay above neither type test would
            // match.
            if constexpr (std::is_same_v<V, std::int32_t>)
                return store.SetInt(c.key, v);
            else if constexpr (std::is_same_v<V, float>)
                return store.SetFloat(c.key, v);
            else
                return store.SetString(c.key, v);
        },
        c.value);
    EXPECT_TRUE(ok) << c.key;
}

void ExpectHolds(const PrefStore& store, const KeyCase& c) {
    // Names the key in a failure, as this runs in a loop over the cases.
    SCOPED_TRACE(c.key);
    ASSERT_TRUE(store.HasKey(c.key));
    // An ASSERT leaves only this helper, so the caller's loop still checks the remaining keys.
    ASSERT_EQ(store.KindOf(c.key), static_cast<PrefKind>(c.value.index()));
    if (const auto* i = std::get_if<std::int32_t>(&c.value)) {
        // 12345 is the value of no case, so a fallback returned by mistake cannot pass for the
        // stored number.
        EXPECT_EQ(store.GetInt(c.key, 12345), *i);
    } else if (const auto* f = std::get_if<float>(&c.value)) {
        const float got = store.GetFloat(c.key, 12345.0f);
        // NaN compares unequal even to itself, so EXPECT_EQ would fail on a correct round trip.
        if (std::isnan(*f)) {
            EXPECT_TRUE(std::isnan(got));
        } else {
            EXPECT_EQ(got, *f);
            // -0.0f == 0.0f holds, so only the sign bit shows whether "negzero" kept its sign.
            EXPECT_EQ(std::signbit(got), std::signbit(*f));
        }
    } else {
        EXPECT_EQ(store.GetString(c.key, "fallback"), std::get<std::string>(c.value));
    }
}

TEST(PrefStore, EveryKindAndAwkwardKeyRoundTripsThroughTheFile) {
    TempDir dir;
    const auto cases = AwkwardCases();
    {
        auto opened = PrefStore::Open(dir.path());
        PrefStore& store = MustOpen(opened);
        for (const auto& c : cases) Put(store, c);
        // This pass checks the values in the store that wrote them; the one after the scope closes
        // checks what a new store loads from the file.
        for (const auto& c : cases) ExpectHolds(store, c);
    }
    log::Capture cap;
    auto opened = PrefStore::Open(dir.path());
    PrefStore& store = MustOpen(opened);
    EXPECT_EQ(store.Keys().size(), cases.size());
    for (const auto& c : cases) ExpectHolds(store, c);
    EXPECT_EQ(cap.CountLevel(log::Level::Error), 0);
    // Key text went in as data: the table is still there with every row.
    EXPECT_EQ(RawQuery(store.FilePath(), "SELECT count(*) FROM prefs"),
              std::to_string(cases.size()));
}

TEST(PrefStore, EverySetIsOnDiskBeforeItReturns) {
    TempDir dir;
    auto opened = PrefStore::Open(dir.path());
    PrefStore& store = MustOpen(opened);
    ASSERT_TRUE(store.SetInt("9", 50));
    ASSERT_TRUE(store.SetInt("9", 51));
    // A second connection sees the write while the store is still open.
    EXPECT_EQ(RawQuery(store.FilePath(), "SELECT value FROM prefs WHERE key = '9'"), "51");
    // WAL mode is recorded in the database file, so this separate connection reports what the
    // store chose.
    EXPECT_EQ(RawQuery(store.FilePath(), "PRAGMA journal_mode"), "wal");
    // Two sets of one key count as two writes, though only one row exists.
    EXPECT_EQ(store.WriteCount(), 2u);
}

TEST(PrefStore, ReadingTheWrongKindGivesTheFallbackAndSaysSo) {
    auto store = PrefStore::CreateInMemory();
    ASSERT_TRUE(store->SetInt("k", 4));
    ASSERT_TRUE(store->SetString("k", "text now"));  // a set replaces any kind
    log::Capture cap;
    EXPECT_EQ(store->KindOf("k"), PrefKind::String);
    EXPECT_EQ(store->GetInt("k", 7), 7);
    EXPECT_EQ(store->GetFloat("k", 1.5f), 1.5f);
    // One line for each of the two mismatched reads above; KindOf adds none.
    EXPECT_EQ(cap.Count(log::Level::Error, "\"k\" holds a text"), 2);
    // A missing key is not a fault: fallback, silently.
    EXPECT_EQ(store->GetString("absent", "dflt"), "dflt");
    EXPECT_FALSE(store->HasKey("absent"));
    EXPECT_EQ(cap.CountLevel(log::Level::Error), 2);
}

// Ways a file can be unusable as the store; each is set aside untouched.
struct DamageCase {
    const char* name;
    // A plain function pointer is enough because the lambdas below capture nothing.
    void (*make)(const fs::path& file);
    const char* reason;  // part of the logged line
};

void PrintTo(const DamageCase& c, std::ostream* os) {
    *os << c.name;
}

void MakeCorruptStore(const fs::path& file) {
    {
        // The scope closes the store before the bytes are read, which lets SQLite fold its journal
        // into the main file. The 300 values of 200 bytes come to 60,000 bytes, well over the
        // 12,288 that the size check asks for.
        auto opened = PrefStore::Open(file.parent_path());
        for (int i = 0; i < 300; ++i) {
            ASSERT_TRUE((*opened.store)->SetString("k" + std::to_string(i), std::string(200, 'v')));
        }
    }
    std::string bytes = ReadBytes(file);
    ASSERT_GT(bytes.size(), 3 * 4096u);
    // Bytes 4096 to 12287 are overwritten. The first 4096, with the SQLite header, stay intact, so
    // the file still looks like a database and the damage lies further in.
    for (std::size_t i = 4096; i < 3 * 4096; ++i) bytes[i] = static_cast<char>(0xA5);
    WriteBytes(file, bytes);
}

const DamageCase kDamageCases[] = {
    {"NotADatabase",
     [](const fs::path& f) { WriteBytes(f, std::string(3000, 'z') + "not a database"); },
     "not a database"},
    {"ForeignTables",
     [](const fs::path& f) {
         ASSERT_EQ(RawQuery(f,
                            "CREATE TABLE scores(name TEXT, points INT);"
                            "INSERT INTO scores VALUES('ann', 3);"),
                   "");
     },
     "foreign schema"},
    {"PrefsTableOfAnotherLayout",
     [](const fs::path& f) {
         ASSERT_EQ(RawQuery(f,
                            "CREATE TABLE prefs(k TEXT PRIMARY KEY, v);"
                            "PRAGMA application_id = 1396994150; PRAGMA user_version = 1;"),
                   "");
     },
     "foreign schema"},
    {"CorruptPages", MakeCorruptStore, "prefs.sqlite3"},
};

class PrefStoreDamage : public ::testing::TestWithParam<DamageCase> {};

TEST_P(PrefStoreDamage, FileIsSetAsideLoggedOnceAndTheStoreStartsEmpty) {
    TempDir dir;
    const fs::path file = dir / "prefs.sqlite3";
    GetParam().make(file);
    // A failed ASSERT inside make() returns only from make(), so the test has to stop itself here.
    if (HasFatalFailure())
        return;
    // Taken before Open, which moves the file away and puts a new one under its name.
    const std::string before = ReadBytes(file);

    log::Capture cap;
    auto opened = PrefStore::Open(dir.path());
    ASSERT_EQ(opened.status, PrefOpenStatus::SetAside) << opened.store.error();
    ASSERT_TRUE(opened);
    EXPECT_TRUE((*opened.store)->Keys().empty());
    EXPECT_EQ(cap.CountLevel(log::Level::Error), 1);
    // With the total of one error above, this and the next check show that a single line gives
    // both the reason and the new file name.
    EXPECT_EQ(cap.Count(log::Level::Error, GetParam().reason), 1);
    EXPECT_EQ(cap.Count(log::Level::Error, "prefs.sqlite3.broken-"), 1);

    // The old file lies beside the new one, byte for byte.
    const auto aside = FilesStartingWith(dir.path(), "prefs.sqlite3.broken-");
    ASSERT_FALSE(aside.empty());
    EXPECT_EQ(aside.front(), opened.setAsidePath);
    EXPECT_EQ(ReadBytes(opened.setAsidePath), before);

    // The fresh store works and is found clean on the next start.
    ASSERT_TRUE((*opened.store)->SetInt("9", 60));
    // Closes the fresh store, so the next Open reads 60 from the file.
    opened.store->reset();
    auto again = PrefStore::Open(dir.path());
    EXPECT_EQ(again.status, PrefOpenStatus::Opened) << again.store.error();
    EXPECT_EQ((*again.store)->GetInt("9"), 60);
}

INSTANTIATE_TEST_SUITE_P(All, PrefStoreDamage, ::testing::ValuesIn(kDamageCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PrefStore, JournalCompanionsOfADamagedFileMoveAsideWithIt) {
    TempDir dir;
    const fs::path file = dir / "prefs.sqlite3";
    WriteBytes(file, "garbage that is no database at all, long enough to have a header....");
    WriteBytes(dir / "prefs.sqlite3-wal", "old wal");
    WriteBytes(dir / "prefs.sqlite3-shm", "old shm");

    auto opened = PrefStore::Open(dir.path());
    ASSERT_EQ(opened.status, PrefOpenStatus::SetAside) << opened.store.error();
    const std::string aside = opened.setAsidePath.string();
    // Companions take the database's new name plus their old suffix, so the three still belong
    // together.
    EXPECT_EQ(ReadBytes(aside + "-wal"), "old wal");
    EXPECT_EQ(ReadBytes(aside + "-shm"), "old shm");
    // Nothing was deleted: three set-aside files plus the fresh store's own.
    EXPECT_EQ(FilesStartingWith(dir.path(), "prefs.sqlite3.broken-").size(), 3u);
}

TEST(PrefStore, ASecondDamageInTheSameSecondDoesNotOverwriteTheFirst) {
    TempDir dir;
    const fs::path file = dir / "prefs.sqlite3";
    WriteBytes(file, std::string(600, '1'));
    auto first = PrefStore::Open(dir.path());
    first.store->reset();
    // Clears away the fresh store so the second damaged file can take its name. fs::remove does
    // not throw when a companion is already gone.
    fs::remove(file);
    fs::remove(dir / "prefs.sqlite3-wal");
    fs::remove(dir / "prefs.sqlite3-shm");
    WriteBytes(file, std::string(600, '2'));
    auto second = PrefStore::Open(dir.path());
    ASSERT_EQ(second.status, PrefOpenStatus::SetAside);
    // Both files are set aside moments apart, so a name built from the time in seconds alone could
    // collide and lose the first.
    EXPECT_NE(first.setAsidePath, second.setAsidePath);
    EXPECT_EQ(ReadBytes(first.setAsidePath), std::string(600, '1'));
    EXPECT_EQ(ReadBytes(second.setAsidePath), std::string(600, '2'));
}

TEST(PrefStore, ARowTheGameCouldNotHaveWrittenIsSkippedAndTheRestKept) {
    TempDir dir;
    const fs::path file = dir / "prefs.sqlite3";
    {
        auto opened = PrefStore::Open(dir.path());
        ASSERT_TRUE((*opened.store)->SetInt("a", 1));
        ASSERT_TRUE((*opened.store)->SetString("b", "two"));
    }
    // Three different faults: text under the whole-number kind 0, a kind 9 that does not exist,
    // and 5000000000, which is above the 32-bit maximum of 2147483647.
    ASSERT_EQ(RawQuery(file,
                       "INSERT INTO prefs VALUES('c', 0, 'not a number');"
                       "INSERT INTO prefs VALUES('d', 9, 1);"
                       "INSERT INTO prefs VALUES('e', 0, 5000000000);"),
              "");
    log::Capture cap;
    auto opened = PrefStore::Open(dir.path());
    PrefStore& store = MustOpen(opened);
    // The vectors are compared in order, so this also fixes the order in which Keys() lists them.
    EXPECT_EQ(store.Keys(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(cap.CountLevel(log::Level::Error), 3);
    EXPECT_TRUE(cap.Contains("\"c\""));
    EXPECT_TRUE(cap.Contains("\"d\""));
    EXPECT_TRUE(cap.Contains("\"e\""));
}

TEST(PrefStore, AFailedWriteIsLoggedAndWhatIsReadStaysWhatIsOnDisk) {
    TempDir dir;
    std::vector<std::string> keysBefore;
    std::string failedKey;
    {
        // The limit is 24,576 bytes. Seventeen values of 1500 bytes already need 25,500, so the
        // 200 tries below are far more than enough to hit it.
        auto opened = PrefStore::Open(dir.path(), {.maxBytes = 6 * 4096});
        PrefStore& store = MustOpen(opened);
        ASSERT_TRUE(store.SetString("kept", "small"));
        log::Capture cap;
        // Fill the file until the room runs out, as on a full disk.
        for (int i = 0; i < 200 && failedKey.empty(); ++i) {
            const std::string key = "fill" + std::to_string(i);
            if (!store.SetString(key, std::string(1500, 'f')))
                failedKey = key;
        }
        ASSERT_FALSE(failedKey.empty()) << "the size limit never bit";
        EXPECT_EQ(cap.Count(log::Level::Error, "could not write \"" + failedKey + "\""), 1);
        EXPECT_FALSE(store.HasKey(failedKey));

        // Growing an existing value fails too, and it still reads as before.
        EXPECT_FALSE(store.SetString("kept", std::string(60000, 'g')));
        // 60,000 bytes is more than the whole limit, so that write cannot succeed however much
        // room the fill loop left.
        EXPECT_EQ(store.GetString("kept"), "small");
        // Taken after both failures, so the reopened store must list exactly the keys this one
        // claimed to hold.
        keysBefore = store.Keys();
    }
    auto opened = PrefStore::Open(dir.path());
    PrefStore& store = MustOpen(opened);
    EXPECT_EQ(store.Keys(), keysBefore);
    EXPECT_EQ(store.GetString("kept"), "small");
}

TEST(PrefStore, OpenFailsCleanlyWhenTheDataFolderCannotBeMade) {
    TempDir dir;
    WriteBytes(dir / "plainfile", "x");
    log::Capture cap;
    // A folder cannot be created beneath a regular file, so this fails even for root.
    auto opened = PrefStore::Open(dir / "plainfile" / "data");
    EXPECT_EQ(opened.status, PrefOpenStatus::Failed);
    EXPECT_FALSE(opened);
    EXPECT_EQ(cap.CountLevel(log::Level::Error), 1);
}

TEST(PrefStore, AWriteProtectedFileIsLeftAloneAndOpeningFails) {
    TempDir dir;
    {
        auto opened = PrefStore::Open(dir.path());
        ASSERT_TRUE((*opened.store)->SetInt("9", 70));
    }
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes through any permission";
    // Replaces the whole mode with owner read, so the file can still be read but not written.
    fs::permissions(dir / "prefs.sqlite3", fs::perms::owner_read, fs::perm_options::replace);
    auto opened = PrefStore::Open(dir.path());
    EXPECT_EQ(opened.status, PrefOpenStatus::Failed);
    EXPECT_TRUE(FilesStartingWith(dir.path(), "prefs.sqlite3.broken-").empty());
    // Gives write access back, so the last open can show that the failed one left the value in
    // place.
    fs::permissions(dir / "prefs.sqlite3", fs::perms::owner_all, fs::perm_options::replace);
    auto again = PrefStore::Open(dir.path());
    EXPECT_EQ((*again.store)->GetInt("9"), 70);
}

TEST(PrefStore, CurrentFallsBackToMemoryWithOneWarning) {
    // Drops any store set earlier in this process, so the first Current() below has to make the
    // fallback.
    PrefStore::SetCurrent(nullptr);
    log::Capture cap;
    PrefStore& a = PrefStore::Current();
    ASSERT_TRUE(a.SetInt("x", 1));
    PrefStore& b = PrefStore::Current();
    EXPECT_EQ(&a, &b);
    EXPECT_EQ(b.GetInt("x"), 1);
    EXPECT_TRUE(b.FilePath().empty());
    // Current() was called twice, but only the call that created the fallback warns.
    EXPECT_EQ(cap.Count(log::Level::Warning, "no preference store"), 1);
    // Keeps this test's value of "x" from reaching later tests through the shared current store.
    PrefStore::SetCurrent(nullptr);
}

}  // namespace
}  // namespace sd
