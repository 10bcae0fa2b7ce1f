#include "slicing/CutCore.h"

#include <algorithm>
#include <limits>

namespace sd::slicing {

MeshArrays ToCoreArrays(const sd::Mesh& mesh) {
    MeshArrays a;
    a.vertices = mesh.positions();
    a.normals = mesh.normals();
    a.colors = mesh.colors();
    for (int set = 0; set < 4; ++set) a.uv[static_cast<std::size_t>(set)] = mesh.uv(set);
    a.tangents = mesh.tangents();
    const auto& weights = mesh.boneWeights();
    a.boneWeights.resize(weights.size());
    for (std::size_t i = 0; i < weights.size(); ++i)
        for (std::size_t s = 0; s < 4; ++s) {
            a.boneWeights[i].boneIndex[s] = static_cast<std::int32_t>(weights[i].index[s]);
            a.boneWeights[i].weight[s] = weights[i].weight[s];
        }
    a.bindposes = mesh.bindposes();
    const auto& indices = mesh.indices();
    auto take = [&](std::uint32_t start, std::uint32_t count) {
        const std::size_t end = std::min<std::size_t>(indices.size(), std::size_t{start} + count);
        auto& sm = a.subMeshes.emplace_back();
        for (std::size_t i = start; i < end; ++i)
            sm.push_back(static_cast<std::int32_t>(indices[i]));
    };
    if (mesh.submeshes().empty())
        take(0, static_cast<std::uint32_t>(indices.size()));
    for (const SubMesh& s : mesh.submeshes()) take(s.indexStart, s.indexCount);
    return a;
}

MeshArrays ToCoreArrays(const PrimitiveMesh& shape) {
    MeshArrays a;
    a.vertices = shape.positions;
    a.normals = shape.normals;
    a.uv[0] = shape.uvs;
    auto& sm = a.subMeshes.emplace_back();
    sm.reserve(shape.indices.size());
    for (std::uint32_t i : shape.indices) sm.push_back(static_cast<std::int32_t>(i));
    return a;
}

sd::MeshArrays ToEngineArrays(MeshArrays&& a, MeshBounds& bounds) {
    sd::MeshArrays m;
    Vec3 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    for (const Vec3& p : a.vertices) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    bounds = a.vertices.empty() ? MeshBounds{} : MeshBounds{lo, hi};
    m.positions = std::move(a.vertices);
    m.normals = std::move(a.normals);
    m.tangents = std::move(a.tangents);
    if (!a.colors.empty()) {
        m.colors = std::move(a.colors);
    } else if (!a.colors32.empty()) {
        m.colors.reserve(a.colors32.size());
        for (const Color32& c : a.colors32)
            m.colors.emplace_back(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
    }
    for (std::size_t set = 0; set < 4; ++set) m.uvs[set] = std::move(a.uv[set]);
    m.boneWeights.resize(a.boneWeights.size());
    for (std::size_t i = 0; i < a.boneWeights.size(); ++i)
        for (std::size_t s = 0; s < 4; ++s) {
            m.boneWeights[i].index[s] = static_cast<std::uint32_t>(a.boneWeights[i].boneIndex[s]);
            m.boneWeights[i].weight[s] = a.boneWeights[i].weight[s];
        }
    m.bindposes = std::move(a.bindposes);
    std::size_t total = 0;
    for (const auto& sm : a.subMeshes) total += sm.size();
    m.indices.reserve(total);
    for (const auto& sm : a.subMeshes) {
        m.submeshes.push_back(
            {static_cast<std::uint32_t>(m.indices.size()), static_cast<std::uint32_t>(sm.size())});
        for (std::int32_t i : sm) m.indices.push_back(static_cast<std::uint32_t>(i));
    }
    return m;
}

void RunMeshCut(CutProcedures& cut, SmMeshDatas& meshCopy) {
    meshCopy.ComputeVerticesWorldPos();
    cut.SliceMesh(meshCopy);
}

CutReport DivideCollider(const CutProcedures& cut, SmMeshDatas& shape) {
    shape.ComputeVerticesWorldPos();
    // Collider items of one cut run at once on several workers: each divides with its own
    // working lists.
    CutScratch scratch;
    return cut.DistinguishBothSideIndexes(shape, scratch);
}

std::vector<Vec3> PiecePositions(const SmMeshDatas& copy, bool positive) {
    const auto& points = positive ? copy.posPoints : copy.negPoints;
    std::vector<Vec3> out;
    out.reserve(points.size());
    for (std::int32_t v : points) out.push_back(copy.Vertices[static_cast<std::size_t>(v)]);
    return out;
}

}  // namespace sd::slicing
