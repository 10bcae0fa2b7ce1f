// A template file: loaded as an asset, then built the way instantiating it builds it.

#include "fuzz/FuzzSupport.h"
#include "platform/core/Assets.h"
#include "platform/core/ContentLoader.h"
#include "platform/core/Template.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    sd::fuzz::SetUpContent();
    sd::fuzz::WriteScratch("template.json", data, size);
    sd::Assets::ClearCache();
    if (auto t = sd::Assets::Load<sd::Template>("template.json"))
        (void)sd::ContentLoader::Build(t->data, t->path);
    return 0;
}
