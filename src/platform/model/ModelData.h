#pragma once
/// ModelData: what a model file holds, as plain arrays — the node hierarchy of its default
/// scene, its meshes, skins and materials. Made by ReadModel; any thread may read or keep it
/// (it owns everything and shares nothing).
///
/// Axes: ReadModel hands it over in the engine's axes unless asked to keep the file's (see
/// ReadOptions in ModelReader.h for the rule).

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/math/Math.h"
#include "platform/mesh/MeshArrays.h"

namespace sd::model {

/// One node of the default scene. Nodes are listed parents first (depth first, children in
/// file order), so a node's parent always has a smaller index.
struct NodeData {
    std::string name;                       ///< as in the file; may be empty
    int fileIndex = 0;                      ///< the node's index in the file (names nameless bones)
    int parent = -1;                        ///< index into ModelData::nodes; -1 for a scene root
    std::vector<int> children;              ///< indices into ModelData::nodes, in file order
    Vec3 translation{0.0f};                 ///< local position, metres
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};  ///< local rotation (normalised)
    Vec3 scale{1.0f};                       ///< local scale
    /// The file gave a matrix; `matrix` is it exactly, and the TRS above is its decomposition
    /// (shear, if any, is lost there but not in `matrix`).
    bool hasMatrix = false;
    Mat4 matrix{1.0f};
    int mesh = -1;  ///< index into ModelData::meshes; -1: none
    int skin = -1;  ///< index into ModelData::skins; -1: none

    /// The local matrix: `matrix` when the file gave one, else translate * rotate * scale.
    Mat4 LocalMatrix() const;
};

/// A triangle list drawn with one material: one glTF primitive, or one OBJ group.
struct PrimitiveData {
    std::vector<std::uint32_t> indices;  ///< three per triangle, into the mesh's vertex arrays
    int material = -1;                   ///< index into ModelData::materials; -1: none
};

/// One mesh: vertex arrays shared by its primitives (each primitive's own vertices appended in
/// order; primitives over the very same accessors share one copy). An empty per-vertex array means
/// no primitive had the attribute; when only some had it the others are filled with normal (0, 1,
/// 0), tangent (1, 0, 0, 1), colour white, UV 0.
struct MeshData {
    std::string name;
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Vec4> tangents;  ///< xyz direction, w handedness (+1 or -1)
    std::vector<Vec4> colors;    ///< RGBA 0..1
    std::array<std::vector<Vec2>, 4> uvs;
    /// Skinning: four joint slots per vertex (indices into the skin's joint list) and their
    /// weights; empty when the mesh has none. A primitive without them gets joint 0 weight 0.
    std::vector<BoneWeight> boneWeights;
    std::vector<PrimitiveData> primitives;
};

/// A skin: the joints a skinned mesh follows and their inverse bind matrices.
struct SkinData {
    std::string name;
    /// Node indices, one per joint. -1 only in a skin that no scene node uses, for a joint
    /// outside the default scene.
    std::vector<int> joints;
    /// One per joint: mesh space to the joint's space in the rest pose (identity when the file
    /// gives none).
    std::vector<Mat4> inverseBindMatrices;
    int skeleton = -1;  ///< node index of the skeleton root when the file names one; -1: none
};

/// A surface: the parts of a glTF metallic-roughness material the game draws with.
struct MaterialData {
    std::string name;
    Vec4 baseColor{1.0f};  ///< RGBA 0..1
    Vec3 emissive{0.0f};   ///< RGB 0..1
    /// The base colour image as the file names it (a path relative to the model's folder,
    /// %-escapes decoded); empty when there is none or the image is embedded.
    std::string baseColorTexture;
    /// The file asks for blending by the base colour's alpha ("BLEND"); otherwise the surface
    /// is opaque whatever the alpha says.
    bool blend = false;
    /// Both faces are drawn.
    bool doubleSided = false;
};

/// A whole model file.
struct ModelData {
    std::vector<NodeData> nodes;
    std::vector<int> roots;  ///< scene root nodes, in file order
    std::vector<MeshData> meshes;
    std::vector<SkinData> skins;
    std::vector<MaterialData> materials;

    /// The rest-pose world matrix of every node (parents applied), parallel to `nodes`.
    std::vector<Mat4> WorldMatrices() const;
};

}  // namespace sd::model
