// A data asset file: {"type": ..., "fields": {...}} read into an object of a registered type.

#include "fuzz/FuzzSupport.h"
#include "platform/core/Assets.h"
#include "platform/core/Object.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    sd::fuzz::SetUpContent();
    sd::fuzz::WriteScratch("asset.json", data, size);
    sd::Assets::ClearCache();
    // No loader is registered for Object itself, so this is the data asset path.
    (void)sd::Assets::Load<sd::Object>("asset.json");
    return 0;
}
