#include "platform/video/VideoPlayer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "platform/core/Assert.h"
#include "platform/core/Time.h"
#include "platform/video/VideoClip.h"
#include "platform/video/detail/VideoDecoder.h"

namespace sd {
namespace {

std::vector<VideoPlayer*>& AllList() {
    static std::vector<VideoPlayer*> list;
    return list;
}

}  // namespace

VideoPlayer::VideoPlayer() {
    SD_ASSERT_MAIN_THREAD();
    AllList().push_back(this);
}

VideoPlayer::~VideoPlayer() {
    decoder_.reset();
    auto& list = AllList();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

const std::vector<VideoPlayer*>& VideoPlayer::All() {
    SD_ASSERT_MAIN_THREAD();
    return AllList();
}

void VideoPlayer::OnEnable() {
    if (playOnAwake)
        Play();
}

void VideoPlayer::OnDisable() {
    Stop();
}

void VideoPlayer::Play() {
    SD_ASSERT_MAIN_THREAD();
    decoder_.reset();
    clock_ = 0.0;
    playing_ = false;
    if (!clip)
        return;
    length_ = clip->length;
    decoder_ = std::make_unique<detail::VideoDecoder>(clip->file, clip->path, length_, isLooping);
    playing_ = true;
}

void VideoPlayer::Stop() {
    SD_ASSERT_MAIN_THREAD();
    decoder_.reset();
    playing_ = false;
    clock_ = 0.0;
}

float VideoPlayer::time() const {
    SD_ASSERT_MAIN_THREAD();
    if (isLooping && playing_ && length_ > 0.0)
        return static_cast<float>(std::fmod(clock_, length_));
    return static_cast<float>(clock_);
}

void VideoPlayer::TakeDueFrames() {
    // A seeded lockstep run must show the same picture at the same frame however fast the
    // decoder thread is, so there the main thread waits (briefly, holding no lock) until a
    // picture past the clock is ready or the decoder is done.
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    bool last = false;
    for (;;) {
        // Each due picture is swapped out of its slot, so the pixels change hands without a
        // copy and the slot's old buffer goes back to the decoder for reuse.
        while (detail::VideoFrame* f = decoder_->Peek()) {
            if (f->time > clock_ + 1e-6)
                return;
            pixels_.swap(f->rgba);
            width_ = f->width;
            height_ = f->height;
            frameTime_ = static_cast<float>(length_ > 0.0 && isLooping ? std::fmod(f->time, length_)
                                                                       : f->time);
            ++frameCount_;
            decoder_->Pop();
        }
        if (last || !Time::lockstep)
            return;
        // One more pass after the decoder says it is done: its last pictures came before that.
        last = decoder_->Finished() || std::chrono::steady_clock::now() >= until;
        if (!last)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

void VideoPlayer::Advance(float seconds) {
    SD_ASSERT_MAIN_THREAD();
    if (!decoder_)
        return;
    if (playing_) {
        clock_ += seconds;
        if (!isLooping && clock_ >= length_) {
            clock_ = length_;
            playing_ = false;
        }
    }
    TakeDueFrames();
    if (decoder_->Failed())
        playing_ = false;
    // After the end the decoder still hands over the last pictures, then it is let go.
    if (!playing_ && decoder_->Finished() && !decoder_->Peek())
        decoder_.reset();
}

}  // namespace sd
