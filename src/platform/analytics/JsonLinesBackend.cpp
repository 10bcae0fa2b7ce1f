#include "platform/analytics/JsonLinesBackend.h"

#include "platform/core/Assert.h"
#include "platform/core/Log.h"

#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

namespace sd {

JsonLinesBackend::JsonLinesBackend(std::filesystem::path path) : path_(std::move(path)) {
    SD_ASSERT_MAIN_THREAD();
}

JsonLinesBackend::~JsonLinesBackend() {
    if (file_)
        std::fclose(file_);
}

void JsonLinesBackend::Deliver(const AnalyticsEvent& event) {
    SD_ASSERT_MAIN_THREAD();
    if (!file_) {
        std::error_code ec;
        if (path_.has_parent_path())
            std::filesystem::create_directories(path_.parent_path(), ec);
        CutTornLine();
        file_ = std::fopen(path_.c_str(), "ab");
        if (!file_) {
            log::Warning("Analytics: cannot open {}: {}; event \"{}\" lost", path_.string(),
                         std::strerror(errno), event.name);
            return;
        }
    }
    std::string line = event.ToJsonLine();
    line.push_back('\n');
    if (std::fwrite(line.data(), 1, line.size(), file_) != line.size() || std::fflush(file_) != 0) {
        log::Warning("Analytics: cannot write {}: {}; event \"{}\" lost", path_.string(),
                     std::strerror(errno), event.name);
        // Reopen at the next event: the disk may have room again by then.
        std::fclose(file_);
        file_ = nullptr;
    }
}

void JsonLinesBackend::CutTornLine() {
    // A run killed halfway through an append leaves a last line without its line feed; the
    // next record would be glued onto it and neither would read. The torn line is cut off.
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path_, ec);
    if (ec || size == 0)
        return;
    std::FILE* in = std::fopen(path_.c_str(), "rb");
    if (!in)
        return;
    // Back from the end in blocks until a line feed turns up; a file of one torn line is
    // cut to nothing.
    constexpr long kBlock = 4096;
    std::uintmax_t keep = 0;
    char buf[kBlock];
    std::uintmax_t end = size;
    bool found = false;
    while (end > 0 && !found) {
        const std::uintmax_t begin = end > std::uintmax_t(kBlock) ? end - kBlock : 0;
        const std::size_t n = static_cast<std::size_t>(end - begin);
        if (std::fseek(in, static_cast<long>(begin), SEEK_SET) != 0 ||
            std::fread(buf, 1, n, in) != n) {
            std::fclose(in);
            return;
        }
        for (std::size_t i = n; i > 0; --i) {
            if (buf[i - 1] == '\n') {
                keep = begin + i;
                found = true;
                break;
            }
        }
        end = begin;
    }
    std::fclose(in);
    if (keep == size)
        return;
    std::filesystem::resize_file(path_, keep, ec);
    if (ec) {
        log::Warning("Analytics: {} ends in a torn line that cannot be cut off: {}", path_.string(),
                     ec.message());
        return;
    }
    log::Warning("Analytics: {} ended in a torn line; {} bytes dropped", path_.string(),
                 size - keep);
}

void JsonLinesBackend::Flush() {
    SD_ASSERT_MAIN_THREAD();
    if (file_)
        std::fflush(file_);
}

}  // namespace sd
