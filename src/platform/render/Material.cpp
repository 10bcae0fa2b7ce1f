/*
 * Copies a material field by field and supplies two shared materials, each built on its first
 * request and kept from then on.
 */
#include "platform/render/Material.h"

namespace sd {

// A field added to Material must be added here too, or clones keep its default. The texture
// pointer is copied, so both materials use the same texture.
std::shared_ptr<Material> Material::Clone() const {
    auto m = std::make_shared<Material>();
    m->name = name;
    m->color = color;
    m->emissionColor = emissionColor;
    m->emissionPower = emissionPower;
    m->mainTexture = mainTexture;
    m->mainTextureOffset = mainTextureOffset;
    m->mainTextureScale = mainTextureScale;
    m->mode = mode;
    m->cullMode = cullMode;
    return m;
}

// Callers all get this one instance, so a change made through it shows everywhere; clone it before
// editing.
const std::shared_ptr<Material>& Material::Fallback() {
    static const std::shared_ptr<Material> m = [] {
        auto x = std::make_shared<Material>();
        x->name = "Missing";
        x->mode = MaterialMode::Unlit;
        x->mainTexture = Texture::Fallback();
        x->cullMode = CullMode::Off;
        return x;
    }();
    return m;
}

const std::shared_ptr<Material>& Material::Default() {
    static const std::shared_ptr<Material> m = [] {
        auto x = std::make_shared<Material>();
        x->name = "Default";
        return x;
    }();
    return m;
}

}  // namespace sd
