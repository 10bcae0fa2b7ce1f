/*
 * Writes down what a run did and checks that a later run can repeat it. EventLog prints log lines
 * by frame and game time, and ContentHash boils the content down to one text that can be compared.
 * TouchRecorder writes a header line and then the touches as input steps, holding the newest touch
 * back until it is final; Finish has to be called to put out that last one and the closing steps.
 * ReadRecord compares the header with the current run and hands back the steps only when seed,
 * time step and content agree.
 */
#include "app/RunRecord.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/core/Time.h"
#include "platform/render/Screen.h"

namespace sd::app {
namespace {

const char* LevelName(log::Level level) {
    switch (level) {
        case log::Level::Warning:
            return "warning";
        case log::Level::Error:
            return "error";
        default:
            return "info";
    }
}

// A record of a long run is far below this; anything bigger is not a record of ours.
constexpr std::uintmax_t kMaxRecordBytes = 256ull * 1024 * 1024;

// Pads with zeros to sixteen digits, so two hashes compare as plain text.
std::string Hex(std::uint64_t v) {
    return fmt::format("{:016x}", v);
}

}  // namespace

// Empties an earlier log of the same name. The object owns the open file and is registered only
// once it has one, so OnLine needs no null check.
std::unique_ptr<EventLog> EventLog::Open(const std::filesystem::path& file) {
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) {
        log::Error("Event log {} cannot be written: {}", file.string(), std::strerror(errno));
        return nullptr;
    }
    std::unique_ptr<EventLog> out(new EventLog(f));
    log::AddListener(out.get());
    return out;
}

EventLog::EventLog(std::FILE* file) : file_(file) {}

EventLog::~EventLog() {
    // Comes before the close, or a line logged in between would be printed to a closed file.
    log::RemoveListener(this);
    std::fclose(file_);
}

void EventLog::OnLine(log::Level level, std::string_view text) {
    // Lines that begin with one of these prefixes are left out of the log.
    for (const std::string& prefix : skipped_)
        if (text.starts_with(prefix))
            return;
    // Gives lines like "120 2.000 [info] Start: 3". With no wall time in them, two runs that
    // behave alike can be compared line by line.
    fmt::print(file_, "{} {:.3f} [{}] {}\n", Time::frameCount, Time::time, LevelName(level), text);
}

// A missing folder or manifest is no error here; it just adds nothing to the hash.
std::string ContentHash(const std::filesystem::path& contentDir,
                        const std::filesystem::path& bakedDir) {
    // FNV-1a over each authored file's name within the folder and its bytes, so the same
    // content hashes the same wherever it lies; then each baked file's name and digest as the
    // baker's manifest lists them (its stamps also cover the baker's own program, which a
    // rebuild changes while the content stays).
    std::uint64_t h = 0xcbf29ce484222325ull;
    auto mix = [&h](const char* data, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            // Without the cast, bytes above 127 would be sign-extended where char is signed, and
            // the hash would differ between platforms.
            h ^= static_cast<unsigned char>(data[i]);
            h *= 0x100000001b3ull;
        }
    };
    std::vector<std::pair<std::string, std::filesystem::path>> files;
    std::error_code ec;
    // The error_code forms end the walk on a failure instead of throwing.
    for (auto it = std::filesystem::recursive_directory_iterator(contentDir, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file(ec))
            files.emplace_back(it->path().lexically_relative(contentDir).generic_string(),
                               it->path());
    // The system lists a folder in no fixed order, and the hash depends on order.
    std::sort(files.begin(), files.end());
    for (const auto& [name, file] : files) {
        // The extra byte is the string's terminating zero. It parts name from content, so "ab"
        // holding "c" and "a" holding "bc" do not feed in the same bytes.
        mix(name.c_str(), name.size() + 1);
        std::ifstream in(file, std::ios::binary);
        char buf[16384];
        // The last read comes up short and fails, yet its bytes still count: a file of 20000 bytes
        // gives 16384, then 3616, then 0, which ends the loop.
        while (in.read(buf, sizeof buf) || in.gcount() > 0)
            mix(buf, static_cast<std::size_t>(in.gcount()));
    }
    constexpr std::uintmax_t kMaxManifestBytes = 16 * 1024 * 1024;
    const std::filesystem::path manifest = bakedDir / "manifest.json";
    // Sets ec anew, so an error from the walk above does not carry over. An absent or oversized
    // manifest is skipped without a message.
    const std::uintmax_t size = std::filesystem::file_size(manifest, ec);
    if (!ec && size <= kMaxManifestBytes) {
        std::ifstream in(manifest, std::ios::binary);
        // Parses without exceptions: broken JSON gives a discarded value, which fails the
        // is_object test below and leaves the list empty.
        const nlohmann::json m = nlohmann::json::parse(
            std::string{std::istreambuf_iterator<char>(in), {}}, nullptr, false);
        std::vector<std::string> baked;
        if (m.is_object() && m.contains("stages") && m["stages"].is_array())
            for (const auto& stage : m["stages"])
                if (stage.is_object() && stage.contains("files") && stage["files"].is_array())
                    for (const auto& f : stage["files"])
                        if (f.is_object() && f.value("path", nlohmann::json()).is_string() &&
                            f.value("sha256", nlohmann::json()).is_string())
                            baked.push_back(f["path"].get<std::string>() + " " +
                                            f["sha256"].get<std::string>());
        // Makes the hash independent of the order of stages and files in the manifest.
        std::sort(baked.begin(), baked.end());
        for (const std::string& line : baked) mix(line.c_str(), line.size() + 1);
    }
    return Hex(h);
}

std::unique_ptr<TouchRecorder> TouchRecorder::Open(const std::filesystem::path& file,
                                                   const RecordHeader& header) {
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) {
        log::Error("Record {} cannot be written: {}", file.string(), std::strerror(errno));
        return nullptr;
    }
    nlohmann::json h = {{"record",
                         {{"seed", header.seed},
                          {"fixed_dt", static_cast<double>(header.fixedDt)},
                          {"content", header.content}}}};
    // dump() without an indent stays on one line, and ReadRecord relies on that when it takes the
    // header up to the first newline.
    fmt::print(f, "{}\n", h.dump());
    return std::unique_ptr<TouchRecorder>(new TouchRecorder(f));
}

// Closes the file only if Finish did not. A record ended this way lacks the touch still held back
// and the quit step.
TouchRecorder::~TouchRecorder() {
    if (file_)
        std::fclose(file_);
}

// Follows the touch with id 0 alone, and ignores whatever comes after Finish.
void TouchRecorder::Seen(const TouchEvent& event) {
    if (event.id != 0 || !file_)
        return;
    const std::int64_t frame = Time::frameCount;
    // The script plays one step a frame; a frame's moves are one move to where the last
    // one ended (what the frame's touch shows).
    if (pending_ && pendingFrame_ == frame && pending_->kind == TouchEvent::Move &&
        event.kind == TouchEvent::Move) {
        pending_->position = event.position;
        return;
    }
    // A touch of another kind or frame has come, so nothing can merge into the held one any more;
    // it goes out under its own frame.
    if (pending_)
        Write(*pending_, pendingFrame_);
    pending_ = event;
    pendingFrame_ = frame;
}

void TouchRecorder::Write(const TouchEvent& e, std::int64_t frame) {
    // Window pixels from the top-left, as the script reads them: the flip is exact for the
    // positions touches take.
    const double x = e.position.x;
    // With a height of 960, a touch at y 900 from the bottom becomes 60 from the top.
    const double y = static_cast<double>(Screen::height) - static_cast<double>(e.position.y);
    std::string step;
    switch (e.kind) {
        case TouchEvent::Down:
            if (down_)
                return;  // a repeated down changes nothing
            down_ = true;
            step = fmt::format("{{\"press_at\": [{}, {}]}}", x, y);
            break;
        case TouchEvent::Move:
            // A move or a release with no press before it is dropped, so the script holds only
            // whole gestures.
            if (!down_)
                return;
            step = fmt::format("{{\"move_to\": [{}, {}]}}", x, y);
            break;
        case TouchEvent::Up:
        case TouchEvent::Cancel:
            if (!down_)
                return;
            down_ = false;
            step = "{\"release\": true}";
            break;
    }
    // Counts the empty frames between two steps: after a step at frame 10, one at frame 14 gets a
    // wait of 3, for frames 11 to 13. Dropped events return before this and leave lastFrame_
    // alone, so their frames fall into the next wait.
    if (const std::int64_t gap = frame - lastFrame_ - 1; gap > 0)
        fmt::print(file_, "{{\"wait\": {}}}\n", gap);
    fmt::print(file_, "{}\n", step);
    lastFrame_ = frame;
}

// Takes the run's length in frames and waits out what is left before quitting: a last step at
// frame 10 and 15 frames give a wait of 5. A second call does nothing.
void TouchRecorder::Finish(std::int64_t frames) {
    if (!file_)
        return;
    if (pending_)
        Write(*pending_, pendingFrame_);
    pending_.reset();
    if (const std::int64_t rest = frames - lastFrame_; rest > 0)
        fmt::print(file_, "{{\"wait\": {}}}\n", rest);
    fmt::print(file_, "{{\"quit\": true}}\n");
    std::fclose(file_);
    // Marks the record as finished for Seen and the destructor, which would otherwise write to the
    // file or close it again.
    file_ = nullptr;
}

std::optional<std::string> ReadRecord(const std::filesystem::path& file,
                                      const RecordHeader& thisRun) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    std::ifstream in(file, std::ios::binary);
    // On some platforms a folder opens as a stream without an error, hence the separate test for a
    // regular file.
    if (ec || !in || !std::filesystem::is_regular_file(file, ec)) {
        log::Error("Replay {} cannot be read", file.string());
        return std::nullopt;
    }
    // Tested before the text is read, as the whole file goes into memory.
    if (size > kMaxRecordBytes) {
        log::Error("Replay {} is over {} bytes", file.string(), kMaxRecordBytes);
        return std::nullopt;
    }
    std::string text{std::istreambuf_iterator<char>(in), {}};
    // Without a newline find returns npos, and the minimum then makes the whole text the header.
    const std::size_t eol = std::min(text.find('\n'), text.size());
    const nlohmann::json h = nlohmann::json::parse(
        text.begin(), text.begin() + static_cast<std::ptrdiff_t>(eol), nullptr, false);
    const nlohmann::json* r = h.is_object() && h.contains("record") ? &h["record"] : nullptr;
    if (!r || !r->is_object() || !(*r)["seed"].is_number_unsigned() ||
        !(*r)["fixed_dt"].is_number() || !(*r)["content"].is_string()) {
        log::Error(
            "Replay {} line 1: not a record's header, like {{\"record\": {{\"seed\": 1, "
            "\"fixed_dt\": 0.016, \"content\": \"...\"}}}}",
            file.string());
        return std::nullopt;
    }
    const auto seed = (*r)["seed"].get<std::uint64_t>();
    const auto step = static_cast<float>((*r)["fixed_dt"].get<double>());
    const auto content = (*r)["content"].get<std::string>();
    if (seed != thisRun.seed) {
        log::Error("Replay {} was recorded with --seed {}; this run has --seed {}", file.string(),
                   seed, thisRun.seed);
        return std::nullopt;
    }
    // The header keeps the float widened to a double, which narrows back to the same value, so an
    // exact comparison is enough.
    if (step != thisRun.fixedDt) {
        log::Error("Replay {} was recorded with --fixed-dt {}; this run has {}", file.string(),
                   step, thisRun.fixedDt > 0.0f ? fmt::format("{}", thisRun.fixedDt) : "none");
        return std::nullopt;
    }
    if (content != thisRun.content) {
        log::Error("Replay {} was recorded with other content ({}; this run reads {})",
                   file.string(), content, thisRun.content);
        return std::nullopt;
    }
    // Blanked instead of cut off: the newline stays, and each step keeps its line number and
    // offset from the file.
    std::fill(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(eol), ' ');
    return text;
}

}  // namespace sd::app
