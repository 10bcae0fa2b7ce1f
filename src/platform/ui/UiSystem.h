#pragma once
/// UiSystem: the UI layer's place in the frame loop. Add it after the input system so it sees
/// this frame's touches.
///   stage 1 (OnInput): lay out, then send pointer events for this frame's pointers;
///   stage 6 (OnAfterLateUpdate): lay out again after the game moved things;
///   stage 8 (OnRender): build the draw list and hand it to the renderer's overlay.
/// Pointers come from the input layer's touches when it is part of the build, and from
/// `Inject` (tests). Main thread only.
///
///     UiSystem ui;
///     world.AddSystem(&ui);

#include <functional>
#include <vector>

#include "platform/core/World.h"
#include "platform/ui/DrawList.h"
#include "platform/ui/EventSystem.h"

namespace sd {

class UiSystem final : public WorldSystem {
public:
    UiSystem();
    ~UiSystem() override;

    /// The live UI system, or null.
    static UiSystem* Current();

    /// Queues a pointer sample for the next input stage (tests, scripted input).
    void Inject(const PointerSample& sample);
    /// Replaces where the pointers of each frame come from (the input layer by default).
    void SetPointerSource(std::function<std::vector<PointerSample>()> source);
    /// Replaces where the draw list goes each frame (the renderer's overlay by default).
    void SetDrawSink(std::function<void(const UiDrawList&)> sink);

    EventSystem& events() { return events_; }
    /// What the last render stage drew.
    const UiDrawList& drawList() const { return drawList_; }
    /// Builds the draw list of every canvas now.
    static void BuildDrawList(UiDrawList& out);

    void OnInput() override;
    void OnAfterLateUpdate() override;
    void OnRender() override;

private:
    EventSystem events_;
    std::vector<PointerSample> injected_;
    std::function<std::vector<PointerSample>()> source_;
    std::function<void(const UiDrawList&)> sink_;
    UiDrawList drawList_;
};

}  // namespace sd
