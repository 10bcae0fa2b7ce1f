#pragma once
// What the fuzz targets share: each target is one function over bytes,
// LLVMFuzzerTestOneInput, run by libFuzzer in the fuzz preset and by ReplayMain.cpp over the
// checked-in corpus in every other build.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace sd::fuzz {

/// The input as text.
inline std::string_view Text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

/// A folder of this process's own for the files a target writes, removed at exit.
const std::filesystem::path& ScratchDir();

/// Writes the input to `name` in the scratch folder and returns its path.
std::filesystem::path WriteScratch(std::string_view name, const std::uint8_t* data,
                                   std::size_t size);

/// Quiets the log (a loader's error lines are what the inputs provoke) and registers every
/// type content may name, once.
void SetUpContent();

}  // namespace sd::fuzz
