#pragma once
// SHA-256, for the manifest's file sums and the stamps that say a stage is up to date.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/core/Result.h"

namespace sd::bake {

class Sha256 {
public:
    Sha256();
    void Add(std::string_view bytes);
    /// The 64 lower-case hex digits of everything added; the hasher is spent after this.
    std::string HexDigest();

private:
    void Block(const std::uint8_t* block);

    std::array<std::uint32_t, 8> state_;
    std::array<std::uint8_t, 64> pending_{};
    std::size_t pendingSize_ = 0;
    std::uint64_t totalBytes_ = 0;
};

/// The sum of a string's bytes.
std::string Sha256Of(std::string_view bytes);
/// The sum of a file's bytes; fails with "<file>: cannot be read".
Result<std::string> Sha256OfFile(const std::filesystem::path& file);

}  // namespace sd::bake
