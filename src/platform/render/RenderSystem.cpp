/*
 * Turns the scene's registered cameras, renderers, lines, particles and light into one list of
 * draw items each frame and hands it to a render device, GL or null. OnRender steps the particles;
 * OnEndFrame then gathers, draws, takes a due screenshot and presents, in that order. Gathering
 * also culls against the cameras and fits the shadow volume to what they see. The frame data and
 * scratch lists live as long as the system and are refilled each frame. RegisterRenderTypes, apart
 * from the frame loop, makes the render components and their fields known by name and installs the
 * asset loaders.
 */
#include "platform/render/RenderSystem.h"

#include <algorithm>
#include <chrono>

#include <stb/stb_image_write.h>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Assert.h"
#include "platform/core/Assets.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/TypeBuilder.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/LodGroup.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Model.h"
#include "platform/render/ModelInstance.h"
#include "platform/render/Overlay.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/ProceduralMesh.h"
#include "platform/render/Screen.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/detail/Culling.h"
#include "platform/render/detail/RenderDevice.h"
#include "platform/render/detail/RenderLists.h"

namespace sd {

namespace detail {
// What gathering a frame keeps from one frame to the next instead of allocating it anew.
struct GatherScratch {
    // In drawing order, lowest depth first.
    std::vector<Camera*> cameras;
    // Entry c belongs to camera c; cameras past the culling limit have none.
    std::vector<Frustum> frusta;
    // Holds one renderer's matrices at a time before they are appended to the frame's.
    std::vector<Mat4> skin;
    // The copy of the render list that OnRender walks.
    std::vector<ParticleSystem*> particles;
};
}  // namespace detail

namespace {

// The system built last; not owned.
RenderSystem* gCurrent = nullptr;

// The shared glow for systems without a material, made on first use. Both sides are drawn, so the
// quads show from behind too.
const std::shared_ptr<Material>& ParticleMaterial() {
    static const std::shared_ptr<Material> m = [] {
        auto x = std::make_shared<Material>();
        x->name = "Particles";
        x->mode = MaterialMode::AdditiveGlow;
        x->cullMode = CullMode::Off;
        return x;
    }();
    return m;
}

const std::shared_ptr<Material>& LineMaterial() {
    static const std::shared_ptr<Material> m = [] {
        auto x = std::make_shared<Material>();
        x->name = "Line";
        x->mode = MaterialMode::Unlit;
        x->cullMode = CullMode::Off;
        return x;
    }();
    return m;
}

// A fallback mesh always gets the fallback material, and so does an empty slot, while a renderer
// with no slots at all gets `dflt`. Extra submeshes reuse the last slot: with two materials,
// submesh 2 takes slot 1. The plain pointer returned does not keep the material alive, so its
// owner must hold it until the frame is drawn.
const Material* MaterialFor(const Renderer& r, int submesh, const Mesh& mesh,
                            const std::shared_ptr<Material>& dflt) {
    if (mesh.isFallback)
        return Material::Fallback().get();
    if (r.sharedMaterials.empty())
        return dflt.get();
    std::size_t i = std::min(static_cast<std::size_t>(submesh), r.sharedMaterials.size() - 1);
    const auto& m = r.sharedMaterials[i];
    return m ? m.get() : Material::Fallback().get();
}

// Adds one item per submesh that has indices. All of them share the bounds and camera mask of the
// whole mesh, so pieces are not culled one by one.
void AddItems(detail::FrameData& frame, const std::shared_ptr<Mesh>& mesh, const Renderer& r,
              const Mat4& model, int skinOffset, int skinCount,
              const std::shared_ptr<Material>& dflt, const MeshBounds& bounds,
              std::uint64_t seenBy) {
    for (int s = 0; s < mesh->subMeshCount(); ++s) {
        if (mesh->submeshes()[static_cast<std::size_t>(s)].indexCount == 0)
            continue;  // empty pieces draw nothing
        frame.items.push_back({.mesh = mesh,
                               .submesh = s,
                               .material = MaterialFor(r, s, *mesh, dflt),
                               .model = model,
                               .skinOffset = skinOffset,
                               .skinCount = skinCount,
                               .castShadows = r.castShadows,
                               .receiveShadows = r.receiveShadows,
                               .bounds = bounds,
                               .cameraMask = seenBy});
    }
}

// Where a skinned mesh can be this frame: every vertex is a weighted mean of where its bones'
// skin matrices put it (or where the renderer puts an unweighted one), so the box around the
// mesh's box under each of them holds it, however far a cut piece has flown from the rest.
MeshBounds SkinnedBounds(const MeshBounds& mesh, const std::vector<Mat4>& skin, const Mat4& own) {
    // Starting from the renderer's own box covers the unweighted vertices, and is the whole result
    // when there are no bones.
    MeshBounds b = detail::WorldBounds(mesh, own);
    for (const Mat4& m : skin) detail::Grow(b, detail::WorldBounds(mesh, m));
    return b;
}

}  // namespace

RenderSystem::RenderSystem(std::unique_ptr<detail::RenderDevice> device)
    : device_(std::move(device)),
      frame_(std::make_unique<detail::FrameData>()),
      scratch_(std::make_unique<detail::GatherScratch>()) {
    gCurrent = this;
}

// An older system destroyed after a newer one was built must not clear the newer one's pointer.
RenderSystem::~RenderSystem() {
    if (gCurrent == this)
        gCurrent = nullptr;
}

RenderSystem* RenderSystem::Current() {
    SD_ASSERT_MAIN_THREAD();
    return gCurrent;
}

// Only the GL path can fail here, and its error is passed on; a headless system needs no graphics
// context.
Result<std::unique_ptr<RenderSystem>> RenderSystem::Create(const RenderSettings& settings) {
    SD_ASSERT_MAIN_THREAD();
    std::unique_ptr<detail::RenderDevice> device;
    if (settings.headless) {
        device = detail::CreateNullDevice(settings.width, settings.height);
    } else {
        auto made = detail::CreateGlDevice(settings);
        if (!made)
            return Fail(made.error());
        device = *std::move(made);
    }
    return std::unique_ptr<RenderSystem>(new RenderSystem(std::move(device)));
}

bool RenderSystem::isHeadless() const {
    SD_ASSERT_MAIN_THREAD();
    return device_->isNull();
}

// Runs before OnEndFrame, so the frame is drawn from particles already moved to this frame's time.
void RenderSystem::OnRender() {
    // Copy first: a particle system may not outlive its own Simulate, but the list may change.
    auto& systems = scratch_->particles;
    systems = detail::RenderLists::Get().particles;
    // Simulate calls hit listeners, and these may enable or disable systems, which edits the
    // shared list. A system enabled during this loop takes its first step next frame.
    for (ParticleSystem* p : systems) p->Simulate(Time::deltaTime);
}

// The screenshot is read between drawing and presenting, because a GL back buffer's contents are
// not guaranteed after the swap.
void RenderSystem::OnEndFrame() {
    DrawFrame();
    // The comparison is >=, so a request for a frame already past is met by the next one drawn. A
    // negative number means no request.
    if (screenshotFrame_ >= 0 && !screenshotDone_ && Time::frameCount >= screenshotFrame_) {
        std::vector<std::uint8_t> px;
        int w = 0, h = 0;
        if (!ReadPixels(px, w, h))
            log::Error("Screenshot '{}' failed: the frame could not be read",
                       screenshotFile_.string());
        else
            screenshotWritten_ = WritePng(screenshotFile_, w, h, px);
        if (screenshotWritten_)
            log::Info("Screenshot written: {} ({}x{})", screenshotFile_.string(), w, h);
        // Set on failure as well, so a screenshot that cannot be written is not tried again every
        // frame.
        screenshotDone_ = true;
    }
    device_->Present();
}

// Fills `frame` in steps that build on each other: cameras and frusta first, then items with their
// camera masks, then the shadow volume fitted to the visible items, and last the removal of items
// nothing needs.
void RenderSystem::Gather(detail::FrameData& frame) {
    frame.Clear();
    device_->DrawableSize(frame.width, frame.height);
    // Never below 1, so code that divides by the screen size does not divide by zero.
    Screen::width = std::max(frame.width, 1);
    Screen::height = std::max(frame.height, 1);
    auto& lists = detail::RenderLists::Get();
    detail::GatherScratch& scratch = *scratch_;

    scratch.cameras.assign(lists.cameras.begin(), lists.cameras.end());
    // The stable sort keeps cameras of equal depth in list order, so their drawing order does not
    // flicker between frames.
    std::stable_sort(scratch.cameras.begin(), scratch.cameras.end(),
                     [](Camera* a, Camera* b) { return a->depth < b->depth; });
    scratch.frusta.clear();
    for (Camera* c : scratch.cameras) {
        frame.cameras.push_back({.view = c->worldToCameraMatrix(),
                                 .projection = c->projectionMatrix(),
                                 .position = c->transform()->position(),
                                 .clearColor = c->backgroundColor,
                                 .target = c->targetTexture.get()});
        const detail::CameraView& v = frame.cameras.back();
        // Each culled camera owns one bit of a 64-bit mask, so the number of frusta has to stay
        // within it.
        if (scratch.frusta.size() < detail::kCulledCameras)
            scratch.frusta.push_back(detail::Frustum::FromViewProjection(v.projection * v.view));
    }
    // With more cameras than frusta, a mask of 0 no longer proves that nobody sees an item, so the
    // steps below must not drop it for that.
    const bool unculledCameras = scratch.cameras.size() > detail::kCulledCameras;
    // Sets bit c for each camera whose frustum the box touches: seen by cameras 0 and 2, the mask
    // is 5.
    auto seenBy = [&](const MeshBounds& b) {
        std::uint64_t mask = 0;
        for (std::size_t c = 0; c < scratch.frusta.size(); ++c)
            if (scratch.frusta[c].Intersects(b))
                mask |= std::uint64_t{1} << c;
        return mask;
    };
    // Lines and particles are built once a frame facing the main camera, and the other cameras
    // draw that same geometry. Without a main camera the world axes stand in.
    Camera* main = Camera::main();
    Vec3 camPos = main ? main->transform()->position() : Vec3(0.0f);
    Vec3 camRight = main ? main->transform()->right() : math::Right;
    Vec3 camUp = main ? main->transform()->up() : math::Up;

    for (Renderer* r : lists.meshRenderers) {
        MeshFilter* f = r->meshFilter();
        if (!f || !f->sharedMesh || f->sharedMesh->vertexCount() == 0)
            continue;
        const Mat4& m = r->transform()->localToWorldMatrix();
        MeshBounds b = detail::WorldBounds(f->sharedMesh->bounds(), m);
        // Skin offset -1 marks the items as unskinned.
        AddItems(frame, f->sharedMesh, *r, m, -1, 0, Material::Default(), b, seenBy(b));
    }
    for (SkinnedMeshRenderer* s : lists.skinnedRenderers) {
        if (!s->sharedMesh || s->sharedMesh->vertexCount() == 0)
            continue;
        // Refills the scratch list for this renderer alone, which is why the matrices are copied
        // into the frame below.
        s->ComputeSkinMatrices(scratch.skin);
        const Mat4& own = s->transform()->localToWorldMatrix();
        MeshBounds b = SkinnedBounds(s->sharedMesh->bounds(), scratch.skin, own);
        // Taken before the append, so it points at this renderer's first matrix: after one
        // renderer with 10 matrices, the next starts at 10.
        int offset = static_cast<int>(frame.skin.size());
        frame.skin.insert(frame.skin.end(), scratch.skin.begin(), scratch.skin.end());
        AddItems(frame, s->sharedMesh, *s, own, offset, static_cast<int>(scratch.skin.size()),
                 Material::Default(), b, seenBy(b));
    }
    for (LineRenderer* l : lists.lineRenderers) {
        const auto& mesh = l->BuildMesh(camPos);
        // The identity matrix goes with a mesh already in world space, so its bounds need no
        // transform either.
        AddItems(frame, mesh, *l, Mat4(1.0f), -1, 0, LineMaterial(), mesh->bounds(),
                 seenBy(mesh->bounds()));
    }
    // Written straight into stats_, from where DrawFrame copies it into the new frame's counters.
    stats_.particles = 0;
    for (ParticleSystem* p : lists.particles) {
        // Skipping empty systems avoids building a mesh with no quads.
        if (p->particleCount() == 0)
            continue;
        stats_.particles += p->particleCount();
        const auto& mesh = p->BuildMesh(camRight, camUp);
        const Material* mat = p->material ? p->material.get() : ParticleMaterial().get();
        // Glowing sparks neither cast nor take shadows, so they also do not widen the shadow
        // volume below.
        frame.items.push_back({.mesh = mesh,
                               .submesh = 0,
                               .material = mat,
                               .castShadows = false,
                               .receiveShadows = false,
                               .bounds = mesh->bounds(),
                               .cameraMask = seenBy(mesh->bounds())});
    }

    // The shadow map covers what the cameras see of the surfaces that cast or take shadows.
    MeshBounds seen = detail::EmptyBounds();
    // Items out of every camera's view are left out, or distant objects would stretch the map and
    // blur the shadows on screen. When some cameras have no frustum, every caster and receiver
    // counts.
    for (const detail::DrawItem& it : frame.items)
        if ((it.cameraMask != 0 || unculledCameras) && (it.castShadows || it.receiveShadows))
            detail::Grow(seen, it.bounds);
    detail::Frustum lightVolume;
    if (Light* light = Light::main()) {
        frame.hasLight = true;
        frame.lightDirection = math::Normalize(light->transform()->forward());
        frame.lightColor = Vec3(light->color) * light->intensity;
        frame.ambient = Vec3(light->ambientColor);
        // With no visible surface to cast or take a shadow there is nothing to fit a volume
        // around, so shadows are off for the frame.
        frame.shadows = light->shadows && !detail::IsEmpty(seen);
        frame.shadowStrength = std::clamp(light->shadowStrength, 0.0f, 1.0f);
        if (frame.shadows) {
            Vec3 center = seen.center();
            // A huge scene is capped so shadows keep their detail.
            float radius = std::clamp(glm::length(seen.max - seen.min) * 0.5f, 0.5f, 40.0f);
            Vec3 dir = frame.lightDirection;
            // A light pointing almost straight up or down is parallel to Y, which would leave
            // lookAt without a sideways axis.
            Vec3 up = std::abs(dir.y) > 0.99f ? math::Forward : math::Up;
            // The volume reaches well towards the light: a tall thing out of view still
            // throws its shadow into it.
            Mat4 view = glm::lookAt(center - dir * radius * 4.0f, center, up);
            // The eye stands 4 radii before the centre and the depth runs to 6, so the volume ends
            // 2 radii behind it. With radius 5 that is 20 units towards the light and 10 beyond
            // the centre.
            Mat4 proj = glm::ortho(-radius, radius, -radius, radius, 0.01f, radius * 6.0f);
            frame.lightViewProjection = proj * view;
            lightVolume = detail::Frustum::FromViewProjection(frame.lightViewProjection);
        }
    }
    // Narrows the flag from "may cast" to "casts into this volume". Without shadows the test stops
    // before lightVolume, which is set up only when there are some.
    for (detail::DrawItem& it : frame.items)
        it.castShadows = it.castShadows && frame.shadows && lightVolume.Intersects(it.bounds);
    // Must follow the flag update above: an object out of view stays only if its shadow can still
    // reach the visible part.
    if (!unculledCameras)
        std::erase_if(frame.items, [](const detail::DrawItem& it) {
            return it.cameraMask == 0 && !it.castShadows;
        });
    // Points at the overlay's own list rather than a copy, so that list may be cleared only after
    // the device has drawn it.
    frame.overlay = &Overlay::Batches();
}

// Gathers and draws one frame. The new counters replace stats_ only at the end, and the time
// covers gathering and the device's Draw but not Present.
void RenderSystem::DrawFrame() {
    SD_ASSERT_MAIN_THREAD();
    auto start = std::chrono::steady_clock::now();
    Gather(*frame_);
    RenderStats s;
    // The local counters start empty, so the particle count from Gather has to be carried over by
    // hand.
    s.particles = stats_.particles;
    device_->Draw(*frame_, s);
    // Empties the overlay after drawing, so each frame's UI starts from nothing.
    Overlay::Clear();
    s.cpuMilliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    stats_ = s;
}

// Replaces an earlier request, finished or not. The file is written by OnEndFrame once `frame` is
// reached.
void RenderSystem::RequestScreenshot(std::filesystem::path file, std::int64_t frame) {
    SD_ASSERT_MAIN_THREAD();
    screenshotFile_ = std::move(file);
    screenshotFrame_ = frame;
    screenshotDone_ = false;
    screenshotWritten_ = false;
}

// Reads the frame last drawn from the device; false means it could not be read, and OnEndFrame
// then writes no file.
bool RenderSystem::ReadPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) {
    SD_ASSERT_MAIN_THREAD();
    return device_->ReadPixels(rgba, width, height);
}

// Expects 4 bytes per pixel in tightly packed rows; a buffer too small for the size is refused
// before the encoder could read past its end.
bool RenderSystem::WritePng(const std::filesystem::path& file, int width, int height,
                            const std::vector<std::uint8_t>& rgba) {
    if (width <= 0 || height <= 0 ||
        rgba.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
        log::Error("Screenshot '{}' not written: no pixels", file.string());
        return false;
    }
    std::error_code ec;
    // A bare file name has no folder to make. An error here is not reported by itself, since the
    // write below then fails and logs it.
    if (file.has_parent_path())
        std::filesystem::create_directories(file.parent_path(), ec);
    if (!stbi_write_png(file.string().c_str(), width, height, 4, rgba.data(), width * 4)) {
        log::Error("Screenshot '{}' could not be written", file.string());
        return false;
    }
    return true;
}

// Runs the device's own skinning and hands back the positions, so a caller can compare it with the
// reference skinning the null device uses.
bool RenderSystem::SkinOnDevice(const Mesh& mesh, std::span<const Mat4> skin,
                                const Mat4& unweighted, std::vector<Vec3>& out) {
    SD_ASSERT_MAIN_THREAD();
    return device_->SkinOnDevice(mesh, skin, unweighted, out);
}

// The strings are the names scene data uses, as in the ModelInstance example, so renaming one
// breaks existing data even if the C++ member keeps its name. Records and base types are
// registered ahead of the types here that use them.
void RegisterRenderTypes() {
    SD_ASSERT_MAIN_THREAD();
    auto& reg = TypeRegistry::Get();
    reg.AddEnum<MaterialMode>("MaterialMode", {{"Lit", 0}, {"Unlit", 1}, {"AdditiveGlow", 2}});
    reg.AddEnum<CullMode>("CullMode", {{"Back", 0}, {"Front", 1}, {"Off", 2}});
    // The numbers must match the enumerators' values in the headers.
    reg.AddEnum<SimulationSpace>("SimulationSpace", {{"Local", 0}, {"World", 1}});
    reg.AddEnum<ProceduralShape>(
        "ProceduralShape",
        {{"Box", 0}, {"Plane", 1}, {"Sphere", 2}, {"Capsule", 3}, {"BentBar", 4}});
    reg.AddEnum<TextureFilter>("TextureFilter", {{"Linear", 0}, {"Nearest", 1}});
    reg.AddEnum<TextureWrap>("TextureWrap", {{"Repeat", 0}, {"Clamp", 1}});

    reg.Add<Texture>("Texture").Field("filter", &Texture::filter).Field("wrap", &Texture::wrap);
    reg.Add<Mesh>("Mesh");
    reg.Add<Model>("Model");
    reg.Add<Material>("Material")
        .Field("color", &Material::color)
        .Field("emissionColor", &Material::emissionColor)
        .Field("emissionPower", &Material::emissionPower)
        .Field("mainTexture", &Material::mainTexture)
        .Field("mainTextureOffset", &Material::mainTextureOffset)
        .Field("mainTextureScale", &Material::mainTextureScale)
        .Field("mode", &Material::mode)
        .Field("cullMode", &Material::cullMode);
    reg.Add<MeshFilter, Component>("MeshFilter").Field("sharedMesh", &MeshFilter::sharedMesh);
    reg.Add<Renderer, Behaviour>("Renderer")
        .Field("sharedMaterials", &Renderer::sharedMaterials)
        .Field("castShadows", &Renderer::castShadows)
        .Field("receiveShadows", &Renderer::receiveShadows);
    reg.Add<MeshRenderer, Renderer>("MeshRenderer");
    // `built` is a registered field while the root pointer is not, which fits copies that keep the
    // flag but have a null root.
    reg.Add<ModelInstance, Component>("ModelInstance")
        .Field("model", &ModelInstance::model)
        .Field("built", &ModelInstance::built);
    reg.Add<SkinnedMeshRenderer, Renderer>("SkinnedMeshRenderer")
        .Field("sharedMesh", &SkinnedMeshRenderer::sharedMesh)
        .Field("bones", &SkinnedMeshRenderer::bones)
        .Field("rootBone", &SkinnedMeshRenderer::rootBone);
    reg.AddRecord<LodLevel>("LodLevel")
        .Field("screenRelativeTransitionHeight", &LodLevel::screenRelativeTransitionHeight)
        .Field("renderers", &LodLevel::renderers);
    reg.Add<LodGroup, Behaviour>("LodGroup")
        .Field("levels", &LodGroup::levels)
        .Field("size", &LodGroup::size);
    reg.Add<LineRenderer, Renderer>("LineRenderer")
        .Field("positions", &LineRenderer::positions)
        .Field("useWorldSpace", &LineRenderer::useWorldSpace)
        .Field("startWidth", &LineRenderer::startWidth)
        .Field("endWidth", &LineRenderer::endWidth)
        .Field("startColor", &LineRenderer::startColor)
        .Field("endColor", &LineRenderer::endColor);
    reg.Add<Camera, Behaviour>("Camera")
        .Field("fieldOfView", &Camera::fieldOfView)
        .Field("nearClipPlane", &Camera::nearClipPlane)
        .Field("farClipPlane", &Camera::farClipPlane)
        .Field("backgroundColor", &Camera::backgroundColor)
        .Field("depth", &Camera::depth);
    reg.Add<Light, Behaviour>("Light")
        .Field("color", &Light::color)
        .Field("intensity", &Light::intensity)
        .Field("shadows", &Light::shadows)
        .Field("shadowStrength", &Light::shadowStrength)
        .Field("ambientColor", &Light::ambientColor);
    reg.AddRecord<ParticleCollisionModule>("ParticleCollisionModule")
        .Field("enabled", &ParticleCollisionModule::enabled)
        .Field("collidesWith", &ParticleCollisionModule::collidesWith)
        .Field("bounce", &ParticleCollisionModule::bounce)
        .Field("lifetimeLoss", &ParticleCollisionModule::lifetimeLoss);
    // Only settings are registered. Live particles and play state are not, so a system made from
    // data begins empty and relies on playOnAwake or a call to Play.
    reg.Add<ParticleSystem, Behaviour>("ParticleSystem")
        .Field("playOnAwake", &ParticleSystem::playOnAwake)
        .Field("loop", &ParticleSystem::loop)
        .Field("duration", &ParticleSystem::duration)
        .Field("rateOverTime", &ParticleSystem::rateOverTime)
        .Field("burstCount", &ParticleSystem::burstCount)
        .Field("startLifetimeMin", &ParticleSystem::startLifetimeMin)
        .Field("startLifetimeMax", &ParticleSystem::startLifetimeMax)
        .Field("startSpeedMin", &ParticleSystem::startSpeedMin)
        .Field("startSpeedMax", &ParticleSystem::startSpeedMax)
        .Field("startSize", &ParticleSystem::startSize)
        .Field("startColor", &ParticleSystem::startColor)
        .Field("endColor", &ParticleSystem::endColor)
        .Field("gravityModifier", &ParticleSystem::gravityModifier)
        .Field("shapeAngle", &ParticleSystem::shapeAngle)
        .Field("maxParticles", &ParticleSystem::maxParticles)
        .Field("simulationSpace", &ParticleSystem::simulationSpace)
        .Field("material", &ParticleSystem::material)
        .Field("collision", &ParticleSystem::collision)
        .Method("Play", &ParticleSystem::Play)
        .Method("Stop", &ParticleSystem::Stop)
        .Method("Clear", &ParticleSystem::Clear);
    reg.Add<ProceduralMesh, Component>("ProceduralMesh")
        .Field("shape", &ProceduralMesh::shape)
        .Field("size", &ProceduralMesh::size)
        .Field("segments", &ProceduralMesh::segments);

    // A texture that cannot be loaded draws magenta, so a broken path is seen.
    Assets::RegisterStandIn<Texture>([] { return Texture::Fallback(); });
    // `file` is what gets opened, `path` the name shown in the log. Null tells the asset system
    // that loading failed.
    Assets::RegisterLoader<Texture>(
        [](const std::filesystem::path& file, std::string_view path) -> std::shared_ptr<Object> {
            auto t = Texture::LoadFile(file);
            if (!t) {
                log::Error("Texture '{}' could not be read: {}", path, t.error());
                return nullptr;
            }
            return *std::move(t);
        });
    RegisterModelLoaders();
}

}  // namespace sd
