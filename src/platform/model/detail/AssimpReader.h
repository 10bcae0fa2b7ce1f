#pragma once
// The assimp half of ReadModel: FBX, Collada, DirectX .x, 3DS and every other format assimp
// reads (glTF and OBJ stay with our own readers), in the file's own axes.

#include <string>

#include "platform/core/Result.h"
#include "platform/model/ModelData.h"

namespace sd::model::detail {

// True when assimp reads files with this lower-case extension (without the dot) and no reader
// of ours does.
bool AssimpReads(const std::string& extension);

// The node hierarchy, one mesh per node holding meshes (each assimp mesh a primitive), a skin
// per skinned node (its bones' nodes, offset matrices as inverse bind matrices, at most four
// weights per vertex) and the materials. Fails with the reason.
Result<ModelData> ReadAssimp(const std::string& path);

}  // namespace sd::model::detail
