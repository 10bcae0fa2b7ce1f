#pragma once
/// HubTutorial: what the hub tutorial has to say at each point where it changes how the hub
/// answers a press. The tutorial publishes itself in `Instance`; while it is alive and the
/// hub tutorial is not done, the hub asks it at those points. Without one the hub acts as
/// after the tutorial: every press is taken and nothing is hinted. Main thread only.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace sd::meta {

class Item;

/// The hub's three pages.
enum class HubTab { Bodies = 0, Colors = 1, Weapons = 2 };

class HubTutorial : public Behaviour {
public:
    static inline Ref<HubTutorial> Instance;
    /// The tutorial that has a say now: the live one while the hub tutorial is not done.
    static HubTutorial* Active();

    /// A buy press on a weapon tile; false ignores it.
    virtual bool BuyPressed(Item& tile) = 0;
    /// A colour or body tile was picked up for dragging.
    virtual void DragStarted(Item& tile) = 0;
    /// A colour or body tile was tapped (before it is equipped).
    virtual void Tapped(Item& tile) = 0;
    /// A tile landed in its slot; `last` when no other tile is still flying.
    virtual void Landed(Item& tile, bool last) = 0;
    /// A tab button press; false ignores it.
    virtual bool TabPressed(HubTab tab) = 0;
    /// The play button; false ignores it.
    virtual bool PlayPressed() = 0;
};

}  // namespace sd::meta
