#include "platform/ui/VideoImage.h"

#include "platform/video/VideoPlayer.h"

namespace sd {

void VideoImage::Populate(GraphicMesh& mesh, const UiRect& r) {
    if (r.width <= 0.0f || r.height <= 0.0f)
        return;
    const VideoPlayer* p = player.Get();
    if (p && p->frameCount() > 0 && p->frameCount() != shownFrame_ && p->width() > 0 &&
        p->height() > 0) {
        if (!picture_)
            picture_ = std::make_shared<Bitmap>();
        picture_->width = p->width();
        picture_->height = p->height();
        picture_->rgba = p->pixels();
        ++picture_->version;
        shownFrame_ = p->frameCount();
    }
    // Rows run from the top in both the picture and the bitmap: the top-left texel is uv (0, 0).
    mesh.AddQuad(picture_, r.min(), r.max(), Vec2(0.0f, 1.0f), Vec2(1.0f, 0.0f), drawColor());
}

}  // namespace sd
