#pragma once
// A headless world with the UI system, a 1080x1920 screen and helpers that build small UI
// trees in code, for the UI tests.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/CoreTypes.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"
#include "platform/render/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/UiTypes.h"

namespace sd::test {

class UiTest : public ::testing::Test {
protected:
    UiTest() : world(WorldSettings{.fixedFrameTime = 0.02f, .fixedDeltaTime = 0.02f}) {
        RegisterCoreTypes();
        RegisterUiTypes();
        Screen::width = 1080;
        Screen::height = 1920;
        ui.SetPointerSource(nullptr);
        ui.SetDrawSink(nullptr);
        world.AddSystem(&ui);
        scene = world.Scenes().CreateScene("UiTest");
        canvas = GameObject::Create("Canvas")->AddComponent<Canvas>();
    }
    ~UiTest() override { world.RemoveSystem(&ui); }

    /// An element under `parent` (the canvas when null) with a RectTransform.
    RectTransform* Element(const std::string& name, Vec2 anchoredPosition, Vec2 size,
                           Component* parent = nullptr) {
        Transform* p = parent ? parent->transform() : canvas->transform();
        auto* go = GameObject::Create(name, p);
        auto* rt = go->AddComponent<RectTransform>();
        rt->anchoredPosition = anchoredPosition;
        rt->sizeDelta = size;
        return rt;
    }
    /// An element with an Image (a raycast target).
    Image* Picture(const std::string& name, Vec2 anchoredPosition, Vec2 size,
                   Component* parent = nullptr) {
        return Element(name, anchoredPosition, size, parent)->gameObject()->AddComponent<Image>();
    }
    /// A pointer sample for the next frame.
    void Touch(PointerPhase phase, Vec2 at, int id = 0) { ui.Inject({id, at, phase}); }
    /// The canvas centre is the screen centre: (540, 960) at 1080x1920.
    Vec2 ScreenOf(RectTransform* rt) { return rt->ScreenRect().center(); }

    World world;
    UiSystem ui;
    Scene* scene = nullptr;
    Canvas* canvas = nullptr;
};

/// Writes every pointer event it hears, as "name:Event".
class PointerLog : public Behaviour,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerClickHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
public:
    std::vector<std::string> events;
    PointerEventData last;
    void OnPointerDown(PointerEventData& d) override { Note("Down", d); }
    void OnPointerUp(PointerEventData& d) override { Note("Up", d); }
    void OnPointerClick(PointerEventData& d) override { Note("Click", d); }
    void OnBeginDrag(PointerEventData& d) override { Note("BeginDrag", d); }
    void OnDrag(PointerEventData& d) override { Note("Drag", d); }
    void OnEndDrag(PointerEventData& d) override { Note("EndDrag", d); }

private:
    void Note(const char* what, PointerEventData& d) {
        events.push_back(what);
        last = d;
    }
};

}  // namespace sd::test
