/*
 * Checks event calls that scene text binds to a type name instead of to an object. LoadPanel turns
 * the binding text into calls on Panel::onChange, and a new Boss stores itself in Boss::Instance.
 * Invoke then looks up the current instance, and the Boss records the value it received in flags
 * or counts. Instance is static and outlives a single test, so a test that needs it empty has to
 * reset it first.
 */
#include "CoreFixture.h"
#include "platform/core/Log.h"

namespace sd::test {
namespace {

// A single-instance component that publishes itself, as the game's bootstrap does.
class Boss : public Behaviour {
public:
    // The newest Boss takes over the slot from any earlier one, which is what lets a test switch
    // receivers without loading the panel again.
    Boss() { Instance = Ref<Boss>(this); }
    static inline Ref<Boss> Instance;
    void SetFlag(bool on) { flags.push_back(on); }
    void SetCount(int n) { counts.push_back(n); }
    std::vector<bool> flags;
    std::vector<int> counts;
};

class Panel : public Behaviour {
public:
    Event<bool> onChange;
};

class InstanceCallTest : public CoreTest {
protected:
    // The CoreTest constructor has already run here, so Behaviour is registered before the types
    // derived from it. LiveInstance gets the address of the static Ref, not its present value, so
    // later changes to Instance are seen.
    InstanceCallTest() {
        auto& r = TypeRegistry::Get();
        r.Add<Boss, Behaviour>("Boss")
            .LiveInstance(&Boss::Instance)
            .Method("SetFlag", &Boss::SetFlag)
            .Method("SetCount", &Boss::SetCount);
        r.Add<Panel, Behaviour>("Panel").Field("onChange", &Panel::onChange);
    }
    // Pastes calls into the scene text as the value of onChange, so it must be a complete JSON
    // array. The scene name "Hub" is what the expected warning starts with. Returns null if the
    // scene does not load.
    Panel* LoadPanel(const std::string& calls) {
        Scene* s = world.Scenes().LoadSceneFromText(
            R"({"objects": [{"name": "Panel", "components": [{"type": "Panel", "fields": {"onChange": )" +
                calls + "}}]}]}",
            "Hub");
        return s ? s->GetRootGameObjects().at(0)->GetComponent<Panel>() : nullptr;
    }
    Boss* MakeBoss() { return GameObject::Create("Boss")->AddComponent<Boss>(); }
};

TEST_F(InstanceCallTest, TheCallReachesWhicheverInstanceIsLiveWithTheEventsValue) {
    Panel* panel = LoadPanel(R"([{"instanceOf": "Boss", "method": "SetFlag"},
                                 {"instanceOf": "Boss", "method": "SetCount", "arg": 7}])");
    ASSERT_NE(panel, nullptr);
    Boss* first = MakeBoss();
    panel->onChange.Invoke(false);
    // The first binding has no "arg", so SetFlag receives the value given to Invoke.
    EXPECT_EQ(first->flags, (std::vector<bool>{false}));
    EXPECT_EQ(first->counts, (std::vector<int>{7}));  // a constant argument wins

    // The bindings stay as they were loaded; only Instance changes, and the next Invoke reaches
    // the second Boss.
    Boss* second = MakeBoss();
    panel->onChange.Invoke(true);
    EXPECT_EQ(first->flags.size(), 1u);
    EXPECT_EQ(second->flags, (std::vector<bool>{true}));
}

TEST_F(InstanceCallTest, WithNoLiveInstanceTheCallIsSkippedWithOneWarningPerBinding) {
    // An earlier test in the same process may have left its Boss in the static slot.
    Boss::Instance.Reset();
    Panel* panel = LoadPanel(R"([{"instanceOf": "Boss", "method": "SetFlag"},
                                 {"instanceOf": "Boss", "method": "SetCount", "arg": 1}])");
    ASSERT_NE(panel, nullptr);
    log::Capture cap;
    panel->onChange.Invoke(true);
    panel->onChange.Invoke(false);
    // Two invokes of two bindings skip four calls, yet each binding warns just once, giving 2.
    EXPECT_EQ(cap.CountLevel(log::Level::Warning), 2);
    EXPECT_EQ(cap.Count("Hub: object 'Panel', component 'Panel', field 'onChange': no live Boss "
                        "for the call SetFlag; "
                        "skipped"),
              1);
    // A binding that has warned is not switched off: it works as soon as an instance exists.
    Boss* boss = MakeBoss();
    panel->onChange.Invoke(true);
    EXPECT_EQ(boss->flags, (std::vector<bool>{true}));
}

TEST_F(InstanceCallTest, BadBindingsAreOneErrorLineEach) {
    const std::pair<const char*, const char*> cases[] = {
        {R"([{"instanceOf": "Nobody", "method": "SetFlag"}])", "no registered type 'Nobody'"},
        {R"([{"instanceOf": "Panel", "method": "SetFlag"}])", "'Panel' publishes no live instance"},
        {R"([{"instanceOf": "Boss", "method": "Fly"}])", "no bindable method 'Fly' on Boss"},
        {R"([{"instanceOf": "Boss"}])",
         "a call needs \"target\" (or \"instanceOf\") and \"method\""},
    };
    for (const auto& [calls, line] : cases) {
        // A new capture for each case starts the counts at zero, and it must exist before
        // LoadPanel because the errors are logged during loading.
        log::Capture cap;
        Panel* panel = LoadPanel(calls);
        ASSERT_NE(panel, nullptr) << calls;
        EXPECT_EQ(cap.CountLevel(log::Level::Error), 1) << calls;
        EXPECT_EQ(cap.Count(line), 1) << calls;
        // The faulty call is dropped, while the panel and its event still load.
        EXPECT_TRUE(panel->onChange.BoundCalls().empty());
    }
}

TEST_F(InstanceCallTest, ATargetCallWithoutAConstantTakesTheEventsValue) {
    Scene* s = world.Scenes().LoadSceneFromText(R"({"objects": [
        {"id": "b", "name": "Boss", "components": [{"type": "Boss"}]},
        {"name": "Panel", "components": [{"type": "Panel", "fields": {"onChange": [
            {"target": {"ref": "b"}, "method": "SetFlag"}]}}]}]})");
    ASSERT_NE(s, nullptr);
    auto roots = s->GetRootGameObjects();
    // Roots come in the order of the text: Boss is 0 and Panel is 1.
    roots.at(1)->GetComponent<Panel>()->onChange.Invoke(true);
    EXPECT_EQ(roots.at(0)->GetComponent<Boss>()->flags, (std::vector<bool>{true}));
}

}  // namespace
}  // namespace sd::test
