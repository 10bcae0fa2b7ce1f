/*
 * Makes a texture at start, sets it as the target of the camera on the same object and puts it on
 * the target renderer's material. Camera, renderer material and this component share that one
 * texture through shared pointers.
 */
#include "toolkit/camera/CameraTextureVisual.h"

#include <cmath>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture.h"
#include "toolkit/input/SetupError.h"

namespace sd::toolkit {
namespace {

// A side of the picture in whole pixels; NaN and anything below 1 give 1.
int Side(float v) {
    // The negated test is what catches NaN: any ordered comparison with it is false, so `v < 1.0f`
    // would let it through to the cast.
    if (!(v >= 1.0f))
        return 1;
    // Limited while still a float, since casting a value outside the range of int is undefined;
    // 300.7 gives 300 and 9000 gives 4096.
    return static_cast<int>(std::min(v, 4096.0f));
}

}  // namespace

void CameraTextureVisual::Start() {
    Camera* camera = GetComponent<Camera>();
    if (!camera) {
        SetupError(*this, "CameraTextureVisual", "no Camera beside it");
        return;
    }
    const int w = Side(Resolution.x), h = Side(Resolution.y);
    if (!(Resolution.x >= 1.0f) || !(Resolution.y >= 1.0f))
        log::Warning("CameraTextureVisual at {}: resolution {}x{} is below 1; it becomes {}x{}",
                     gameObject()->Path(), Resolution.x, Resolution.y, w, h);
    renderTexture =
        Texture::FromPixels(w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 4, 0),
                            gameObject()->name + " view");
    camera->targetTexture = renderTexture;
    Renderer* screen = TargetRenderer.Get();
    if (!screen) {
        SetupError(*this, "CameraTextureVisual", "no TargetRenderer");
        return;
    }
    screen->material()->mainTexture = renderTexture;
}

void CameraTextureVisual::OnDestroy() {
    // Cleared only if the camera still draws into this texture, so a target set by other code
    // stays.
    if (Camera* camera = GetComponent<Camera>(); camera && camera->targetTexture == renderTexture)
        camera->targetTexture.reset();
}

}  // namespace sd::toolkit
