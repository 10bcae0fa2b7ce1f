/*
 * Derives an element's rectangle and pivot place from its anchors and its parent's rectangle, and
 * keeps the Transform in step with them. No derived rectangle is cached: rect() asks parentRect(),
 * which asks the parent's rect(), and so on up the hierarchy. Apply() writes the pivot place into
 * the Transform and remembers both sides, so that the next call can tell which one changed. The
 * corner and hit-test functions apply their own element first but not its ancestors, so their
 * results rely on the parents having been applied already.
 */
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Assert.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/ui/Canvas.h"

namespace sd {

namespace {
bool Near(Vec2 a, Vec2 b) {
    return std::abs(a.x - b.x) < 1e-3f && std::abs(a.y - b.y) < 1e-3f;
}

// The root canvas of an element's own object (a canvas nested in another is a plain element).
const Canvas* OwnRootCanvas(const Component* c) {
    auto* canvas = c->GetComponent<Canvas>();
    return canvas && canvas->isRootCanvas() ? canvas : nullptr;
}
}  // namespace

RectTransform* RectTransform::parentRectTransform() const {
    Transform* p = transform() ? transform()->parent() : nullptr;
    return p ? p->gameObject()->GetComponent<RectTransform>() : nullptr;
}

UiRect RectTransform::parentRect() const {
    if (RectTransform* p = parentRectTransform())
        return p->rect();
    Transform* p = transform() ? transform()->parent() : nullptr;
    if (p)
        if (auto* canvas = p->gameObject()->GetComponent<Canvas>())
            return canvas->rect();
    return {};
}

UiRect RectTransform::rect() const {
    if (const Canvas* canvas = OwnRootCanvas(this))
        return canvas->rect();
    UiRect pr = parentRect();
    // A parent 400 wide with anchors 0 and 1 and a sizeDelta of -20 gives a width of 380; with
    // pivot 0.5 the rectangle then starts at x = -190.
    Vec2 size = pr.size() * (anchorMax - anchorMin) + sizeDelta;
    return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

Vec2 RectTransform::PivotInParent() const {
    UiRect pr = parentRect();
    Vec2 lo = pr.min() + pr.size() * anchorMin;
    Vec2 hi = pr.min() + pr.size() * anchorMax;
    // The pivot also picks the reference point between the anchors: in a parent spanning -200 to
    // 200, anchors 0 and 1 with pivot 0.25 give -100 before anchoredPosition is added.
    return lo + (hi - lo) * pivot + anchoredPosition;
}

void RectTransform::Apply() {
    Transform* t = transform();
    if (!t || OwnRootCanvas(this))
        return;
    Vec3 local = t->localPosition();
    // Say 50 was written for an anchored position of 10 and code then moves the Transform to 70:
    // the pivot place is still 50, so the anchored position becomes 30. If only the parent was
    // resized, the Transform still matches writtenLocal_, so the fields win.
    if (applied_ && Near(anchoredPosition, writtenAnchored_) && !Near(Vec2(local), writtenLocal_)) {
        // Code moved the Transform (or reparented it keeping the world place): keep that place.
        anchoredPosition += Vec2(local) - PivotInParent();
    }
    Vec2 p = PivotInParent();
    if (!Near(Vec2(local), p))
        t->SetLocalPosition({p.x, p.y, local.z});
    writtenLocal_ = p;
    writtenAnchored_ = anchoredPosition;
    applied_ = true;
}

std::array<Vec3, 4> RectTransform::GetWorldCorners() {
    Apply();
    UiRect r = rect();
    const Mat4& m = transform()->localToWorldMatrix();
    auto at = [&](float x, float y) { return Vec3(m * Vec4(x, y, 0.0f, 1.0f)); };
    return {at(r.x, r.y), at(r.x, r.y + r.height), at(r.x + r.width, r.y + r.height),
            at(r.x + r.width, r.y)};
}

UiRect RectTransform::ScreenRect() {
    auto c = GetWorldCorners();
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (const auto& p : c) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

void RectTransform::SetAsLastSibling() {
    SD_ASSERT_MAIN_THREAD();
    transform()->SetAsLastSibling();
}
void RectTransform::SetAsFirstSibling() {
    SD_ASSERT_MAIN_THREAD();
    transform()->SetAsFirstSibling();
}
void RectTransform::SetSiblingIndex(int index) {
    SD_ASSERT_MAIN_THREAD();
    transform()->SetSiblingIndex(index);
}

bool ScreenPointToLocalPointInRectangle(RectTransform& rect, Vec2 screenPoint, const Component*,
                                        Vec2& localPoint) {
    SD_ASSERT_MAIN_THREAD();
    rect.Apply();
    // Canvas world space is screen pixels, so the screen point is a world point on z = the
    // element's plane; intersect the view ray (along z) with the element's plane.
    const Mat4& m = rect.transform()->localToWorldMatrix();
    Vec3 origin(m[3]);
    Vec3 normal = glm::normalize(Vec3(m[2]));
    if (std::abs(normal.z) < 1e-6f)
        return false;
    // Solves the plane equation for z at the given x and y; an unrotated element at z = 5 has
    // normal (0, 0, 1) and gives 5. The division is why edge-on planes are turned away above.
    float t = glm::dot(origin - Vec3(screenPoint, 0.0f), normal) / normal.z;
    Vec3 world(screenPoint.x, screenPoint.y, t);
    localPoint = Vec2(rect.transform()->InverseTransformPoint(world));
    return true;
}

Vec2 WorldToScreenPoint(const Component*, const Vec3& worldPoint) {
    SD_ASSERT_MAIN_THREAD();
    return {worldPoint.x, worldPoint.y};
}

bool RectangleContainsScreenPoint(RectTransform& rect, Vec2 screenPoint, const Component* camera) {
    SD_ASSERT_MAIN_THREAD();
    Vec2 local;
    if (!ScreenPointToLocalPointInRectangle(rect, screenPoint, camera, local))
        return false;
    UiRect r = rect.rect();
    return r.width > 0 && r.height > 0 && r.Contains(local);
}

}  // namespace sd
