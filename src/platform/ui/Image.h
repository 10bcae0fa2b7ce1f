#pragma once
/// Image: draws a sprite (or plain colour without one) over its rectangle: simple, nine-slice
/// (borders keep their size, the middle stretches) or filled, where `fillAmount` shows part
/// of the picture (stage bars, the reward wheel's zones, the new-item picture).
/// Main thread only.

#include <memory>
#include <vector>

#include "platform/ui/Graphic.h"
#include "platform/ui/Sprite.h"

namespace sd {

enum class ImageType { Simple = 0, Sliced = 1, Filled = 2 };
/// Fill shapes. Origins: Horizontal 0 left, 1 right; Vertical 0 bottom, 1 top; Radial90
/// 0 bottom-left, 1 top-left, 2 top-right, 3 bottom-right corner; Radial180 0 bottom,
/// 1 left, 2 top, 3 right edge; Radial360 0 bottom, 1 right, 2 top, 3 left.
enum class FillMethod { Horizontal = 0, Vertical = 1, Radial90 = 2, Radial180 = 3, Radial360 = 4 };

class Image : public Graphic {
public:
    /// The picture; null draws plain colour.
    std::shared_ptr<Sprite> sprite;
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    /// Where the fill starts (see FillMethod).
    int fillOrigin = 0;
    /// Radial fills turn clockwise when set.
    bool fillClockwise = true;
    /// 0..1 of the picture shown in Filled mode (values outside are clamped).
    float fillAmount = 1.0f;

    void Populate(GraphicMesh& mesh, const UiRect& rect) override;
};

/// The triangles (three points each) that a fill covers within `rect`.
std::vector<Vec2> FillTriangles(const UiRect& rect, FillMethod method, int origin, bool clockwise,
                                float amount);

}  // namespace sd
