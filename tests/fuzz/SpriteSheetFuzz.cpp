// A sprite sheet description: its image (a shipped one, when the input names it) cut into
// sprites.

#include "fuzz/FuzzSupport.h"
#include "platform/core/Assets.h"
#include "platform/ui/SpriteSheet.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    sd::fuzz::SetUpContent();
    sd::fuzz::WriteScratch("sheet.json", data, size);
    sd::Assets::ClearCache();
    (void)sd::Assets::Load<sd::SpriteSheet>("sheet.json");
    return 0;
}
