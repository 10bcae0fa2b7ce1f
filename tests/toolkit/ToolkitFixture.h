#pragma once
// A headless world with physics, input and the toolkit's types, plus builders for the usual
// rig: an avatar with named inputs, a camera rig below it, and one post-processor object per
// input with device controllers under it.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/anim/AnimTypes.h"
#include "platform/core/CoreTypes.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/input/Cursor.h"
#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Screen.h"
#include "platform/ui/UiTypes.h"
#include "toolkit/ToolkitTypes.h"
#include "toolkit/camera/PlayerCameraController.h"
#include "toolkit/input/AvatarOverallInput.h"
#include "toolkit/input/InputHubController.h"
#include "toolkit/input/InputPostprocessController.h"

namespace sd::test {

class ToolkitTest : public ::testing::Test {
protected:
    void SetUp() override { Start(0.02f, 0.02f); }
    void TearDown() override {
        physics.reset();
        input.reset();
        world.reset();
        Physics::ResetSettings();
        Input::SetSimulateMouseWithTouches(true);
        Input::Reset();
    }
    /// Restarts the world with another frame time and step length.
    void Start(float frame, float step) {
        physics.reset();
        input.reset();
        world.reset();
        RegisterCoreTypes();
        RegisterPhysicsTypes();
        RegisterUiTypes();
        RegisterAnimTypes();
        RegisterRenderTypes();
        toolkit::RegisterToolkitTypes();
        ASSERT_TRUE(
            Physics::LoadSettingsFile(std::string(SD_SOURCE_DIR) + "/content/physics.json"));
        Input::Reset();
        Screen::width = 1000;
        Screen::height = 500;
        world =
            std::make_unique<World>(WorldSettings{.fixedFrameTime = frame, .fixedDeltaTime = step});
        input = InputSystem::Create(false);
        world->AddSystem(input.get());
        physics = std::make_unique<PhysicsWorld>(*world);
        world->Scenes().CreateScene("Test");
    }
    void Frames(int n) { world->StepFrames(n); }

    GameObject* Make(const std::string& name, Transform* parent = nullptr) {
        return GameObject::Create(name, parent);
    }
    /// An avatar carrying one input per entry of `inputs`, each named and typed as listed.
    toolkit::AvatarOverallInput* Avatar(
        const std::string& name,
        const std::vector<std::pair<std::string, toolkit::InputType>>& inputs,
        Transform* parent = nullptr) {
        GameObject* go = Make(name, parent);
        auto* a = go->AddComponent<toolkit::AvatarOverallInput>();
        for (auto& [key, type] : inputs) {
            toolkit::InputEntry e;
            e.key = key;
            e.value->Type = type;
            a->Inputs.push_back(e);
        }
        return a;
    }
    /// A camera rig under `avatar`.
    toolkit::PlayerCameraController* Rig(Transform* avatar) {
        GameObject* go = Make("Rig", avatar);
        return go->AddComponent<toolkit::PlayerCameraController>();
    }
    /// A post-processor for `inputName` under the rig, its hub and a device object per name.
    toolkit::InputPostprocessController* Post(toolkit::PlayerCameraController* rig,
                                              const std::string& inputName) {
        GameObject* go = Make(inputName, rig->transform());
        go->AddComponent<toolkit::InputHubController>();
        auto* p = go->AddComponent<toolkit::InputPostprocessController>();
        p->AvatarInputName = inputName;
        return p;
    }
    template <typename C>
    C* Device(toolkit::InputPostprocessController* post, const std::string& deviceName) {
        GameObject* go = Make(deviceName, post->transform());
        return go->AddComponent<C>();
    }

    static void Key(KeyCode k, bool down) { Input::Inject(KeyEvent{.key = k, .down = down}); }
    static void Touch(int id, Vec2 at, TouchEvent::Kind kind) {
        Input::Inject(TouchEvent{.id = id, .position = at, .kind = kind});
    }

    std::unique_ptr<World> world;
    std::unique_ptr<InputSystem> input;
    std::unique_ptr<PhysicsWorld> physics;
};

}  // namespace sd::test
