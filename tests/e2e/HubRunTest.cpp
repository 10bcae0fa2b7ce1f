// The hub played through the real game by an input script on a store prepared beforehand:
// a weapon bought and equipped, one refused for want of money, a body dragged onto the
// fighter, then play.

#include <gtest/gtest.h>

#include "e2e/GameRun.h"
#include "platform/prefs/PrefStore.h"

namespace sd::e2e {
namespace {

TEST(HubRunTest, BuyEquipDragAndPlayAsAPlayerWould) {
    FreshDir dir("hub");
    {
        std::filesystem::create_directories(dir.path());
        PrefOpenResult opened = PrefStore::Open(dir.path());
        ASSERT_TRUE(opened);
        ASSERT_TRUE((*opened.store)->SetInt("9", 500));
        ASSERT_TRUE((*opened.store)->SetInt("A5-1", 2));  // body 2 in the second body slot
    }
    const std::string script = dir.Write("hub.jsonl", R"({"wait_for": "PlayBtn"}
{"wait": 2}
{"tap": "WeaponsBtn"}
{"tap": "WeaponTile0/BuyBtn"}
{"tap": "WeaponTile1/BuyBtn"}
{"tap": "BodiesBtn"}
{"drag": ["BodyTile2", "BodySlot"]}
{"wait": 40}
{"tap": "PlayBtn"}
{"wait": 120}
{"quit": true}
)");
    GameRun r = RunGame(Headless(dir, 2000) + " --input-script " + script);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const std::string log = ReadAll(dir.path() / "saberduel.log");
    EXPECT_NE(log.find("Scene 'TutorLevel' loaded"), std::string::npos) << log;
    EXPECT_EQ(log.find("[error]"), std::string::npos) << log;
    PrefOpenResult opened = PrefStore::Open(dir.path());
    ASSERT_TRUE(opened);
    const PrefStore& store = **opened.store;
    EXPECT_EQ(store.GetInt("A13-0", -99), 1);  // bought
    EXPECT_EQ(store.GetInt("A13-1", -99), 0);  // 450 was more than was left
    EXPECT_EQ(store.GetInt("8", -99), 0);      // and equipped
    EXPECT_EQ(store.GetInt("9", -99), 300);
    EXPECT_EQ(store.GetInt("7", -99), 2);  // the dragged body
    EXPECT_EQ(store.GetInt("6", -99), -1);
}

}  // namespace
}  // namespace sd::e2e
