#pragma once
/// VideoPlayer: plays a VideoClip. Pictures are decoded on a thread of the video layer and
/// handed over without locks; each frame the video system moves the player's clock on by
/// the frame's real time and shows the newest picture whose time has come. A VideoImage on a
/// canvas shows the picture: it copies the RGBA pixels whenever `frameCount()` changes.
/// In lockstep runs the player waits for the decoder, so a seeded run shows the
/// same picture at the same frame. A clip that ends (and does not loop) stops the player with
/// `time()` at the clip's length; a clip that cannot be decoded is logged with its path and the
/// player stops, showing nothing new.
///
///     player->clip = tutorialClips[step];
///     player->Play();
///     if (player->time() >= player->clip->length) ...
///
/// Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace sd {

class VideoClip;
namespace detail {
class VideoDecoder;
}

class VideoPlayer : public Behaviour {
public:
    VideoPlayer();
    ~VideoPlayer() override;

    /// The clip Play starts (shared asset).
    std::shared_ptr<VideoClip> clip;
    /// Starts as soon as the player is created and enabled.
    bool playOnAwake = false;
    /// Starts over at the end instead of stopping.
    bool isLooping = false;

    /// Starts `clip` from the beginning; nothing happens without a clip.
    void Play();
    /// Stops decoding; the clock goes back to 0, the last picture stays.
    void Stop();
    bool isPlaying() const { return playing_; }
    /// Seconds into the clip (within the clip's length when looping).
    float time() const;

    /// The picture shown: width * height RGBA pixels, rows top first. Empty before the first.
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }
    int width() const { return width_; }
    int height() const { return height_; }
    /// Counts the pictures shown so far; changes whenever `pixels()` does.
    std::int64_t frameCount() const { return frameCount_; }
    /// Seconds into the clip of the picture shown.
    float frameTime() const { return frameTime_; }

    /// Moves the clock on by `seconds` of real time and takes the pictures that are due (the
    /// video system calls it once per frame; 0 only takes pictures).
    void Advance(float seconds);
    /// Every live player (for the video system).
    static const std::vector<VideoPlayer*>& All();

    void OnEnable() override;
    void OnDisable() override;

private:
    void TakeDueFrames();

    std::unique_ptr<detail::VideoDecoder> decoder_;
    std::vector<std::uint8_t> pixels_;
    int width_ = 0;
    int height_ = 0;
    std::int64_t frameCount_ = 0;
    float frameTime_ = 0.0f;
    double clock_ = 0.0;
    double length_ = 0.0;
    bool playing_ = false;
};

}  // namespace sd
