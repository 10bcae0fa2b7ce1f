// What each bake stage costs: wall seconds and peak memory, with 1 and 2 workers, printed as a
// table. Every stage runs in a process of its own so its peak is its own and not the largest
// stage before it; the files go to a scratch folder removed afterwards.
//
//   bake_bench [--content DIR] [--recipes DIR] [--stage NAME]

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AnimStage.h"
#include "BodiesStage.h"
#include "FontsStage.h"
#include "IconStage.h"
#include "IntroStage.h"
#include "LevelsStage.h"
#include "SoundStage.h"
#include "Stage.h"
#include "TexturesStage.h"
#include "platform/jobs/ThreadPool.h"
#include "ui/PicturesStage.h"

namespace {

namespace fs = std::filesystem;

// The stages in the baker's order, made fresh in each measuring process.
std::vector<std::pair<std::string, std::function<std::unique_ptr<sd::bake::Stage>()>>> Stages() {
    using namespace sd::bake;
    // Each entry holds a factory rather than a stage, so nothing is constructed in the parent and
    // the child builds only the one it measures. The name is both the table's first column and the
    // exact text --stage is compared with.
    return {
        {"levels", [] { return std::make_unique<LevelsStage>(); }},
        {"intro", [] { return std::make_unique<IntroStage>(); }},
        {"sounds", [] { return std::make_unique<SoundStage>(); }},
        {"fonts", [] { return std::make_unique<FontsStage>(); }},
        {"textures", [] { return std::make_unique<TexturesStage>(); }},
        {"bodies", [] { return std::make_unique<BodiesStage>(); }},
        {"anim", [] { return std::make_unique<AnimStage>(); }},
        {"pictures", [] { return std::make_unique<PicturesStage>(); }},
        {"icon", [] { return std::make_unique<IconStage>(); }},
    };
}

// Result of one run. ok starts false, so every early return in RunInChild counts as a failure,
// with summary saying why and the figures not yet reached left at 0.
struct Measure {
    bool ok = false;
    double seconds = 0;
    double peakMiB = 0;
    std::string summary;  // the stage's own line, or its error
};

// Runs one stage with `workers` threads in a child process. The child sends back its time and
// summary through a pipe; its peak resident size comes from the kernel's account of it.
Measure RunInChild(const std::function<std::unique_ptr<sd::bake::Stage>()>& make, int workers,
                   const sd::bake::BakeContext& base, const fs::path& scratch) {
    Measure m;
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        m.summary = "no pipe";
        return m;
    }
    // fork copies whatever stdout still holds in its buffer. Flushing first keeps the rows already
    // printed from being written a second time by the child.
    std::fflush(stdout);
    pid_t pid = fork();
    if (pid < 0) {
        m.summary = "no fork";
        close(pipeFds[0]);
        close(pipeFds[1]);
        return m;
    }
    if (pid == 0) {
        close(pipeFds[0]);
        sd::bake::BakeContext context = base;
        // The pool is created after the fork because only the forking thread exists in the child;
        // workers started earlier in the parent would not be there.
        sd::ThreadPool pool(sd::ThreadPool::Mode::Real, workers);
        context.pool = &pool;
        std::unique_ptr<sd::bake::Stage> stage = make();
        sd::bake::StageOutput out(scratch);
        // The clock covers Run alone. Starting the pool and building the stage fall outside it,
        // though their memory still counts in the child's peak.
        auto start = std::chrono::steady_clock::now();
        sd::Result<std::string> result = stage->Run(context, out);
        double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // The report is the seconds, a newline, then a status word and text, for example
        // "1.250000", newline, "ok 12 files".
        std::string message =
            std::to_string(seconds) + "\n" + (result ? "ok " + *result : "error " + result.error());
        const char* p = message.data();
        size_t left = message.size();
        // write may take fewer bytes than offered, so the loop advances by what was accepted until
        // nothing is left.
        while (left > 0) {
            ssize_t n = write(pipeFds[1], p, left);
            if (n <= 0)
                break;
            p += n;
            left -= static_cast<size_t>(n);
        }
        close(pipeFds[1]);
        // _exit ends the child without running the parent's inherited exit handlers or flushing
        // copied stdio buffers. The pool and the stage are not destroyed either; the kernel
        // reclaims them.
        _exit(result ? 0 : 1);
    }
    // The parent has to drop its own write end, or read would never report end of file after the
    // child exits.
    close(pipeFds[1]);
    std::string message;
    char buffer[512];
    // The pipe is drained before the wait. The other way round, a report larger than the pipe's
    // buffer would block the child in write while the parent waited for it to exit.
    for (;;) {
        ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        message.append(buffer, static_cast<size_t>(n));
    }
    close(pipeFds[0]);
    int status = 0;
    rusage usage{};
    // wait4 returns the usage of this one child, where a total over all children would keep the
    // largest peak seen so far.
    if (wait4(pid, &status, 0, &usage) != pid) {
        m.summary = "lost the child";
        return m;
    }
    m.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;  // the kernel counts kilobytes
    // No newline means the child ended before it reported. Its peak is already stored, so it still
    // shows in the table beside the signal number.
    size_t newline = message.find('\n');
    if (newline == std::string::npos) {
        m.summary = WIFSIGNALED(status) ? "killed by signal " + std::to_string(WTERMSIG(status))
                                        : "no report";
        return m;
    }
    m.seconds = std::strtod(message.substr(0, newline).c_str(), nullptr);
    std::string rest = message.substr(newline + 1);
    // Success needs a normal exit with status 0 and the "ok " prefix together. With "ok 12 files"
    // the summary becomes "12 files", the text after the first space.
    m.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && rest.rfind("ok ", 0) == 0;
    m.summary = rest.substr(rest.find(' ') + 1);
    return m;
}

}  // namespace

// Exits with 0 when every stage that ran succeeded with both worker counts, 1 when one failed and
// 2 for a bad command line.
int main(int argc, char** argv) {
    sd::bake::BakeContext context;
    context.content = SD_CONTENT_DIR;
    context.recipes = SD_RECIPES_DIR;
    std::string only;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--content") == 0)
            context.content = argv[i + 1];
        else if (std::strcmp(argv[i], "--recipes") == 0)
            context.recipes = argv[i + 1];
        else if (std::strcmp(argv[i], "--stage") == 0)
            only = argv[i + 1];
        else {
            std::fprintf(stderr, "bake_bench: unknown option %s\n", argv[i]);
            return 2;
        }
    }
    // argv[0] plus whole option pairs makes argc odd: "--stage fonts" gives 3, a lone "--stage"
    // gives 2. The loop above stops short of such a last argument, so it is caught here.
    if (argc % 2 == 0) {
        std::fprintf(stderr, "bake_bench: %s needs a value\n", argv[argc - 1]);
        return 2;
    }
    std::error_code ec;
    fs::path scratch = fs::temp_directory_path(ec) / ("bake_bench_" + std::to_string(getpid()));

    constexpr int kWorkers[] = {1, 2};
    std::printf("%-10s %9s %9s %9s %9s  %s\n", "stage", "1w s", "1w MiB", "2w s", "2w MiB", "made");
    double total[2] = {0, 0};
    bool allOk = true;
    for (const auto& [name, make] : Stages()) {
        if (!only.empty() && name != only)
            continue;
        Measure m[2];
        for (int w = 0; w < 2; ++w) {
            // The folder is emptied before each run so that the two-worker run does not start with
            // the one-worker run's files.
            fs::remove_all(scratch, ec);
            fs::create_directories(scratch, ec);
            m[w] = RunInChild(make, kWorkers[w], context, scratch);
            total[w] += m[w].seconds;
        }
        allOk = allOk && m[0].ok && m[1].ok;
        std::printf("%-10s %9.2f %9.1f %9.2f %9.1f  %s%s\n", name.c_str(), m[0].seconds,
                    m[0].peakMiB, m[1].seconds, m[1].peakMiB,
                    m[1].ok ? "" : "FAILED: ", m[1].summary.c_str());
    }
    // Only seconds are summed; peaks of separate processes do not add up. The empty string fills
    // the memory column to keep the next figure aligned.
    std::printf("%-10s %9.2f %9s %9.2f\n", "total", total[0], "", total[1]);
    fs::remove_all(scratch, ec);
    return allOk ? 0 : 1;
}
