#pragma once
/// ObjectHealthController: health between 0 and a maximum, with events for every change, for
/// death (reaching 0) and for coming back (any rise from 0). Listeners read the old value
/// while the events run; a listener that sets the health again is served after the change it
/// heard, with events of its own. Main thread only.

#include "platform/core/Component.h"
#include "platform/core/Event.h"

namespace sd::toolkit {

/// Old and new value.
using HealthEvent = Event<float, float>;

class ObjectHealthController : public Behaviour {
public:
    /// Current health, 0 … `maxHealth`.
    float health = 100.0f;
    /// Highest health, 0 or more.
    float maxHealth = 100.0f;
    HealthEvent OnHealthChanged;
    Event<> OnHealthIncreased;
    Event<> OnHealthDecreased;
    Event<> OnDeath;
    Event<> OnResurrect;
    HealthEvent OnMaxHealthChanged;

    float Health() const { return health; }
    /// Clamps to 0 … `maxHealth`; a change sends its events, then is stored.
    void SetHealth(float value);
    float MaxHealth() const { return maxHealth; }
    /// Clamps to 0 or more; a change sends its event, is stored, and clamps the health.
    void SetMaxHealth(float value);
    /// Health over its maximum; 0 when the maximum is 0.
    float NormalizedHealth() const { return maxHealth > 0.0f ? health / maxHealth : 0.0f; }
    /// Health back to the maximum.
    void SetFullHealth() { SetHealth(maxHealth); }
    /// Adds `delta` (negative for damage) to the health.
    void AddHealth(float delta) { SetHealth(health + delta); }

private:
    void Apply(float value);
    bool notifying_ = false;
    bool hasPending_ = false;
    float pending_ = 0.0f;
};

}  // namespace sd::toolkit
