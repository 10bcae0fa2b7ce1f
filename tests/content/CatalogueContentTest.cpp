// The shipped catalogues and reward steps, loaded from the content folder as the main scene
// names them.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "flow/GameScript.h"
#include "flow/MainScript.h"
#include "meta/catalogue/CatalogueTypes.h"
#include "meta/catalogue/Catalogues.h"
#include "meta/catalogue/RewardRules.h"
#include "persistence/SLS.h"
#include "platform/anim/AnimTypes.h"
#include "platform/audio/AudioTypes.h"
#include "platform/core/Assets.h"
#include "platform/core/CoreTypes.h"
#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"
#include "platform/prefs/PrefStore.h"
#include "platform/render/Material.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/UiTypes.h"

namespace sd::meta {
namespace {

// Pins the shipped content to known numbers: names, prices, colours, reward steps and the sounds
// placed in scenes. The fixture registers the types, fills a MainScript from the main scene's JSON
// and loads the reward steps by path; its tests then read the results through the Catalogues
// getters, main and rewards. One log capture spans the loading and the test body, so a complaint
// from either can fail a test. The sound test stands apart and walks the raw scene JSON without
// the fixture.
const std::filesystem::path kContent = std::filesystem::path(SD_SOURCE_DIR) / "content";

// The MainScript fields of the main scene.
Json MainScriptFields() {
    // Only top-level scene objects are searched, not their children, and the first MainScript
    // found wins. The fields are returned as a copy, so they outlive the parsed scene.
    std::ifstream in(kContent / "scenes/MainScene.json");
    Json scene = Json::parse(in);
    for (const Json& o : scene["objects"])
        for (const Json& c : o.value("components", Json::array()))
            if (c.value("type", "") == "MainScript")
                return c["fields"];
    return Json();
}

class CatalogueContentTest : public ::testing::Test {
protected:
    CatalogueContentTest() {
        // Registration has to come first: ReadFields below is handed MainScript's entry from the
        // TypeRegistry, which must exist by then.
        RegisterCoreTypes();
        RegisterRenderTypes();
        RegisterUiTypes();
        RegisterAnimTypes();
        RegisterAudioTypes();
        flow::RegisterFlowTypes();
        RegisterCatalogueTypes();
        // The weapons' animation sets name clips the build bakes.
        Assets::SetRoots({kContent, std::filesystem::path(SD_BINARY_DIR) / "content"});
        Json fields = MainScriptFields();
        fields.erase("MainCanvas");  // a scene reference, not content
        LoadContext ctx;
        ctx.file = "scenes/MainScene.json";
        ctx.component = "MainScript";
        ctx.resolve = [](const Json&) -> Object* { return nullptr; };
        ReadFields(fields, main.get(), *TypeRegistry::Get().Of<flow::MainScript>(), ctx);
        rewards = Assets::Load<RewardsItemScrObj>("catalogue/Rewards.json");
    }
    ~CatalogueContentTest() override { Assets::ClearCache(); }

    // Declared first, so it is constructed before the other members and before the constructor
    // body runs; lines logged while the content loads are already captured when a test starts.
    log::Capture capture;
    std::unique_ptr<flow::MainScript> main = std::make_unique<flow::MainScript>();
    std::shared_ptr<RewardsItemScrObj> rewards;
};

TEST_F(CatalogueContentTest, CataloguesLoadWithoutAnErrorLine) {
    for (const log::Line& l : capture.Lines()) EXPECT_LT(l.level, log::Level::Warning) << l.text;
    ASSERT_NE(Catalogues::Weapons(), nullptr);
    ASSERT_NE(Catalogues::Colors(), nullptr);
    ASSERT_NE(Catalogues::Bodies(), nullptr);
    ASSERT_NE(rewards, nullptr);
    EXPECT_EQ(rewards->RewardSteps.size(), 11u);

    const std::map<std::string, int> prices{{"Azure", 200},  {"Verdant", 450},
                                            {"Ember", 800},  {"Twin Azure", 1200},
                                            {"Solar", 1800}, {"Twin Ember", 2600}};
    ASSERT_EQ(Catalogues::Count(ItemType::Weapon), 6);
    for (const WeaponData& w : Catalogues::Weapons()->WeaponsData)
        EXPECT_EQ(w.Price, prices.at(w.Name)) << w.Name;
    // Position counts too: reward steps name an item by its index, so a reordered catalogue would
    // hand out other items.
    EXPECT_EQ(Catalogues::Weapon(0)->Name, "Azure");
    EXPECT_EQ(Catalogues::Count(ItemType::Color), 8);
    EXPECT_EQ(Catalogues::Count(ItemType::Body), 5);
    EXPECT_EQ(Catalogues::Body(4)->Name, "Automaton");
}

TEST_F(CatalogueContentTest, FilledReferencesResolve) {
    const std::pair<const char*, const char*> skins[] = {
        {"Slate", "#5B6474"}, {"Crimson", "#B3262E"}, {"Cobalt", "#2F5DD0"}, {"Jade", "#2E9E5B"},
        {"Amber", "#E09A1F"}, {"Violet", "#7A3FC4"},  {"Ivory", "#E6DFCC"},  {"Onyx", "#202228"}};
    // Reads two hex digits at an offset. Channel i starts at 1 + 2 * i, past the '#': in "#5B6474"
    // red is "5B", or 91, and green starts at 3 with "64", or 100.
    auto hex = [](const char* h, int at) { return std::stoi(std::string(h + at, 2), nullptr, 16); };
    auto expectColour = [&](const Material& m, const char* h) {
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(m.color[i] * 255.0f, hex(h, 1 + 2 * i), 0.01f) << m.name << " " << h;
    };
    for (int i = 0; i < 8; ++i) {
        const ColorData* c = Catalogues::Color(i);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->Name, skins[i].first);
        ASSERT_NE(c->Material, nullptr) << c->Name;
        // The fallback material is not null, so the check above alone would let a colour that
        // ended up with it pass.
        EXPECT_NE(c->Material, Material::Fallback());
        expectColour(*c->Material, skins[i].second);
    }
    EXPECT_GT(Catalogues::Color(7)->Material->emissionColor.z, 0.0f);
    ASSERT_NE(main->TutorBodyMaterial, nullptr);
    expectColour(*main->TutorBodyMaterial, "#C9CDD3");
    for (const WeaponData& w : Catalogues::Weapons()->WeaponsData) {
        // Both sides must agree: an empty path has to give no prefab, and a filled one that yields
        // null fails.
        EXPECT_EQ(w.saberPrefab.empty(), w.SaberPrefab() == nullptr) << w.Name;
        EXPECT_EQ(w.leftSaberPrefab.empty(), w.LeftSaberPrefab() == nullptr) << w.Name;
    }
    for (const BodyData& b : Catalogues::Bodies()->BodiesData)
        EXPECT_EQ(b.PlayerPrefab.empty(), b.Player() == nullptr) << b.Name;
    for (const log::Line& l : capture.Lines()) EXPECT_LT(l.level, log::Level::Warning) << l.text;
}

// Winning until no step is left earns every colour but 0 and every body but 0, each by one
// step, with a slot for every item.
TEST_F(CatalogueContentTest, EveryColourAndBodyButTheFirstIsEarnedByOneStep) {
    std::map<std::pair<ItemType, int>, int> stepsOf;
    for (const RewardStep& s : rewards->RewardSteps) ++stepsOf[{s.ItemType, s.ItemID}];
    for (int c = 1; c < 8; ++c) EXPECT_EQ((stepsOf[{ItemType::Color, c}]), 1) << "colour " << c;
    for (int b = 1; b < 5; ++b) EXPECT_EQ((stepsOf[{ItemType::Body, b}]), 1) << "body " << b;
    // The lookups above cover seven colours and four bodies, 11 keys, so a step for a weapon,
    // colour 0 or body 0 would raise the size to at least 12.
    EXPECT_EQ(stepsOf.size(), 11u);

    // The in-memory store goes in before the save data is reset and read, so the wins below are
    // not played on stored preferences.
    PrefStore::SetCurrent(PrefStore::CreateInMemory());
    persistence::SLS::ResetForTests();
    persistence::SData& d = persistence::SLS::Data();
    d.LateInitHubArrays({.colours = 8,
                         .bodies = 5,
                         .weapons = 6,
                         .weaponSlots = 6,
                         .colourSlots = 8,
                         .bodySlots = 5});
    int wins = 0;
    while (RewardRules::AdvanceReward(rewards->RewardSteps)) ASSERT_LT(++wins, 100);
    // Each true from AdvanceReward counts as one win; the false that ends the loop does not. The
    // cap of 100 stops the test if the steps never run out.
    EXPECT_EQ(wins, 46);
    for (int c = 1; c < 8; ++c) EXPECT_TRUE(RewardRules::CheckAlreadyHave(ItemType::Color, c));
    for (int b = 1; b < 5; ++b) EXPECT_TRUE(RewardRules::CheckAlreadyHave(ItemType::Body, b));
    // The save data is reset while the in-memory store is still current, and only then is the
    // store taken away.
    persistence::SLS::ResetForTests();
    PrefStore::SetCurrent(nullptr);
}

// Every sound placed in a shipped scene has something to play and goes through one of the
// two mixer channels the settings switch.
TEST(ShippedSoundsTest, EveryAudioHelperHasClipsAndAChannel) {
    // A std::function, since a lambda held by auto cannot name itself and this one calls itself
    // for the children. A failed ASSERT_ returns from the current call only, which is why the
    // return type is void.
    std::function<void(const Json&, const std::string&)> visit = [&](const Json& o,
                                                                     const std::string& at) {
        const std::string path = at + "/" + o.value("name", "?");
        const Json* helper = nullptr;
        const Json* source = nullptr;
        // Held here: the pointers above point into it after the loop.
        const Json components = o.value("components", Json::array());
        for (const Json& c : components) {
            if (c.value("type", "") == "AudioHelper")
                helper = &c;
            if (c.value("type", "") == "AudioSource")
                source = &c;
        }
        if (helper) {
            const Json hf = helper->value("fields", Json::object());
            // Without a source this is an empty object, so the clip check below can run before the
            // missing source is reported.
            const Json sf = source ? source->value("fields", Json::object()) : Json::object();
            EXPECT_TRUE(!hf.value("audioClips", Json::array()).empty() || sf.contains("clip"))
                << path << " has no clips";
            ASSERT_NE(source, nullptr) << path << " has no AudioSource";
            const std::string group = sf.value("outputGroup", "");
            EXPECT_TRUE(group == "Music" || group == "Other") << path << " plays outside the mixer";
            EXPECT_TRUE(sf.contains("mixer")) << path << " names no mixer";
        }
        for (const Json& child : o.value("children", Json::array())) visit(child, path);
    };
    for (const auto& entry : std::filesystem::directory_iterator(kContent / "scenes")) {
        std::ifstream in(entry.path());
        // With exceptions off, broken JSON comes back as a discarded value, which the next line
        // reports with the file's path.
        Json scene = Json::parse(in, nullptr, false);
        ASSERT_FALSE(scene.is_discarded()) << entry.path();
        for (const Json& o : scene.value("objects", Json::array()))
            visit(o, entry.path().filename().string());
    }
}

}  // namespace
}  // namespace sd::meta
