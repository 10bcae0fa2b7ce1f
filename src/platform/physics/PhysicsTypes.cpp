// RegisterPhysicsTypes: every physics component and asset as scenes and templates name them.
#include "platform/core/Assert.h"
#include "platform/core/ContentLoader.h"
#include "platform/core/TypeBuilder.h"
#include "platform/physics/Collider.h"
#include "platform/physics/ConstantForce.h"
#include "platform/physics/Joint.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsMaterial.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace sd {

// Fills the shared TypeRegistry with the physics enums, the material asset, the body and force
// components, the colliders and the joints, then hands ContentLoader a way to turn layer names
// into numbers. Each entry ties a text name to a C++ type or member pointer, so the strings are a
// contract with content: changing one breaks the data that uses it, even if the C++ still
// compiles. Base types go in before the types that name them as a base. A static flag lets the
// body run once per process.
void RegisterPhysicsTypes() {
    SD_ASSERT_MAIN_THREAD();
    static bool done = false;
    // The flag is a plain bool with no lock, which is enough because registration belongs to the
    // main thread. It is set before the work starts, so a nested call also returns at once.
    if (done)
        return;
    done = true;
    TypeRegistry& r = TypeRegistry::Get();
    // Each axis has its own bit, so values add up: FreezePositionX with FreezeRotationY is 2 + 32
    // = 34. The group names are sums of those bits: 2 + 4 + 8 = 14, 16 + 32 + 64 = 112, and 14 +
    // 112 = 126. A new axis bit must also go into its groups.
    r.AddFlags<RigidbodyConstraints>("RigidbodyConstraints", {{"None", 0},
                                                              {"FreezePositionX", 2},
                                                              {"FreezePositionY", 4},
                                                              {"FreezePositionZ", 8},
                                                              {"FreezeRotationX", 16},
                                                              {"FreezeRotationY", 32},
                                                              {"FreezeRotationZ", 64},
                                                              {"FreezePosition", 14},
                                                              {"FreezeRotation", 112},
                                                              {"FreezeAll", 126}});
    r.AddEnum<CollisionDetectionMode>(
        "CollisionDetectionMode", {{"Discrete", 0}, {"Continuous", 1}, {"ContinuousDynamic", 2}});
    // These numbers repeat the enumerators in Physics.h and must change together with them.
    r.AddEnum<QueryTriggerInteraction>("QueryTriggerInteraction",
                                       {{"UseGlobal", 0}, {"Ignore", 1}, {"Collide", 2}});

    // The field type of name is spelled out because the member is inherited, so its pointer
    // belongs to a base class and not to PhysicsMaterial.
    r.Add<PhysicsMaterial>("PhysicsMaterial")
        .Field<std::string>("name", &PhysicsMaterial::name)
        .Field("dynamicFriction", &PhysicsMaterial::dynamicFriction)
        .Field("staticFriction", &PhysicsMaterial::staticFriction)
        .Field("bounciness", &PhysicsMaterial::bounciness);

    // Velocity is a property, not a field: reads and writes go through velocity() and
    // SetVelocity().
    r.Add<Rigidbody, Component>("Rigidbody")
        .Field("mass", &Rigidbody::mass)
        .Field("drag", &Rigidbody::drag)
        .Field("angularDrag", &Rigidbody::angularDrag)
        .Field("useGravity", &Rigidbody::useGravity)
        .Field("isKinematic", &Rigidbody::isKinematic)
        .Field("constraints", &Rigidbody::constraints)
        .Field("collisionDetectionMode", &Rigidbody::collisionDetectionMode)
        .Property<Vec3>(
            "velocity", [](const Rigidbody& b) { return b.velocity(); },
            [](Rigidbody& b, const Vec3& v) { b.SetVelocity(v); })
        .Method("WakeUp", &Rigidbody::WakeUp)
        .Method("Sleep", &Rigidbody::Sleep);

    r.Add<ConstantForce, Behaviour>("ConstantForce").Field("force", &ConstantForce::force);

    // The shapes below name Collider as their base and list only what they add to it.
    r.Add<Collider, Behaviour>("Collider")
        .Field("isTrigger", &Collider::isTrigger)
        .Field("centre", &Collider::centre)
        .Field("sharedMaterial", &Collider::sharedMaterial);
    r.Add<BoxCollider, Collider>("BoxCollider").Field("size", &BoxCollider::size);
    r.Add<SphereCollider, Collider>("SphereCollider").Field("radius", &SphereCollider::radius);
    r.Add<CapsuleCollider, Collider>("CapsuleCollider")
        .Field("radius", &CapsuleCollider::radius)
        .Field("height", &CapsuleCollider::height)
        .Field("direction", &CapsuleCollider::direction);
    r.Add<MeshCollider, Collider>("MeshCollider")
        .Field("convex", &MeshCollider::convex)
        .Field("vertices", &MeshCollider::vertices)
        .Field("triangles", &MeshCollider::triangles);

    r.Add<Joint, Component>("Joint")
        .Field("connectedBody", &Joint::connectedBody)
        .Field("anchor", &Joint::anchor)
        .Field("axis", &Joint::axis)
        .Field("breakForce", &Joint::breakForce)
        .Field("breakTorque", &Joint::breakTorque)
        .Field("enableCollision", &Joint::enableCollision);
    r.Add<CharacterJoint, Joint>("CharacterJoint")
        .Field("swingAxis", &CharacterJoint::swingAxis)
        .Field("lowTwistLimit", &CharacterJoint::lowTwistLimit)
        .Field("highTwistLimit", &CharacterJoint::highTwistLimit)
        .Field("swing1Limit", &CharacterJoint::swing1Limit)
        .Field("swing2Limit", &CharacterJoint::swing2Limit);
    // Adds no fields of its own beyond those of Joint.
    r.Add<FixedJoint, Joint>("FixedJoint");
    r.Add<HingeJoint, Joint>("HingeJoint")
        .Field("useLimits", &HingeJoint::useLimits)
        .Field("minLimit", &HingeJoint::minLimit)
        .Field("maxLimit", &HingeJoint::maxLimit);

    // The name is looked up when the resolver is called, not now, so layers loaded after
    // registration still count. An unknown name gives -1, which the caller has to handle.
    ContentLoader::SetLayerResolver(
        [](const std::string& name) { return LayerMask::NameToLayer(name); });
}

}  // namespace sd
