#pragma once
/// WriteFlatMesh: writes one mesh as glTF 2.0 (.gltf with the buffer embedded, or .glb) or OBJ,
/// by the file's extension. The numbers are written as they are (no change of axes): the
/// slicing tool writes back in the axes it read. Any thread.

#include <string>

#include "platform/core/Result.h"
#include "platform/model/FlatMesh.h"

namespace sd::model {

/// How to write.
struct WriteOptions {
    /// Who wrote the file: an OBJ's first comment line ("# <generator>"), a glTF's
    /// `asset.generator`. Empty: none.
    std::string generator;
};

/// glTF: one node "piece" holding every submesh as a primitive; a mesh with bone weights and
/// bind poses gets a skin and one joint node per bone, placed at `boneWorld` and named by
/// `boneNames` ("bone<i>" past their end), so a viewer poses it where it was. OBJ: positions,
/// UV set 0, normals, one group per submesh; OBJ has no skins, so a skinned mesh is written
/// where its bones hold it (BakePose). Fails with the reason, one line, without the file name.
Result<> WriteFlatMesh(const std::string& path, const FlatMesh& mesh,
                       const WriteOptions& options = {});

}  // namespace sd::model
