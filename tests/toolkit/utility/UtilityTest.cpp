// Object utilities on real objects: switching, spawning and destroying, colours on the
// renderer's own material, the texture strip's frames, motion fed to the animator, sound
// variants and the frame-rate cap.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/FrameRate.h"
#include "platform/core/Instantiate.h"
#include "platform/core/Template.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSystem.h"
#include "toolkit/state/StateFixture.h"
#include "toolkit/utility/ObjectUtilities.h"

namespace sd::test {
namespace {

using namespace sd::toolkit;

// Runs the toolkit's small utility components on real objects, in a world stepped frame by frame,
// and checks what they leave on renderers, animators, audio sources and the frame-rate cap.
// Components that read their settings on waking are set up on an inactive object, which is then
// activated, or have Awake called again by hand. The later tests start the built game as a
// separate process instead and search its printed text, so they need the program to be built
// first.
class UtilityTest : public StateTest {
protected:
    void SetUp() override {
        StateTest::SetUp();
        RegisterRenderTypes();
    }
};

// Counts real transitions, so a redundant SetActive that still toggled the object would show up
// here.
class Counter : public Behaviour {
public:
    int enables = 0, disables = 0;
    void OnEnable() override { ++enables; }
    void OnDisable() override { ++disables; }
};

TEST_F(UtilityTest, ActiveChangesOnlyWhenItDiffers) {
    GameObject* lamp = Make("Lamp");
    auto* counter = lamp->AddComponent<Counter>();
    auto* active = lamp->AddComponent<ObjectActiveController>();
    // The lamp is already active, and the single enable counted below comes from adding the
    // component.
    active->SetActive(true);
    EXPECT_EQ(counter->enables, 1);
    active->SetActive(false);
    active->SetActive(false);
    EXPECT_FALSE(active->Active());
    active->SetActive(true);
    EXPECT_EQ(counter->enables, 2);
    EXPECT_EQ(counter->disables, 1);
}

TEST_F(UtilityTest, SpawnBuildsChildrenAndDestroyChildrenTakesThemAll) {
    GameObject* dispenser = Make("Dispenser");
    auto* spawn = dispenser->AddComponent<ObjectSpawnController>();
    auto* destroy = dispenser->AddComponent<ObjectDestroyController>();
    Template ball;
    ball.data = Json::parse(R"({"objects": [{"name": "Ball", "components": []}]})");
    ASSERT_NE(spawn->Spawn(&ball), nullptr);
    ASSERT_NE(spawn->Spawn(&ball), nullptr);
    EXPECT_EQ(dispenser->transform()->childCount(), 2);
    EXPECT_EQ(dispenser->transform()->GetChild(0)->gameObject()->name, "Ball");

    log::Capture capture;
    EXPECT_EQ(spawn->Spawn(nullptr), nullptr);
    // An empty path ends in the same warning as the null template, which makes two.
    spawn->SpawnPath("");
    EXPECT_EQ(capture.Count(log::Level::Warning, "no template to spawn"), 2);

    destroy->DestroyChildren();
    EXPECT_EQ(dispenser->transform()->childCount(), 2);  // at the end of the frame
    Frames(1);
    EXPECT_EQ(dispenser->transform()->childCount(), 0);
    // Given a component, Destroy removes only that component; the dispenser itself lives on and is
    // queried below.
    destroy->Destroy(spawn);
    destroy->Destroy(nullptr);
    Frames(1);
    EXPECT_EQ(dispenser->GetComponent<ObjectSpawnController>(), nullptr);
}

TEST_F(UtilityTest, ColourGoesToTheRenderersOwnMaterialOnly) {
    auto shared = std::make_shared<Material>();
    shared->name = "Lamp";
    GameObject* a = Make("A");
    GameObject* b = Make("B");
    auto* ra = a->AddComponent<MeshRenderer>();
    auto* rb = b->AddComponent<MeshRenderer>();
    // The same material sits in both slots and on the other renderer, so a write to the shared one
    // would show in each of these places.
    ra->sharedMaterials = {shared, shared};
    rb->sharedMaterials = {shared};
    auto* visual = a->AddComponent<ObjectColorVisual>();
    visual->MaterialSlot = 1;
    visual->AlbedoColor = {1, 0, 0, 1};
    visual->EmissionColor = {0, 1, 0, 1};
    visual->EmissionPower = 4;
    Frames(1);
    EXPECT_EQ(ra->sharedMaterials[0], shared);
    ASSERT_NE(ra->sharedMaterials[1], shared);
    EXPECT_EQ(ra->sharedMaterials[1]->color, Vec4(1, 0, 0, 1));
    EXPECT_EQ(ra->sharedMaterials[1]->emissionColor, Vec4(0, 1, 0, 1));
    EXPECT_EQ(ra->sharedMaterials[1]->emissionPower, 4.0f);
    EXPECT_EQ(shared->color, Vec4(1.0f));
    EXPECT_EQ(shared->emissionPower, 1.0f);
    EXPECT_EQ(rb->sharedMaterials[0], shared);

    log::Capture capture;
    auto* outside = b->AddComponent<ObjectColorVisual>();
    outside->MaterialSlot = 3;
    outside->AlbedoColor = {0, 0, 1, 1};
    Frames(3);
    // The slot stays invalid for three frames but is reported once, and the renderer keeps its
    // shared material.
    EXPECT_EQ(capture.Count(log::Level::Warning, "MaterialSlot 3 is outside"), 1);
    EXPECT_EQ(rb->sharedMaterials[0], shared);
    EXPECT_EQ(shared->color, Vec4(1.0f));

    GameObject* beam = Make("Beam");
    auto* line = beam->AddComponent<LineRenderer>();
    // A line has no slot to colour here: the albedo goes to both of its end colours.
    beam->AddComponent<ObjectColorVisual>()->AlbedoColor = {0, 1, 1, 1};
    Frames(1);
    EXPECT_EQ(line->startColor, Vec4(0, 1, 1, 1));
    EXPECT_EQ(line->endColor, Vec4(0, 1, 1, 1));
}

TEST_F(UtilityTest, TextureStripStepsInRealTimeAndResumesWhereItStopped) {
    auto shared = std::make_shared<Material>();
    GameObject* sign = Make("Sign");
    // Inactive until the material is assigned, so the strip finds it when it wakes.
    sign->SetActive(false);
    sign->AddComponent<MeshRenderer>()->sharedMaterials = {shared};
    auto* strip = sign->AddComponent<MaterialOffsetAnimator>();
    sign->SetActive(true);
    Time::SetTimeScale(0.25f);  // real time: unaffected
    std::vector<float> seen;
    // Looks the material up afresh each time, because the strip swaps the shared one for the
    // renderer's own copy.
    auto own = [&] { return sign->GetComponent<MeshRenderer>()->sharedMaterials[0]; };
    for (int k = 0; k < 6; ++k) {
        seen.push_back(own()->mainTextureOffset.y);
        Frames(5);  // 0.1 s of real time at 0.02 s a frame
    }
    // Samples are taken before each 0.1 s wait, so the first is the starting offset. One step is a
    // fifth of the texture, and the sixth sample has wrapped to 0. At the time scale of 0.25 a
    // step would take 20 frames instead of 5.
    const std::vector<float> expected = {0.0f, 0.2f, 0.4f, 0.6f, 0.8f, 0.0f};
    for (std::size_t k = 0; k < expected.size(); ++k) EXPECT_NEAR(seen[k], expected[k], 1e-6f) << k;
    EXPECT_EQ(own()->mainTextureOffset.x, 0.0f);
    EXPECT_EQ(shared->mainTextureOffset, Vec2(0.0f));

    strip->SetEnabled(false);
    const int stopped = strip->currentFrame;
    // This is 0.4 s, time for four steps if the disabled strip still ran.
    Frames(20);
    EXPECT_EQ(strip->currentFrame, stopped);
    strip->SetEnabled(true);
    EXPECT_NEAR(own()->mainTextureOffset.y, stopped / 5.0f, 1e-6f);
}

TEST_F(UtilityTest, NoFramesCountsAsOneAndAZeroFramerateStepsOnceAFrame) {
    log::Capture capture;
    GameObject* sign = Make("Sign");
    sign->SetActive(false);
    sign->AddComponent<MeshRenderer>()->sharedMaterials = {std::make_shared<Material>()};
    auto* strip = sign->AddComponent<MaterialOffsetAnimator>();
    strip->Frames = 0;
    strip->Framerate = 0;
    sign->SetActive(true);
    Frames(4);
    EXPECT_EQ(strip->currentFrame, 0);
    EXPECT_EQ(capture.Count(log::Level::Error, "Frames below 1"), 1);

    // Framerate is still 0, so each frame now makes one step, modulo the new count: from 0 the
    // strip goes to 1 and then 2.
    strip->Frames = 3;
    const int before = strip->currentFrame;
    Frames(1);
    EXPECT_EQ(strip->currentFrame, (before + 1) % 3);
    Frames(1);
    EXPECT_EQ(strip->currentFrame, (before + 2) % 3);
}

TEST_F(UtilityTest, MotionWithTheParentIsNoMotion) {
    GameObject* cart = Make("Cart");
    GameObject* body = Make("Body", cart->transform());
    auto* anim = AnimatorOn(body);
    (void)anim;
    auto* move = body->AddComponent<ObjectMovementAnimator>();
    move->RootTransform = body->transform();
    Frames(1);
    for (int k = 0; k < 10; ++k) {
        // Moving the cart changes the body's world position but not its position under the parent,
        // and only the latter counts as velocity.
        cart->transform()->Translate({0.1f, 0, 0});  // 5 m/s with the parent
        Frames(1);
    }
    EXPECT_NEAR(glm::length(move->velocity), 0.0f, 1e-4f);
    for (int k = 0; k < 10; ++k) {
        body->transform()->Translate({0, 0, 0.04f});  // 2 m/s on its own
        Frames(1);
    }
    EXPECT_NEAR(move->velocity.z, 2.0f, 1e-3f);
    EXPECT_NEAR(move->velocity.x, 0.0f, 1e-3f);
}

TEST_F(UtilityTest, SoundsPlayAtTheTimeScaleAndMissingVariantsWarnOncePerIndex) {
    log::Capture capture;
    GameObject* go = Make("Speaker");
    // Inactive so that PlayOnAwake and the variants are in place before the component wakes;
    // activation then plays variant 0 and gives the first warning.
    go->SetActive(false);
    auto* source = go->AddComponent<AudioSource>();
    auto* audio = go->AddComponent<ObjectOverallAudio>();
    audio->PlayOnAwake = true;
    audio->SoundVariants.resize(2);  // variant 0 has no clips
    auto clip = std::make_shared<AudioClip>();
    clip->length = 0.5f;
    // With the same clip twice, it does not matter which one is picked.
    audio->SoundVariants[1].clips = {clip, clip};
    go->SetActive(true);
    EXPECT_EQ(capture.Count(log::Level::Warning, "no sound variant 0"), 1);
    audio->PlaySound(0);
    audio->PlaySound(5);
    audio->PlaySound(5);
    audio->PlaySound(-1);
    // The count is still one after the second request: warnings are remembered per index, so 5 and
    // -1 each get their own.
    EXPECT_EQ(capture.Count(log::Level::Warning, "no sound variant 0"), 1);
    EXPECT_EQ(capture.Count(log::Level::Warning, "no sound variant 5"), 1);
    EXPECT_EQ(capture.Count(log::Level::Warning, "no sound variant -1"), 1);

    Time::SetTimeScale(0.5f);
    audio->PlaySound(1);
    EXPECT_EQ(source->pitch, 0.5f);
    // A stopped clock must give a pitch of exactly 0, with no lower limit applied.
    Time::SetTimeScale(0.0f);
    audio->PlaySound(1);
    EXPECT_EQ(source->pitch, 0.0f);
}

TEST_F(UtilityTest, FramerateControllerSetsTheCap) {
    auto* c = Make("Rate")->AddComponent<ApplicationFramerateController>();
    EXPECT_EQ(TargetFrameRate(), 30);
    c->MaxFPS = -5;
    // MaxFPS is read in Awake, so the new value needs this second call. A negative limit becomes
    // 0.
    c->Awake();
    EXPECT_EQ(TargetFrameRate(), 0);
}

}  // namespace
}  // namespace sd::test

namespace sd::test {
namespace {

// Runs the built game through the shell and returns all it prints, with the error stream merged in
// so that log lines can be searched too. The arguments are pasted in as they are and must be ready
// for the shell. If the pipe cannot be opened, status keeps the caller's value, which is why
// callers start it at -1.
std::string RunGame(const std::string& args, int& status) {
    const std::string command = std::string(SD_BINARY_DIR) + "/src/app/saberduel " + args + " 2>&1";
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return out;
    char buf[512];
    while (std::fgets(buf, sizeof buf, pipe)) out += buf;
    // Waits for the game to end. The result is a wait status, not the bare exit code: 0 means a
    // normal exit with code 0. The output has been read to its end by then, so the game cannot be
    // stuck on a full pipe.
    status = ::pclose(pipe);
    return out;
}

TEST(Describe, ListsFieldsInOrderWithTypesDefaultsAndMarks) {
    int status = -1;
    const std::string out = RunGame("--describe ObjectColorVisual", status);
    EXPECT_EQ(status, 0);
    // Compares the whole text, so a new, renamed or reordered field, or a changed default, has to
    // be updated here as well.
    EXPECT_EQ(out,
              "ObjectColorVisual : Behaviour\n"
              "  MaterialSlot: whole = 0\n"
              "  AlbedoColor: colour = [1, 1, 1, 1]\n"
              "  EmissionColor: colour = [1, 1, 1, 1]\n"
              "  EmissionPower: real = 0\n");
    const std::string timer = RunGame("--describe ObjectTimerController", status);
    EXPECT_NE(timer.find("  Timer: real = 0 [ReadOnlyField(RuntimeReadOnly)]\n"),
              std::string::npos);
    const std::string all = RunGame("--describe all", status);
    EXPECT_EQ(status, 0);
    // The leading line break ties each name to the start of a line, so a mention inside another
    // type's entry does not count.
    EXPECT_LT(all.find("\nMaterialOffsetAnimator : Behaviour\n"), all.find("\nObjectColorVisual"));
    RunGame("--describe NoSuchType", status);
    EXPECT_NE(status, 0);
}

}  // namespace
}  // namespace sd::test

namespace sd::test {
namespace {

// The playground's demo script, headless and stepped: the door opens, the gate's sign counts
// down from 5.00 to 0.00, the walker rides the cart and gets off, and nothing warns.
TEST(Playground, TheDemoScriptRunsCleanThroughEveryGadget) {
    const std::string data = ::testing::TempDir() + "playground-data";
    int status = -1;
    // 2500 frames at 0.02 s simulate 50 s of play. Each watch names an object path, a component
    // and a member, and the searches below rely on that same spelling in the output.
    const std::string out = RunGame(
        "--headless --scene ToolkitPlayground --input-script " + std::string(SD_SOURCE_DIR) +
            "/content/demos/ToolkitPlayground.jsonl --fixed-dt 0.02 --frames 2500 --data-dir " +
            data + " --watch Door:ObjectStateAnimator.ActiveState" +
            " --watch Gate/Sign/Label:Text.text" +
            " --watch Cart/Seat/Walker:CharacterBasicController.MoveSpeed" +
            " --watch Cart:AvatarOverallInput.hasPlayer",
        status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("Door:ObjectStateAnimator.ActiveState = \"Open\""), std::string::npos);
    EXPECT_NE(out.find("Gate/Sign/Label:Text.text = \"5.00\""), std::string::npos);
    // 0.02 is the last step before zero. Searching on from there makes sure that the 0.00 found
    // belongs to the end of the countdown and not to a sign at rest before it.
    const auto last = out.find("Gate/Sign/Label:Text.text = \"0.02\"");
    ASSERT_NE(last, std::string::npos);
    EXPECT_NE(out.find("Gate/Sign/Label:Text.text = \"0.00\"", last), std::string::npos);
    EXPECT_NE(out.find("Cart/Seat/Walker:CharacterBasicController.MoveSpeed = 3.000"),
              std::string::npos);
    // Likewise the false is searched for only after the first true, so it proves that the walker
    // got off, not that the cart began empty.
    const auto seated = out.find("Cart:AvatarOverallInput.hasPlayer = true");
    ASSERT_NE(seated, std::string::npos);
    EXPECT_NE(out.find("Cart:AvatarOverallInput.hasPlayer = false", seated), std::string::npos);
    EXPECT_EQ(out.find("[warning]"), std::string::npos) << out;
    EXPECT_EQ(out.find("[error]"), std::string::npos) << out;
}

}  // namespace
}  // namespace sd::test
