/*
 * Gives the fuzz targets a scratch folder named after the process id and a content setup done
 * once. The scratch folder is the first asset root, so bytes saved by WriteScratch can be loaded
 * back through Assets under the same name.
 */
#include "fuzz/FuzzSupport.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "app/Registration.h"
#include "platform/core/Assets.h"
#include "platform/core/Log.h"

namespace sd::fuzz {

const std::filesystem::path& ScratchDir() {
    static const std::filesystem::path dir = [] {
        auto made =
            std::filesystem::temp_directory_path() / ("sd-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(made);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(ScratchDir(), ec);
        });
        return made;
    }();
    return dir;
}

std::filesystem::path WriteScratch(std::string_view name, const std::uint8_t* data,
                                   std::size_t size) {
    auto path = ScratchDir() / name;
    // Truncating matters because targets reuse one file name: a shorter input must not keep the
    // tail of the longer one before it.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path;
}

void SetUpContent() {
    // The initializer of a local static runs once, so calls for later inputs skip the whole setup.
    static const bool done = [] {
        log::SetLevel(log::Level::Off);
        // The scratch folder first, for the input itself; the shipped content second, so an
        // input can name a real image or template.
        Assets::SetRoots({ScratchDir(), std::filesystem::path(SD_SOURCE_DIR) / "content"});
        app::RegisterAllTypes();
        return true;
    }();
    (void)done;
}

}  // namespace sd::fuzz
