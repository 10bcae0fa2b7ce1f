/*
 * Makes one model file and one rig template for each body recipe, in parallel on the context's
 * thread pool. The recipe list serves both the stage's inputs and its run, so what is stamped and
 * what is built come from the same search. Each recipe has its own job record, which its worker
 * fills with an error or a triangle count. After the pool has drained, the records are read in
 * file order on the calling thread.
 */
#include "BodiesStage.h"

#include <algorithm>
#include <optional>

#include <nlohmann/json.hpp>

#include "BodyBuilder.h"
#include "platform/jobs/ThreadPool.h"

namespace sd::bake {

std::vector<std::filesystem::path> BodyRecipeFiles(const std::filesystem::path& content) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    // Only the folder itself is searched, not its subfolders. A folder that cannot be opened gives
    // an empty list, which the run reports as an error.
    for (const auto& entry : std::filesystem::directory_iterator(content / "bodies", ec))
        if (entry.is_regular_file() && entry.path().extension() == ".json")
            files.push_back(entry.path());
    // Directory order is not fixed, so sorting keeps the inputs, and the error reported first, the
    // same from run to run.
    std::sort(files.begin(), files.end());
    return files;
}

std::string Thousands(std::size_t n) {
    std::string digits = std::to_string(n), out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in when the digits still to come are a multiple of three: 1234567 gets one
        // before the 2 and one before the 5, giving "1,234,567", while 999 gets none.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return out;
}

std::vector<StageInput> BodiesStage::Inputs(const BakeContext& context) const {
    std::vector<StageInput> inputs;
    for (const auto& f : BodyRecipeFiles(context.content))
        inputs.push_back({"content/bodies/" + f.filename().string(), f});
    return inputs;
}

Result<std::string> BodiesStage::Run(const BakeContext& context, StageOutput& out) {
    const auto files = BodyRecipeFiles(context.content);
    if (files.empty())
        return Fail((context.content / "bodies").string() + ": no body recipes");
    struct Job {
        std::filesystem::path file;
        std::string error;
        std::size_t triangles = 0;
    };
    std::vector<Job> jobs;
    // All jobs are added before any is queued, since the workers hold references to the elements
    // and a growing vector would move them.
    for (const auto& f : files) jobs.push_back({f, {}, 0});
    for (Job& job : jobs) {
        // Each body is made from its own recipe alone, on whichever worker takes it.
        context.pool->Queue([&out, &job] {
            const std::string file = job.file.string();
            Result<std::string> text = ReadFile(job.file);
            if (!text) {
                job.error = text.error();
                return;
            }
            nlohmann::json doc = nlohmann::json::parse(*text, nullptr, false);
            if (doc.is_discarded()) {
                job.error = file + ": not valid JSON";
                return;
            }
            Result<BodyRecipe> recipe = ParseBodyRecipe(doc, file);
            if (!recipe) {
                job.error = recipe.error();
                return;
            }
            // Output paths are built from this name; tying it to the file name keeps two recipes
            // from writing the same files.
            if (recipe->name != job.file.stem().string()) {
                job.error = file + ": name: \"" + recipe->name + "\" is not the file's name";
                return;
            }
            Result<BodyModel> body = BuildBody(*recipe);
            if (!body) {
                job.error = file + ": " + body.error();
                return;
            }
            // The same relative path places the model in the output and is handed to the rig
            // template, so the two agree.
            const std::string model = "models/bodies/" + recipe->name + ".glb";
            if (Result<> w = WriteBodyModel(*body, out.Reserve(model).string()); !w) {
                job.error = model + ": " + w.error();
                return;
            }
            const std::string rig = RigTemplate(*body, model).dump(1);
            if (Result<> w = out.Write("templates/bodies/" + recipe->name + ".json", rig + "\n");
                !w) {
                job.error = w.error();
                return;
            }
            job.triangles = body->mesh.TriangleCount();
        });
    }
    // The job records and the captured references must outlive the workers, and no result may be
    // read before all of them are done.
    context.pool->Drain();
    std::size_t triangles = 0;
    for (const Job& job : jobs) {
        // With several failures, the first in file order is reported, whichever worker finished
        // first.
        if (!job.error.empty())
            return Fail(job.error);
        triangles += job.triangles;
    }
    return std::to_string(jobs.size()) + (jobs.size() == 1 ? " body, " : " bodies, ") +
           Thousands(triangles) + " triangles";
}

}  // namespace sd::bake
