/*
 * Checks how catalogue entries are looked up by item id and how catalogue files are read when some
 * of their data is bad. The fixture fills a MainScript with small in-memory catalogues, and the
 * static Catalogues lookups find them through it, so they depend on that object being alive. The
 * lookup tests compare returned pointers with the fixture's own objects. The loading tests write
 * JSON to a temporary folder, point Assets at it and start a log capture before the load, since
 * the error lines are half of the expected result.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "flow/GameScript.h"
#include "flow/MainScript.h"
#include "meta/catalogue/CatalogueTypes.h"
#include "meta/catalogue/Catalogues.h"
#include "platform/core/Assets.h"
#include "platform/core/CoreTypes.h"
#include "platform/core/Log.h"
#include "platform/core/Template.h"
#include "platform/render/Material.h"
#include "platform/ui/UiTypes.h"
#include "prefs/TempDir.h"

namespace sd::meta {
namespace {

// A MainScript holding two weapons, two colours and two bodies.
class CataloguesTest : public ::testing::Test {
protected:
    CataloguesTest() {
        RegisterCoreTypes();
        flow::RegisterFlowTypes();
        RegisterCatalogueTypes();
        auto weapons = std::make_shared<WeaponsScrObj>();
        weapons->WeaponsData.resize(2);
        // Differs from the default price of 200, so a lookup of weapon 1 that returned weapon 0
        // would show.
        weapons->WeaponsData[1].Price = 450;
        auto colors = std::make_shared<ColorsScrObj>();
        colors->ColorsData.resize(2);
        // Each colour gets its own material, so a pointer comparison tells the two colours and the
        // tutor material apart.
        for (auto& c : colors->ColorsData) c.Material = std::make_shared<Material>();
        auto bodies = std::make_shared<BodiesScrObj>();
        bodies->BodiesData.resize(2);
        // Body 1 is left without a template name on purpose: it is the valid id that still yields
        // no player.
        bodies->BodiesData[0].PlayerPrefab = "test/Body0.json";
        // Puts the template in the asset cache under the path body 0 names, so no file is needed.
        Assets::Put("test/Body0.json", body0);
        main->Weapons = weapons;
        main->Colors = colors;
        main->Bodies = bodies;
        main->TutorBodyMaterial = tutor;
    }
    // The asset cache outlives a single test; clearing it keeps body0 and loaded files from
    // reaching the next one.
    ~CataloguesTest() override { Assets::ClearCache(); }

    // Owned through a pointer so that a test can destroy it midway and see the lookups without a
    // MainScript.
    std::unique_ptr<flow::MainScript> main = std::make_unique<flow::MainScript>();
    std::shared_ptr<Material> tutor = std::make_shared<Material>();
    std::shared_ptr<Template> body0 = std::make_shared<Template>();
};

TEST_F(CataloguesTest, AnIdOutsideItsCatalogueIsLoggedOncePerIdAndKind) {
    log::Capture capture;
    EXPECT_EQ(Catalogues::Body(9), nullptr);
    EXPECT_EQ(Catalogues::Body(9), nullptr);
    EXPECT_EQ(Catalogues::Color(9), nullptr);
    EXPECT_EQ(Catalogues::Weapon(-3), nullptr);
    // Two Body(9) calls give one line, while the same id in Colors still gets its own below: the
    // repeat check covers kind and id together.
    EXPECT_EQ(
        capture.Count(log::Level::Error, "Item ID 9 is not in the Bodies catalogue (2 items)"), 1);
    EXPECT_EQ(capture.Count("Item ID 9 is not in the Colors catalogue (2 items)"), 1);
    EXPECT_EQ(capture.Count("Item ID -3 is not in the Weapons catalogue (2 items)"), 1);
    ASSERT_NE(Catalogues::Weapon(1), nullptr);
    EXPECT_EQ(Catalogues::Weapon(1)->Price, 450);
}

// The fallback differs by kind: a skin falls back to the tutor material, a weapon to null, and a
// player with an id past the end to body 0's template. An id in range whose entry names no
// template gets null, not body 0.
TEST_F(CataloguesTest, LookupsFallBackForNoneAndForBadIds) {
    const ColorsScrObj* colors = Catalogues::Colors();
    ASSERT_NE(colors, nullptr);
    EXPECT_EQ(Catalogues::SkinOf(-1), tutor);
    EXPECT_EQ(Catalogues::SkinOf(1), colors->ColorsData[1].Material);
    EXPECT_EQ(Catalogues::SkinOf(12), tutor);
    EXPECT_EQ(Catalogues::SabersOf(-1), nullptr);
    EXPECT_EQ(Catalogues::SabersOf(12), nullptr);
    EXPECT_EQ(Catalogues::SabersOf(0), &Catalogues::Weapons()->WeaponsData[0]);
    EXPECT_EQ(Catalogues::PlayerOf(0), body0);
    EXPECT_EQ(Catalogues::PlayerOf(12), body0);
    EXPECT_EQ(Catalogues::PlayerOf(1), nullptr);  // no template named
}

TEST_F(CataloguesTest, GetDataTakesThreeKindsAndWithoutMainScriptNothing) {
    log::Capture capture;
    EXPECT_EQ(Catalogues::GetData(ItemType::Color, 1), &Catalogues::Colors()->ColorsData[1]);
    EXPECT_EQ(Catalogues::GetData(static_cast<ItemType>(5), 0), nullptr);
    EXPECT_EQ(capture.Count(log::Level::Error, "Bad ItemType!!!"), 1);
    // Comes last because the checks above need the catalogues. The fixture still holds the tutor
    // material, yet SkinOf(-1) turns null, since the fallback is also reached through MainScript.
    main.reset();
    EXPECT_EQ(Catalogues::Weapons(), nullptr);
    EXPECT_EQ(Catalogues::Count(ItemType::Body), 0);
    EXPECT_EQ(Catalogues::SkinOf(-1), nullptr);
}

TEST_F(CataloguesTest, RewardStepsThatCannotAdvanceAreDroppedAtLoad) {
    test::TempDir dir;
    std::filesystem::create_directories(dir / "content/catalogue");
    // Steps 0 and 5 survive. The others break one rule each: percent 0, id 2 where two items allow
    // only 0 and 1, percent 101, and id -1.
    std::ofstream(dir / "content/catalogue/Rewards.json") << R"({"type": "RewardsItemScrObj",
        "fields": {"RewardSteps": [
            {"ItemType": "Color", "ItemID": 1, "RewardPercent": 50},
            {"ItemType": "Body", "ItemID": 1, "RewardPercent": 0},
            {"ItemType": "Color", "ItemID": 2, "RewardPercent": 30},
            {"ItemType": "Weapon", "ItemID": 1, "RewardPercent": 101},
            {"ItemType": "Body", "ItemID": -1, "RewardPercent": 25},
            {"ItemType": "Body", "ItemID": 1, "RewardPercent": "lots"}]}})";
    Assets::SetRoots({dir / "content"});
    log::Capture capture;
    auto rewards = Assets::Load<RewardsItemScrObj>("catalogue/Rewards.json");
    ASSERT_NE(rewards, nullptr);
    EXPECT_EQ(capture.Count("content/catalogue/Rewards.json: RewardSteps[1].RewardPercent is 0; a "
                            "step unlocks 1 to 100 percent; step dropped"),
              1);
    EXPECT_EQ(
        capture.Count("content/catalogue/Rewards.json: RewardSteps[2].ItemID is 2; the Colors "
                      "catalogue has 2 items; step dropped"),
        1);
    // The indices are positions in the file: step 3 is still called 3 although steps 1 and 2 were
    // dropped.
    EXPECT_EQ(capture.Count("RewardSteps[3].RewardPercent is 101"), 1);
    EXPECT_EQ(capture.Count("RewardSteps[4].ItemID is -1; the Bodies catalogue has 2 items"), 1);
    // A wrong-typed field is one line naming it; the step keeps its default percentage.
    EXPECT_EQ(capture.Count("field 'RewardSteps.RewardPercent': expected a whole number"), 1);
    // Four dropped steps plus one wrong-typed field; a higher total would mean some fault was
    // reported twice.
    EXPECT_EQ(capture.CountLevel(log::Level::Error), 5);
    ASSERT_EQ(rewards->RewardSteps.size(), 2u);
    EXPECT_EQ(rewards->RewardSteps[0].ItemID, 1);
    // This is the file's step 5, moved up to index 1; its 25 is the default, as "lots" gave no
    // number.
    EXPECT_EQ(rewards->RewardSteps[1].ItemType, ItemType::Body);
    EXPECT_EQ(rewards->RewardSteps[1].RewardPercent, 25);
}

// Bad catalogue data is one error line naming the file and field; the entry stays, with the
// field at its default (a missing picture reads as absent and the tile draws its stand-in).
TEST_F(CataloguesTest, AWrongTypedFieldOrAMissingSpriteIsOneLineAndTheEntryStays) {
    test::TempDir dir;
    std::filesystem::create_directories(dir / "catalogue");
    // One fault per entry: the first has a price that is not a number, the second a good price and
    // a picture that does not exist.
    std::ofstream(dir / "catalogue/Weapons.json") << R"({"type": "WeaponsScrObj", "fields": {
        "WeaponsData": [{"Name": "Azure", "Price": "cheap"}, {"Name": "Verdant", "Price": 450,
                         "Sprite": "ui/missing.png"}]}})";
    Assets::SetRoots({dir.path()});
    RegisterUiTypes();
    log::Capture capture;
    auto weapons = Assets::Load<WeaponsScrObj>("catalogue/Weapons.json");
    ASSERT_NE(weapons, nullptr);
    EXPECT_EQ(capture.CountLevel(log::Level::Error), 2);
    EXPECT_EQ(capture.Count("catalogue/Weapons.json: component 'WeaponsScrObj', field "
                            "'WeaponsData.Price': expected a whole number"),
              1);
    EXPECT_EQ(capture.Count("'ui/missing.png' not found in the content folders (named in "
                            "catalogue/Weapons.json: component 'WeaponsScrObj', field "
                            "'WeaponsData.Sprite')"),
              1);
    ASSERT_EQ(weapons->WeaponsData.size(), 2u);
    // "cheap" leaves the default of 200, while the missing sprite next to it does not disturb the
    // second entry's 450.
    EXPECT_EQ(weapons->WeaponsData[0].Price, 200);
    EXPECT_EQ(weapons->WeaponsData[1].Price, 450);
}

}  // namespace
}  // namespace sd::meta
