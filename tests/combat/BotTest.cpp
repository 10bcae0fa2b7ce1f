// The bots: their decisions, reach and feints, waking behind a sinking wall, standing in as a
// placeholder for a random template, and what a bot's death moves on in the level.
#include <cmath>

#include "CombatFixture.h"
#include "flow/GameScript.h"
#include "flow/MainScript.h"
#include "persistence/SLS.h"
#include "platform/core/Instantiate.h"
#include "platform/core/Template.h"
#include "platform/prefs/PrefStore.h"
#include "platform/render/Camera.h"

namespace sd::test {
namespace {

using combat::BotScript;
using combat::CharacterScript;
using combat::PlayerScript;

// Drives bots through simulated frames and checks their decisions, movement, walls, replacement by
// template and deaths. The fixture supplies an in-memory preference store, a floor, a quiet main
// script and a camera. Bot makes a fighter with fixed decisions that a test then loosens, and Wake
// sets it on an opponent. Templates and Placeholder write template files and load them for the
// replacement tests. Bots register in the static BotScript::Instances, which outlives a test and
// so is cleared in TearDown.
class QuietMain : public flow::MainScript {
public:
    void Awake() override {}
    void Start() override {}
};

// Its constructor makes it the current StageBar instance, so stage advances made through that
// instance are counted here.
class CountingStageBar : public combat::StageBar {
public:
    CountingStageBar() { Instance = Ref<StageBar>(this); }
    void NextStage() override { ++stages; }
    int stages = 0;
};

// A bot template: a fighter with its own wall; `extra` adds BotScript fields.
std::string BotTemplate(const std::string& name, const std::string& extra) {
    // The text of extra lands inside the BotScript fields after botWall, so it must be empty or
    // begin with a comma. The refs 10 and 20 are the ids of the two children below. The wall is
    // named after the bot, so Bot_3 gets Bot_3Wall, which tests look up by name.
    return R"({"objects": [{"id": 1, "name": ")" + name + R"(", "layer": "Character",
      "components": [
        {"type": "Rigidbody", "fields": {"mass": 70, "constraints": 114}},
        {"type": "CapsuleCollider", "fields": {"radius": 0.3, "height": 1.8,
          "centre": [0, 0.9, 0]}},
        {"type": "BotScript", "fields": {"anim": {"ref": 10}, "botWall": {"ref": 20})" +
           extra + R"(}}],
      "children": [
        {"id": 10, "name": "Model", "components": [
          {"type": "Animator", "fields": {"controller": "anim/Fighter.controller.json"}}]},
        {"id": 20, "name": ")" +
           name + R"(Wall", "layer": "Wall",
         "transform": {"position": [0, 1.3, 1]}}]}]})";
}

class BotTest : public CombatTest {
protected:
    void SetUp() override {
        CombatTest::SetUp();
        flow::RegisterFlowTypes();
        // The store is replaced before the saved data is reset and written, so the tutorial flag
        // set below goes to memory and not to a real store.
        PrefStore::SetCurrent(PrefStore::CreateInMemory());
        persistence::SLS::ResetForTests();
        persistence::SLS::Data().IsGameTutorDone.Value(true);
        Floor();
        main = GameObject::Create("Main")->AddComponent<QuietMain>();
        GameObject* cam = GameObject::Create("Main Camera");
        cam->transform()->SetPosition({11, 2, 0});
        cam->AddComponent<Camera>();
        camera = cam->AddComponent<combat::CameraScript>();
    }
    void TearDown() override {
        // The base fixture is torn down first; the static list, saved data and store are reset
        // after it so that nothing carries over to the next test.
        CombatTest::TearDown();
        BotScript::Instances.clear();
        persistence::SLS::ResetForTests();
        PrefStore::SetCurrent(nullptr);
    }

    // A bot facing -z with definite decisions: never stopped, chasing, no feint, no jump.
    BotScript* Bot(const std::string& name, float z) {
        auto* b = Fighter<BotScript>(name, {0, 0, z}, {0, 0, -1});
        // The chances are percentages: 0 rules a choice out and 100 forces it, which takes the
        // randomness out of the tests that keep these values.
        b->chanceToStop = 0;
        b->chanceToChasing = 100;
        b->chanceToFake = 0;
        b->changeToJump = 0;
        b->oneJump = false;
        return b;
    }
    // Wakes `b` against `enemy` as the player's targeting does.
    static void Wake(BotScript* b, CharacterScript* enemy) {
        // Tests call this after at least one frame, when the bot has already been through its
        // first update.
        b->Bited();
        b->CurrentEnemy = enemy;
    }
    // A placeholder made from a template on disk, named by its place on the line.
    BotScript* Placeholder(const std::string& extra) {
        std::ofstream(dir / "templates/Place.json")
            << BotTemplate("Bot_3", R"(, "randBotPrefab": true)" + extra);
        // The same path is rewritten for each placeholder, so without this the load could return
        // the template from an earlier case.
        Assets::ClearCache();
        auto t = Assets::Load<Template>("templates/Place.json");
        EXPECT_TRUE(t);
        GameObject* go = Instantiate(*t, Vec3(0, 0, 5), math::Identity);
        // The result may be null, so callers check it or look for the copy in
        // BotScript::Instances.
        return go ? go->GetComponent<BotScript>() : nullptr;
    }
    void Templates() {
        std::filesystem::create_directories(dir / "templates");
        std::ofstream(dir / "templates/Bot_Real.json") << BotTemplate(
            "Bot_Real",
            R"(, "randColors": [3], "wallDownSpeed": 7, "moveSpeed": 4.5, "moneyReward": 1,
              "attackDist": 9, "chanceToStop": 1)");
        std::ofstream(dir / "templates/Bot_Place.json")
            << BotTemplate("Bot_Place", R"(, "randBotPrefab": true, "randBots": [1])");
        // The order fixes the indices that randBots refers to: 0 is a real bot and 1 is itself a
        // placeholder.
        main->BotsPrefabs = {Assets::Load<Template>("templates/Bot_Real.json"),
                             Assets::Load<Template>("templates/Bot_Place.json")};
        ASSERT_TRUE(main->BotsPrefabs[0] && main->BotsPrefabs[1]);
    }

    QuietMain* main = nullptr;
    combat::CameraScript* camera = nullptr;
};

TEST_F(BotTest, AtFiftyFiftyAHalfStandsAndAHalfOfTheRestBacksAway) {
    auto* dummy = Fighter<CharacterScript>("Dummy", {0, 0, 0});
    BotScript* b = Bot("Bot_1", 4);
    b->chanceToStop = b->chanceToChasing = b->chanceToFake = b->changeToJump = 50;
    b->choiceTimeMin = b->choiceTimeMax = 0;  // a fresh decision every frame
    // The bot stands 4 away, far outside this reach, so attacks do not mix into the counts.
    b->attackDist = 0.5f;
    b->maxLongDist = 1000;
    Frames(1);
    b->rb->isKinematic = true;  // it stays where it is: only its wish to move is counted
    Wake(b, dummy);
    Frames(2);
    int stood = 0, backed = 0, came = 0;
    const int n = 5000;
    for (int i = 0; i < n; ++i) {
        Frames(1);
        const float z = b->moveForce.z;
        if (z == 0.0f)
            ++stood;
        else if (z > 0.0f)
            ++backed;  // the dummy lies toward -z
        else
            ++came;
    }
    EXPECT_NEAR(100.0 * stood / n, 50, 2);
    // Backing away is measured among the moving frames only. Of 5000 frames about 2500 should
    // stand, 1250 back off and 1250 come on; each share may be off by 2 points.
    EXPECT_NEAR(100.0 * backed / (backed + came), 50, 2);
}

TEST_F(BotTest, ChoiceTimesZeroDecideOncePerFrameAndSwappedOnesSpanBetween) {
    auto* dummy = Fighter<CharacterScript>("Dummy", {0, 0, 0});
    BotScript* b = Bot("Bot_1", 6);
    // Every decision now ends in stopped, so clearing the flag before a frame and finding it set
    // afterwards shows that a decision was made in that frame.
    b->chanceToStop = 100;
    b->choiceTimeMin = b->choiceTimeMax = 0;
    Frames(1);
    Wake(b, dummy);
    for (int i = 0; i < 20; ++i) {
        b->stopped = false;
        Frames(1);
        ASSERT_TRUE(b->stopped) << "frame " << i;
    }
    // The minimum is deliberately above the maximum; the gaps must still fall between the two
    // values.
    b->choiceTimeMin = 0.5f;
    b->choiceTimeMax = 0.1f;
    std::vector<int> decided;
    for (int i = 0; i < 300; ++i) {
        b->stopped = false;
        Frames(1);
        if (b->stopped)
            decided.push_back(i);
    }
    ASSERT_GT(decided.size(), 10u);
    // Starts at 2 to leave out the first gap, which may include a wait begun under the earlier
    // settings.
    for (std::size_t i = 2; i < decided.size(); ++i) {
        // A frame lasts 0.02 s, so 10 frames apart is 0.2 s. Decisions fall on whole frames, hence
        // a tolerance of just over one frame.
        const float gap = (decided[i] - decided[i - 1]) * 0.02f;
        EXPECT_GE(gap, 0.1f - 0.021f);
        EXPECT_LE(gap, 0.5f + 0.021f);
    }
}

TEST_F(BotTest, InReachItStrikesWithoutMovingAndAFeintWalksOnlyOutOfReach) {
    auto* dummy = Fighter<CharacterScript>("Dummy", {0, 0, 0});
    BotScript* b = Bot("Bot_1", 1.5f);
    Frames(5);
    Wake(b, dummy);
    Frames(1);
    EXPECT_TRUE(logs.Contains("Bot awake: Bot_1 at t="));
    EXPECT_TRUE(b->isAttacking);
    EXPECT_FLOAT_EQ(b->moveForce.z, 0) << "the strike's frame has no step";

    // Feinting in an attack: out of reach it walks on at full speed, in reach it only creeps.
    b->chanceToFake = 100;
    // The feint is switched on by hand while the attack begun above is still running, so the two
    // distances are tested within that attack.
    b->faking = true;
    b->transform()->SetPosition({0, 0, 4});
    Frames(2);
    ASSERT_TRUE(b->isAttacking);
    // The bot faces -z towards the dummy at 0, so an advance is negative.
    EXPECT_NEAR(b->moveForce.z, -b->moveSpeed, 1e-3f);
    b->transform()->SetPosition({0, 0, 1.5f});
    Frames(2);
    ASSERT_TRUE(b->isAttacking);
    EXPECT_NEAR(b->moveForce.z, -b->moveSpeedOnAttack, 1e-3f);
}

TEST_F(BotTest, AWakeWithoutAPhysicsStepDoesNotStrikeOnAnUnmeasuredDistance) {
    auto* dummy = Fighter<CharacterScript>("Dummy", {0, 0, 0});
    BotScript* b = Bot("Bot_1", 6);
    Frames(1);
    ASSERT_FALSE(b->gameObject()->activeSelf()) << "hidden after its first frame";
    Wake(b, dummy);
    // Remembers the physics step count so that the next assertion can prove the 5 ms frame was too
    // short to run one. The bot has then had no physics step since waking in which to measure its
    // distance.
    const auto steps = Time::fixedStepCount;
    world->Step(0.005f);
    ASSERT_EQ(Time::fixedStepCount, steps) << "the frame had no physics step";
    EXPECT_FALSE(b->isAttacking);
    Frames(1);
    EXPECT_FALSE(b->isAttacking);
    // A full frame later the real distance of 6 is known, and it is out of reach.
    EXPECT_NEAR(b->enemyDist, 6, 0.05f);
    EXPECT_LT(b->moveForce.z, 0) << "it walks at its opponent instead";
}

TEST_F(BotTest, TheWallSinksAndGoes) {
    struct Case {
        const char* what;
        float speed, height;
        float after;     // seconds after the wake
        float expected;  // wall height then (the wake moves it at once), or below 0 for gone
        int warnings;
    };
    // The wait of 0.5 s is 25 frames, one more follows, and the wake itself moves the wall once:
    // 27 moves of 0.02 s make 0.54 s. At speed 2 a wall at 1.3 sinks 1.08, to 0.22. At speed 4 a
    // wall at 1.0 would sink 2.16, so it has reached the ground and gone. A speed of 0 is replaced
    // by 1 with one warning.
    const Case cases[] = {
        {"at its speed", 2, 1.3f, 0.5f, 1.3f - 2 * 0.54f, 0},
        {"no speed: 1 used", 0, 1.3f, 0.5f, 1.3f - 0.54f, 1},
        {"a wall already down goes at once", 1, -0.1f, 0.0f, -1, 0},
        {"gone once at the ground", 4, 1.0f, 0.5f, -1, 0},
    };
    auto* dummy = Fighter<CharacterScript>("Dummy", {0, 0, 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        logs.Clear();
        BotScript* b = Bot("Bot_1", 6);
        GameObject* wall = GameObject::Create("Wall");
        wall->transform()->SetPosition({0, c.height, 5});
        b->botWall = wall->transform();
        b->wallDownSpeed = c.speed;
        Frames(1);
        Wake(b, dummy);
        // The Ref turns false once the wall is destroyed, so it can be tested after the wait where
        // a raw pointer could not.
        Ref<GameObject> w(wall);
        Seconds(c.after);
        Frames(1);
        if (c.expected < 0) {
            EXPECT_FALSE(w);
        } else {
            ASSERT_TRUE(w);
            EXPECT_NEAR(w->transform()->position().y, c.expected, 0.025f);
        }
        EXPECT_EQ(logs.CountLevel(log::Level::Warning), c.warnings);
        // The next case reuses the same names and place, so the bot and any wall left are
        // destroyed and one frame is run to finish their removal.
        Object::Destroy(b->gameObject());
        if (w)
            Object::Destroy(w.Get());
        Frames(1);
    }
}

TEST_F(BotTest, APlaceholderBecomesACopyWithItsTuningWallAndName) {
    Templates();
    auto* level = GameObject::Create("Level")->AddComponent<flow::GameScript>();
    // These values differ from the ones in Bot_Real, so each check below shows which side won:
    // attackDist goes from 9 to 1.7 and chanceToStop from 1 to 55, while colours, wall speed and
    // movement stay the template's.
    BotScript* place = Placeholder(R"(, "randBots": [0], "moneyReward": 150, "attackDist": 1.7,
        "maxLongDist": 5, "chanceToStop": 55, "chanceToChasing": 35, "chanceToFake": 10,
        "changeToJump": 10, "choiceTimeMin": 1, "choiceTimeMax": 2.2, "slowScale": 0.75,
        "randWeapons": [], "randColors": [6])");
    // Watches the placeholder through a Ref, because it is destroyed during the frame below.
    Ref<BotScript> gone(place);
    Ref<GameObject> placeWall(GameObject::Find("Bot_3Wall"));
    ASSERT_TRUE(placeWall);
    // The copy is already registered before a frame has run, and the placeholder is not in the
    // list beside it.
    ASSERT_EQ(BotScript::Instances.size(), 1u);
    BotScript* copy = BotScript::Instances[0].Get();
    // Both walls are looked up before the frame: the copy takes over the placeholder's wall, and
    // its own is then removed.
    Ref<GameObject> ownWall(GameObject::Find("Bot_RealWall"));
    Frames(1);
    EXPECT_FALSE(gone);
    EXPECT_FALSE(ownWall) << "the copy's own wall is gone at the frame's end";
    ASSERT_TRUE(BotScript::Instances[0]);
    EXPECT_EQ(copy->gameObject()->name, "Bot_3");
    EXPECT_EQ(copy->botWall.Get(), placeWall->transform());
    EXPECT_EQ(copy->moneyReward, 150);
    EXPECT_FLOAT_EQ(copy->attackDist, 1.7f);
    EXPECT_FLOAT_EQ(copy->maxLongDist, 5);
    EXPECT_EQ(copy->chanceToStop, 55);
    EXPECT_EQ(copy->chanceToChasing, 35);
    EXPECT_FLOAT_EQ(copy->choiceTimeMax, 2.2f);
    EXPECT_FLOAT_EQ(copy->slowScale, 0.75f);
    EXPECT_EQ(copy->randBots, std::vector<std::int32_t>{0});
    EXPECT_EQ(copy->randColors, std::vector<std::int32_t>{3}) << "its own colours";
    EXPECT_FLOAT_EQ(copy->wallDownSpeed, 7) << "its own wall speed";
    EXPECT_FLOAT_EQ(copy->moveSpeed, 4.5f) << "its own movement";
    // The swap must count as one bot in the level, not two.
    EXPECT_EQ(level->LevelBotsCount, 1);
    EXPECT_EQ(logs.CountLevel(log::Level::Error), 0);
}

TEST_F(BotTest, APlaceholderWithNoTemplateToBecomeDeactivatesUnregistered) {
    Templates();
    struct Case {
        const char* pick;
        const char* line;
    };
    // An empty list, an index past the end, a negative index and a template that is itself a
    // placeholder. The last would otherwise have to be replaced in its turn.
    const Case cases[] = {
        {"[]", "Bot placeholder Bot_3: no bot templates to pick from"},
        {"[7]", "Bot placeholder Bot_3: bot template 7 does not exist (2 templates)"},
        {"[-1]", "Bot placeholder Bot_3: bot template -1 does not exist (2 templates)"},
        {"[1]", "Bot placeholder Bot_3: bot template 1 is a placeholder itself"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pick);
        logs.Clear();
        BotScript* place = Placeholder(std::string(R"(, "randBots": )") + c.pick);
        ASSERT_TRUE(place);
        Frames(1);
        // The total is checked as well as the exact line, so a second, different error would also
        // fail.
        EXPECT_EQ(logs.CountLevel(log::Level::Error), 1);
        EXPECT_EQ(logs.Count(log::Level::Error, c.line), 1);
        EXPECT_FALSE(place->gameObject()->activeSelf());
        EXPECT_TRUE(BotScript::Instances.empty());
        EXPECT_TRUE(CharacterScript::AllInstances.empty()) << "no copy is left";
        // The placeholder is only deactivated, so it and its wall are removed by hand before the
        // next case makes objects with the same names.
        Object::Destroy(place->gameObject());
        if (GameObject* w = GameObject::Find("Bot_3Wall"))
            Object::Destroy(w);
        Frames(1);
    }
}

TEST_F(BotTest, ADeathPaysOnceWakesTheNextAndTheLastWins) {
    // The end screen, stage bar and level exist before the fighters, so the deaths below have
    // somewhere to report.
    auto* end = GameObject::Create("End")->AddComponent<RecordingEndScreen>();
    auto* bar = GameObject::Create("Bar")->AddComponent<CountingStageBar>();
    auto* level = GameObject::Create("Level")->AddComponent<flow::GameScript>();
    auto* player = Fighter<PlayerScript>("Player", {0, 0, 0});
    flow::PlayerHooks::Rebuild = nullptr;  // the fixture's player is the level's own
    BotScript* first = Bot("Bot_1", 4);
    BotScript* second = Bot("Bot_2", 8);
    first->moneyReward = 50;
    second->moneyReward = 75;
    // Gives the player time to pick a target: the nearer bot is awake, and the farther one stays
    // hidden until the first has died.
    Seconds(1.1f);
    ASSERT_EQ(player->CurrentEnemy.Get(), first);
    ASSERT_TRUE(first->gameObject()->activeSelf());
    ASSERT_FALSE(second->gameObject()->activeSelf());
    ASSERT_TRUE(camera->HasTarget(first->transform()));

    first->Die();
    EXPECT_TRUE(logs.Contains("Bot down: Bot_1 (+50), 1 left at t="));
    EXPECT_EQ(level->MoneyReward, 50);
    EXPECT_EQ(bar->stages, 1);
    EXPECT_FALSE(camera->HasTarget(first->transform()));
    EXPECT_EQ(player->CurrentEnemy.Get(), second) << "the next one comes";
    EXPECT_TRUE(second->gameObject()->activeSelf());
    EXPECT_EQ(end->shows, 0);

    first->Die();  // a body already down: nothing is paid or advanced again
    EXPECT_EQ(level->MoneyReward, 50);
    EXPECT_EQ(bar->stages, 1);
    EXPECT_EQ(player->CurrentEnemy.Get(), second);

    second->Die();
    // 50 from the first bot and 75 from the second; the repeated death in between added nothing.
    EXPECT_EQ(level->MoneyReward, 125);
    EXPECT_EQ(end->shows, 1);
    EXPECT_TRUE(end->lastWin);
    EXPECT_TRUE(BotScript::Instances.empty());

    player->Die();
    player->Die();
    // One show for the win and one for the loss: the player's second Die adds none.
    EXPECT_EQ(end->shows, 2) << "one loss shown for one death";
}

}  // namespace
}  // namespace sd::test
