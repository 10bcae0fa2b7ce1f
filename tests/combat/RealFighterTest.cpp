// The shipped fighter templates over the baked body rigs: every body's player and bot builds
// cleanly and is wired, and every weapon's attack, started by lifting the finger on the
// ground, ends through its state and cuts a dummy 1.8 units away.
#include "CombatFixture.h"
#include "flow/AudioHelper.h"
#include "flow/GameScript.h"
#include "flow/MainScript.h"
#include "meta/catalogue/CatalogueTypes.h"
#include "meta/catalogue/Catalogues.h"
#include "persistence/SLS.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioTypes.h"
#include "platform/core/Instantiate.h"
#include "platform/core/Template.h"
#include "platform/prefs/PrefStore.h"
#include "platform/render/TrailRenderer.h"
#include "slicing/CutTest.h"

namespace sd::test {
namespace {

using combat::BotScript;
using combat::CharacterScript;
using combat::PlayerScript;
using combat::SaberswordScript;

class QuietMain : public flow::MainScript {
public:
    void Awake() override {}
    void Start() override {}
};

const char* const kBodies[] = {"Recruit", "Brawler", "Swift", "Knight", "Automaton"};

class RealFighterTest : public CombatTest {
protected:
    void SetUp() override {
        CombatTest::SetUp();
        RegisterAudioTypes();
        flow::RegisterFlowTypes();
        meta::RegisterCatalogueTypes();
        PrefStore::SetCurrent(PrefStore::CreateInMemory());
        persistence::SLS::ResetForTests();
        Assets::ClearCache();
        Assets::SetRoots({std::filesystem::path(SD_SOURCE_DIR) / "content",
                          std::filesystem::path(SD_BINARY_DIR) / "content"});
        main = GameObject::Create("Main")->AddComponent<QuietMain>();
        main->Weapons = Assets::Load<meta::WeaponsScrObj>("catalogue/Weapons.json");
        main->Colors = Assets::Load<meta::ColorsScrObj>("catalogue/Colors.json");
        main->Bodies = Assets::Load<meta::BodiesScrObj>("catalogue/Bodies.json");
        main->TutorBodyMaterial = Assets::Load<Material>("materials/skins/Tutor.json");
        Floor();
    }
    void TearDown() override {
        CombatTest::TearDown();
        persistence::SLS::ResetForTests();
        PrefStore::SetCurrent(nullptr);
    }
    template <typename T>
    T* Make(const std::string& path, Vec3 at, Vec3 facing) {
        auto t = Assets::Load<Template>(path);
        EXPECT_TRUE(t) << path;
        if (!t)
            return nullptr;
        GameObject* go = Instantiate(*t, at, math::LookRotation(facing));
        return go ? go->GetComponent<T>() : nullptr;
    }
    QuietMain* main = nullptr;
};

TEST_F(RealFighterTest, EveryBodyBuildsAWiredPlayerAndBot) {
    for (const char* body : kBodies) {
        SCOPED_TRACE(body);
        auto* p = Make<PlayerScript>(std::string("templates/players/Player_") + body + ".json",
                                     {0, 0, 0}, {0, 0, 1});
        auto* b = Make<BotScript>(std::string("templates/bots/Bot_") + body + ".json", {0, 0, 4},
                                  {0, 0, -1});
        Frames(3);
        // A bot waits hidden after its first frame; woken, it stands on the floor.
        ASSERT_TRUE(b);
        b->Bited();
        Frames(1);
        for (CharacterScript* c :
             {static_cast<CharacterScript*>(p), static_cast<CharacterScript*>(b)}) {
            ASSERT_TRUE(c);
            EXPECT_EQ(c->gameObject()->layer, LayerMask::NameToLayer("Character"));
            ASSERT_TRUE(c->rb);
            EXPECT_EQ(c->rb->mass, 70);
            EXPECT_TRUE(HasFlag(c->rb->constraints, RigidbodyConstraints::FreezeRotation));
            EXPECT_TRUE(HasFlag(c->rb->constraints, RigidbodyConstraints::FreezePositionX));
            EXPECT_TRUE(c->controllerCollider);
            EXPECT_TRUE(c->anim);
            EXPECT_TRUE(c->skinRenderer);
            EXPECT_TRUE(c->springBone);
            EXPECT_TRUE(c->jumpSound);
            EXPECT_TRUE(c->dieSound);
            ASSERT_TRUE(c->handSlot);
            EXPECT_EQ(c->handSlot->gameObject()->name, "HandSlot_R");
            EXPECT_EQ(c->leftHandSlot->gameObject()->name, "HandSlot_L");
            ASSERT_TRUE(c->slicer);
            EXPECT_EQ(c->slicer->character.Get(), c);
            ASSERT_TRUE(c->slicer->RootBone);
            EXPECT_EQ(c->slicer->RootBone->gameObject()->name, "Hips");
        }
        // The bot's slicer cuts its body; outside a level the player's slicer is off.
        EXPECT_EQ(b->slicer->sliceTargets().size(), 1u);
        EXPECT_TRUE(b->isGrounded) << "stands on the floor";
        EXPECT_FALSE(p->slicer->IsEnabled());
        Object::Destroy(p->gameObject());
        Object::Destroy(b->gameObject());
        Frames(1);
    }
    EXPECT_EQ(logs.CountLevel(log::Level::Error), 0);
}

TEST_F(RealFighterTest, EveryAttackOfEveryWeaponEndsAndCutsADummy1_8Away) {
    const auto& weapons = meta::Catalogues::Weapons()->WeaponsData;
    for (std::size_t w = 0; w < weapons.size(); ++w) {
        for (int variant = 0; variant < 3; ++variant) {
            SCOPED_TRACE(weapons[w].Name + " attack " + std::to_string(variant));
            persistence::SLS::Data().WeaponSlot.Value(static_cast<std::int32_t>(w));
            // A level: its start rebuilds the placeholder player from the equipped body.
            GameObject* level = GameObject::Create("Level");
            level->AddComponent<flow::GameScript>();
            Make<PlayerScript>("templates/players/Player_Recruit.json", {0, 0, 0}, {0, 0, 1});
            auto* dummy =
                Make<BotScript>("templates/bots/Bot_Recruit.json", {0, 0, 1.8f}, {0, 0, -1});
            Frames(3);
            PlayerScript* p = PlayerScript::Instance.Get();
            ASSERT_TRUE(p);
            ASSERT_TRUE(p->isGrounded);
            ASSERT_TRUE(p->Lightsaber);
            EXPECT_EQ(static_cast<const void*>(p->anim->runtimeAnimatorController().get()),
                      static_cast<const void*>(weapons[w].animOvveride.get()));
            // The dummy is woken to stand still and never strike back.
            ASSERT_TRUE(dummy);
            dummy->chanceToStop = 100;
            dummy->chanceToChasing = 0;
            dummy->changeToJump = 0;
            dummy->attackDist = 0;
            dummy->Bited();
            p->CurrentEnemy = dummy;
            dummy->CurrentEnemy = p;
            std::vector<SaberswordScript*> sabers;
            for (SaberswordScript* s : {p->Lightsaber.Get(), p->LeftLightsaber.Get()})
                if (s)
                    sabers.push_back(s);
            for (SaberswordScript* s : sabers) {
                ASSERT_TRUE(s->trail && s->humSound && s->clashSound && s->attackSound);
                EXPECT_TRUE(s->humSound->loop && s->humSound->clip && s->humSound->isPlaying());
                EXPECT_FALSE(s->clashSound->audioClips.empty());
            }
            // The renderer ages each trail once a frame; the test world draws nothing.
            int trailPoints = 0;
            const auto frame = [&] {
                Frames(1);
                trailPoints = 0;
                for (SaberswordScript* s : sabers) {
                    s->trail->Advance(0.02f);
                    trailPoints = std::max(trailPoints, s->trail->pointCount());
                }
            };
            int stillTrail = 0;
            for (int i = 0; i < 20; ++i) {  // face each other
                frame();
                stillTrail = std::max(stillTrail, trailPoints);
            }
            EXPECT_EQ(stillTrail, 0) << "a blade not swung leaves no trail";
            p->StartAttack();  // what lifting the finger on the ground does
            ASSERT_TRUE(p->isAttacking);
            p->anim->SetInteger("Rand", variant);
            bool entered = false;
            int frames = 0;
            int mostTrail = 0;
            while (p->isAttacking && frames < 100) {
                frame();
                ++frames;
                mostTrail = std::max(mostTrail, trailPoints);
                for (SaberswordScript* s : sabers) entered |= s->PendingCuts() > 0;
            }
            EXPECT_FALSE(p->isAttacking) << "ends within 2 s";
            EXPECT_GT(mostTrail, 2) << "the swing leaves a trail";
            if (variant == 2) {
                // Downed straight after the swing: the dropped blades fall silent and leave no
                // ribbon back to the hand.
                p->Die();
                for (SaberswordScript* s : sabers) {
                    EXPECT_FALSE(s->humSound->isPlaying());
                    EXPECT_FALSE(s->trail->emitting);
                    EXPECT_EQ(s->trail->pointCount(), 0);
                }
            } else {
                for (int i = 0; i < 15; ++i) frame();
                EXPECT_EQ(trailPoints, 0) << "the trail fades once the swing is over";
            }
            // The blade's trigger sweeps through the dummy and is still moving when the
            // saber's wait is over, so the cut lands within the swing.
            EXPECT_TRUE(entered) << "the swing falls short of a fighter 1.8 away";
            EXPECT_TRUE(logs.Contains("Saber cut: Bot_Recruit")) << "no cut within the swing";
            Object::Destroy(p->gameObject());
            Object::Destroy(dummy->gameObject());
            Object::Destroy(level);
            Frames(2);
            logs.Clear();
        }
    }
}

// The cut test scene's fighter as its scene file names it: a plain character holding the
// default saber, which never cuts its holder; a leg cut downs it once and drops the saber.
TEST_F(RealFighterTest, TheCutTestFighterIsAPlainCharacterWithTheDefaultSaber) {
    auto* spot = GameObject::Create("Spot")->AddComponent<slicing::CutTestFighter>();
    spot->triangles = 3000;
    spot->victimType = "CharacterScript";
    spot->saber = meta::Catalogues::Weapons()->WeaponsData.at(0).SaberPrefab();
    ASSERT_TRUE(spot->saber);
    slicing::TestFighter f = spot->Spawn();
    auto* c = dynamic_cast<CharacterScript*>(f.victim);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->slicer.Get(), f.slicer);
    EXPECT_EQ(c->handSlot.Get(), f.Bone("RightHand"));
    SaberswordScript* s = c->Lightsaber.Get();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->gameObject(), f.weapon);
    EXPECT_EQ(s->Owner.Get(), c);
    EXPECT_EQ(s->transform()->parent(), f.Bone("RightHand"));

    // The blade rests against its holder's own body parts for a second.
    Seconds(1.0f);
    EXPECT_TRUE(s->isReady);
    EXPECT_EQ(s->PendingCuts(), 0);
    EXPECT_FALSE(logs.Contains("Saber cut:"));
    EXPECT_TRUE(c->IsAlive());

    const Vec3 knee = f.Bone("LeftLowerLeg")->position();
    f.slicer->RobSlice({0, 1, 0}, knee + Vec3(0, 0.1f, 0));
    for (int i = 0; i < 50 && !f.slicer->IsIdle(); ++i) Frames(1);
    Frames(3);
    EXPECT_FALSE(c->IsAlive());
    EXPECT_EQ(logs.Count("Fighter down: Fighter"), 1);
    EXPECT_NE(s->transform()->parent(), f.Bone("RightHand")) << "the saber is let go";
    EXPECT_EQ(s->gameObject()->layer, LayerMask::NameToLayer("Default"));
    EXPECT_EQ(logs.CountLevel(log::Level::Error), 0);
}

// A name that is no fighter type leaves the scene's stand-in in its place, with one error.
TEST_F(RealFighterTest, TheCutTestFighterFallsBackToTheStandInForANameThatIsNoFighter) {
    for (const char* name : {"Transform", "NoSuchType"}) {
        SCOPED_TRACE(name);
        auto* spot = GameObject::Create("Spot")->AddComponent<slicing::CutTestFighter>();
        spot->triangles = 1000;
        spot->victimType = name;
        slicing::TestFighter f = spot->Spawn();
        EXPECT_TRUE(dynamic_cast<slicing::CutTestVictim*>(f.victim));
        EXPECT_TRUE(f.weapon && f.weapon->GetComponent<slicing::CutTestSaber>());
        EXPECT_EQ(logs.CountLevel(log::Level::Error), 1);
        logs.Clear();
    }
    // The real saber in a stand-in's hand has no holder it could spare: said once.
    auto* spot = GameObject::Create("Spot")->AddComponent<slicing::CutTestFighter>();
    spot->triangles = 1000;
    spot->saber = meta::Catalogues::Weapons()->WeaponsData.at(0).SaberPrefab();
    slicing::TestFighter f = spot->Spawn();
    EXPECT_TRUE(f.weapon && f.weapon->GetComponent<SaberswordScript>());
    EXPECT_EQ(logs.Count("the saber takes this fighter as no Owner"), 1);
}

}  // namespace
}  // namespace sd::test
