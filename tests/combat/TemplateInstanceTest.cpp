// Scene objects that are instances of templates: built as if written out, the template's own
// references kept inside each copy, the file's references and overrides applied on top, and
// the bad cases refused with one line.
#include "CombatFixture.h"
#include "platform/core/ContentLoader.h"

namespace sd::test {
namespace {

using combat::CharacterScript;

// Loads scene text that names template files and checks the objects that come out. The fixture
// first writes its templates to disk under dir; each test then passes scene text to Load and looks
// at the roots, their components and the log. The cases are a good scene, bad instances that must
// not spoil their neighbours, and templates that multiply past the instance limit.
class TemplateInstanceTest : public CombatTest {
protected:
    // The stream is a temporary, so the file is flushed and closed by the end of the statement and
    // can be read as soon as this returns.
    void Write(const std::string& rel, const std::string& text) {
        std::filesystem::create_directories((dir / rel).parent_path());
        std::ofstream(dir / rel) << text;
    }
    void SetUp() override {
        CombatTest::SetUp();
        // A rig, and a fighter holding the rig as an instance of its own.
        Write("templates/Rig.json", R"({"objects": [{"id": 1, "name": "Model",
            "components": [{"type": "Animator"}],
            "children": [{"id": 2, "name": "HandSlot_R"}, {"id": 3, "name": "HandSlot_L"}]}]})");
        Write("templates/Fighter.json", R"({"objects": [{"id": 1, "name": "Fighter",
            "layer": "Character", "components": [{"type": "Rigidbody", "fields": {"mass": 70}},
              {"type": "CharacterScript", "fields": {"moveSpeed": 4, "anim": {"ref": 5},
                "handSlot": {"ref": 6}}}],
            "children": [{"id": 5, "template": "templates/Rig.json", "children": [
              {"id": 6, "name": "Grip"}]}]}]})");
        // The child spells the same file with an extra ./, so comparing the raw path text would
        // not find the loop.
        Write("templates/Loop.json", R"({"objects": [{"name": "Loop", "children": [
            {"template": "templates/./Loop.json"}]}]})");
        // Ten of the next, eight deep: a hundred million objects if nothing stopped it.
        for (int i = 0; i < 8; ++i) {
            std::string children;
            // For i = 7 the condition fails at once, so Many7 has no children. The chain ends
            // without a loop, which leaves only the instance limit to stop it.
            for (int k = 0; i < 7 && k < 10; ++k)
                children += std::string(k ? ", " : "") + R"({"template": "templates/Many)" +
                            std::to_string(i + 1) + R"(.json"})";
            Write("templates/Many" + std::to_string(i) + ".json",
                  R"({"objects": [{"name": "Many", "children": [)" + children + "]}]}");
        }
    }
    std::vector<std::unique_ptr<GameObject>> Load(const std::string& text) {
        auto r = ContentLoader::BuildFromText(text, "scenes/Test.json");
        return std::move(r.roots);
    }
};

// The ids of the scene and of the templates overlap: 1 is Player here, but Fighter and Model in
// their own files. Each reference must be looked up among the ids of the file it is written in.
TEST_F(TemplateInstanceTest, AnInstanceIsBuiltAsIfWrittenOutWithItsOverrides) {
    auto roots = Load(R"({"objects": [
      {"id": 1, "name": "Player", "template": "templates/Fighter.json",
       "transform": {"position": [0, 0, 4], "rotation": [0, 180, 0]},
       "overrides": [{"type": "CharacterScript", "fields": {"rotSpeed": 20,
                                                              "CurrentEnemy": {"ref": 2}}},
                     {"path": "Model", "type": "Animator", "fields": {"speed": 0.5}}]},
      {"id": 2, "name": "Other", "template": "templates/Fighter.json"},
      {"name": "Watcher", "components": [{"type": "CharacterScript",
         "fields": {"CurrentEnemy": {"ref": 1}, "anim": {"ref": "2/Model"},
                    "handSlot": {"ref": "2/HandSlot_L"}, "leftHandSlot": {"ref": "1/Model/Grip"}}}]}]})");
    ASSERT_EQ(roots.size(), 3u);
    EXPECT_EQ(logs.CountLevel(log::Level::Error), 0);
    GameObject& player = *roots[0];
    EXPECT_EQ(player.name, "Player");
    EXPECT_EQ(player.layer, LayerMask::NameToLayer("Character"));
    EXPECT_NEAR(player.transform()->localPosition().z, 4, 1e-6f);
    auto* c = player.GetComponent<CharacterScript>();
    ASSERT_TRUE(c);
    EXPECT_EQ(c->moveSpeed, 4) << "the template's own value";
    EXPECT_EQ(c->rotSpeed, 20) << "overridden";
    // The template's references point into this copy, through the nested rig.
    Transform* model = player.transform()->Find("Model");
    ASSERT_TRUE(model);
    // The template refers to object 5 but the field holds an Animator, so the reference has to end
    // at that object's component.
    EXPECT_EQ(c->anim.Get(), model->gameObject()->GetComponent<Animator>());
    EXPECT_EQ(c->anim->speed, 0.5f);
    EXPECT_EQ(c->handSlot.Get(), player.transform()->Find("Model/Grip"));
    EXPECT_TRUE(player.transform()->Find("Model/HandSlot_R"));
    // The file's ids name the instances' roots.
    auto* other = roots[1]->GetComponent<CharacterScript>();
    // Player names id 2, which stands later in the file, so the reference can only be settled once
    // both objects exist.
    EXPECT_EQ(c->CurrentEnemy.Get(), other);
    auto* watcher = roots[2]->GetComponent<CharacterScript>();
    EXPECT_EQ(watcher->CurrentEnemy.Get(), c);
    // Objects inside an instance, by name or by path below its root.
    EXPECT_EQ(watcher->anim.Get(), other->anim.Get());
    EXPECT_EQ(watcher->handSlot.Get(), roots[1]->transform()->Find("Model/HandSlot_L"));
    EXPECT_EQ(watcher->leftHandSlot.Get(), c->handSlot.Get());
    EXPECT_NE(other->anim.Get(), c->anim.Get());
    // Neither the template nor this instance sets rotSpeed, so 10 is the script's own default;
    // Player's 20 must not reach a sibling.
    EXPECT_EQ(other->rotSpeed, 10);
}

TEST_F(TemplateInstanceTest, BadInstancesAreLeftOutWithOneLineEach) {
    auto roots = Load(R"({"objects": [
      {"name": "Missing", "template": "templates/Nowhere.json"},
      {"name": "Looping", "template": "templates/Loop.json"},
      {"name": "Number", "template": 3},
      {"name": "Odd", "template": "templates/Fighter.json",
       "overrides": [{"path": "Nope", "type": "Animator", "fields": {"speed": 2}},
                     {"type": "CharacterScript", "fields": {"rotSpeed": 30}}]},
      {"name": "Kept"}]})");
    std::vector<std::string> names;
    for (auto& r : roots) names.push_back(r->name);
    // A missing file or a path that is not a string drops the whole object. A loop drops only the
    // child that closes it, and a wrong override drops only itself.
    EXPECT_EQ(names, (std::vector<std::string>{"Looping", "Odd", "Kept"}));
    EXPECT_TRUE(logs.Contains("templates/Nowhere.json"));
    EXPECT_EQ(logs.Count("contains itself (templates/Loop.json -> templates/./Loop.json)"), 1);
    EXPECT_EQ(logs.Count("expected a template path"), 1);
    EXPECT_EQ(logs.Count("no Animator at 'Nope'"), 1);
    // This override comes after the failed one in the list, so one bad entry must not end the pass
    // over the rest.
    EXPECT_EQ(roots[1]->GetComponent<CharacterScript>()->rotSpeed, 30);
    EXPECT_EQ(roots[0]->transform()->childCount(), 0) << "the looping child is left out";
}

TEST_F(TemplateInstanceTest, TemplatesMultiplyingEachOtherStopAtTheBudget) {
    auto roots = Load(R"({"objects": [{"name": "Many", "template": "templates/Many0.json"},
                                      {"name": "After"}]})");
    ASSERT_EQ(roots.size(), 2u);
    EXPECT_EQ(roots[1]->name, "After");
    int objects = 0;
    std::vector<Transform*> stack{roots[0]->transform()};
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        ++objects;
        for (int i = 0; i < t->childCount(); ++i) stack.push_back(t->GetChild(i));
    }
    // Each Many file adds one object, so this count is also the number of instances in the tree,
    // its root included.
    EXPECT_LE(objects, ContentLoader::kMaxInstances + 1);
    EXPECT_GE(logs.Count("template instances in one file"), 1);
}

}  // namespace
}  // namespace sd::test
