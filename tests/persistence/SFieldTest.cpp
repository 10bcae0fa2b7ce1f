/*
 * Checks a single saved field against the store. A field built without a key takes the next number
 * from SData::Count, then loads the entry under it or saves its default if there is none. Keys
 * therefore depend on construction order: to read values back, a test reopens the store, which
 * restarts the counter, and builds its fields in the same order.
 */
#include "persistence/SField.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "persistence/SData.h"
#include "persistence/StoreFixture.h"
#include "platform/core/Log.h"

namespace sd::persistence {
namespace {

using SFieldStore = test::StoreFixture;

TEST_F(SFieldStore, EachValueTypeIsStoredAsItsKindAndReadBackOverADifferentDefault) {
    {
        SField<std::int32_t> i(-7);                 // "0"
        SField<float> f(0.1f);                      // "1"
        SField<std::string> s(std::string("név"));  // "2"
        SField<bool> b(true);                       // "3"
        // The smallest 32-bit value, written as a subtraction because 2147483648 doesn't fit in an
        // int.
        i.Value(-2147483647 - 1);
        f.Value(-3.5e-9f);
        s.Value("dwa słowa");
        b.Value(false);
    }
    EXPECT_EQ(Store().KindOf("0"), PrefKind::Int);
    EXPECT_EQ(Store().KindOf("1"), PrefKind::Float);
    EXPECT_EQ(Store().KindOf("2"), PrefKind::String);
    EXPECT_EQ(Store().KindOf("3"), PrefKind::Int);
    EXPECT_EQ(Store().GetInt("3", 9), 0);

    Reopen();
    SField<std::int32_t> i(1);
    SField<float> f(1.0f);
    SField<std::string> s(std::string("other"));
    SField<bool> b(true);
    EXPECT_EQ(i.Value(), -2147483647 - 1);
    EXPECT_EQ(f.Value(), -3.5e-9f);
    EXPECT_EQ(s.Value(), "dwa słowa");
    EXPECT_FALSE(b.Value());
    // All four keys were found, so none of the differing defaults was saved over them.
    EXPECT_EQ(Store().WriteCount(), 0u);
}

TEST_F(SFieldStore, AKeyedFieldDoesNotMoveTheCounter) {
    SField<std::int32_t> counted(1);
    SField<std::int32_t> keyed(2, "A9-0");
    SField<std::int32_t> next(3);
    EXPECT_EQ(counted.Key(), "0");
    EXPECT_EQ(keyed.Key(), "A9-0");
    EXPECT_EQ(next.Key(), "1");
    // Two counted fields leave the counter at 2. A field with its own key uses no number, so those
    // built after it keep theirs.
    EXPECT_EQ(SData::Count, 2);
    EXPECT_EQ(Store().GetInt("A9-0"), 2);
}

TEST_F(SFieldStore, AnUnsupportedTypeStoresNothingAndSaysSoWithItsFullName) {
    log::Capture cap;
    {
        SField<double> d(2.5);  // key "0", absent: Load runs Save, which refuses
        EXPECT_EQ(cap.Count(log::Level::Error, "[!!!] NOT SAVED TYPE: double"), 1);
        d.Value(3.5);
        // The new value is held in memory even though the store refused it.
        EXPECT_EQ(d.Value(), 3.5);
        EXPECT_EQ(cap.Count(log::Level::Error, "[!!!] NOT SAVED TYPE: double"), 2);
    }
    EXPECT_FALSE(Store().HasKey("0"));
    // The refused field still used up its number.
    EXPECT_EQ(SData::Count, 1);

    // Some other writer put a value there: loading refuses too, and the default stays.
    ASSERT_TRUE(Store().SetFloat("x", 9.0f));
    SField<std::vector<int>> v(std::vector<int>{1, 2}, "x");
    EXPECT_EQ(v.Value(), (std::vector<int>{1, 2}));
    EXPECT_EQ(
        cap.Count(log::Level::Error, "[!!!] NOT SET TYPE: std::vector<int, std::allocator<int> >"),
        1);
}

}  // namespace
}  // namespace sd::persistence
