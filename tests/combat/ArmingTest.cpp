// The real catalogue's weapons on a fighter: each weapon's saber templates land in the right
// hands, owned, on "Saber", held by a frozen dynamic body; unarmed keeps the animation set.
#include "CombatFixture.h"
#include "flow/GameScript.h"
#include "flow/MainScript.h"
#include "meta/catalogue/CatalogueTypes.h"
#include "meta/catalogue/Catalogues.h"
#include "platform/anim/AnimatorOverrideController.h"
#include "platform/audio/AudioTypes.h"
#include "platform/render/MeshFilter.h"

namespace sd::test {
namespace {

using combat::CharacterScript;
using combat::SaberswordScript;

// Arms and colours a test fighter from the game's own catalogue files and checks the objects that
// result. QuietMain stands in for the main script: its empty Awake and Start keep the real
// start-up from running, while its fields still carry the catalogues. The fixture registers the
// types, sets the asset roots and fills those fields before a fighter is made. The tests then call
// UpdateSabersword or SetItems by index and look at hands, bodies, colliders, controller and
// material.
class QuietMain : public flow::MainScript {
public:
    void Awake() override {}
    void Start() override {}
};

class ArmingTest : public CombatTest {
protected:
    void SetUp() override {
        CombatTest::SetUp();
        RegisterAudioTypes();
        flow::RegisterFlowTypes();
        meta::RegisterCatalogueTypes();
        // The test's own folder comes first, then the source content and the built content. The
        // roots must be set before the loads below, which use relative paths.
        Assets::SetRoots({dir, std::filesystem::path(SD_SOURCE_DIR) / "content",
                          std::filesystem::path(SD_BINARY_DIR) / "content"});
        main = GameObject::Create("Main")->AddComponent<QuietMain>();
        main->Weapons = Assets::Load<meta::WeaponsScrObj>("catalogue/Weapons.json");
        main->Colors = Assets::Load<meta::ColorsScrObj>("catalogue/Colors.json");
        main->TutorBodyMaterial = Assets::Load<Material>("materials/skins/Tutor.json");
        // Shows that the catalogue can be reached through the main object just filled. A fatal
        // failure here makes GoogleTest skip the test body, which dereferences that catalogue.
        ASSERT_TRUE(meta::Catalogues::Weapons());
        Floor();
    }
    QuietMain* main = nullptr;
};

TEST_F(ArmingTest, EveryWeaponPutsItsSabersInTheRightHands) {
    auto* f = Fighter<CharacterScript>("F", Vec3(0));
    const auto& weapons = meta::Catalogues::Weapons()->WeaponsData;
    ASSERT_GE(weapons.size(), 6u);
    for (std::size_t i = 0; i < weapons.size(); ++i) {
        const meta::WeaponData& w = weapons[i];
        SCOPED_TRACE(w.Name);
        // The same fighter is armed again on each pass, so a saber or left hand kept from the
        // previous weapon would show up in the next checks.
        f->UpdateSabersword(static_cast<std::int32_t>(i));
        Frames(3);
        ASSERT_TRUE(f->Lightsaber);
        EXPECT_EQ(f->Lightsaber->transform()->parent(), f->handSlot.Get());
        EXPECT_EQ(f->Lightsaber->Owner.Get(), f);
        // Checked in both directions: a weapon with a left template must fill the left hand, and
        // one without must leave it empty.
        EXPECT_EQ(static_cast<bool>(f->LeftLightsaber), !w.leftSaberPrefab.empty());
        if (SaberswordScript* left = f->LeftLightsaber.Get()) {
            EXPECT_EQ(left->transform()->parent(), f->leftHandSlot.Get());
        }
        if (w.animOvveride) {
            // Compared as untyped addresses because the two pointers have different static types;
            // what matters is that it is the same object.
            EXPECT_EQ(static_cast<const void*>(f->anim->runtimeAnimatorController().get()),
                      static_cast<const void*>(w.animOvveride.get()));
        }
        // The left entry is null for a single-saber weapon and is skipped.
        for (SaberswordScript* s : {f->Lightsaber.Get(), f->LeftLightsaber.Get()}) {
            if (!s)
                continue;
            EXPECT_TRUE(s->isReady);
            EXPECT_EQ(s->gameObject()->layer, LayerMask::NameToLayer("Saber"));
            ASSERT_TRUE(s->rb);
            // The body stays dynamic but has its movement and rotation frozen, so physics does not
            // pull the saber away from the hand it is parented to.
            EXPECT_FALSE(s->rb->isKinematic);
            EXPECT_EQ(s->rb->constraints, RigidbodyConstraints::FreezeAll);
            EXPECT_GE(s->hitColliders.size(), 1u);
            for (const auto& c : s->hitColliders) EXPECT_TRUE(c->isTrigger);
            EXPECT_TRUE(s->bladeTransform);
            EXPECT_GT(s->bladeTransform->localPosition().y, 0.5f) << "the blade runs along +y";
            // Held: it follows the hand.
            EXPECT_NEAR(
                glm::length(s->transform()->position() - s->transform()->parent()->position()), 0,
                1e-4f);
        }
    }
    EXPECT_EQ(logs.CountLevel(log::Level::Error), 0);

    // Taken while the last weapon is still held, so the check below proves that going unarmed
    // leaves that weapon's controller in place.
    const auto controller = f->anim->runtimeAnimatorController();
    f->UpdateSabersword(-1);
    Frames(1);
    EXPECT_FALSE(f->Lightsaber);
    EXPECT_FALSE(f->LeftLightsaber);
    EXPECT_EQ(f->anim->runtimeAnimatorController(), controller) << "unarmed keeps the set";
    EXPECT_EQ(f->handSlot->childCount(), 0);
    f->UpdateSabersword(99);  // outside the catalogue: unarmed
    Frames(1);
    EXPECT_FALSE(f->Lightsaber);
}

TEST_F(ArmingTest, AHeldSaberStaysInTheHandOfAWalkingFighter) {
    auto* f = Fighter<CharacterScript>("F", Vec3(0));
    f->UpdateSabersword(0);
    Frames(3);
    // The move is given again before each frame, so the fighter keeps walking throughout.
    for (int i = 0; i < 40; ++i) {
        f->Move({0, 0, 1});
        Frames(1);
    }
    // Proves that the fighter really walked; otherwise a saber left behind at the start would pass
    // the distance check.
    EXPECT_GT(f->transform()->position().z, 1.5f);
    ASSERT_TRUE(f->Lightsaber);
    EXPECT_NEAR(glm::length(f->Lightsaber->transform()->position() - f->handSlot->position()), 0,
                1e-3f);
}

TEST_F(ArmingTest, ColoursComeFromTheCatalogueAndNoneIsTheTutorSkin) {
    auto* f = Fighter<CharacterScript>("F", Vec3(0));
    ASSERT_TRUE(f->skinRenderer);
    // Starting from a catalogue colour means the next call has to change the material back, not
    // merely leave it alone. Both -1 and 50, below and beyond the list, must end on the tutor
    // material.
    f->SetItems(2);
    EXPECT_EQ(f->skinRenderer->sharedMaterial(), meta::Catalogues::Color(2)->Material);
    f->SetItems(-1);
    EXPECT_EQ(f->skinRenderer->sharedMaterial(), main->TutorBodyMaterial);
    f->SetItems(50);
    EXPECT_EQ(f->skinRenderer->sharedMaterial(), main->TutorBodyMaterial);
}

}  // namespace
}  // namespace sd::test
