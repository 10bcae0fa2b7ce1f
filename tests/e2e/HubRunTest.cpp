// The hub played through the real game by an input script on a store prepared beforehand:
// a weapon bought and equipped, one refused for want of money, a body dragged onto the
// fighter, then play.

#include <gtest/gtest.h>

#include <cstdlib>

#include "e2e/GameRun.h"
#include "e2e/Pictures.h"
#include "platform/prefs/PrefStore.h"
#include "platform/ui/Sprite.h"

namespace sd::e2e {
namespace {

TEST(HubRunTest, BuyEquipDragAndPlayAsAPlayerWould) {
    FreshDir dir("hub");
    {
        std::filesystem::create_directories(dir.path());
        PrefOpenResult opened = PrefStore::Open(dir.path());
        ASSERT_TRUE(opened);
        ASSERT_TRUE((*opened.store)->SetInt("0", 1));  // the hub's tour is behind the player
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

TEST(HubRunTest, XvfbTheHubShowsTheCoinTheOpenTabAndThePlayButtonInTheirColours) {
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display";
    FreshDir dir("hubshot");
    const std::string shot = (dir.path() / "hub.png").string();
    const std::string script = dir.Write("shot.jsonl", R"({"wait_for": "PlayBtn"}
{"wait": 60}
{"screenshot": ")" + shot + R"("}
{"wait": 2}
{"quit": true}
)");
    GameRun r = RunGame("--fixed-dt 0.016 --frames 2000 --data-dir " + dir.str() +
                        " --input-script " + script);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    auto picture = Sprite::LoadBitmap(shot);
    ASSERT_NE(picture, nullptr) << r.output;
    // The coin in the money box, the open (bodies) tab's cyan, the play button's green.
    EXPECT_GT(ShareNear(*picture, 700, 40, 340, 100, 0xFF, 0xC8, 0x3A), 0.05);
    EXPECT_GT(ShareNear(*picture, 30, 1040, 320, 120, 0x38, 0xD6, 0xFF), 0.5);
    EXPECT_LT(ShareNear(*picture, 380, 1040, 320, 120, 0x38, 0xD6, 0xFF), 0.05);
    EXPECT_GT(ShareNear(*picture, 240, 1750, 600, 140, 0x3C, 0xCB, 0x5A), 0.5);
}

}  // namespace
}  // namespace sd::e2e
