/*
 * Keeps one PointerEventData per pressed pointer id, from its Began sample until it ends, and
 * drives the handlers from it. Process routes samples to Press, Move and Release, each of which
 * raycasts first and then calls handlers. Press settles which objects own the press and the drag;
 * Move and Release work from those stored owners, so events keep going to them after the pointer
 * has left them. Raycasting walks the canvas draw order backwards, so the hits depend on the
 * current layout and raycast flags.
 */
#include "platform/ui/EventSystem.h"

#include "platform/core/Assert.h"
#include "platform/core/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace sd {

namespace {
EventSystem* gCurrent = nullptr;

// Calls the handler that FindHandler finds for the target and returns the object owning it, or
// null when there is none; the owner need not be the target itself.
template <typename I, typename F>
GameObject* Send(GameObject* target, F&& call) {
    GameObject* owner = nullptr;
    if (I* h = FindHandler<I>(target, &owner))
        call(*h);
    return owner;
}
}  // namespace

EventSystem::EventSystem() {
    SD_ASSERT_MAIN_THREAD();
    gCurrent = this;
}
EventSystem::~EventSystem() {
    // Another instance may have become current since, and destroying this one must not unset it.
    if (gCurrent == this)
        gCurrent = nullptr;
}
EventSystem* EventSystem::current() {
    SD_ASSERT_MAIN_THREAD();
    return gCurrent;
}

std::vector<GameObject*> EventSystem::RaycastAll(Vec2 p) const {
    SD_ASSERT_MAIN_THREAD();
    std::vector<CanvasItem> items = Canvas::DrawOrder();
    std::vector<GameObject*> hits;
    // Last drawn is on top.
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        Graphic* g = it->graphic;
        if (!g->raycastTarget)
            continue;
        // The clip rectangle is in pixels like the point, so parts hidden by a mask take no hits.
        if (it->clip && !it->clip->Contains(p))
            continue;
        RectTransform* rt = g->rectTransform();
        if (!rt || !RectangleContainsScreenPoint(*rt, p, it->canvas->eventCamera()))
            continue;
        hits.push_back(g->gameObject());
    }
    return hits;
}

GameObject* EventSystem::Raycast(Vec2 p) const {
    SD_ASSERT_MAIN_THREAD();
    auto hits = RaycastAll(p);
    return hits.empty() ? nullptr : hits.front();
}

// Answers from the object hit at the press, not from the present position, so sliding off the
// element does not change the result.
bool EventSystem::IsPointerOverUI(int id) const {
    SD_ASSERT_MAIN_THREAD();
    auto it = pointers_.find(id);
    return it != pointers_.end() && it->second.pressRaycast.Get() != nullptr;
}

const PointerEventData* EventSystem::Pointer(int id) const {
    SD_ASSERT_MAIN_THREAD();
    auto it = pointers_.find(id);
    return it == pointers_.end() ? nullptr : &it->second;
}

void EventSystem::Process(std::span<const PointerSample> samples) {
    SD_ASSERT_MAIN_THREAD();
    for (const PointerSample& s : samples) {
        if (s.phase == PointerPhase::Began) {
            // A finger that went down again without an end (a lost event) ends first.
            if (auto it = pointers_.find(s.id); it != pointers_.end()) {
                Release(it->second);
                pointers_.erase(it);
            }
            PointerEventData& d = pointers_[s.id];
            d = PointerEventData{};
            d.pointerId = s.id;
            d.position = d.pressPosition = s.position;
            Press(d);
            continue;
        }
        auto it = pointers_.find(s.id);
        // Samples of a pointer whose press was not recorded are dropped.
        if (it == pointers_.end())
            continue;
        PointerEventData& d = it->second;
        d.delta = s.position - d.position;
        d.position = s.position;
        if (s.phase == PointerPhase::Moved && (d.delta.x != 0.0f || d.delta.y != 0.0f))
            Move(d);
        if (s.phase == PointerPhase::Ended || s.phase == PointerPhase::Canceled) {
            // The last sample may carry movement of its own, so drag handlers see the final
            // position before the pointer goes up.
            if (d.delta.x != 0.0f || d.delta.y != 0.0f)
                Move(d);
            // That movement has been delivered; the release handlers must not count it again.
            d.delta = Vec2(0.0f);
            Release(d);
            pointers_.erase(it);
        }
    }
}

void EventSystem::Press(PointerEventData& d) {
    GameObject* hit = Raycast(d.position);
    d.objectUnderPointer = hit;
    // Recorded before any handler runs, because a handler such as Draggable's turns off its own
    // raycast target.
    d.pressRaycast = hit;
    d.pressTime = Time::realtimeSinceStartup;
    d.eligibleForClick = true;
    d.dragging = false;
    GameObject* press =
        Send<IPointerDownHandler>(hit, [&](IPointerDownHandler& h) { h.OnPointerDown(d); });
    // Without a down handler the click handler takes the press.
    if (!press)
        FindHandler<IPointerClickHandler>(hit, &press);
    // Set only after OnPointerDown has returned, so that handler does not yet see itself as the
    // press owner.
    d.pointerPress = press;
    GameObject* drag = nullptr;
    // Searched from the hit object, not from the press owner, so press and drag can belong to
    // different objects.
    FindHandler<IDragHandler>(hit, &drag);
    d.pointerDrag = drag;
}

void EventSystem::Move(PointerEventData& d) {
    d.objectUnderPointer = Raycast(d.position);
    GameObject* drag = d.pointerDrag.Get();
    if (!drag)
        return;
    if (!d.dragging) {
        Vec2 moved = d.position - d.pressPosition;
        // Compares squares to avoid a root. With a threshold of 10, a move of (6, 8) gives 100 and
        // starts the drag, while (6, 7) gives 85 and does not.
        if (glm::dot(moved, moved) < dragThreshold * dragThreshold)
            return;
        d.dragging = true;
        Send<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(d); });
        // An ancestor took the drag (a scroll view around a button): the press ends now.
        if (GameObject* press = d.pointerPress.Get(); press && press != drag) {
            Send<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
            d.eligibleForClick = false;
            d.pointerPress.Reset();
        }
    }
    // Read again because the handlers above may have changed it; the move that begins a drag also
    // sends the first OnDrag.
    if (GameObject* target = d.pointerDrag.Get())
        Send<IDragHandler>(target, [&](IDragHandler& h) { h.OnDrag(d); });
}

void EventSystem::Release(PointerEventData& d) {
    GameObject* under = Raycast(d.position);
    d.objectUnderPointer = under;
    if (GameObject* press = d.pointerPress.Get()) {
        Send<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
        GameObject* clickOwner = nullptr;
        // A click needs the release to resolve to the same owner as the press, so two different
        // children of one button can still make a click.
        FindHandler<IPointerClickHandler>(under, &clickOwner);
        if (d.eligibleForClick && clickOwner == press)
            Send<IPointerClickHandler>(press,
                                       [&](IPointerClickHandler& h) { h.OnPointerClick(d); });
    }
    // End drag comes last, after pointer up and click, and only if the threshold was passed.
    if (d.dragging)
        if (GameObject* drag = d.pointerDrag.Get())
            Send<IEndDragHandler>(drag, [&](IEndDragHandler& h) { h.OnEndDrag(d); });
    d.dragging = false;
    d.eligibleForClick = false;
    d.pointerPress.Reset();
    d.pointerDrag.Reset();
}

}  // namespace sd
