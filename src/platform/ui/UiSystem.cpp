/*
 * Drives the UI through a frame: it lays out canvases, feeds pointer samples to the event system,
 * and turns the visible graphics into batches for drawing. Input comes through a replaceable
 * source function and output leaves through a replaceable sink; the constructor sets both to the
 * input layer and the overlay. Either may be set empty, which gives no source pointers or no
 * output. The most recently constructed system is the one Current returns.
 */
#include "platform/ui/UiSystem.h"

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

#include <unordered_map>

#include "platform/core/Assert.h"
#include "platform/input/Input.h"
#include "platform/render/Overlay.h"
#include "platform/render/Texture.h"

namespace sd {

namespace {
UiSystem* gUi = nullptr;

std::vector<PointerSample> TouchesFromInput() {
    std::vector<PointerSample> out;
    // The phase is converted by number, so both enumerations must give the same phases the same
    // values.
    for (const Touch& t : Input::touches())
        out.push_back(
            {t.fingerId, t.position, static_cast<PointerPhase>(static_cast<int>(t.phase))});
    return out;
}

// The GPU side of each bitmap: made on first use, refreshed when its pixels change.
void SubmitToOverlay(const UiDrawList& list) {
    struct Entry {
        std::weak_ptr<const Bitmap> bitmap;
        std::shared_ptr<Texture> texture;
        std::uint64_t version = 0;
    };
    // Keyed by address, which a new bitmap can reuse after an old one is freed. The weak pointer
    // exposes that: it no longer locks to the same bitmap, and the entry starts afresh. Being
    // weak, it also keeps no bitmap alive.
    static std::unordered_map<const Bitmap*, Entry> textures;
    std::vector<OverlayVertex> vertices;
    for (const UiBatch& b : list.batches) {
        std::shared_ptr<Texture> tex;
        if (b.bitmap) {
            Entry& e = textures[b.bitmap.get()];
            if (e.bitmap.lock() != b.bitmap)
                e = Entry{b.bitmap, nullptr, 0};
            if (!e.texture) {
                e.texture = Texture::FromPixels(b.bitmap->width, b.bitmap->height, b.bitmap->rgba);
                e.texture->wrap = TextureWrap::Clamp;
                // Remembers which pixels were uploaded; a bitmap whose version stays the same
                // costs no further upload. Whoever edits pixels must change the version.
                e.version = b.bitmap->version;
            } else if (e.version != b.bitmap->version) {
                (void)e.texture->SetPixels(b.bitmap->width, b.bitmap->height, b.bitmap->rgba);
                e.version = b.bitmap->version;
            }
            tex = e.texture;
        }
        vertices.clear();
        for (const UiVertex& v : b.vertices) vertices.push_back({v.position, v.uv, v.color});
        std::optional<OverlayScissor> scissor;
        if (b.clip) {
            scissor = OverlayScissor{.x = static_cast<int>(std::floor(b.clip->x)),
                                     .y = static_cast<int>(std::floor(b.clip->y)),
                                     .width = static_cast<int>(std::ceil(b.clip->width)),
                                     .height = static_cast<int>(std::ceil(b.clip->height))};
        }
        Overlay::Submit(tex, vertices, scissor);
    }
    // Runs after the batches are submitted and drops the entries of bitmaps that no longer exist,
    // so the cache does not grow without end.
    std::erase_if(textures, [](const auto& kv) { return kv.second.bitmap.expired(); });
}
}  // namespace

UiSystem::UiSystem() {
    SD_ASSERT_MAIN_THREAD();
    gUi = this;
    source_ = TouchesFromInput;
    sink_ = SubmitToOverlay;
}

UiSystem::~UiSystem() {
    // A later system may have taken over the pointer; destroying the older one must not clear it.
    if (gUi == this)
        gUi = nullptr;
}

UiSystem* UiSystem::Current() {
    SD_ASSERT_MAIN_THREAD();
    return gUi;
}

void UiSystem::Inject(const PointerSample& sample) {
    SD_ASSERT_MAIN_THREAD();
    injected_.push_back(sample);
}
void UiSystem::SetPointerSource(std::function<std::vector<PointerSample>()> source) {
    SD_ASSERT_MAIN_THREAD();
    source_ = std::move(source);
}
void UiSystem::SetDrawSink(std::function<void(const UiDrawList&)> sink) {
    SD_ASSERT_MAIN_THREAD();
    sink_ = std::move(sink);
}

void UiSystem::OnInput() {
    // Objects made or moved since the last frame are hit where they will be drawn.
    Canvas::ForceUpdateCanvases();
    std::vector<PointerSample> samples = source_ ? source_() : std::vector<PointerSample>{};
    samples.insert(samples.end(), injected_.begin(), injected_.end());
    // Emptied before Process runs, so a sample injected by an event handler waits for the next
    // input stage and is not lost.
    injected_.clear();
    if (!samples.empty())
        events_.Process(samples);
}

void UiSystem::OnAfterLateUpdate() {
    Canvas::ForceUpdateCanvases();
}

void UiSystem::BuildDrawList(UiDrawList& out) {
    SD_ASSERT_MAIN_THREAD();
    out.Clear();
    GraphicMesh mesh;
    std::vector<UiVertex> screen;
    for (const CanvasItem& item : Canvas::DrawOrder()) {
        RectTransform* rt = item.graphic->rectTransform();
        if (!rt)
            continue;
        // A clip without area would hide the whole graphic, so its mesh is not even built.
        if (item.clip && (item.clip->width <= 0 || item.clip->height <= 0))
            continue;
        mesh.parts.clear();
        item.graphic->Populate(mesh, rt->rect());
        const Mat4& m = rt->transform()->localToWorldMatrix();
        for (const auto& part : mesh.parts) {
            screen.clear();
            for (UiVertex v : part.vertices) {
                // Graphics fill their mesh in the rectangle's local space. The world matrix places
                // each vertex, and only x and y are kept.
                v.position = Vec2(m * Vec4(v.position, 0.0f, 1.0f));
                screen.push_back(v);
            }
            out.Add(part.bitmap, item.clip, screen);
        }
    }
}

void UiSystem::OnRender() {
    // The list stays in the member after the sink returns, so drawList() can still show it.
    BuildDrawList(drawList_);
    if (sink_)
        sink_(drawList_);
}

}  // namespace sd
