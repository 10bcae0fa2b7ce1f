#include "combat/PlayerScript.h"

#include <limits>

#include "combat/BotScript.h"
#include "combat/CameraScript.h"
#include "combat/Joystick.h"
#include "combat/LevelHooks.h"
#include "combat/SaberswordScript.h"
#include "flow/GameScript.h"
#include "flow/MainScript.h"
#include "meta/catalogue/Catalogues.h"
#include "persistence/SLS.h"
#include "platform/core/GameObject.h"
#include "platform/core/Instantiate.h"
#include "platform/core/Log.h"
#include "platform/core/Template.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "slicing/SkeletonMeshSlicer.h"

namespace sd::combat {
namespace {

// Which player filled the flow's hooks last; a player clears them when it goes only while
// they are still its own.
const PlayerScript* hooksOwner = nullptr;

// Run by the main component, which outlives both players: one frame after the rebuild the
// copy's position is written back unchanged, settling its body where it stands.
Routine C_ReInit(Ref<PlayerScript> copy) {
    co_await NextFrame{};
    PlayerScript* p = copy.Get();
    if (!p)
        co_return;  // replaced again within the frame
    p->transform()->SetPosition(p->transform()->position() + math::Up * 0.0f);
}

void DisableSabers(CharacterScript& c) {
    if (SaberswordScript* s = c.Lightsaber.Get())
        s->SetEnabled(false);
    if (SaberswordScript* s = c.LeftLightsaber.Get())
        s->SetEnabled(false);
}

}  // namespace

PlayerScript::PlayerScript() {
    Instance = Ref<PlayerScript>(this);
    Ref<PlayerScript> self(this);
    hooksOwner = this;
    flow::PlayerHooks::Rebuild = [self] {
        if (PlayerScript* p = self.Get())
            p->ReInitPlayer();
    };
    flow::PlayerHooks::Hide = [self] {
        if (PlayerScript* p = self.Get())
            p->gameObject()->SetActive(false);
    };
    flow::PlayerHooks::Rearm = [self](std::int32_t weaponID) {
        PlayerScript* p = self.Get();
        if (!p)
            return;
        p->UpdateSabersword(weaponID);
        // A display model's sabers cut nothing.
        if (!p->IsEnabled())
            DisableSabers(*p);
    };
}

bool PlayerScript::TutorialRuns() {
    return !persistence::SLS::Data().IsGameTutorDone.Value() && LevelTutorial::Instance;
}

void PlayerScript::Awake() {
    CharacterScript::Awake();
    if (!flow::GameScript::Instance)
        if (slicing::SkeletonMeshSlicer* s = slicer.Get())
            s->SetEnabled(false);
    // Lifting the finger from the joystick is the attack command.
    if (Joystick* j = Joystick::Instance.Get())
        attackListener_ = j->OnUseEnd.AddListener([this] { StartAttack(); });
}

void PlayerScript::OnDestroy() {
    CharacterScript::OnDestroy();
    if (CameraScript* cam = CameraScript::Instance.Get())
        cam->RemoveTarget(transform());
    if (Joystick* j = Joystick::Instance.Get())
        j->OnUseEnd.RemoveListener(attackListener_);
    attackListener_ = 0;
    if (hooksOwner == this) {
        flow::PlayerHooks::Rebuild = nullptr;
        flow::PlayerHooks::Hide = nullptr;
        flow::PlayerHooks::Rearm = nullptr;
        hooksOwner = nullptr;
    }
}

void PlayerScript::Start() {
    Instance = Ref<PlayerScript>(this);
    CharacterScript::Start();
    auto& data = persistence::SLS::Data();
    SetItems(data.ColorSlot.Value());
    UpdateSabersword(data.WeaponSlot.Value());
    if (CameraScript* cam = CameraScript::Instance.Get())
        if (!cam->HasTarget(transform()))
            cam->Targets.emplace_back(transform());
    if (flow::GameScript::Instance) {
        StartRoutine(C_BiteDelay());
        return;
    }
    // The hub's display model: it stands still and cuts nothing.
    if (Rigidbody* body = rb.Get()) {
        body->collisionDetectionMode = CollisionDetectionMode::Discrete;
        body->isKinematic = true;
    }
    if (Collider* c = controllerCollider.Get())
        c->SetEnabled(false);
    SetEnabled(false);
    DisableSabers(*this);
}

Routine PlayerScript::C_BiteDelay() {
    co_await Seconds{1.0};
    // In the tutorial level the tutorial's attack step picks the opponent.
    if (persistence::SLS::Data().IsGameTutorDone.Value() && !LevelTutorial::Instance)
        BiteClosestEnemy();
}

void PlayerScript::Update() {
    CharacterScript::Update();
    Joystick* j = Joystick::Instance.Get();
    if (!j)
        return;
    const Vec3 d = j->Direction3D();
    const float h = d.x, v = d.z;
    if (h != 0.0f) {
        if (TutorialRuns() && LevelTutorial::Instance->CurrentStep() == TutorLevelStep::Move)
            LevelTutorial::Instance->NextStep(TutorLevelStep::Jump);
        if (LevelHint* hint = LevelHint::Instance.Get())
            hint->HideHint();
        if (PointingHand* hand = PointingHand::Instance.Get())
            hand->Hide();
    }
    Move(Vec3(0.0f, v, h));
}

void PlayerScript::FixedUpdate() {
    CharacterScript::FixedUpdate();
}

void PlayerScript::Move(Vec3 direction) {
    CharacterScript::Move(direction);
}

void PlayerScript::Jump() {
    CharacterScript::Jump();
    if (TutorialRuns() && LevelTutorial::Instance->CurrentStep() == TutorLevelStep::Jump)
        LevelTutorial::Instance->NextStep(TutorLevelStep::AttackBot);
}

void PlayerScript::Die() {
    // A second death of a fighter already down shows nothing.
    const bool wasAlive = Health != 0.0f;
    CharacterScript::Die();
    if (!wasAlive || Health != 0.0f)
        return;
    if (EndScreen* end = EndScreen::Instance.Get())
        end->Show(false);
}

void PlayerScript::BiteClosestEnemy() {
    BotScript* best = nullptr;
    float bestDist = std::numeric_limits<float>::max();
    const Vec3 here = transform()->position();
    for (const Ref<BotScript>& entry : BotScript::Instances) {
        BotScript* bot = entry.Get();
        if (!bot || bot->gameObject() == gameObject() || !(bot->Health > 0.0f))
            continue;
        const float d = glm::length(bot->transform()->position() - here);
        if (d < bestDist) {
            bestDist = d;
            best = bot;
        }
    }
    if (!best)
        return;
    Ref<BotScript> bot(best);
    CurrentEnemy = best;
    best->Bited();
    if (!bot)
        return;
    if (CameraScript* cam = CameraScript::Instance.Get())
        if (!cam->HasTarget(bot->transform()))
            cam->Targets.emplace_back(bot->transform());
    bot->CurrentEnemy = this;
}

void PlayerScript::ReInitPlayer() {
    if (replaced_)
        return;
    const std::int32_t body = persistence::SLS::Data().BodySlot.Value();
    std::shared_ptr<Template> prefab = meta::Catalogues::PlayerOf(body);
    // Checked before anything changes: without a template the current player stays.
    if (!prefab) {
        log::Error("Body {} has no player template", body);
        return;
    }
    gameObject()->SetActive(false);
    Transform* t = transform();
    // Made under this hidden player and then moved beside it, the copy lands in the player's
    // own scene (not whichever scene is active while a level loads), so it goes with its level.
    GameObject* copyObject = Instantiate(*prefab, t->position(), t->rotation(), t);
    if (copyObject)
        copyObject->transform()->SetParent(t->parent(), true);
    PlayerScript* copy = copyObject ? copyObject->GetComponent<PlayerScript>() : nullptr;
    if (!copy) {
        log::Error("Body {}: its player template has no PlayerScript", body);
        if (copyObject)
            Object::Destroy(copyObject);
        gameObject()->SetActive(true);
        return;
    }
    replaced_ = true;
    // The cut-off pieces stay together; in the hub the slicer has already removed itself and
    // the copy keeps its own holder.
    if (slicing::SkeletonMeshSlicer* mine = slicer.Get())
        if (slicing::SkeletonMeshSlicer* theirs = copy->slicer.Get())
            if (mine->cutOffParts)
                theirs->cutOffParts = mine->cutOffParts;
    if (flow::MainScript* main = flow::MainScript::Instance.Get())
        main->StartRoutine(C_ReInit(Ref<PlayerScript>(copy)));
    Object::Destroy(gameObject());
}

}  // namespace sd::combat
