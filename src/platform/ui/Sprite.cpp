#include "platform/ui/Sprite.h"

#include <map>

#include "platform/core/Assets.h"
#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#endif
#include <stb/stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace sd {

std::shared_ptr<Sprite> Sprite::FromBitmap(std::shared_ptr<const Bitmap> bitmap, std::string name) {
    auto s = std::make_shared<Sprite>();
    s->name = std::move(name);
    if (bitmap)
        s->rect = {0, 0, static_cast<float>(bitmap->width), static_cast<float>(bitmap->height)};
    s->bitmap = std::move(bitmap);
    return s;
}

Vec2 Sprite::UvAt(Vec2 f) const {
    if (!bitmap || bitmap->width <= 0 || bitmap->height <= 0)
        return f;
    // The rectangle is measured from the image's top, local fractions from the bottom.
    float u = (rect.x + f.x * rect.width) / static_cast<float>(bitmap->width);
    float v = (rect.y + (1.0f - f.y) * rect.height) / static_cast<float>(bitmap->height);
    return {u, v};
}

std::shared_ptr<const Bitmap> Sprite::LoadBitmap(const std::filesystem::path& file) {
    // Sheets and single sprites cut from the same image share its pixels.
    static std::map<std::filesystem::path, std::weak_ptr<const Bitmap>> cache;
    if (auto hit = cache[file].lock())
        return hit;
    int w = 0, h = 0, n = 0;
    unsigned char* data = stbi_load(file.string().c_str(), &w, &h, &n, 4);
    if (!data) {
        log::Error("Cannot read the image {}: {}", file.string(), stbi_failure_reason());
        return nullptr;
    }
    auto bmp = std::make_shared<Bitmap>();
    bmp->width = w;
    bmp->height = h;
    bmp->rgba.assign(data, data + static_cast<std::size_t>(w) * h * 4);
    stbi_image_free(data);
    cache[file] = bmp;
    return bmp;
}

namespace {
bool ReadRect(const Json& j, UiRect& r) {
    if (!j.is_array() || j.size() != 4)
        return false;
    for (const auto& e : j)
        if (!e.is_number())
            return false;
    r = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j[3].get<float>()};
    return true;
}
}  // namespace

/// Reads one sprite entry ({"image"?, "rect", "border", "name"}) of a description file.
std::shared_ptr<Sprite> ReadSpriteEntry(const Json& j, const std::shared_ptr<const Bitmap>& bitmap,
                                        std::string_view file) {
    auto s = Sprite::FromBitmap(bitmap, j.value("name", std::string{}));
    if (j.contains("rect") && !ReadRect(j["rect"], s->rect)) {
        log::Error("{}: sprite '{}': \"rect\" must be [x, y, width, height]", file, s->name);
        return nullptr;
    }
    if (j.contains("border")) {
        UiRect b;
        if (!ReadRect(j["border"], b)) {
            log::Error("{}: sprite '{}': \"border\" must be [left, bottom, right, top]", file,
                       s->name);
            return nullptr;
        }
        s->border = {b.x, b.y, b.width, b.height};
    }
    return s;
}

std::shared_ptr<const Bitmap> LoadImageOfDescription(const Json& doc, std::string_view file) {
    if (!doc.is_object() || !doc.contains("image") || !doc["image"].is_string()) {
        log::Error("{}: expected {{\"image\": \"path.png\", ...}}", file);
        return nullptr;
    }
    std::string image = doc["image"].get<std::string>();
    auto resolved = Assets::Resolve(image);
    if (!resolved) {
        log::Error("{}: the image '{}' is not in the content folders", file, image);
        return nullptr;
    }
    return Sprite::LoadBitmap(*resolved);
}

std::shared_ptr<Object> Sprite::LoadAsset(const std::filesystem::path& file,
                                          std::string_view path) {
    if (file.extension() == ".png") {
        auto bmp = LoadBitmap(file);
        if (!bmp)
            return nullptr;
        return FromBitmap(bmp, std::string(path));
    }
    std::string text;
    if (!Assets::ReadText(file, text)) {
        log::Error("Cannot read the sprite {}", path);
        return nullptr;
    }
    Json doc = Json::parse(text, nullptr, false);
    auto bmp = LoadImageOfDescription(doc, path);
    if (!bmp)
        return nullptr;
    return ReadSpriteEntry(doc, bmp, path);
}

}  // namespace sd
