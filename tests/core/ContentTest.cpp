/*
 * Checks how JSON text turns into live objects, as scenes, templates and data assets, along with
 * the references and bound calls it carries. Most tests open a log::Capture around a load and
 * count its error lines: a value that does not fit costs one line saying where it stands, and the
 * content around it still loads. The tables run many cases in one world, where the scenes of
 * earlier cases stay loaded. The asset tests write into a TempContent folder, then set the roots
 * and clear the cache before they load, since both are shared by the whole process.
 */
#include <functional>
#include "CoreFixture.h"

#include "platform/core/Assets.h"
#include "platform/core/ContentLoader.h"
#include "platform/core/Instantiate.h"
#include "platform/core/Log.h"
#include "platform/core/Template.h"

namespace sd::test {
namespace {

// Objects and components draw their ids from one space: 1 and 2 are objects, 10 is the Holder
// itself. The Holder refers to 2 before that object appears in the text, so references can only be
// settled once the whole file has been read.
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
    // The rotation is in degrees: a quarter turn about y carries forward from +z to +x.
    EXPECT_TRUE(math::Equal(root->transform()->forward(), Vec3(1, 0, 0)));
    auto* h = root->GetComponent<Holder>();
    ASSERT_NE(h, nullptr);
    GameObject* hand = root->transform()->Find("Hand")->gameObject();
    // The id names an object while the field holds a Transform; the loader bridges the two by
    // taking the object's transform.
    EXPECT_EQ(h->target.Get(), hand->transform());
    EXPECT_EQ(h->speed, 4.5f);
    EXPECT_EQ(h->label, "hi");
    ASSERT_EQ(h->list.size(), 2u);
    EXPECT_EQ(h->list[1].Get(), hand);
    EXPECT_EQ(hand->GetComponent<Recorder>()->number, 7);
    // The call's target is id 10, this same Holder, so its constant 3 takes `hits` from 0 to 3.
    h->onHit.Invoke();
    EXPECT_EQ(h->hits, 3);
}

TEST_F(CoreTest, AwakeRunsAfterEveryObjectOfTheFileExists) {
    // The call list is shared by all Recorders and outlives a test, so it is emptied before the
    // load.
    Calls().clear();
    world.Scenes().LoadSceneFromText(R"({"objects": [
        {"name": "First", "components": [{"type": "Recorder", "fields": {"other": {"ref": "b"}}}]},
        {"id": "b", "name": "Second", "components": [{"type": "Recorder"}]}]})");
    // Each object gets Awake and then OnEnable before the next object has its turn, in file order.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"First:Awake", "First:OnEnable", "Second:Awake",
                                                 "Second:OnEnable"}));
    GameObject* first = GameObject::Find("First");
    // First refers to "b", which stands later in the file, so the reference must be resolved
    // although First wakes before Second.
    EXPECT_EQ(first->GetComponent<Recorder>()->other.Get(), GameObject::Find("Second"));
}

// Covers both ways to copy: from the template's JSON and from an object already living in the
// world.
TEST_F(CoreTest, TemplateCopyRemapsInnerReferencesAndKeepsOuterOnes) {
    GameObject* outside = GameObject::Create("Outside");
    Template t;
    t.path = "templates/Bot.json";
    t.data = Json::parse(R"({"objects": [{"id": 1, "name": "Bot", "components": [
        {"type": "Holder", "fields": {"target": {"ref": 2}}}],
        "children": [{"id": 2, "name": "Head"}]}]})");
    // Two copies of one template, so a reference that led to a shared or earlier Head would show
    // up in the checks below.
    GameObject* a = Instantiate(t);
    GameObject* b = Instantiate(t, Vec3(5, 0, 0), math::Identity);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->GetComponent<Holder>()->target.Get(), a->transform()->Find("Head"));
    EXPECT_EQ(b->GetComponent<Holder>()->target.Get(), b->transform()->Find("Head"));
    EXPECT_TRUE(math::Equal(b->transform()->position(), Vec3(5, 0, 0)));

    // A live copy: inner refs go to the copy, the outside ref stays.
    a->GetComponent<Holder>()->list = {Ref<GameObject>(outside), Ref<GameObject>(a)};
    // The function gets its target as a parameter and captures nothing, so a copy of the call can
    // be pointed at another Holder just by changing the target.
    a->GetComponent<Holder>()->onHit.SetBoundCalls({BoundCall{
        Ref<Object>(a->GetComponent<Holder>()), [](Object& o) { static_cast<Holder&>(o).Hit(); }}});
    // Copies the object as it stands now, with the list and the bound call set above, which the
    // template never had.
    GameObject* c = Instantiate(*a);
    auto* hc = c->GetComponent<Holder>();
    EXPECT_EQ(hc->target.Get(), c->transform()->Find("Head"));
    EXPECT_EQ(hc->list[0].Get(), outside);
    EXPECT_EQ(hc->list[1].Get(), c);
    // The call was bound to the Holder of `a`. In the copy it must reach the copy's own Holder, so
    // `hc` counts 1 and `a` stays at 0.
    hc->onHit.Invoke();
    EXPECT_EQ(hc->hits, 1);
    EXPECT_EQ(a->GetComponent<Holder>()->hits, 0);
}

struct BadCase {
    const char* what;
    const char* json;
    const char* mustName;  // a piece of the error line
    // Counts root objects only: in the 'A/B' case the child B is not counted, so the number is 1.
    int objectsLoaded;
};

TEST_F(CoreTest, BadContentIsLoggedAndSkipped) {
    // Text that does not parse, or has no object list, gives no roots at all. Anything wrong
    // further in costs just that piece: an unknown component leaves its object in place, and the
    // entry 5 is passed over while "Fine" loads.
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
        // A new capture for each case, so the count starts from zero and lines of earlier cases do
        // not add up.
        log::Capture cap;
        Scene* s = world.Scenes().LoadSceneFromText(c.json, "bad.json");
        EXPECT_EQ(cap.CountLevel(log::Level::Error), 1);
        EXPECT_TRUE(cap.Contains(c.mustName)) << (cap.Lines().empty() ? "" : cap.Lines()[0].text);
        // A load may give no scene; that counts as zero roots here.
        EXPECT_EQ(s ? s->rootCount() : 0, c.objectsLoaded);
    }
    // The good parts of a file with a bad field still load.
    auto* holder = GameObject::Find("B")->GetComponent<Holder>();
    // B comes from the "wrong field type" case and is still in the world after the later loads.
    // Its "speed" was refused and stays at the default 1, while the "label" beside it was read.
    EXPECT_EQ(holder->label, "ok");
    EXPECT_EQ(holder->speed, 1.0f);
}

/// Loads one Holder with `fields` plus a good "label" on an object "A"; the holder or null.
Holder* LoadHolder(SceneManager& scenes, const std::string& fields) {
    // `fields` is pasted in after the label, so it must be one or more complete "name": value
    // members without outer braces or a trailing comma. The id "h" lets a bound call in `fields`
    // target this same Holder.
    std::string text = R"({"objects": [{"name": "A", "components": [{"id": "h", "type": "Holder",
        "fields": {"label": "ok", )" +
                       fields + "}}]}]}";
    Scene* s = scenes.LoadSceneFromText(text, "bad.json");
    // Null covers a load that gave no scene or no object, so the caller asserts on the result
    // before it reads from it.
    if (!s || s->rootCount() == 0)
        return nullptr;
    return s->GetRootGameObjects().back()->GetComponent<Holder>();
}

struct FieldCase {
    const char* fields;
    const char* mustName;  // a piece of the one error line
    // Gets the loaded Holder and returns true if the field named in the case still has its
    // default.
    std::function<bool(const Holder&)> keptDefault;
};

TEST_F(CoreTest, AFieldValueThatDoesNotFitIsOneLineAndTheFieldKeepsItsDefault) {
    // Supplies the defaults to compare with, so most cases need no change when a default in Holder
    // does.
    const Holder fresh;
    auto armed = [&](const Holder& h) { return h.armed == fresh.armed; };
    auto count = [&](const Holder& h) { return h.count == fresh.count; };
    auto speed = [&](const Holder& h) { return h.speed == fresh.speed; };
    auto mode = [&](const Holder& h) { return h.mode == fresh.mode; };
    auto flags = [&](const Holder& h) { return h.flags == fresh.flags; };
    auto tint = [&](const Holder& h) { return h.tint == fresh.tint; };
    // A call whose constant does not fit is dropped whole, so the event is left with no calls
    // rather than one with a made-up argument.
    auto none = [](const Holder& h) { return h.onHit.BoundCalls().empty(); };
    // Many values sit just outside what a field can hold. 3000000000 is whole but above
    // 2147483647, the top of a 32-bit int; 1e300 and 1e39 are fine as doubles but above the
    // largest float, about 3.4e38; 300 and -1 fall on either side of 0 to 255. An enumeration
    // takes only its members, so 5, -1 and 1.5 are all refused for "mode".
    const FieldCase cases[] = {
        {R"("armed": 5)", "field 'armed': expected true or false", armed},
        {R"("armed": "yes")", "field 'armed': expected true or false", armed},
        {R"("count": -1.5)", "field 'count': expected a whole number", count},
        {R"("count": 1e30)", "field 'count': expected a whole number", count},
        {R"("count": 3000000000)", "field 'count': expected a whole number", count},
        {R"("small": 300)", "field 'small': expected a whole number from 0 to 255",
         [](auto& h) { return h.small == 7; }},
        {R"("small": -1)", "from 0 to 255", [](auto& h) { return h.small == 7; }},
        {R"("speed": 1e300)", "field 'speed': the number 1e+300 is too large", speed},
        {R"("speed": [])", "field 'speed': expected a number, got a list", speed},
        {R"("mode": 5)", "field 'mode': 5 is not a member of HolderMode", mode},
        {R"("mode": 1e30)", "1e+30 is not a member of HolderMode", mode},
        {R"("mode": -1)", "-1 is not a member of HolderMode", mode},
        {R"("mode": 1.5)", "1.5 is not a member of HolderMode", mode},
        {R"("mode": true)", "true is not a member", mode},
        {R"("mode": "Nope")", "unknown member \"Nope\" of HolderMode (Idle = 0", mode},
        {R"("flags": 4)", "4 is not a member of HolderFlags flags", flags},
        {R"("flags": -1)", "is not a member of HolderFlags", flags},
        {R"("tint": [1, -0.5, 0])", "field 'tint': a colour component below 0", tint},
        {R"("tint": [1, 1e39, 0, 1])", "field 'tint': the number 1e+39 is too large", tint},
        {R"("tint": "#12345")", "field 'tint': expected a colour", tint},
        {R"("offset": [0, "x", 0])", "field 'offset': expected a number",
         [](auto& h) { return h.offset == Vec3(0.0f); }},
        {R"("turn": {"x": 0, "y": 0, "z": 0, "w": 0})", "field 'turn': a rotation of zero length",
         [](auto& h) { return h.turn == math::Identity; }},
        {R"("target": {"ref": [[1]]})", "a reference's id must be text or a whole number",
         [](auto& h) { return !h.target; }},
        {R"("target": {"ref": 99})", "field 'target': reference to a missing id 99",
         [](auto& h) { return !h.target; }},
        {R"("onHit": [{"target": {"ref": "h"}, "method": "AddHits", "arg": "three"}])",
         "object 'A', component 'Holder', field 'onHit': the call of method 'AddHits' gives "
         "\"three\"; it takes a whole number",
         none},
        {R"("onHit": [{"target": {"ref": "h"}, "method": "AddHits", "arg": 2.5}])",
         "'AddHits' gives 2.5; it takes a whole number", none},
        {R"("onHit": [{"target": {"ref": "h"}, "method": "AddHits"}])",
         "'AddHits' gives no constant; it takes a whole number", none},
        {R"("onHit": [{"target": {"ref": "h"}, "method": "Hit", "arg": 3}])",
         "'Hit' gives 3; it takes no constant", none},
        {R"("onHit": [{"target": {"ref": "h"}, "method": "SetMode", "arg": 2}])",
         "'SetMode' gives 2; it takes a member of HolderMode", none},
        {R"("onHit": [{"target": {"ref": "h"}, "method": "SetArmed", "arg": 1}])",
         "'SetArmed' gives 1; it takes true or false", none},
        {R"("onHit": [{"target": {"ref": "h"}, "method": "AddHits", "arg": 1e40}])",
         "'AddHits' gives 1e+40; it takes a whole number", none},
    };
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.fields);
        log::Capture cap;
        Holder* h = LoadHolder(world.Scenes(), c.fields);
        ASSERT_NE(h, nullptr);
        // Exactly one: a refused value must not set off a second complaint further along in the
        // load.
        EXPECT_EQ(cap.CountLevel(log::Level::Error), 1);
        EXPECT_TRUE(cap.Contains(c.mustName)) << (cap.Lines().empty() ? "" : cap.Lines()[0].text);
        // Whatever the case, the line leads a reader to the file, the object, the component and
        // the field.
        EXPECT_TRUE(cap.Contains("bad.json: object 'A', component 'Holder', field '"));
        EXPECT_TRUE(c.keptDefault(*h));
        EXPECT_EQ(h->label, "ok");  // the rest of the component still loads
    }
}

// The counterpart of the table above: values at the edge of what is allowed must load without a
// line.
TEST_F(CoreTest, NumbersEnumerationsAndConstantsThatFitAreRead) {
    log::Capture cap;
    // 3.0 counts as whole because nothing follows the point, and 255 is the top of the range of
    // "small". The flags value 11 is 8 + 2 + 1, so it does without the bit 4 that is refused
    // above. A constant for an enumeration may be given by the member's name.
    Holder* h = LoadHolder(world.Scenes(), R"("count": 3.0, "small": 255, "mode": 4,
        "flags": 11, "armed": true, "tint": [2, 0, 0.5], "onHit": [
        {"target": {"ref": "h"}, "method": "SetMode", "arg": "Guard"},
        {"target": {"ref": "h"}, "method": "AddHits", "arg": 2},
        {"target": {"ref": "h"}, "method": "SetArmed", "arg": false}])");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(cap.CountLevel(log::Level::Error), 0);
    EXPECT_EQ(h->count, 3);
    EXPECT_EQ(h->small, 255);
    EXPECT_EQ(h->mode, HolderMode::Strike);
    EXPECT_EQ(static_cast<int>(h->flags), 11);
    // Three components are enough for a colour: the fourth, alpha, is filled in as 1. The 2 stays
    // as written, since only values below 0 are refused.
    EXPECT_EQ(h->tint, Vec4(2, 0, 0.5f, 1));
    // The data loads `mode` as Strike and `armed` as true, and the calls set Guard and false, so
    // each change can only come from the calls.
    h->onHit.Invoke();
    EXPECT_EQ(h->mode, HolderMode::Guard);
    EXPECT_EQ(h->hits, 2);
    EXPECT_FALSE(h->armed);
}

struct ObjectCase {
    const char* json;
    // A piece of the one error line the entry must give.
    const char* mustName;
};

// Each case carries a child "Kid", whose presence proves that loading went on past the bad entry
// to the object's children.
TEST_F(CoreTest, ObjectEntriesOfTheWrongTypeAreOneLineEachAndTheObjectStillLoads) {
    // A name that is not text cannot be used in the error line, so the object goes by 'GameObject'
    // there. In the last case the bad entry is in B, beside Kid, and the path 'A/B' says so.
    const ObjectCase cases[] = {
        {R"({"name": true, "children": [{"name": "Kid"}]})", "object 'GameObject', field 'name'"},
        {R"({"name": 5, "children": [{"name": "Kid"}]})", "field 'name': expected text"},
        {R"({"name": null, "children": [{"name": "Kid"}]})", "field 'name': expected text"},
        {R"({"name": [], "children": [{"name": "Kid"}]})", "field 'name': expected text"},
        {R"({"name": {}, "children": [{"name": "Kid"}]})", "field 'name': expected text"},
        {R"({"name": "A", "tag": 5, "children": [{"name": "Kid"}]})", "field 'tag'"},
        {R"({"name": "A", "active": 1, "children": [{"name": "Kid"}]})", "field 'active'"},
        {R"({"name": "A", "id": [1], "children": [{"name": "Kid"}]})",
         "field 'id': an id must be text or a whole number"},
        {R"({"name": "A", "layer": 1e30, "children": [{"name": "Kid"}]})", "field 'layer'"},
        {R"({"name": "A", "layer": -1, "children": [{"name": "Kid"}]})", "field 'layer'"},
        {R"({"name": "A", "components": 5, "children": [{"name": "Kid"}]})",
         "field 'components': expected a list"},
        {R"({"name": "A", "components": [{"type": 5}], "children": [{"name": "Kid"}]})",
         "a component needs a \"type\" name"},
        {R"({"name": "A", "components": [{"type": "Holder", "enabled": 5}],
             "children": [{"name": "Kid"}]})",
         "component 'Holder', field 'enabled': expected true or false"},
        {R"({"name": "A", "transform": {"position": [1e300, 0, 0]},
             "children": [{"name": "Kid"}]})",
         "component 'Transform', field 'position': the number 1e+300 is too large"},
        {R"({"name": "A", "children": [{"name": "Kid"}, {"name": "B", "children": 5}]})",
         "object 'A/B', field 'children': expected a list"},
    };
    for (const ObjectCase& c : cases) {
        SCOPED_TRACE(c.json);
        log::Capture cap;
        // Each case is a single object, wrapped here into the list a scene file needs.
        Scene* s = world.Scenes().LoadSceneFromText(std::string(R"({"objects": [)") + c.json + "]}",
                                                    "bad.json");
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(cap.CountLevel(log::Level::Error), 1);
        EXPECT_TRUE(cap.Contains(c.mustName)) << (cap.Lines().empty() ? "" : cap.Lines()[0].text);
        // An assertion, not an expectation, because the next line indexes the first root.
        ASSERT_EQ(s->rootCount(), 1);
        EXPECT_NE(s->GetRootGameObjects()[0]->transform()->Find("Kid"), nullptr);
    }
}

/// How many objects deep the first-child chain under `go` goes, `go` included.
int ChainDepth(GameObject* go) {
    int depth = 0;
    // A loop instead of recursion, so a chain of thousands of objects costs no stack here. An
    // object without children gives 1; `go` must not be null.
    for (Transform* t = go->transform(); t; ++depth) t = t->childCount() ? t->GetChild(0) : nullptr;
    return depth;
}

// Builds one object inside another, each the only child of the one before. Chain(2) gives
// {"objects": [{"name": "L", "children": [{"name": "L", "children": []}]}]}, and Chain(0) an empty
// object list.
std::string Chain(int depth) {
    std::string text = R"({"objects": [)";
    for (int i = 0; i < depth; ++i) text += R"({"name": "L", "children": [)";
    for (int i = 0; i < depth; ++i) text += "]}";
    return text + "]}";
}

// Tries the limit from both sides: far past it, and exactly on it.
TEST_F(CoreTest, NestingPastTheStatedDepthIsCutWithOneLine) {
    {
        log::Capture cap;
        // Ten times the limit. The 90000 levels left out must cost one line together, not one
        // each.
        auto built = ContentLoader::BuildFromText(Chain(100000), "deep.json");
        EXPECT_EQ(cap.CountLevel(log::Level::Error), 1);
        EXPECT_TRUE(cap.Contains("deep.json: object 'L/L/L/.../L/L/L (10000 levels)'"));
        // The path in the line is shortened in the middle. Written out, 10000 names of one letter
        // with their slashes would take 19999 characters.
        EXPECT_LT(cap.Lines().at(0).text.size(), 200u);
        EXPECT_TRUE(cap.Contains("children nested deeper than 10000 levels are left out"));
        ASSERT_EQ(built.roots.size(), 1u);
        // The cut takes the innermost levels: what is kept is the outer part of the chain, as deep
        // as the limit allows.
        EXPECT_EQ(ChainDepth(built.roots[0].get()), ContentLoader::kMaxDepth);
    }
    // The first capture ended with its block, so its error does not count here.
    log::Capture cap;
    // A chain of exactly kMaxDepth objects is still allowed, which pins down that the limit itself
    // is included.
    Scene* s = world.Scenes().LoadSceneFromText(Chain(ContentLoader::kMaxDepth), "deep.json");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(cap.CountLevel(log::Level::Error), 0);
    EXPECT_EQ(ChainDepth(s->GetRootGameObjects()[0]), ContentLoader::kMaxDepth);
}

TEST_F(CoreTest, ATemplateWithAWrongTypedNameStillInstantiates) {
    Template t;
    // The path is only needed for the error line, which must start with it as a file's name would;
    // the data is given directly below.
    t.path = "templates/Bot.json";
    t.data = Json::parse(R"({"objects": [{"name": 5, "children": [{"name": "Head"}]}]})");
    log::Capture cap;
    GameObject* bot = Instantiate(t);
    ASSERT_NE(bot, nullptr);
    EXPECT_EQ(cap.CountLevel(log::Level::Error), 1);
    EXPECT_TRUE(cap.Contains("templates/Bot.json: object 'GameObject', field 'name'"));
    // The wrong name costs only the name: the object is made and its child comes with it.
    EXPECT_NE(bot->transform()->Find("Head"), nullptr);
}

TEST_F(CoreTest, DataAssetFieldsOfTheWrongTypeAreOneLineEach) {
    TempContent content;
    content.Write("data/holder.json", R"({"type": "Holder", "fields": {
        "speed": "fast", "mode": 9, "armed": 2, "label": "kept", "count": 4}})");
    // The roots come first, then the cache is cleared: another test loads its own
    // "data/holder.json", and a cached copy of that would be handed back in place of this one.
    Assets::SetRoots({content.dir});
    Assets::ClearCache();
    log::Capture cap;
    auto h = Assets::Load<Holder>("data/holder.json");
    ASSERT_NE(h, nullptr);
    // Three of the five fields do not fit, and each gets its own line, so one refusal does not
    // stop the reading of those after it.
    EXPECT_EQ(cap.CountLevel(log::Level::Error), 3);
    // An asset belongs to no object, so its line goes straight from the file to the component.
    EXPECT_TRUE(cap.Contains("data/holder.json: component 'Holder', field 'speed'"));
    EXPECT_TRUE(cap.Contains("field 'mode': 9 is not a member of HolderMode"));
    EXPECT_TRUE(cap.Contains("field 'armed': expected true or false"));
    EXPECT_EQ(h->label, "kept");
    EXPECT_EQ(h->count, 4);
    EXPECT_EQ(h->speed, 1.0f);
}

// An asset that can refer to another of its own type, the least that is needed to close a loop.
struct Linked : Object {
    std::shared_ptr<Linked> next;
    int number = 0;
};

TEST_F(CoreTest, DataAssetsNamingEachOtherInALoopAreRefusedWithTheChain) {
    // Linked exists only for this test, so it is registered here, with the fields the JSON names.
    TypeRegistry::Get()
        .Add<Linked>("Linked")
        .Field("next", &Linked::next)
        .Field("number", &Linked::number);
    TempContent content;
    content.Write("data/a.json",
                  R"({"type": "Linked", "fields": {"next": "data/b.json", "number": 1}})");
    content.Write("data/b.json",
                  R"({"type": "Linked", "fields": {"next": "data/a.json", "number": 2}})");
    content.Write("data/self.json", R"({"type": "Linked", "fields": {"next": "data/self.json"}})");
    Assets::SetRoots({content.dir});
    Assets::ClearCache();
    log::Capture cap;
    // Loading a.json needs b.json, which refers back to a.json while that is still being loaded.
    // That last reference is refused and left null; without this the two loads would call each
    // other without end.
    auto a = Assets::Load<Linked>("data/a.json");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(cap.CountLevel(log::Level::Error), 1);
    EXPECT_TRUE(cap.Contains("data/a.json -> data/b.json -> data/a.json"));
    // Only the closing reference is lost: `a` still gets its link to b, and b its number.
    ASSERT_NE(a->next, nullptr);
    EXPECT_EQ(a->next->number, 2);
    EXPECT_EQ(a->next->next, nullptr);  // the reference that closes the loop
    // b.json was cached while a.json loaded, so asking for it gives the same object, with no
    // second load and no new line.
    EXPECT_EQ(Assets::Load<Linked>("data/b.json"), a->next);
    // The shortest loop, a file that refers to itself, is caught in the same way.
    auto self = Assets::Load<Linked>("data/self.json");
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(self->next, nullptr);
    EXPECT_TRUE(cap.Contains("data/self.json -> data/self.json"));
    // One line from each loop; the load of b.json in between added none.
    EXPECT_EQ(cap.CountLevel(log::Level::Error), 2);
}

struct Thrower : Object {};

TEST_F(CoreTest, ALoaderThatThrowsFromTheJsonLibraryIsOneLineAndNoAsset) {
    TypeRegistry::Get().Add<Thrower>("Thrower");
    // Gives Thrower a loader of its own, so the test decides what happens during the load. It
    // ignores the path and the text it is handed, which is why the file may be just "{}".
    Assets::RegisterLoader<Thrower>(
        [](const std::filesystem::path&, std::string_view) -> std::shared_ptr<Object> {
            int b = Json::parse(R"({"a": 1})").at("b").get<int>();  // throws: there is no "b"
            return b ? std::make_shared<Thrower>() : nullptr;
        });
    TempContent content;
    content.Write("data/t.json", "{}");
    Assets::SetRoots({content.dir});
    Assets::ClearCache();
    log::Capture cap;
    // The exception must stop inside Load and come out as null; if it got through, the test would
    // end here.
    EXPECT_EQ(Assets::Load<Thrower>("data/t.json"), nullptr);
    EXPECT_EQ(cap.CountLevel(log::Level::Error), 1);
    // Only the path at the front is checked, since the rest of the line is up to the JSON library.
    EXPECT_TRUE(cap.Contains("data/t.json: "));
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
    // A path that climbs out of the content folders with ".." gives null and one line, as a
    // missing file does.
    EXPECT_EQ(Assets::Load<Holder>("../etc/passwd"), nullptr);
    EXPECT_EQ(cap.CountLevel(log::Level::Error), 2);
    EXPECT_EQ(Assets::Load<Holder>("data/missing.json"), nullptr);
    EXPECT_EQ(cap.CountLevel(log::Level::Error), 2);  // a failed path is logged once
}

TEST_F(CoreTest, ACallBoundInDataMayWriteAField) {
    // "field" takes the place of "method": the call writes its constant into the field, under the
    // same reading rules, so an enumeration takes a member's name here too.
    Scene* s = world.Scenes().LoadSceneFromText(R"({"objects": [{"name": "A", "components": [
        {"id": "h", "type": "Holder", "fields": {"onHit": [
            {"target": {"ref": "h"}, "field": "speed", "arg": 2},
            {"target": {"ref": "h"}, "field": "mode", "arg": "Strike"}]}}]}]})",
                                                "field.json");
    ASSERT_NE(s, nullptr);
    auto* h = s->GetRootGameObjects().at(0)->GetComponent<Holder>();
    // Loading only binds the calls; the fields change when the event is invoked, `speed` going
    // from its default 1 to 2.
    h->onHit.Invoke();
    EXPECT_EQ(h->speed, 2.0f);
    EXPECT_EQ(h->mode, HolderMode::Strike);

    // An unknown field, a constant of the wrong type and a missing constant: each is found while
    // loading, though the event is never invoked.
    for (const char* calls : {R"([{"target": {"ref": "h"}, "field": "nope", "arg": 1}])",
                              R"([{"target": {"ref": "h"}, "field": "speed", "arg": "fast"}])",
                              R"([{"target": {"ref": "h"}, "field": "speed"}])"}) {
        log::Capture cap;
        world.Scenes().LoadSceneFromText(
            std::string(
                R"({"objects": [{"name": "B", "components": [{"id": "h", "type": "Holder", "fields": {"onHit": )") +
                calls + "}}]}]}",
            "bad.json");
        EXPECT_EQ(cap.CountLevel(log::Level::Error), 1) << calls;
    }
}

TEST_F(CoreTest, ACallBoundInDataMaySetAPropertyToAConstantOrAnObject) {
    // The constant of a property may be a reference, which is resolved like one in a field. The
    // first call targets the object "rig" and the second its Holder, so both kinds of target are
    // covered.
    Scene* s = world.Scenes().LoadSceneFromText(R"({"objects": [
        {"id": "mount", "name": "Mount", "transform": {"position": [5, 0, 0]}},
        {"id": "rig", "name": "Rig", "components": [
            {"id": "h", "type": "Holder", "fields": {"onHit": [
                {"target": {"ref": "rig"}, "property": "parent", "arg": {"ref": "mount"}},
                {"target": {"ref": "h"}, "property": "enabled", "arg": false}]}}]}]})",
                                                "prop.json");
    ASSERT_NE(s, nullptr);
    GameObject* rig = GameObject::Find("Rig");
    rig->GetComponent<Holder>()->onHit.Invoke();
    // "parent" is set through the object's id, but it takes effect on the object's transform.
    EXPECT_EQ(rig->transform()->parent(), GameObject::Find("Mount")->transform());
    EXPECT_FALSE(rig->GetComponent<Holder>()->IsEnabled());

    // An unknown property, a word where true or false is needed, and a reference given for
    // "position" each cost one line at load.
    for (const char* calls :
         {R"([{"target": {"ref": "h"}, "property": "nope", "arg": 1}])",
          R"([{"target": {"ref": "h"}, "property": "enabled", "arg": "maybe"}])",
          R"([{"target": {"ref": "h"}, "property": "position", "arg": {"ref": "h"}}])"}) {
        log::Capture cap;
        world.Scenes().LoadSceneFromText(
            std::string(
                R"({"objects": [{"name": "B", "components": [{"id": "h", "type": "Holder", "fields": {"onHit": )") +
                calls + "}}]}]}",
            "bad.json");
        EXPECT_EQ(cap.CountLevel(log::Level::Error), 1) << calls;
    }
}

TEST_F(CoreTest, ACallBoundInDataMayGiveTwoConstants) {
    // "args" lists the constants in the order of the method's parameters.
    Scene* s = world.Scenes().LoadSceneFromText(R"({"objects": [{"name": "A", "components": [
        {"id": "h", "type": "Holder", "fields": {"onHit": [
            {"target": {"ref": "h"}, "method": "AddScaled", "args": [4, 1.5]}]}}]}]})",
                                                "two.json");
    ASSERT_NE(s, nullptr);
    auto* h = s->GetRootGameObjects().at(0)->GetComponent<Holder>();
    h->onHit.Invoke();
    // 4 scaled by 1.5 makes 6, so both constants must have arrived, the second with its fraction.
    EXPECT_EQ(h->hits, 6);

    // The constants must match the method in number, type and key: one too few, a second that is
    // text, a single "arg" for a method of two, and a list of two for AddHits, which takes one.
    const char* bad[] = {
        R"([{"target": {"ref": "h"}, "method": "AddScaled", "args": [4]}])",
        R"([{"target": {"ref": "h"}, "method": "AddScaled", "args": [4, "x"]}])",
        R"([{"target": {"ref": "h"}, "method": "AddScaled", "arg": 4}])",
        R"([{"target": {"ref": "h"}, "method": "AddHits", "args": [4, 1]}])",
    };
    for (const char* calls : bad) {
        log::Capture cap;
        world.Scenes().LoadSceneFromText(
            std::string(
                R"({"objects": [{"name": "B", "components": [{"id": "h", "type": "Holder", "fields": {"onHit": )") +
                calls + "}}]}]}",
            "bad.json");
        EXPECT_EQ(cap.CountLevel(log::Level::Error), 1) << calls;
        // However the constants fail to match, the line still names the event field that holds the
        // call.
        EXPECT_TRUE(cap.Contains("bad.json: object 'B', component 'Holder', field 'onHit'"))
            << calls;
    }
}

}  // namespace
}  // namespace sd::test
