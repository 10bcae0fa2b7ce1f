// The asset baker: makes every generated asset of the game from authored recipes. The build
// runs it before the game and the tests; it writes only into the baked folder.
//
//   saberduel-bake --content content --out build/<preset>/content [--jobs N]
//                  [--recipes tools/bake]
//
// Stages run in order (see Baker.h and docs/baking.md); a line per stage and a total go to the
// standard output, errors one line each to the standard error. Exit 0 when everything is baked
// or up to date, 2 on bad input or a failed stage.

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "AnimStage.h"
#include "Baker.h"
#include "BodiesStage.h"
#include "BodyImport.h"
#include "FontsStage.h"
#include "IconStage.h"
#include "IntroStage.h"
#include "LevelsStage.h"
#include "Lint.h"
#include "SoundStage.h"
#include "TexturesStage.h"
#include "TutorStage.h"
#include "platform/jobs/ThreadPool.h"
#include "ui/PicturesStage.h"

int main(int argc, char** argv) {
    // A player's own fighter: check-body and import-body (BodyImport.h).
    if (argc >= 2 &&
        (std::string(argv[1]) == "check-body" || std::string(argv[1]) == "import-body"))
        return sd::bake::BodyCommand(std::vector<std::string>(argv + 1, argv + argc), stdout,
                                     stderr);
    CLI::App cli{"saberduel-bake: makes the game's generated content"};
    std::string content, out, recipes;
    int jobs = 0;
    bool check = false;
    cli.add_option("--content", content, "authored content folder")->required();
    cli.add_option("--out", out, "baked content folder")->required();
    cli.add_option("--recipes", recipes,
                   "the baker's recipe folder (default: tools/bake beside the content folder)");
    cli.add_option("--jobs", jobs, "worker threads (default: the machine's)")
        ->check(CLI::Range(1, 256));
    cli.add_flag("--check", check,
                 "only read the whole content tree and report its faults, one line each; "
                 "writes nothing");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        int code = cli.exit(e);
        return code == 0 ? 0 : 2;
    }
    sd::bake::BakeContext context;
    context.content = content;
    std::filesystem::path root = context.content;
    if (!root.has_filename())
        root = root.parent_path();
    context.recipes =
        recipes.empty() ? root.parent_path() / "tools" / "bake" : std::filesystem::path(recipes);
    // The baker clears and replaces files in the baked folder only; it must never be a folder
    // people author in.
    auto inside = [](const std::filesystem::path& a, const std::filesystem::path& b) {
        auto x = std::filesystem::weakly_canonical(a), y = std::filesystem::weakly_canonical(b);
        auto [end, _] = std::mismatch(y.begin(), y.end(), x.begin(), x.end());
        return end == y.end();
    };
    for (const auto& authored : {context.content, context.recipes}) {
        if (inside(out, authored) || inside(authored, out)) {
            std::fprintf(stderr, "bake: error: %s: the baked folder overlaps %s\n", out.c_str(),
                         authored.string().c_str());
            return 2;
        }
    }
    if (check) {
        const auto faults = sd::bake::LintContent(context.content, out);
        for (const std::string& f : faults) std::fprintf(stderr, "bake: error: %s\n", f.c_str());
        if (faults.empty())
            std::printf("bake: check: no faults\n");
        else
            std::printf("bake: check: %zu %s\n", faults.size(),
                        faults.size() == 1 ? "fault" : "faults");
        return faults.empty() ? 0 : 2;
    }
    sd::ThreadPool pool(sd::ThreadPool::Mode::Real, jobs);
    context.pool = &pool;

    sd::bake::Baker baker(context, out);
    baker.Add(std::make_unique<sd::bake::LevelsStage>());
    baker.Add(std::make_unique<sd::bake::IntroStage>());
    baker.Add(std::make_unique<sd::bake::SoundStage>());
    baker.Add(std::make_unique<sd::bake::FontsStage>());
    baker.Add(std::make_unique<sd::bake::TexturesStage>());
    baker.Add(std::make_unique<sd::bake::BodiesStage>());
    baker.Add(std::make_unique<sd::bake::AnimStage>());
    baker.Add(std::make_unique<sd::bake::PicturesStage>());
    baker.Add(std::make_unique<sd::bake::IconStage>());
    baker.Add(std::make_unique<sd::bake::TutorStage>());
    return baker.Run(stdout, stderr);
}
