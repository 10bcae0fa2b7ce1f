// Pointer events with injected touches: taps, scroll views taking drags from buttons, drops
// onto the object under the finger, and hits that pass through.

#include "UiFixture.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/ScrollRect.h"

namespace sd::test {
namespace {

using Events = std::vector<std::string>;

// Both pictures are centred on the 1080 x 1920 screen, so the touch at (540, 960) lies inside each
// of them. Front is the later sibling and takes it. Back's empty log shows that a handled event is
// not also passed to what lies beneath.
TEST_F(UiTest, TapSendsDownUpAndClickToTheTopTargetOnly) {
    auto* back = Picture("Back", {0, 0}, {400, 400})->gameObject()->AddComponent<PointerLog>();
    auto* front = Picture("Front", {0, 0}, {200, 200})->gameObject()->AddComponent<PointerLog>();
    world.StepFrames(1);
    Touch(PointerPhase::Began, {540, 960});
    world.StepFrames(1);
    Touch(PointerPhase::Ended, {543, 962});  // a wobble under the drag threshold is still a tap
    world.StepFrames(1);
    EXPECT_EQ(front->events, (Events{"Down", "Up", "Click"}));
    EXPECT_TRUE(back->events.empty());
    // The press position stays at the touch-down point while the position follows the release, so
    // a handler can take the distance between them, here (3, 2).
    EXPECT_EQ(front->last.pressPosition, Vec2(540, 960));
    EXPECT_EQ(front->last.position, Vec2(543, 962));
    EXPECT_EQ(front->last.objectUnderPointer.Get(), front->gameObject());
}

// Asks the event system directly, without touches, so only the choice of target is under test.
TEST_F(UiTest, HigherCanvasSortOrderIsHitFirstThenLaterSiblings) {
    auto* low = Picture("Low", {0, 0}, {200, 200});
    auto* overlay = GameObject::Create("Overlay")->AddComponent<Canvas>();
    auto* high = Picture("High", {0, 0}, {200, 200}, overlay);
    world.StepFrames(1);
    EventSystem& es = ui.events();
    EXPECT_EQ(es.Raycast({540, 960}), high->gameObject());
    // No frame is stepped after this change, nor after the sibling move below, so the raycast has
    // to read the current order rather than one kept from the last frame.
    overlay->sortOrder = -1;
    EXPECT_EQ(es.Raycast({540, 960}), low->gameObject());
    auto* late = Picture("Late", {0, 0}, {200, 200});
    world.StepFrames(1);
    EXPECT_EQ(es.Raycast({540, 960}), late->gameObject());
    late->rectTransform()->SetAsFirstSibling();
    EXPECT_EQ(es.Raycast({540, 960}), low->gameObject());
    // The pictures reach from 440 to 640 across, so this corner point lies outside all of them.
    // The answer is null, not a canvas object.
    EXPECT_EQ(es.Raycast({10, 10}), nullptr);
}

// Two taps in one run: the one at (540, 960) goes through Glass to Back, and the one at (840, 960)
// lands on CardFace and is heard by Card.
TEST_F(UiTest, HitsSkipNonTargetsAndBubbleToTheNearestHandler) {
    auto* back = Picture("Back", {0, 0}, {400, 400})->gameObject()->AddComponent<PointerLog>();
    auto* glass = Picture("Glass", {0, 0}, {400, 400});
    // Glass covers Back exactly and has a log of its own, so only this flag keeps it from taking
    // the tap.
    glass->raycastTarget = false;
    glass->gameObject()->AddComponent<PointerLog>();
    // A handler-less picture inside a handler: the parent hears it.
    auto* card = Element("Card", {300, 0}, {200, 200})->gameObject()->AddComponent<PointerLog>();
    Picture("CardFace", {0, 0}, {100, 100}, card);
    world.StepFrames(1);
    // Down and up of both touches are sent before a single step, so a tap that begins and ends
    // within one frame must still give all three events.
    Touch(PointerPhase::Began, {540, 960});
    Touch(PointerPhase::Ended, {540, 960});
    // The centre 540 plus Card's offset of 300 gives 840, which is beyond Glass and Back, whose
    // right edges are at 740.
    Touch(PointerPhase::Began, {840, 960}, 1);
    Touch(PointerPhase::Ended, {840, 960}, 1);
    world.StepFrames(1);
    EXPECT_EQ(back->events, (Events{"Down", "Up", "Click"}));
    EXPECT_EQ(card->events, (Events{"Down", "Up", "Click"}));
    EXPECT_TRUE(glass->GetComponent<PointerLog>()->events.empty());
}

// A window 400 tall over content 1200 tall, which leaves 800 to scroll. The content hangs from the
// window's top edge, so a growing anchored y moves it up and shows what is further down.
class ScrollViewTest : public UiTest {
protected:
    ScrollViewTest() {
        view = Picture("View", {0, 0}, {400, 400});
        view->gameObject()->AddComponent<RectMask>();
        scroll = view->gameObject()->AddComponent<ScrollRect>();
        content = Element("Content", {0, 0}, {0, 1200}, view);
        // The anchors span the window's width, so the width of 0 given above is a difference from
        // it and the content comes out 400 wide. The top pivot makes an anchored y of 0 mean that
        // both top edges meet.
        content->anchorMin = {0, 1}, content->anchorMax = {1, 1}, content->pivot = {0.5f, 1};
        scroll->content = content;
        scroll->horizontal = false;
        auto* face = Picture("Button", {0, -100}, {300, 150}, content);
        face->rectTransform()->anchorMin = face->rectTransform()->anchorMax = {0.5f, 1};
        button = face->gameObject()->AddComponent<Button>();
        button->onClick.AddListener([this] { ++clicks; });
        // Far below the window: clipped away, so the pointer must not reach it.
        auto* hidden = Picture("Hidden", {0, -1000}, {300, 150}, content);
        hidden->rectTransform()->anchorMin = hidden->rectTransform()->anchorMax = {0.5f, 1};
        hiddenLog = hidden->gameObject()->AddComponent<PointerLog>();
        // The tests ask for screen positions straight away, so a frame runs here to lay the tree
        // out first.
        world.StepFrames(1);
    }
    // Presses, moves in even steps and releases, with a frame after each. With 0 steps the loop
    // and its division are never reached, which makes the call a plain tap.
    void Drag(Vec2 from, Vec2 to, int steps) {
        Touch(PointerPhase::Began, from);
        world.StepFrames(1);
        for (int i = 1; i <= steps; ++i) {
            Touch(PointerPhase::Moved,
                  from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
            world.StepFrames(1);
        }
        Touch(PointerPhase::Ended, to);
        world.StepFrames(1);
    }
    RectTransform* content = nullptr;
    Image* view = nullptr;
    ScrollRect* scroll = nullptr;
    Button* button = nullptr;
    PointerLog* hiddenLog = nullptr;
    int clicks = 0;
};

TEST_F(ScrollViewTest, TapOnAButtonClicksIt) {
    Vec2 at = ScreenOf(button->GetComponent<RectTransform>());
    Drag(at, at, 0);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(content->anchoredPosition, Vec2(0, 0));
}

TEST_F(ScrollViewTest, LongDragFromAButtonScrollsAndDoesNotClick) {
    Vec2 at = ScreenOf(button->GetComponent<RectTransform>());
    // With inertia the content could run on after the release, and the exact 300 expected below
    // would not hold.
    scroll->inertia = false;
    // Six moves of 50 each. The content has to follow the full 300, so the part of the way spent
    // before the drag was recognised counts too.
    Drag(at, at + Vec2(0, 300), 6);
    EXPECT_EQ(clicks, 0);
    EXPECT_NEAR(content->anchoredPosition.y, 300, 0.01f);
    EXPECT_EQ(content->anchoredPosition.x, 0);
    // Dragging far past the end stops with the content's bottom at the window's bottom.
    Drag(at, at + Vec2(0, 2000), 4);
    // 300 + 2000 would be 2300, but the content stops at 1200 - 400 = 800. This second drag starts
    // on the window itself, as the button has scrolled up and away.
    EXPECT_NEAR(content->anchoredPosition.y, 800, 0.01f);
    EXPECT_EQ(clicks, 0);
}

TEST_F(ScrollViewTest, ReleaseCoastsWithInertiaAndTurnedOffViewsStayPut) {
    // The window's centre is at y 960 and the button's lower edge at 1160 - 100 - 75 = 985, so
    // this drag starts on the window's own picture.
    Vec2 at = ScreenOf(view->rectTransform());
    Drag(at, at + Vec2(0, 200), 4);
    // Read after the release frame, so the ten frames that follow measure coasting alone. At about
    // 200 of 800 the content has room left to move.
    float released = content->anchoredPosition.y;
    world.StepFrames(10);
    EXPECT_GT(content->anchoredPosition.y, released + 1);

    scroll->SetEnabled(false);
    // The comparison below is exact, so neither leftover coasting nor the new drag may move the
    // content once the view is off.
    float before = content->anchoredPosition.y;
    Drag(at, at + Vec2(0, -150), 4);
    EXPECT_EQ(content->anchoredPosition.y, before);
}

TEST_F(ScrollViewTest, ClippedContentTakesNoHits) {
    // The hidden picture sits below the window, over the empty screen.
    Vec2 at = ScreenOf(hiddenLog->GetComponent<RectTransform>());
    // The picture's centre is at y 1160 - 1000 = 160, still on the screen, so only the mask's
    // clipping keeps the touch away from it.
    Drag(at, at, 0);
    EXPECT_TRUE(hiddenLog->events.empty());
}

// A tile that is dragged by the finger and dropped on whatever is under it.
class DragTile : public Behaviour,
                 public IPointerDownHandler,
                 public IDragHandler,
                 public IPointerUpHandler {
public:
    Ref<GameObject> droppedOn;
    // Starts as true, so the false the test looks for can only have been stored by OnPointerUp.
    bool raycastDuringDrop = true;
    void OnPointerDown(PointerEventData& d) override {
        auto* img = GetComponent<Image>();
        img->raycastTarget = false;  // so the drop target is what lies under the tile
        // The tile jumps to the finger at the press, without waiting for the first move.
        OnDrag(d);
    }
    void OnDrag(PointerEventData& d) override {
        // Screen pixels serve as world coordinates here, and the Transform is moved rather than
        // the anchored position. Layout has to keep that place in later frames.
        transform()->SetPosition({d.position.x, d.position.y, 0});
    }
    void OnPointerUp(PointerEventData& d) override {
        droppedOn = d.objectUnderPointer;
        // Must be stored before the next line turns the flag back on, or it would say nothing
        // about the drag.
        raycastDuringDrop = GetComponent<Image>()->raycastTarget;
        GetComponent<Image>()->raycastTarget = true;
    }
};

// The tile starts at (240, 460) and the slot is at (840, 1460), so each of the five moves covers
// (120, 200).
TEST_F(UiTest, DropReportsTheObjectUnderThePointer) {
    auto* slot = Picture("Slot", {300, 500}, {200, 200});
    auto* tile = Picture("Tile", {-300, -500}, {150, 150})->gameObject()->AddComponent<DragTile>();
    world.StepFrames(1);
    Vec2 from = ScreenOf(tile->GetComponent<RectTransform>());
    Vec2 to = ScreenOf(slot->rectTransform());
    Touch(PointerPhase::Began, from);
    world.StepFrames(1);
    for (int i = 1; i <= 5; ++i) {
        Touch(PointerPhase::Moved, from + (to - from) * (static_cast<float>(i) / 5.0f));
        world.StepFrames(1);
    }
    // The tile follows the finger and covers the slot, yet the slot is the drop target.
    EXPECT_NEAR(ScreenOf(tile->GetComponent<RectTransform>()).x, to.x, 0.01f);
    Touch(PointerPhase::Ended, to);
    world.StepFrames(1);
    EXPECT_EQ(tile->droppedOn.Get(), slot->gameObject());
    EXPECT_FALSE(tile->raycastDuringDrop);
    EXPECT_EQ(ui.events().Raycast(to), tile->gameObject());  // hits again once dropped
}

}  // namespace
}  // namespace sd::test
