// The OpenGL 3.3 core device: an SDL2 window with a GL context through libepoxy.
// One frame: shadow map of the light, every camera into a floating-point scene target,
// bloom of what is brighter than white (emissive surfaces glow), the UI overlay, present.
//
// Contents: context and window | shaders | GPU meshes and textures | frame passes |
// read-back and the skinning check.

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/Assert.h"
#include "platform/core/Log.h"
#include "platform/render/detail/RenderDevice.h"
#include "platform/render/detail/Shaders.h"

#if defined(__SANITIZE_ADDRESS__)
// GCC defines __SANITIZE_ADDRESS__ under the address sanitizer, while Clang answers through
// __has_feature. The Clang test sits in a nested #if because a compiler without __has_feature
// could not parse the call.
#define SD_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SD_LEAK_CHECKED 1
#endif
#endif
#if defined(SD_LEAK_CHECKED)
#include <dlfcn.h>
#include <link.h>
#endif

namespace sd::detail {
namespace {

// Side of the square shadow map in texels. The depth texture is allocated with it and the shadow
// pass sets its viewport from it, so both follow one value.
constexpr int kShadowSize = 2048;
// A row holds 1024 / 4 = 256 matrices. Because 4 divides the width evenly, no matrix is split over
// two rows; keep it a multiple of 4.
constexpr int kBoneTexWidth = 1024;  // texels per row; four a matrix

// When the window's display closes, the GL library unloads the driver it loaded for the context
// (Mesa's swrast_dri.so under Xvfb). What the driver still pointed to from its own globals then
// looks unreachable, and the leak check at exit reports it as leaked from "<unknown module>":
// nothing a suppression can name, and hiding every other leak of a windowed run with it. Under
// the address sanitizer the driver is kept mapped until the process ends instead.
void KeepGlDriverMapped() {
#if defined(SD_LEAK_CHECKED)
    std::vector<std::string> drivers;
    // Collected first and pinned after: dlopen must not run under dl_iterate_phdr's lock.
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* out) -> int {
            // The main program is listed with an empty name, and a null one is turned into an
            // empty view, so neither matches the patterns below.
            std::string_view name = info->dlpi_name ? info->dlpi_name : "";
            if (name.find("/dri/") != std::string_view::npos ||
                name.find("libgallium") != std::string_view::npos)
                static_cast<std::vector<std::string>*>(out)->emplace_back(name);
            // Zero lets the walk go on to the next loaded object; any other value would end it at
            // the first one.
            return 0;
        },
        &drivers);
    // RTLD_NOLOAD: only a driver already loaded; RTLD_NODELETE: never unmapped. The handle
    // stays open on purpose.
    for (const std::string& path : drivers)
        dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
#endif
}

// ---- shaders -------------------------------------------------------------------------------

Result<GLuint> Compile(GLenum stage, const char* body) {
    // The header is passed first because GLSL accepts a #version line only ahead of all other
    // code. The null length array below tells GL that both strings end in a zero byte.
    const char* parts[2] = {shaders::kDesktopHeader, body};
    GLuint s = glCreateShader(stage);
    glShaderSource(s, 2, parts, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // The log belongs to the shader object, so it is copied out before the object is deleted.
        // Text beyond the buffer is cut off but still ends in a zero byte.
        char buf[2048];
        glGetShaderInfoLog(s, sizeof buf, nullptr, buf);
        glDeleteShader(s);
        return Fail(std::string("shader did not compile: ") + buf);
    }
    return s;
}

// Compiles both stages and joins them; the caller owns the returned program. A `feedback` name
// picks one vertex output that transform feedback can write into a buffer, which SkinOnDevice uses
// to read positions back.
Result<GLuint> Link(const char* vs, const char* fs, const char* feedback = nullptr) {
    Result<GLuint> v = Compile(GL_VERTEX_SHADER, vs);
    if (!v)
        return v;
    Result<GLuint> f = Compile(GL_FRAGMENT_SHADER, fs);
    if (!f)
        return f;
    GLuint p = glCreateProgram();
    glAttachShader(p, *v);
    glAttachShader(p, *f);
    // The captured output has to be named before glLinkProgram, since the choice only takes effect
    // at a link.
    if (feedback)
        glTransformFeedbackVaryings(p, 1, &feedback, GL_INTERLEAVED_ATTRIBS);
    glLinkProgram(p);
    // Deleting an attached shader only marks it; GL keeps it until the program goes. Doing this
    // before the status check covers both the good and the failed link.
    glDeleteShader(*v);
    glDeleteShader(*f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char buf[2048];
        glGetProgramInfoLog(p, sizeof buf, nullptr, buf);
        glDeleteProgram(p);
        return Fail(std::string("shader did not link: ") + buf);
    }
    return p;
}

// A linked program and its uniform locations, looked up once by name and then served from the map.
// The cached locations belong to `id`, so giving the program another id would require emptying
// `loc`.
struct Program {
    GLuint id = 0;
    std::unordered_map<std::string, GLint> loc;
    GLint U(const char* name) {
        auto it = loc.find(name);
        if (it != loc.end())
            return it->second;
        // A uniform that the linker dropped or that does not exist gives -1. That is cached like
        // any other location, and glUniform calls ignore it, so shared helpers can set the same
        // names on different programs.
        GLint l = glGetUniformLocation(id, name);
        loc.emplace(name, l);
        return l;
    }
};

// ---- GPU copies ----------------------------------------------------------------------------

struct GpuMesh {
    // Watches the mesh without keeping it alive; once it has expired, Purge frees the GL objects.
    // Draw sets it, because Prepare receives only a reference.
    std::weak_ptr<const Mesh> owner;
    // The mesh version at the last upload; Prepare uploads again when the mesh reports another
    // one.
    std::uint64_t version = 0;
    GLuint vao = 0;
    // Prepare fills these in the order positions, normals, colours, uv set 0, bone indices, bone
    // weights. The position in the array is not the attribute location: colours are buffer 2 but
    // location 3. The length is repeated in Prepare and Free, so all three must change together.
    GLuint buffers[7] = {};
    GLuint ibo = 0;
    int vertexCount = 0;
};

struct GpuTexture {
    std::weak_ptr<const Texture> owner;
    std::uint64_t version = 0;
    GLuint id = 0;
};

// An off-screen target and its size; a `depth` of 0 means no depth buffer. `color` names a texture
// when MakeTarget built it and a renderbuffer when MakeTextureTarget did, so a target must be
// rebuilt by the function that made it, or the wrong kind of object would be deleted.
struct Target {
    GLuint fbo = 0, color = 0, depth = 0;
    int w = 0, h = 0;
};

// Fills one vertex attribute of the vertex array that is bound now. Values are tightly packed, so
// T must consist of exactly `components` floats.
template <typename T>
void Upload(GLuint buffer, GLuint location, int components, const std::vector<T>& data,
            int vertexCount) {
    // An array that is missing or does not have one entry per vertex is switched off. The shader
    // then reads a constant for that attribute, and a draw cannot run past the end of a short
    // buffer.
    if (data.empty() || static_cast<int>(data.size()) != vertexCount) {
        glDisableVertexAttribArray(location);
        return;
    }
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(T)), data.data(),
                 GL_DYNAMIC_DRAW);
    glEnableVertexAttribArray(location);
    // This call stores the buffer bound to GL_ARRAY_BUFFER in the vertex array, which is why the
    // bind above has to come first.
    glVertexAttribPointer(location, components, GL_FLOAT, GL_FALSE, 0, nullptr);
}

// Owns the window, the GL context and the GPU copies of meshes and textures. Open must succeed
// before anything else is called. Draw then renders a whole frame into the back buffer, ReadPixels
// can fetch it from there, and Present swaps it to the screen. GL state is shared by all methods,
// so the passes in Draw rely on what the earlier ones leave set.
class GlDevice final : public RenderDevice {
public:
    ~GlDevice() override {
        // GL names can only be deleted while their context lives, so the copies go first, then the
        // context, then the window. After an Open that failed early both maps are empty, and no GL
        // call is made without a context.
        for (auto& [k, m] : meshes_) Free(m);
        for (auto& [k, t] : textures_) glDeleteTextures(1, &t.id);
        if (context_)
            SDL_GL_DeleteContext(context_);
        if (window_)
            SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // Returns at the first step that fails and leaves what was already made in the members; the
    // destructor then releases the window and context.
    Result<> Open(const RenderSettings& s) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            return Fail(std::string("no video device (") + SDL_GetError() + ")");
        // SDL reads these attributes when it creates the window and the context, so they must be
        // set before both.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        // With ALLOW_HIGHDPI the drawable can have more pixels than the window size asked for
        // here, so pixel sizes must come from DrawableSize and not from the settings.
        window_ = SDL_CreateWindow(
            s.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, s.width, s.height,
            SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!window_)
            return Fail(std::string("the window could not be made (") + SDL_GetError() + ")");
        context_ = SDL_GL_CreateContext(window_);
        if (!context_)
            return Fail(std::string("no OpenGL 3.3 core context (") + SDL_GetError() + ")");
        // Must follow the context's creation: the driver is loaded by then, and the pinning only
        // finds libraries that are already loaded.
        KeepGlDriverMapped();
        // epoxy reports the version as ten times the major number plus the minor one, so 3.3 reads
        // as 33.
        if (epoxy_gl_version() < 33)
            return Fail("the driver offers OpenGL below 3.3");
        // Asks for a swap on each vertical refresh. The result is not checked, so a driver that
        // refuses still runs, only without that wait.
        SDL_GL_SetSwapInterval(1);

        struct Linked {
            Program& program;
            const char* vertex;
            const char* fragment;
            const char* feedback = nullptr;
        };
        // Scene, shadow and skinning-check programs share one vertex shader, so a shadow is
        // skinned like the surface that casts it and the check measures the code that draws the
        // scene. Each entry refers to the member itself, so the id assigned in the loop lands in
        // the device.
        for (const Linked& l :
             {Linked{scene_, shaders::kSceneVertex, shaders::kSceneFragment},
              Linked{depth_, shaders::kSceneVertex, shaders::kDepthFragment},
              Linked{skinCheck_, shaders::kSceneVertex, shaders::kDepthFragment, "vWorld"},
              Linked{bright_, shaders::kFullscreenVertex, shaders::kBrightFragment},
              Linked{blur_, shaders::kFullscreenVertex, shaders::kBlurFragment},
              Linked{composite_, shaders::kFullscreenVertex, shaders::kCompositeFragment},
              Linked{overlay_, shaders::kOverlayVertex, shaders::kOverlayFragment}}) {
            Result<GLuint> linked = Link(l.vertex, l.fragment, l.feedback);
            if (!linked)
                return Fail(linked.error());
            l.program.id = *linked;
        }

        // The core profile draws nothing without a vertex array bound. This one stays without
        // attributes and serves the full-screen passes, which read no vertex buffer.
        glGenVertexArrays(1, &emptyVao_);
        glGenVertexArrays(1, &overlayVao_);
        glGenBuffers(1, &overlayVbo_);
        // The attribute layout is recorded once in this vertex array. DrawOverlay later replaces
        // only the buffer's contents, and the pointers stay valid because they refer to the
        // buffer's name.
        glBindVertexArray(overlayVao_);
        glBindBuffer(GL_ARRAY_BUFFER, overlayVbo_);
        auto stride = static_cast<GLsizei>(sizeof(OverlayVertex));
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(OverlayVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(OverlayVertex, uv)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(OverlayVertex, color)));
        glBindVertexArray(0);

        glGenTextures(1, &boneTex_);
        glBindTexture(GL_TEXTURE_2D, boneTex_);
        // Nearest filtering keeps neighbouring matrix columns from being blended. The default
        // minifying filter would also need mipmaps, which this texture does not have. Storage is
        // first allocated by UploadBones, as boneRows_ starts at 0.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

        glGenTextures(1, &shadowTex_);
        glBindTexture(GL_TEXTURE_2D, shadowTex_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowSize, kShadowSize, 0,
                     GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // A lookup through a shadow sampler now gives the result of comparing a reference depth
        // with the stored one: it passes when the reference is less than or equal. Linear
        // filtering can then blend neighbouring results into a softer edge.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glGenFramebuffers(1, &shadowFbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
        // The framebuffer has depth only, so its colour output is switched off. The setting
        // belongs to the bound framebuffer and must be made before 0 is bound again.
        glDrawBuffers(0, nullptr);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return Ok();
    }

    bool isNull() const override { return false; }

    void DrawableSize(int& w, int& h) override { SDL_GL_GetDrawableSize(window_, &w, &h); }

    void Draw(const FrameData& frame, RenderStats& stats) override {
        // Runs before any lookup because the maps are keyed by address: a new mesh may sit where a
        // dead one was, and must not find the old copy.
        Purge();
        // A window without any area can report a size of 0, and targets cannot be made that small.
        int w = std::max(frame.width, 1), h = std::max(frame.height, 1);
        EnsureTargets(w, h);
        // All bone matrices of the frame are uploaded together; each item then finds its own
        // through skinOffset in both the shadow and the scene pass.
        UploadBones(frame.skin);
        // Every mesh is uploaded before the first pass, because DrawMesh only looks copies up and
        // skips a mesh that has none.
        for (const DrawItem& it : frame.items) Prepare(*it.mesh).owner = it.mesh;

        // 1. The light's depth, so lit surfaces know what stands between them and the light.
        bool shadows = frame.hasLight && frame.shadows;
        if (shadows) {
            glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
            glViewport(0, 0, kShadowSize, kShadowSize);
            glClear(GL_DEPTH_BUFFER_BIT);
            glEnable(GL_DEPTH_TEST);
            glDepthMask(GL_TRUE);
            glDisable(GL_BLEND);
            // Both sides of a surface cast a shadow. DrawMesh leaves culling alone when it does
            // not shade, so this holds for the whole pass.
            glDisable(GL_CULL_FACE);
            glEnable(GL_POLYGON_OFFSET_FILL);
            // Pushes the stored depth away from the light, more on steep slopes, so that a surface
            // does not shade itself through rounding.
            glPolygonOffset(1.5f, 2.0f);
            glUseProgram(depth_.id);
            BindBones(depth_);
            glUniformMatrix4fv(depth_.U("uViewProj"), 1, GL_FALSE,
                               &frame.lightViewProjection[0][0]);
            // Glow only adds light, so it casts no shadow; see-through surfaces still do when
            // castShadows is set.
            for (const DrawItem& it : frame.items)
                if (it.castShadows && it.material->mode != MaterialMode::AdditiveGlow) {
                    DrawMesh(depth_, it, stats, false);
                    ++stats.shadowDrawCalls;
                    stats.shadowTriangles += static_cast<int>(
                        it.mesh->submeshes()[static_cast<std::size_t>(it.submesh)].indexCount / 3);
                }
            // Left on, the offset would shift the depths of the scene pass too.
            glDisable(GL_POLYGON_OFFSET_FILL);
        }

        // 2. Every camera into the scene target, lowest depth first.
        glBindFramebuffer(GL_FRAMEBUFFER, scene_t_.fbo);
        glViewport(0, 0, w, h);
        glUseProgram(scene_.id);
        BindBones(scene_);
        // Texture units are fixed: 0 for the material's texture, 1 for the shadow map, 2 for the
        // bones. The shadow map is bound anew each frame because the composite step puts the bloom
        // on unit 1.
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, shadowTex_);
        glUniform1i(scene_.U("uShadowMap"), 1);
        glUniform1i(scene_.U("uMainTex"), 0);
        // Without a light the shader gets a black light colour, and white ambient on the next
        // line, in place of the frame's own values.
        Vec3 dir = frame.lightDirection, col = frame.hasLight ? frame.lightColor : Vec3(0.0f);
        Vec3 amb = frame.hasLight ? frame.ambient : Vec3(1.0f);
        glUniform3fv(scene_.U("uLightDir"), 1, &dir.x);
        glUniform3fv(scene_.U("uLightColor"), 1, &col.x);
        glUniform3fv(scene_.U("uAmbient"), 1, &amb.x);
        glUniform1f(scene_.U("uShadowStrength"), frame.shadowStrength);
        glUniformMatrix4fv(scene_.U("uLightViewProj"), 1, GL_FALSE,
                           &frame.lightViewProjection[0][0]);
        bool screenCleared = false;
        // Draws the items that camera `c` sees into whatever framebuffer is bound; the caller sets
        // the viewport and clears first. Depth writes may be off when it returns, so callers turn
        // them on again before the next glClear, which obeys the depth mask.
        auto drawCamera = [&](std::size_t c) {
            const CameraView& cam = frame.cameras[c];
            Mat4 vp = cam.projection * cam.view;
            // Camera views mirror Z (see Camera::worldToCameraMatrix): outward faces turn
            // clockwise on screen.
            glFrontFace(GL_CW);
            glUniformMatrix4fv(scene_.U("uViewProj"), 1, GL_FALSE, &vp[0][0]);
            glEnable(GL_DEPTH_TEST);
            // Solid surfaces first, then see-through ones, then the glow added on top.
            for (int pass = 0; pass < 3; ++pass) {
                for (const DrawItem& it : frame.items) {
                    if (!it.SeenBy(c))
                        continue;
                    const Material& m = *it.material;
                    // Glow goes to pass 2 whatever its alpha. Otherwise an alpha of 0.5 gives pass
                    // 1, and 0.999 or 1 gives pass 0. Within a pass the items keep the frame's
                    // order; nothing here sorts them by distance.
                    int p = m.mode == MaterialMode::AdditiveGlow ? 2 : (m.color.w < 0.999f ? 1 : 0);
                    if (p != pass)
                        continue;
                    if (pass == 0) {
                        glDisable(GL_BLEND);
                        glDepthMask(GL_TRUE);
                    } else if (pass == 1) {
                        glEnable(GL_BLEND);
                        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
                        // See-through surfaces are tested against solid ones but write no depth,
                        // so one of them does not hide another that is drawn later.
                        glDepthMask(GL_FALSE);
                    } else {
                        glEnable(GL_BLEND);
                        // Plain addition gives the same sum in any order. In the floating-point
                        // scene target it can rise above 1, which is what the bloom step picks up.
                        glBlendFunc(GL_ONE, GL_ONE);
                        glDepthMask(GL_FALSE);
                    }
                    glUniform1i(scene_.U("uShadows"), shadows && it.receiveShadows ? 1 : 0);
                    DrawMesh(scene_, it, stats, true);
                }
            }
        };
        // Cameras with a texture of their own draw first, each into its texture.
        for (std::size_t c = 0; c < frame.cameras.size(); ++c) {
            const CameraView& cam = frame.cameras[c];
            if (!cam.target)
                continue;
            const int tw = std::max(cam.target->width(), 1), th = std::max(cam.target->height(), 1);
            // One target serves every texture camera in turn, since its pixels are copied out
            // before the next one draws. It is rebuilt only when the size differs from the last
            // camera's.
            if (textureTarget_.w != tw || textureTarget_.h != th)
                MakeTextureTarget(textureTarget_, tw, th);
            glBindFramebuffer(GL_FRAMEBUFFER, textureTarget_.fbo);
            glViewport(0, 0, tw, th);
            glDepthMask(GL_TRUE);
            glClearColor(cam.clearColor.x, cam.clearColor.y, cam.clearColor.z, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            drawCamera(c);
            glDepthMask(GL_TRUE);
            glDisable(GL_BLEND);
            std::vector<std::uint8_t> px(static_cast<std::size_t>(tw) * th * 4);
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            // Waits until the GPU has finished this camera, then copies the picture into main
            // memory.
            glReadPixels(0, 0, tw, th, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
            // GL reads rows from the bottom; textures keep them from the top.
            const std::size_t row = static_cast<std::size_t>(tw) * 4;
            // Swaps rows from the outside in. With th = 5, row 0 trades with 4 and 1 with 3, while
            // the middle row stays, so half the height is enough.
            for (int y = 0; y < th / 2; ++y)
                std::swap_ranges(px.begin() + static_cast<std::ptrdiff_t>(y * row),
                                 px.begin() + static_cast<std::ptrdiff_t>((y + 1) * row),
                                 px.begin() + static_cast<std::ptrdiff_t>((th - 1 - y) * row));
            (void)cam.target->SetPixels(tw, th, std::move(px));
        }
        glBindFramebuffer(GL_FRAMEBUFFER, scene_t_.fbo);
        glViewport(0, 0, w, h);
        for (std::size_t c = 0; c < frame.cameras.size(); ++c) {
            const CameraView& cam = frame.cameras[c];
            if (cam.target)
                continue;
            glDepthMask(GL_TRUE);
            // Only the first screen camera clears the colour. Later ones clear just the depth, so
            // they draw over the picture so far without being hidden by it.
            if (!screenCleared) {
                screenCleared = true;
                glClearColor(cam.clearColor.x, cam.clearColor.y, cam.clearColor.z, 1.0f);
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            } else {
                glClear(GL_DEPTH_BUFFER_BIT);
            }
            drawCamera(c);
        }
        // With no screen camera the target would still hold the previous frame, so it is cleared
        // to black for the steps that follow.
        if (!screenCleared) {
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        }
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        // The full-screen steps and the overlay need no depth test or culling, and DrawOverlay
        // counts on both being off already.
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glFrontFace(GL_CCW);

        // 3. Bloom: what is brighter than white spreads into its surroundings.
        glBindVertexArray(emptyVao_);
        glBindFramebuffer(GL_FRAMEBUFFER, bloomA_.fbo);
        glViewport(0, 0, bloomA_.w, bloomA_.h);
        glUseProgram(bright_.id);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, scene_t_.color);
        glUniform1i(bright_.U("uSource"), 0);
        glUniform1f(bright_.U("uThreshold"), 1.0f);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glUseProgram(blur_.id);
        glUniform1i(blur_.U("uSource"), 0);
        // Each round blurs sideways from A into B, then upwards from B back into A, because a
        // texture must not be read while it is drawn into. The result always ends in A. The step
        // widens from 1 to 3 texels: at a width of 480 the last round uses 3 / 480 = 0.00625.
        for (int i = 0; i < 3; ++i) {
            float spread = static_cast<float>(1 + i);
            glBindFramebuffer(GL_FRAMEBUFFER, bloomB_.fbo);
            glBindTexture(GL_TEXTURE_2D, bloomA_.color);
            glUniform2f(blur_.U("uStep"), spread / static_cast<float>(bloomA_.w), 0.0f);
            glDrawArrays(GL_TRIANGLES, 0, 3);
            glBindFramebuffer(GL_FRAMEBUFFER, bloomA_.fbo);
            glBindTexture(GL_TEXTURE_2D, bloomB_.color);
            glUniform2f(blur_.U("uStep"), 0.0f, spread / static_cast<float>(bloomA_.h));
            glDrawArrays(GL_TRIANGLES, 0, 3);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, w, h);
        glUseProgram(composite_.id);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, scene_t_.color);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, bloomA_.color);
        glUniform1i(composite_.U("uScene"), 0);
        glUniform1i(composite_.U("uBloom"), 1);
        glUniform1f(composite_.U("uBloomStrength"), 1.5f);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        // TextureId binds to whichever unit is active, so unit 0 is selected again before the
        // overlay and for the next frame.
        glActiveTexture(GL_TEXTURE0);

        // 4. The UI overlay, in submission order.
        if (frame.overlay && !frame.overlay->empty())
            DrawOverlay(*frame.overlay, w, h, stats);
        glBindVertexArray(0);
    }

    // Call it after Draw and before Present, as the back buffer's contents are undefined once
    // swapped. The size comes from the window's drawable, and false is returned when that has no
    // area.
    bool ReadPixels(std::vector<std::uint8_t>& rgba, int& w, int& h) override {
        DrawableSize(w, h);
        if (w <= 0 || h <= 0)
            return false;
        std::vector<std::uint8_t> raw(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) *
                                      4);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
        // GL rows run from the bottom; images are stored from the top.
        rgba.resize(raw.size());
        std::size_t row = static_cast<std::size_t>(w) * 4;
        // Copies rows in reverse: with h = 3, image row 0 comes from GL row 2.
        for (int y = 0; y < h; ++y)
            std::memcpy(&rgba[static_cast<std::size_t>(y) * row],
                        &raw[static_cast<std::size_t>(h - 1 - y) * row], row);
        // The window's alpha is only what drawing left behind; 255 makes the saved image opaque.
        for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
        return glGetError() == GL_NO_ERROR;
    }

    void Present() override { SDL_GL_SwapWindow(window_); }

    // Skins `mesh` on the GPU and returns one position per vertex in `out`. The matrices replace
    // the bone texture's contents from offset 0, which does not disturb later frames because Draw
    // uploads its own. `unweighted` is passed as the model matrix.
    bool SkinOnDevice(const Mesh& mesh, std::span<const Mat4> skin, const Mat4& unweighted,
                      std::vector<Vec3>& out) override {
        // The scene's own vertex shader, its world positions caught by transform feedback.
        UploadBones(skin);
        GpuMesh& g = Prepare(mesh);
        GLuint tf = 0;
        glGenBuffers(1, &tf);
        glBindBuffer(GL_TRANSFORM_FEEDBACK_BUFFER, tf);
        // One tightly packed Vec3 is captured per vertex, so vertex n lies at byte 12 * n. Drawing
        // points without indices sends each vertex through once and in order, which keeps `out`
        // parallel to the mesh's positions.
        auto bytes = static_cast<GLsizeiptr>(mesh.positions().size() * sizeof(Vec3));
        glBufferData(GL_TRANSFORM_FEEDBACK_BUFFER, bytes, nullptr, GL_STATIC_READ);
        glUseProgram(skinCheck_.id);
        BindBones(skinCheck_);
        Mat4 id(1.0f);
        glUniformMatrix4fv(skinCheck_.U("uViewProj"), 1, GL_FALSE, &id[0][0]);
        glUniformMatrix4fv(skinCheck_.U("uLightViewProj"), 1, GL_FALSE, &id[0][0]);
        glUniformMatrix4fv(skinCheck_.U("uModel"), 1, GL_FALSE, &unweighted[0][0]);
        glUniform1i(skinCheck_.U("uSkinned"), 1);
        glUniform1i(skinCheck_.U("uSkinOffset"), 0);
        glUniform1i(skinCheck_.U("uSkinCount"), static_cast<GLint>(skin.size()));
        glBindVertexArray(g.vao);
        // Only the captured positions matter, so nothing is rasterised and no framebuffer is
        // touched.
        glEnable(GL_RASTERIZER_DISCARD);
        glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, tf);
        glBeginTransformFeedback(GL_POINTS);
        glDrawArrays(GL_POINTS, 0, g.vertexCount);
        glEndTransformFeedback();
        glDisable(GL_RASTERIZER_DISCARD);
        out.resize(mesh.positions().size());
        glGetBufferSubData(GL_TRANSFORM_FEEDBACK_BUFFER, 0, bytes, out.data());
        glBindVertexArray(0);
        glDeleteBuffers(1, &tf);
        // The checked mesh is not the frame's: its GPU copy goes at once.
        Free(g);
        // `g` refers into the map, so its GL objects are freed before the entry goes. If a frame
        // also draws this mesh, Prepare finds no entry and uploads it again.
        meshes_.erase(&mesh);
        return glGetError() == GL_NO_ERROR;
    }

private:
    // Deletes the GL objects but leaves the map entry, which the caller must erase afterwards.
    void Free(GpuMesh& m) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(7, m.buffers);
        glDeleteBuffers(1, &m.ibo);
    }

    // GPU copies of meshes and textures that nobody holds any more are let go.
    void Purge() {
        for (auto it = meshes_.begin(); it != meshes_.end();) {
            if (it->second.owner.expired()) {
                Free(it->second);
                it = meshes_.erase(it);
            } else {
                ++it;
            }
        }
        for (auto it = textures_.begin(); it != textures_.end();) {
            if (it->second.owner.expired()) {
                glDeleteTextures(1, &it->second.id);
                it = textures_.erase(it);
            } else {
                ++it;
            }
        }
    }

    // Uploads a mesh whose arrays changed since its last upload: a freshly sliced mesh shows
    // in the very frame it was rebuilt.
    GpuMesh& Prepare(const Mesh& mesh) {
        // A mesh not seen before gets an entry of zeros here, and a `vao` of 0 marks it as never
        // uploaded.
        GpuMesh& g = meshes_[&mesh];
        if (g.vao && g.version == mesh.version())
            return g;
        // GL names are made once per mesh; a changed version refills the same buffers.
        if (!g.vao) {
            glGenVertexArrays(1, &g.vao);
            glGenBuffers(7, g.buffers);
            glGenBuffers(1, &g.ibo);
        }
        g.version = mesh.version();
        g.vertexCount = mesh.vertexCount();
        glBindVertexArray(g.vao);
        // The second argument is the attribute location and must match the inputs of the scene's
        // vertex shader. An array that does not fit the vertex count switches its attribute off
        // inside Upload.
        Upload(g.buffers[0], 0, 3, mesh.positions(), g.vertexCount);
        Upload(g.buffers[1], 1, 3, mesh.normals(), g.vertexCount);
        Upload(g.buffers[2], 3, 4, mesh.colors(), g.vertexCount);
        Upload(g.buffers[3], 4, 2, mesh.uv(0), g.vertexCount);
        const auto& bw = mesh.boneWeights();
        std::vector<Vec4> idx, wts;
        // Without one weight entry per vertex both lists stay empty, and Upload then switches off
        // locations 6 and 7.
        if (static_cast<int>(bw.size()) == g.vertexCount) {
            idx.reserve(bw.size());
            wts.reserve(bw.size());
            for (const BoneWeight& b : bw) {
                // Indices travel as floats because Upload sends every attribute as GL_FLOAT; whole
                // numbers up to 2^24 keep their exact value.
                idx.emplace_back(static_cast<float>(b.index[0]), static_cast<float>(b.index[1]),
                                 static_cast<float>(b.index[2]), static_cast<float>(b.index[3]));
                wts.emplace_back(b.weight[0], b.weight[1], b.weight[2], b.weight[3]);
            }
        }
        Upload(g.buffers[4], 6, 4, idx, g.vertexCount);
        Upload(g.buffers[5], 7, 4, wts, g.vertexCount);
        // The index buffer binding is part of the vertex array, so it must be made while that
        // array is bound. Unbinding the array afterwards keeps later binds from changing this
        // mesh.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
        const auto& ind = mesh.indices();
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(ind.size() * sizeof(std::uint32_t)), ind.data(),
                     GL_DYNAMIC_DRAW);
        glBindVertexArray(0);
        return g;
    }

    // Returns the GL texture for `tex`, uploading it first when it is new or changed; null stands
    // for the shared white texture. An upload binds to the active unit, so callers select unit 0
    // beforehand.
    GLuint TextureId(const std::shared_ptr<Texture>& tex) {
        const std::shared_ptr<Texture>& t = tex ? tex : Texture::White();
        GpuTexture& g = textures_[t.get()];
        // The owner is checked as well as the version: a texture created at a dead one's address
        // could carry the same version number and would otherwise get the old picture.
        if (g.id && g.version == t->version() && !g.owner.expired())
            return g.id;
        if (!g.id)
            glGenTextures(1, &g.id);
        g.owner = t;
        g.version = t->version();
        glBindTexture(GL_TEXTURE_2D, g.id);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width(), t->height(), 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, t->pixels().data());
        glGenerateMipmap(GL_TEXTURE_2D);
        bool nearest = t->filter == TextureFilter::Nearest;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                        nearest ? GL_NEAREST : GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, nearest ? GL_NEAREST : GL_LINEAR);
        GLint wrap = t->wrap == TextureWrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        return g.id;
    }

    // The frame's skin matrices go into the bone texture in place; it grows (to twice its
    // rows, or more) only when a frame holds more bones than it ever did, as after a cut.
    void UploadBones(std::span<const Mat4> skin) {
        glBindTexture(GL_TEXTURE_2D, boneTex_);
        int texels = static_cast<int>(skin.size()) * 4;
        // Rounds up to whole rows: 300 matrices are 1200 texels, and (1200 + 1023) / 1024 gives 2.
        // At least one row is kept, so the texture has storage even in a frame without bones.
        int rows = std::max((texels + kBoneTexWidth - 1) / kBoneTexWidth, 1);
        if (rows > boneRows_) {
            // Doubling keeps slow growth from reallocating every frame: going from 2 rows to 3
            // allocates 4. The old contents are lost, which does no harm because the whole set is
            // uploaded below.
            boneRows_ = std::max(rows, boneRows_ * 2);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, kBoneTexWidth, boneRows_, 0, GL_RGBA,
                         GL_FLOAT, nullptr);
        }
        if (skin.empty())
            return;
        const float* data = &skin[0][0][0];
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        // Whole rows go in one call and the remainder in a second, narrower one. For 1200 texels
        // that is 1 full row and 176 texels in row 1, read from 1024 * 4 = 4096 floats into the
        // data.
        int full = texels / kBoneTexWidth, rest = texels % kBoneTexWidth;
        if (full > 0)
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kBoneTexWidth, full, GL_RGBA, GL_FLOAT, data);
        if (rest > 0)
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, full, rest, 1, GL_RGBA, GL_FLOAT,
                            data + static_cast<std::size_t>(full) * kBoneTexWidth * 4);
    }

    // `p` must be the program in use, because glUniform1i sets the current program's value. Ends
    // on unit 0, where material textures are bound.
    void BindBones(Program& p) {
        glActiveTexture(GL_TEXTURE2);
        glBindTexture(GL_TEXTURE_2D, boneTex_);
        glUniform1i(p.U("uBones"), 2);
        glActiveTexture(GL_TEXTURE0);
    }

    // Draws one submesh with `p`, which must already be in use. With `shade` false, as in the
    // shadow pass, the material is ignored and the culling state is left as it is.
    void DrawMesh(Program& p, const DrawItem& it, RenderStats& stats, bool shade) {
        const Mesh& mesh = *it.mesh;
        GpuMesh& g = meshes_[&mesh];
        const SubMesh& s = mesh.submeshes()[static_cast<std::size_t>(it.submesh)];
        if (s.indexCount == 0 || !g.vao)
            return;
        glUniformMatrix4fv(p.U("uModel"), 1, GL_FALSE, &it.model[0][0]);
        // A negative skinOffset marks a mesh without bones; the offset sent next is raised to 0 so
        // that the shader never gets a negative one.
        glUniform1i(p.U("uSkinned"), it.skinOffset >= 0 ? 1 : 0);
        glUniform1i(p.U("uSkinOffset"), std::max(it.skinOffset, 0));
        glUniform1i(p.U("uSkinCount"), it.skinCount);
        if (shade) {
            const Material& m = *it.material;
            glUniform1i(p.U("uMode"), static_cast<int>(m.mode));
            glUniform4fv(p.U("uColor"), 1, &m.color.x);
            // The power may lift the emission above 1, and that excess is what makes the surface
            // bloom.
            Vec3 e = Vec3(m.emissionColor) * m.emissionPower;
            glUniform3fv(p.U("uEmission"), 1, &e.x);
            // Packs the offset into x and y and the scale into z and w.
            Vec4 st(m.mainTextureOffset, m.mainTextureScale);
            glUniform4fv(p.U("uUvST"), 1, &st.x);
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, TextureId(m.mainTexture));
            // Set for every shaded draw, since the previous item's material may have left another
            // culling state. Which side counts as back follows from the clockwise front face set
            // in drawCamera.
            if (m.cullMode == CullMode::Off) {
                glDisable(GL_CULL_FACE);
            } else {
                glEnable(GL_CULL_FACE);
                glCullFace(m.cullMode == CullMode::Back ? GL_BACK : GL_FRONT);
            }
        }
        glBindVertexArray(g.vao);
        if (mesh.colors().size() != mesh.positions().size())
            glVertexAttrib4f(3, 1.0f, 1.0f, 1.0f, 1.0f);
        // The offset into the index buffer is given in bytes: an indexStart of 300 becomes 300 * 4
        // = 1200.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(s.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<std::uintptr_t>(s.indexStart) *
                                               sizeof(std::uint32_t)));
        ++stats.drawCalls;
        stats.triangles += static_cast<int>(s.indexCount / 3);
        // Counts shaded draws, so a skinned submesh seen by two cameras adds 2, and its shadow
        // draw adds nothing.
        if (it.skinOffset >= 0 && shade)
            ++stats.skinnedRenderers;
    }

    // Draws the batches in the order given, each over the ones before. Vertex positions are turned
    // into screen positions with the frame size passed as uScreen.
    void DrawOverlay(const std::vector<OverlayBatch>& batches, int w, int h, RenderStats& stats) {
        glUseProgram(overlay_.id);
        glUniform2f(overlay_.U("uScreen"), static_cast<float>(w), static_cast<float>(h));
        glUniform1i(overlay_.U("uTex"), 0);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glBindVertexArray(overlayVao_);
        glBindBuffer(GL_ARRAY_BUFFER, overlayVbo_);
        glActiveTexture(GL_TEXTURE0);
        for (const OverlayBatch& b : batches) {
            if (b.vertices.empty())
                continue;
            if (b.scissor) {
                glEnable(GL_SCISSOR_TEST);
                // GL measures the rectangle from the bottom-left corner. A negative size would be
                // an error that leaves the previous rectangle in force, so it becomes 0, which
                // hides the batch.
                glScissor(b.scissor->x, b.scissor->y, std::max(b.scissor->width, 0),
                          std::max(b.scissor->height, 0));
            } else {
                glDisable(GL_SCISSOR_TEST);
            }
            glBindTexture(GL_TEXTURE_2D, TextureId(b.texture));
            // Giving the buffer fresh storage for each batch lets the GPU finish earlier draws
            // from the old data.
            glBufferData(GL_ARRAY_BUFFER,
                         static_cast<GLsizeiptr>(b.vertices.size() * sizeof(OverlayVertex)),
                         b.vertices.data(), GL_STREAM_DRAW);
            glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(b.vertices.size()));
            ++stats.drawCalls;
        }
        // The scissor test also limits glClear, so leaving it on would cut the next frame's clears
        // to the last batch's rectangle.
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_BLEND);
    }

    // Builds a colour texture that later passes can sample, with a depth buffer on request, and
    // frees what `t` held before. An incomplete framebuffer is only logged; the caller is not
    // told.
    void MakeTarget(Target& t, int w, int h, bool depth) {
        if (t.fbo) {
            glDeleteFramebuffers(1, &t.fbo);
            glDeleteTextures(1, &t.color);
            if (t.depth)
                glDeleteRenderbuffers(1, &t.depth);
        }
        t = {};
        t.w = w;
        t.h = h;
        glGenTextures(1, &t.color);
        glBindTexture(GL_TEXTURE_2D, t.color);
        // Half floats keep values above 1, which an 8-bit format would clip before the bloom step
        // could find them.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, w, h, 0, GL_RGBA, GL_HALF_FLOAT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // Clamping stops the blur from pulling in colour from the opposite edge of the picture.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glGenFramebuffers(1, &t.fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
        if (depth) {
            glGenRenderbuffers(1, &t.depth);
            glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                      t.depth);
        }
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            log::Error("Render: an off-screen target of {}x{} is incomplete", w, h);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    // A camera's own texture: 8-bit colour the texture copies, a 16-bit depth buffer.
    void MakeTextureTarget(Target& t, int w, int h) {
        if (t.fbo) {
            glDeleteFramebuffers(1, &t.fbo);
            glDeleteRenderbuffers(1, &t.color);
            glDeleteRenderbuffers(1, &t.depth);
        }
        t = {};
        t.w = w;
        t.h = h;
        // A renderbuffer is enough here: the picture is fetched with glReadPixels and this target
        // is never sampled.
        glGenRenderbuffers(1, &t.color);
        glBindRenderbuffer(GL_RENDERBUFFER, t.color);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
        glGenRenderbuffers(1, &t.depth);
        glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, w, h);
        glGenFramebuffers(1, &t.fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.color);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            log::Error("Render: a camera texture of {}x{} is incomplete", w, h);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    void EnsureTargets(int w, int h) {
        // The scene target's size stands for all three, since they are always rebuilt together.
        if (scene_t_.w == w && scene_t_.h == h)
            return;
        MakeTarget(scene_t_, w, h, true);
        // Bloom works at a quarter of the width and height, so 1920 x 1080 gives 480 x 270. That
        // makes the blur cheaper and lets each texel step reach further across the screen.
        MakeTarget(bloomA_, std::max(w / 4, 1), std::max(h / 4, 1), false);
        MakeTarget(bloomB_, std::max(w / 4, 1), std::max(h / 4, 1), false);
    }

    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    Program scene_, depth_, skinCheck_, bright_, blur_, composite_, overlay_;
    GLuint emptyVao_ = 0, overlayVao_ = 0, overlayVbo_ = 0;
    GLuint boneTex_ = 0, shadowTex_ = 0, shadowFbo_ = 0;
    int boneRows_ = 0;  // rows of the bone texture as allocated
    Target scene_t_, bloomA_, bloomB_;
    Target textureTarget_;  // cameras that draw into a texture, one at a time
    // Keyed by address without owning the object; the weak owner in each entry tells whether that
    // object still lives.
    std::unordered_map<const Mesh*, GpuMesh> meshes_;
    std::unordered_map<const Texture*, GpuTexture> textures_;
};

}  // namespace

// Makes a device that is ready to draw, or returns the reason why not. On failure the half-opened
// device is destroyed here, which closes any window it had made.
Result<std::unique_ptr<RenderDevice>> CreateGlDevice(const RenderSettings& settings) {
    SD_ASSERT_MAIN_THREAD();
    auto d = std::make_unique<GlDevice>();
    if (Result<> opened = d->Open(settings); !opened)
        return Fail(opened.error());
    return d;
}

}  // namespace sd::detail
