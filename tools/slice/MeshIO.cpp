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
    out.mesh = std::move(static_cast<MeshArrays&>(f));
    out.boneWorld = std::move(f.boneWorld);
    out.boneNames = std::move(f.boneNames);
    return out;
}

Result<> SaveMesh(const std::string& path, const MeshArrays& mesh,
                  const std::vector<Mat4>& boneWorld, const std::vector<std::string>& boneNames) {
    model::FlatMesh f;
    static_cast<MeshArrays&>(f) = mesh;
    f.boneWorld = boneWorld;
    f.boneNames = boneNames;
    return model::WriteFlatMesh(path, f, {.generator = "saberduel-slice"});
}

}  // namespace sd::slicing::io
