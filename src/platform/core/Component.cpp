/*
 * Connects components to the current World: routine calls and enabled changes are passed on to it,
 * and without a world nothing is passed on. StartRoutine asks for more, as it also needs an
 * attached object that is active in the hierarchy.
 */
#include "platform/core/Component.h"

#include "platform/core/Assert.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace sd {

Component::~Component() {
    // The world stops a component's routines before deleting it; one deleted some other
    // way (a dormant copy dropped by its maker) must not leave them pointing here.
    if (routines_)
        if (World* w = World::Current())
            w->StopAllRoutines(this);
}

Transform* Component::transform() const {
    return gameObject_ ? gameObject_->transform() : nullptr;
}

bool Component::isActiveAndEnabled() const {
    // A component not attached to an object counts as inactive.
    return gameObject_ && gameObject_->activeInHierarchy() && IsEnabledSelf();
}

RoutineHandle Component::StartRoutine(Routine routine) {
    SD_ASSERT_MAIN_THREAD();
    World* w = World::Current();
    if (!w || !gameObject_ || !gameObject_->activeInHierarchy()) {
        log::Warning("Routine not started: '{}' is inactive",
                     gameObject_ ? gameObject_->Path() : name);
        return {};
    }
    return w->StartRoutine(this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) {
    SD_ASSERT_MAIN_THREAD();
    if (World* w = World::Current())
        w->StopRoutine(this, handle);
}

void Component::StopAllRoutines() {
    SD_ASSERT_MAIN_THREAD();
    if (World* w = World::Current())
        w->StopAllRoutines(this);
}

void Component::EnabledChanged() {
    if (World* w = World::Current())
        w->ComponentEnabledChanged(this);
}

void Behaviour::SetEnabled(bool enabled) {
    SD_ASSERT_MAIN_THREAD();
    // Setting the same value again tells the world nothing.
    if (enabled_ == enabled)
        return;
    // The flag changes before the world is told, so isActiveAndEnabled already answers with the
    // new value during that call.
    enabled_ = enabled;
    EnabledChanged();
}

}  // namespace sd
