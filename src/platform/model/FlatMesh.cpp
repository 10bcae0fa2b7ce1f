/*
 * Merges the meshes a model places into one set of vertex arrays, and moves vertices by their
 * bones when asked. Flatten lists the placed meshes, lays out the bones, finds which attributes
 * are in use, then appends vertices and indices. One skinned mesh makes the whole result skinned:
 * vertices stay in mesh space and unskinned nodes get a bone of their own. PosedPositions and
 * BakePose both go through SkinMatrices and Blend, so they put a vertex in the same place.
 */
#include "platform/model/FlatMesh.h"

#include <map>

namespace sd::model {

namespace {

// Each bone's skin matrix (rest-pose world times bind pose); a bone past the lists holds its
// vertices at the origin's frame.
std::vector<Mat4> SkinMatrices(const FlatMesh& m) {
    std::vector<Mat4> skin(m.bindposes.size(), Mat4(1.0f));
    for (std::size_t b = 0; b < skin.size(); ++b)
        skin[b] = (b < m.boneWorld.size() ? m.boneWorld[b] : Mat4(1.0f)) * m.bindposes[b];
    return skin;
}

// Weights 0.75 and 0.25 on bones 2 and 5 give 0.75 * skin[2] + 0.25 * skin[5]. Slots whose joint
// lies past the bone list are skipped, and the remaining weights are not scaled up to make good
// the loss.
Mat4 Blend(const FlatMesh& m, const std::vector<Mat4>& skin, std::size_t v) {
    Mat4 out(0.0f);
    for (std::size_t s = 0; s < 4; ++s) {
        const float w = m.boneWeights[v].weight[s];
        const std::uint32_t j = m.boneWeights[v].index[s];
        if (w != 0.0f && j < skin.size())
            out += w * skin[j];
    }
    return out;
}

}  // namespace

std::vector<Vec3> PosedPositions(const FlatMesh& m) {
    // Without weights or bones there is nothing to apply: Flatten has already put such positions
    // in world space.
    if (m.boneWeights.empty() || m.bindposes.empty())
        return m.positions;
    const std::vector<Mat4> skin = SkinMatrices(m);
    std::vector<Vec3> out(m.positions.size());
    for (std::size_t v = 0; v < out.size(); ++v)
        out[v] = Vec3(Blend(m, skin, v) * Vec4(m.positions[v], 1.0f));
    return out;
}

void BakePose(FlatMesh& m) {
    if (!m.boneWeights.empty() && !m.bindposes.empty()) {
        const std::vector<Mat4> skin = SkinMatrices(m);
        for (std::size_t v = 0; v < m.positions.size(); ++v) {
            const Mat4 k = Blend(m, skin, v);
            m.positions[v] = Vec3(k * Vec4(m.positions[v], 1.0f));
            const Mat3 lin(k);
            if (!m.normals.empty()) {
                // Normals take the inverse transpose to stay perpendicular to the surface under
                // uneven scale: scale (2, 1, 1) turns (1, 1, 0) into (0.5, 1, 0) before the length
                // is brought back to 1.
                const Vec3 n = glm::transpose(glm::inverse(lin)) * m.normals[v];
                const float len = glm::length(n);
                // A result of length zero cannot be normalised, so the old normal stays.
                m.normals[v] = len > 0.0f ? n / len : m.normals[v];
            }
            // Tangents lie in the surface, so they take the plain linear part; w is a sign and is
            // carried over.
            if (!m.tangents.empty())
                m.tangents[v] = Vec4(lin * Vec3(m.tangents[v]), m.tangents[v].w);
        }
    }
    // The bone lists are parallel, so they go together. With them empty, a second call leaves the
    // vertices where they are.
    m.boneWeights.clear();
    m.bindposes.clear();
    m.boneWorld.clear();
    m.boneNames.clear();
    m.boneNodes.clear();
}

Result<FlatMesh> Flatten(const ModelData& model) {
    FlatMesh M;
    const std::vector<Mat4> global = model.WorldMatrices();
    struct Placed {
        int node;
        const MeshData* mesh;
        bool skinned;
    };
    std::vector<Placed> placed;
    bool anySkin = false;
    for (std::size_t n = 0; n < model.nodes.size(); ++n) {
        const NodeData& node = model.nodes[n];
        if (node.mesh < 0 || model.meshes[static_cast<std::size_t>(node.mesh)].primitives.empty())
            continue;
        const MeshData& mesh = model.meshes[static_cast<std::size_t>(node.mesh)];
        // A skin on the node is not enough: a mesh without weights counts as unskinned and follows
        // its node.
        const bool skinned = node.skin >= 0 && !mesh.boneWeights.empty();
        placed.push_back({static_cast<int>(n), &mesh, skinned});
        anySkin |= skinned;
    }
    if (placed.empty())
        return Fail("the default scene holds no triangle mesh");

    // First bone of each skin, and the bone of each unskinned node. Nodes sharing a skin share its
    // bones. A skin of 20 joints followed by one unskinned node gives bases 0 and 20.
    std::map<int, std::uint32_t> skinBase, nodeBone;
    if (anySkin) {
        for (const Placed& p : placed) {
            const int skinIndex = model.nodes[static_cast<std::size_t>(p.node)].skin;
            if (p.skinned && !skinBase.count(skinIndex)) {
                const SkinData& skin = model.skins[static_cast<std::size_t>(skinIndex)];
                skinBase[skinIndex] = static_cast<std::uint32_t>(M.bindposes.size());
                for (std::size_t j = 0; j < skin.joints.size(); ++j) {
                    const int jn = skin.joints[j];
                    M.bindposes.push_back(skin.inverseBindMatrices[j]);
                    M.boneWorld.push_back(global[static_cast<std::size_t>(jn)]);
                    const NodeData& joint = model.nodes[static_cast<std::size_t>(jn)];
                    M.boneNames.push_back(joint.name.empty()
                                              ? "joint" + std::to_string(joint.fileIndex)
                                              : joint.name);
                    M.boneNodes.push_back(jn);
                }
            } else if (!p.skinned && !nodeBone.count(p.node)) {
                nodeBone[p.node] = static_cast<std::uint32_t>(M.bindposes.size());
                // The vertices are already in the node's own space, so the node's world matrix
                // alone has to move them.
                M.bindposes.push_back(Mat4(1.0f));
                M.boneWorld.push_back(global[static_cast<std::size_t>(p.node)]);
                M.boneNames.push_back(
                    "node" +
                    std::to_string(model.nodes[static_cast<std::size_t>(p.node)].fileIndex));
                M.boneNodes.push_back(p.node);
            }
        }
    }
    // A vertex array must be empty or as long as positions, so one mesh with an attribute obliges
    // the others to be padded.
    bool hasN = false, hasT = false, hasC = false, hasUV[4] = {false, false, false, false};
    for (const Placed& p : placed) {
        hasN |= !p.mesh->normals.empty();
        hasT |= !p.mesh->tangents.empty();
        hasC |= !p.mesh->colors.empty();
        for (std::size_t k = 0; k < 4; ++k) hasUV[k] |= !p.mesh->uvs[k].empty();
    }
    for (const Placed& p : placed) {
        const MeshData& a = *p.mesh;
        const std::size_t n = a.positions.size();
        const auto base = static_cast<std::uint32_t>(M.positions.size());
        const Mat4 g = global[static_cast<std::size_t>(p.node)];
        const Mat3 lin(g);
        const Mat3 nrm = glm::transpose(glm::inverse(lin));
        const int skinIndex = model.nodes[static_cast<std::size_t>(p.node)].skin;
        for (std::size_t i = 0; i < n; ++i) {
            // In a skinned result the bones bring in the world matrices later; applying g here as
            // well would move the vertex twice.
            M.positions.push_back(anySkin ? a.positions[i] : Vec3(g * Vec4(a.positions[i], 1.0f)));
            if (hasN) {
                const Vec3 v = a.normals.empty() ? Vec3(0, 1, 0) : a.normals[i];
                M.normals.push_back(anySkin ? v : glm::normalize(nrm * v));
            }
            if (hasT) {
                const Vec4 t = a.tangents.empty() ? Vec4(1, 0, 0, 1) : a.tangents[i];
                M.tangents.push_back(anySkin ? t : Vec4(lin * Vec3(t), t.w));
            }
            if (hasC)
                M.colors.push_back(a.colors.empty() ? Vec4(1.0f) : a.colors[i]);
            for (std::size_t k = 0; k < 4; ++k)
                if (hasUV[k])
                    M.uvs[k].push_back(a.uvs[k].empty() ? Vec2(0.0f) : a.uvs[k][i]);
            if (anySkin) {
                if (p.skinned) {
                    BoneWeight w = a.boneWeights[i];
                    // Joint slots count within their own skin: slot 3 of a skin whose bones start
                    // at 20 becomes bone 23.
                    for (auto& b : w.index) b += skinBase[skinIndex];
                    M.boneWeights.push_back(w);
                } else {
                    M.boneWeights.push_back(
                        {{nodeBone[p.node], 0, 0, 0}, {1.0f, 0.0f, 0.0f, 0.0f}});
                }
            }
        }
        for (const PrimitiveData& prim : a.primitives) {
            // The indices are copied because another node may place the same mesh with a different
            // base.
            std::vector<std::uint32_t> tris = prim.indices;
            for (auto& t : tris) t += base;
            M.submeshes.push_back(std::move(tris));
            M.submeshMaterials.push_back(prim.material);
        }
    }
    return M;
}

}  // namespace sd::model
