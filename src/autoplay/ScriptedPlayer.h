#pragma once
/// ScriptedPlayer: the frame of `--autoplay`. Once before each frame it reads the game's log
/// lines of the last frame, looks at the screen, lets the slice whose screen it is play (a
/// slice starts gestures; the hands queue one touch event a frame), counts finished plays
/// from the game's "End:" lines and watches for a game that has stopped moving:
///
///     ScriptedPlayer player({.seed = 1, .plays = 4}, StandardSlices());
///     while (player.Tick() == ScriptedPlayer::Status::Playing) world.Step();
///     log::Info("{}", player.Summary(wallSeconds));
///
/// Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "autoplay/Eyes.h"
#include "autoplay/Hands.h"
#include "autoplay/Slice.h"
#include "autoplay/Stream.h"
#include "platform/core/Log.h"

namespace sd::autoplay {

struct PlayerSettings {
    /// The run's seed; the player's own stream is drawn from it.
    std::uint64_t seed = 0;
    /// 0 to 1 (see Turn::skill).
    float skill = 1.0f;
    /// Finished plays after which the run ends, back in the hub; 0 plays on.
    int plays = 0;
    /// Game seconds without a finished play, a scene change or a gesture that end the run.
    double stuckSeconds = 300.0;
};

/// One finished play, as the game's "End:" line reported it.
struct PlayResult {
    int level = 0;
    bool win = false;
};

class ScriptedPlayer final : private log::Listener {
public:
    enum class Status {
        Playing,  ///< go on
        Done,     ///< the plays asked for are finished and the hub is back: exit 0
        Stuck,    ///< nothing moved for too long (failure() says where): exit 3
    };

    ScriptedPlayer(PlayerSettings settings, std::vector<std::unique_ptr<Slice>> slices);
    ~ScriptedPlayer() override;
    ScriptedPlayer(const ScriptedPlayer&) = delete;
    ScriptedPlayer& operator=(const ScriptedPlayer&) = delete;

    /// Plays up to the next frame: call once before each frame.
    Status Tick();

    /// True when the last Tick found the game at a checkpoint: the hub just entered, or a
    /// slice's round begun.
    bool AtCheckpoint() const { return checkpoint_; }
    /// The finished plays so far.
    const std::vector<PlayResult>& Plays() const { return plays_; }
    int Wins() const;
    /// The highest level number the game started or finished.
    int HighestLevel() const { return highestLevel_; }
    /// The error line of a stuck run.
    const std::string& failure() const { return failure_; }
    /// The run's closing line: plays, wins, highest level, game and wall seconds, lockstep
    /// waits for cut jobs.
    std::string Summary(double wallSeconds) const;

private:
    void OnLine(log::Level level, std::string_view text) override;
    void Read(const std::string& line);

    PlayerSettings settings_;
    std::vector<std::unique_ptr<Slice>> slices_;
    Eyes eyes_;
    Hands hands_;
    Stream stream_;
    Slice* current_ = nullptr;
    int sliceFrame_ = 0;
    std::string scene_;
    double lastSign_ = 0.0;  // game time of the last sign of life
    bool started_ = false;
    Status status_ = Status::Playing;
    bool checkpoint_ = false;
    std::vector<PlayResult> plays_;
    int highestLevel_ = 0;
    std::string failure_;
    // Lines arrive inside the log's writes; the cap keeps a chatty frame from growing them
    // without end.
    std::vector<std::string> incoming_;
};

}  // namespace sd::autoplay
