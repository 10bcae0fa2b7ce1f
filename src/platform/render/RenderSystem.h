#pragma once
/// RenderSystem: the render layer's place in the frame loop. It owns the device (an OpenGL
/// 3.3 window, or the null device of headless runs: same interface, so nothing above knows
/// which runs), gathers cameras, the light, renderers, particles and lines, and draws the
/// frame at the end of the frame (stage 9), after every system's OnRender, so the UI's
/// overlay of this frame is in it. Main thread only.
///
///     auto render = RenderSystem::Create({.headless = false, .width = 540, .height = 960});
///     if (!render) { /* render.error() names the reason */ }
///     world.AddSystem(render->get());

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/core/Result.h"
#include "platform/core/World.h"
#include "platform/math/Math.h"
#include "platform/render/Mesh.h"

namespace sd {

namespace detail {
class RenderDevice;
struct FrameData;
struct GatherScratch;
}  // namespace detail

/// How the render layer starts.
struct RenderSettings {
    /// The null device: no window, nothing drawn, same interface.
    bool headless = true;
    /// Window size in window points (the drawable may be larger on high-DPI screens).
    int width = 540;
    int height = 960;
    /// The window's title; the application names itself.
    std::string title;
    /// The window's icon, a square PNG (empty: the system's; see WindowIcon.h).
    std::filesystem::path icon;
};

/// What the last frame drew (tests and benchmarks).
struct RenderStats {
    /// Every pass: the light's shadow map, each camera and the overlay.
    int drawCalls = 0;
    int triangles = 0;
    /// Draw calls and triangles of the shadow map alone.
    int shadowDrawCalls = 0;
    int shadowTriangles = 0;
    int skinnedRenderers = 0;
    int particles = 0;
    /// CPU time of the last frame's gathering and device calls, milliseconds.
    double cpuMilliseconds = 0.0;
};

class RenderSystem final : public WorldSystem {
public:
    /// The device the settings ask for; fails with the reason when a window or GL context
    /// cannot be made.
    static Result<std::unique_ptr<RenderSystem>> Create(const RenderSettings& settings);
    ~RenderSystem() override;

    /// The live render system, or null.
    static RenderSystem* Current();

    /// Stage 8: advances particles by this frame's game time.
    void OnRender() override;
    /// Stage 9: draws the frame, writes a requested screenshot, shows the frame.
    void OnEndFrame() override;
    /// Draws the scene now (tests and benchmarks; the frame loop calls it itself).
    void DrawFrame();

    /// Writes the frame drawn when Time::frameCount equals `frame` to a PNG file.
    void RequestScreenshot(std::filesystem::path file, std::int64_t frame);
    /// True once the requested screenshot was written (or failed, after an error line).
    bool screenshotDone() const { return screenshotDone_; }
    /// True once the requested screenshot is on disk.
    bool screenshotWritten() const { return screenshotWritten_; }
    /// The last drawn frame as RGBA8, rows from the top; false when the device cannot read.
    [[nodiscard]] bool ReadPixels(std::vector<std::uint8_t>& rgba, int& width, int& height);
    /// Writes RGBA8 pixels (rows from the top) as PNG; false after an error line.
    [[nodiscard]] static bool WritePng(const std::filesystem::path& file, int width, int height,
                                       const std::vector<std::uint8_t>& rgba);

    /// Skins positions with the device's own skinning path (the GPU on the GL device, the
    /// reference skinning on the null device), for checking one against the other.
    [[nodiscard]] bool SkinOnDevice(const Mesh& mesh, std::span<const Mat4> skin,
                                    const Mat4& unweighted, std::vector<Vec3>& out);

    bool isHeadless() const;
    const RenderStats& stats() const { return stats_; }

private:
    explicit RenderSystem(std::unique_ptr<detail::RenderDevice> device);
    void Gather(detail::FrameData& frame);
    std::unique_ptr<detail::RenderDevice> device_;
    std::unique_ptr<detail::FrameData> frame_;
    std::unique_ptr<detail::GatherScratch> scratch_;
    std::filesystem::path screenshotFile_;
    std::int64_t screenshotFrame_ = -1;
    bool screenshotDone_ = false;
    bool screenshotWritten_ = false;
    RenderStats stats_;
};

/// Registers the render layer's components and data types and its texture and mesh loaders.
void RegisterRenderTypes();

}  // namespace sd
