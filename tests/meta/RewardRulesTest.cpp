/*
 * Plays a run of wins through RewardRules and reads the percentages, the slots and the returned
 * advance back out of the save data. The tests hand over a list of steps in order; the first step
 * that is neither at 100 percent nor already owned takes the win. Progress lives in SLS, which
 * sits on the current PrefStore, so the fixture replaces both together for each test and sizes the
 * arrays from kHub. The last test works on a store on disk and kills a forked child in the middle
 * of a win to check what survives.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

#include "meta/catalogue/RewardRules.h"
#include "persistence/SLS.h"
#include "platform/prefs/PrefStore.h"
#include "prefs/TempDir.h"

namespace sd::meta {
namespace {

using persistence::SData;
using persistence::SLS;

// Three colours and three bodies, two hub slots of each kind: slot 0 holds item 0, slot 1 is
// empty, as on a fresh install.
constexpr SData::HubSizes kHub{
    .colours = 3, .bodies = 3, .weapons = 1, .weaponSlots = 1, .colourSlots = 2, .bodySlots = 2};

class RewardRulesTest : public ::testing::Test {
protected:
    void SetUp() override { Open(PrefStore::CreateInMemory()); }
    void TearDown() override {
        SLS::ResetForTests();
        PrefStore::SetCurrent(nullptr);
    }
    void Open(std::unique_ptr<PrefStore> store) {
        // SLS is reset before the store under it is swapped, so no cached value of the old store
        // carries over; the arrays are sized last because they belong to the new data.
        SLS::ResetForTests();
        PrefStore::SetCurrent(std::move(store));
        SLS::Data().LateInitHubArrays(kHub);
    }
    SData& D() { return SLS::Data(); }
};

TEST_F(RewardRulesTest, FourWinsUnlockAndPlaceAColourThenTheNextStepAdvances) {
    const std::vector<RewardStep> steps{{ItemType::Color, 1, 25}, {ItemType::Body, 2, 50}};
    // At 25 percent a win the step goes 0 to 25, 25 to 50, 50 to 75 and 75 to 100. Only the fourth
    // win places the colour, in slot 1, the empty one.
    for (int win = 1; win <= 4; ++win) {
        auto a = RewardRules::AdvanceReward(steps);
        ASSERT_TRUE(a);
        EXPECT_EQ(a->kind, ItemType::Color);
        EXPECT_EQ(a->startPercent, (win - 1) * 25);
        EXPECT_EQ(a->endPercent, win * 25);
        EXPECT_EQ(a->placed, win == 4);
    }
    EXPECT_EQ(D().Colors.Get(1), 1);
    auto fifth = RewardRules::AdvanceReward(steps);
    ASSERT_TRUE(fifth);
    EXPECT_EQ(fifth->kind, ItemType::Body);
    EXPECT_EQ(fifth->itemId, 2);
    EXPECT_EQ(D().BodyOpen.Get(2), 50);
    EXPECT_EQ(D().ColorOpen.Get(1), 100);
}

TEST_F(RewardRulesTest, AnOwnedItemsStepIsSkippedBelowAHundred) {
    // Owning is read from the slots: colour 1 sits in a slot while its percentage is still 0, and
    // that alone finishes its step.
    D().Colors.Set(1, 1);
    const std::vector<RewardStep> steps{{ItemType::Color, 1, 25}, {ItemType::Color, 2, 25}};
    EXPECT_EQ(RewardRules::CurrentStep(steps), &steps[1]);
    EXPECT_EQ(D().ColorOpen.Get(1), 0);
}

TEST_F(RewardRulesTest, PassingAHundredWritesTheSumThenAHundred) {
    D().ColorOpen.Set(1, 90);
    std::vector<int> writes;
    // The listener joins after the 90 is set, so it sees just the win's own writes: 90 + 25 = 115,
    // then the cap of 100.
    D().ColorOpen.OnThatValueChanged[1].AddListener([&](int v) { writes.push_back(v); });
    auto a = RewardRules::AdvanceReward(std::vector<RewardStep>{{ItemType::Color, 1, 25}});
    ASSERT_TRUE(a);
    EXPECT_EQ(writes, (std::vector<int>{115, 100}));
    EXPECT_EQ(a->endPercent, 100);
    EXPECT_TRUE(a->placed);
}

TEST_F(RewardRulesTest, AStepGrantedWithEverySlotFullStaysUnplacedAndIsFinished) {
    // Slot 0 holds colour 0 and slot 1 now colour 2, so colour 1 reaches 100 in two wins with
    // nowhere to go. The 100 percent still ends the step, and the third win goes to the body.
    D().Colors.Set(1, 2);
    const std::vector<RewardStep> steps{{ItemType::Color, 1, 50}, {ItemType::Body, 1, 50}};
    RewardRules::AdvanceReward(steps);
    auto second = RewardRules::AdvanceReward(steps);
    ASSERT_TRUE(second);
    EXPECT_FALSE(second->placed);
    EXPECT_EQ(second->endPercent, 100);
    EXPECT_EQ(D().Colors.Get(0), 0);
    EXPECT_EQ(D().Colors.Get(1), 2);
    auto third = RewardRules::AdvanceReward(steps);
    ASSERT_TRUE(third);
    EXPECT_EQ(third->kind, ItemType::Body);
}

TEST_F(RewardRulesTest, AWeaponStepWorksOnTheBodyArrays) {
    // The weapon step counts up in BodyOpen and lands in a body slot; the colour arrays keep their
    // starting values of 0 and -1.
    const std::vector<RewardStep> steps{{ItemType::Weapon, 1, 50}};
    RewardRules::AdvanceReward(steps);
    EXPECT_EQ(D().BodyOpen.Get(1), 50);
    EXPECT_EQ(D().ColorOpen.Get(1), 0);
    auto a = RewardRules::AdvanceReward(steps);
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->placed);
    EXPECT_EQ(D().Bodies.Get(1), 1);
    EXPECT_EQ(D().Colors.Get(1), -1);
}

TEST_F(RewardRulesTest, WhenEveryStepIsFinishedAWinUnlocksNothing) {
    // The two steps are finished in different ways: the colour by its percentage, the body by
    // being in a slot. The listeners are added after this setup, so the expected count of 0 covers
    // the three calls alone.
    D().ColorOpen.Set(1, 100);
    D().Bodies.Set(1, 2);
    const std::vector<RewardStep> steps{{ItemType::Color, 1, 25}, {ItemType::Body, 2, 25}};
    int writes = 0;
    D().ColorOpen.OnAnyValueChanged.AddListener([&] { ++writes; });
    D().BodyOpen.OnAnyValueChanged.AddListener([&] { ++writes; });
    EXPECT_EQ(RewardRules::CurrentStep(steps), nullptr);
    EXPECT_FALSE(RewardRules::AdvanceReward(steps));
    EXPECT_FALSE(RewardRules::AdvanceReward({}));
    EXPECT_EQ(writes, 0);
}

// The game dies after the winning step's slot write, before its percentage write: on the
// next run the item is owned and the following win moves on to the next step.
TEST_F(RewardRulesTest, AKillBetweenTheSlotAndPercentWritesKeepsTheItem) {
    test::TempDir dir;
    auto reopen = [&] {
        // The old store is let go before the same directory is opened again, so the values read
        // afterwards come from the disk.
        SLS::ResetForTests();
        PrefStore::SetCurrent(nullptr);
        auto opened = PrefStore::Open(dir.path());
        ASSERT_TRUE(opened) << opened.store.error();
        Open(*std::move(opened.store));
    };
    reopen();
    // At 75 percent the next win of 25 completes the step, which makes it write the slot.
    D().ColorOpen.Set(1, 75);
    SLS::ResetForTests();
    PrefStore::SetCurrent(nullptr);  // the child opens the file on its own

    const std::vector<RewardStep> steps{{ItemType::Color, 1, 25}, {ItemType::Color, 2, 50}};
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child leaves through _exit, since a failed assertion here would not reach the parent
        // and a normal return would run the remaining tests a second time.
        auto opened = PrefStore::Open(dir.path());
        if (!opened)
            _exit(2);
        Open(*std::move(opened.store));
        // Added after Open, so that filling the arrays cannot set it off. SIGKILL cannot be
        // caught, so no destructor or exit handler gets to save anything more.
        D().Colors.OnAnyValueChanged.AddListener([] { raise(SIGKILL); });
        RewardRules::AdvanceReward(steps);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child that never wrote a slot exits with 0 and one that could not open the store with 2;
    // both stop the test here.
    ASSERT_TRUE(WIFSIGNALED(status)) << "child exited with " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGKILL);

    reopen();
    EXPECT_TRUE(RewardRules::CheckAlreadyHave(ItemType::Color, 1));
    // The percentage stayed at 75, so only the owned check finishes step one, and the next win
    // takes colour 2 from 0 to 50.
    EXPECT_EQ(D().ColorOpen.Get(1), 75);
    auto next = RewardRules::AdvanceReward(steps);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->itemId, 2);
    EXPECT_EQ(next->endPercent, 50);
}

}  // namespace
}  // namespace sd::meta
