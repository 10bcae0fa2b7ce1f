#pragma once
/// Sprite: a rectangle of a bitmap with optional nine-slice borders; the picture an Image
/// draws and an entry of a sprite sheet. Loaded as an asset from a PNG (the whole image) or
/// from a JSON description {"image": "ui/panel.png", "rect": [x, y, w, h], "border":
/// [left, bottom, right, top]} with the rectangle in pixels from the image's top-left corner.
/// One sprite pixel is one canvas unit. Main thread only.
///
///     auto coin = Assets::Load<Sprite>("ui/coin.png");

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/Object.h"
#include "platform/math/Math.h"
#include "platform/ui/DrawList.h"

namespace sd {

class Sprite : public Object {
public:
    /// The pixels (shared with every sprite cut from the same image).
    std::shared_ptr<const Bitmap> bitmap;
    /// The sprite's rectangle in the bitmap, pixels from the top-left corner.
    UiRect rect;
    /// Nine-slice borders in pixels: left, bottom, right, top.
    Vec4 border{0.0f};

    /// A sprite over a whole bitmap.
    static std::shared_ptr<Sprite> FromBitmap(std::shared_ptr<const Bitmap> bitmap,
                                              std::string name = {});
    /// UV of a point given as a fraction (0..1, y up) across the sprite's rectangle.
    Vec2 UvAt(Vec2 fraction) const;
    /// Size in pixels (= canvas units).
    Vec2 size() const { return rect.size(); }

    /// Reads a PNG into a bitmap, shared per file; null with one error line on failure.
    static std::shared_ptr<const Bitmap> LoadBitmap(const std::filesystem::path& file);
    /// The asset loader (registered by RegisterUiTypes).
    static std::shared_ptr<Object> LoadAsset(const std::filesystem::path& file,
                                             std::string_view path);
};

}  // namespace sd
