#pragma once
/// ReadModel: reads a glTF 2.0 (.gltf, .glb) or Wavefront OBJ (.obj) file into ModelData with
/// our own readers, and FBX, Collada, DirectX .x, 3DS and the other formats assimp knows
/// through assimp (bones, weights and bind poses included). Any thread (no shared state); the
/// caller logs a failure with the path.
///
///     Result<model::ModelData> r = model::ReadModel("content/models/crate.glb");
///     if (!r.ok()) log::Error("Model '{}' could not be read: {}", path, r.error());

#include <string>

#include "platform/core/Result.h"
#include "platform/model/ModelData.h"

namespace sd::model {

/// Which axes the data comes out in.
///
/// glTF (and OBJ) are right-handed: +Y up, +X to the model's left, a model's front faces +Z.
/// The engine is left-handed: +Y up, +Z forward, +X right. Reading for the engine mirrors X,
/// which keeps up as up and a model's front facing +Z, and turns its left side to our -X:
///   - positions, normals, translations: x -> -x
///   - tangents: (x, y, z, w) -> (-x, y, z, -w) (the mirror flips the bitangent's handedness)
///   - rotations: quaternion (x, y, z, w) -> (x, -y, -z, w)
///   - matrices (node matrices, inverse bind matrices): M -> S * M * S, S = diag(-1, 1, 1, 1)
///   - triangles: (a, b, c) -> (a, c, b), so the front side stays the side the normals face
///   - glTF UVs: v -> 1 - v (glTF puts v = 0 at the top of an image, the engine at the
///     bottom); OBJ and assimp UVs already put v = 0 at the bottom and are kept.
/// Scales are unchanged.
enum class Axes {
    Engine,  ///< the engine's axes (for everything the game draws)
    File,    ///< exactly the file's numbers (the slicing tool cuts and writes in these)
};

/// How to read.
struct ReadOptions {
    Axes axes = Axes::Engine;
    /// Scales each vertex's four weights to sum to 1 (a vertex with no weight keeps zeros).
    bool normalizeWeights = true;
};

/// Reads the file at `path` (by extension: .gltf, .glb, .obj, or one assimp reads; a .gltf
/// holding binary glTF is read as binary). Triangle primitives only: points, lines, strips and
/// fans are left out. Embedded images are not decoded (only image file paths are kept).
/// assimp formats: one mesh per node that holds meshes (each of its meshes a primitive), a
/// skin per skinned node with each bone's offset matrix as its inverse bind matrix, vertices
/// that share every attribute merged, at most four weights per vertex.
/// Fails with the reason, one line, without the file name.
Result<ModelData> ReadModel(const std::string& path, const ReadOptions& options = {});

/// True when ReadModel reads files of this name's extension.
bool CanRead(const std::string& path);

/// Mirrors a model read with Axes::File into the engine's axes (the rule above);
/// `uvsFromBottom` (OBJ, assimp) leaves the UVs alone.
void ConvertToEngineAxes(ModelData& model, bool uvsFromBottom);

}  // namespace sd::model
