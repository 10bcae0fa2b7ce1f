#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "platform/core/Assert.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Screen.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RectTransform.h"

namespace sd {

namespace {
std::vector<Ref<Canvas>>& Enabled() {
    static std::vector<Ref<Canvas>> list;
    return list;
}
std::uint64_t nextSerial = 0;

void LayoutTree(GameObject* go) {
    if (!go->activeSelf())
        return;
    if (auto* rt = go->GetComponent<RectTransform>())
        rt->Apply();
    // The grid places its children before they lay themselves out.
    if (auto* grid = go->GetComponent<GridLayoutGroup>(); grid && grid->isActiveAndEnabled())
        grid->Arrange();
    for (const auto& child : go->transform()->ChildObjects()) LayoutTree(child.get());
}

void CollectTree(GameObject* go, const Canvas* canvas, std::optional<UiRect> clip,
                 std::vector<CanvasItem>& out) {
    if (!go->activeInHierarchy())
        return;
    for (const auto& c : go->Components()) {
        if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->isActiveAndEnabled())
            out.push_back({g, canvas, clip});
    }
    // A mask clips its children, not its own picture (the viewport's frame stays whole).
    if (auto* mask = go->GetComponent<RectMask>(); mask && mask->isActiveAndEnabled()) {
        if (auto* rt = go->GetComponent<RectTransform>()) {
            UiRect r = rt->ScreenRect();
            clip = clip ? UiRect::Intersect(*clip, r) : r;
        }
    }
    for (const auto& child : go->transform()->ChildObjects())
        CollectTree(child.get(), canvas, clip, out);
}
}  // namespace

float Canvas::ScaleFor(Vec2 screen, Vec2 reference, float match) {
    if (reference.x <= 0 || reference.y <= 0 || screen.x <= 0 || screen.y <= 0)
        return 1.0f;
    // Blending in log space: a screen twice as wide and half as tall, matched halfway, keeps 1.
    float lw = std::log2(screen.x / reference.x), lh = std::log2(screen.y / reference.y);
    float m = std::clamp(match, 0.0f, 1.0f);
    return std::exp2(lw + (lh - lw) * m);
}

float Canvas::scaleFactor() const {
    SD_ASSERT_MAIN_THREAD();
    if (scaleMode == CanvasScaleMode::ConstantPixelSize)
        return constantScaleFactor > 0 ? constantScaleFactor : 1.0f;
    return ScaleFor(renderingDisplaySize(), referenceResolution, matchWidthOrHeight);
}

Vec2 Canvas::renderingDisplaySize() const {
    SD_ASSERT_MAIN_THREAD();
    return {static_cast<float>(Screen::width), static_cast<float>(Screen::height)};
}

UiRect Canvas::rect() const {
    // Both scale modes yield a positive factor, so the division is defined. A 540 x 1200 screen at
    // scale 0.5 gives 1080 x 2400 units, with the corner at (-540, -1200).
    Vec2 size = renderingDisplaySize() / scaleFactor();
    return {-size.x * 0.5f, -size.y * 0.5f, size.x, size.y};
}

bool Canvas::isRootCanvas() const {
    SD_ASSERT_MAIN_THREAD();
    for (Transform* t = transform()->parent(); t; t = t->parent())
        if (auto* c = t->gameObject()->GetComponent<Canvas>(); c && c->isActiveAndEnabled())
            return false;
    return true;
}

const Component* Canvas::eventCamera() const {
    SD_ASSERT_MAIN_THREAD();
    return renderMode == CanvasRenderMode::ScreenSpaceCamera ? worldCamera.Get() : nullptr;
}

void Canvas::OnEnable() {
    enableSerial_ = ++nextSerial;
    enabledIndex_ = Enabled().size();
    Enabled().push_back(Ref<Canvas>(this));
    ApplyTransform();
}

void Canvas::OnDisable() {
    // Order in the list does not matter (RootCanvases sorts): the last entry fills the gap, so
    // switching off many canvases at once stays linear.
    auto& list = Enabled();
    if (enabledIndex_ >= list.size() || list[enabledIndex_].Get() != this)
        return;
    list[enabledIndex_] = std::move(list.back());
    list.pop_back();
    if (enabledIndex_ < list.size())
        if (Canvas* moved = list[enabledIndex_].Get())
            moved->enabledIndex_ = enabledIndex_;
    enabledIndex_ = static_cast<std::size_t>(-1);
}

void Canvas::ApplyTransform() {
    if (!isRootCanvas())
        return;
    float s = scaleFactor();
    Vec2 screen = renderingDisplaySize();
    transform()->SetPosition({screen.x * 0.5f, screen.y * 0.5f, 0.0f});
    transform()->SetRotation(math::Identity);
    transform()->SetLocalScale({s, s, 1.0f});
}

std::vector<Canvas*> Canvas::RootCanvases() {
    SD_ASSERT_MAIN_THREAD();
    std::vector<Canvas*> out;
    for (const auto& ref : Enabled())
        if (Canvas* c = ref.Get(); c && c->isActiveAndEnabled() && c->isRootCanvas())
            out.push_back(c);
    std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
        return a->sortOrder != b->sortOrder ? a->sortOrder < b->sortOrder
                                            : a->enableSerial_ < b->enableSerial_;
    });
    // Two canvases on one object root the same tree: the first in draw order stands for it,
    // or the tree would be laid out and drawn once per canvas. Objects with one canvas, the
    // usual case, are told apart without a set.
    static std::vector<const GameObject*> objects;
    objects.clear();
    for (const Canvas* c : out) objects.push_back(c->gameObject());
    std::sort(objects.begin(), objects.end());
    if (std::adjacent_find(objects.begin(), objects.end()) != objects.end()) {
        std::unordered_set<const GameObject*> seen;
        std::erase_if(out,
                      [&seen](const Canvas* c) { return !seen.insert(c->gameObject()).second; });
    }
    return out;
}

void Canvas::ForceUpdateCanvases() {
    SD_ASSERT_MAIN_THREAD();
    for (Canvas* c : RootCanvases()) {
        c->ApplyTransform();
        LayoutTree(c->gameObject());
    }
}

std::vector<CanvasItem> Canvas::DrawOrder() {
    SD_ASSERT_MAIN_THREAD();
    std::vector<CanvasItem> out;
    for (Canvas* c : RootCanvases()) CollectTree(c->gameObject(), c, std::nullopt, out);
    return out;
}

}  // namespace sd
