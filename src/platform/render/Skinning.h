#pragma once
/// The reference skinning on plain arrays: what the GPU skinning must match, and what the
/// null device and mesh baking use. Any thread; touches plain data only.

#include <span>

#include "platform/math/Math.h"
#include "platform/render/Mesh.h"

namespace sd {

/// Skins positions: out[i] = sum_k weight_k * skin[index_k] * positions[i]. Weights are used
/// as given (not renormalised); a vertex whose weights sum to zero, or that names a bone past
/// the end of `skin`, takes `unweighted` for that share. `out` has positions.size() entries.
void SkinPositions(std::span<const Vec3> positions, std::span<const BoneWeight> weights,
                   std::span<const Mat4> skin, const Mat4& unweighted, std::span<Vec3> out);
/// Skins normals the same way (directions, renormalised).
void SkinNormals(std::span<const Vec3> normals, std::span<const BoneWeight> weights,
                 std::span<const Mat4> skin, const Mat4& unweighted, std::span<Vec3> out);
/// The blended skin matrix of one vertex.
Mat4 BlendSkinMatrix(const BoneWeight& w, std::span<const Mat4> skin, const Mat4& unweighted);

}  // namespace sd
