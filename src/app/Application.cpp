#include "app/Application.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/InputScript.h"
#include "app/PlayReport.h"
#include "app/Registration.h"
#include "app/RunRecord.h"
#include "app/Watch.h"
#include "autoplay/ScriptedPlayer.h"
#include "autoplay/Slices.h"
#include "autoplay/SoakReport.h"
#include "combat/CamMover.h"
#include "combat/CameraScript.h"
#include "flow/GameScript.h"
#include "flow/MainScript.h"
#include "flow/SceneLoader.h"
#include "platform/core/Assets.h"
#include "platform/core/FrameRate.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/haptics/Haptics.h"
#include "platform/jobs/ThreadPool.h"
#include "platform/math/Math.h"
#include "platform/prefs/PrefStore.h"
#include "platform/ui/Canvas.h"

#ifndef SD_CONTENT_DIR
#define SD_CONTENT_DIR "content"
#endif
#ifndef SD_BAKED_DIR
#define SD_BAKED_DIR "build/content"
#endif

namespace sd::app {

struct Application::Services {
    std::unique_ptr<World> world;
    bool started = false;  // the engine services run and must be stopped before the world goes
    bool quit = false;
    std::vector<ScriptStep> steps;  // the input script, checked before the first frame
    std::unique_ptr<InputScriptPlayer> script;
    bool playStarted = false;  // --play has gone on from the hub
    bool fpsShown = false;     // --show-fps has found the overlay
    std::unique_ptr<EventLog> eventLog;
    std::unique_ptr<TouchRecorder> recorder;
    std::unique_ptr<autoplay::ScriptedPlayer> player;
    std::ofstream soakReport;
    std::unique_ptr<PlayReport> report;
    int soakVisits = 0;
    std::unique_ptr<Watcher> watcher;  // the --watch values, logged as they change
};

std::filesystem::path DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "saberduel";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "saberduel";
    return std::filesystem::current_path() / "saberduel-data";
}

namespace {

// The scenes --scene can start: the build list's, then the other scene files of the content
// folder, each name once.
std::vector<std::string> StartableScenes(const std::vector<std::string>& buildList,
                                         const std::filesystem::path& contentDir) {
    std::vector<std::string> names = buildList;
    std::vector<std::string> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(contentDir / "scenes", ec)) {
        if (entry.path().extension() == ".json")
            files.push_back(entry.path().stem().string());
    }
    std::sort(files.begin(), files.end());
    for (std::string& name : files) {
        if (std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(std::move(name));
    }
    return names;
}

}  // namespace

Application::Application(Options options)
    : options_(std::move(options)), services_(std::make_unique<Services>()) {}

Application::~Application() {
    // A setup that failed after the services started (an unknown scene) leaves them running.
    if (services_->started)
        StopServices(*services_->world);
    services_->world.reset();
    log::CloseFile();
}

bool Application::Setup() {
    log::Level level = log::Level::Info;
    (void)log::ParseLevel(options_.logLevel, level);
    log::SetLevel(level);

    dataDir_ =
        options_.dataDir.empty() ? DefaultDataDir() : std::filesystem::path(options_.dataDir);
    std::error_code ec;
    std::filesystem::create_directories(dataDir_, ec);
    if (ec) {
        log::Error("Data folder '{}' cannot be made: {}", dataDir_.string(), ec.message());
        return false;
    }
    if (Result<> opened = log::OpenFile(dataDir_ / "saberduel.log"); !opened)
        log::Warning("Log file not written: {}", opened.error());
    if (options_.dumpPrefs)
        return DumpPrefs();
    if (!options_.eventLog.empty()) {
        services_->eventLog = EventLog::Open(options_.eventLog);
        if (!services_->eventLog) {
            exitCode_ = 2;
            return false;
        }
        // The player's lines and a replay's own steps are how the run was driven, not what
        // the game did: a replay without the player must log the same. The pool's size is
        // the machine's, not the game's.
        services_->eventLog->Skip("Autoplay: ");
        services_->eventLog->Skip("Workers: ");
        if (!options_.replay.empty())
            services_->eventLog->Skip("Input script line ");
    }
    if (!options_.tracePrefs.empty() && !PrefStore::TraceWrites(options_.tracePrefs)) {
        exitCode_ = 2;
        return false;
    }

    if (!options_.inputScript.empty()) {
        InputScriptRead read = ReadInputScriptFile(options_.inputScript);
        if (!read) {
            log::Error("{}", read.error);
            exitCode_ = 2;
            return false;
        }
        services_->steps = std::move(read.steps);
    }

    std::uint64_t seed = options_.seed ? *options_.seed : std::random_device{}();
    Random::Seed(seed);
    log::Info("Seed: {}", seed);
    ThreadPool::SetInstanceWorkers(options_.workers);
    (void)ThreadPool::Instance();  // made now, so its size is in the log before the first cut

    const std::filesystem::path contentDir =
        options_.contentDir.empty() ? SD_CONTENT_DIR : options_.contentDir;
    if (!options_.replay.empty() && !options_.seed) {
        log::Error("--replay needs the --seed the record was made with");
        exitCode_ = 2;
        return false;
    }
    if (!options_.record.empty() || !options_.replay.empty()) {
        const RecordHeader thisRun{.seed = seed,
                                   .fixedDt = options_.fixedDt,
                                   .content = ContentHash(contentDir, SD_BAKED_DIR)};
        if (!options_.replay.empty()) {
            std::optional<std::string> text = ReadRecord(options_.replay, thisRun);
            InputScriptRead read =
                text ? ReadInputScript(*text, options_.replay) : InputScriptRead{};
            if (!text || !read) {
                if (text)
                    log::Error("{}", read.error);
                exitCode_ = 2;
                return false;
            }
            services_->steps = std::move(read.steps);
        }
        if (!options_.record.empty()) {
            services_->recorder = TouchRecorder::Open(options_.record, thisRun);
            if (!services_->recorder) {
                exitCode_ = 2;
                return false;
            }
            Input::SetTouchObserver(
                [rec = services_->recorder.get()](const TouchEvent& e) { rec->Seen(e); });
        }
    }
    Assets::SetRoots({contentDir, SD_BAKED_DIR});
    RegisterAllTypes();

    services_->world = std::make_unique<World>(
        WorldSettings{.fixedFrameTime = options_.fixedDt, .lockstep = options_.fixedDt > 0.0f});
    World& world = *services_->world;
    if (!StartServices(world, options_, dataDir_)) {
        exitCode_ = 2;
        return false;
    }
    services_->started = true;
    if (!options_.watch.empty()) {
        std::vector<WatchItem> items;
        for (const std::string& w : options_.watch) {
            std::string why;
            if (auto item = ParseWatch(w, why))
                items.push_back(std::move(*item));
        }
        services_->watcher = std::make_unique<Watcher>(std::move(items));
    }
    if (!options_.inputScript.empty() || !options_.replay.empty())
        services_->script = std::make_unique<InputScriptPlayer>(std::move(services_->steps),
                                                                &RequestNextFrameScreenshot);
    // A replay plays the record in the player's place.
    if (options_.autoplay && options_.replay.empty())
        services_->player = std::make_unique<autoplay::ScriptedPlayer>(
            autoplay::PlayerSettings{
                .seed = seed, .skill = options_.autoplaySkill, .plays = options_.autoplayPlays},
            autoplay::StandardSlices());
    if (!options_.report.empty()) {
        services_->report = PlayReport::Open(options_.report);
        if (!services_->report) {
            exitCode_ = 2;
            return false;
        }
    }
    if (!options_.soakReport.empty()) {
        services_->soakReport.open(options_.soakReport, std::ios::app);
        if (!services_->soakReport) {
            log::Error("--soak-report: {} cannot be written", options_.soakReport);
            exitCode_ = 2;
            return false;
        }
        if (!services_->player)
            log::Warning(
                "--soak-report: the report is written at the scripted player's "
                "checkpoints; without --autoplay it stays empty");
    }

    if (!world.Scenes().LoadBuildList(contentDir / "build.json"))
        return false;
    const auto& list = world.Scenes().BuildList();
    if (list.empty()) {
        log::Error("The build list is empty; there is no scene to start");
        return false;
    }
    flow::SceneLoader::StartScene.reset();
    if (options_.scene.empty()) {
        world.Scenes().LoadScene(list.front(), LoadSceneMode::Single);
    } else if (world.Scenes().BuildIndexOf(options_.scene) >= 0) {
        // A scene of the game is the flow's first content scene beside the main scene, in
        // place of the hub.
        if (options_.scene != "MainScene")
            flow::SceneLoader::StartScene = options_.scene;
        world.Scenes().LoadScene("MainScene", LoadSceneMode::Single);
    } else {
        // Only a name of the list: a name is never a path out of the content folder.
        const std::vector<std::string> scenes = StartableScenes(list, contentDir);
        auto file = Assets::Resolve("scenes/" + options_.scene + ".json");
        if (std::find(scenes.begin(), scenes.end(), options_.scene) == scenes.end() || !file) {
            std::string names;
            for (const std::string& name : scenes) names += (names.empty() ? "" : ", ") + name;
            log::Error("Scene '{}' cannot be started; the scenes are: {}", options_.scene, names);
            exitCode_ = 2;
            return false;
        }
        // A test scene stands alone: one holding its own MainScript is its own main scene,
        // and the flow loads no content scene beside it.
        flow::SceneLoader::StartScene = std::string();
        world.Scenes().LoadSceneFile(*file, LoadSceneMode::Single);
    }
    return true;
}

void Application::AfterFrame() {
    Services& s = *services_;
    if (s.watcher)
        s.watcher->AfterFrame();
    Haptics::Instance().Advance(Time::unscaledDeltaTime);
    // The hub is the first scene the flow loads; from there the run plays on as a player
    // who taps "play" at once would.
    if (options_.play && !s.playStarted && flow::HubScript::Instance.Get()) {
        s.playStarted = true;
        flow::SceneLoader::LoadCurrentLevel();
    }
    // Each level brings its own combat camera: the free camera takes over every one of them.
    if (options_.freeCamera)
        if (combat::CameraScript* cam = combat::CameraScript::Instance.Get();
            cam && cam->IsEnabled()) {
            cam->SetEnabled(false);
            if (!cam->GetComponent<combat::CamMover>())
                cam->gameObject()->AddComponent<combat::CamMover>();
        }
    if (options_.showFps && !s.fpsShown) {
        flow::MainScript* main = flow::MainScript::Instance.Get();
        Canvas* canvas = main ? main->MainCanvas.Get() : nullptr;
        if (canvas) {
            s.fpsShown = true;
            if (Transform* overlay = canvas->transform()->Find("FpsOverlay"))
                overlay->gameObject()->SetActive(true);
            else
                log::Warning("--show-fps: the main canvas has no \"FpsOverlay\"");
        }
    }
}

bool Application::DumpPrefs() {
    // Every key the store holds, for a person or a script to compare; the store is opened
    // the way the game opens it.
    PrefOpenResult opened = PrefStore::Open(dataDir_, {.productName = "saberduel"});
    if (!opened || opened.status != PrefOpenStatus::Opened) {
        if (opened)
            log::Error("--dump-prefs: the store in {} was damaged and set aside to {}",
                       dataDir_.string(), opened.setAsidePath.string());
        else
            log::Error("--dump-prefs: the store in {} will not open: {}", dataDir_.string(),
                       opened.store.error());
        exitCode_ = 2;
        return false;
    }
    for (const std::string& line : (*opened.store)->DumpLines()) std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    exitCode_ = 0;
    return false;
}

int Application::Run() {
    const auto wallStart = std::chrono::steady_clock::now();
    if (!Setup())
        return exitCode_;
    World& world = *services_->world;
    const bool realClock = options_.fixedDt <= 0.0f;
    auto next = std::chrono::steady_clock::now();
    int exitCode = 0;
    for (int frame = 0; options_.frames == 0 || frame < options_.frames; ++frame) {
        if (InputScriptPlayer* script = services_->script.get()) {
            const InputScriptPlayer::Status status = script->Tick();
            if (status == InputScriptPlayer::Status::Failed)
                exitCode = 3;
            if (status == InputScriptPlayer::Status::Failed ||
                status == InputScriptPlayer::Status::Quit)
                break;
        }
        if (autoplay::ScriptedPlayer* player = services_->player.get()) {
            const autoplay::ScriptedPlayer::Status status = player->Tick();
            if (status == autoplay::ScriptedPlayer::Status::Stuck)
                exitCode = 3;
            if (status != autoplay::ScriptedPlayer::Status::Playing)
                break;
            if (player->AtCheckpoint() && services_->soakReport.is_open())
                services_->soakReport
                    << autoplay::SoakLine(++services_->soakVisits, player->Plays().size())
                    << std::endl;
        }
        world.Step();
        AfterFrame();
        if (QuitRequested())
            break;
        if (realClock && options_.headless) {
            // Headless runs on the real clock keep to 60 frames a second, like a phone would.
            next += std::chrono::microseconds(16667);
            std::this_thread::sleep_until(next);
        } else if (realClock && TargetFrameRate() > 0) {
            // A window keeps to the scene's cap; a frame that ran late starts the count anew
            // instead of rushing the frames after it.
            const auto now = std::chrono::steady_clock::now();
            next += std::chrono::microseconds(1000000 / TargetFrameRate());
            if (next < now)
                next = now;
            std::this_thread::sleep_until(next);
        }
    }
    const bool screenshotMissing = !options_.screenshot.empty() && !ScreenshotWritten();
    if (screenshotMissing && Time::frameCount < options_.atFrame)
        log::Error("Screenshot '{}' not written: the run stopped before frame {}",
                   options_.screenshot, options_.atFrame);
    // Scenes go first, while physics, sound and the renderer still exist for their components'
    // last OnDisable and OnDestroy.
    world.Scenes().UnloadAll();
    StopServices(world);
    services_->started = false;
    if (services_->recorder)
        services_->recorder->Finish(Time::frameCount);
    Input::SetTouchObserver(nullptr);
    log::Info("Stopped after {} frames", Time::frameCount);
    // The summary measures the wall clock: it stays out of the event log.
    services_->eventLog.reset();
    if (services_->player)
        log::Info("{}", services_->player->Summary(std::chrono::duration<double>(
                                                       std::chrono::steady_clock::now() - wallStart)
                                                       .count()));
    return screenshotMissing ? 3 : exitCode;
}

}  // namespace sd::app
