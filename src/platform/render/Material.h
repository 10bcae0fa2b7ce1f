#pragma once
/// Material: how a surface shades. Data asset ({"type": "Material", "fields": {...}}) or made
/// in code; shared by every renderer that names it. Main thread only.

#include <memory>

#include "platform/core/Object.h"
#include "platform/math/Math.h"
#include "platform/render/Texture.h"

namespace sd {

/// Lit: the directional light, its shadow and ambient light. Unlit: colour and texture as
/// they are. AdditiveGlow: added onto what is behind it, without depth writes (blades,
/// sparks, trails).
enum class MaterialMode { Lit = 0, Unlit = 1, AdditiveGlow = 2 };
/// Which triangle faces are not drawn.
enum class CullMode { Back = 0, Front = 1, Off = 2 };

class Material : public Object {
public:
    /// Base colour, RGBA 0..1, multiplied with the texture.
    Vec4 color{1.0f};
    /// Emitted light colour (black: none); added after lighting.
    Vec4 emissionColor{0.0f, 0.0f, 0.0f, 1.0f};
    /// Multiplies the emission; above 1 the surface glows through the bloom.
    float emissionPower = 1.0f;
    /// Main texture (null: white).
    std::shared_ptr<Texture> mainTexture;
    /// UV offset and scale of the main texture.
    Vec2 mainTextureOffset{0.0f};
    Vec2 mainTextureScale{1.0f};
    MaterialMode mode = MaterialMode::Lit;
    CullMode cullMode = CullMode::Back;

    /// A fresh copy with the same fields (named after this one).
    std::shared_ptr<Material> Clone() const;
    /// The magenta material drawn where a mesh or material is missing.
    static const std::shared_ptr<Material>& Fallback();
    /// A plain white lit material for renderers without one.
    static const std::shared_ptr<Material>& Default();
};

}  // namespace sd
