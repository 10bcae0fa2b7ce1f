#pragma once
/// JsonLinesBackend: the default back end. Appends each event as one JSON object per line
/// to a local file (normally `<data dir>/analytics.jsonl`), which the end-to-end runs read.
/// A line is written through as it is delivered, so a crash loses nothing already reported.
/// A file that cannot be written logs one warning per lost event and the game goes on. A
/// last line without its line feed (a run killed mid-append) is cut off at open, with one
/// warning giving the bytes dropped.

#include "platform/analytics/AnalyticsBackend.h"

#include <cstdio>
#include <filesystem>
#include <string_view>

namespace sd {

class JsonLinesBackend final : public AnalyticsBackend {
public:
    /// The file name inside the data folder.
    static constexpr std::string_view kFileName = "analytics.jsonl";

    /// Appends to `path`; the file is opened at the first event. Main thread.
    explicit JsonLinesBackend(std::filesystem::path path);
    ~JsonLinesBackend() override;
    JsonLinesBackend(const JsonLinesBackend&) = delete;
    JsonLinesBackend& operator=(const JsonLinesBackend&) = delete;

    /// Writes the event as one line. Main thread only.
    void Deliver(const AnalyticsEvent& event) override;
    /// Lines are written through already; this only flushes the stream. Main thread only.
    void Flush() override;
    /// The file being written. Any thread.
    [[nodiscard]] const std::filesystem::path& Path() const { return path_; }

private:
    void CutTornLine();

    std::filesystem::path path_;
    std::FILE* file_ = nullptr;
};

}  // namespace sd
