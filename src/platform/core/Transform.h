#pragma once
/// Transform: position, rotation and scale of a GameObject relative to its parent, and the
/// ordered list of its children, which it owns. Main thread only.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/math/Math.h"

namespace sd {

class Transform final : public Component {
public:
    Transform();
    ~Transform() override;

    // Local pose, relative to the parent.
    const Vec3& localPosition() const { return localPosition_; }
    const Quat& localRotation() const { return localRotation_; }
    const Vec3& localScale() const { return localScale_; }
    void SetLocalPosition(const Vec3& p);
    void SetLocalRotation(const Quat& r);
    void SetLocalScale(const Vec3& s);
    /// Local rotation as Euler angles in degrees (Z, then X, then Y).
    Vec3 localEulerAngles() const;
    void SetLocalEulerAngles(const Vec3& degrees);
    /// Sets the whole local pose at once.
    void SetLocalPose(const Vec3& p, const Quat& r, const Vec3& s);

    // World pose.
    Vec3 position() const;
    Quat rotation() const;
    /// World scale, ignoring shear from rotated non-uniform parents.
    Vec3 lossyScale() const;
    Vec3 eulerAngles() const;
    void SetPosition(const Vec3& p);
    void SetRotation(const Quat& r);
    void SetEulerAngles(const Vec3& degrees);
    void SetPositionAndRotation(const Vec3& p, const Quat& r);

    /// World directions of the local axes.
    Vec3 forward() const;
    Vec3 up() const;
    Vec3 right() const;
    /// Turns the object so that its forward is `dir` (up kept close to `up`).
    void SetForward(const Vec3& dir, const Vec3& up = math::Up);

    const Mat4& localToWorldMatrix() const;
    Mat4 worldToLocalMatrix() const;
    Vec3 TransformPoint(const Vec3& p) const;
    Vec3 InverseTransformPoint(const Vec3& p) const;
    Vec3 TransformDirection(const Vec3& d) const;
    Vec3 InverseTransformDirection(const Vec3& d) const;
    /// Moves by a world-space offset.
    void Translate(const Vec3& worldOffset);
    /// Rotates by Euler degrees about the local axes.
    void Rotate(const Vec3& eulerDegrees);
    /// Rotates so forward points at a world point.
    void LookAt(const Vec3& worldPoint, const Vec3& up = math::Up);

    // Hierarchy.
    /// The parent, or null for a scene root.
    Transform* parent() const { return parent_; }
    /// The topmost ancestor (this one for a root).
    Transform* root() const;
    /// Moves under a new parent (null makes it a root of its scene, or of the active scene
    /// for a dormant object; with no scene loaded at all it waits, dormant, for the next
    /// one, and a warning says so). With `worldPositionStays` the world pose is kept,
    /// otherwise the local pose. Putting an object under itself or its own descendant is
    /// refused with an error line.
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    /// Child i in sibling order (borrowed).
    Transform* GetChild(int index) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling();
    void SetAsLastSibling();
    /// A descendant by a path of names separated by '/', or null.
    Transform* Find(std::string_view path) const;
    /// True when this is `ancestor` or below it.
    bool IsChildOf(const Transform* ancestor) const;
    /// Hangs a dormant object (being loaded or copied) under this one as the last child;
    /// no moments run. Engine use.
    void AddChildDormant(std::unique_ptr<GameObject> child);
    /// Detaches every child's ownership; used by the world when destroying.
    const std::vector<std::unique_ptr<GameObject>>& ChildObjects() const { return children_; }

    /// Goes up whenever the world pose may have changed: a pose or parent write to this
    /// transform or to an ancestor. Keep a reading and compare it later. Engine use.
    std::uint64_t poseStamp() const {
        localToWorldMatrix();
        return worldStamp_;
    }
    /// Goes up at every pose or parent write of any transform. Engine use.
    static std::uint64_t poseWrites() { return poseWrites_; }

private:
    friend class GameObject;
    friend class World;
    friend class Scene;
    void MarkDirty();
    void SetWorldPoseKeepingWorld(const Mat4& world, const Quat& worldRot, const Vec3& worldScale);

    Vec3 localPosition_{0.0f};
    Quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 localScale_{1.0f};
    Transform* parent_ = nullptr;
    std::vector<std::unique_ptr<GameObject>> children_;
    mutable Mat4 world_{1.0f};
    // The world rotation (before normalising) and scale, kept with `world_` and refreshed with
    // it, so a read costs the same at any depth of a bone chain.
    mutable Quat worldRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    mutable Vec3 worldScale_{1.0f};
    // The highest `poseStamp_` of this transform and its ancestors. Any write above marks this
    // one dirty, so the refresh with `world_` keeps it true.
    mutable std::uint64_t worldStamp_ = 0;
    mutable bool dirty_ = true;
    // Set from poseWrites_ by MarkDirty, which every pose and parent write goes through.
    std::uint64_t poseStamp_ = 0;
    static inline std::uint64_t poseWrites_ = 0;
};

}  // namespace sd
