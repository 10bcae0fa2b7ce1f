// The player: the joystick as input and attack command, the tutorial and screen hooks, the
// choice of opponent, the camera's list, and rebuilding from the equipped body.
#include "CombatFixture.h"
#include "flow/GameScript.h"
#include "flow/MainScript.h"
#include "meta/catalogue/CatalogueTypes.h"
#include "meta/catalogue/Catalogues.h"
#include "persistence/SLS.h"
#include "platform/audio/AudioTypes.h"
#include "platform/core/Instantiate.h"
#include "platform/core/Template.h"
#include "platform/prefs/PrefStore.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace sd::test {
namespace {

using combat::BotScript;
using combat::CameraScript;
using combat::Joystick;
using combat::PlayerScript;

// The bootstrap component without the scene flow it would start.
class QuietMain : public flow::MainScript {
public:
    // Neither override calls the base, so nothing fills the catalogues: a test sets Bodies or
    // Weapons on main itself.
    void Awake() override {}
    void Start() override {}
};

// Each "ref" names an "id" in the same template, either a component (2, 3) or a child object (10
// to 12). The capsule's centre at 0.9 is half its height of 1.8, so its lower end is at 0 and a
// player placed at the origin stands on the floor.
constexpr const char* kPlayerTemplate = R"({"objects": [{"id": 1, "name": "Player",
  "layer": "Character", "components": [
    {"type": "Rigidbody", "fields": {"mass": 70, "constraints": 114}},
    {"type": "CapsuleCollider", "fields": {"radius": 0.3, "height": 1.8, "centre": [0, 0.9, 0]}},
    {"id": 2, "type": "SpringBone"},
    {"id": 3, "type": "SkeletonMeshSlicer"},
    {"type": "PlayerScript", "fields": {"anim": {"ref": 10}, "springBone": {"ref": 2},
      "slicer": {"ref": 3}, "handSlot": {"ref": 11}, "leftHandSlot": {"ref": 12}}}],
  "children": [{"id": 10, "name": "Model", "components": [
      {"type": "Animator", "fields": {"controller": "anim/Fighter.controller.json"}}],
    "children": [{"id": 11, "name": "HandSlot_R"}, {"id": 12, "name": "HandSlot_L"}]}]}]})";

class PlayerTest : public CombatTest {
protected:
    void SetUp() override {
        CombatTest::SetUp();
        flow::RegisterFlowTypes();
        meta::RegisterCatalogueTypes();
        // Comes before the reset of the save data, so that the test starts from an empty store in
        // memory and not from saved preferences.
        PrefStore::SetCurrent(PrefStore::CreateInMemory());
        persistence::SLS::ResetForTests();
        std::filesystem::create_directories(dir / "templates");
        // Written as a real file because both the body catalogue and Assets::Load name it by path.
        // The temporary stream closes at the end of the statement, so the text is complete before
        // anything loads it.
        std::ofstream(dir / "templates/Player_Test.json") << kPlayerTemplate;
        Floor();
        main = GameObject::Create("Main")->AddComponent<QuietMain>();
        auto bodies = std::make_shared<meta::BodiesScrObj>();
        // The index is the body slot in the save data: slot 0 leads to the template above, slot 1
        // to an empty path.
        bodies->BodiesData.resize(2);
        bodies->BodiesData[0].PlayerPrefab = "templates/Player_Test.json";
        main->Bodies = bodies;  // body 1 has no player template
        GameObject* cam = GameObject::Create("Main Camera");
        cam->transform()->SetPosition({11, 2, 0});
        cam->AddComponent<Camera>();
        camera = cam->AddComponent<CameraScript>();
    }
    void TearDown() override {
        CombatTest::TearDown();
        // The save data is reset while a store is still set; the store is taken away last.
        persistence::SLS::ResetForTests();
        PrefStore::SetCurrent(nullptr);
    }
    // A level with a placeholder player from the template at the origin, which the level
    // rebuilds at its start; the rebuilt player.
    PlayerScript* LevelPlayer() {
        level = GameObject::Create("Level")->AddComponent<flow::GameScript>();
        auto t = Assets::Load<Template>("templates/Player_Test.json");
        // EXPECT and not ASSERT, since a fatal assertion cannot be used in a function that returns
        // a value.
        EXPECT_TRUE(t);
        placeholder = Instantiate(*t, Vec3(0), math::Identity)->GetComponent<PlayerScript>();
        Frames(3);
        // A different Instance proves that the rebuild took place. From here on placeholder serves
        // only as an address to compare and must not be dereferenced.
        EXPECT_NE(PlayerScript::Instance.Get(), placeholder);
        return PlayerScript::Instance.Get();
    }
    // Counts the registered characters instead of asking Instance, which names a single player and
    // would hide a leftover one.
    static int Players() {
        int n = 0;
        for (const auto& c : combat::CharacterScript::AllInstances)
            n += dynamic_cast<PlayerScript*>(c.Get()) != nullptr;
        return n;
    }

    QuietMain* main = nullptr;
    CameraScript* camera = nullptr;
    flow::GameScript* level = nullptr;
    PlayerScript* placeholder = nullptr;
};

TEST_F(PlayerTest, TheNearestLivingBotBecomesTheOpponentOnce) {
    PlayerScript* p = LevelPlayer();
    // The player stands at the origin, so the distances are 6, 3, 3 and 1. The farthest is
    // registered first and the nearest is dead, so neither the first in the list nor the plainly
    // nearest is the right answer.
    auto* far = Fighter<BotScript>("Far", {0, 0, 6});
    auto* nearA = Fighter<BotScript>("NearA", {0, 0, 3});
    auto* nearB = Fighter<BotScript>("NearB", {0, 0, -3});
    auto* dead = Fighter<BotScript>("Dead", {0, 0, 1});
    // Set directly and not through Die(), so Health alone has to rule this bot out.
    dead->Health = 0;
    // An inactive bot must still be a candidate, or one waiting behind its wall could never be
    // chosen and woken.
    nearA->gameObject()->SetActive(false);  // waiting behind its wall
    p->BiteClosestEnemy();
    EXPECT_EQ(p->CurrentEnemy.Get(), nearA) << "equally near: the earlier registered";
    EXPECT_EQ(nearA->CurrentEnemy.Get(), p);
    EXPECT_TRUE(nearA->gameObject()->activeSelf()) << "woken";
    // Choosing the same opponent again must not add it to the camera's list a second time.
    p->BiteClosestEnemy();
    int listed = 0;
    for (const auto& t : camera->Targets) listed += t.Get() == nearA->transform();
    EXPECT_EQ(listed, 1);
    EXPECT_TRUE(camera->HasTarget(p->transform()));
    (void)far;
    (void)nearB;

    // Nobody left to fight: nothing changes.
    for (auto* b : {far, nearA, nearB}) b->Health = 0;
    // All four bots are now at 0. CurrentEnemy is not cleared but goes on naming NearA, so a set
    // opponent is not proof of a living one.
    p->BiteClosestEnemy();
    EXPECT_EQ(p->CurrentEnemy.Get(), nearA);
}

TEST_F(PlayerTest, TheJoystickSteersAndItsReleaseAttacks) {
    auto* canvas = GameObject::Create("Canvas")->AddComponent<Canvas>();
    GameObject* area = GameObject::Create("Stick", canvas->transform());
    auto* rt = area->AddComponent<RectTransform>();
    // Anchors from 0 to 1 with no extra size stretch the stick's area over the whole canvas, so
    // the touches below land on it.
    rt->anchorMin = Vec2(0);
    rt->anchorMax = Vec2(1);
    rt->sizeDelta = Vec2(0);
    area->AddComponent<Image>();
    auto* base = GameObject::Create("Base", area->transform())->AddComponent<RectTransform>();
    base->sizeDelta = {200, 200};
    // The area is inactive while the joystick is added and wired, so that it comes to life only
    // once its background is set.
    area->SetActive(false);
    auto* stick = area->AddComponent<combat::FixedJoystick>();
    stick->background = base;
    area->SetActive(true);
    auto* hint = GameObject::Create("Hint")->AddComponent<RecordingHint>();
    auto* hand = GameObject::Create("Hand")->AddComponent<RecordingHand>();
    auto* tutor = GameObject::Create("Tutor")->AddComponent<RecordingTutorial>();
    PlayerScript* p = LevelPlayer();
    ASSERT_TRUE(p->isGrounded);

    // Written straight into the stick, without a touch: a purely vertical push must neither move
    // the player nor count as the first steering.
    stick->input = {0, 0.2f};
    Frames(1);
    EXPECT_EQ(hint->hides, 0) << "no horizontal input";
    EXPECT_EQ(p->anim->GetFloat("Move"), 0);

    ui.Inject({0, {540, 960}, PointerPhase::Began});
    // A frame of its own for the press, so that the drag that follows is measured from a finger
    // already down at x 540; it then moves 60 to the right.
    Frames(1);
    ui.Inject({0, {600, 960}, PointerPhase::Moved});
    Frames(2);
    EXPECT_GT(p->transform()->position().z, 0) << "right is +z along the line";
    EXPECT_GT(hint->hides, 0);
    EXPECT_GT(hand->hides, 0);
    // The first steering moves the tutorial on to jumping, and the jump below moves it on to
    // attacking. The same jump puts the player in the air for the release that follows.
    EXPECT_EQ(tutor->step, combat::TutorLevelStep::Jump);
    p->Jump();
    EXPECT_EQ(tutor->step, combat::TutorLevelStep::AttackBot);
    // The finger lifted in the air: no attack; later, on the ground, one.
    ui.Inject({0, {600, 960}, PointerPhase::Ended});
    Frames(1);
    EXPECT_FALSE(p->isAttacking);
    // Time to land, since a release attacks only on the ground.
    Seconds(1.2f);
    ui.Inject({0, {540, 960}, PointerPhase::Began});
    Frames(1);
    // Lifted where it was put down: a tap without any steering is enough to attack.
    ui.Inject({0, {540, 960}, PointerPhase::Ended});
    Frames(1);
    EXPECT_TRUE(p->isAttacking);
}

TEST_F(PlayerTest, RebuildsLeaveOnePlayerListedOnce) {
    auto* canvas = GameObject::Create("Canvas")->AddComponent<Canvas>();
    GameObject* area = GameObject::Create("Stick", canvas->transform());
    area->AddComponent<RectTransform>();
    auto* stick = area->AddComponent<combat::FixedJoystick>();
    Ref<PlayerScript> first = LevelPlayer();
    // LevelPlayer() has already replaced the placeholder once, so a count of 1 also shows that the
    // placeholder no longer listens. With two listeners one release would reach two players.
    EXPECT_EQ(stick->OnUseEnd.ListenerCount(), 1u);
    ASSERT_TRUE(flow::PlayerHooks::Rebuild);
    // The second call comes before any frame has run, so it meets a replacement that has only just
    // been made; neither that one nor the first player may be left over.
    flow::PlayerHooks::Rebuild();  // twice in one frame
    flow::PlayerHooks::Rebuild();
    Frames(2);
    flow::PlayerHooks::Rebuild();  // and once more later
    Frames(3);
    EXPECT_FALSE(first);
    EXPECT_EQ(Players(), 1);
    ASSERT_TRUE(PlayerScript::Instance);
    EXPECT_TRUE(PlayerScript::Instance->gameObject()->activeInHierarchy());
    EXPECT_EQ(stick->OnUseEnd.ListenerCount(), 1u);
    // Fatal, as the next line reads entry 0. A size of 1 means that each replaced player also took
    // its transform off the camera's list.
    ASSERT_EQ(camera->Targets.size(), 1u);
    EXPECT_EQ(camera->Targets[0].Get(), PlayerScript::Instance->transform());
    EXPECT_EQ(logs.CountLevel(log::Level::Error), 0);
}

TEST_F(PlayerTest, ABodyWithoutATemplateKeepsThePlayer) {
    PlayerScript* p = LevelPlayer();
    // Equips the body whose template path is empty.
    persistence::SLS::Data().BodySlot.Value(1);
    p->ReInitPlayer();
    Frames(1);
    EXPECT_EQ(logs.Count("Body 1 has no player template"), 1);
    ASSERT_TRUE(Ref<PlayerScript>(p));
    // The refused rebuild must leave the old player as it was, active and still the Instance, not
    // hidden for a replacement that never comes.
    EXPECT_TRUE(p->gameObject()->activeSelf());
    EXPECT_EQ(PlayerScript::Instance.Get(), p);
}

TEST_F(PlayerTest, TheHubShowsAStillFigureAndRebuildsItCleanly) {
    // Set before the hub is created, so that the hub starts with its tutorial already done.
    persistence::SLS::Data().IsHubTutorDone.Value(true);
    GameObject::Create("Hub")->AddComponent<flow::HubScript>();
    auto t = Assets::Load<Template>("templates/Player_Test.json");
    // Placed directly and not through LevelPlayer(), which would add a GameScript and make this a
    // level.
    Instantiate(*t, Vec3(0), math::Identity);
    Frames(3);
    PlayerScript* p = PlayerScript::Instance.Get();
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->IsEnabled());
    // Kinematic, so gravity and contacts do not move the figure.
    EXPECT_TRUE(p->rb->isKinematic);
    EXPECT_TRUE(!p->slicer || !p->slicer->IsEnabled()) << "nothing is cut in the hub";
    for (int i = 0; i < 3; ++i) {
        flow::PlayerHooks::Rebuild();
        // A full second lets each rebuild settle before the next, unlike the calls within one
        // frame in the test above.
        Seconds(1);
    }
    EXPECT_EQ(Players(), 1);
    EXPECT_EQ(logs.CountLevel(log::Level::Error), 0);
}

TEST_F(PlayerTest, TheHubRearmsItsFigureWithSabersThatCutNothing) {
    // Registered before the catalogue is loaded, because the sabers it leads to carry sounds.
    RegisterAudioTypes();
    // SetRoots replaces the whole list, so dir is named again to keep Player_Test.json within
    // reach beside the shipped catalogue.
    Assets::SetRoots({dir, std::filesystem::path(SD_SOURCE_DIR) / "content",
                      std::filesystem::path(SD_BINARY_DIR) / "content"});
    main->Weapons = Assets::Load<meta::WeaponsScrObj>("catalogue/Weapons.json");
    persistence::SLS::Data().IsHubTutorDone.Value(true);
    GameObject::Create("Hub")->AddComponent<flow::HubScript>();
    auto t = Assets::Load<Template>("templates/Player_Test.json");
    Instantiate(*t, Vec3(0), math::Identity);
    Frames(3);
    PlayerScript* p = PlayerScript::Instance.Get();
    ASSERT_TRUE(p);
    ASSERT_TRUE(flow::PlayerHooks::Rearm);
    flow::PlayerHooks::Rearm(3);  // two sabers
    Frames(1);
    ASSERT_TRUE(p->Lightsaber);
    ASSERT_TRUE(p->LeftLightsaber);
    EXPECT_FALSE(p->Lightsaber->IsEnabled());
    EXPECT_FALSE(p->LeftLightsaber->IsEnabled());
    // -1 stands for no weapon: the figure ends up with an empty right hand, without an error.
    flow::PlayerHooks::Rearm(-1);
    Frames(1);
    EXPECT_FALSE(p->Lightsaber);
    EXPECT_EQ(logs.CountLevel(log::Level::Error), 0);
}

TEST_F(PlayerTest, DeathLosesTheLevel) {
    auto* end = GameObject::Create("End")->AddComponent<RecordingEndScreen>();
    PlayerScript* p = LevelPlayer();
    p->Die();
    // Dying again must not turn the loss into anything else.
    p->Die();
    EXPECT_TRUE(end->Showed());
    EXPECT_FALSE(end->lastWin) << "lost";
}

}  // namespace
}  // namespace sd::test
