// A scene file: parsed and built into dormant objects, which are then thrown away.

#include "fuzz/FuzzSupport.h"
#include "platform/core/ContentLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    sd::fuzz::SetUpContent();
    (void)sd::ContentLoader::BuildFromText(sd::fuzz::Text(data, size), "scenes/fuzz.json");
    return 0;
}
