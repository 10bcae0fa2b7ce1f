/*
 * Builds tuning statistics out of the game's own log lines. A "Start:" line opens a record in
 * current_, the lines that follow fill it, and "End:" moves it to plays_ and rewrites the file.
 * The pay-out line arrives after that, so it amends the last finished play and rewrites the file
 * again. Each rewrite formats the whole list afresh through ReportJson, which groups the plays by
 * level for the totals.
 */
#include "app/PlayReport.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>

#include <fmt/format.h>

#include "flow/GameScript.h"
#include "platform/core/Time.h"
#include "platform/prefs/PrefStore.h"

namespace sd::app {
namespace {

// The store's key of the equipped weapon.
constexpr std::string_view kWeaponKey = "8";

std::string Number(double v) {
    return fmt::format("{:.3f}", v);
}

}  // namespace

std::string ReportJson(const std::vector<PlayRecord>& plays) {
    std::string out = "{\"plays\": [";
    // Holds pointers into `plays`, which does not change during the call. The map's order lists
    // the levels by rising number.
    std::map<int, std::vector<const PlayRecord*>> byLevel;
    for (std::size_t i = 0; i < plays.size(); ++i) {
        const PlayRecord& p = plays[i];
        byLevel[p.level].push_back(&p);
        // Doubled braces are fmt's escape for literal ones. The comma goes before each entry but
        // the first, so no trailing comma can spoil the JSON.
        out += fmt::format(
            "{}\n  {{\"level\": {}, \"result\": \"{}\", \"fight\": {}, \"bots\": {}, \"kills\": "
            "{}, \"cutsGiven\": {}, \"cutsTaken\": {}, \"money\": {}, \"multiplier\": {}, "
            "\"weapon\": {}}}",
            i == 0 ? "" : ",", p.level, p.win ? "Win" : "Lose", Number(p.fightSeconds), p.bots,
            p.kills, p.cutsGiven, p.cutsTaken, p.money, Number(p.multiplier), p.weapon);
    }
    out += "],\n\"levels\": {";
    bool first = true;
    for (const auto& [level, list] : byLevel) {
        std::vector<double> lengths;
        int wins = 0;
        for (const PlayRecord* p : list) {
            lengths.push_back(p->fightSeconds);
            wins += p->win ? 1 : 0;
        }
        std::sort(lengths.begin(), lengths.end());
        double sum = 0.0;
        for (double l : lengths) sum += l;
        // A level enters the map only together with a play, so n is at least 1 and the divisions
        // and indexes below hold.
        const std::size_t n = lengths.size();
        // Needs the sorted order: lengths 10, 20, 40 give the middle one, 20; lengths 10, 20, 40,
        // 60 give 0.5 * (20 + 40) = 30.
        const double median =
            n % 2 == 1 ? lengths[n / 2] : 0.5 * (lengths[n / 2 - 1] + lengths[n / 2]);
        out += fmt::format(
            "{}\n  \"{}\": {{\"plays\": {}, \"wins\": {}, \"winRate\": {}, \"meanFight\": {}, "
            "\"medianFight\": {}}}",
            first ? "" : ",", level, n, wins, Number(static_cast<double>(wins) / n),
            Number(sum / n), Number(median));
        first = false;
    }
    out += "}}\n";
    return out;
}

// The first Write, with no plays yet, tests the path and replaces an earlier report before the
// game has run.
std::unique_ptr<PlayReport> PlayReport::Open(const std::filesystem::path& file) {
    std::unique_ptr<PlayReport> out(new PlayReport(file));
    if (!out->Write()) {
        log::Error("--report: {} cannot be written: {}", file.string(), std::strerror(errno));
        return nullptr;
    }
    log::AddListener(out.get());
    return out;
}

// The log was handed a bare pointer to this object, so it has to be taken back before the object
// goes.
PlayReport::~PlayReport() {
    log::RemoveListener(this);
}

bool PlayReport::Write() const {
    // Written beside and moved over, so a reader never sees half a report.
    const std::filesystem::path temp = file_.string() + ".part";
    {
        // The stream lives in its own block so that it is closed before the rename below.
        std::ofstream f(temp, std::ios::binary | std::ios::trunc);
        if (!f)
            return false;
        f << ReportJson(plays_);
        // Forces the buffered bytes out, so a full disk shows here; the destructor would drop that
        // error silently.
        if (!f.flush())
            return false;
    }
    std::error_code ec;
    std::filesystem::rename(temp, file_, ec);
    return !ec;
}

void PlayReport::OnLine(log::Level, std::string_view view) {
    // sscanf needs a terminated string, which a view does not promise.
    const std::string text(view);
    int level = 0, count = 0, reward = 0, left = 0, percent = 0;
    char name[64] = {};
    char result[8] = {};
    float multiplier = 0.0f;
    if (std::sscanf(text.c_str(), "Start: %d", &level) == 1) {
        // Replaces a play still open: one that never reached its "End:" line is not reported.
        current_ = PlayRecord{.level = level, .startedAt = Time::time};
        if (PrefStore::HasCurrent())
            current_->weapon = PrefStore::Current().GetInt(kWeaponKey, -1);
        return;
    }
    if (text.starts_with("End screen: reward ")) {
        // The pay-out comes after the play ended: it belongs to the last play.
        if (!plays_.empty() && std::sscanf(text.c_str(), "End screen: reward %d x%f = %d", &reward,
                                           &multiplier, &count) == 3) {
            // "End screen: reward 40 x2.0 = 80" sets the multiplier to 2 and the money to 80, in
            // place of the sum of the bots' rewards.
            plays_.back().multiplier = multiplier;
            plays_.back().money = count;
            if (!Write())
                log::Warning("--report: {} cannot be written", file_.string());
        }
        return;
    }
    if (!current_)
        return;
    PlayRecord& p = *current_;
    if (text.starts_with("Bot awake: ")) {
        if (!p.awakeAt)
            p.awakeAt = Time::time;
    } else if (std::sscanf(text.c_str(), "Bot down: %63s (+%d), %d left", name, &reward, &left) ==
               3) {
        ++p.kills;
        p.money += reward;
        p.botsLeft = left;
    } else if (std::sscanf(text.c_str(), "Cut %d of %63[^:]:", &count, name) == 2) {
        // The name is the one who was cut and runs up to the colon, so it may contain spaces.
        if (std::string_view(name) == "Player")
            ++p.cutsTaken;
        else
            ++p.cutsGiven;
    } else if (std::sscanf(text.c_str(), "End: level_n(%d) level_c(%d) %7s t(%*d) %d%%", &level,
                           &count, result, &percent) >= 3) {
        // Three values are enough, because the percentage is not used; the starred time is skipped
        // and does not count.
        p.win = std::string_view(result) == "Win";
        p.fightSeconds = p.awakeAt ? Time::time - *p.awakeAt : 0.0;
        // The game's own count wins. Without it, 3 kills with 2 left at the last "Bot down" make 5
        // bots; with no "Bot down" either, the count stays 0.
        if (flow::GameScript* game = flow::GameScript::Instance.Get())
            p.bots = game->LevelBotsCount;
        else if (p.botsLeft >= 0)
            p.bots = p.kills + p.botsLeft;
        // `p` refers into current_, so the copy has to be made before the reset.
        plays_.push_back(p);
        current_.reset();
        if (!Write())
            log::Warning("--report: {} cannot be written", file_.string());
    }
}

}  // namespace sd::app
