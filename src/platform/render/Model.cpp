/*
 * Turns parsed model files into engine assets and scene objects. The registered loaders read a
 * file and either flatten it into one Mesh or pass it to Model::FromData, which builds the
 * materials and one mesh per distinct mesh and skin pair. InstantiateModel then walks the kept
 * node data, creating objects first and attaching renderers second. Instances share the model's
 * meshes and materials, so changing one of those shows in each instance.
 */
#include "platform/render/Model.h"

#include <filesystem>
#include <set>

#include "platform/core/Assert.h"
#include "platform/core/Assets.h"
#include "platform/core/Log.h"
#include "platform/model/ModelReader.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ProceduralMesh.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/Texture.h"

namespace sd {

namespace {

// One engine mesh from a file mesh; bind poses from the skin when there is one.
std::shared_ptr<Mesh> BuildMesh(const model::MeshData& src, const model::SkinData* skin) {
    // The source is copied, not moved, because another node may place the same file mesh with a
    // different skin and need it again.
    MeshArrays a;
    a.positions = src.positions;
    a.normals = src.normals;
    a.tangents = src.tangents;
    a.colors = src.colors;
    a.uvs = src.uvs;
    // Weights and bind poses go in together or not at all, so a mesh built without a skin carries
    // neither.
    if (skin && !src.boneWeights.empty()) {
        a.boneWeights = src.boneWeights;
        a.bindposes = skin->inverseBindMatrices;
    }
    // One submesh per primitive, empty ones included, keeps submesh numbers in step with the
    // material list InstantiateModel builds.
    for (const model::PrimitiveData& p : src.primitives) a.submeshes.push_back(p.indices);
    auto mesh = std::make_shared<Mesh>();
    mesh->name = src.name;
    mesh->SetArrays(std::move(a));
    return mesh;
}

std::shared_ptr<Material> BuildMaterial(const model::MaterialData& src,
                                        std::string_view assetPath) {
    auto m = std::make_shared<Material>();
    m->name = src.name;
    m->color = src.baseColor;
    if (!src.blend)
        m->color.w = 1.0f;  // the renderer blends anything below full alpha
    if (src.doubleSided)
        m->cullMode = CullMode::Off;
    m->emissionColor = Vec4(src.emissive, 1.0f);
    if (!src.baseColorTexture.empty()) {
        // The texture path is taken from the model's folder and tidied as text: models/figure.glb
        // with ../tex/a.png gives tex/a.png.
        const std::string texPath =
            (std::filesystem::path(assetPath).parent_path() / src.baseColorTexture)
                .lexically_normal()
                .generic_string();
        // Resolving first lets a missing texture leave mainTexture null, which draws as white, so
        // the base colour still shows.
        if (Assets::Resolve(texPath)) {
            m->mainTexture = Assets::Load<Texture>(texPath);
        } else {
            log::Warning("Model '{}': texture '{}' of material '{}' not found; drawn untextured",
                         assetPath, texPath, src.name);
        }
    }
    return m;
}

}  // namespace

// Materials keep the file's order because primitives refer to them by number. Meshes that no node
// places are not built. The data is taken by value so that its vertex arrays can be dropped before
// the rest is stored.
std::shared_ptr<Model> Model::FromData(model::ModelData data, std::string_view assetPath) {
    SD_ASSERT_MAIN_THREAD();
    auto m = std::make_shared<Model>();
    m->name = std::filesystem::path(assetPath).stem().string();
    for (const model::MaterialData& md : data.materials)
        m->materials_.push_back(BuildMaterial(md, assetPath));
    for (const model::NodeData& n : data.nodes) {
        if (n.mesh < 0)
            continue;
        const model::MeshData& src = data.meshes[static_cast<std::size_t>(n.mesh)];
        // A skin is of no use to a mesh without bone weights, so such a node is filed under -1 and
        // shares the unskinned mesh.
        const int skin = n.skin >= 0 && !src.boneWeights.empty() ? n.skin : -1;
        auto key = std::make_pair(n.mesh, skin);
        // Each pair is built once: mesh 2 placed by two nodes with skin 0 and by one without a
        // skin gives two engine meshes, (2, 0) and (2, -1).
        if (src.primitives.empty() || m->meshes_.count(key))
            continue;
        m->meshes_[key] =
            BuildMesh(src, skin >= 0 ? &data.skins[static_cast<std::size_t>(skin)] : nullptr);
    }
    // The engine meshes hold the vertices now; keep only what building objects needs.
    for (model::MeshData& md : data.meshes) {
        // Bone weights are dropped along with the other vertex arrays, so code running later must
        // ask MeshFor whether a mesh is skinned.
        model::MeshData kept;
        kept.name = std::move(md.name);
        kept.primitives.reserve(md.primitives.size());
        // The index lists are left empty, but the primitives keep their number and order, which
        // the material lists depend on.
        for (const model::PrimitiveData& p : md.primitives)
            kept.primitives.push_back({{}, p.material});
        md = std::move(kept);
    }
    m->data_ = std::move(data);
    return m;
}

std::shared_ptr<Mesh> Model::MeshFor(int mesh, int skin) const {
    SD_ASSERT_MAIN_THREAD();
    auto it = meshes_.find({mesh, skin});
    return it == meshes_.end() ? nullptr : it->second;
}

// Works in two passes over the nodes, because a skin's joints may be nodes that come after the one
// carrying the mesh; every object must exist before bones are linked.
GameObject* InstantiateModel(const Model& model, Transform* parent) {
    SD_ASSERT_MAIN_THREAD();
    const model::ModelData& d = model.data();
    GameObject* root = GameObject::Create(model.name.empty() ? "Model" : model.name, parent);
    std::vector<GameObject*> objects(d.nodes.size(), nullptr);
    for (std::size_t i = 0; i < d.nodes.size(); ++i) {
        const model::NodeData& n = d.nodes[i];
        // Nodes must be ordered with parents before children, since the parent's object is looked
        // up while the list is still being filled.
        Transform* under = n.parent >= 0 ? objects[static_cast<std::size_t>(n.parent)]->transform()
                                         : root->transform();
        objects[i] =
            GameObject::Create(n.name.empty() ? "node" + std::to_string(i) : n.name, under);
        objects[i]->transform()->SetLocalPose(n.translation, n.rotation, n.scale);
    }
    // Gives one material per primitive, in submesh order, with the default for primitives that
    // name none.
    auto materialsOf = [&](const model::MeshData& md) {
        std::vector<std::shared_ptr<Material>> out;
        for (const model::PrimitiveData& p : md.primitives)
            out.push_back(p.material >= 0 ? model.materials()[static_cast<std::size_t>(p.material)]
                                          : Material::Default());
        return out;
    };
    for (std::size_t i = 0; i < d.nodes.size(); ++i) {
        const model::NodeData& n = d.nodes[i];
        if (n.mesh < 0)
            continue;
        const model::MeshData& md = d.meshes[static_cast<std::size_t>(n.mesh)];
        // FromData files a mesh without bone weights under -1, so the lookup by skin finds nothing
        // and the node falls back to the unskinned mesh.
        const bool skinned = n.skin >= 0 && model.MeshFor(n.mesh, n.skin) != nullptr;
        std::shared_ptr<Mesh> mesh = model.MeshFor(n.mesh, skinned ? n.skin : -1);
        if (!mesh)
            continue;
        if (skinned) {
            const model::SkinData& skin = d.skins[static_cast<std::size_t>(n.skin)];
            auto r = std::make_unique<SkinnedMeshRenderer>();
            r->sharedMesh = mesh;
            r->sharedMaterials = materialsOf(md);
            // A set of the joint numbers makes the parent test below quick for skins with many
            // joints.
            std::set<int> joints(skin.joints.begin(), skin.joints.end());
            int rootJoint = skin.skeleton;
            for (int j : skin.joints) {
                r->bones.emplace_back(objects[static_cast<std::size_t>(j)]->transform());
                // Without a named skeleton, the first joint whose parent is not itself a joint
                // becomes the root. Joints 4, 5 and 6 with parents 3, 4 and 5 give 4. Bones are
                // added in the skin's joint order, which matches the bind poses.
                if (rootJoint < 0 && !joints.count(d.nodes[static_cast<std::size_t>(j)].parent))
                    rootJoint = j;
            }
            if (rootJoint >= 0)
                r->rootBone =
                    Ref<Transform>(objects[static_cast<std::size_t>(rootJoint)]->transform());
            objects[i]->AddComponent(std::move(r));
        } else {
            // An unskinned renderer takes its mesh from a filter on the same object, whereas the
            // skinned one above holds the mesh itself.
            auto f = std::make_unique<MeshFilter>();
            f->sharedMesh = mesh;
            objects[i]->AddComponent(std::move(f));
            auto r = std::make_unique<MeshRenderer>();
            r->sharedMaterials = materialsOf(md);
            objects[i]->AddComponent(std::move(r));
        }
    }
    return root;
}

std::shared_ptr<Mesh> MeshFromFlat(model::FlatMesh&& f) {
    SD_ASSERT_MAIN_THREAD();
    auto mesh = std::make_shared<Mesh>();
    // The cast picks out the MeshArrays part of the flat mesh, which is moved without copying
    // vertices; bounds are recalculated from the positions. The caller's flat mesh is used up.
    mesh->SetArrays(std::move(static_cast<MeshArrays&>(f)));
    return mesh;
}

void RegisterModelLoaders() {
    SD_ASSERT_MAIN_THREAD();
    // A mesh that cannot be loaded still shows, as a magenta box, so a broken path is seen.
    Assets::RegisterStandIn<Mesh>([] {
        auto box = ProceduralMesh::Build(ProceduralShape::Box, Vec3(1.0f), 1);
        box->name = "Missing";
        box->isFallback = true;
        return box;
    });
    // Each failure is logged with the asset path and returns null.
    Assets::RegisterLoader<Mesh>(
        [](const std::filesystem::path& file, std::string_view path) -> std::shared_ptr<Object> {
            if (!model::CanRead(std::string(path))) {
                log::Error("Mesh '{}': not a model file type that can be read", path);
                return nullptr;
            }
            Result<model::ModelData> r = model::ReadModel(file.string());
            if (!r.ok()) {
                log::Error("Mesh '{}' could not be read: {}", path, r.error());
                return nullptr;
            }
            // Flattening merges the file's meshes into one, so the node hierarchy is not available
            // from a Mesh asset; load a Model for that.
            Result<model::FlatMesh> flat = model::Flatten(*r);
            if (!flat.ok()) {
                log::Error("Mesh '{}' could not be read: {}", path, flat.error());
                return nullptr;
            }
            return MeshFromFlat(*std::move(flat));
        });
    Assets::RegisterLoader<Model>(
        [](const std::filesystem::path& file, std::string_view path) -> std::shared_ptr<Object> {
            if (!model::CanRead(std::string(path))) {
                log::Error("Model '{}': not a model file type that can be read", path);
                return nullptr;
            }
            Result<model::ModelData> r = model::ReadModel(file.string());
            if (!r.ok()) {
                log::Error("Model '{}' could not be read: {}", path, r.error());
                return nullptr;
            }
            // Passes the asset path rather than the disk path, because FromData resolves textures
            // and takes the model's name from it.
            return Model::FromData(*std::move(r), path);
        });
}

}  // namespace sd
