#pragma once
/// PlayReport (`--report FILE`): what each play of a run was like, for tuning the levels. It
/// listens to the game's own lines ("Start:", "Bot awake", "Bot down", "Cut n of ...",
/// "End:", "End screen: reward") and, after each finished play, rewrites the file as one JSON
/// object: every play (level, result, fight length from the first "Bot awake", bots, kills,
/// cuts given and taken, money, multiplier, weapon) and per level the plays, wins, win rate
/// and the mean and median fight length. A run killed midway leaves the plays finished so
/// far. Main thread only.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Log.h"

namespace sd::app {

struct PlayRecord {
    int level = 0;
    bool win = false;
    double startedAt = 0.0;         // game time of "Start:"
    std::optional<double> awakeAt;  // the first "Bot awake"
    double fightSeconds = 0.0;      // first "Bot awake" to "End:"
    int bots = 0;
    int kills = 0;
    int cutsGiven = 0;
    int cutsTaken = 0;
    int money = 0;  // the bots' rewards, or the end screen's pay-out
    float multiplier = 1.0f;
    int weapon = -1;    // the equipped weapon at the start, -1 for none
    int botsLeft = -1;  // from the last "Bot down", to count the bots
};

/// The report's JSON text for these plays.
std::string ReportJson(const std::vector<PlayRecord>& plays);

class PlayReport final : public log::Listener {
public:
    /// Null after one error line when the file cannot be written.
    static std::unique_ptr<PlayReport> Open(const std::filesystem::path& file);
    ~PlayReport() override;
    PlayReport(const PlayReport&) = delete;
    PlayReport& operator=(const PlayReport&) = delete;

    const std::vector<PlayRecord>& Plays() const { return plays_; }

private:
    explicit PlayReport(std::filesystem::path file) : file_(std::move(file)) {}
    void OnLine(log::Level level, std::string_view text) override;
    bool Write() const;

    std::filesystem::path file_;
    std::vector<PlayRecord> plays_;
    std::optional<PlayRecord> current_;
};

}  // namespace sd::app
