/*
 * Builds a numbered list of sprites from a JSON description and hands them out by number. Loading
 * reads the text, gets the one bitmap, then cuts the entries from it in order. An unreadable file,
 * a missing image or a missing list fails the whole sheet, while an entry that is not an object
 * costs only its own slot.
 */
#include "platform/ui/SpriteSheet.h"

#include <nlohmann/json.hpp>

#include "platform/core/Assert.h"
#include "platform/core/Assets.h"
#include "platform/core/JsonRead.h"
#include "platform/core/Log.h"

namespace sd {

// Shared with Sprite.cpp: the description readers.
std::shared_ptr<Sprite> ReadSpriteEntry(const Json& j, const std::shared_ptr<const Bitmap>& bitmap,
                                        LoadContext& ctx);
std::shared_ptr<const Bitmap> LoadImageOfDescription(const Json& doc, std::string_view file);

// Null also stands for a rejected entry, so callers must test the result even for an index in
// range. The sheet keeps ownership.
const Sprite* SpriteSheet::Get(int index) const {
    SD_ASSERT_MAIN_THREAD();
    if (index < 0 || index >= static_cast<int>(sprites.size()))
        return nullptr;
    return sprites[static_cast<std::size_t>(index)].get();
}

std::shared_ptr<Object> SpriteSheet::LoadAsset(const std::filesystem::path& file,
                                               std::string_view path) {
    SD_ASSERT_MAIN_THREAD();
    std::string text;
    if (!Assets::ReadText(file, text)) {
        log::Error("Cannot read the sprite sheet {}", path);
        return nullptr;
    }
    // Exceptions are off: malformed text gives a discarded value, for which contains() below is
    // false.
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
    const Json& entries = doc["sprites"];
    LoadContext ctx;
    ctx.file = std::string(path);
    std::size_t index = 0;
    // Captures the counter by reference, so a message raised during the third entry says
    // "sprites[2]".
    ctx.objectPath = [&index] { return "sprites[" + std::to_string(index) + "]"; };
    for (; index < entries.size(); ++index) {
        const Json& entry = entries[index];
        // A bad entry keeps its place (drawn as nothing) so later numbers stay right.
        if (!entry.is_object()) {
            ctx.Error("a sprite must be an object {\"rect\": [x, y, width, height], ...}");
            sheet->sprites.push_back(nullptr);
            continue;
        }
        sheet->sprites.push_back(ReadSpriteEntry(entry, bmp, ctx));
    }
    return sheet;
}

}  // namespace sd
