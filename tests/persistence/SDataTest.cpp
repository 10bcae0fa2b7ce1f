/*
 * Checks the saved record against a real store file: the keys it writes, the defaults it starts
 * with, when a stored value beats a default, and what a write stores and which events it fires.
 * The tests change the record through SLS::Data() and compare it with the raw entries in Store().
 * The record reads the store as it is built, so a test that plants an entry does so before its
 * first SLS::Data() call. Reopen() drops both record and store, so a reference taken before it
 * must be fetched again.
 */
#include "persistence/SData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "persistence/SLS.h"
#include "persistence/StoreFixture.h"
#include "platform/core/Log.h"
#include "prefs/RawDb.h"

namespace sd::persistence {
namespace {

using SaveRecord = test::StoreFixture;

TEST_F(SaveRecord, AFreshStoreHoldsExactlyTheElevenScalarKeysWithTheirDefaults) {
    SData& data = SLS::Data();
    EXPECT_EQ(data.Money.Value(), 50);
    EXPECT_EQ(data.ColorSlot.Value(), -1);
    EXPECT_EQ(data.WeaponSlot.Value(), -1);
    EXPECT_EQ(data.BodySlot.Value(), 0);
    EXPECT_TRUE(data.MusicActive.Value());
    EXPECT_TRUE(data.OtherSoundActive.Value());
    EXPECT_TRUE(data.VibroActive.Value());
    EXPECT_FALSE(data.IsHubTutorDone.Value());
    EXPECT_FALSE(data.IsGameTutorDone.Value());
    EXPECT_EQ(data.Weapons.Length(), 0);
    // Count takes in the arrays too: eleven scalars and six arrays use the numbers 0 to 16, though
    // an empty array has no entry yet.
    EXPECT_EQ(SData::Count, 17);

    // Truth values are whole numbers 0/1; the arrays store nothing until the hub sizes them.
    const std::vector<std::pair<std::string, std::int32_t>> expected = {
        {"0", 0}, {"1", 0},  {"10", 1}, {"11", 1}, {"12", 1}, {"16", 0},
        {"2", 0}, {"6", -1}, {"7", 0},  {"8", -1}, {"9", 50},
    };
    Reopen();  // what is on disk, not just in the mirror
    std::vector<std::string> keys;
    for (const auto& [key, value] : expected) {
        keys.push_back(key);
        EXPECT_EQ(Store().KindOf(key), PrefKind::Int) << key;
        // The fallback 999 matches no expected value, so a missing key cannot pass for a stored
        // default.
        EXPECT_EQ(Store().GetInt(key, 999), value) << key;
    }
    // The whole list is compared, so an extra key fails as well. The order is that of text, which
    // puts "16" before "2".
    EXPECT_EQ(Store().Keys(), keys);
}

// Saves depend on this order. A member added ahead of Money would move it from "9" to "10", and an
// existing save would then be read under the wrong keys.
TEST_F(SaveRecord, KeysAreSequenceNumbersInMemberOrder) {
    SData& d = SLS::Data();
    const std::vector<std::pair<std::string, std::string>> scalars = {
        {d.IsHubTutorDone.Key(), "0"},
        {d.Level.Key(), "1"},
        {d.LevelsPassed.Key(), "2"},
        {d.ColorSlot.Key(), "6"},
        {d.BodySlot.Key(), "7"},
        {d.WeaponSlot.Key(), "8"},
        {d.Money.Key(), "9"},
        {d.MusicActive.Key(), "10"},
        {d.OtherSoundActive.Key(), "11"},
        {d.VibroActive.Key(), "12"},
        {d.IsGameTutorDone.Key(), "16"},
    };
    for (const auto& [got, want] : scalars) EXPECT_EQ(got, want);
    const std::vector<std::pair<std::string, std::string>> arrays = {
        {d.Weapons.Number(), "3"},       {d.Colors.Number(), "4"},     {d.Bodies.Number(), "5"},
        {d.WeaponBought.Number(), "13"}, {d.ColorOpen.Number(), "14"}, {d.BodyOpen.Number(), "15"},
    };
    for (const auto& [got, want] : arrays) EXPECT_EQ(got, want);
    // An element's key is "A", the array's number, a dash and the index, so element 0 of array 13
    // is "A13-0".
    EXPECT_EQ(d.WeaponBought.ElementKey(0), "A13-0");
}

TEST_F(SaveRecord, ARebuildOverTheSameFileWritesNothingAndStoredValuesWin) {
    const SData::HubSizes kHub{.colours = 3,
                               .bodies = 2,
                               .weapons = 2,
                               .weaponSlots = 3,
                               .colourSlots = 4,
                               .bodySlots = 2};
    {
        SData& d = SLS::Data();
        d.Money.Value(77);
        d.Level.Value(3);
        d.MusicActive.Value(false);
        d.LateInitHubArrays(kHub);
        // The arrays have no elements until they are sized, so element writes must follow
        // LateInitHubArrays.
        d.Colors[1] = 2;
        d.WeaponBought[0] = true;
    }
    Reopen();
    SData& d = SLS::Data();
    d.LateInitHubArrays(kHub);  // the hub of the next run, the same sizes
    // Each scalar and element already has its entry, so neither building the record nor sizing the
    // arrays has a default to store.
    EXPECT_EQ(Store().WriteCount(), 0u);
    EXPECT_EQ(d.Money.Value(), 77);
    EXPECT_EQ(d.Level.Value(), 3);
    EXPECT_FALSE(d.MusicActive.Value());
    EXPECT_EQ(d.Colors.Get(1), 2);
    EXPECT_TRUE(d.WeaponBought.Get(0));
}

TEST_F(SaveRecord, TheHubSizesTheArraysWithTheirDefaults) {
    SData& d = SLS::Data();
    d.LateInitHubArrays({.colours = 3,
                         .bodies = 2,
                         .weapons = 3,
                         .weaponSlots = 5,
                         .colourSlots = 4,
                         .bodySlots = 3});
    auto values = [](SArray<std::int32_t>& a) {
        std::vector<std::int32_t> v;
        for (std::int32_t i = 0; i < a.Length(); ++i) v.push_back(a.Get(i));
        return v;
    };
    // The length comes from colourSlots (4), not colours (3): the first slot holds 0 and the
    // others -1.
    EXPECT_EQ(values(d.Colors), (std::vector<std::int32_t>{0, -1, -1, -1}));
    for (int i = 0; i < 4; ++i) {
        // Reading with 99 as the fallback tells a stored -1 from an entry that was never written.
        EXPECT_EQ(Store().GetInt("A4-" + std::to_string(i), 99), i == 0 ? 0 : -1);
    }
    // Three weapons over five slots: each weapon's index goes into the slot of the same number,
    // and the two slots left over hold -1.
    EXPECT_EQ(values(d.Weapons), (std::vector<std::int32_t>{0, 1, 2, -1, -1}));
    EXPECT_EQ(values(d.Bodies), (std::vector<std::int32_t>{0, -1, -1}));
    // The open flags are counted per colour (3) and per body (2), while WeaponBought below follows
    // weaponSlots (5).
    EXPECT_EQ(values(d.ColorOpen), (std::vector<std::int32_t>{0, 0, 0}));
    EXPECT_EQ(values(d.BodyOpen), (std::vector<std::int32_t>{0, 0}));
    EXPECT_EQ(d.WeaponBought.Length(), 5);
    EXPECT_EQ(Store().KindOf("A13-4"), PrefKind::Int);
    EXPECT_EQ(Store().GetInt("A13-4", 99), 0);

    // More weapons than slots: only the slots there are get one.
    d.LateInitHubArrays({.weapons = 9, .weaponSlots = 2});
    EXPECT_EQ(values(d.Weapons), (std::vector<std::int32_t>{0, 1}));
}

TEST_F(SaveRecord, AShorterLateInitLeavesHigherKeysAndALongerOneAddsDefaults) {
    SArray<std::int32_t>& colors = SLS::Data().Colors;
    colors.LateInit({0, -1, -1, -1});
    colors[3] = 5;
    colors.LateInit({0, -1});
    EXPECT_EQ(colors.Length(), 2);
    // Shortening drops the element from the array only; its entry stays in the store for a later,
    // longer sizing.
    EXPECT_EQ(Store().GetInt("A4-3"), 5);
    // On growing back, index 3 finds the stored 5 and ignores its default, while index 4 has no
    // entry and so stores its default 7.
    colors.LateInit({0, -1, -1, -1, 7});
    EXPECT_EQ(colors.Get(3), 5);  // stored value wins over the default
    EXPECT_EQ(colors.Get(4), 7);
    EXPECT_EQ(Store().GetInt("A4-4"), 7);
}

TEST_F(SaveRecord, AnArrayWriteStoresThenFiresElementThatAndAnyInOrder) {
    SData& d = SLS::Data();
    d.Weapons.LateInit({0, 1, 2, -1});
    std::vector<std::string> calls;
    // This listener reads the store while the event runs, so "stored 7" shows that the entry is
    // written before anyone is told.
    d.Weapons.Elements()[2].OnValueChanged.AddListener([&](std::int32_t v) {
        calls.push_back("field " + std::to_string(v) + " stored " +
                        std::to_string(Store().GetInt("A3-2")));
    });
    d.Weapons.OnThatValueChanged[2].AddListener(
        [&](std::int32_t v) { calls.push_back("that " + std::to_string(v)); });
    d.Weapons.OnAnyValueChanged.AddListener([&] { calls.push_back("any"); });

    d.Weapons[2] = 7;
    EXPECT_EQ(calls, (std::vector<std::string>{"field 7 stored 7", "that 7", "any"}));
    EXPECT_EQ(d.Weapons.Get(2), 7);

    // The hub's next load rebuilds the per-element events; the array-wide one survives.
    calls.clear();
    d.Weapons.LateInit({0, 1, 2, -1});
    d.Weapons[2] = 8;
    // Both listeners on element 2 went with the rebuild, so code that follows a single element has
    // to subscribe again after each LateInit.
    EXPECT_EQ(calls, (std::vector<std::string>{"any"}));
}

TEST_F(SaveRecord, AnIndexOutsideTheArrayIsLoggedAndChangesNothing) {
    SArray<std::int32_t>& colors = SLS::Data().Colors;  // no elements before the hub loads
    log::Capture cap;
    // The count is taken after the record is built, since storing its defaults counts as writes
    // too.
    const auto writes = Store().WriteCount();
    colors[0] = 3;
    // Index 0 of an empty array tests the upper bound and -1 the lower. The read gives 0, and each
    // of the two accesses logs one error.
    EXPECT_EQ(colors.Get(-1), 0);
    EXPECT_EQ(Store().WriteCount(), writes);
    EXPECT_EQ(cap.CountLevel(log::Level::Error), 2);
}

TEST_F(SaveRecord, TruthValueHoldingTwoReadsTrueAndIsWrittenBackAsOne) {
    ASSERT_TRUE(Store().SetInt("0", 2));
    SData& d = SLS::Data();
    EXPECT_TRUE(d.IsHubTutorDone.Value());
    d.IsHubTutorDone.Value(true);
    EXPECT_EQ(Store().GetInt("0"), 1);
}

TEST_F(SaveRecord, EveryWriteStoresAndFiresEvenWhenTheValueIsTheSame) {
    SData& d = SLS::Data();
    int fired = 0;
    d.Money.OnValueChanged.AddListener([&](std::int32_t v) {
        EXPECT_EQ(v, 60);
        ++fired;
    });
    const auto writes = Store().WriteCount();
    d.Money.Value(60);
    d.Money.Value(60);
    // The first write replaces 50 with 60 and the second puts 60 over 60, yet both count.
    EXPECT_EQ(Store().WriteCount(), writes + 2);
    EXPECT_EQ(fired, 2);
}

// Money the game cannot read is written over with the default as the record is built, or
// at the next purchase; either way the player's row survives in the copy beside the store.
TEST_F(SaveRecord, MoneyTheGameCannotReadSurvivesInACopyBesideTheStore) {
    const std::filesystem::path file = Store().FilePath();
    // The first row spoils only the value and leaves the kind alone; the second changes both.
    const std::pair<const char*, const char*> rows[] = {
        {"UPDATE prefs SET value = 'abc' WHERE key = '9'", "abc"},
        {"UPDATE prefs SET kind = 2, value = 'fifty' WHERE key = '9'", "fifty"}};
    for (const auto& [row, stored] : rows) {
        SCOPED_TRACE(row);
        // Copies from the previous round are removed, so the count further down sees only this
        // round's.
        for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
            if (e.path().filename().string().find(".unreadable-") != std::string::npos)
                std::filesystem::remove(e.path());
        }
        // The UPDATE needs an existing row with key '9', and 70 differs from the default, so
        // reading 50 later shows that the default was used.
        ASSERT_TRUE(Store().SetInt("9", 70));
        // The store is let go before the file is edited from outside, and Reopen() then reads the
        // edited row.
        PrefStore::SetCurrent(nullptr);
        ASSERT_EQ(test::RawQuery(file, row), "");
        Reopen();
        EXPECT_EQ(SLS::Data().Money.Value(), 50);
        SLS::Data().Money.Value(60);

        std::vector<std::filesystem::path> copies;
        for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
            if (e.path().filename().string().find(".unreadable-") != std::string::npos)
                copies.push_back(e.path());
        }
        ASSERT_EQ(copies.size(), 1u);
        // By now 60 has been stored over the row, so the unreadable text can only come from the
        // copy.
        EXPECT_EQ(test::RawQuery(copies[0], "SELECT value FROM prefs WHERE key = '9'"), stored);
        EXPECT_EQ(test::RawQuery(file, "SELECT value FROM prefs WHERE key = '9'"), "60");
    }
}

TEST_F(SaveRecord, AStoredEntryOfTheWrongKindKeepsTheDefault) {
    ASSERT_TRUE(Store().SetString("9", "fifty"));
    log::Capture cap;
    EXPECT_EQ(SLS::Data().Money.Value(), 50);
    // The error must name the key in quotes and be logged just once.
    EXPECT_EQ(cap.Count(log::Level::Error, "\"9\""), 1);
}

}  // namespace
}  // namespace sd::persistence
