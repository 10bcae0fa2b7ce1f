/*
 * Runs a whole autoplay session, one Tick per frame. Log lines gather in a buffer between ticks;
 * Tick takes them over, reads results from them, hands the turn to the first slice that wants the
 * screen, and then sends one finger event. Finished plays, scene changes and new gestures renew
 * the time of the last sign of progress, and too long a gap ends the run as stuck. Once done or
 * stuck, Tick only repeats that status.
 */
#include "autoplay/ScriptedPlayer.h"

#include <algorithm>
#include <cstdio>

#include "platform/core/Time.h"
#include "platform/jobs/ThreadPool.h"

namespace sd::autoplay {
namespace {
constexpr std::size_t kMaxLinesPerFrame = 512;
}

ScriptedPlayer::ScriptedPlayer(PlayerSettings settings, std::vector<std::unique_ptr<Slice>> slices)
    : settings_(settings), slices_(std::move(slices)), stream_(settings.seed) {
    log::AddListener(this);
}

ScriptedPlayer::~ScriptedPlayer() {
    log::RemoveListener(this);
}

void ScriptedPlayer::OnLine(log::Level, std::string_view text) {
    // Lines past the limit are dropped until the next Tick empties the buffer.
    if (incoming_.size() < kMaxLinesPerFrame)
        incoming_.emplace_back(text);
}

int ScriptedPlayer::Wins() const {
    return static_cast<int>(
        std::count_if(plays_.begin(), plays_.end(), [](const PlayResult& p) { return p.win; }));
}

void ScriptedPlayer::Read(const std::string& line) {
    int level = 0, count = 0;
    char result[8] = {};
    // At most 7 characters and the terminator fit the 8-byte buffer. Any result other than "Win"
    // is recorded as a play not won.
    if (std::sscanf(line.c_str(), "End: level_n(%d) level_c(%d) %7s", &level, &count, result) ==
        3) {
        plays_.push_back({.level = level, .win = std::string_view(result) == "Win"});
        highestLevel_ = std::max(highestLevel_, level);
        lastSign_ = Time::time;
    } else if (std::sscanf(line.c_str(), "Start: %d", &level) == 1) {
        highestLevel_ = std::max(highestLevel_, level);
    }
}

ScriptedPlayer::Status ScriptedPlayer::Tick() {
    if (status_ != Status::Playing)
        return status_;
    if (!started_) {
        started_ = true;
        lastSign_ = Time::time;
    }
    // What the last frame said; the old lines' room is kept for the next frame's.
    eyes_.lines_.clear();
    eyes_.lines_.swap(incoming_);
    for (const std::string& line : eyes_.lines_) Read(line);

    checkpoint_ = false;
    std::string scene = Eyes::SceneName();
    if (scene != scene_) {
        scene_ = std::move(scene);
        lastSign_ = Time::time;
        hands_.Release();
        checkpoint_ = scene_ == "HUB";
    }
    const int wanted = settings_.plays;
    // A count of 0 or less sets no limit. Otherwise the run ends only back in the hub with no
    // gesture pending.
    if (wanted > 0 && static_cast<int>(plays_.size()) >= wanted && scene_ == "HUB" &&
        !hands_.Busy()) {
        log::Info("Autoplay: done after {} plays", plays_.size());
        return status_ = Status::Done;
    }

    Slice* slice = nullptr;
    // The order of the slices is their priority.
    for (const auto& s : slices_)
        if (s->Wants(eyes_)) {
            slice = s.get();
            break;
        }
    if (slice != current_) {
        current_ = slice;
        sliceFrame_ = 0;
        if (slice)
            slice->Begin();
    }
    if (current_) {
        const int before = hands_.Gestures();
        Turn turn{.eyes = eyes_,
                  .hands = hands_,
                  .stream = stream_,
                  .skill = settings_.skill,
                  .frame = sliceFrame_++};
        current_->Play(turn);
        // Only gestures planned through Hands count here; touches a slice injects itself, as
        // FightSlice does for its drags, do not.
        if (hands_.Gestures() != before)
            lastSign_ = Time::time;
        checkpoint_ = checkpoint_ || turn.checkpoint;
    }
    // Comes after the slice's turn, so a gesture planned in it starts in the same frame.
    hands_.Tick();

    if (Time::time - lastSign_ >= settings_.stuckSeconds) {
        failure_ = fmt::format("Autoplay: stuck in {} for {:g} s of game time: {}",
                               scene_.empty() ? "no scene" : scene_, settings_.stuckSeconds,
                               current_ ? current_->Sees(eyes_) : "no slice plays this screen");
        log::Error("{}", failure_);
        return status_ = Status::Stuck;
    }
    return status_;
}

std::string ScriptedPlayer::Summary(double wallSeconds) const {
    const ThreadPool::WaitFigures waits = ThreadPool::Waits();
    return fmt::format(
        "Autoplay: {} plays, {} wins, highest level {}, {:.1f} game s, {:.1f} wall s, lockstep "
        "waits for cut jobs: {}, longest {:.1f} ms",
        plays_.size(), Wins(), highestLevel_, Time::time, wallSeconds, waits.count,
        waits.longestMs);
}

}  // namespace sd::autoplay
