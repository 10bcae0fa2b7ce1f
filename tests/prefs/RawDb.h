#pragma once
// Direct SQLite access to a store file, for tests that must see or damage what lies on disk
// behind the store's back.

#include <sqlite3.h>

#include <filesystem>
#include <string>

namespace sd::test {

// Runs `sql` on `file`; returns the first column of the first row ("" when none), or
// "error: ..." when SQLite refuses.
inline std::string RawQuery(const std::filesystem::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    std::string out;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        out = std::string("error: ") + sqlite3_errmsg(db);
        sqlite3_close(db);
        return out;
    }
    sqlite3_busy_timeout(db, 2000);
    sqlite3_stmt* stmt = nullptr;
    const char* tail = sql.c_str();
    bool first = true;
    while (*tail) {
        if (sqlite3_prepare_v2(db, tail, -1, &stmt, &tail) != SQLITE_OK) {
            out = std::string("error: ") + sqlite3_errmsg(db);
            break;
        }
        if (!stmt)
            continue;  // trailing blanks
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            if (first) {
                const unsigned char* text = sqlite3_column_text(stmt, 0);
                out = text ? reinterpret_cast<const char*>(text) : "";
                first = false;
            }
        }
        if (rc != SQLITE_DONE)
            out = std::string("error: ") + sqlite3_errmsg(db);
        sqlite3_finalize(stmt);
        stmt = nullptr;
        if (out.rfind("error: ", 0) == 0)
            break;
    }
    sqlite3_close(db);
    return out;
}

}  // namespace sd::test
