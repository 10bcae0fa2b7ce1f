#include "CoreFixture.h"
#include "platform/core/Assets.h"
#include "platform/core/Instantiate.h"
#include "platform/core/Log.h"

namespace sd::test {
namespace {

const char* kScene = R"({
  "objects": [
    {"id": 1, "name": "Root", "tag": "Player", "layer": 3,
     "transform": {"position": [1, 2, 3], "rotation": [0, 90, 0]},
     "components": [
        {"id": 10, "type": "Holder", "fields": {
            "target": {"ref": 2}, "speed": 4.5, "label": "hi", "offset": [0, 1, 0],
            "list": [{"ref": 1}, {"ref": 2}],
            "onHit": [{"target": {"ref": 10}, "method": "AddHits", "arg": 3}]}}],
     "children": [
        {"id": 2, "name": "Hand", "components": [{"type": "Recorder", "fields": {"number": 7}}]}
     ]}
  ]})";

TEST_F(CoreTest, SceneTextBuildsObjectsFieldsAndReferences) {
    Scene* s = world.Scenes().LoadSceneFromText(kScene, "Mini");
    ASSERT_NE(s, nullptr);
    GameObject* root = s->GetRootGameObjects().at(0);
    EXPECT_EQ(root->tag, "Player");
    EXPECT_EQ(root->layer, 3);
    EXPECT_TRUE(math::Equal(root->transform()->position(), Vec3(1, 2, 3)));
    EXPECT_TRUE(math::Equal(root->transform()->forward(), Vec3(1, 0, 0)));
    auto* h = root->GetComponent<Holder>();
    ASSERT_NE(h, nullptr);
    GameObject* hand = root->transform()->Find("Hand")->gameObject();
    EXPECT_EQ(h->target.Get(), hand->transform());
    EXPECT_EQ(h->speed, 4.5f);
    EXPECT_EQ(h->label, "hi");
    ASSERT_EQ(h->list.size(), 2u);
    EXPECT_EQ(h->list[1].Get(), hand);
    EXPECT_EQ(hand->GetComponent<Recorder>()->number, 7);
    h->onHit.Invoke();
    EXPECT_EQ(h->hits, 3);
}

TEST_F(CoreTest, AwakeRunsAfterEveryObjectOfTheFileExists) {
    Calls().clear();
    world.Scenes().LoadSceneFromText(R"({"objects": [
        {"name": "First", "components": [{"type": "Recorder", "fields": {"other": {"ref": "b"}}}]},
        {"id": "b", "name": "Second", "components": [{"type": "Recorder"}]}]})");
    EXPECT_EQ(Calls(), (std::vector<std::string>{"First:Awake", "First:OnEnable", "Second:Awake",
                                                 "Second:OnEnable"}));
    GameObject* first = GameObject::Find("First");
    EXPECT_EQ(first->GetComponent<Recorder>()->other.Get(), GameObject::Find("Second"));
}

TEST_F(CoreTest, TemplateCopyRemapsInnerReferencesAndKeepsOuterOnes) {
    GameObject* outside = GameObject::Create("Outside");
    Template t;
    t.path = "templates/Bot.json";
    t.data = Json::parse(R"({"objects": [{"id": 1, "name": "Bot", "components": [
        {"type": "Holder", "fields": {"target": {"ref": 2}}}],
        "children": [{"id": 2, "name": "Head"}]}]})");
    GameObject* a = Instantiate(t);
    GameObject* b = Instantiate(t, Vec3(5, 0, 0), math::Identity);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->GetComponent<Holder>()->target.Get(), a->transform()->Find("Head"));
    EXPECT_EQ(b->GetComponent<Holder>()->target.Get(), b->transform()->Find("Head"));
    EXPECT_TRUE(math::Equal(b->transform()->position(), Vec3(5, 0, 0)));

    // A live copy: inner refs go to the copy, the outside ref stays.
    a->GetComponent<Holder>()->list = {Ref<GameObject>(outside), Ref<GameObject>(a)};
    a->GetComponent<Holder>()->onHit.SetBoundCalls({BoundCall{
        Ref<Object>(a->GetComponent<Holder>()), [](Object& o) { static_cast<Holder&>(o).Hit(); }}});
    GameObject* c = Instantiate(*a);
    auto* hc = c->GetComponent<Holder>();
    EXPECT_EQ(hc->target.Get(), c->transform()->Find("Head"));
    EXPECT_EQ(hc->list[0].Get(), outside);
    EXPECT_EQ(hc->list[1].Get(), c);
    hc->onHit.Invoke();
    EXPECT_EQ(hc->hits, 1);
    EXPECT_EQ(a->GetComponent<Holder>()->hits, 0);
}

struct BadCase {
    const char* what;
    const char* json;
    const char* mustName;  // a piece of the error line
    int objectsLoaded;
};

TEST_F(CoreTest, BadContentIsLoggedAndSkipped) {
    const BadCase cases[] = {
        {"not JSON", "{\"objects\": [", "bad.json: not valid JSON", 0},
        {"no object list", R"({"things": []})", "expected {\"objects\"", 0},
        {"unknown component type",
         R"({"objects": [{"name": "A", "components": [{"type": "Nope"}, {"type": "Recorder"}]}]})",
         "object 'A', component 'Nope': unknown component type", 1},
        {"wrong field type",
         R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [
            {"type": "Holder", "fields": {"speed": "fast", "label": "ok"}}]}]}]})",
         "object 'A/B', component 'Holder', field 'speed': expected a number", 1},
        {"missing id",
         R"({"objects": [{"name": "A", "components": [{"type": "Holder", "fields": {"target": {"ref": 99}}}]}]})",
         "field 'target': reference to a missing id 99", 1},
        {"unknown field",
         R"({"objects": [{"name": "A", "components": [{"type": "Holder", "fields": {"sped": 2}}]}]})",
         "field 'sped': no such field in Holder", 1},
        {"object not an object", R"({"objects": [5, {"name": "Fine"}]})",
         "an object must be a JSON object", 1},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.what);
        log::Capture cap;
        Scene* s = world.Scenes().LoadSceneFromText(c.json, "bad.json");
        EXPECT_EQ(cap.CountLevel(log::Level::Error), 1);
        EXPECT_TRUE(cap.Contains(c.mustName)) << (cap.Lines().empty() ? "" : cap.Lines()[0].text);
        EXPECT_EQ(s ? s->rootCount() : 0, c.objectsLoaded);
    }
    // The good parts of a file with a bad field still load.
    auto* holder = GameObject::Find("B")->GetComponent<Holder>();
    EXPECT_EQ(holder->label, "ok");
    EXPECT_EQ(holder->speed, 1.0f);
}

TEST_F(CoreTest, DataAssetsLoadThroughTheRegistryFromTheContentFolders) {
    struct Rec {
        int a = 0;
        std::string b;
    };
    TempContent content;
    content.Write("data/holder.json", R"({"type": "Holder", "fields": {"speed": 9}})");
    Assets::SetRoots({content.dir});
    Assets::ClearCache();
    auto h = Assets::Load<Holder>("data/holder.json");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->speed, 9.0f);
    EXPECT_EQ(Assets::Load<Holder>("data/holder.json"), h);  // loaded once
    log::Capture cap;
    EXPECT_EQ(Assets::Load<Holder>("data/missing.json"), nullptr);
    EXPECT_EQ(Assets::Load<Holder>("../etc/passwd"), nullptr);
    EXPECT_EQ(cap.CountLevel(log::Level::Error), 2);
    EXPECT_EQ(Assets::Load<Holder>("data/missing.json"), nullptr);
    EXPECT_EQ(cap.CountLevel(log::Level::Error), 2);  // a failed path is logged once
}

}  // namespace
}  // namespace sd::test
