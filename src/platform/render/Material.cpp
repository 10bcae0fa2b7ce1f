/*
 * Copies materials field by field and supplies two shared built-in ones. A clone points at the
 * same texture object as its source. Fallback and Default each build one instance on first call
 * and return it from then on, so a change made through either pointer reaches every user of it.
 */
#include "platform/render/Material.h"

#include "platform/core/Assert.h"

namespace sd {

// A field added to Material must be copied here too, or clones keep its default.
std::shared_ptr<Material> Material::Clone() const {
    SD_ASSERT_MAIN_THREAD();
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

const std::shared_ptr<Material>& Material::Fallback() {
    SD_ASSERT_MAIN_THREAD();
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
    SD_ASSERT_MAIN_THREAD();
    static const std::shared_ptr<Material> m = [] {
        auto x = std::make_shared<Material>();
        x->name = "Default";
        return x;
    }();
    return m;
}

}  // namespace sd
