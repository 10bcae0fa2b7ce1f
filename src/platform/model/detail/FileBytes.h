#pragma once
// Whole files for the model readers, mapped into memory read-only (or read in one go where
// mapping is not possible), so a reader parses bytes in place: no stream, no copy.

#include <cstddef>
#include <string>

#include "platform/core/Result.h"

namespace sd::model::detail {

class FileBytes {
public:
    FileBytes() = default;
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;
    ~FileBytes();

    // Opens the file at `path`. Fails with a short reason (no file name) when it cannot be
    // opened or read, or is larger than `maxBytes`.
    Result<> Open(const std::string& path, std::size_t maxBytes = std::size_t{1} << 34);

    const char* data() const { return data_; }
    std::size_t size() const { return size_; }

private:
    const char* data_ = "";
    std::size_t size_ = 0;
    void* mapped_ = nullptr;
    std::string read_;  // the bytes when the file could not be mapped
};

}  // namespace sd::model::detail
