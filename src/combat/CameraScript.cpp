/*
 * Eases the camera toward one goal pose, held in targetPos and targetRot. While manyTargetsLogic
 * is set, each physics step recomputes the goal position from the targets; the goal rotation is
 * left alone. LateUpdate then moves and turns the transform toward the goal every frame.
 * SetToFakeCamera replaces both halves of the goal and ends the framing.
 */
#include "combat/CameraScript.h"

#include <algorithm>
#include <cmath>

#include "combat/PlayerScript.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"
#include "platform/input/KeyCode.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleSystem.h"

namespace sd::combat {

CameraScript::CameraScript() = default;

void CameraScript::Awake() {
    Instance = Ref<CameraScript>(this);
    thisCamera = GetComponent<Camera>();
    targetPos = transform()->position();
    targetRot = transform()->rotation();
}

void CameraScript::Start() {
    // Read again so that a move made since Awake does not become a flight back to the old pose.
    targetPos = transform()->position();
    targetRot = transform()->rotation();
    Camera* win = winCamera.Get();
    if (!win)
        return;
    // The offset is in world axes and is later added to the winner's position without rotation.
    // Without a player it keeps its previous value, zero by default.
    if (PlayerScript* player = PlayerScript::Instance.Get())
        winCamOffset = win->transform()->position() - player->transform()->position();
    // From now on the win camera keeps its own pose, whatever its parent does.
    win->transform()->SetParent(nullptr, true);
}

void CameraScript::OnDestroy() {
    // A newer camera that has already taken over Instance must not be cleared by the old one going
    // away.
    if (Instance.Get() == this)
        Instance.Reset();
}

bool CameraScript::HasTarget(const Transform* t) const {
    return std::any_of(Targets.begin(), Targets.end(),
                       [t](const Ref<Transform>& e) { return e.Get() == t; });
}

void CameraScript::RemoveTarget(const Transform* t) {
    // Passing null matches the empty entries, so it drops the fighters already gone.
    std::erase_if(Targets, [t](const Ref<Transform>& e) { return e.Get() == t; });
}

Camera* CameraScript::GetCamToTarget(Transform* target) {
    Camera* win = winCamera.Get();
    if (win && target)
        win->transform()->SetPosition(target->position() + winCamOffset);
    return win;
}

void CameraScript::SetToFakeCamera(Transform* fakeCamera) {
    if (!fakeCamera)
        return;
    targetPos = fakeCamera->position();
    targetRot = fakeCamera->rotation();
    // Without this the next FixedUpdate would overwrite targetPos. The pose is copied once; later
    // moves of fakeCamera are not followed.
    manyTargetsLogic = false;
}

void CameraScript::WinEffect() {
    if (ParticleSystem* p = winParticle.Get())
        p->Play();
}

float CameraScript::UsableViewScale() const {
    const float fov = thisCamera ? thisCamera->fieldOfView : 60.0f;
    // Keeps the tangent's angle in FramingPosition strictly between 0 and 90 degrees. At a field
    // of view of 60, a scale of 3 gives 180 and is refused.
    if (viewScale > 0.0f && fov * viewScale < 180.0f)
        return viewScale;
    if (!warnedViewScale_) {
        warnedViewScale_ = true;
        log::Warning("Camera {}: viewScale {} cannot frame a field of view of {}, 0.8 used",
                     gameObject()->name, viewScale, fov);
    }
    return 0.8f;
}

Vec3 CameraScript::FramingPosition() const {
    const Vec3 f = transform()->forward();
    // Fighters already gone leave empty entries; they are not framed.
    const Transform* first = nullptr;
    const Transform* second = nullptr;
    int live = 0;
    for (const Ref<Transform>& t : Targets) {
        if (!t)
            continue;
        if (live == 0)
            first = t.Get();
        else if (live == 1)
            second = t.Get();
        ++live;
    }
    if (live == 1)
        return first->position() + targetsPointOffset - f * minDist;
    float a = 0.0f;
    Vec3 p1(0.0f), p2(0.0f);
    // Fighters lined up along the view have no width to fit: the first two are framed from
    // the shortest distance.
    if (live >= 2) {
        p1 = first->position() + targetsPointOffset;
        p2 = second->position() + targetsPointOffset;
    }
    for (std::size_t i = 0; i < Targets.size(); ++i) {
        const Transform* ti = Targets[i].Get();
        if (!ti)
            continue;
        for (std::size_t j = i + 1; j < Targets.size(); ++j) {
            const Transform* tj = Targets[j].Get();
            if (!tj)
                continue;
            // Only separation across the view counts: height is dropped, then the part along the
            // unit vector f. Looking along +z, (3, 2, 4) becomes (3, 0, 0), a width of 3.
            Vec3 s = ti->position() - tj->position();
            s.y = 0.0f;
            s -= f * glm::dot(s, f);
            // Whatever rounding leaves of the projection of a pair lined up along the view
            // is no separation at all.
            const float len = glm::length(s);
            if (len > a && len > 1e-5f) {
                a = len;
                p1 = ti->position() + targetsPointOffset;
                p2 = tj->position() + targetsPointOffset;
            }
        }
    }
    const float fov = thisCamera ? thisCamera->fieldOfView : 60.0f;
    // With a field of view of 60 and a scale of 0.8 the angle is (180 - 48) / 2 = 66 degrees and k
    // about 2.25. A width of 4 gives a distance of about 9; a width of 2 gives 4.5, so the default
    // minDist of 5 wins.
    const float k = std::tan(((180.0f - fov * UsableViewScale()) * 0.5f * math::Deg2Rad));
    const float d = std::max(a * k, minDist);
    return (p1 + p2) * 0.5f - f * d;
}

void CameraScript::FixedUpdate() {
    if (manyTargetsLogic)
        targetPos = FramingPosition();
}

void CameraScript::LateUpdate() {
    Transform* t = transform();
    // SmoothDamp carries its speed from frame to frame in velocity, so nothing else should reset
    // it during a flight.
    t->SetPosition(
        math::SmoothDamp(t->position(), targetPos, velocity, smoothTime, Time::deltaTime));
    t->SetRotation(math::RotateTowards(t->rotation(), targetRot, rotSpeed * Time::deltaTime));
}

}  // namespace sd::combat
