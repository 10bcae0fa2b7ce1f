#pragma once
/// Draggable: an element the finger can pick up and drop. While dragged it follows the finger
/// and lets pointer hits through, so the object under the finger is the drop target; on
/// release it reports that target and stays where it was dropped. Main thread only.

#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/ui/PointerEvents.h"

namespace sd {

class Draggable : public Behaviour,
                  public IPointerDownHandler,
                  public IDragHandler,
                  public IPointerUpHandler {
public:
    /// The object under the finger at the last drop (null: dropped on nothing).
    Ref<GameObject> dropTarget;
    /// Fired after each drop.
    Event<> onDrop;

    void OnPointerDown(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;
};

}  // namespace sd
