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

void JsonLinesBackend::Flush() {
    SD_ASSERT_MAIN_THREAD();
    if (file_)
        std::fflush(file_);
}

}  // namespace sd
