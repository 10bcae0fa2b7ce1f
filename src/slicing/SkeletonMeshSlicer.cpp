/*
 * Cuts a skinned fighter along a plane, with the heavy mesh work done in jobs and the scene
 * changed on the main thread. SliceByMeshPlane asks every SliceTarget, one per renderer; a target
 * the plane meets clones its skeleton, records the pose and starts one mesh job plus collider
 * jobs. Update waits until the jobs of all targets are done, and ApplyCut then has each target
 * install its results and sort out bones, roots and physics in AfterProcess before the caller's
 * callback runs. One index names the same target in sMRenders, isInCut and sliceTargets_. Within a
 * target, bones_ and the mesh data's Bones must stay parallel, so bones that go leave an empty
 * slot and are never erased.
 */
#include "slicing/SkeletonMeshSlicer.h"

#include <algorithm>
#include <thread>

#include "platform/core/GameObject.h"
#include "platform/core/Instantiate.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/core/TypeBuilder.h"
#include "platform/core/World.h"
#include "platform/jobs/ThreadPool.h"
#include "platform/physics/Collider.h"
#include "platform/physics/ConvexHull.h"
#include "platform/physics/Joint.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "slicing/CutCore.h"
#include "slicing/CutTest.h"
#include "slicing/SliceJobs.h"
#include "slicing/SliceWeapon.h"

namespace sd::slicing {

namespace {

double MsSince(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

// An empty reference becomes kNoBone, so missing bones can keep their place in the id lists.
BoneId IdOf(const Transform* t) {
    return t ? t->GetInstanceID() : kNoBone;
}

// The object and its active descendants, in hierarchy order.
std::vector<Transform*> ActiveHierarchy(Transform* root) {
    return root->gameObject()->GetComponentsInChildren<Transform>(false);
}

// True when a live object of the named type sits in a loaded scene (the hub's controller, which
// this folder knows only by name).
bool LiveObjectOfType(std::string_view typeName) {
    // A name that was never registered counts as absent. Inactive objects are searched too, and a
    // type derived from the named one also matches.
    const TypeInfo* info = TypeRegistry::Get().Find(typeName);
    World* world = World::Current();
    if (!info || !world)
        return false;
    for (Scene* scene : world->Scenes().LoadedScenes())
        for (GameObject* root : scene->GetRootGameObjects())
            for (Component* c : root->GetComponentsInChildren<Component>(true))
                if (const TypeInfo* t = c->GetTypeInfo(); t && t->IsA(info))
                    return true;
    return false;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The component

SkeletonMeshSlicer::SkeletonMeshSlicer() = default;
SkeletonMeshSlicer::~SkeletonMeshSlicer() = default;

void SkeletonMeshSlicer::Awake() {
    Instances.emplace_back(this);
}

void SkeletonMeshSlicer::OnDestroy() {
    // Entries whose slicer has died some other way are swept out in the same pass.
    std::erase_if(Instances, [this](const Ref<SkeletonMeshSlicer>& s) { return !s || s == this; });
}

void SkeletonMeshSlicer::Start() {
    // targetsMade_ is still false at this point, so the OnDisable that comes with the removal does
    // not make the fighter fall.
    if (LiveObjectOfType("HubScript")) {
        Object::Destroy(this);  // nothing is cut in the hub
        return;
    }
    // A holder already set on the component is kept; otherwise the slicer makes its own, outside
    // the fighter, so cut pieces do not move along with it.
    if (!cutOffParts)
        cutOffParts = GameObject::Create("_cutOffParts")->transform();
    sMRenders.clear();
    sliceTargets_.clear();
    for (SkinnedMeshRenderer* r :
         gameObject()->GetComponentsInChildren<SkinnedMeshRenderer>(false)) {
        if (!r->sharedMesh)
            continue;
        const Mesh& mesh = *r->sharedMesh;
        // Without bind poses the weighted vertices cannot be placed in the world, so the renderer
        // is left out and stays whole in every cut.
        if (!mesh.boneWeights().empty() && mesh.bindposes().empty()) {
            log::Warning(
                "Slicer on {}: renderer {} has bone weights but no bind poses and will not be cut",
                gameObject()->name, r->gameObject()->name);
            continue;
        }
        sMRenders.emplace_back(r);
    }
    isInCut.assign(sMRenders.size(), 0);
    // From here on, an empty target list means there is nothing to cut, which is the case
    // OnDisable acts on.
    targetsMade_ = true;
    for (std::size_t i = 0; i < sMRenders.size(); ++i)
        sliceTargets_.push_back(
            std::make_shared<SliceTarget>(this, sMRenders[i].Get(), static_cast<int>(i)));
    CheckSetup();
}

// Only logs; a fighter that fails a check can still be cut. Called at the end of Start because it
// reads the finished targets.
void SkeletonMeshSlicer::CheckSetup() const {
    // What a fighter needs for its cuts to come out right; each offending bone is named once.
    const std::string& object = gameObject()->name;
    // A body part's copy lies where the part is: parts must not push each other apart.
    const int ragdoll = LayerMask::NameToLayer("Ragdoll"),
              character = LayerMask::NameToLayer("Character");
    // A negative number means the project has no such layer, and the check is skipped.
    if (ragdoll >= 0 && !Physics::GetIgnoreLayerCollision(ragdoll, ragdoll))
        log::Warning("Slicer on {}: layer Ragdoll collides with itself; cut pieces will push apart",
                     object);
    if (ragdoll >= 0 && character >= 0 && !Physics::GetIgnoreLayerCollision(ragdoll, character))
        log::Warning("Slicer on {}: layer Ragdoll collides with Character", object);
    // Shared by all targets, so a bone that several renderers use is judged once, against the root
    // of the first target that lists it.
    std::unordered_set<BoneId> seen;
    for (const auto& target : sliceTargets_) {
        Transform* root = target->allRootBones.empty() ? nullptr : target->allRootBones[0].Get();
        for (const auto& b : target->BoneTransforms()) {
            Transform* bone = b.Get();
            if (!bone || !seen.insert(bone->GetInstanceID()).second)
                continue;
            const std::string& name = bone->gameObject()->name;
            // Asked of every target, since a bone unused by one renderer may still move vertices
            // of another.
            bool drawn = false;
            for (const auto& t : sliceTargets_) drawn |= t->Draws(bone->GetInstanceID());
            if (!root || !bone->IsChildOf(root))
                log::Warning(
                    "Slicer on {}: bone {} is not below the root bone; cuts cannot clone it",
                    object, name);
            else if (!bone->gameObject()->activeInHierarchy())
                log::Warning("Slicer on {}: bone {} is inactive; cuts cannot clone it", object,
                             name);
            // A bone with a collider, an end bone such as a hand or the head included, is
            // judged by its collider's box, so the rigs' hand and head colliders are as meant.
            if (!drawn)
                log::Warning("Slicer on {}: bone {} moves no vertex", object, name);
        }
    }
}

// The cut for a living fighter. During the wait, or once the character is dead, the request is
// dropped and not queued.
void SkeletonMeshSlicer::RobSlice(Vec3 planeNormal, Vec3 planePosition) {
    if (waitDelay || (character && !character->IsAlive()))
        return;
    // Capturing `this` is enough, because the slicer stores the callback and runs it itself.
    SliceByMeshPlane(planeNormal, planePosition, [this] { ActiveRagdollWhenNeeded(); });
    // The wait begins even when the plane met nothing.
    StartRoutine(C_WaitDelay());
}

Routine SkeletonMeshSlicer::C_WaitDelay() {
    waitDelay = true;
    co_await Seconds{delay};
    waitDelay = false;
}

// Starts a cut and returns before it is applied; the results go in during a later Update, in
// synchronous mode as well. When the plane meets no target, nothing is applied and the callback
// does not run.
void SkeletonMeshSlicer::SliceByMeshPlane(Vec3 planeNormal, Vec3 planePosition,
                                          std::function<void()> whenSliceFinish) {
    // One cut at a time: while any target still waits for its jobs, a new request is ignored
    // together with its callback.
    if (std::any_of(isInCut.begin(), isInCut.end(), [](char c) { return c != 0; }))
        return;
    const auto start = Clock::now();
    log::Info("Begin to try slice!");
    _slicePlane = SlicePlane::FromNormalAndPoint(planeNormal, planePosition);
    SliceFinishAction = std::move(whenSliceFinish);
    // The first target the plane meets takes the next cut number and the others share it. A cut
    // that misses them all uses up no number.
    numberTaken_ = false;
    // The callbacks of the targets' cuts (copies waking, weapons removed) may not add targets;
    // the loop reads the list as it was.
    const std::size_t n = sliceTargets_.size();
    for (std::size_t i = 0; i < n; ++i) sliceTargets_[i]->SliceTargetByPlane();
    canSliceFinish = std::any_of(isInCut.begin(), isInCut.end(), [](char c) { return c != 0; });
    if (canSliceFinish) {
        requestedAt_ = start;
        pendingStats_ = {};
        pendingStats_.cut = cutNumber_;
        pendingStats_.robSliceMainMs = MsSince(start);
    }
}

// True for a target without jobs. The flag must be the last thing a job sets, since its results
// and timings are read once the flag is up.
bool SkeletonMeshSlicer::JobsFinished(std::size_t i) const {
    for (const auto& job : sliceTargets_[i]->sliceThreads)
        if (!job->sliceFinish.IsSet())
            return false;
    return true;
}

void SkeletonMeshSlicer::WaitForJobs() const {
    // A manual pool runs items only when its test says so: waiting here would never end.
    if (ThreadPool::Instance().GetMode() == ThreadPool::Mode::Manual)
        return;
    // Gives up the rest of its time slice between checks, but still blocks the main thread until
    // the slowest job is done.
    for (std::size_t i = 0; i < sliceTargets_.size(); ++i)
        while (isInCut[i] && !JobsFinished(i)) std::this_thread::yield();
}

void SkeletonMeshSlicer::Update() {
    if (!canSliceFinish)
        return;
    // A seeded lockstep run applies each cut in the first frame step after its request, as
    // synchronous mode does, however long the workers take.
    if (Time::lockstep)
        WaitForJobs();
    // Targets finish one by one, but nothing is installed until every flag is down, so all parts
    // of the fighter change in the same frame.
    for (std::size_t i = 0; i < sliceTargets_.size(); ++i)
        if (isInCut[i] && JobsFinished(i))
            isInCut[i] = 0;
    if (std::any_of(isInCut.begin(), isInCut.end(), [](char c) { return c != 0; }))
        return;
    ApplyCut();
}

void SkeletonMeshSlicer::ApplyCut() {
    // Lowered before anything is installed, so that a new cut requested by a callback below can
    // raise it again without being lost.
    canSliceFinish = false;
    const auto start = Clock::now();
    CutStats stats = pendingStats_;
    for (const auto& target : sliceTargets_) {
        for (const auto& job : target->sliceThreads) {
            // The latest job decides the time from request to done, and the slowest mesh job
            // counts for the meshes, while collider work is summed. Collider jobs of 2 and 3 ms
            // give 5; mesh jobs of 8 and 12 ms give 12.
            const double ms =
                std::chrono::duration<double, std::milli>(job->doneAt - requestedAt_).count();
            stats.requestToDoneMs = std::max(stats.requestToDoneMs, ms);
            if (dynamic_cast<const SliceColliderHelper*>(job.get()))
                stats.colliderItemsMs += job->workMs;
            else
                stats.meshJobMs = std::max(stats.meshJobMs, job->workMs);
        }
    }
    // Targets in array order; a target may not be removed by what another installs.
    const auto targets = sliceTargets_;
    for (const auto& target : targets) {
        // Must come before the callback, which reads the crossed bones and the roots as this step
        // leaves them.
        target->AfterProcess();
        if (target->divided)
            ++stats.targetsCut;
    }
    stats.applyMainMs = MsSince(start);
    // Runs a copy, so a callback that starts another cut can replace SliceFinishAction without
    // destroying the function that is still running.
    if (auto action = SliceFinishAction)
        action();
    lastStats_ = stats;
    log::Debug(
        "Cut {} of {} timing: request {:.3f} ms, mesh job {:.3f} ms, collider items {:.3f} ms, "
        "request to done {:.3f} ms, apply {:.3f} ms",
        stats.cut, gameObject()->name, stats.robSliceMainMs, stats.meshJobMs, stats.colliderItemsMs,
        stats.requestToDoneMs, stats.applyMainMs);
    log::Info("Slice finished!");
}

// Keeps the hull a collider was given, under the collider's id, so that CopyHulls can pass it on
// when the bone is cloned. The reference beside it tells when the collider has gone.
void SkeletonMeshSlicer::RememberHull(MeshCollider* collider,
                                      std::shared_ptr<const ConvexHull> hull) {
    hulls_[collider->GetInstanceID()] = {collider, std::move(hull)};
}

void SkeletonMeshSlicer::CopyHulls(Transform* originalRoot, Transform* copyRoot) {
    // Entries of destroyed colliders are dropped first; otherwise the table would grow with each
    // cut.
    std::erase_if(hulls_, [](const auto& entry) { return !entry.second.collider; });
    if (hulls_.empty())
        return;
    const auto originals = originalRoot->gameObject()->GetComponentsInChildren<MeshCollider>(true);
    const auto copies = copyRoot->gameObject()->GetComponentsInChildren<MeshCollider>(true);
    // The copy has the original's components in the same order.
    for (std::size_t i = 0; i < originals.size() && i < copies.size(); ++i) {
        auto it = hulls_.find(originals[i]->GetInstanceID());
        if (it == hulls_.end())
            continue;
        copies[i]->SetConvexHull(*it->second.hull);
        // The copy is entered as well, because a later cut may clone the clone.
        hulls_[copies[i]->GetInstanceID()] = {copies[i], it->second.hull};
    }
}

// The callback of RobSlice: decides whether the fighter dies of the cut, then lets the pieces
// fall. It depends on sectionsBones being empty for a target that was not divided.
void SkeletonMeshSlicer::ActiveRagdollWhenNeeded() {
    // One crossed bone tagged as a leg, in any target, is enough to bring the whole fighter down.
    bool legCut = false;
    for (const auto& target : sliceTargets_) {
        for (const auto& bone : target->sectionsBones)
            if (bone && bone->gameObject()->CompareTag(LegTag)) {
                legCut = true;
                break;
            }
        if (legCut)
            break;
    }
    // A cut that took away the hips without crossing a leg would leave an invisible fighter
    // standing: it dies as after a leg cut.
    Transform* root = RootBone.Get();
    // The first test separates a RootBone that was set and has since gone from one that was never
    // set; a fighter without one must not die for it.
    const bool rootGone = RootBone.HandleRef() && (!root || !root->gameObject()->activeSelf() ||
                                                   root->IsDestroyRequested());
    if (legCut || rootGone) {
        ActiveRagdollInHierarchy(nullptr);
        if (character && character->IsAlive())
            character->Die();
    }
    for (const auto& target : sliceTargets_) {
        // All roots other than the fighter's own become free bodies, so a severed arm falls even
        // when the fighter lives on.
        const auto roots = target->allRootBones;
        for (const auto& r : roots)
            if (r && r != root)
                ActiveRagdollInHierarchy(r.Get());
    }
}

// Null stands for RootBone. Only active bodies are reached, so parts switched off at the time stay
// kinematic.
void SkeletonMeshSlicer::ActiveRagdollInHierarchy(Transform* newRootBone) {
    Transform* start = newRootBone ? newRootBone : RootBone.Get();
    if (!start)
        return;
    for (Rigidbody* rb : start->gameObject()->GetComponentsInChildren<Rigidbody>(false)) {
        rb->isKinematic = false;
        // Continuous detection keeps fast, thin pieces from passing through the floor between two
        // physics steps.
        rb->collisionDetectionMode = CollisionDetectionMode::ContinuousDynamic;
    }
}

// The counterpart of ActiveRagdollInHierarchy, except that the collision detection mode stays as
// it was last set.
void SkeletonMeshSlicer::SetKinematicHierarchy(Transform* newRootBone) {
    Transform* start = newRootBone ? newRootBone : RootBone.Get();
    if (!start)
        return;
    for (Rigidbody* rb : start->gameObject()->GetComponentsInChildren<Rigidbody>(false))
        rb->isKinematic = true;
}

void SkeletonMeshSlicer::OnDisable() {
    // A fighter with nothing to cut falls as a whole when its slicer goes.
    if (targetsMade_ && sliceTargets_.empty())
        ActiveRagdollInHierarchy(nullptr);
}

// ---------------------------------------------------------------------------------------------
// The slice target

SkeletonMeshSlicer::SliceTarget::SliceTarget(SkeletonMeshSlicer* sMSlicer,
                                             SkinnedMeshRenderer* sMRender, int i)
    : _sMRender(sMRender), _sMSlicer(sMSlicer), targetIndex(i) {
    // The renderer must have a mesh; Start passes on only those that do.
    const Mesh& mesh = *sMRender->sharedMesh;
    std::vector<BoneId> boneIds;
    boneIds.reserve(sMRender->bones.size());
    // Empty bones keep their slot in both lists, because the vertex weights refer to bones by
    // position. RegisterBone comes before push_back, since it takes the current size as the bone's
    // index.
    for (const auto& b : sMRender->bones) {
        boneIds.push_back(IdOf(b.Get()));
        RegisterBone(b.Get());
        bones_.push_back(b);
    }
    std::vector<MaterialId> materialIds;
    for (const auto& m : sMRender->sharedMaterials) {
        // An empty material slot gets the id 0, which MaterialOf turns back into an empty pointer.
        const MaterialId id = m ? m->GetInstanceID() : 0;
        materialIds.push_back(id);
        materials_[id] = m;
    }
    Transform* root = sMRender->rootBone.Get();
    const TransformId rootParent = root && root->parent() ? IdOf(root->parent()) : 0;
    // Works on a copy of the arrays, so cutting one fighter leaves the mesh it shares with others
    // untouched.
    _sMDataBase = std::make_shared<SmMeshDatas>(mesh.CopyArrays(), rootParent,
                                                std::move(materialIds), std::move(boneIds));
    if (root)
        allRootBones.emplace_back(root);
    // The bones this renderer draws with: another target's cut must not take them away.
    const auto& weights = mesh.boneWeights();
    std::vector<std::uint8_t> used(bones_.size(), 0);
    // The first influence counts even at weight 0, the other three only above 0. Indices 4, 5, 0,
    // 0 with weights 0.7, 0.3, 0, 0 mark bones 4 and 5 but not 0. Indices beyond the bone list are
    // skipped.
    for (const auto& w : weights)
        for (std::size_t s = 0; s < 4; ++s)
            if ((s == 0 || w.weight[s] > 0.0f) && w.index[s] < used.size())
                used[w.index[s]] = 1;
    for (std::size_t b = 0; b < used.size(); ++b)
        if (used[b] && bones_[b])
            drawnBones_.insert(IdOf(bones_[b].Get()));
}

SkeletonMeshSlicer::SliceTarget::~SliceTarget() = default;

// Must be called just before the bone is appended to bones_, whose size becomes its index. A bone
// listed twice keeps its first index.
void SkeletonMeshSlicer::SliceTarget::RegisterBone(Transform* t) {
    if (!t)
        return;
    const BoneId id = IdOf(t);
    transforms_.try_emplace(id, t);
    boneIndex_.try_emplace(id, static_cast<int>(bones_.size()));
}

Transform* SkeletonMeshSlicer::SliceTarget::BoneOf(BoneId id) const {
    auto it = transforms_.find(id);
    return it == transforms_.end() ? nullptr : it->second.Get();
}

std::shared_ptr<Material> SkeletonMeshSlicer::SliceTarget::MaterialOf(MaterialId id) const {
    auto it = materials_.find(id);
    return it == materials_.end() ? nullptr : it->second;
}

// The id set turns away repeats, which are common because a parent is filed once for each child
// without a collider; the list keeps the order of first arrival.
void SkeletonMeshSlicer::SliceTarget::AddBoneToList(BoneSet& set, Transform* bone) {
    if (set.ids.insert(IdOf(bone)).second)
        set.list->emplace_back(bone);
}

void SkeletonMeshSlicer::SliceTarget::AddBoneToList(bool isPos, Transform* bone) {
    AddBoneToList(isPos ? posNone_ : negNone_, bone);
}

void SkeletonMeshSlicer::SliceTarget::GetSectionsBones() {
    for (const auto& b : bones_)
        if (Transform* bone = b.Get())
            PlaneCrossCheck(bone);
}

// Files a bone with a collider by its world box, and one without by the line to its parent. The
// box can be larger than the shape inside it, so a crossed box does not prove that the mesh is
// cut; UndoClones handles that case.
void SkeletonMeshSlicer::SliceTarget::PlaneCrossCheck(Transform* bone) {
    const SlicePlane& plane = _sMSlicer->_slicePlane;
    if (auto* col = bone->gameObject()->GetComponent<Collider>()) {
        const Bounds b = col->bounds();
        const Vec3 lo = b.min(), hi = b.max();
        // The highest corner is the reference, and the loop compares the other seven with it. The
        // bits of c choose the corner: 5 means high x, low y, high z. With a level plane at height
        // 1, a box from 0.8 to 1.3 is crossed.
        const bool s = plane.GetSide(hi);
        bool crossed = false;
        for (int c = 0; c < 7 && !crossed; ++c) {
            const Vec3 corner((c & 1) ? hi.x : lo.x, (c & 2) ? hi.y : lo.y, (c & 4) ? hi.z : lo.z);
            crossed = plane.GetSide(corner) != s;
        }
        if (crossed)
            AddBoneToList(sections_, bone);
        else
            AddBoneToList(s, bone);
        return;
    }
    PlaneCrossBoneCheck(bone);
}

// Tests the stretch from the parent to this bone and files the parent, not the bone: the parent is
// what moves the flesh along that stretch. An end bone without a collider is thus never filed on
// its own account.
void SkeletonMeshSlicer::SliceTarget::PlaneCrossBoneCheck(Transform* bone) {
    const SlicePlane& plane = _sMSlicer->_slicePlane;
    const bool a = plane.GetSide(bone->position());
    Transform* p = bone->parent();
    if (!p)
        return;
    // Parents outside this renderer's skeleton, and those removed by an earlier cut, are not
    // filed.
    const auto entry = boneIndex_.find(IdOf(p));
    if (entry == boneIndex_.end() || !bones_[static_cast<std::size_t>(entry->second)])
        return;
    const bool b = plane.GetSide(p->position());
    if (a != b)
        AddBoneToList(sections_, p);
    else
        AddBoneToList(b, p);
}

// Starts this target's share of a cut and returns whether the plane met it. The order matters:
// bones are sorted, then cloned, then the pose is taken, so the pose covers the clones as well.
bool SkeletonMeshSlicer::SliceTarget::SliceTargetByPlane() {
    SkeletonMeshSlicer& slicer = *_sMSlicer;
    // Everything left from the last cut is cleared before the early returns, so a target that is
    // missed this time carries no old results into AfterProcess or the callback.
    for (BoneSet* s : {&sections_, &posNone_, &negNone_}) {
        s->list->clear();
        s->ids.clear();
    }
    mapedBones.clear();
    posInvisibleBones.clear();
    negInvisibleBones.clear();
    sliceThreads.clear();
    newRoots_.clear();
    cutThisTime_ = false;
    divided = false;
    collidersReplaced = 0;
    capLoops = 0;
    if (!_sMRender)
        return false;
    GetSectionsBones();
    if (sectionsBones.empty())
        return false;
    if (!slicer.numberTaken_) {
        ++slicer.cutNumber_;
        slicer.numberTaken_ = true;
    }
    cutThisTime_ = true;
    // Raised before any job starts and lowered again only in Update, even when the job runs right
    // here.
    slicer.isInCut[static_cast<std::size_t>(targetIndex)] = 1;
    SeparateBones(slicer.cutNumber_);

    auto job = std::make_shared<SliceThread>();
    job->sliceTarget = slicer.sliceTargets_[static_cast<std::size_t>(targetIndex)];
    job->meshCopy = _sMDataBase;
    job->cut.plane = slicer._slicePlane;
    job->cut.nowCapMode = slicer.nowCapMode;
    // Jobs know materials only by id, with 0 for none. The material is entered in the table so
    // that the id can be turned back into it.
    job->cut.capMaterial = slicer.capMaterial ? slicer.capMaterial->GetInstanceID() : 0;
    if (slicer.capMaterial)
        materials_[job->cut.capMaterial] = slicer.capMaterial;
    job->cut.mapedBones = mapedBones;
    job->cut.boneSliceIndex = boneSliceIndex;
    job->dumpDir = cutDumpDir;
    job->dumpCut = slicer.cutNumber_;
    job->dumpTarget = targetIndex;
    // The pose of this very moment: the workers see only these matrices.
    PoseSnapshot pose;
    pose.boneLocalToWorld.reserve(bones_.size());
    // An empty slot gets a zero matrix, so that matrix and bone indices keep matching.
    for (const auto& b : bones_)
        pose.boneLocalToWorld.push_back(b ? b->localToWorldMatrix() : Mat4(0.0f));
    pose.rootLocalToWorld = _sMRender->transform()->localToWorldMatrix();
    _sMDataBase->TakePoseSnapshot(pose);
    sliceThreads.push_back(job);
    // The lambda holds its own shared pointer, which keeps the job alive until the pool has run
    // it.
    if (slicer.Asynchronously)
        ThreadPool::Instance().Queue([job] { job->SliceMesh(); });
    else
        job->SliceMesh();
    SliceBonesColliders();
    return true;
}

// Clones every piece's skeleton in place and appends the clones to the bone lists. Afterwards each
// side of the cut can have a skeleton of its own: mapedBones leads from an original's id to the
// index of its clone.
void SkeletonMeshSlicer::SliceTarget::SeparateBones(int cutNumber) {
    SmMeshDatas& copy = *_sMDataBase;
    // The border between originals and clones: with 20 bones so far, the clones start at index 20.
    boneSliceIndex = copy.Bones ? static_cast<int>(copy.Bones->size()) : 0;
    const std::size_t roots = allRootBones.size();
    // The count is taken beforehand, so the clones appended to allRootBones below are not cloned
    // in turn.
    for (std::size_t k = roots; k-- > 0;) {
        Transform* root = allRootBones[k].Get();
        if (!root)
            continue;
        const std::vector<Transform*> oldBones = ActiveHierarchy(root);
        GameObject* copyObject = Instantiate(*root->gameObject(), root->parent());
        if (!copyObject)
            continue;
        copyObject->name = root->gameObject()->name + " (cut " + std::to_string(cutNumber) + ")";
        _sMSlicer->CopyHulls(root, copyObject->transform());
        // Listed before the weapon is removed: originals and clones are matched by position, and a
        // missing object would shift all that follow.
        const std::vector<Transform*> newBones = ActiveHierarchy(copyObject->transform());
        // A cut-off part never carries the weapon.
        if (auto* weapon = copyObject->GetComponentInChildren<SliceWeapon>(false))
            Object::Destroy(weapon->gameObject());
        std::vector<BoneId> oldIds, newIds;
        oldIds.reserve(oldBones.size());
        newIds.reserve(newBones.size());
        const std::size_t n = std::min(oldBones.size(), newBones.size());
        for (std::size_t i = 0; i < n; ++i) {
            oldIds.push_back(IdOf(oldBones[i]));
            newIds.push_back(IdOf(newBones[i]));
        }
        const std::size_t before = copy.Bones ? copy.Bones->size() : 0;
        copy.AddNewBones(oldIds, newIds, mapedBones, boneIndex_);
        // The clones just appended: keep their transforms parallel to Bones.
        if (copy.Bones) {
            std::unordered_map<BoneId, Transform*> byId;
            byId.reserve(n);
            for (std::size_t i = 0; i < n; ++i) byId.emplace(newIds[i], newBones[i]);
            // Appends one transform for each id that AddNewBones added, in the same order. This
            // keeps bones_ parallel to Bones, which all later lookups by index depend on.
            for (std::size_t b = before; b < copy.Bones->size(); ++b) {
                Transform* t = byId[(*copy.Bones)[b]];
                RegisterBone(t);
                bones_.emplace_back(t);
            }
        }
        allRootBones.emplace_back(copyObject->transform());
        newRoots_.emplace_back(copyObject->transform());
    }
}

// Starts one job for each crossed bone that has colliders. Shapes and matrix are recorded here on
// the main thread, so the job need not touch the scene.
void SkeletonMeshSlicer::SliceTarget::SliceBonesColliders() {
    SkeletonMeshSlicer& slicer = *_sMSlicer;
    const auto self = slicer.sliceTargets_[static_cast<std::size_t>(targetIndex)];
    for (const auto& b : sectionsBones) {
        Transform* bone = b.Get();
        if (!bone)
            continue;
        const std::vector<Collider*> cols = bone->gameObject()->GetComponents<Collider>();
        if (cols.empty())
            continue;
        auto job = std::make_shared<SliceColliderHelper>();
        job->sliceTarget = self;
        job->sectionBone = bone;
        job->cut.plane = slicer._slicePlane;
        job->cut.nowCapMode = slicer.nowCapMode;
        const Mat4 m = bone->localToWorldMatrix();
        for (std::size_t i = 0; i < cols.size(); ++i) {
            SliceColliderHelper::Piece piece;
            piece.colliderIndex = static_cast<int>(i);
            // A collider is added to colMeshDatas and oldCols only after its snapshot worked, so
            // the two lists stay parallel. The index stored in the piece still counts the skipped
            // ones.
            if (!SliceColliderHelper::Snapshot(*cols[i], m, piece.shot))
                continue;
            job->colMeshDatas.push_back(std::move(piece));
            job->oldCols.emplace_back(cols[i]);
        }
        // Colliders that give no shape mesh get no work, and a bone with none of them no job.
        if (job->colMeshDatas.empty())
            continue;
        sliceThreads.push_back(job);
        SliceColliderHelper::SliceMesh(job, slicer.Asynchronously);
    }
}

// Takes back what SeparateBones did to the scene and the bone lists.
void SkeletonMeshSlicer::SliceTarget::UndoClones() {
    // The plane met a collider box but no triangle: the clones go, the fighter stays whole.
    std::unordered_set<BoneId> gone;
    for (const auto& r : newRoots_)
        if (r) {
            gone.insert(IdOf(r.Get()));
            Object::Destroy(r->gameObject());
        }
    std::erase_if(allRootBones,
                  [&](const Ref<Transform>& r) { return !r || gone.contains(IdOf(r.Get())); });
    SmMeshDatas& copy = *_sMDataBase;
    // The slots are emptied, not removed. After 20 bones and 20 undone clones, Bones still has 40
    // entries and the next clones start at 40.
    if (copy.Bones)
        for (std::size_t b = static_cast<std::size_t>(boneSliceIndex); b < copy.Bones->size();
             ++b) {
            (*copy.Bones)[b] = kNoBone;
            bones_[b].Reset();
        }
    // Emptied so that ActiveRagdollWhenNeeded does not kill the fighter for a leg whose collider
    // box was touched but whose mesh was not cut.
    sectionsBones.clear();
    newRoots_.clear();
}

// Installs the finished cut. The steps build on each other: chains below hidden bones must leave
// before those bones are destroyed, and joints are connected again only after the physics of each
// side is settled.
void SkeletonMeshSlicer::SliceTarget::AfterProcess() {
    if (!cutThisTime_)
        return;  // this cut missed the target: nothing of its lists is meaningful
    SkeletonMeshSlicer& slicer = *_sMSlicer;
    const std::string& object = slicer.gameObject()->name;
    cutThisTime_ = false;
    // 1. The jobs install what they made, in order.
    {
        // Moved to a local list, so the jobs and their data are released at the end of this block.
        // The mesh job was added first and so installs before the collider jobs.
        auto jobs = std::move(sliceThreads);
        sliceThreads.clear();
        for (const auto& job : jobs) job->OnSliceFinish();
    }
    if (!divided) {
        UndoClones();
        log::Info("Cut {} of {}: target {} not divided", slicer.cutNumber_, object, targetIndex);
        return;
    }
    // Updated before the hiding below, so targets processed later already see what this one still
    // draws. A bone that two targets let go of in the same cut is kept by the first and hidden by
    // the second.
    drawnBones_ = std::move(drawnAfterCut);
    drawnAfterCut.clear();

    // 2. Hide the bones each piece no longer uses; bones another target draws with stay. A
    // weapon held below a hidden bone is dropped first, so it falls rather than vanishes.
    std::vector<Transform*> hidden;
    auto drawnElsewhere = [&](Transform* bone) {
        for (const auto& other : slicer.sliceTargets_)
            if (other.get() != this && other->Draws(IdOf(bone)))
                return true;
        return false;
    };
    for (const BoneList* list : {&posInvisibleBones, &negInvisibleBones})
        for (const auto& b : *list)
            if (Transform* bone = b.Get(); bone && !drawnElsewhere(bone))
                hidden.push_back(bone);
    std::unordered_set<BoneId> hiddenIds;
    for (Transform* bone : hidden) hiddenIds.insert(IdOf(bone));
    // Each subtree once: from the hidden bones whose parent stays.
    for (Transform* bone : hidden) {
        if (bone->parent() && hiddenIds.contains(IdOf(bone->parent())))
            continue;
        // Inactive weapons are included. Starting from the topmost hidden bones means no weapon is
        // dropped twice.
        for (SliceWeapon* weapon : bone->gameObject()->GetComponentsInChildren<SliceWeapon>(true))
            weapon->Drop();
    }
    // The hidden bones' flags are cleared after step 4: the chains below them leave for the
    // holder still awake, so their bodies and joints are not taken down and built again (on a
    // long chain each body that wakes marks every collider below it).

    // 3. Active chains below hidden bones become roots of their own.
    std::unordered_set<BoneId> roots;
    for (const auto& r : allRootBones) roots.insert(IdOf(r.Get()));
    // Walks by falling index because the call appends new roots at the end; these need no visit,
    // as the recursion has already gone through what lies below them.
    for (std::size_t k = allRootBones.size(); k-- > 0;)
        if (Transform* r = allRootBones[k].Get())
            FindNewRootInChilds(r, roots, hiddenIds);

    // 4. Every root but the renderer's own leaves the secondary motion and goes to the holder.
    SpringBone* spring = slicer.character ? slicer.character->springBone.Get() : nullptr;
    // Index 0 is skipped, being the root the renderer came with. Pieces from earlier cuts already
    // sit in the holder and are not moved again.
    for (std::size_t k = 1; k < allRootBones.size(); ++k) {
        Transform* r = allRootBones[k].Get();
        if (!r)
            continue;
        if (spring)
            spring->AddExclusion(r);
        if (Transform* holder = slicer.cutOffParts.Get(); holder && r->parent() != holder)
            r->SetParent(holder, true);
    }
    for (Transform* bone : hidden) bone->gameObject()->SetActive(false);

    // 5. The hidden bones leave Bones and the roots, and go.
    for (Transform* h : hidden) {
        const BoneId id = IdOf(h);
        if (auto it = boneIndex_.find(id); it != boneIndex_.end()) {
            (*_sMDataBase->Bones)[static_cast<std::size_t>(it->second)] = kNoBone;
            bones_[static_cast<std::size_t>(it->second)].Reset();
        }
        if (roots.erase(id) > 0)
            std::erase_if(allRootBones,
                          [&](const Ref<Transform>& r) { return IdOf(r.Get()) == id; });
        // Whatever was worth keeping below this bone moved to the holder in step 4, so only the
        // unused remains go with it.
        Object::Destroy(h->gameObject());
    }

    // 6. Physics of each side stays with the skeleton that draws it.
    BoneList& keep = posGoesOld ? posNoneSectionBones : negNoneSectionBones;
    BoneList& go = posGoesOld ? negNoneSectionBones : posNoneSectionBones;
    // The side lists name original bones, but on the kept side it is the clones that must lose
    // their physics, so each entry is swapped for its clone. If the pos side keeps the old
    // skeleton and a head lies on the neg side, the original head and the cloned feet lose their
    // bodies; the cloned head and the original feet keep theirs.
    for (auto& entry : keep) {
        auto it = entry ? mapedBones.find(IdOf(entry.Get())) : mapedBones.end();
        entry = it == mapedBones.end() ? Ref<Transform>()
                                       : bones_[static_cast<std::size_t>(it->second)];
    }
    DisableBonesPhysical(go, roots);
    DisableBonesPhysical(keep, roots);

    // 7. Joints hold on to the nearest body above them.
    for (const auto& r : allRootBones) {
        if (!r)
            continue;
        // The body a joint held on to may be on the other side now. A chain moved to the holder
        // may find none above it, and step 8 then removes the joint.
        for (Joint* joint : r->gameObject()->GetComponentsInChildren<Joint>(false))
            joint->SetConnectedBody(FindRbForJoint(*joint));
    }
    // 8. A root never stays jointed, nor a joint with nothing to hold.
    for (const auto& b : bones_) {
        if (!b)
            continue;
        if (Joint* joint = b->gameObject()->GetComponent<Joint>();
            joint && (!joint->connectedBody || roots.contains(IdOf(b.Get()))))
            Object::Destroy(joint);
    }

    // The report of this target.
    const SmMeshDatas& d = *_sMDataBase;
    const bool pos = posGoesOld;
    // Emptied slots are not counted, so this can be far below the size of bones_ after several
    // cuts.
    int liveBones = 0;
    for (const auto& b : bones_) liveBones += b ? 1 : 0;
    std::size_t triangles = 0;
    for (const auto& sm : d.SubMeshes) triangles += sm.size() / 3;
    log::Info(
        "Cut {} of {}: target {}, kept {} vertices {} triangles, moved {} vertices {} triangles, "
        "mesh {} vertices {} triangles, {} cap loops, {} bones ({} hidden), {} colliders replaced",
        slicer.cutNumber_, object, targetIndex, PieceVertices(d, pos), PieceTriangles(d, pos),
        PieceVertices(d, !pos), PieceTriangles(d, !pos), d.Vertices.size(), triangles, capLoops,
        liveBones, hidden.size(), collidersReplaced);
}

// Finds, at any depth, active bones whose parent is switched off. In a chain A off, B off, C on, D
// on, only C becomes a root: A's child is off, and D's parent is on.
void SkeletonMeshSlicer::SliceTarget::FindNewRootInChilds(
    Transform* parentBone, std::unordered_set<BoneId>& roots,
    const std::unordered_set<BoneId>& hidden) {
    // Hidden bones are still switched on at this stage, so they have to be treated as off by their
    // ids.
    const auto activeSelf = [&](Transform* t) {
        return t->gameObject()->activeSelf() && !hidden.contains(IdOf(t));
    };
    const bool active = activeSelf(parentBone);
    for (int i = 0; i < parentBone->childCount(); ++i) {
        Transform* c = parentBone->GetChild(i);
        if (!active && activeSelf(c) && boneIndex_.contains(IdOf(c)) &&
            roots.insert(IdOf(c)).second)
            allRootBones.emplace_back(c);
        // Goes on below active bones as well, since a hidden bone may lie further down the chain.
        FindNewRootInChilds(c, roots, hidden);
    }
}

void SkeletonMeshSlicer::SliceTarget::DisableBonesPhysical(
    const BoneList& list, const std::unordered_set<BoneId>& roots) {
    for (const auto& b : list) {
        Transform* bone = b.Get();
        // Roots keep their body, because a piece without one at its top could not fall as a whole.
        if (!bone || roots.contains(IdOf(bone)))
            continue;
        GameObject* go = bone->gameObject();
        // The joint goes before the rigidbody it works on.
        if (auto* j = go->GetComponent<Joint>())
            Object::Destroy(j);
        if (auto* c = go->GetComponent<Collider>())
            Object::Destroy(c);
        if (auto* rb = go->GetComponent<Rigidbody>())
            Object::Destroy(rb);
    }
}

// The search starts at the parent, so a joint is never connected to the body on its own object.
// Null means no body above it.
Rigidbody* SkeletonMeshSlicer::SliceTarget::FindRbForJoint(const Joint& joint) {
    const Transform* t = joint.transform();
    if (!t->parent())
        return nullptr;
    for (const Transform* p = t->parent(); p; p = p->parent())
        if (auto* rb = p->gameObject()->GetComponent<Rigidbody>())
            return rb;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------

void RegisterSlicingTypes() {
    // The base types are registered before the types built on them, which is why the cut test's
    // types come last.
    auto& r = TypeRegistry::Get();
    r.AddEnum<CapMode>("CapMode", {{"FORCE_ADD", 0}, {"FORCE_NOT_ADD", 1}, {"ONLY_ADD_LOOP", 2}});
    r.Add<SliceVictim, Behaviour>("SliceVictim");
    r.Add<SliceWeapon, Behaviour>("SliceWeapon");
    r.Add<SkeletonMeshSlicer, Behaviour>("SkeletonMeshSlicer")
        .Field("character", &SkeletonMeshSlicer::character)
        .Field("delay", &SkeletonMeshSlicer::delay)
        .Field("RootBone", &SkeletonMeshSlicer::RootBone)
        .Field("LegTag", &SkeletonMeshSlicer::LegTag)
        .Field("Asynchronously", &SkeletonMeshSlicer::Asynchronously)
        .Field("nowCapMode", &SkeletonMeshSlicer::nowCapMode)
        .Field("capMaterial", &SkeletonMeshSlicer::capMaterial)
        .Field("minBoundsLength", &SkeletonMeshSlicer::minBoundsLength)
        .Field("cutOffParts", &SkeletonMeshSlicer::cutOffParts);
    RegisterCutTestTypes();
}

}  // namespace sd::slicing
