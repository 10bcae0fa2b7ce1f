/*
 * Changes health through one path that clamps, sends the events and only then stores, so listeners
 * still read the old value. A set made from inside those events is parked in a single slot and
 * applied by the outer call's loop, which keeps changes from nesting. A new maximum ends in the
 * same path, so lowering it pulls the health down too.
 */
#include "toolkit/physics/ObjectHealthController.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

namespace sd::toolkit {

namespace {
// A listener that always answers a change with another would never let the call end.
constexpr int kMaxChainedChanges = 64;
}  // namespace

void ObjectHealthController::SetHealth(float value) {
    if (!std::isfinite(value))
        return;
    if (notifying_) {
        // Inside our own events: the outer change is stored first, then this one runs.
        pending_ = value;
        // There is one slot: when several listeners set the health during one change, the last
        // value wins.
        hasPending_ = true;
        return;
    }
    Apply(value);
    for (int n = 0; hasPending_; ++n) {
        hasPending_ = false;
        // Reached after 64 chained changes on top of the first. The flag is already cleared, so
        // the dropped value does not leak into the next call.
        if (n == kMaxChainedChanges) {
            log::Warning(
                "ObjectHealthController at {}: health listeners keep changing it; "
                "the last change is dropped",
                gameObject() ? gameObject()->Path() : std::string("?"));
            break;
        }
        Apply(pending_);
    }
}

void ObjectHealthController::Apply(float value) {
    const float next = std::clamp(value, 0.0f, std::max(maxHealth, 0.0f));
    const float old = health;
    // Compared after clamping, so damage at 0 or healing at the maximum sends no events.
    if (next == old)
        return;
    notifying_ = true;
    OnHealthChanged.Invoke(old, next);
    if (next > old) {
        if (old == 0.0f)
            OnResurrect.Invoke();
        OnHealthIncreased.Invoke();
    } else {
        if (next == 0.0f)
            OnDeath.Invoke();
        OnHealthDecreased.Invoke();
    }
    notifying_ = false;
    health = next;
}

void ObjectHealthController::SetMaxHealth(float value) {
    if (!std::isfinite(value))
        return;
    const float next = std::max(value, 0.0f);
    const float old = maxHealth;
    if (next == old)
        return;
    OnMaxHealthChanged.Invoke(old, next);
    maxHealth = next;
    SetHealth(std::clamp(health, 0.0f, next));
}

}  // namespace sd::toolkit
