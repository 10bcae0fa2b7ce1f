/*
 * Describes the toolkit's physics components, records and enums to the type registry under fixed
 * text names, with the fields, events and methods that can be reached by name. Everything happens
 * in one function that does its work on the first call only. Shared base types and enums are added
 * ahead of the components that build on them, and methods used as collision handlers go through
 * BindCollisionHandler instead of Method.
 */
#include "toolkit/physics/PhysicsToolkitTypes.h"

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/TypeBuilder.h"
#include "toolkit/physics/CollisionHealthController.h"
#include "toolkit/physics/CollisionMaterialController.h"
#include "toolkit/physics/ObjectColliderPhysics.h"
#include "toolkit/physics/ObjectHealthController.h"
#include "toolkit/physics/ObjectImpulsePhysics.h"
#include "toolkit/physics/ObjectParticlePhysics.h"
#include "toolkit/physics/ObjectRaycastPhysics.h"
#include "toolkit/physics/ObjectSnapPhysics.h"
#include "toolkit/physics/ObjectTeleportableController.h"
#include "toolkit/physics/ObjectTriggerPhysics.h"
#include "toolkit/physics/RigidbodyInterpolationPhysics.h"
#include "toolkit/physics/WorldTimeController.h"

namespace sd::toolkit {

void RegisterPhysicsToolkitTypes() {
    // A second world in one run registers again; the fields must not be listed twice.
    static bool done = false;
    if (done)
        return;
    // Set before the work starts, so a repeated call returns at once and neither the fields nor
    // the particle hook below are added again.
    done = true;
    auto& r = TypeRegistry::Get();
    // A record is plain data: unlike the components below, it is added without a base type.
    r.AddRecord<CollisionData>("CollisionData")
        .Field("Point", &CollisionData::Point)
        .Field("Distance", &CollisionData::Distance)
        .Field("Normal", &CollisionData::Normal)
        .Field("OtherCollider", &CollisionData::OtherCollider);

    // Base of the collider, trigger, raycast and particle components below. The two contact events
    // are listed here once, and those entries list only what they add.
    r.Add<ObjectCollisionPhysics, Behaviour>("ObjectCollisionPhysics")
        .Field("OnCollisionEnterEvent", &ObjectCollisionPhysics::OnCollisionEnterEvent)
        .Field("OnCollisionExitEvent", &ObjectCollisionPhysics::OnCollisionExitEvent);
    r.Add<ObjectColliderPhysics, ObjectCollisionPhysics>("ObjectColliderPhysics");
    // UnusedColliders is left out because it is scratch, filled and emptied within one fixed step.
    r.Add<ObjectTriggerPhysics, ObjectCollisionPhysics>("ObjectTriggerPhysics")
        .Field("RaycastDistance", &ObjectTriggerPhysics::RaycastDistance);

    // The numbers are written out here rather than taken from the enum, so a change to the enum's
    // values must be repeated in this table.
    r.AddEnum<CastMode>("CastMode", {{"Default", 0}, {"TrackDeltaPosition", 1}});
    r.AddEnum<HitDirectionMode>("HitDirectionMode",
                                {{"SameAsTransform", 0}, {"AlongsideNormal", 1}, {"Reflect", 2}});
    r.Add<ObjectRaycastPhysics, ObjectCollisionPhysics>("ObjectRaycastPhysics")
        .Field("Mask", &ObjectRaycastPhysics::Mask)
        .Field("TriggerOption", &ObjectRaycastPhysics::TriggerOption)
        .Field("Thickness", &ObjectRaycastPhysics::Thickness)
        .Field("MaxDistance", &ObjectRaycastPhysics::MaxDistance)
        .Field("Mode", &ObjectRaycastPhysics::Mode)
        .Field("HitShot", &ObjectRaycastPhysics::HitShot)
        .Field("DirectionMode", &ObjectRaycastPhysics::DirectionMode);

    r.Add<ObjectParticlePhysics, ObjectCollisionPhysics>("ObjectParticlePhysics");
    // Sparks of any particle system hit physics colliders from now on.
    InstallParticleCollisions();

    r.Add<ObjectImpulsePhysics, Behaviour>("ObjectImpulsePhysics")
        .Field("Direction", &ObjectImpulsePhysics::Direction)
        .Field("Power", &ObjectImpulsePhysics::Power);

    // The builder is kept in a variable because BindCollisionHandler is a free function that takes
    // it as an argument and cannot be chained like Method.
    auto snap = r.Add<ObjectSnapPhysics, Behaviour>("ObjectSnapPhysics");
    BindCollisionHandler(snap, "Attach", &ObjectSnapPhysics::Attach);
    BindCollisionHandler(snap, "Detach", &ObjectSnapPhysics::Detach);

    r.Add<ObjectTeleportController, Behaviour>("ObjectTeleportController");
    r.AddEnum<TeleportMode>("TeleportMode",
                            {{"InitialPosition", 0}, {"ActiveTeleport", 1}, {"Random", 2}});
    r.Add<ObjectTeleportableController, Behaviour>("ObjectTeleportableController")
        .Field("Mode", &ObjectTeleportableController::Mode)
        .Field("Teleports", &ObjectTeleportableController::Teleports)
        .Field("OnTeleport", &ObjectTeleportableController::OnTeleport)
        .Method("Teleport", &ObjectTeleportableController::Teleport);

    // The strings are the names that scenes use. A C++ member can be renamed without touching
    // them, but changing a string cuts off data that already uses it.
    r.Add<ObjectHealthController, Behaviour>("ObjectHealthController")
        .Field("health", &ObjectHealthController::health)
        .Field("maxHealth", &ObjectHealthController::maxHealth)
        .Field("OnHealthChanged", &ObjectHealthController::OnHealthChanged)
        .Field("OnHealthIncreased", &ObjectHealthController::OnHealthIncreased)
        .Field("OnHealthDecreased", &ObjectHealthController::OnHealthDecreased)
        .Field("OnDeath", &ObjectHealthController::OnDeath)
        .Field("OnResurrect", &ObjectHealthController::OnResurrect)
        .Field("OnMaxHealthChanged", &ObjectHealthController::OnMaxHealthChanged)
        .Method("SetFullHealth", &ObjectHealthController::SetFullHealth)
        .Method("SetHealth", &ObjectHealthController::SetHealth)
        .Method("AddHealth", &ObjectHealthController::AddHealth)
        .Method("SetMaxHealth", &ObjectHealthController::SetMaxHealth);

    // Field hands the builder back, so the end of the chain can be stored and passed to the
    // handler bindings that follow.
    auto health = r.Add<CollisionHealthController, Behaviour>("CollisionHealthController")
                      .Field("HealthDelta", &CollisionHealthController::HealthDelta);
    BindCollisionHandler(health, "SetHealth", &CollisionHealthController::SetHealth);
    BindCollisionHandler(health, "AddCollision", &CollisionHealthController::AddCollision);
    BindCollisionHandler(health, "RemoveCollision", &CollisionHealthController::RemoveCollision);

    r.AddRecord<MaterialEvent>("MaterialEvent")
        .Field("name", &MaterialEvent::name)
        .Field("OnCollide", &MaterialEvent::OnCollide);
    auto material =
        r.Add<CollisionMaterialController, Behaviour>("CollisionMaterialController")
            .Field("material", &CollisionMaterialController::material)
            .Field("InvokeEveryCollision", &CollisionMaterialController::InvokeEveryCollision)
            .Field("MaterialEvents", &CollisionMaterialController::MaterialEvents);
    BindCollisionHandler(material, "UpdateMaterial", &CollisionMaterialController::UpdateMaterial);

    // The four pose fields are not listed: they are running state, and Start overwrites them
    // through ResetTransform.
    r.Add<RigidbodyInterpolationPhysics, Behaviour>("RigidbodyInterpolationPhysics")
        .Field("InterpolatePosition", &RigidbodyInterpolationPhysics::InterpolatePosition)
        .Field("InterpolateRotation", &RigidbodyInterpolationPhysics::InterpolateRotation)
        .Method("ResetTransform", &RigidbodyInterpolationPhysics::ResetTransform);
    // The address of the static reference is passed, not its value, so no manager has to exist
    // yet. Awake fills the reference in later and OnDestroy empties it. Interpolators is not
    // listed because the interpolators add themselves in Start.
    r.Add<ManagerSimulationPhysics, Behaviour>("ManagerSimulationPhysics")
        .LiveInstance(&ManagerSimulationPhysics::Instance);

    r.Add<WorldTimeController, Behaviour>("WorldTimeController")
        .Field("timeScale", &WorldTimeController::timeScale,
               [](const float& v) {
                   // A value in range gives no text, and anything else gives a description of what
                   // was expected. So 0.5 passes, while 1.5 is answered with the text, as is NaN,
                   // for which both comparisons are false.
                   return v >= 0.0f && v <= 1.0f ? std::string()
                                                 : std::string("a time scale from 0 to 1");
               })
        .Field("initialFixedDeltaTime", &WorldTimeController::initialFixedDeltaTime)
        .Method("SetTimeScale", &WorldTimeController::SetTimeScale);
}

}  // namespace sd::toolkit
