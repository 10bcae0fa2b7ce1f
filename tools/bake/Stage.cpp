/*
 * Writes a stage's outputs and reads its inputs. StageOutput can be shared by jobs on several
 * threads: its mutex covers making folders and listing names, not the writing, so files are
 * written in parallel. ReadFile and ReadJsonFile turn failures into error Results.
 */
#include "Stage.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace sd::bake {

std::filesystem::path StageOutput::Reserve(const std::string& relative) {
    std::filesystem::path path = folder_ / relative;
    std::lock_guard lock(mutex_);
    std::error_code ec;
    // The error code is not looked at here; if the folder is missing, Write fails on its stream.
    std::filesystem::create_directories(path.parent_path(), ec);
    files_.push_back(relative);
    return path;
}

Result<> StageOutput::Write(const std::string& relative, std::string_view bytes) {
    std::filesystem::path path = Reserve(relative);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a full disk shows up in the test below.
    file.close();
    if (!file)
        return Fail(path.string() + ": cannot be written");
    return Ok();
}

std::vector<std::string> StageOutput::Files() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> files = files_;
    std::sort(files.begin(), files.end());
    // unique drops only equal neighbours, hence the sort first.
    files.erase(std::unique(files.begin(), files.end()), files.end());
    return files;
}

Result<std::string> ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return Fail(file.string() + ": cannot be read");
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad())
        return Fail(file.string() + ": cannot be read");
    return std::move(text).str();
}

Result<nlohmann::json> ReadJsonFile(const std::filesystem::path& file) {
    Result<std::string> text = ReadFile(file);
    if (!text)
        return Fail(text.error());
    nlohmann::json doc = nlohmann::json::parse(*text, nullptr, false);
    if (doc.is_discarded())
        return Fail(file.string() + ": not valid JSON");
    return doc;
}

}  // namespace sd::bake
