/*
 * Turns PNG files and JSON sprite descriptions into Sprite objects, with the PNG decoder compiled
 * privately into this translation unit. LoadAsset() wraps a PNG whole; for a description it parses
 * the JSON, finds and decodes the image it names, then reads the rectangle and borders over the
 * defaults. Decoded pixels are shared through a cache in LoadBitmap(). An unreadable file, invalid
 * JSON or a missing image gives null, while a rectangle or border that does not fit is reported
 * and the sprite is still made.
 */
#include "platform/ui/Sprite.h"

#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include <map>

#include "platform/core/Assert.h"
#include "platform/core/Assets.h"
#include "platform/core/JsonRead.h"
#include "platform/core/Log.h"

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
    SD_ASSERT_MAIN_THREAD();
    auto s = std::make_shared<Sprite>();
    s->name = std::move(name);
    if (bitmap)
        s->rect = {0, 0, static_cast<float>(bitmap->width), static_cast<float>(bitmap->height)};
    // Moved last, since the lines above still read the size from it.
    s->bitmap = std::move(bitmap);
    return s;
}

Vec2 Sprite::UvAt(Vec2 f) const {
    if (!bitmap || bitmap->width <= 0 || bitmap->height <= 0)
        return f;
    // The rectangle is measured from the image's top, local fractions from the bottom.
    float u = (rect.x + f.x * rect.width) / static_cast<float>(bitmap->width);
    // In a 100x100 image with the rectangle {10, 20, 30, 40}, the local bottom-left (0, 0) maps to
    // (0.1, 0.6) and the top-right (1, 1) to (0.4, 0.2).
    float v = (rect.y + (1.0f - f.y) * rect.height) / static_cast<float>(bitmap->height);
    return {u, v};
}

std::shared_ptr<const Bitmap> Sprite::LoadBitmap(const std::filesystem::path& file) {
    SD_ASSERT_MAIN_THREAD();
    // Sheets and single sprites cut from the same image share its pixels.
    static std::map<std::filesystem::path, std::weak_ptr<const Bitmap>> cache;
    // The cache holds weak pointers, so it does not keep an image alive: once the last sprite
    // using it is gone, lock() gives null and the file is decoded again. The path is compared as
    // written, so two spellings of one file are separate entries.
    if (auto hit = cache[file].lock())
        return hit;
    int w = 0, h = 0, n = 0;
    // The final 4 asks for RGBA whatever the file holds; n only receives the file's own channel
    // count. The copy below depends on those four bytes per pixel.
    unsigned char* data = stbi_load(file.string().c_str(), &w, &h, &n, 4);
    if (!data) {
        log::Error("Cannot read the image {}: {}", file.string(), stbi_failure_reason());
        return nullptr;
    }
    auto bmp = std::make_shared<Bitmap>();
    bmp->width = w;
    bmp->height = h;
    // The cast comes first so that the whole product is computed as size_t and not as int.
    bmp->rgba.assign(data, data + static_cast<std::size_t>(w) * h * 4);
    stbi_image_free(data);
    cache[file] = bmp;
    return bmp;
}

namespace {
/// The rectangle [x, y, width, height] of a sprite, inside its image.
void ReadRect(const Json& entry, const Bitmap& bitmap, UiRect& rect, LoadContext& ctx) {
    Vec4 r(rect.x, rect.y, rect.width, rect.height);
    if (!ReadMember(entry, "rect", r, ctx))
        return;
    const float w = static_cast<float>(bitmap.width), h = static_cast<float>(bitmap.height);
    // In a 64 pixel wide image, x = 40 with width 32 would end at 72 and is refused. The rectangle
    // is taken or refused as a whole, never trimmed to fit.
    if (r.x < 0 || r.y < 0 || r.z <= 0 || r.w <= 0 || r.x + r.z > w || r.y + r.w > h) {
        ctx.field = "rect";
        ctx.Error(
            fmt::format("[{}, {}, {}, {}] is not inside the {}x{} image; the whole image "
                        "is used",
                        r.x, r.y, r.z, r.w, bitmap.width, bitmap.height));
        ctx.field.clear();
        return;
    }
    rect = {r.x, r.y, r.z, r.w};
}

/// Nine-slice borders [left, bottom, right, top], inside the sprite's rectangle.
void ReadBorder(const Json& entry, const UiRect& rect, Vec4& border, LoadContext& ctx) {
    Vec4 b = border;
    if (!ReadMember(entry, "border", b, ctx))
        return;
    // Opposite borders are checked as a pair, because in a 20 wide sprite 12 on the left and 10 on
    // the right each fit alone but would overlap. One bad value drops all four borders.
    if (b.x < 0 || b.y < 0 || b.z < 0 || b.w < 0 || b.x + b.z > rect.width ||
        b.y + b.w > rect.height) {
        ctx.field = "border";
        ctx.Error("borders must be at least 0 and fit inside the sprite's rectangle");
        ctx.field.clear();
        return;
    }
    border = b;
}
}  // namespace

/// Reads one sprite entry ({"image"?, "rect", "border", "name"}) of a description file; a
/// field that does not fit keeps its default (the whole image, no borders).
std::shared_ptr<Sprite> ReadSpriteEntry(const Json& j, const std::shared_ptr<const Bitmap>& bitmap,
                                        LoadContext& ctx) {
    std::string name;
    ReadMember(j, "name", name, ctx);
    auto s = Sprite::FromBitmap(bitmap, std::move(name));
    // The rectangle must be read before the borders, which are checked against its final size. The
    // bitmap is dereferenced here, so callers must pass one that is not null.
    ReadRect(j, *bitmap, s->rect, ctx);
    ReadBorder(j, s->rect, s->border, ctx);
    return s;
}

std::shared_ptr<const Bitmap> LoadImageOfDescription(const Json& doc, std::string_view file) {
    if (doc.is_discarded()) {
        log::Error("{}: not valid JSON", file);
        return nullptr;
    }
    // The order of the tests matters: on a const JSON object, operator[] may only be used with a
    // key that exists, so contains() has to come first.
    if (!doc.is_object() || !doc.contains("image") || !doc["image"].is_string()) {
        log::Error("{}: expected {{\"image\": \"path.png\", ...}}", file);
        return nullptr;
    }
    const std::string& image = doc["image"].get_ref<const std::string&>();
    auto resolved = Assets::Resolve(image);
    if (!resolved) {
        log::Error("{}: the image '{}' is not in the content folders", file, image);
        return nullptr;
    }
    return Sprite::LoadBitmap(*resolved);
}

std::shared_ptr<Object> Sprite::LoadAsset(const std::filesystem::path& file,
                                          std::string_view path) {
    SD_ASSERT_MAIN_THREAD();
    // Any other extension is treated as a JSON description.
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
    // The last argument turns exceptions off; a syntax error gives a discarded value instead,
    // which LoadImageOfDescription() checks for and reports.
    Json doc = Json::parse(text, nullptr, false);
    auto bmp = LoadImageOfDescription(doc, path);
    if (!bmp)
        return nullptr;
    LoadContext ctx;
    ctx.file = std::string(path);
    return ReadSpriteEntry(doc, bmp, ctx);
}

}  // namespace sd
