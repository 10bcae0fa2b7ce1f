/*
 * Carries an element under the pointer by switching off its own raycast target on press and
 * restoring it on release.
 */
#include "platform/ui/Draggable.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/ui/Graphic.h"

namespace sd {

void Draggable::OnPointerDown(PointerEventData& data) {
    if (auto* g = GetComponent<Graphic>())
        g->raycastTarget = false;
    // Drawn over its siblings while carried.
    transform()->SetAsLastSibling();
    // Jumps to the finger at once, since drag events start only past the threshold.
    OnDrag(data);
}

void Draggable::OnDrag(PointerEventData& data) {
    Vec3 p = transform()->position();
    transform()->SetPosition({data.position.x, data.position.y, p.z});
}

void Draggable::OnPointerUp(PointerEventData& data) {
    // EventSystem raycasts before this call, while the flag is still off.
    dropTarget = data.objectUnderPointer;
    if (auto* g = GetComponent<Graphic>())
        g->raycastTarget = true;
    GameObject* target = dropTarget.Get();
    log::Debug("{} dropped on {}", gameObject()->name,
               target ? target->Path() : std::string("nothing"));
    onDrop.Invoke();
}

}  // namespace sd
