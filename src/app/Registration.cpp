#include "app/Registration.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>

#include "combat/CombatTypes.h"
#include "flow/GameScript.h"
#include "meta/MetaTypes.h"
#include "meta/catalogue/CatalogueTypes.h"
#include "platform/analytics/AnalyticsClient.h"
#include "platform/analytics/HttpBackend.h"
#include "platform/analytics/JsonLinesBackend.h"
#include "platform/analytics/SocialClient.h"
#include "platform/anim/AnimTypes.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/AudioTypes.h"
#include "platform/core/Assets.h"
#include "platform/core/CoreTypes.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/haptics/Haptics.h"
#include "platform/haptics/SdlGamepadBackend.h"
#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/prefs/PrefStore.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/UiTypes.h"
#include "platform/video/VideoSystem.h"
#include "platform/video/VideoTypes.h"
#include "slicing/SkeletonMeshSlicer.h"
#include "toolkit/ToolkitTypes.h"

namespace sd::app {
namespace {
// Lets the analytics back end start what has come due (a retry, a batch that waited long
// enough) once per frame.
class AnalyticsFrame final : public WorldSystem {
public:
    void OnEndFrame() override { AnalyticsClient::Instance().Update(); }
};

struct Running {
    std::unique_ptr<AnalyticsFrame> analytics;
    std::unique_ptr<InputSystem> input;
    std::unique_ptr<PhysicsWorld> physics;
    std::unique_ptr<UiSystem> ui;
    std::unique_ptr<VideoSystem> video;
    std::unique_ptr<AudioSystem> audio;
    std::unique_ptr<AnimationSystem> anim;
    std::unique_ptr<RenderSystem> render;
    bool quitAfterScreenshot = false;
};
// Built on the first call and kept until the process exits, so the services live on until
// StopServices resets them.
Running& R() {
    static Running r;
    return r;
}

// The one preference store of the run lives in the data folder; when it cannot open at all
// the game still plays, on a store that forgets at exit.
void OpenPreferences(const std::filesystem::path& dataDir) {
    PrefOpenResult opened = PrefStore::Open(dataDir, {.productName = "saberduel"});
    if (opened) {
        PrefStore::SetCurrent(*std::move(opened.store));
        return;
    }
    log::Error("Progress will not be saved this run: {}", opened.store.error());
    PrefStore::SetCurrent(PrefStore::CreateInMemory());
}

// `--set-pref` values go into the store before anything reads the save record: a whole number
// as one, another number as a real, anything else as text.
void WritePrefs(const Options& options) {
    PrefStore& store = PrefStore::Current();
    for (const auto& [key, text] : options.setPrefs) {
        const char* end = text.data() + text.size();
        std::int32_t whole = 0;
        float real = 0.0f;
        bool written = false;
        if (auto [stop, ec] = std::from_chars(text.data(), end, whole);
            !text.empty() && stop == end && ec == std::errc())
            written = store.SetInt(key, whole);
        else if (auto [rstop, rec] = std::from_chars(text.data(), end, real);
                 !text.empty() && rstop == end && rec == std::errc() && std::isfinite(real))
            written = store.SetFloat(key, real);
        else
            written = store.SetString(key, text);
        if (!written)
            log::Error("--set-pref {}={}: the store did not take it", key, text);
    }
}

// The collector settings: `<data dir>/analytics.json` when present, with `--analytics-url`
// naming (or replacing) the collector. Nothing when neither names one, or the settings are
// unusable (one error line).
std::optional<HttpBackendSettings> CollectorSettings(const Options& options,
                                                     const std::filesystem::path& dataDir) {
    // Far beyond what the few settings take; a bigger file is not a settings file.
    constexpr std::uintmax_t kMaxSettingsBytes = 64 * 1024;
    const std::filesystem::path file = dataDir / "analytics.json";
    nlohmann::json settings = nlohmann::json::object();
    std::error_code ec;
    if (std::filesystem::exists(file, ec)) {
        const std::uintmax_t size = std::filesystem::file_size(file, ec);
        std::ifstream in(file, std::ios::binary);
        if (ec || size > kMaxSettingsBytes || !in) {
            log::Error("Analytics: {} cannot be read or is over {} bytes; no collector this run",
                       file.string(), kMaxSettingsBytes);
            return std::nullopt;
        }
        settings = nlohmann::json::parse(std::string{std::istreambuf_iterator<char>(in), {}},
                                         nullptr, false);
        if (settings.is_discarded() || !settings.is_object()) {
            log::Error("Analytics: {} is not a JSON object; no collector this run", file.string());
            return std::nullopt;
        }
    } else if (options.analyticsUrl.empty()) {
        return std::nullopt;  // the default: events stay in the local record only
    }
    if (!options.analyticsUrl.empty())
        settings["collector_url"] = options.analyticsUrl;
    auto parsed = HttpBackendSettings::FromJson(settings, dataDir);
    if (!parsed) {
        log::Error("Analytics: {}: {}; no collector this run", file.string(), parsed.error());
        return std::nullopt;
    }
    return *std::move(parsed);
}

// The JSON-lines file is the run's record; with a collector set, events go there too.
std::shared_ptr<AnalyticsBackend> OpenAnalytics(const Options& options,
                                                const std::filesystem::path& dataDir) {
    auto record = std::make_shared<JsonLinesBackend>(dataDir / JsonLinesBackend::kFileName);
    std::optional<HttpBackendSettings> settings = CollectorSettings(options, dataDir);
    // A rejected collector has been logged by Create; the record alone goes on.
    auto collector = settings ? HttpBackend::Create(*settings) : Fail("no collector");
    if (!collector)
        return record;
    return std::make_shared<FanOutAnalyticsBackend>(
        std::vector<std::shared_ptr<AnalyticsBackend>>{record, *collector});
}
}  // namespace

void RegisterAllTypes() {
    RegisterCoreTypes();
    RegisterPhysicsTypes();
    RegisterRenderTypes();
    RegisterInputTypes();
    RegisterUiTypes();
    RegisterVideoTypes();
    RegisterAudioTypes();
    RegisterAnimTypes();
    flow::RegisterFlowTypes();
    meta::RegisterCatalogueTypes();
    meta::RegisterMetaTypes();
    slicing::RegisterSlicingTypes();
    combat::RegisterCombatTypes();
    toolkit::RegisterToolkitTypes();
}

bool StartServices(World& world, const Options& options, const std::filesystem::path& dataDir) {
    Running& r = R();
    auto render = RenderSystem::Create({.headless = options.headless,
                                        .width = options.windowWidth,
                                        .height = options.windowHeight,
                                        .title = "saberduel"});
    if (!render) {
        log::Error("Cannot open the game window: {}; run with --headless to play without one",
                   render.error());
        return false;
    }
    r.render = *std::move(render);
    OpenPreferences(dataDir);
    WritePrefs(options);
    auto analytics = OpenAnalytics(options, dataDir);
    AnalyticsClient::Instance().SetBackend(analytics);
    SocialClient::Instance().SetBackend(analytics);
    if (!options.headless)
        Haptics::Instance().SetBackend(std::make_shared<SdlGamepadBackend>());
    if (!options.cutDump.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(options.cutDump, ec);
        slicing::SkeletonMeshSlicer::cutDumpDir = options.cutDump;
    }
    if (auto file = Assets::Resolve("physics.json")) {
        if (!Physics::LoadSettingsFile(file->string()))
            log::Warning("Physics keeps its built-in layers");
    }

    // Order of the frame's services: input first (pointer events read it), then physics,
    // the clocks of sound and video, animation, the UI, and the renderer last.
    // A replay plays the record in place of the devices.
    r.input = InputSystem::Create(!options.headless && options.replay.empty());
    r.physics = std::make_unique<PhysicsWorld>(world);
    r.audio = std::make_unique<AudioSystem>();
    r.video = std::make_unique<VideoSystem>();
    r.anim = std::make_unique<AnimationSystem>();
    r.ui = std::make_unique<UiSystem>();
    r.analytics = std::make_unique<AnalyticsFrame>();
    world.AddSystem(r.input.get());
    world.AddSystem(r.audio.get());
    world.AddSystem(r.video.get());
    world.AddSystem(r.anim.get());
    world.AddSystem(r.ui.get());
    world.AddSystem(r.render.get());
    world.AddSystem(r.analytics.get());
    if (!options.screenshot.empty()) {
        r.render->RequestScreenshot(options.screenshot, options.atFrame);
        r.quitAfterScreenshot = options.frames == 0;
    }
    return true;
}

void StopServices(World& world) {
    Running& r = R();
    for (WorldSystem* s : std::initializer_list<WorldSystem*>{
             r.analytics.get(), r.render.get(), r.ui.get(), r.anim.get(), r.video.get(),
             r.audio.get(), r.input.get()})
        if (s)
            world.RemoveSystem(s);
    AnalyticsClient::Instance().Flush();
    // The back ends end here, while the job pool still runs: a post under way is abandoned
    // and what it carried waits on disk for the next run.
    AnalyticsClient::Instance().SetBackend(nullptr);
    SocialClient::Instance().SetBackend(nullptr);
    r.analytics.reset();
    r.render.reset();
    r.ui.reset();
    r.anim.reset();
    r.video.reset();
    r.audio.reset();
    r.physics.reset();
    r.input.reset();
}

bool ScreenshotWritten() {
    const Running& r = R();
    return r.render && r.render->screenshotWritten();
}

bool RequestNextFrameScreenshot(const std::filesystem::path& file) {
    Running& r = R();
    if (!r.render || r.render->isHeadless())
        return false;
    r.render->RequestScreenshot(file, Time::frameCount + 1);
    return true;
}

bool QuitRequested() {
    const Running& r = R();
    if (Input::quitRequested())
        return true;
    return r.quitAfterScreenshot && r.render && r.render->screenshotDone();
}

}  // namespace sd::app
