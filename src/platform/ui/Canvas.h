#pragma once
/// Canvas: the root of a UI tree, covering the whole screen. Its children are laid out in
/// canvas units; the scaler turns canvas units into pixels (the scale factor), so a layout
/// made for the reference resolution fits any phone. Canvases draw in order of `sortOrder`
/// (lowest first), and the pointer hits the highest first. A canvas nested in another
/// canvas is laid out as a plain element of its parent canvas and draws with it.
///
/// The canvas writes its own Transform: centre of the screen, scaled by the scale factor,
/// so that world units of everything below it are screen pixels.
///
/// Main thread only.

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/math/Math.h"
#include "platform/ui/DrawList.h"

namespace sd {

class Graphic;

/// Where a canvas draws.
enum class CanvasRenderMode {
    ScreenSpaceOverlay = 0,  ///< over everything
    ScreenSpaceCamera = 1,   ///< over `worldCamera`'s picture, filling its view
};

/// How the scale factor is chosen.
enum class CanvasScaleMode {
    ConstantPixelSize = 0,    ///< `scaleFactor` as set
    ScaleWithScreenSize = 1,  ///< from the reference resolution and the match
};

/// One graphic in draw order, with the clip rectangle of its masks (pixels).
struct CanvasItem {
    Graphic* graphic = nullptr;  ///< borrowed for the frame
    const class Canvas* canvas = nullptr;
    std::optional<UiRect> clip;
};

class Canvas : public Behaviour {
public:
    CanvasRenderMode renderMode = CanvasRenderMode::ScreenSpaceOverlay;
    /// The camera component of a camera canvas (the render layer's Camera).
    Ref<Component> worldCamera;
    /// Draw order among canvases, lowest first.
    int sortOrder = 0;

    CanvasScaleMode scaleMode = CanvasScaleMode::ScaleWithScreenSize;
    /// The screen size the layout was made for, pixels.
    Vec2 referenceResolution{1080.0f, 1920.0f};
    /// 0 follows the width, 1 the height, between blends them (in log space).
    float matchWidthOrHeight = 0.0f;
    /// Pixels per canvas unit in ConstantPixelSize mode.
    float constantScaleFactor = 1.0f;

    /// Pixels per canvas unit now (from the scaler and the screen size).
    float scaleFactor() const;
    /// The size the canvas is drawn at: the screen, pixels.
    Vec2 renderingDisplaySize() const;
    /// The canvas's rectangle in its own space, canvas units (centred on its pivot).
    UiRect rect() const;
    /// True unless a canvas above this one in the hierarchy is the root of its tree.
    bool isRootCanvas() const;
    /// The camera used to convert screen points for this canvas (null for overlay canvases).
    const Component* eventCamera() const;

    /// Scale factor the scaler picks for a screen size (the rule, for tests and tools). Any
    /// thread.
    static float ScaleFor(Vec2 screen, Vec2 reference, float match);

    /// Every active root canvas, ordered by sort order (then by when they were enabled); of
    /// several canvases on one object only the first in that order.
    static std::vector<Canvas*> RootCanvases();
    /// Lays out every canvas now: canvas transforms, then elements parents first.
    static void ForceUpdateCanvases();
    /// Every active, enabled graphic of every root canvas in draw order.
    static std::vector<CanvasItem> DrawOrder();

    void OnEnable() override;
    void OnDisable() override;

private:
    void ApplyTransform();
    std::uint64_t enableSerial_ = 0;
    std::size_t enabledIndex_ = static_cast<std::size_t>(-1);  // place in the enabled list
};

}  // namespace sd
