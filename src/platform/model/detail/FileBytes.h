#pragma once
// Whole-file reads for the model readers: one read into one buffer, size checked first, so a
// reader parses memory it owns instead of a stream.

#include <cstdio>
#include <string>

namespace sd::model::detail {

// Reads the file at `path` into `out`. False with a short reason (no file name) when it cannot
// be opened or read, or is larger than `maxBytes`.
inline bool ReadFileBytes(const std::string& path, std::string& out, std::string& err,
                          std::size_t maxBytes = std::size_t{1} << 32) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        err = "cannot open the file";
        return false;
    }
    long size = -1;
    if (std::fseek(f, 0, SEEK_END) == 0)
        size = std::ftell(f);
    if (size < 0 || std::fseek(f, 0, SEEK_SET) != 0) {
        std::fclose(f);
        err = "cannot read the file";
        return false;
    }
    if (static_cast<unsigned long>(size) > maxBytes) {
        std::fclose(f);
        err = "the file is larger than " + std::to_string(maxBytes >> 20) + " MiB";
        return false;
    }
    out.resize(static_cast<std::size_t>(size));
    const std::size_t got = size > 0 ? std::fread(out.data(), 1, out.size(), f) : 0;
    std::fclose(f);
    if (got != out.size()) {
        err = "cannot read the file";
        return false;
    }
    return true;
}

}  // namespace sd::model::detail
