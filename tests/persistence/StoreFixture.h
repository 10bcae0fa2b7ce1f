#pragma once
// A save-record test on a real store file in a fresh folder: installs the store as the current
// one and starts the key counter at 0, as on a fresh install. Reopen() is a restart.

#include <gtest/gtest.h>

#include "persistence/SLS.h"
#include "platform/prefs/PrefStore.h"
#include "prefs/TempDir.h"

namespace sd::test {

class StoreFixture : public ::testing::Test {
protected:
    void SetUp() override { Reopen(); }
    void TearDown() override {
        persistence::SLS::ResetForTests();
        PrefStore::SetCurrent(nullptr);
    }

    // Drops the record and the store, then opens the file again, as a new run does.
    void Reopen() {
        persistence::SLS::ResetForTests();
        PrefStore::SetCurrent(nullptr);
        auto opened = PrefStore::Open(dir.path());
        ASSERT_EQ(opened.status, PrefOpenStatus::Opened) << opened.store.error();
        PrefStore::SetCurrent(*std::move(opened.store));
    }

    PrefStore& Store() { return PrefStore::Current(); }

    TempDir dir;
};

}  // namespace sd::test
