#pragma once
/// MeshFilter: names the mesh a MeshRenderer on the same object draws. Main thread only.

#include <memory>

#include "platform/core/Component.h"
#include "platform/render/Mesh.h"

namespace sd {

class MeshFilter : public Component {
public:
    /// The mesh (shared with every other user of the asset).
    std::shared_ptr<Mesh> sharedMesh;

    /// Tells the renderers on the object that their mesh comes from here.
    void OnEnable() override;
};

}  // namespace sd
