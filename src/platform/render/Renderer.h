#pragma once
/// Renderer: the base of everything drawn with materials. It registers with the render
/// layer while active and enabled; a plain Renderer (or MeshRenderer) draws the mesh of the
/// MeshFilter on its object. Main thread only.

#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/render/Material.h"

namespace sd {

class MeshFilter;

class Renderer : public Behaviour {
public:
    /// One material per submesh; a submesh past the end uses the last one.
    std::vector<std::shared_ptr<Material>> sharedMaterials;
    /// Draws into the light's shadow map.
    bool castShadows = true;
    /// Darkened by shadows of others.
    bool receiveShadows = true;

    /// The first material (null when there is none).
    std::shared_ptr<Material> sharedMaterial() const {
        return sharedMaterials.empty() ? nullptr : sharedMaterials.front();
    }
    /// Sets the first material.
    void SetSharedMaterial(std::shared_ptr<Material> m);
    /// The renderer's own first material: a copy of the shared one made at the first call
    /// (a plain material when there is none) and put in its place, so changing it changes
    /// this renderer alone.
    std::shared_ptr<Material> material();

    /// The MeshFilter whose mesh this renderer draws (null when the object has none).
    MeshFilter* meshFilter() const { return meshFilter_.Get(); }

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class MeshFilter;
    // Looked up when the renderer is enabled and whenever a MeshFilter on the object is, so
    // the frame never searches the object's components.
    void FindMeshFilter();
    Ref<MeshFilter> meshFilter_;
    std::shared_ptr<Material> own_;
};

}  // namespace sd
