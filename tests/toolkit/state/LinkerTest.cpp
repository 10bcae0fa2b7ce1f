// Live links: ends found by path, type and member path (fields, properties, records, animator
// parameters), copied every frame with the link conversions, found again after re-parenting.

#include <gtest/gtest.h>

#include "platform/ui/Image.h"
#include "platform/ui/UiTypes.h"
#include "toolkit/physics/ObjectHealthController.h"
#include "toolkit/state/InteractionReceiverController.h"
#include "toolkit/state/ObjectStateController.h"
#include "toolkit/state/ParameterLinkerController.h"
#include "toolkit/state/StateFixture.h"

namespace sd::test {
namespace {

using toolkit::EntryPointMode;
using toolkit::ParameterLink;
using toolkit::ParameterLinkerController;

// Checks that a ParameterLinkerController copies values between component members named by
// strings. Each linker test pushes ParameterLink records built here, source triple first and
// target triple second, steps frames and reads the targets back. Paths start at the linker's own
// object unless a link picks another entry point or the path begins with a slash. The links must
// be pushed before the frame that is to copy them. The last test calls the path search directly,
// without a linker.
ParameterLink Link(std::string name, std::string srcPath, std::string srcType,
                   std::string srcMember, std::string dstPath, std::string dstType,
                   std::string dstMember) {
    ParameterLink l;
    l.name = std::move(name);
    l.SourceObjectPath = std::move(srcPath);
    l.SourceComponentType = std::move(srcType);
    l.SourceParameterName = std::move(srcMember);
    l.TargetObjectPath = std::move(dstPath);
    l.TargetComponentType = std::move(dstType);
    l.TargetParameterName = std::move(dstMember);
    return l;
}

// Links resolve from Hud, so the path "A" means Hud's child of that name. The pointers are
// borrowed: the world owns the objects, and the base TearDown ends them with it.
class LinkerTest : public StateTest {
protected:
    // Hud (linker) with children A and B, each a Gauge.
    void SetUp() override {
        StateTest::SetUp();
        hud = Make("Hud");
        a = Make("A", hud->transform())->AddComponent<Gauge>();
        b = Make("B", hud->transform())->AddComponent<Gauge>();
        linker = hud->AddComponent<ParameterLinkerController>();
    }
    GameObject* hud = nullptr;
    Gauge* a = nullptr;
    Gauge* b = nullptr;
    ParameterLinkerController* linker = nullptr;
};

TEST_F(LinkerTest, RealsReachTextWithTwoDecimalsAndWholesReachTruth) {
    linker->Links.push_back(Link("seconds", "A", "Gauge", "real", "B", "Gauge", "label"));
    linker->Links.push_back(Link("power", "A", "Gauge", "whole", "B", "Gauge", "flag"));
    linker->Links.push_back(Link("mood", "A", "Gauge", "label", "B", "Gauge", "mood"));
    a->real = 3.14159f;
    a->whole = 2;
    a->label = "Angry";
    Frames(1);
    EXPECT_EQ(linker->ReadyLinks(), 3);
    EXPECT_EQ(b->label, "3.14");
    EXPECT_TRUE(b->flag);
    EXPECT_EQ(b->mood, Mood::Angry);
    // This rounds to zero at two decimals, and the text must lose the sign too: printf-style
    // formatting would leave "-0.00".
    a->real = -0.004f;
    a->whole = 0;
    Frames(1);
    EXPECT_EQ(b->label, "0.00");
    EXPECT_FALSE(b->flag);
}

TEST_F(LinkerTest, PropertiesRecordsAndTheReceiversLockAreEnds) {
    GameObject* lever = Make("Lever", hud->transform());
    auto* state = lever->AddComponent<toolkit::ObjectStateController>();
    state->States = {{"Off", {}}, {"On", {}}};
    auto* receiver =
        Make("Button", hud->transform())->AddComponent<toolkit::InteractionReceiverController>();
    // The dotted name steps through a record into one of its fields. The source here is the plain
    // field stateIndex, while the pick link below writes through the property StateIndex.
    linker->Links.push_back(Link("lock", "Lever", "ObjectStateController", "stateIndex", "Button",
                                 "InteractionReceiverController", "OnSenderFocused.Locked"));
    linker->Links.push_back(
        Link("name", "Lever", "ObjectStateController", "StateName", "A", "Gauge", "label"));
    linker->Links.push_back(
        Link("pick", "B", "Gauge", "whole", "Lever", "ObjectStateController", "StateIndex"));
    Frames(1);
    EXPECT_EQ(linker->ReadyLinks(), 3);
    EXPECT_FALSE(receiver->OnSenderFocused.Locked);
    EXPECT_EQ(a->label, "Off");
    b->whole = 1;  // through the property's setter: the state changes
    // One frame may bring the 1 into the state after the other two links have already read it, so
    // a second frame lets the lock and the name follow.
    Frames(2);
    EXPECT_EQ(state->stateIndex, 1);
    EXPECT_TRUE(receiver->OnSenderFocused.Locked);
    EXPECT_FALSE(receiver->OnInteractionPerform.Locked);
    EXPECT_EQ(a->label, "On");
}

TEST_F(LinkerTest, AnimatorParametersAreEndsOfTheirOwnKind) {
    Animator* anim = AnimatorOn(Make("Door", hud->transform()));
    linker->Links.push_back(Link("open", "Door", "Animator", "Openness", "A", "Gauge", "label"));
    linker->Links.push_back(Link("step", "B", "Gauge", "real", "Door", "Animator", "Step"));
    linker->Links.push_back(Link("lit", "B", "Gauge", "whole", "Door", "Animator", "Lit"));
    // 0.125 is exact in binary and lies halfway between 0.12 and 0.13, so the expected "0.13" pins
    // down that this tie rounds up, not to the even digit.
    anim->SetFloat("Openness", 0.125f);
    b->real = 2.5f;
    b->whole = 5;
    Frames(1);
    EXPECT_EQ(linker->ReadyLinks(), 3);
    EXPECT_EQ(a->label, "0.13");
    EXPECT_EQ(anim->GetInteger("Step"), 2);
    EXPECT_TRUE(anim->GetBool("Lit"));
}

TEST_F(LinkerTest, PartsOfPlainValuesAndUnconvertibleValuesIdleWithOneLine) {
    log::Capture capture;
    linker->Links.push_back(Link("nudge", "A", "Gauge", "real", "B", "Gauge", "offset.x"));
    linker->Links.push_back(Link("count", "A", "Gauge", "label", "B", "Gauge", "whole"));
    linker->Links.push_back(Link("colour", "A", "Gauge", "tint", "B", "Gauge", "label"));
    linker->Links.push_back(Link("lost", "Nowhere", "Gauge", "real", "B", "Gauge", "real"));
    a->label = "many";
    b->whole = 9;
    // Three frames against counts of one show that an idle link reports once, not on every frame.
    Frames(3);
    EXPECT_EQ(linker->ReadyLinks(), 0);
    EXPECT_EQ(capture.Count(log::Level::Error, "link 'nudge': 'offset' is a plain value"), 1);
    EXPECT_EQ(capture.Count(log::Level::Error, "link 'count': cannot turn text into whole"), 1);
    EXPECT_EQ(capture.Count(log::Level::Error, "link 'colour': cannot turn colour into text"), 1);
    // Equal counts mean that whatever is logged about a missing object stays at debug level; the
    // check also holds when nothing is logged.
    EXPECT_EQ(capture.Count("link 'lost'"), capture.Count(log::Level::Debug, "link 'lost'"));
    EXPECT_EQ(b->whole, 9);
    EXPECT_EQ(b->offset, Vec3(0.0f));

    // Initialised again (a re-parenting), the convertible link copies.
    a->label = "12";
    // Gives the idle links a fresh try now that the label reads as a number. The 12 must arrive
    // whole although the field is registered with the range 0 to 10: a copy is not clamped to it.
    linker->InitializeLinks();
    Frames(1);
    EXPECT_EQ(b->whole, 12);
}

TEST_F(LinkerTest, ReparentingFindsTheNewNeighbours) {
    GameObject* other = Make("Other");
    Gauge* otherA = Make("A", other->transform())->AddComponent<Gauge>();
    GameObject* reader = Make("Reader", hud->transform());
    auto* l = reader->AddComponent<ParameterLinkerController>();
    // From Reader, ".." leads to its parent and "A" to that parent's child, while the empty target
    // path is Reader itself. The Gauge it needs is added only afterwards, before the first frame.
    l->Links.push_back(Link("up", "../A", "Gauge", "whole", "", "Gauge", "real"));
    reader->AddComponent<Gauge>();
    a->whole = 1;
    otherA->whole = 7;
    Frames(1);
    EXPECT_EQ(reader->GetComponent<Gauge>()->real, 1.0f);
    // No InitializeLinks call follows: the new parent alone must make "../A" mean Other's A with 7
    // instead of Hud's with 1.
    reader->transform()->SetParent(other->transform());
    Frames(1);
    EXPECT_EQ(reader->GetComponent<Gauge>()->real, 7.0f);
}

TEST_F(LinkerTest, CustomEntryPointIsTheObjectTheEntryMemberHolds) {
    GameObject* far = Make("Far");
    Gauge* farGauge = far->AddComponent<Gauge>();
    a->next = farGauge;
    // Component and member name together give the entry: next on A holds Far's Gauge, and the
    // transform of that gauge's object becomes the starting point.
    linker->CustomEntryComponent = a;
    linker->CustomEntryParameter = "next";
    ParameterLink l = Link("far", "", "Gauge", "real", "B", "Gauge", "real");
    // The empty source path now means Far, not Hud. Only the source end is switched, so "B" is
    // still searched from Hud.
    l.SourceEntryPoint = EntryPointMode::CustomEntryPoint;
    linker->Links.push_back(l);
    linker->Links.push_back(Link("global", "/Far", "Gauge", "whole", "B", "Gauge", "whole"));
    farGauge->real = 4.5f;
    farGauge->whole = 3;
    Frames(1);
    EXPECT_EQ(linker->customEntryPoint.Get(), far->transform());
    EXPECT_EQ(b->real, 4.5f);
    EXPECT_EQ(b->whole, 3);
}

TEST_F(LinkerTest, AHealthBarFillsFromTheHealthModel) {
    // The base fixture leaves the UI types out, and the link has to find Image by its type name.
    RegisterUiTypes();
    GameObject* crate = Make("Crate", hud->transform());
    auto* health = crate->AddComponent<toolkit::ObjectHealthController>();
    auto* fill = Make("Fill", crate->transform())->AddComponent<Image>();
    fill->type = ImageType::Filled;
    fill->fillMethod = FillMethod::Horizontal;
    ParameterLink l = Link("bar", "Crate", "ObjectHealthController", "NormalizedHealth",
                           "Crate/Fill", "Image", "fillAmount");
    linker->Links.push_back(l);
    Frames(1);
    EXPECT_EQ(fill->fillAmount, 1.0f);
    // 25 out of a full 100 gives a normalized health of 0.25.
    health->SetHealth(25.0f);
    Frames(1);
    EXPECT_FLOAT_EQ(fill->fillAmount, 0.25f);
}

TEST(LinkPath, StepsThroughParentsChildrenAndTheEmptyPath) {
    World world(WorldSettings{.fixedFrameTime = 0.02f});
    world.Scenes().CreateScene("P");
    GameObject* root = GameObject::Create("Root");
    GameObject* arm = GameObject::Create("Arm", root->transform());
    GameObject* hand = GameObject::Create("Hand", arm->transform());
    EXPECT_EQ(toolkit::FindByLinkPath(arm->transform(), ""), arm->transform());
    EXPECT_EQ(toolkit::FindByLinkPath(arm->transform(), "Hand"), hand->transform());
    EXPECT_EQ(toolkit::FindByLinkPath(hand->transform(), "../.."), root->transform());
    EXPECT_EQ(toolkit::FindByLinkPath(hand->transform(), "/Root/Arm"), arm->transform());
    EXPECT_EQ(toolkit::FindByLinkPath(hand->transform(), "Finger"), nullptr);
    // Root has no parent to step to, so the result is null, as for the unknown child name above.
    EXPECT_EQ(toolkit::FindByLinkPath(root->transform(), ".."), nullptr);
}

}  // namespace
}  // namespace sd::test
