#pragma once
// A world with the render system on the null device, for the render layer's tests.

#include <memory>
#include <string>

#include "platform/core/CoreTypes.h"
#include "platform/core/World.h"
#include "platform/render/RenderSystem.h"

namespace sd::testing {

class HeadlessRenderWorld {
public:
    HeadlessRenderWorld(int width, int height) {
        static const bool registered = [] {
            RegisterCoreTypes();
            RegisterRenderTypes();
            return true;
        }();
        (void)registered;
        world = std::make_unique<World>(WorldSettings{.fixedFrameTime = 1.0f / 60.0f});
        render = *RenderSystem::Create({.headless = true, .width = width, .height = height});
        world->AddSystem(render.get());
    }
    ~HeadlessRenderWorld() {
        world->RemoveSystem(render.get());
        world.reset();  // the scenes go before the renderer they draw with
    }
    HeadlessRenderWorld(const HeadlessRenderWorld&) = delete;
    HeadlessRenderWorld& operator=(const HeadlessRenderWorld&) = delete;

    std::unique_ptr<World> world;
    std::unique_ptr<RenderSystem> render;
};

}  // namespace sd::testing
