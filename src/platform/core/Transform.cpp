/*
 * Stores each object's local pose and derives its world pose on demand, and keeps the parent and
 * child links. Writes go down the tree: a setter changes the local values and MarkDirty flags the
 * subtree. Reads go up: localToWorldMatrix refreshes stale ancestors first, then caches matrix,
 * rotation, scale and stamp together. World-space setters convert through the parent and end in
 * the same local fields. A parent owns its child objects through children_, while roots belong to
 * their Scene, so SetParent moves ownership as well as the link.
 */
#include "platform/core/Transform.h"

#include <algorithm>

#include "platform/core/Assert.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"

namespace sd {

Transform::Transform() {
    name = "Transform";
}
Transform::~Transform() {
    // Children go first so that none outlives the transform it hangs under.
    while (!children_.empty()) children_.pop_back();
}

// Stamps this pose as changed, then flags it and everything below it as stale. The stamp is taken
// before the early return, so a second write to an already stale transform still counts as a
// change.
void Transform::MarkDirty() {
    poseStamp_ = ++poseWrites_;
    if (dirty_)
        return;  // a dirty transform's whole subtree is already dirty
    dirty_ = true;
    for (auto& c : children_) c->transform()->MarkDirty();
}

void Transform::SetLocalPosition(const Vec3& p) {
    SD_ASSERT_MAIN_THREAD();
    localPosition_ = p;
    // Clearing the flag keeps MarkDirty from returning early, so the direct children are stamped
    // again even if this transform was already stale. The other pose setters do the same.
    dirty_ = false;
    MarkDirty();
}
void Transform::SetLocalRotation(const Quat& r) {
    SD_ASSERT_MAIN_THREAD();
    // Normalizing on each write keeps rounding errors from building up when rotations are
    // multiplied again and again, as in Rotate.
    localRotation_ = glm::normalize(r);
    dirty_ = false;
    MarkDirty();
}
void Transform::SetLocalScale(const Vec3& s) {
    SD_ASSERT_MAIN_THREAD();
    localScale_ = s;
    dirty_ = false;
    MarkDirty();
}
void Transform::SetLocalPose(const Vec3& p, const Quat& r, const Vec3& s) {
    SD_ASSERT_MAIN_THREAD();
    localPosition_ = p;
    localRotation_ = glm::normalize(r);
    localScale_ = s;
    dirty_ = false;
    MarkDirty();
}

Vec3 Transform::localEulerAngles() const {
    return math::ToEuler(localRotation_);
}
void Transform::SetLocalEulerAngles(const Vec3& d) {
    SD_ASSERT_MAIN_THREAD();
    SetLocalRotation(math::Euler(d));
}

// Rebuilds the cached world values if they are stale. The method is const but writes its caches,
// which is one reason it is bound to the main thread.
const Mat4& Transform::localToWorldMatrix() const {
    SD_ASSERT_MAIN_THREAD();
    if (dirty_) {
        Mat4 local = math::TRS(localPosition_, localRotation_, localScale_);
        if (parent_) {
            // This call must come first: it refreshes the parent, whose cached rotation, scale and
            // stamp the next lines read directly.
            world_ = parent_->localToWorldMatrix() * local;
            worldRotation_ = parent_->worldRotation_ * localRotation_;
            // Scale is multiplied per axis and ignores rotation: a parent of (2, 2, 2) and a local
            // scale of (1, 3, 1) give (2, 6, 2).
            worldScale_ = parent_->worldScale_ * localScale_;
            // The newer of the two stamps wins, so a moved ancestor shows here too: own stamp 5
            // under a parent at 8 gives 8.
            worldStamp_ = std::max(poseStamp_, parent_->worldStamp_);
        } else {
            world_ = local;
            worldRotation_ = localRotation_;
            worldScale_ = localScale_;
            worldStamp_ = poseStamp_;
        }
        dirty_ = false;
    }
    return world_;
}

Mat4 Transform::worldToLocalMatrix() const {
    return glm::inverse(localToWorldMatrix());
}

Vec3 Transform::position() const {
    // The fourth column of the matrix holds the translation.
    return Vec3(localToWorldMatrix()[3]);
}

Quat Transform::rotation() const {
    // Called only to refresh the caches; the returned matrix is not needed.
    localToWorldMatrix();
    return glm::normalize(worldRotation_);
}

Vec3 Transform::lossyScale() const {
    localToWorldMatrix();
    return worldScale_;
}

Vec3 Transform::eulerAngles() const {
    return math::ToEuler(rotation());
}

void Transform::SetPosition(const Vec3& p) {
    SD_ASSERT_MAIN_THREAD();
    SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}

void Transform::SetRotation(const Quat& r) {
    SD_ASSERT_MAIN_THREAD();
    // World rotation is parent times local, so the local part is the parent's inverse times the
    // wanted rotation.
    SetLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * r : r);
}

void Transform::SetEulerAngles(const Vec3& d) {
    SD_ASSERT_MAIN_THREAD();
    SetRotation(math::Euler(d));
}

void Transform::SetPositionAndRotation(const Vec3& p, const Quat& r) {
    SD_ASSERT_MAIN_THREAD();
    // Both values are converted before the subtree is marked, so it is walked once rather than
    // once per setter. Local scale stays as it is.
    if (parent_) {
        localPosition_ = parent_->InverseTransformPoint(p);
        localRotation_ = glm::normalize(glm::inverse(parent_->rotation()) * r);
    } else {
        localPosition_ = p;
        localRotation_ = glm::normalize(r);
    }
    dirty_ = false;
    MarkDirty();
}

Vec3 Transform::forward() const {
    return rotation() * math::Forward;
}
Vec3 Transform::up() const {
    return rotation() * math::Up;
}
Vec3 Transform::right() const {
    return rotation() * math::Right;
}
void Transform::SetForward(const Vec3& dir, const Vec3& up) {
    SD_ASSERT_MAIN_THREAD();
    SetRotation(math::LookRotation(dir, up));
}

Vec3 Transform::TransformPoint(const Vec3& p) const {
    return math::MultiplyPoint(localToWorldMatrix(), p);
}
Vec3 Transform::InverseTransformPoint(const Vec3& p) const {
    return math::MultiplyPoint(worldToLocalMatrix(), p);
}
Vec3 Transform::TransformDirection(const Vec3& d) const {
    // Only rotation applies, so unlike TransformPoint the result ignores position and scale.
    return rotation() * d;
}
Vec3 Transform::InverseTransformDirection(const Vec3& d) const {
    return glm::inverse(rotation()) * d;
}

void Transform::Translate(const Vec3& offset) {
    SD_ASSERT_MAIN_THREAD();
    // The offset is in world axes, whatever the rotation of this transform or its parent.
    SetPosition(position() + offset);
}
void Transform::Rotate(const Vec3& euler) {
    SD_ASSERT_MAIN_THREAD();
    // Multiplying on the right turns the object about its own axes, not those of its parent.
    SetLocalRotation(localRotation_ * math::Euler(euler));
}
void Transform::LookAt(const Vec3& p, const Vec3& up) {
    SD_ASSERT_MAIN_THREAD();
    SetForward(p - position(), up);
}

Transform* Transform::root() const {
    const Transform* t = this;
    while (t->parent_) t = t->parent_;
    return const_cast<Transform*>(t);
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount())
        return nullptr;
    return children_[static_cast<std::size_t>(index)]->transform();
}

// Searches the parent's children, or the scene's roots for an object without a parent. Zero also
// comes back when the object is in neither list.
int Transform::GetSiblingIndex() const {
    SD_ASSERT_MAIN_THREAD();
    if (parent_) {
        for (std::size_t i = 0; i < parent_->children_.size(); ++i)
            if (parent_->children_[i]->transform() == this)
                return static_cast<int>(i);
        return 0;
    }
    Scene* s = gameObject() ? gameObject()->scene() : nullptr;
    return s ? std::max(0, s->RootIndex(gameObject())) : 0;
}

void Transform::SetSiblingIndex(int index) {
    SD_ASSERT_MAIN_THREAD();
    if (parent_) {
        auto& list = parent_->children_;
        auto it =
            std::find_if(list.begin(), list.end(), [&](auto& g) { return g->transform() == this; });
        if (it == list.end())
            return;
        auto owned = std::move(*it);
        list.erase(it);
        // The index is clamped after removal: of four children three remain, so any index of 3 or
        // more puts this one last. SetAsLastSibling relies on this with its huge index.
        index = std::clamp(index, 0, static_cast<int>(list.size()));
        list.insert(list.begin() + index, std::move(owned));
    } else if (Scene* s = gameObject() ? gameObject()->scene() : nullptr) {
        s->MoveRoot(gameObject(), index);
    }
}

void Transform::SetAsFirstSibling() {
    SetSiblingIndex(0);
}
void Transform::SetAsLastSibling() {
    SetSiblingIndex(1 << 30);
}

// Walks down one name per level: "Arm/Hand" looks for a direct child "Arm", then for "Hand" under
// it. The first child with a matching name is taken and later siblings of that name are not tried.
// An empty path returns this transform, and a missing name returns null.
Transform* Transform::Find(std::string_view path) const {
    SD_ASSERT_MAIN_THREAD();
    const Transform* cur = this;
    while (!path.empty() && cur) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (auto& c : cur->children_) {
            if (c->name == part) {
                next = c->transform();
                break;
            }
        }
        cur = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(cur);
}

// Links a child as the last one without waking it or announcing the change. It takes the scene of
// this object, which may be none.
void Transform::AddChildDormant(std::unique_ptr<GameObject> child) {
    SD_ASSERT_MAIN_THREAD();
    if (!child)
        return;
    child->transform()->parent_ = this;
    child->SetSceneRecursive(gameObject() ? gameObject()->scene() : nullptr);
    child->transform()->MarkDirty();
    children_.push_back(std::move(child));
}

// A transform counts as a child of itself, which is also how SetParent refuses to put an object
// under itself.
bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == ancestor)
            return true;
    return false;
}

// Moves the object between owners in stages: check, take ownership, record the old world pose and
// active state, attach, restore the pose, then wake or put to sleep and announce. Callbacks come
// last, when links, scene and pose already agree. A request for the current parent does nothing.
void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    SD_ASSERT_MAIN_THREAD();
    GameObject* go = gameObject();
    if (!go || newParent == parent_)
        return;
    if (newParent && newParent->IsChildOf(this)) {
        log::Error("SetParent refused: '{}' cannot go under its own descendant '{}'", go->Path(),
                   newParent->gameObject()->Path());
        return;
    }
    Scene* oldScene = go->scene();
    World* world = World::Current();
    Ref<Transform> oldParent(parent_);
    // Checked before ownership is taken, while the object can still stay where it is.
    if (!newParent && !oldScene && !world) {
        log::Error("SetParent refused: '{}' has no scene to become a root of", go->Path());
        return;
    }
    std::unique_ptr<GameObject> owned;
    if (parent_) {
        auto& list = parent_->children_;
        auto it = std::find_if(list.begin(), list.end(), [&](auto& g) { return g.get() == go; });
        owned = std::move(*it);
        list.erase(it);
    } else if (oldScene) {
        owned = oldScene->TakeRoot(go);
    }
    if (!owned) {
        log::Error("SetParent refused: '{}' is not owned by a scene or a parent yet", go->name);
        return;
    }
    // Read while parent_ still names the old parent; after the link changes these would give a
    // different pose.
    Vec3 worldPos = position();
    Quat worldRot = rotation();
    Vec3 worldScale = lossyScale();
    bool wasActive = go->activeInHierarchy();

    Scene* newScene = nullptr;
    if (newParent) {
        newParent->children_.push_back(std::move(owned));
        parent_ = newParent;
        newScene = newParent->gameObject()->scene();
    } else {
        parent_ = nullptr;
        // A detached object stays in its own scene and goes to the active one only if it had none.
        newScene = oldScene ? oldScene : world->Scenes().GetActiveScene();
        if (!newScene) {
            // A dormant object (its old parent was in no scene either) with no scene to go
            // to: it waits, still dormant, for the next scene.
            log::Warning("SetParent: no scene is loaded; '{}' waits for the next one", go->name);
            if (worldPositionStays) {
                localPosition_ = worldPos;
                localRotation_ = worldRot;
                localScale_ = worldScale;
            }
            dirty_ = false;
            MarkDirty();
            world->Scenes().Park(std::move(owned));
            return;
        }
        newScene->roots_.push_back(std::move(owned));
    }
    go->SetSceneRecursive(newScene);

    if (worldPositionStays) {
        if (parent_) {
            localPosition_ = parent_->InverseTransformPoint(worldPos);
            localRotation_ = glm::normalize(glm::inverse(parent_->rotation()) * worldRot);
            Vec3 ps = parent_->lossyScale();
            // Divides out the parent's scale per axis: world 6 under a parent of 2 gives local 3.
            // An axis where the parent's scale is 0 gets 0 instead of a division by zero.
            localScale_ =
                Vec3(ps.x != 0 ? worldScale.x / ps.x : 0, ps.y != 0 ? worldScale.y / ps.y : 0,
                     ps.z != 0 ? worldScale.z / ps.z : 0);
        } else {
            localPosition_ = worldPos;
            localRotation_ = worldRot;
            localScale_ = worldScale;
        }
    }
    dirty_ = false;
    MarkDirty();

    // A root has no parent to hold it back, so its own active flag decides once it is in a scene.
    bool parentActive = parent_ ? parent_->gameObject()->activeInHierarchy() : newScene != nullptr;
    bool nowActive = go->activeSelf() && parentActive;
    if (world) {
        // Only a real change of state acts, so moving between two active parents neither puts the
        // object to sleep nor wakes it again.
        if (wasActive && !nowActive)
            world->DeactivateTree(go);
        if (!wasActive && nowActive)
            world->ActivateTree(go);
    }
    // Held as Refs because the announcements may run code that destroys either object; the new
    // parent is told only if the moved object still exists.
    Ref<Transform> newParentRef(parent_);
    Ref<GameObject> moved(go);
    go->AnnounceParentChanged();
    GameObject::AnnounceChildrenChanged(oldParent.Get());
    if (moved)
        GameObject::AnnounceChildrenChanged(newParentRef.Get());
}

}  // namespace sd
