#pragma once
/// What makes a seeded run checkable: the event log (the game's info lines by frame and game
/// time, without the wall clock), the touch record (every touch the input layer applied, as
/// input-script lines after a header naming the seed, the fixed step and the content) and
/// the check a replay makes of that header. Main thread only.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Log.h"
#include "platform/input/Input.h"

namespace sd::app {

/// Writes "frame time [level] text" for each info-and-above line of the main thread.
class EventLog final : public log::Listener {
public:
    /// Null after one error line when the file cannot be made.
    static std::unique_ptr<EventLog> Open(const std::filesystem::path& file);
    ~EventLog() override;
    EventLog(const EventLog&) = delete;
    EventLog& operator=(const EventLog&) = delete;
    /// Leaves out lines that begin with `prefix`.
    void Skip(std::string prefix) { skipped_.push_back(std::move(prefix)); }

private:
    explicit EventLog(std::FILE* file);
    void OnLine(log::Level level, std::string_view text) override;
    std::FILE* file_;
    std::vector<std::string> skipped_;
};

/// A hash of the content a run reads: every file of the authored content folder (path and
/// bytes) and each baked file's path and digest as the baker's manifest lists them; hex text.
std::string ContentHash(const std::filesystem::path& contentDir,
                        const std::filesystem::path& bakedDir);

/// What a record's header says the run was made with.
struct RecordHeader {
    std::uint64_t seed = 0;
    float fixedDt = 0.0f;
    std::string content;
};

/// Writes every touch-0 event the input layer applies as input-script lines.
class TouchRecorder {
public:
    /// Null after one error line when the file cannot be made.
    static std::unique_ptr<TouchRecorder> Open(const std::filesystem::path& file,
                                               const RecordHeader& header);
    ~TouchRecorder();
    TouchRecorder(const TouchRecorder&) = delete;
    TouchRecorder& operator=(const TouchRecorder&) = delete;
    /// The input layer's observer calls it with each applied event.
    void Seen(const TouchEvent& event);
    /// Ends the record after `frames` frames: the wait to the last frame and a quit, so a
    /// replay stops where the run stopped.
    void Finish(std::int64_t frames);

private:
    explicit TouchRecorder(std::FILE* file) : file_(file) {}
    void Write(const TouchEvent& event, std::int64_t frame);
    std::FILE* file_;
    std::optional<TouchEvent> pending_;
    std::int64_t pendingFrame_ = 0;
    std::int64_t lastFrame_ = 0;  // the frame of the last line written
    bool down_ = false;
};

/// A replay's script: checks the record's header against this run and returns the script's
/// text with the header line left blank (line numbers stay the file's); nothing after one
/// error line.
std::optional<std::string> ReadRecord(const std::filesystem::path& file,
                                      const RecordHeader& thisRun);

}  // namespace sd::app
