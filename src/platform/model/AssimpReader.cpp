/*
 * Reads a model file through Assimp and copies it into ModelData. Materials come first, then the
 * flattened node tree, then a mesh, and a skin if it has bones, for the nodes that hold triangles.
 * That order matters: bones are looked up by node name and material indices are checked against
 * the finished material list. Assimp's scene belongs to the importer local to ReadAssimp, so what
 * the result needs is copied out before it returns. A failure at any step gives an error message
 * instead of a partly filled model.
 */
#include "platform/model/detail/AssimpReader.h"

#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <algorithm>
#include <assimp/Importer.hpp>
#include <cmath>
#include <map>
#include <unordered_map>
#include <vector>

#include <glm/gtx/matrix_decompose.hpp>

namespace sd::model::detail {

namespace {

// assimp matrices are row-major.
Mat4 ToMat4(const aiMatrix4x4& a) {
    // glm takes the column first, so the indices swap: the X translation at a[0][3] lands in
    // m[3][0].
    Mat4 m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m[c][r] = a[static_cast<unsigned>(r)][static_cast<unsigned>(c)];
    return m;
}

bool Finite(const Mat4& m) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            if (!std::isfinite(m[c][r]))
                return false;
    return true;
}

// Stores the transform twice, as the exact matrix and as separate translation, rotation and scale.
// Skew and perspective are dropped from the separate parts and survive only in the matrix.
void SetLocal(NodeData& n, const Mat4& local) {
    n.hasMatrix = true;
    n.matrix = local;
    Vec3 skew;
    Vec4 perspective;
    // Decomposing fails for a matrix that cannot be inverted, such as one with an axis scaled to
    // 0. The parts then keep just the translation, which is column 3, while n.matrix still holds
    // the whole transform.
    if (!glm::decompose(n.matrix, n.scale, n.rotation, n.translation, skew, perspective)) {
        n.translation = Vec3(local[3]);
        n.rotation = Quat(1.0f, 0.0f, 0.0f, 0.0f);
        n.scale = Vec3(1.0f);
    }
    n.rotation = glm::normalize(n.rotation);
}

MaterialData ReadMaterial(const aiMaterial& src) {
    MaterialData m;
    m.name = src.GetName().C_Str();
    aiColor4D c;
    // The diffuse colour is asked for only when there is no base colour; with neither, baseColor
    // keeps its default.
    if (src.Get(AI_MATKEY_BASE_COLOR, c) == AI_SUCCESS ||
        src.Get(AI_MATKEY_COLOR_DIFFUSE, c) == AI_SUCCESS)
        m.baseColor = Vec4(c.r, c.g, c.b, c.a);
    float opacity = 1.0f;
    // Opacity multiplies the alpha already read: alpha 0.8 with opacity 0.5 gives 0.4 and turns
    // blending on. A NaN opacity fails the comparison and changes nothing.
    if (src.Get(AI_MATKEY_OPACITY, opacity) == AI_SUCCESS && opacity < 1.0f) {
        m.baseColor.w *= opacity;
        m.blend = true;
    }
    if (src.Get(AI_MATKEY_COLOR_EMISSIVE, c) == AI_SUCCESS)
        m.emissive = Vec3(c.r, c.g, c.b);
    int twoSided = 0;
    if (src.Get(AI_MATKEY_TWOSIDED, twoSided) == AI_SUCCESS)
        m.doubleSided = twoSided != 0;
    aiString tex;
    // Embedded textures are named "*<index>": not a path.
    if ((src.GetTexture(aiTextureType_BASE_COLOR, 0, &tex) == AI_SUCCESS ||
         src.GetTexture(aiTextureType_DIFFUSE, 0, &tex) == AI_SUCCESS) &&
        tex.length > 0 && tex.C_Str()[0] != '*')
        m.baseColorTexture = tex.C_Str();
    // Files written on Windows may hold backslashes in their texture paths.
    std::replace(m.baseColorTexture.begin(), m.baseColorTexture.end(), '\\', '/');
    // Bad components are replaced one by one, so the good ones stay: base colour falls back to 1
    // and emissive to 0.
    for (int k = 0; k < 4; ++k)
        if (!std::isfinite(m.baseColor[k]))
            m.baseColor[k] = 1.0f;
    for (int k = 0; k < 3; ++k)
        if (!std::isfinite(m.emissive[k]))
            m.emissive[k] = 0.0f;
    return m;
}

// Appends one assimp mesh to `M` as a primitive; bone weights go to `M` with joint slots into
// `skin`, whose joint list grows with bones not seen before.
bool AppendMesh(const aiMesh& a, const std::unordered_map<std::string, int>& nodeByName,
                MeshData& M, SkinData& skin, std::map<int, std::uint32_t>& jointOfNode,
                std::string& err) {
    // Must be read before the positions are appended: it is where this mesh's vertices start in M,
    // and the bone and triangle indices below are shifted by it.
    const std::size_t base = M.positions.size();
    const std::size_t n = a.mNumVertices;
    // Sets err and returns false in one step, with the mesh name cut to 64 characters. M may be
    // half filled by then; the caller gives up the whole read.
    auto fail = [&](const std::string& what) {
        err = "mesh '" + std::string(a.mName.C_Str()).substr(0, 64) + "': " + what;
        return false;
    };
    for (std::size_t i = 0; i < n; ++i) {
        const aiVector3D& p = a.mVertices[i];
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            return fail("a position is not finite");
        M.positions.push_back({p.x, p.y, p.z});
    }
    // Keeps an attribute array either empty or as long as the positions, though the meshes joined
    // in M may differ in what they carry. If 100 vertices without colours are followed by 50 with
    // them, the first 100 are filled with the fallback before the 50 are added. In the opposite
    // order, the last 50 get the fallback.
    auto fill = [&](auto& dst, bool has, auto get, auto fallback) {
        if (!has && dst.empty())
            return;
        if (dst.size() < base)
            dst.resize(base, fallback);
        for (std::size_t i = 0; i < n; ++i) dst.push_back(has ? get(i) : fallback);
    };
    fill(
        M.normals, a.HasNormals(),
        [&](std::size_t i) {
            const aiVector3D& v = a.mNormals[i];
            return Vec3(v.x, v.y, v.z);
        },
        Vec3(0, 1, 0));
    fill(
        M.tangents, a.HasTangentsAndBitangents(),
        [&](std::size_t i) {
            const aiVector3D& t = a.mTangents[i];
            const aiVector3D& b = a.mBitangents[i];
            const Vec3 nn = a.HasNormals() ? Vec3(a.mNormals[i].x, a.mNormals[i].y, a.mNormals[i].z)
                                           : Vec3(0, 1, 0);
            // w tells which way the bitangent points, so that cross(normal, tangent) * w gives it
            // back. Mirrored texture coordinates give -1.
            const float w = glm::dot(glm::cross(nn, Vec3(t.x, t.y, t.z)), Vec3(b.x, b.y, b.z)) < 0
                                ? -1.0f
                                : 1.0f;
            return Vec4(t.x, t.y, t.z, w);
        },
        Vec4(1, 0, 0, 1));
    fill(
        M.colors, a.HasVertexColors(0),
        [&](std::size_t i) {
            const aiColor4D& c = a.mColors[0][i];
            return Vec4(c.r, c.g, c.b, c.a);
        },
        Vec4(1.0f));
    for (unsigned k = 0; k < 4; ++k)
        fill(
            M.uvs[k], a.HasTextureCoords(k),
            [&](std::size_t i) {
                const aiVector3D& t = a.mTextureCoords[k][i];
                return Vec2(t.x, t.y);
            },
            Vec2(0.0f));

    // Also grows when only an earlier mesh in M had bones; otherwise the weights would fall out of
    // step with the positions.
    if (a.HasBones() || !M.boneWeights.empty())
        M.boneWeights.resize(base + n);
    for (unsigned b = 0; b < a.mNumBones; ++b) {
        const aiBone& bone = *a.mBones[b];
        auto it = nodeByName.find(bone.mName.C_Str());
        if (it == nodeByName.end())
            return fail("bone '" + std::string(bone.mName.C_Str()).substr(0, 64) +
                        "' names no node");
        // emplace leaves a known joint alone and returns its slot, so meshes under one node share
        // a joint list. A new joint gets the current list length, which is why the two pushes
        // below must stay together.
        auto [slot, isNew] =
            jointOfNode.emplace(it->second, static_cast<std::uint32_t>(skin.joints.size()));
        if (isNew) {
            const Mat4 offset = ToMat4(bone.mOffsetMatrix);
            if (!Finite(offset))
                return fail("the offset matrix of bone '" +
                            std::string(bone.mName.C_Str()).substr(0, 64) + "' is not finite");
            skin.joints.push_back(it->second);
            skin.inverseBindMatrices.push_back(offset);
        }
        for (unsigned w = 0; w < bone.mNumWeights; ++w) {
            const aiVertexWeight& vw = bone.mWeights[w];
            // The vertex number comes from the file, so it is checked before it is used to index
            // boneWeights.
            if (vw.mVertexId >= n || !std::isfinite(vw.mWeight))
                return fail("a bone weight is out of range or not finite");
            auto& j = M.boneWeights[base + vw.mVertexId].index;
            auto& wt = M.boneWeights[base + vw.mVertexId].weight;
            // Keep the four strongest influences.
            int weakest = 0;
            // Finds the slot with the lowest weight, the first one on a tie. With 0.4, 0.3, 0.2
            // and 0.1 held, a new 0.25 replaces the 0.1, while a new 0.05 is dropped.
            for (int s = 1; s < 4; ++s)
                if (wt[s] < wt[weakest])
                    weakest = s;
            if (vw.mWeight > wt[weakest]) {
                wt[weakest] = vw.mWeight;
                j[static_cast<std::size_t>(weakest)] = slot->second;
            }
        }
    }

    PrimitiveData prim;
    prim.material = static_cast<int>(a.mMaterialIndex);
    prim.indices.reserve(static_cast<std::size_t>(a.mNumFaces) * 3);
    for (unsigned f = 0; f < a.mNumFaces; ++f) {
        const aiFace& face = a.mFaces[f];
        if (face.mNumIndices != 3)
            continue;  // points and lines
        for (unsigned c = 0; c < 3; ++c) {
            // Checked against this mesh's own count before the shift; afterwards, a bad index
            // could land on a vertex of another mesh in M. With base 100, index 3 becomes 103.
            if (face.mIndices[c] >= n)
                return fail("a triangle index is out of range");
            prim.indices.push_back(static_cast<std::uint32_t>(base + face.mIndices[c]));
        }
    }
    // Pushed even when it has no indices, because the caller takes primitives.back() to be this
    // mesh's.
    M.primitives.push_back(std::move(prim));
    return true;
}

}  // namespace

bool AssimpReads(const std::string& extension) {
    if (extension.empty() || extension == "gltf" || extension == "glb" || extension == "obj")
        return false;
    // Made once, on the first call that gets past the test above, because constructing an Importer
    // sets up its whole set of format readers.
    static const Assimp::Importer importer;
    return importer.IsExtensionSupported("." + extension);
}

Result<ModelData> ReadAssimp(const std::string& path) {
    ModelData out;
    std::string err;
    Assimp::Importer importer;
    // Plain nodes instead of FBX's pivot helper nodes; no points or lines.
    importer.SetPropertyBool(AI_CONFIG_IMPORT_FBX_PRESERVE_PIVOTS, false);
    // Takes effect through the SortByPType step below, which splits mixed meshes by primitive type
    // and drops the types named here.
    importer.SetPropertyInteger(AI_CONFIG_PP_SBP_REMOVE,
                                aiPrimitiveType_POINT | aiPrimitiveType_LINE);
    // Matches the four slots a vertex has in AppendMesh; the LimitBoneWeights step applies it.
    importer.SetPropertyInteger(AI_CONFIG_PP_LBW_MAX_WEIGHTS, 4);
    // Shared corners become shared vertices, so a cut sees one connected surface.
    const aiScene* scene = importer.ReadFile(
        path, aiProcess_Triangulate | aiProcess_JoinIdenticalVertices | aiProcess_SortByPType |
                  aiProcess_LimitBoneWeights | aiProcess_ValidateDataStructure);
    if (!scene || !scene->mRootNode || (scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE)) {
        std::string why = importer.GetErrorString();
        // Keeps the first line of the message; without a line break, find gives npos and the whole
        // text stays.
        why = why.substr(0, why.find('\n'));
        if (why.size() > 160)
            why = why.substr(0, 160) + "...";
        err = why.empty() ? "not a readable model file" : why;
        return Fail(err);
    }

    for (unsigned i = 0; i < scene->mNumMaterials; ++i)
        out.materials.push_back(ReadMaterial(*scene->mMaterials[i]));

    // Nodes parents first, depth first, children in file order; a stack, not recursion.
    std::vector<const aiNode*> source;
    std::unordered_map<std::string, int> nodeByName;
    std::vector<std::pair<const aiNode*, int>> stack{{scene->mRootNode, -1}};
    constexpr std::size_t kMaxNodes = 1u << 20;
    while (!stack.empty()) {
        // Copies the entry, because pop_back destroys the one on the stack.
        auto [src, parent] = stack.back();
        stack.pop_back();
        if (out.nodes.size() >= kMaxNodes)
            return Fail("more than " + std::to_string(kMaxNodes) + " nodes");
        const int self = static_cast<int>(out.nodes.size());
        NodeData node;
        node.name = src->mName.C_Str();
        node.fileIndex = self;
        node.parent = parent;
        const Mat4 local = ToMat4(src->mTransformation);
        if (!Finite(local))
            return Fail("node '" + node.name.substr(0, 64) + "' has a matrix that is not finite");
        SetLocal(node, local);
        out.nodes.push_back(std::move(node));
        // Grows in step with out.nodes, so source[i] is the Assimp node behind out.nodes[i]; the
        // mesh loop below depends on it.
        source.push_back(src);
        // emplace keeps the first node when a name repeats, so bones with that name go to the
        // earlier one.
        nodeByName.emplace(src->mName.C_Str(), self);
        // The parent is already in out.nodes, since a node's children reach the stack only after
        // the node itself is stored.
        if (parent >= 0)
            out.nodes[static_cast<std::size_t>(parent)].children.push_back(self);
        else
            out.roots.push_back(self);
        // Pushed last to first, so the first child is popped first. With children A and B, A and
        // everything under it come out before B.
        for (unsigned c = src->mNumChildren; c-- > 0;) stack.push_back({src->mChildren[c], self});
    }

    // One mesh (and skin, when skinned) per node that holds meshes.
    for (std::size_t i = 0; i < source.size(); ++i) {
        const aiNode& src = *source[i];
        if (src.mNumMeshes == 0)
            continue;
        MeshData mesh;
        mesh.name = src.mName.C_Str();
        SkinData skin;
        skin.name = mesh.name;
        // Lives for one node, so the meshes of that node share one skin and its joint numbering.
        std::map<int, std::uint32_t> jointOfNode;
        for (unsigned k = 0; k < src.mNumMeshes; ++k) {
            if (src.mMeshes[k] >= scene->mNumMeshes)
                return Fail("a node names a mesh that does not exist");
            const aiMesh& a = *scene->mMeshes[src.mMeshes[k]];
            if (!(a.mPrimitiveTypes & aiPrimitiveType_TRIANGLE))
                continue;
            if (!AppendMesh(a, nodeByName, mesh, skin, jointOfNode, err))
                return Fail(err);
            // Relies on AppendMesh having just added one primitive. An index past the material
            // list becomes -1.
            if (mesh.primitives.back().material >= static_cast<int>(out.materials.size()))
                mesh.primitives.back().material = -1;
        }
        // Reached when the node's meshes held no triangles; it stays in the tree without a mesh.
        if (mesh.primitives.empty())
            continue;
        // The index is taken before the push, so it is the place the mesh is about to fill. A mesh
        // used by two nodes is copied for each of them.
        out.nodes[i].mesh = static_cast<int>(out.meshes.size());
        out.meshes.push_back(std::move(mesh));
        if (!skin.joints.empty()) {
            out.nodes[i].skin = static_cast<int>(out.skins.size());
            out.skins.push_back(std::move(skin));
        }
    }
    if (out.meshes.empty())
        return Fail("the file holds no triangle mesh");
    return out;
}

}  // namespace sd::model::detail
