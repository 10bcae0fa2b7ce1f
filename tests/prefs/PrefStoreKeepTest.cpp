// The store never loses what the player earned: not to a row the game cannot read, a journal
// some other database left beside it, a file from a newer version, or a nearly full disk.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/prefs/PrefStore.h"
#include "prefs/RawDb.h"
#include "prefs/TempDir.h"

namespace sd {
namespace {

namespace fs = std::filesystem;
using test::RawQuery;
using test::TempDir;

std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<fs::path> FilesStartingWith(const fs::path& dir, const std::string& prefix) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir)) {
        if (e.path().filename().string().rfind(prefix, 0) == 0)
            out.push_back(e.path());
    }
    return out;
}

// A store holding "a" = 1 and "9" = 70, closed.
void MakeStore(const fs::path& dir) {
    auto opened = PrefStore::Open(dir);
    ASSERT_TRUE(opened);
    ASSERT_TRUE((*opened.store)->SetInt("a", 1));
    ASSERT_TRUE((*opened.store)->SetInt("9", 70));
}

struct UnreadableCase {
    const char* name;
    const char* row;   // SQL putting the row under "9" behind the store's back
    const char* kept;  // the value the copy aside must still hold
    bool readAsInt;    // the row reads as absent unless the game asks for a whole number
};

void PrintTo(const UnreadableCase& c, std::ostream* os) {
    *os << c.name;
}

class PrefStoreUnreadable : public ::testing::TestWithParam<UnreadableCase> {};

TEST_P(PrefStoreUnreadable, TheStoreIsCopiedAsideOnceBeforeTheRowIsWrittenOver) {
    TempDir dir;
    MakeStore(dir.path());
    if (HasFatalFailure())
        return;
    const fs::path file = dir / "prefs.sqlite3";
    ASSERT_EQ(RawQuery(file, GetParam().row), "");
    ASSERT_EQ(RawQuery(file, "INSERT INTO prefs VALUES('b', 0, 'also bad')"), "");

    auto opened = PrefStore::Open(dir.path());
    ASSERT_TRUE(opened);
    PrefStore& store = **opened.store;
    if (GetParam().readAsInt) {
        EXPECT_EQ(store.GetInt("9", 50), 50);
    }
    log::Capture cap;
    // A write over a readable row copies nothing.
    ASSERT_TRUE(store.SetInt("a", 2));
    EXPECT_TRUE(FilesStartingWith(dir.path(), "prefs.sqlite3.unreadable-").empty());

    ASSERT_TRUE(store.SetInt("9", 50));
    ASSERT_TRUE(store.SetInt("b", 3));  // a second unreadable row: the one copy holds it too
    const auto copies = FilesStartingWith(dir.path(), "prefs.sqlite3.unreadable-");
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(cap.Count(log::Level::Warning, copies[0].filename().string()), 1);
    EXPECT_EQ(cap.Lines().size(), 1u);
    EXPECT_EQ(RawQuery(copies[0], "SELECT value FROM prefs WHERE key = '9'"), GetParam().kept);
    EXPECT_EQ(RawQuery(copies[0], "SELECT value FROM prefs WHERE key = 'b'"), "also bad");
    EXPECT_EQ(RawQuery(copies[0], "SELECT value FROM prefs WHERE key = 'a'"), "2");
    EXPECT_EQ(store.GetInt("9"), 50);
    EXPECT_EQ(RawQuery(file, "SELECT value FROM prefs WHERE key = '9'"), "50");
}

const UnreadableCase kUnreadableCases[] = {
    {"TextInAWholeNumberRow", "UPDATE prefs SET value = 'abc' WHERE key = '9'", "abc", false},
    {"OutOfRangeNumber", "UPDATE prefs SET value = 5000000000 WHERE key = '9'", "5000000000",
     false},
    {"TextRowReadAsAWholeNumber", "UPDATE prefs SET kind = 2, value = 'fifty' WHERE key = '9'",
     "fifty", true},
};

INSTANTIATE_TEST_SUITE_P(All, PrefStoreUnreadable, ::testing::ValuesIn(kUnreadableCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PrefStoreKeep, WhenNoCopyCanBeMadeTheUnreadableRowIsNotWrittenOver) {
    TempDir dir;
    MakeStore(dir.path());
    if (HasFatalFailure())
        return;
    const fs::path file = dir / "prefs.sqlite3";
    ASSERT_EQ(RawQuery(file, "UPDATE prefs SET value = 'abc' WHERE key = '9'"), "");
    auto opened = PrefStore::Open(dir.path());
    ASSERT_TRUE(opened);
    {
        // Files may grow to 6000 bytes: a journal frame for one small write fits, a copy of
        // the two-page store does not. (Even root is held to it.)
        rlimit before{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
        auto* oldHandler = signal(SIGXFSZ, SIG_IGN);
        rlimit small = before;
        small.rlim_cur = 6000;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        log::Capture cap;
        const bool overUnreadable = (*opened.store)->SetInt("9", 50);
        const bool other = (*opened.store)->SetInt("a", 5);
        setrlimit(RLIMIT_FSIZE, &before);
        signal(SIGXFSZ, oldHandler);
        EXPECT_FALSE(overUnreadable);
        EXPECT_TRUE(other);  // other values still save
        EXPECT_EQ(cap.Count(log::Level::Error, "not writing \"9\""), 1);
    }
    EXPECT_FALSE((*opened.store)->SetInt("9", 51));  // no second try at a copy this run
    EXPECT_TRUE(FilesStartingWith(dir.path(), "prefs.sqlite3.unreadable-").empty());
    opened.store->reset();
    EXPECT_EQ(RawQuery(file, "SELECT value FROM prefs WHERE key = '9'"), "abc");
    EXPECT_EQ(RawQuery(file, "SELECT value FROM prefs WHERE key = 'a'"), "5");
}

// A database of another program, with its journal not yet folded back in; returns the
// journal's bytes as they lay beside it.
std::string ForeignJournal(const fs::path& dir) {
    const fs::path other = dir / "other.db";
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(other.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db,
                           "PRAGMA journal_mode = WAL;"
                           "CREATE TABLE scores(name TEXT, points INT);"
                           "INSERT INTO scores VALUES('ann', 3);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    std::string journal = ReadBytes(other.string() + "-wal");
    sqlite3_close(db);
    return journal;
}

TEST(PrefStoreKeep, AJournalLeftByAnotherDatabaseIsMovedAsideAndTheStoreOpensAsItWas) {
    TempDir dir;
    MakeStore(dir.path());
    if (HasFatalFailure())
        return;
    const std::string journal = ForeignJournal(dir.path());
    ASSERT_GT(journal.size(), 32u);
    std::ofstream(dir / "prefs.sqlite3-wal", std::ios::binary) << journal;

    log::Capture cap;
    auto opened = PrefStore::Open(dir.path());
    ASSERT_EQ(opened.status, PrefOpenStatus::Opened) << opened.store.error();
    EXPECT_EQ((*opened.store)->GetInt("9"), 70);
    EXPECT_EQ((*opened.store)->GetInt("a"), 1);
    const auto aside = FilesStartingWith(dir.path(), "prefs.sqlite3.foreign-wal-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(ReadBytes(aside[0]), journal);
    EXPECT_EQ(cap.Count(log::Level::Warning, aside[0].filename().string()), 1);
    EXPECT_TRUE(FilesStartingWith(dir.path(), "prefs.sqlite3.broken-").empty());
    EXPECT_TRUE(FilesStartingWith(dir.path(), "prefs.sqlite3.walcheck").empty());
}

TEST(PrefStoreKeep, OurOwnJournalLeftByAKilledRunIsReplayed) {
    TempDir dir;
    MakeStore(dir.path());
    if (HasFatalFailure())
        return;
    std::string journal;
    {
        auto opened = PrefStore::Open(dir.path());
        ASSERT_TRUE((*opened.store)->SetInt("9", 80));
        // What a run killed here leaves behind: the file and its journal as they are now.
        fs::copy_file(dir / "prefs.sqlite3", dir / "killed.sqlite3");
        journal = ReadBytes(dir / "prefs.sqlite3-wal");
    }
    ASSERT_FALSE(journal.empty());
    fs::rename(dir / "killed.sqlite3", dir / "prefs.sqlite3");
    std::ofstream(dir / "prefs.sqlite3-wal", std::ios::binary) << journal;

    log::Capture cap;
    auto opened = PrefStore::Open(dir.path());
    ASSERT_EQ(opened.status, PrefOpenStatus::Opened) << opened.store.error();
    EXPECT_EQ((*opened.store)->GetInt("9"), 80);
    EXPECT_EQ(cap.Lines().size(), 0u);
}

TEST(PrefStoreKeep, AFileFromANewerVersionIsLeftUntouchedAndNotOpened) {
    TempDir dir;
    MakeStore(dir.path());
    if (HasFatalFailure())
        return;
    const fs::path file = dir / "prefs.sqlite3";
    ASSERT_EQ(RawQuery(file, "PRAGMA user_version = 2"), "");
    const std::string before = ReadBytes(file);

    log::Capture cap;
    auto opened = PrefStore::Open(dir.path(), {.productName = "saberduel"});
    EXPECT_EQ(opened.status, PrefOpenStatus::Newer);
    EXPECT_FALSE(opened);
    EXPECT_EQ(cap.CountLevel(log::Level::Error), 1);
    EXPECT_EQ(cap.Count(log::Level::Error, "written by a newer saberduel"), 1);
    EXPECT_FALSE(cap.Contains("another program"));
    EXPECT_EQ(ReadBytes(file), before);
    EXPECT_TRUE(FilesStartingWith(dir.path(), "prefs.sqlite3.broken-").empty());
    EXPECT_EQ(RawQuery(file, "SELECT value FROM prefs WHERE key = '9'"), "70");
}

TEST(PrefStoreKeep, ANearlyFullDiskFallsBackToARollbackJournal) {
    if (geteuid() != 0)
        GTEST_SKIP() << "mounting a small tmpfs needs root";
    if (std::system("command -v unshare >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no unshare(1) on this machine";
    TempDir dir;
    // The mount lives in the helper's own namespace and goes with it.
    const std::string mountAndRun = "unshare -m sh -c 'mount -t tmpfs -o size=256k tmpfs \"" +
                                    dir.path().string() + "\" || exit 77; exec \"" +
                                    SD_SMALL_DISK_WRITER + "\" \"" + dir.path().string() + "\"'";
    const int status = std::system(mountAndRun.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77)
        GTEST_SKIP() << "this machine does not let a test mount a tmpfs";
    EXPECT_EQ(WEXITSTATUS(status), 0)
        << "the writer on the full disk failed at step " << WEXITSTATUS(status);
}

}  // namespace
}  // namespace sd
