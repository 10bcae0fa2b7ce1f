#pragma once
/// ObjectColliderPhysics: announces the solid collisions of its object (and of the colliders
/// of its body) as contacts. Main thread only.

#include "toolkit/physics/ObjectCollisionPhysics.h"

namespace sd::toolkit {

class ObjectColliderPhysics : public ObjectCollisionPhysics {
public:
    void OnCollisionEnter(const Collision& collision) override;
    void OnCollisionStay(const Collision& collision) override;
    void OnCollisionExit(const Collision& collision) override;

private:
    void Fill(CollisionData& data, const Collision& collision) const;
};

}  // namespace sd::toolkit
