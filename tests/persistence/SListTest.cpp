/*
 * Checks a list that is saved as a single text entry, its items in text form and joined by a
 * separator. Given defaults, a list loads or writes its entry at once; built with only a
 * separator, it waits for LateInit. The tests compare the raw text and then build a second list
 * over the same entry. Keys come from SData::Count, so the counter has to be set back before an
 * earlier entry can be read again.
 */
#include "persistence/SList.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "persistence/SData.h"
#include "persistence/StoreFixture.h"
#include "platform/core/Log.h"

namespace sd::persistence {
namespace {

using SListStore = test::StoreFixture;
const std::string kSep(kSListSeparator);

// Builds the list under key `key` again from the store, as a new run does.
template <typename T>
std::vector<T> Reread(std::string_view sep = kSListSeparator, std::int32_t key = 0) {
    // The constructor takes its key from the counter, so setting it back makes the new list load
    // that entry. The counter is left at key + 1. The empty default ensures that any items
    // returned came from the store.
    SData::Count = key;
    SList<T> again(std::vector<T>{}, sep);
    return again.ListData();
}

TEST_F(SListStore, WholeNumbersAreJoinedBySeparatorAndReadBack) {
    {
        SList<std::int32_t> list(std::vector<std::int32_t>{1, 2, 3});
        EXPECT_EQ(list.Key(), "0");
        EXPECT_EQ(SData::Count, 1);
    }
    // The separator is part of the saved format: entries written with a different one would no
    // longer split into their items.
    EXPECT_EQ(kSep.size(), 8u);
    EXPECT_EQ(Store().GetString("0"), "1" + kSep + "2" + kSep + "3");
    Reopen();
    EXPECT_EQ(Reread<std::int32_t>(), (std::vector<std::int32_t>{1, 2, 3}));
}

TEST_F(SListStore, AnEmptyListIsEmptyTextAndReadsBackEmpty) {
    { SList<std::int32_t> list(std::vector<std::int32_t>{}); }
    // The empty list is a present entry with empty text, not a missing key, and so the next run
    // doesn't fall back to 4 and 5.
    EXPECT_EQ(Store().KindOf("0"), PrefKind::String);
    EXPECT_EQ(Store().GetString("0", "x"), "");
    // Stored values win over the defaults of the next run, the empty list too.
    SData::Count = 0;
    SList<std::int32_t> again(std::vector<std::int32_t>{4, 5});
    EXPECT_EQ(again.Count(), 0);
}

TEST_F(SListStore, EveryItemTypeRoundTripsThroughItsTextForm) {
    const float inf = std::numeric_limits<float>::infinity();
    {
        // 16777217 is 2^24 + 1, which a float can't represent. It is already 16777216 when the
        // list receives it, hence the different number in the expected text.
        SList<float> list(std::vector<float>{0.1f, -2.5f, 1e20f, 16777217.0f, inf});
        EXPECT_EQ(list.ToString(),
                  "0.1" + kSep + "-2.5" + kSep + "1e+20" + kSep + "16777216" + kSep + "inf");
    }
    EXPECT_EQ(Reread<float>(), (std::vector<float>{0.1f, -2.5f, 1e20f, 16777216.0f, inf}));

    SData::Count = 1;
    { SList<bool> list(std::vector<bool>{true, false}); }
    // List items are written as words, while a single truth value is stored as the number 0 or 1.
    EXPECT_EQ(Store().GetString("1"), "True" + kSep + "False");
    EXPECT_EQ(Reread<bool>(kSListSeparator, 1), (std::vector<bool>{true, false}));

    SData::Count = 2;
    { SList<std::string> list(std::vector<std::string>{"two words", "ünï", "a,b"}, ";"); }
    EXPECT_EQ(Store().GetString("2"), "two words;ünï;a,b");
    // The entry doesn't record its separator, so the reader must pass ";" again. An item that
    // itself contained ";" would come back as two.
    EXPECT_EQ(Reread<std::string>(";", 2), (std::vector<std::string>{"two words", "ünï", "a,b"}));
}

TEST_F(SListStore, ReadingSplitsAtTheWholeSeparatorSkipsEmptyAndUnreadablePieces) {
    ASSERT_TRUE(Store().SetString("0", "1" + kSep + kSep + "x" + kSep + " {next}" + kSep + "+4" +
                                           kSep + "99999999999" + kSep + "-5"));
    log::Capture cap;
    // The empty piece is skipped silently and "+4" reads as 4. 99999999999 is above the 32-bit
    // limit of 2147483647 and is dropped with an error. Dropped pieces leave no gap, so the items
    // behind them move to lower indices.
    EXPECT_EQ(Reread<std::int32_t>(), (std::vector<std::int32_t>{1, 4, -5}));
    EXPECT_EQ(cap.CountLevel(log::Level::Error), 3);  // "x", " {next}", the too-large one

    ASSERT_TRUE(Store().SetString("0", "true" + kSep + "FALSE" + kSep + "1" + kSep + "0"));
    // Reading ignores case and accepts 1 and 0 too, although writing produces True and False.
    EXPECT_EQ(Reread<bool>(), (std::vector<bool>{true, false, true, false}));
}

TEST_F(SListStore, EventsFireInTheirOrderAndEveryChangeIsWritten) {
    SList<std::int32_t> list(std::vector<std::int32_t>{5, 6, 5});
    std::vector<std::string> calls;
    list.OnAdd.AddListener([&](std::int32_t v) {
        calls.push_back("add " + std::to_string(v) + " count " + std::to_string(list.Count()));
    });
    list.OnRemove.AddListener([&](std::int32_t v) {
        calls.push_back("remove " + std::to_string(v) + " count " + std::to_string(list.Count()));
    });
    list.OnRemoveAll.AddListener(
        [&](std::int32_t n) { calls.push_back("removeAll " + std::to_string(n)); });
    list.OnAnyValueChanged.AddListener(
        [&] { calls.push_back("any, stored " + Store().GetString("0")); });
    const auto writes = Store().WriteCount();

    // The list goes from 5 6 5 to 5 6 5 7, then 6 5 7 (Remove takes the first match), then 5 7,
    // then 9 7, then empty. The three counts of 3 in the expected calls come from listeners
    // running before the append, after Remove and before RemoveAt.
    list.Add(7);                    // fires before the append
    EXPECT_TRUE(list.Remove(5));    // fires after the removal
    EXPECT_FALSE(list.Remove(42));  // writes, fires nothing
    list.RemoveAt(0);               // fires before the removal
    EXPECT_EQ(list.RemoveAll([](std::int32_t v) { return v > 100; }), 0);
    list[0] = 9;   // writes, then fires
    list.Clear();  // writes, fires nothing

    EXPECT_EQ(calls,
              (std::vector<std::string>{"add 7 count 3", "remove 5 count 3", "remove 6 count 3",
                                        "removeAll 0", "any, stored 9" + kSep + "7"}));
    // Seven calls make seven writes. Remove(42) and the RemoveAll without a match save as well,
    // though they change nothing.
    EXPECT_EQ(Store().WriteCount(), writes + 7);
    EXPECT_EQ(Store().GetString("0", "x"), "");
}

TEST_F(SListStore, AnEmptySeparatorIsRefusedForTheDefault) {
    log::Capture cap;
    // Joined without a separator, 1 and 2 would be stored as "12" and could not be split again.
    SList<std::int32_t> list(std::vector<std::int32_t>{1, 2}, "");
    EXPECT_EQ(list.Separator(), kSep);
    EXPECT_EQ(cap.CountLevel(log::Level::Error), 1);
    EXPECT_EQ(Store().GetString("0"), "1" + kSep + "2");
}

TEST_F(SListStore, TheSeparatorOnlyConstructorTakesAKeyAndWaitsForLateInit) {
    SList<std::int32_t> first;
    SList<std::int32_t> second;
    EXPECT_EQ(second.Key(), "1");
    EXPECT_FALSE(Store().HasKey("0"));
    ASSERT_TRUE(Store().SetString("1", "3" + kSep + "4"));
    // Construction fixes the key, not LateInit: `second` is filled first but still uses "1", where
    // the stored 3 and 4 win over the default 8.
    second.LateInit({8});
    EXPECT_EQ(second.ListData(), (std::vector<std::int32_t>{3, 4}));
    first.LateInit({8});
    EXPECT_EQ(Store().GetString("0"), "8");
}

}  // namespace
}  // namespace sd::persistence
