#include "platform/ui/SpriteSheet.h"

#include "platform/core/Assets.h"
#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"

namespace sd {

// Shared with Sprite.cpp: the description readers.
std::shared_ptr<Sprite> ReadSpriteEntry(const Json& j, const std::shared_ptr<const Bitmap>& bitmap,
                                        std::string_view file);
std::shared_ptr<const Bitmap> LoadImageOfDescription(const Json& doc, std::string_view file);

const Sprite* SpriteSheet::Get(int index) const {
    if (index < 0 || index >= static_cast<int>(sprites.size()))
        return nullptr;
    return sprites[static_cast<std::size_t>(index)].get();
}

std::shared_ptr<Object> SpriteSheet::LoadAsset(const std::filesystem::path& file,
                                               std::string_view path) {
    std::string text;
    if (!Assets::ReadText(file, text)) {
        log::Error("Cannot read the sprite sheet {}", path);
        return nullptr;
    }
    Json doc = Json::parse(text, nullptr, false);
    auto bmp = LoadImageOfDescription(doc, path);
    if (!bmp)
        return nullptr;
    if (!doc.contains("sprites") || !doc["sprites"].is_array()) {
        log::Error("{}: expected a \"sprites\" list", path);
        return nullptr;
    }
    auto sheet = std::make_shared<SpriteSheet>();
    sheet->name = std::string(path);
    for (const Json& entry : doc["sprites"]) {
        // A bad entry keeps its place (drawn as nothing) so later numbers stay right.
        auto s = entry.is_object() ? ReadSpriteEntry(entry, bmp, path) : nullptr;
        sheet->sprites.push_back(std::move(s));
    }
    return sheet;
}

}  // namespace sd
