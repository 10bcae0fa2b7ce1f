// A first start played by the scripted player: the hub's tour, followed hand step by hand
// step, ends in the purchase of the first weapon and the tutorial level's first prompt.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "e2e/GameRun.h"
#include "e2e/Pictures.h"
#include "platform/prefs/PrefStore.h"
#include "platform/ui/Sprite.h"

namespace sd::e2e {
namespace {

TEST(TutorRunTest, AFirstStartFollowsTheHandThroughTheHubTourIntoTheTutorial) {
    FreshDir dir("tutor");
    const GameRun r = RunGame(Headless(dir, 2500) + " --autoplay --seed 3");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const std::string log = ReadAll(dir.path() / "saberduel.log");

    // The seven steps in order (a step entered again may repeat), each after its action.
    std::vector<std::string> steps;
    int drags = 0, taps = 0;
    for (const std::string& line : Lines(log)) {
        if (const auto at = line.find("TutorHub: "); at != std::string::npos) {
            const std::string step = line.substr(at + 10);
            if (steps.empty() || steps.back() != step)
                steps.push_back(step);
        }
        drags += line.find("autoplay: tutor SetBody drag") != std::string::npos ||
                 line.find("autoplay: tutor SetColor drag") != std::string::npos;
        taps += line.find("autoplay: tutor BuyWeapons tap BuyBtn") != std::string::npos;
    }
    EXPECT_EQ(steps, (std::vector<std::string>{"SetBody", "OpenColors", "SetColor", "OpenWeapons",
                                               "BuyWeapons", "ClickPlay", "End"}))
        << log;
    EXPECT_GE(drags, 2) << log;
    EXPECT_GE(taps, 1) << log;
    EXPECT_NE(log.find("Start: 0"), std::string::npos) << log;
    // The level tutorial's four steps in order, then its one bot falls.
    std::size_t at = 0;
    for (const char* step : {"TutorLevel: Move", "TutorLevel: Jump", "TutorLevel: AttackBot",
                             "End: level_n(0) level_c(1) Win", "TutorLevel: End"}) {
        at = log.find(step, at);
        ASSERT_NE(at, std::string::npos) << step << "\n" << log;
    }

    PrefOpenResult opened = PrefStore::Open(dir.path());
    ASSERT_TRUE(opened);
    const PrefStore& store = **opened.store;
    EXPECT_EQ(store.GetInt("0", -1), 1);      // the tour is done
    EXPECT_EQ(store.GetInt("A13-0", -1), 1);  // the first weapon bought
    // The tour's top-up went on that weapon: what is left is the end screen's pay-out less
    // what the player bought back in the hub.
    static const std::regex reward(R"(End screen: reward \d+ x\S+ = (\d+))");
    static const std::regex buy(R"(autoplay: buy weapon \d+ \((\d+)\))");
    int money = 0;
    for (const std::string& line : Lines(log)) {
        std::smatch m;
        if (std::regex_search(line, m, reward))
            money += std::stoi(m[1]);
        else if (std::regex_search(line, m, buy))
            money -= std::stoi(m[1]);
    }
    EXPECT_EQ(store.GetInt("9", -1), money) << log;
    EXPECT_EQ(store.GetInt("16", -1), 1);  // the level tutorial won
    EXPECT_GE(store.GetInt("1", -1), 1);   // and the first numbered level is next
}

// Distance of a point from the segment a-b, in the 1080x1920 layout.
float FromSegment(float x, float y, float ax, float ay, float bx, float by) {
    const float dx = bx - ax, dy = by - ay;
    const float t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    return std::hypot(x - (ax + dx * t), y - (ay + dy * t));
}

TEST(TutorRunTest, XvfbTheHandIsSeenMovingFromTheFirstBodyToTheBodySlot) {
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display";
    FreshDir dir("tutorshot");
    const std::string a = (dir.path() / "a.png").string(), b = (dir.path() / "b.png").string();
    // Both pictures fall in the hand's move: it is pressed for half a second, then moves for one.
    const std::string script = dir.Write("shot.jsonl", R"({"wait_for": "Hand"}
{"wait": 40}
{"screenshot": ")" + a + R"("}
{"wait": 20}
{"screenshot": ")" + b + R"("}
{"wait": 2}
{"quit": true}
)");
    GameRun r = RunGame("--fixed-dt 0.016 --frames 2000 --data-dir " + dir.str() +
                        " --input-script " + script);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    auto first = Sprite::LoadBitmap(a), second = Sprite::LoadBitmap(b);
    ASSERT_TRUE(first && second) << r.output;
    ASSERT_EQ(first->width, second->width);
    ASSERT_EQ(first->height, second->height);
    // The white glove is the only thing that moves: white pixels come and go along the line
    // from body slot 0 to the body equipment slot, and nowhere else.
    const float fromX = 194, fromY = 1374, toX = 910, toY = 670;
    const auto white = [](const Bitmap& p, int x, int y) {
        const std::uint8_t* c = &p.rgba[(static_cast<std::size_t>(y) * p.width + x) * 4];
        return c[0] > 225 && c[1] > 225 && c[2] > 225;
    };
    int onLine = 0, elsewhere = 0;
    for (int y = 0; y < first->height; ++y)
        for (int x = 0; x < first->width; ++x) {
            if (white(*first, x, y) == white(*second, x, y))
                continue;
            const float lx = x * 1080.0f / first->width, ly = y * 1920.0f / first->height;
            ++(FromSegment(lx, ly, fromX, fromY, toX, toY) < 200 ? onLine : elsewhere);
        }
    EXPECT_GT(onLine, first->width * first->height / 500);
    EXPECT_LT(elsewhere, 20);
}

TEST(TutorRunTest, XvfbTheFirstPromptShowsItsRedWordInsideItsPanel) {
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display";
    FreshDir dir("promptshot");
    {
        std::filesystem::create_directories(dir.path());
        PrefOpenResult opened = PrefStore::Open(dir.path());
        ASSERT_TRUE(opened);
        ASSERT_TRUE((*opened.store)->SetInt("0", 1));  // past the hub's tour
    }
    const std::string shot = (dir.path() / "prompt.png").string();
    const std::string script = dir.Write("shot.jsonl", R"({"wait_for": "PlayBtn"}
{"wait": 30}
{"tap": "PlayBtn"}
{"wait_for": "TutorPrompt"}
{"wait": 62}
{"screenshot": ")" + shot + R"("}
{"wait": 2}
{"quit": true}
)");
    GameRun r = RunGame("--fixed-dt 0.016 --frames 3000 --data-dir " + dir.str() +
                        " --input-script " + script);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    auto picture = Sprite::LoadBitmap(shot);
    ASSERT_NE(picture, nullptr) << r.output;
    // "MOVE" in red and the rest in white, inside the prompt's panel and not outside it.
    EXPECT_GT(ShareNear(*picture, 90, 420, 900, 260, 0xFF, 0x00, 0x00, 60), 0.01);
    EXPECT_GT(ShareNear(*picture, 90, 420, 900, 260, 0xFF, 0xFF, 0xFF, 60), 0.02);
    EXPECT_LT(ShareNear(*picture, 0, 700, 1080, 1220, 0xFF, 0x00, 0x00, 60), 0.001);
}

}  // namespace
}  // namespace sd::e2e
