#pragma once
/// CameraTextureVisual: makes the camera on its object draw into a texture of its own and shows
/// that texture on a renderer (a monitor on the courtyard wall). Main thread only.

#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/math/Math.h"

namespace sd {
class Renderer;
class Texture;
}  // namespace sd

namespace sd::toolkit {

class CameraTextureVisual : public Behaviour {
public:
    /// The renderer that shows the picture (its own copy of its material gets the texture).
    Ref<Renderer> TargetRenderer;
    /// Texture size in pixels; each side is made whole, and below 1 becomes 1.
    Vec2 Resolution{256.0f, 256.0f};
    /// The texture made before the first frame.
    std::shared_ptr<Texture> renderTexture;

    void Start() override;
    void OnDestroy() override;
};

}  // namespace sd::toolkit
