#pragma once
/// VideoImage: shows the picture of a video player over its rectangle (an intro, how-to
/// clips). The picture is copied into the image's own pixels only when the player
/// shows a new one, and drawn stretched to the rectangle; before the first picture it draws
/// plain colour. Main thread only.

#include <cstdint>
#include <memory>

#include "platform/core/Ref.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/Graphic.h"

namespace sd {

class VideoPlayer;

class VideoImage : public Graphic {
public:
    /// The player whose picture is shown (borrowed).
    Ref<VideoPlayer> player;

    void Populate(GraphicMesh& mesh, const UiRect& rect) override;

private:
    std::shared_ptr<Bitmap> picture_;
    std::int64_t shownFrame_ = -1;
};

}  // namespace sd
