// Activating and deactivating a subtree while its own callbacks reshape it: every object
// that was there when the walk began gets its moments exactly once.

#include <algorithm>

#include "CoreFixture.h"

namespace sd::test {
namespace {

enum class When { Awake, OnEnable, OnDisable };
enum class Act { ReparentSelf, DestroySibling, AddSibling, DeactivateParent };

struct WalkCase {
    When when;
    Act act;
};

std::string Name(const WalkCase& c) {
    const char* when[] = {"Awake", "OnEnable", "OnDisable"};
    const char* act[] = {"ReparentSelf", "DestroySibling", "AddSibling", "DeactivateParent"};
    return std::string(when[static_cast<int>(c.when)]) + "_" + act[static_cast<int>(c.act)];
}

/// Records like a Recorder and, the first time its chosen moment comes, does its action.
class Actor : public Recorder {
public:
    WalkCase what{};
    bool done = true;  // armed by the test once the tree is built
    GameObject* sibling = nullptr;

    void Awake() override {
        Recorder::Awake();
        Maybe(When::Awake);
    }
    void OnEnable() override {
        Recorder::OnEnable();
        Maybe(When::OnEnable);
    }
    void OnDisable() override {
        Recorder::OnDisable();
        Maybe(When::OnDisable);
    }

private:
    void Maybe(When now) {
        if (done || now != what.when)
            return;
        done = true;
        Transform* parent = transform()->parent();
        switch (what.act) {
            case Act::ReparentSelf:
                transform()->SetParent(nullptr);
                break;
            case Act::DestroySibling:
                Object::Destroy(sibling);
                break;
            case Act::AddSibling:
                GameObject::Create("D", parent)->AddComponent<Recorder>();
                break;
            case Act::DeactivateParent:
                parent->gameObject()->SetActive(false);
                break;
        }
    }
};

int Count(const std::string& call) {
    return static_cast<int>(std::count(Calls().begin(), Calls().end(), call));
}

class WalkTest : public CoreTest, public ::testing::WithParamInterface<WalkCase> {};

// G > P > {A (acts), B, C}; the walk starts at G.
TEST_P(WalkTest, EveryObjectPresentGetsItsMomentsOnce) {
    const WalkCase c = GetParam();
    const bool waking = c.when != When::OnDisable;
    GameObject* g = GameObject::Create("G");
    if (waking)
        g->SetActive(false);
    GameObject* p = GameObject::Create("P", g->transform());
    GameObject* a = GameObject::Create("A", p->transform());
    GameObject* b = GameObject::Create("B", p->transform());
    GameObject* cc = GameObject::Create("C", p->transform());
    auto* actor = a->AddComponent<Actor>();
    b->AddComponent<Recorder>();
    cc->AddComponent<Recorder>();
    Calls().clear();
    actor->what = c;
    actor->sibling = b;
    actor->done = false;

    g->SetActive(waking);
    if (waking && c.act == Act::DeactivateParent)
        p->SetActive(true);  // the siblings wake when the parent comes back
    world.Step();            // deferred destruction

    EXPECT_EQ(Count("A:" + std::string(waking ? "Awake" : "OnDisable")), 1);
    for (const char* name : {"B", "C"}) {
        SCOPED_TRACE(name);
        if (waking) {
            EXPECT_EQ(Count(std::string(name) + ":Awake"), 1);
            EXPECT_EQ(Count(std::string(name) + ":OnEnable"), 1);
        } else {
            EXPECT_EQ(Count(std::string(name) + ":OnDisable"), 1);
            EXPECT_EQ(Count(std::string(name) + ":OnEnable"), 0);
        }
    }
    if (c.act == Act::DestroySibling) {
        EXPECT_EQ(Count("B:OnDestroy"), 1);
    }
    if (c.act == Act::AddSibling) {
        // A new object follows its own rules: awake at once under an active parent, dormant
        // under an inactive one.
        EXPECT_EQ(Count("D:Awake"), waking ? 1 : 0);
        EXPECT_EQ(Count("D:OnEnable"), waking ? 1 : 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Callbacks, WalkTest,
    ::testing::Values(
        WalkCase{When::Awake, Act::ReparentSelf}, WalkCase{When::Awake, Act::DestroySibling},
        WalkCase{When::Awake, Act::AddSibling}, WalkCase{When::Awake, Act::DeactivateParent},
        WalkCase{When::OnEnable, Act::ReparentSelf}, WalkCase{When::OnEnable, Act::DestroySibling},
        WalkCase{When::OnEnable, Act::AddSibling}, WalkCase{When::OnEnable, Act::DeactivateParent},
        WalkCase{When::OnDisable, Act::ReparentSelf},
        WalkCase{When::OnDisable, Act::DestroySibling}, WalkCase{When::OnDisable, Act::AddSibling},
        WalkCase{When::OnDisable, Act::DeactivateParent}),
    [](const ::testing::TestParamInfo<WalkCase>& info) { return Name(info.param); });

}  // namespace
}  // namespace sd::test
