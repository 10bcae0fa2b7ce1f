/*
 * Exercises Result as a return type that carries either a value or an error message. Make and Name
 * each have a failing and a succeeding path, and the tests read what comes back through ok, error
 * and the dereference. The value may be read only after success: doing so on a failure ends the
 * process with the message.
 */
#include "platform/core/Result.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace sd {
namespace {

struct Base {
    virtual ~Base() = default;
    virtual int Id() const { return 1; }
};
struct Derived : Base {
    int Id() const override { return 2; }
};

// Neither return names the Result type: an untyped Fail converts to it, and a unique_ptr to
// Derived converts to one to Base.
Result<std::unique_ptr<Base>> Make(bool fail) {
    if (fail)
        return Fail("no device (gone)");
    return std::make_unique<Derived>();
}

// Value and message are both strings here, so a plain return has to mean the value and only Fail
// makes an error.
Result<std::string> Name(int n) {
    if (n < 0)
        return Result<std::string>::Fail("negative");
    return std::to_string(n);
}

TEST(Result, HoldsAMoveOnlyValueOrTheMessage) {
    Result<std::unique_ptr<Base>> made = Make(false);
    ASSERT_TRUE(made.ok());
    EXPECT_TRUE(made.error().empty());
    EXPECT_EQ((*made)->Id(), 2);
    // The Result is moved before it is dereferenced because a unique_ptr cannot be copied out of
    // it.
    std::unique_ptr<Base> taken = *std::move(made);
    EXPECT_EQ(taken->Id(), 2);

    Result<std::unique_ptr<Base>> failed = Make(true);
    EXPECT_FALSE(failed.ok());
    EXPECT_FALSE(static_cast<bool>(failed));
    EXPECT_EQ(failed.error(), "no device (gone)");
}

TEST(Result, AStringValueIsNeverTakenForTheMessage) {
    Result<std::string> named = Name(7);
    ASSERT_TRUE(named.ok());
    EXPECT_EQ(*named, "7");
    EXPECT_EQ(named->size(), 1u);
    Result<std::string> copy = named;  // copies when the value copies
    EXPECT_EQ(copy.value(), "7");

    Result<std::string> failed = Name(-1);
    EXPECT_FALSE(failed.ok());
    EXPECT_EQ(failed.error(), "negative");
}

TEST(Result, VoidIsSuccessOrAMessage) {
    Result<> done = Ok();
    EXPECT_TRUE(done.ok());
    EXPECT_TRUE(done.error().empty());
    Result<> failed = Fail("");  // an empty message still fails
    EXPECT_FALSE(failed.ok());
}

// The block runs in a child process, and the pattern is matched against what that child writes to
// stderr before it dies.
TEST(ResultDeathTest, ReadingTheValueOfAFailureAborts) {
    EXPECT_DEATH(
        {
            Result<int> failed = Fail("bad header");
            (void)*failed;
        },
        "bad header");
}

}  // namespace
}  // namespace sd
