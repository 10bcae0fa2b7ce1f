#include "combat/DuelTestScript.h"

#include "combat/PlayerScript.h"
#include "combat/SaberswordScript.h"

namespace sd::combat {

void DuelTestScript::Start() {
    StartRoutine(C_Play());
}

Routine DuelTestScript::C_Play() {
    // The level has rebuilt its player by now, from an empty save record: no colour, no saber.
    co_await Seconds{0.1};
    if (PlayerScript* p = PlayerScript::Instance.Get(); p && !p->Lightsaber) {
        p->SetItems(colorID);
        p->UpdateSabersword(weaponID);
    }
    // Outside the tutorial a level's player picks its opponent itself; a fresh save record
    // says the tutorial is still to come, so the test scene does it.
    co_await Seconds{1.1};
    if (PlayerScript* p = PlayerScript::Instance.Get(); p && !p->CurrentEnemy)
        p->BiteClosestEnemy();
}

}  // namespace sd::combat
