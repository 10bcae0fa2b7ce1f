#pragma once
/// Light: the one directional light of the scene. It shines along its transform's forward;
/// the first enabled light is used. Its ambient colour lights every lit surface from all
/// sides. Main thread only.

#include "platform/core/Component.h"
#include "platform/math/Math.h"

namespace sd {

class Light : public Behaviour {
public:
    Vec4 color{1.0f};
    /// Multiplies the colour.
    float intensity = 1.0f;
    /// Casts a shadow map.
    bool shadows = true;
    /// How dark a full shadow is, 0 (none) to 1 (no direct light at all).
    float shadowStrength = 0.8f;
    /// Light from every side on lit surfaces.
    Vec4 ambientColor{0.3f, 0.32f, 0.36f, 1.0f};

    /// The light the renderer uses this frame, or null.
    static Light* main();

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace sd
