/*
 * Blends up to four bone matrices per vertex and applies the result to positions and normals; both
 * loops go through BlendSkinMatrix, so they treat missing weights and bones alike.
 */
#include "platform/render/Skinning.h"

namespace sd {

Mat4 BlendSkinMatrix(const BoneWeight& w, std::span<const Mat4> skin, const Mat4& unweighted) {
    Mat4 m(0.0f);
    float total = 0.0f;
    for (int k = 0; k < 4; ++k) {
        float wk = w.weight[static_cast<std::size_t>(k)];
        if (wk == 0.0f)
            continue;
        std::uint32_t b = w.index[static_cast<std::size_t>(k)];
        // With 5 skin matrices, weights of 0.75 on bone 2 and 0.25 on bone 9 give 0.75 * skin[2] +
        // 0.25 * unweighted.
        m += (b < skin.size() ? skin[b] : unweighted) * wk;
        total += wk;
    }
    // A vertex nobody moves stays with the renderer, so a half-weighted cut cap cannot fly off.
    if (total == 0.0f)
        return unweighted;
    return m;
}

void SkinPositions(std::span<const Vec3> positions, std::span<const BoneWeight> weights,
                   std::span<const Mat4> skin, const Mat4& unweighted, std::span<Vec3> out) {
    for (std::size_t i = 0; i < positions.size() && i < out.size(); ++i) {
        Mat4 m = i < weights.size() ? BlendSkinMatrix(weights[i], skin, unweighted) : unweighted;
        out[i] = Vec3(m * Vec4(positions[i], 1.0f));
    }
}

void SkinNormals(std::span<const Vec3> normals, std::span<const BoneWeight> weights,
                 std::span<const Mat4> skin, const Mat4& unweighted, std::span<Vec3> out) {
    for (std::size_t i = 0; i < normals.size() && i < out.size(); ++i) {
        Mat4 m = i < weights.size() ? BlendSkinMatrix(weights[i], skin, unweighted) : unweighted;
        // A w of 0 drops the matrix's translation, which must not bend a direction.
        Vec3 n = Vec3(m * Vec4(normals[i], 0.0f));
        float l = glm::length(n);
        // A normal squashed to almost nothing keeps its input value, since dividing by a length
        // near zero could give NaN.
        out[i] = l > 1e-8f ? n / l : normals[i];
    }
}

}  // namespace sd
