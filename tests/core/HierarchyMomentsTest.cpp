// The hierarchy moments: OnParentChanged on a moved subtree (its root's components first)
// and OnChildrenChanged up both parent chains, on new children and on end-of-frame removal,
// surviving callbacks that re-parent or destroy.

#include <gtest/gtest.h>

#include <functional>

#include "CoreFixture.h"
#include "platform/core/Transform.h"

namespace sd::test {
namespace {

// Logs both hierarchy moments and lets a test run code of its own in the middle of a move. The log
// entry is written before the hook runs, so entries caused by a nested move come after the one
// that triggered it.
class Watcher : public Behaviour {
public:
    std::function<void()> onParent;
    void OnParentChanged() override {
        Calls().push_back(gameObject()->name + ":Parent");
        // Calling an empty std::function throws, and most watchers have no hook set.
        if (onParent)
            onParent();
    }
    void OnChildrenChanged() override { Calls().push_back(gameObject()->name + ":Children"); }
};

using Moments = std::vector<std::string>;

class HierarchyMomentsTest : public CoreTest {
protected:
    GameObject* Watched(const std::string& name, Transform* parent = nullptr) {
        GameObject* go = GameObject::Create(name, parent);
        go->AddComponent<Watcher>();
        return go;
    }
};

TEST_F(HierarchyMomentsTest, AMoveTellsTheSubtreeThenBothParentChains) {
    GameObject* a = Watched("A");
    GameObject* b = Watched("B", a->transform());
    GameObject* c = Watched("C");
    GameObject* rig = Watched("Rig", b->transform());
    Watched("Cam", rig->transform());
    // Building the tree already logs entries, because attaching a child tells the parent's chain;
    // they are dropped here.
    Calls().clear();
    rig->transform()->SetParent(c->transform());
    // The moved subtree comes first, from the root down. Then the old chain reports from the
    // nearest parent up (B, A), and last the new one (C).
    EXPECT_EQ(Calls(),
              (Moments{"Rig:Parent", "Cam:Parent", "B:Children", "A:Children", "C:Children"}));

    Calls().clear();
    GameObject::Create("Part", c->transform());
    EXPECT_EQ(Calls(), (Moments{"C:Children"}));

    Calls().clear();
    Object::Destroy(rig);
    world.StepFrames(1);
    EXPECT_EQ(Calls(), (Moments{"C:Children"})) << "the removal, not the request, is the change";
}

TEST_F(HierarchyMomentsTest, ACallbackThatMovesOrDestroysDoesNotBreakTheWalk) {
    GameObject* a = Watched("A");
    GameObject* b = Watched("B");
    GameObject* rig = Watched("Rig", a->transform());
    GameObject* cam = Watched("Cam", rig->transform());
    GameObject* lens = Watched("Lens", cam->transform());
    // Rig is told first, so Lens is already marked for destruction when the walk reaches Cam, its
    // parent.
    rig->GetComponent<Watcher>()->onParent = [&] { Object::Destroy(lens); };
    cam->GetComponent<Watcher>()->onParent = [&, moved = false]() mutable {
        if (!moved) {
            // Set before SetParent, which enters this hook again for the nested move. The second
            // entry finds moved true and stops, which gives the two Cam:Parent entries counted
            // below.
            moved = true;
            cam->transform()->SetParent(a->transform());  // a nested move of its own
        }
    };
    Calls().clear();
    rig->transform()->SetParent(b->transform());
    world.StepFrames(1);
    EXPECT_EQ(cam->transform()->parent(), a->transform());
    EXPECT_EQ(std::count(Calls().begin(), Calls().end(), "Cam:Parent"), 2);
    // Only Rig stays under B, since Cam left for A during the walk.
    EXPECT_EQ(b->transform()->childCount(), 1);
}

}  // namespace
}  // namespace sd::test
