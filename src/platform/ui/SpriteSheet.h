#pragma once
/// SpriteSheet: numbered sprites cut from one image, for inline text pictures ("<sprite=0>"
/// draws entry 0, the coin). Loaded from JSON: {"image": "ui/icons.png", "sprites": [{"name":
/// "coin", "rect": [x, y, w, h], "border": [l, b, r, t]}, ...]}, rectangles in pixels from the
/// image's top-left corner. Main thread only.

#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/core/Object.h"
#include "platform/ui/Sprite.h"

namespace sd {

class SpriteSheet : public Object {
public:
    /// Entries in file order.
    std::vector<std::shared_ptr<Sprite>> sprites;

    /// Entry `index`, or null when out of range.
    const Sprite* Get(int index) const;
    /// The asset loader (registered by RegisterUiTypes).
    static std::shared_ptr<Object> LoadAsset(const std::filesystem::path& file,
                                             std::string_view path);
};

}  // namespace sd
