#include "platform/render/MeshFilter.h"

#include "platform/core/GameObject.h"
#include "platform/render/Renderer.h"

namespace sd {

void MeshFilter::OnEnable() {
    // A filter added after its renderer was enabled (a procedural mesh builds one in Awake)
    // is drawn from this frame on.
    for (const auto& c : gameObject()->Components())
        if (auto* r = dynamic_cast<Renderer*>(c.get()); r && !r->meshFilter())
            r->FindMeshFilter();
}

}  // namespace sd
