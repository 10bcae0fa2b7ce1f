#pragma once
/// SliceWeapon: a weapon held in a fighter's hand. A cut-off part never carries one (the copy's
/// is removed), and a hand that is cut away drops its weapon first. The fighters'
/// `SaberswordScript` derives from it. Main thread only.

#include "platform/core/Component.h"

namespace sd::slicing {

class SliceWeapon : public Behaviour {
public:
    /// Lets go of the weapon: it moves under its fighter's holder of loose parts (keeping its
    /// world pose), its body is freed of constraints, it goes to layer "Default", its colliders
    /// turn solid and its routines stop.
    virtual void Drop();
};

}  // namespace sd::slicing
