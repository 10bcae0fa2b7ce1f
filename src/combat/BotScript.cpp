#include "combat/BotScript.h"

#include <algorithm>
#include <string>

#include "combat/CameraScript.h"
#include "combat/LevelHooks.h"
#include "combat/PlayerScript.h"
#include "flow/GameScript.h"
#include "flow/MainScript.h"
#include "persistence/SLS.h"
#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/Instantiate.h"
#include "platform/core/Log.h"
#include "platform/core/Template.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"

namespace sd::combat {
namespace {

// Above zero while a placeholder is making its copy: a template that is itself a placeholder
// must not go on replacing itself.
int replacing = 0;

// A percent chance drawn the way every bot decision draws it.
bool Chance(std::int32_t percent) {
    return Random::Range(0, 100) < percent;
}

// A bot's part of the world goes away with it: its hiding wall, when it has one.
void DestroyWall(Ref<Transform>& wall) {
    if (Transform* w = wall.Get())
        Object::Destroy(w->gameObject());
    wall.Reset();
}

}  // namespace

void BotScript::Awake() {
    // The wall stays where the level put it, whatever the bot does or becomes.
    if (Transform* w = botWall.Get())
        w->SetParent(nullptr, true);
    if (randBotPrefab) {
        if (replacing > 0) {
            // A placeholder template: its maker reports it and throws it away.
            Health = 0.0f;
            gameObject()->SetActive(false);
            return;
        }
        ReInitBot();
        return;
    }
    Instances.emplace_back(this);
    if (flow::GameScript* level = flow::GameScript::Instance.Get())
        ++level->LevelBotsCount;
    CharacterScript::Awake();
}

void BotScript::ReInitBot() {
    Health = 0.0f;
    gameObject()->SetActive(false);
    const std::string& name = gameObject()->name;
    if (randBots.empty()) {
        log::Error("Bot placeholder {}: no bot templates to pick from", name);
        return;
    }
    const std::int32_t index =
        randBots[static_cast<std::size_t>(Random::Range(0, static_cast<int>(randBots.size())))];
    flow::MainScript* main = flow::MainScript::Instance.Get();
    const std::size_t count = main ? main->BotsPrefabs.size() : 0;
    if (index < 0 || static_cast<std::size_t>(index) >= count ||
        !main->BotsPrefabs[static_cast<std::size_t>(index)]) {
        log::Error("Bot placeholder {}: bot template {} does not exist ({} templates)", name, index,
                   count);
        return;
    }
    Transform* t = transform();
    // Made under this hidden stand-in and then moved beside it, the copy lands in the level's
    // own scene (not whichever scene is active while the level loads) and wakes only there.
    ++replacing;
    GameObject* copyObject = Instantiate(*main->BotsPrefabs[static_cast<std::size_t>(index)],
                                         t->position(), t->rotation(), t);
    if (copyObject)
        copyObject->transform()->SetParent(t->parent(), true);
    --replacing;
    BotScript* copy = copyObject ? copyObject->GetComponent<BotScript>() : nullptr;
    if (!copy || copy->randBotPrefab) {
        log::Error("Bot placeholder {}: bot template {} is {}", name, index,
                   copy ? "a placeholder itself" : "no bot");
        if (copy)
            DestroyWall(copy->botWall);
        if (copyObject)
            Object::Destroy(copyObject);
        return;
    }
    copy->CopyLogic(*this);
    if (copy->botWall.Get() != botWall.Get())
        DestroyWall(copy->botWall);
    copy->botWall = botWall;
    // Logs and tests know a bot by its place on the line, which the placeholder's name says.
    copyObject->name = name;
    Object::Destroy(gameObject());
}

void BotScript::CopyLogic(const BotScript& refBot) {
    slowScale = refBot.slowScale;
    randBots = refBot.randBots;
    randWeapons = refBot.randWeapons;
    moneyReward = refBot.moneyReward;
    choiceTimeMin = refBot.choiceTimeMin;
    choiceTimeMax = refBot.choiceTimeMax;
    attackDist = refBot.attackDist;
    maxLongDist = refBot.maxLongDist;
    chanceToFake = refBot.chanceToFake;
    chanceToStop = refBot.chanceToStop;
    chanceToChasing = refBot.chanceToChasing;
    changeToJump = refBot.changeToJump;
}

void BotScript::OnEnable() {
    if (randBotPrefab)
        return;
    measured_ = false;
    if (Animator* a = anim.Get())
        a->SetFloat("Slow", slowScale);
    StartRoutine(C_RandLogic());
}

void BotScript::Start() {
    if (randBotPrefab)
        return;
    CharacterScript::Start();
    if (!randColors.empty())
        SetItems(randColors[static_cast<std::size_t>(
            Random::Range(0, static_cast<int>(randColors.size())))]);
    if (!randWeapons.empty())
        UpdateSabersword(randWeapons[static_cast<std::size_t>(
            Random::Range(0, static_cast<int>(randWeapons.size())))]);
    else
        UpdateSabersword(-1);
    // Hidden behind its wall until the player's targeting wakes it.
    gameObject()->SetActive(false);
}

void BotScript::Bited() {
    if (randBotPrefab)
        return;
    log::Info("Bot awake: {} at t={:.2f}", gameObject()->name, Time::time);
    gameObject()->SetActive(true);
    if (botWall)
        StartRoutine(C_WallHide());
}

Routine BotScript::C_WallHide() {
    float speed = wallDownSpeed;
    if (!(speed > 0.0f)) {
        log::Warning("Bot {}: wall sink speed {} would never lower the wall, 1 used",
                     gameObject()->name, wallDownSpeed);
        speed = 1.0f;
    }
    for (;;) {
        Transform* w = botWall.Get();
        if (!w)
            co_return;
        if (w->position().y <= 0.0f) {
            DestroyWall(botWall);
            co_return;
        }
        w->SetPosition(w->position() + math::Up * (-speed * Time::deltaTime));
        co_await NextFrame{};
    }
}

Routine BotScript::C_RandLogic() {
    while (isActiveAndEnabled()) {
        chasingEnemy = Chance(chanceToChasing);
        stopped = Chance(chanceToStop);
        faking = Chance(chanceToFake);
        oneJump = Chance(changeToJump);
        // Swapped limits still mean the span between them; no wait resumes the next frame.
        const float lo = std::max(0.0f, std::min(choiceTimeMin, choiceTimeMax));
        const float hi = std::max(0.0f, std::max(choiceTimeMin, choiceTimeMax));
        co_await Seconds{Random::Range(lo, hi)};
    }
}

void BotScript::Update() {
    if (randBotPrefab)
        return;
    CharacterScript::Update();
    CharacterScript* enemy = CurrentEnemy.Get();
    if (!enemy || !(enemy->Health > 0.0f) || !measured_)
        return;
    Vec3 direction = enemyDirection;
    if (stopped)
        direction = Vec3(0.0f);
    else if (!chasingEnemy && enemyDist < maxLongDist)
        direction = -enemyDirection;
    if (!isAttacking) {
        if (enemyDist < attackDist) {
            StartAttack();
            return;
        }
        if (oneJump) {
            Jump();
            oneJump = false;
        }
        Move(direction);
    } else if (faking && enemyDist > attackDist) {
        Move(direction);
    }
}

void BotScript::FixedUpdate() {
    if (randBotPrefab)
        return;
    CharacterScript::FixedUpdate();
    if (CurrentEnemy)
        measured_ = true;
}

void BotScript::OnDestroy() {
    if (!randBotPrefab)
        CharacterScript::OnDestroy();
    std::erase_if(Instances, [this](const Ref<BotScript>& b) { return !b || b.Get() == this; });
}

void BotScript::Move(Vec3 direction) {
    CharacterScript::Move(direction);
}

void BotScript::Die() {
    // A fighter already down refuses a second death: it pays and advances nothing more.
    const bool wasAlive = Health != 0.0f;
    CharacterScript::Die();
    if (!wasAlive || Health != 0.0f)
        return;
    if (StageBar* bar = StageBar::Instance.Get())
        bar->NextStage();
    if (flow::GameScript* level = flow::GameScript::Instance.Get())
        level->MoneyReward += moneyReward;
    if (CharacterScript* enemy = CurrentEnemy.Get())
        enemy->CurrentEnemy.Reset();
    CurrentEnemy.Reset();
    if (CameraScript* cam = CameraScript::Instance.Get())
        cam->RemoveTarget(transform());
    std::erase_if(Instances, [this](const Ref<BotScript>& b) { return !b || b.Get() == this; });
    log::Info("Bot down: {} (+{}), {} left at t={:.2f}", gameObject()->name, moneyReward,
              Instances.size(), Time::time);
    if (!Instances.empty()) {
        if (PlayerScript* player = PlayerScript::Instance.Get())
            player->BiteClosestEnemy();
    } else if (EndScreen* end = EndScreen::Instance.Get()) {
        end->Show(true);
    }
    if (!persistence::SLS::Data().IsGameTutorDone.Value())
        if (LevelTutorial* tutor = LevelTutorial::Instance.Get())
            if (tutor->CurrentStep() == TutorLevelStep::AttackBot)
                tutor->NextStep(TutorLevelStep::End);
}

}  // namespace sd::combat
