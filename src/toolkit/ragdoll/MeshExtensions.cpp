/*
 * Splits meshes in two by a choice of vertices, in two ways. SimpleSplit queues one task per
 * submesh that sorts triangles in the background, and Install later joins the results into a new
 * mesh and the old one, both keeping the full vertex set. SeparateVerts works at once on the
 * calling thread and divides the vertices themselves. The Copy functions duplicate a mesh or a
 * skinned renderer.
 */
#include "toolkit/ragdoll/MeshExtensions.h"

#include <array>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"

namespace sd::toolkit::MeshExtensions {

void SubMeshSplit::Run(const std::shared_ptr<SubMeshSplit>& item) {
    const auto& src = item->source;
    const auto& mask = item->mask;
    // A vertex past the end of the mask counts as not selected.
    auto selected = [&mask](std::uint32_t v) { return v < mask.size() && mask[v] != 0; };
    item->moved.reserve(src.size());
    item->kept.reserve(src.size());
    for (std::size_t i = 0; i + 2 < src.size(); i += 3) {
        // Only a triangle with all three corners selected moves; one with two selected corners
        // stays in kept. Together the two lists hold every whole triangle of the source, in its
        // order.
        const bool all = selected(src[i]) && selected(src[i + 1]) && selected(src[i + 2]);
        auto& out = all ? item->moved : item->kept;
        out.insert(out.end(), src.begin() + static_cast<std::ptrdiff_t>(i),
                   src.begin() + static_cast<std::ptrdiff_t>(i + 3));
    }
    // Set last, because Install reads moved and kept as soon as it sees this flag.
    item->done.Set();
}

bool SplitJob::Ready() const {
    // In lockstep the answer must not depend on how fast the worker threads are, so the tasks are
    // waited for here.
    if (Time::lockstep && ThreadPool::Instance().GetMode() == ThreadPool::Mode::Real)
        for (const JobHandle& h : handles_) h.Wait();
    // A job without items, such as one made for a null mesh, is ready at once; Install then
    // returns null.
    for (const auto& item : items_)
        if (!item->done.IsSet())
            return false;
    return true;
}

std::shared_ptr<Mesh> SplitJob::Install() {
    std::shared_ptr<Mesh> mesh = mesh_.lock();
    // The job holds the mesh weakly, so a mesh that has gone away yields no piece. A job also
    // installs just once.
    if (!mesh || installed_)
        return nullptr;
    for (const auto& item : items_)
        if (!item->done.IsSet())
            return nullptr;
    installed_ = true;
    std::shared_ptr<Mesh> piece = Copy(*mesh);
    std::vector<std::uint32_t> moved, kept;
    std::vector<SubMesh> movedRanges, keptRanges;
    std::size_t movedCount = 0, keptCount = 0;
    for (const auto& item : items_) {
        movedCount += item->moved.size();
        keptCount += item->kept.size();
    }
    moved.reserve(movedCount);
    kept.reserve(keptCount);
    for (const auto& item : items_) {
        // The start is the length before this item is appended, so the ranges must be pushed
        // before the inserts. Items with 6 and 9 moved indices give {0, 6} and {6, 9}. An item
        // with none still gets an empty range, which keeps submesh numbers the same in both
        // meshes.
        movedRanges.push_back({static_cast<std::uint32_t>(moved.size()),
                               static_cast<std::uint32_t>(item->moved.size())});
        keptRanges.push_back({static_cast<std::uint32_t>(kept.size()),
                              static_cast<std::uint32_t>(item->kept.size())});
        moved.insert(moved.end(), item->moved.begin(), item->moved.end());
        kept.insert(kept.end(), item->kept.begin(), item->kept.end());
    }
    // Both keep every vertex, so the box around the positions is the one they had.
    piece->SetIndices(std::move(moved), std::move(movedRanges));
    mesh->SetIndices(std::move(kept), std::move(keptRanges));
    items_.clear();
    return piece;
}

std::shared_ptr<Mesh> Copy(const Mesh& mesh) {
    auto copy = std::make_shared<Mesh>();
    copy->name = mesh.name;
    copy->ShareArraysOf(mesh);
    return copy;
}

SkinnedMeshRenderer* Copy(const SkinnedMeshRenderer& skinnedMesh, Transform* destination) {
    GameObject* go = GameObject::Create(skinnedMesh.gameObject()->name, destination);
    go->layer = skinnedMesh.gameObject()->layer;
    auto* r = go->AddComponent<SkinnedMeshRenderer>();
    r->sharedMaterials = skinnedMesh.sharedMaterials;
    r->castShadows = skinnedMesh.castShadows;
    r->receiveShadows = skinnedMesh.receiveShadows;
    // The copy draws the same mesh with the same bones, so it looks like the original until its
    // sharedMesh is replaced.
    r->sharedMesh = skinnedMesh.sharedMesh;
    r->bones = skinnedMesh.bones;
    r->rootBone = skinnedMesh.rootBone;
    return r;
}

std::shared_ptr<SplitJob> SimpleSplit(const std::shared_ptr<Mesh>& mesh,
                                      const std::vector<bool>& mask, std::int32_t maskLength) {
    auto job = std::make_shared<SplitJob>();
    if (!mesh)
        return job;
    job->mesh_ = mesh;
    // One byte per vertex: the item's own copy, readable on any thread.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::max(maskLength, 0)), 0);
    // A mask shorter than maskLength leaves the rest unselected, and a longer one is cut off: with
    // length 5 and 3 entries, the last two bytes stay 0.
    for (std::size_t i = 0; i < bytes.size() && i < mask.size(); ++i) bytes[i] = mask[i] ? 1 : 0;
    for (int s = 0; s < mesh->subMeshCount(); ++s) {
        auto item = std::make_shared<SubMeshSplit>();
        item->source = mesh->GetTriangles(s);
        item->mask = bytes;
        // Items are stored in submesh order, which Install relies on, whatever order the tasks
        // finish in.
        job->items_.push_back(item);
        job->handles_.push_back(ThreadPool::Instance().Queue(&SubMeshSplit::Run, item));
    }
    return job;
}

std::shared_ptr<Mesh> SeparateVerts(Mesh& mesh, const std::vector<std::int32_t>& indices) {
    // Group 0 stays in the mesh and group 1 goes to the new piece. Being marks, repeated indices
    // do no harm.
    const std::size_t n = static_cast<std::size_t>(mesh.vertexCount());
    // A mark per vertex: finding the group of a vertex costs the same for any list length.
    std::vector<std::uint8_t> group(n, 0);
    int outOfRange = 0;
    for (std::int32_t i : indices) {
        if (i < 0 || static_cast<std::size_t>(i) >= n)
            ++outOfRange;
        else
            group[static_cast<std::size_t>(i)] = 1;
    }
    if (outOfRange > 0)
        log::Warning("SeparateVerts: {} vertex indices out of range 0..{} ignored", outOfRange,
                     n == 0 ? 0 : n - 1);

    // The mesh's own arrays are read in place; the new ones are sized once.
    const auto& positions = mesh.positions();
    const auto& uvs = mesh.uv(0);
    const auto& normals = mesh.normals();
    const auto& weights = mesh.boneWeights();
    // An optional array is carried over only if it has one entry per vertex; otherwise it stays
    // empty in both pieces.
    const bool hasUv = uvs.size() == n, hasNormals = normals.size() == n,
               hasWeights = weights.size() == n;
    std::array<MeshArrays, 2> out;
    std::array<std::size_t, 2> size{0, 0};
    for (std::size_t v = 0; v < n; ++v) ++size[group[v]];
    for (int g = 0; g < 2; ++g) {
        MeshArrays& o = out[static_cast<std::size_t>(g)];
        o.positions.reserve(size[static_cast<std::size_t>(g)]);
        if (hasUv)
            o.uvs[0].reserve(size[static_cast<std::size_t>(g)]);
        if (hasNormals)
            o.normals.reserve(size[static_cast<std::size_t>(g)]);
        if (hasWeights)
            o.boneWeights.reserve(size[static_cast<std::size_t>(g)]);
        // Both pieces keep all bind poses and all submesh slots, so the bone numbers in the
        // weights and the submesh numbers still fit.
        o.bindposes = mesh.bindposes();
        o.submeshes.resize(static_cast<std::size_t>(mesh.subMeshCount()));
    }
    std::vector<std::uint32_t> remap(n, 0);
    std::array<std::uint32_t, 2> count{0, 0};
    for (std::size_t v = 0; v < n; ++v) {
        MeshArrays& o = out[group[v]];
        // The new index is the vertex's place within its own group: groups 0, 1, 1, 0 give 0, 0,
        // 1, 1.
        remap[v] = count[group[v]]++;
        o.positions.push_back(positions[v]);
        if (hasUv)
            o.uvs[0].push_back(uvs[v]);
        if (hasNormals)
            o.normals.push_back(normals[v]);
        if (hasWeights)
            o.boneWeights.push_back(weights[v]);
    }
    const auto& tri = mesh.indices();
    for (std::size_t s = 0; s < mesh.submeshes().size(); ++s) {
        const SubMesh range = mesh.submeshes()[s];
        // A range reaching past the index array is skipped, leaving that submesh empty in both
        // pieces.
        if (static_cast<std::size_t>(range.indexStart) + range.indexCount > tri.size())
            continue;
        const std::uint32_t* tris = tri.data() + range.indexStart;
        for (std::size_t i = 0; i + 2 < range.indexCount; i += 3) {
            const std::uint32_t a = tris[i], b = tris[i + 1], c = tris[i + 2];
            // Checked before the lookups below, since group and remap have just n entries.
            if (a >= n || b >= n || c >= n)
                continue;
            const std::uint8_t g = group[a];
            if (group[b] != g || group[c] != g)
                continue;  // a triangle across the two pieces belongs to neither
            auto& dst = out[g].submeshes[s];
            dst.insert(dst.end(), {remap[a], remap[b], remap[c]});
        }
    }
    auto piece = std::make_shared<Mesh>();
    piece->name = mesh.name;
    piece->SetArrays(std::move(out[1]));  // bounds recalculated
    // The references taken above point into this mesh, so its arrays are replaced only after the
    // last read.
    mesh.SetArrays(std::move(out[0]));
    // Tangents are not copied with the vertices, so both meshes get them afresh.
    for (Mesh* m : {&mesh, piece.get()}) m->RecalculateTangents();
    return piece;
}

}  // namespace sd::toolkit::MeshExtensions
