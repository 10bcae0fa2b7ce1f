/*
 * Decides for each stage whether its last result still holds, and otherwise runs it in a scratch
 * folder and moves the files into place. The old manifest supplies the stamps, sizes and sums to
 * compare with; the new one is built up from kept and fresh entries as the stages go by. A set of
 * claimed paths is shared across the loop, so that two stages cannot make the same file and
 * cleaning up after one does not remove what another owns. Stage order therefore matters: the
 * earlier stage keeps a contested path.
 */
#include "Baker.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <chrono>
#include <set>

#include "Sha256.h"

namespace sd::bake {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

constexpr const char* kManifest = "manifest.json";
// Lying inside the output keeps the scratch folder on the same file system in the usual case,
// which a rename into place needs.
constexpr const char* kScratch = ".bake";  // the stages' temporary folders, inside the output

// The stamp of a stage: its name, the baker that makes it and each input's key and bytes.
std::string Stamp(const std::string& bakerSum, const Stage& stage,
                  const std::vector<StageInput>& inputs) {
    // Line breaks keep the parts apart, so that text cannot slide from one field to the next and
    // give the same hash. Input order counts too: a stage has to list its inputs in a stable order
    // or it is baked again.
    Sha256 hash;
    hash.Add(bakerSum);
    hash.Add("\n");
    hash.Add(stage.Name());
    hash.Add("\n");
    for (const StageInput& input : inputs) {
        Result<std::string> sum = Sha256OfFile(input.path);
        hash.Add(input.key);
        hash.Add(" ");
        // An input that cannot be read still gives a stamp, which changes once the file can be
        // read; reporting the problem is left to the stage's own run.
        hash.Add(sum ? *sum : std::string("missing"));
        hash.Add("\n");
    }
    return hash.HexDigest();
}

// The old manifest's stage entries by name; an unreadable manifest counts as none.
std::map<std::string, Json> ReadManifest(const fs::path& file) {
    std::map<std::string, Json> stages;
    Result<std::string> text = ReadFile(file);
    if (!text)
        return stages;
    // Parsing without exceptions gives a discarded value for broken text, so a damaged manifest
    // leads to a full bake and not to a failed one.
    Json doc = Json::parse(*text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("stages") ||
        !doc["stages"].is_array())
        return stages;
    for (const Json& stage : doc["stages"]) {
        // Later code reads these three fields without checking them again, so an entry lacking one
        // is dropped here. If a name is listed twice, the last entry wins.
        if (stage.is_object() && stage.contains("name") && stage["name"].is_string() &&
            stage.contains("stamp") && stage["stamp"].is_string() && stage.contains("files") &&
            stage["files"].is_array())
            stages[stage["name"].get<std::string>()] = stage;
    }
    return stages;
}

// The relative paths an entry lists; entries whose paths are not plain relative ones give none.
std::vector<std::string> EntryFiles(const Json& entry) {
    std::vector<std::string> files;
    for (const Json& file : entry["files"]) {
        if (!file.is_object() || !file.contains("path") || !file["path"].is_string())
            continue;
        std::string path = file["path"].get<std::string>();
        fs::path p(path);
        // These paths are used for deleting files, so they must stay inside the output folder. The
        // test is broad: a name such as "a..b.json" is passed over as well.
        if (p.is_absolute() || path.find("..") != std::string::npos || path.empty())
            continue;
        files.push_back(path);
    }
    return files;
}

// True when every file of the entry is in the baked folder with the size and sum listed.
bool FilesIntact(const fs::path& out, const Json& entry) {
    // An entry with an empty file list counts as intact, so its stamp alone decides.
    for (const Json& file : entry["files"]) {
        if (!file.is_object() || !file.contains("path") || !file["path"].is_string() ||
            !file.contains("size") || !file["size"].is_number_unsigned() ||
            !file.contains("sha256") || !file["sha256"].is_string())
            return false;
        fs::path path = out / file["path"].get<std::string>();
        std::error_code ec;
        // The size is compared first because it is cheap; the file is hashed only when the sizes
        // agree. A missing file sets `ec` and fails here.
        if (fs::file_size(path, ec) != file["size"].get<std::uintmax_t>() || ec)
            return false;
        Result<std::string> sum = Sha256OfFile(path);
        if (!sum || *sum != file["sha256"].get<std::string>())
            return false;
    }
    return true;
}

Result<> WriteManifest(const fs::path& out, const std::vector<Json>& entries) {
    Json doc = Json::object();
    doc["stages"] = Json::array();
    for (const Json& entry : entries) doc["stages"].push_back(entry);
    std::string text = doc.dump(1) + "\n";
    // The text goes to a temporary name and is then renamed over the manifest, so a bake stopped
    // while writing leaves the previous manifest readable.
    fs::path temp = out / (std::string(kManifest) + ".tmp");
    StageOutput writer(out);
    if (Result<> written = writer.Write(std::string(kManifest) + ".tmp", text); !written)
        return written;
    std::error_code ec;
    fs::rename(temp, out / kManifest, ec);
    if (ec)
        return Fail((out / kManifest).string() + ": " + ec.message());
    return Ok();
}

std::string Plural(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

std::string FormatSeconds(double seconds) {
    char text[32];
    // The buffer is not null-terminated, so the string is built from the end pointer. With one
    // decimal, 2.66 gives "2.7" and 3 gives "3.0".
    auto end = std::to_chars(text, text + sizeof text, seconds, std::chars_format::fixed, 1).ptr;
    return std::string(text, end);
}

Baker::Baker(BakeContext context, fs::path out)
    : context_(std::move(context)), out_(std::move(out)) {}

void Baker::Add(std::unique_ptr<Stage> stage) {
    stages_.push_back(std::move(stage));
}

int Baker::Run(std::FILE* report, std::FILE* errors) {
    const auto start = std::chrono::steady_clock::now();
    auto fail = [&](const std::string& line) {
        std::fprintf(errors, "bake: error: %s\n", line.c_str());
        std::fflush(errors);
    };
    std::error_code ec;
    fs::create_directories(out_, ec);
    if (ec) {
        fail(out_.string() + ": " + ec.message());
        return 2;
    }
    // The baker itself is an input of every stage: a changed baker makes everything again.
    Result<std::string> bakerSum = Sha256OfFile("/proc/self/exe");
    if (!bakerSum) {
        fail("the baker's own program cannot be read");
        return 2;
    }

    // Read once, before any stage runs, because the manifest on disk is rewritten during the loop.
    std::map<std::string, Json> old = ReadManifest(out_ / kManifest);
    std::vector<Json> entries;
    std::set<std::string> claimed;  // files a stage before this one made
    int baked = 0, current = 0, failed = 0;
    for (const auto& stage : stages_) {
        const auto stageStart = std::chrono::steady_clock::now();
        const std::string name = stage->Name();
        // The stamp is taken before the stage runs, so an input edited during the run no longer
        // matches it and the next bake makes the stage again.
        const std::string stamp = Stamp(*bakerSum, *stage, stage->Inputs(context_));
        auto previous = old.find(name);
        if (previous != old.end() && previous->second["stamp"] == stamp &&
            FilesIntact(out_, previous->second)) {
            // A skipped stage still owns its files: claiming them stops a later stage from making
            // or deleting them.
            for (const std::string& file : EntryFiles(previous->second)) claimed.insert(file);
            entries.push_back(previous->second);
            ++current;
            std::fprintf(report, "bake: %s up to date\n", name.c_str());
            std::fflush(report);
            continue;
        }

        const fs::path scratch = out_ / kScratch / name;
        // Leftovers of an interrupted bake would otherwise mix with the new files.
        fs::remove_all(scratch, ec);
        fs::create_directories(scratch, ec);
        StageOutput output(scratch);
        const Result<std::string> ran =
            ec ? Fail(scratch.string() + ": " + ec.message()) : stage->Run(context_, output);
        bool ok = ran.ok();
        std::string error = ran.error();
        const std::vector<std::string> files = output.Files();
        for (const std::string& file : files) {
            // Checked for the whole list before anything is moved, so a clash leaves the output
            // folder as it was.
            if (ok && claimed.count(file)) {
                ok = false;
                error = name + ": " + file + " is made by an earlier stage too";
            }
        }
        if (!ok) {
            fs::remove_all(scratch, ec);
            fail(error);
            // The old entry is carried over with its old stamp and its files stay claimed. If the
            // inputs still differ from that stamp, the next bake tries the stage again.
            if (previous != old.end()) {
                for (const std::string& file : EntryFiles(previous->second)) claimed.insert(file);
                entries.push_back(previous->second);
            }
            ++failed;
            continue;
        }

        Json entry = Json::object();
        entry["name"] = name;
        entry["stamp"] = stamp;
        entry["files"] = Json::array();
        for (const std::string& file : files) {
            fs::path from = scratch / file, to = out_ / file;
            fs::create_directories(to.parent_path(), ec);
            fs::rename(from, to, ec);
            // The sum is taken from the file at its final place, so the manifest describes what
            // the next bake will find there.
            Result<std::string> sum = ec ? Fail(ec.message()) : Sha256OfFile(to);
            if (!sum) {
                ok = false;
                error = to.string() + ": cannot be moved in (" + ec.message() + ")";
                break;
            }
            Json listed = Json::object();
            listed["path"] = file;
            listed["size"] = static_cast<std::uint64_t>(fs::file_size(to, ec));
            listed["sha256"] = *sum;
            entry["files"].push_back(listed);
            claimed.insert(file);
        }
        fs::remove_all(scratch, ec);
        if (!ok) {
            // Some files are new and some old: the entry is left out, so the next bake
            // makes the whole stage again.
            fail(error);
            ++failed;
            continue;
        }
        // Files the stage made last time and no longer makes go.
        if (previous != old.end()) {
            std::set<std::string> now(files.begin(), files.end());
            // A path claimed by an earlier stage is spared: it has changed owner, and its file
            // belongs to the new one.
            for (const std::string& file : EntryFiles(previous->second))
                if (!now.count(file) && !claimed.count(file))
                    fs::remove(out_ / file, ec);
        }
        entries.push_back(entry);
        ++baked;
        // Written after each baked stage, so the work done so far is still on record if a later
        // stage stops the program.
        if (Result<> written = WriteManifest(out_, entries); !written) {
            fail(written.error());
            return 2;
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - stageStart).count();
        std::fprintf(report, "bake: %s %s, %s s\n", name.c_str(), ran->c_str(),
                     FormatSeconds(seconds).c_str());
        std::fflush(report);
    }
    // Files of stages this baker no longer has go with them.
    for (const auto& [name, entry] : old) {
        // Runs after all stages, when the claimed set is complete, so a file that passed from a
        // dropped stage to a present one is kept.
        bool known = false;
        for (const auto& stage : stages_) known = known || stage->Name() == name;
        if (!known)
            for (const std::string& file : EntryFiles(entry))
                if (!claimed.count(file))
                    fs::remove(out_ / file, ec);
    }
    fs::remove_all(out_ / kScratch, ec);
    // This last write also covers a run in which no stage was baked, and it drops the entries of
    // stages that are gone.
    if (Result<> written = WriteManifest(out_, entries); !written) {
        fail(written.error());
        return 2;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::string total = Plural(stages_.size(), "stage", "stages") + ": " + std::to_string(baked) +
                        " baked, " + std::to_string(current) + " up to date";
    if (failed > 0)
        total += ", " + std::to_string(failed) + " failed";
    std::fprintf(report, "bake: %s, %s s\n", total.c_str(), FormatSeconds(seconds).c_str());
    std::fflush(report);
    return failed > 0 ? 2 : 0;
}

}  // namespace sd::bake
