// The combat camera's framing of its targets and its flight to the win camera.
#include <cmath>

#include "CombatFixture.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"

namespace sd::test {
namespace {

using combat::CameraScript;

class CameraTest : public CombatTest {
protected:
    // A camera side-on from +x looking along -x, field of view 60.
    CameraScript* Cam() {
        GameObject* go = GameObject::Create("Main Camera");
        go->transform()->SetPositionAndRotation({11, 2, 0}, math::LookRotation({-1, 0, 0}));
        go->AddComponent<Camera>()->fieldOfView = 60;
        return go->AddComponent<CameraScript>();
    }
    Transform* At(Vec3 p) {
        GameObject* go = GameObject::Create("Target");
        go->transform()->SetPosition(p);
        return go->transform();
    }
};

TEST_F(CameraTest, FramingBacksOffUntilTheFarthestPairFits) {
    const float k = std::tan((180 - 60 * 0.8f) * 0.5f * math::Deg2Rad);  // about 2.25
    struct Case {
        const char* what;
        std::vector<Vec3> targets;
        Vec3 expected;
    };
    const std::vector<Case> cases = {
        {"one target", {{0, 0, 3}}, {5, 0, 3}},
        {"ten apart across the view", {{0, 0, -5}, {0, 0, 5}}, {10 * k, 0, 0}},
        {"one apart: the shortest pull-back", {{0, 0, 0}, {0, 0, 1}}, {5, 0, 0.5f}},
        {"lined up along the view", {{1, 0, 2}, {-3, 0, 2}}, {5, 0, 0}},
        {"no target", {}, {5, 0, 0}},
        {"three: the pair farthest across", {{0, 0, -2}, {0, 0, 4}, {2, 0, 1}}, {6 * k, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CameraScript* cam = Cam();
        for (Vec3 p : c.targets) cam->Targets.emplace_back(At(p));
        const Vec3 got = cam->FramingPosition();
        EXPECT_NEAR(got.x, c.expected.x, 1e-3f);
        EXPECT_NEAR(got.y, c.expected.y, 1e-3f);
        EXPECT_NEAR(got.z, c.expected.z, 1e-3f);
        Object::Destroy(cam->gameObject());
        Frames(1);
    }
}

TEST_F(CameraTest, AfterAFakeCameraTheTargetsNoLongerMoveIt) {
    CameraScript* cam = Cam();
    Transform* a = At({0, 0, -1});
    cam->Targets.emplace_back(a);
    Frames(100);
    EXPECT_NEAR(cam->transform()->position().z, -1, 0.05f);
    Transform* pose = At({3, 4, 5});
    pose->SetRotation(math::LookRotation({0, 0, 1}));
    cam->SetToFakeCamera(pose);
    a->SetPosition({0, 0, 8});
    Frames(200);
    EXPECT_NEAR(glm::length(cam->transform()->position() - Vec3(3, 4, 5)), 0, 0.05f);
    EXPECT_GT(cam->transform()->forward().z, 0.99f);
}

TEST_F(CameraTest, TheFreeCameraFliesAlongItsOwnAxes) {
    GameObject* go = GameObject::Create("Free");
    go->transform()->SetRotation(math::Euler({0, -90, 0}));  // looking along -x
    go->AddComponent<combat::CamMover>();
    Frames(1);
    Input::Reset();
    Input::Inject(KeyEvent{.key = KeyCode::W, .down = true});
    Input::BeginFrame();
    Frames(1);
    EXPECT_NEAR(go->transform()->position().x, -4, 1e-4f) << "4 units a frame, forward";
    Input::Inject(KeyEvent{.key = KeyCode::LeftShift, .down = true});
    Input::BeginFrame();
    Frames(1);
    EXPECT_NEAR(go->transform()->position().x, -24, 1e-3f) << "five times with Shift";
    Input::Reset();
}

}  // namespace
}  // namespace sd::test
