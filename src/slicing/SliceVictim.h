#pragma once
/// SliceVictim: what the slicer needs of the fighter it cuts: whether it is alive, how it dies,
/// and its spring-bone component (cut-off roots leave the secondary motion). The fighters'
/// `CharacterScript` derives from it. Main thread only.

#include "platform/anim/SpringBone.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace sd::slicing {

class SliceVictim : public Behaviour {
public:
    /// The fighter's secondary motion; may be empty.
    Ref<SpringBone> springBone;

    /// True while the fighter can still be cut by a saber.
    virtual bool IsAlive() const { return alive_; }
    /// The fighter dies (after a leg cut, or with nothing left to stand on).
    virtual void Die() { alive_ = false; }

private:
    bool alive_ = true;
};

}  // namespace sd::slicing
