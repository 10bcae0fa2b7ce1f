#include "combat/BotScript.h"

#include <algorithm>

#include "flow/GameScript.h"
#include "platform/core/GameObject.h"

namespace sd::combat {

void BotScript::Awake() {
    if (!randBotPrefab) {
        Instances.emplace_back(this);
        if (flow::GameScript* level = flow::GameScript::Instance.Get())
            ++level->LevelBotsCount;
    }
    CharacterScript::Awake();
}

void BotScript::OnDestroy() {
    CharacterScript::OnDestroy();
    std::erase_if(Instances, [this](const Ref<BotScript>& b) { return !b || b.Get() == this; });
}

void BotScript::Move(Vec3 direction) {
    CharacterScript::Move(direction);
}

void BotScript::Bited() {
    if (randBotPrefab)
        return;
    gameObject()->SetActive(true);
}

}  // namespace sd::combat
