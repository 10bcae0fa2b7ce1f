// glTF 2.0 and OBJ files for saberduel-slice, through the engine's model reader and writer. The
// tool cuts in the files' own axes (no mirroring for the engine) and with the weights as
// written, so a cut lands where the file's numbers say.
#include "slice/MeshIO.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "platform/model/FlatMesh.h"
#include "platform/model/ModelReader.h"
#include "platform/model/ModelWriter.h"

namespace sd::slicing::io {

namespace {

// An OBJ is one mesh at the origin: its arrays are taken as they are.
model::FlatMesh ObjMesh(model::ModelData& m) {
    model::FlatMesh f;
    model::MeshData& mesh = m.meshes.front();
    f.positions = std::move(mesh.positions);
    f.normals = std::move(mesh.normals);
    f.uvs = std::move(mesh.uvs);
    for (auto& p : mesh.primitives) {
        f.submeshes.push_back(std::move(p.indices));
        f.submeshMaterials.push_back(p.material);
    }
    return f;
}

}  // namespace

Result<LoadedMesh> LoadMesh(const std::string& path) {
    LoadedMesh out;
    Result<model::ModelData> read =
        model::ReadModel(path, {.axes = model::Axes::File, .normalizeWeights = false});
    if (!read.ok())
        return Fail(read.error());
    std::string ext = std::filesystem::path(path).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const bool obj = ext == ".obj";
    model::FlatMesh f;
    if (obj) {
        f = ObjMesh(*read);
    } else {
        Result<model::FlatMesh> flat = model::Flatten(*read);
        if (!flat.ok())
            return Fail(flat.error());
        f = *std::move(flat);
    }
    MeshArrays& M = out.mesh;
    M.vertices = std::move(f.positions);
    M.normals = std::move(f.normals);
    M.tangents = std::move(f.tangents);
    M.colors = std::move(f.colors);
    M.uv = std::move(f.uvs);
    M.boneWeights.reserve(f.joints.size());
    for (std::size_t i = 0; i < f.joints.size(); ++i) {
        BoneWeight bw;
        for (std::size_t s = 0; s < 4; ++s) {
            bw.boneIndex[s] = static_cast<std::int32_t>(f.joints[i][s]);
            bw.weight[s] = f.weights[i][static_cast<int>(s)];
        }
        M.boneWeights.push_back(bw);
    }
    M.bindposes = std::move(f.bindposes);
    for (auto& s : f.submeshes) M.subMeshes.emplace_back(s.begin(), s.end());
    out.boneWorld = std::move(f.boneWorld);
    out.boneNames = std::move(f.boneNames);
    return out;
}

Result<> SaveMesh(const std::string& path, const MeshArrays& mesh,
                  const std::vector<Mat4>& boneWorld, const std::vector<std::string>& boneNames) {
    model::FlatMesh f;
    f.positions = mesh.vertices;
    f.normals = mesh.normals;
    f.tangents = mesh.tangents;
    f.colors = mesh.colors;
    f.uvs = mesh.uv;
    for (const BoneWeight& bw : mesh.boneWeights) {
        std::array<std::uint32_t, 4> j{};
        Vec4 w(0.0f);
        for (std::size_t s = 0; s < 4; ++s) {
            // A slot without weight names no bone (removed bones come out as negative indices).
            const bool used = bw.weight[s] > 0;
            j[s] = used ? static_cast<std::uint32_t>(bw.boneIndex[s]) : 0u;
            w[static_cast<int>(s)] = used ? bw.weight[s] : 0.0f;
        }
        f.joints.push_back(j);
        f.weights.push_back(w);
    }
    f.bindposes = mesh.bindposes;
    f.boneWorld = boneWorld;
    f.boneNames = boneNames;
    for (const auto& s : mesh.subMeshes) {
        std::vector<std::uint32_t> tris;
        tris.reserve(s.size());
        for (std::int32_t i : s) tris.push_back(static_cast<std::uint32_t>(i));
        f.submeshes.push_back(std::move(tris));
    }
    return model::WriteFlatMesh(path, f, {.generator = "saberduel-slice"});
}

}  // namespace sd::slicing::io
