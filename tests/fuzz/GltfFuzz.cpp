// A glTF file, JSON or binary (a .gltf holding binary glTF is read as binary), read into the
// engine's axes.

#include "fuzz/FuzzSupport.h"
#include "platform/core/Log.h"
#include "platform/model/ModelReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    sd::log::SetLevel(sd::log::Level::Off);
    const auto file = sd::fuzz::WriteScratch("model.gltf", data, size);
    (void)sd::model::ReadModel(file.string());
    return 0;
}
