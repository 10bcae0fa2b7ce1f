/*
 * Turns JSON into dormant object trees and data assets, and copies existing trees. A Builder works
 * in two passes: BuildRoot creates objects and components and queues their fields, then
 * ReadAllFields fills them once the ids are known, so a reference may point forward in the file.
 * An object that names a template is made by an inner Builder with ids of its own, which finishes
 * both passes before the outer one goes on. Bad data is reported through the LoadContext and
 * skipped. Copy works in the same two steps, with a map from originals to copies instead of ids.
 */
#include "platform/core/ContentLoader.h"

#include <algorithm>
#include <unordered_map>

#include "platform/core/Assets.h"
#include "platform/core/Log.h"
#include "platform/core/Template.h"
#include "platform/core/Transform.h"
#include "platform/core/detail/TypeCodecs.h"

namespace sd {
namespace {

/// How deep `children` may nest. The game's deepest rigs are a few dozen levels; past this a
/// file is broken or hostile, and every walk of the tree (waking, layout, destruction) would
/// go as deep.
constexpr int kMaxDepth = ContentLoader::kMaxDepth;

/// How deep template instances may nest (a fighter holds its rig, which may hold a prop).
constexpr int kMaxTemplateDepth = ContentLoader::kMaxTemplateDepth;

/// The templates being expanded right now, outermost first (by the file each path names): a
/// template that names itself again through them is refused.
std::vector<std::string>& ExpandingTemplates() {
    static std::vector<std::string> paths;
    return paths;
}

/// The same templates as the files wrote their paths, for the loop's line.
std::vector<std::string>& ExpandingNames() {
    static std::vector<std::string> names;
    return names;
}

/// Instances one outermost build may still make: templates that each hold many instances of
/// the next would otherwise multiply without a loop.
int& InstanceBudget() {
    // Shared by nested Builders and counted down in Instance; Build refills it when no template is
    // being expanded.
    static int left = ContentLoader::kMaxInstances;
    return left;
}

// Text and whole-number ids share one key space: 7 and "7" both become the key 7.
std::string IdKey(const Json& id) {
    return id.is_string() ? id.get<std::string>() : id.dump();
}

/// One built object's place in the file: its name and its parent's place. Paths are made
/// from these only when an error line needs one.
struct PathNode {
    // Index into Builder::nodes_, or kNoParent for a root. A parent is stored before its children,
    // so following the indexes upward ends.
    std::size_t parent;
    std::string name;
};
constexpr std::size_t kNoParent = static_cast<std::size_t>(-1);

// A fields block waiting for the second pass. It borrows both the target and the JSON, so the
// object tree and the document must outlive ReadAllFields.
struct PendingFields {
    Object* target;
    const TypeInfo* info;
    const Json* fields;
    std::size_t node;
};

class Builder {
public:
    explicit Builder(std::string_view file) {
        ctx.file = std::string(file);
        // Evaluated when an error line asks for it, so current_ has to be set to the right node
        // before anything is reported.
        ctx.objectPath = [this]() -> std::string { return PathOf(current_); };
    }

    /// Builds one root object of the file and everything below it. The tree is walked with a
    /// stack of its own: a file's nesting never reaches the machine's stack.
    std::unique_ptr<GameObject> BuildRoot(const Json& j) {
        std::unique_ptr<GameObject> root = BuildShell(j, kNoParent);
        if (!root)
            return nullptr;
        struct Level {
            const Json* children;
            std::size_t next;
            GameObject* go;
            std::size_t node;
        };
        std::vector<Level> stack;
        // BuildShell adds one node to this Builder for an object it returns, so the last node
        // belongs to the root just built.
        if (const Json* c = ChildrenOf(j, nodes_.size() - 1))
            stack.push_back({c, 0, root.get(), nodes_.size() - 1});
        while (!stack.empty()) {
            Level& top = stack.back();
            if (top.next >= top.children->size()) {
                stack.pop_back();
                continue;
            }
            const Json& childJson = (*top.children)[top.next++];
            GameObject* parent = top.go;
            std::size_t parentNode = top.node;
            // The stack size equals the depth of the children being built. With a limit of 3, the
            // root's children are built at size 1 and its grandchildren at size 2, while the level
            // below is refused at size 3.
            if (static_cast<int>(stack.size()) >= kMaxDepth) {
                current_ = parentNode;
                ClearPlace();
                ctx.Error("children nested deeper than " + std::to_string(kMaxDepth) +
                          " levels are left out");
                // Skips the remaining siblings too, so the list gives one error line and is popped
                // on the next pass.
                top.next = top.children->size();
                continue;
            }
            std::unique_ptr<GameObject> child = BuildShell(childJson, parentNode);
            if (!child)
                continue;
            GameObject* raw = child.get();
            std::size_t node = nodes_.size() - 1;
            // The child joins its parent before its own children are built, so the tree is owned
            // from the root throughout and the raw pointer on the stack stays valid.
            parent->transform()->AddChildDormant(std::move(child));
            if (const Json* c = ChildrenOf(childJson, node))
                stack.push_back({c, 0, raw, node});  // `top` is not used past this point
        }
        return root;
    }

    void ReadAllFields() {
        // An unknown id gives null. The lookup sees the ids of this Builder alone, not those
        // inside a template's own file.
        ctx.resolve = [this](const Json& id) -> Object* {
            auto it = ids.find(IdKey(id));
            return it == ids.end() ? nullptr : it->second;
        };
        // Runs in queue order, so when two blocks set the same field of one component, the later
        // one wins.
        for (auto& p : pending) {
            current_ = p.node;
            ctx.component = p.info->name;
            ctx.field.clear();
            ReadFields(*p.fields, p.target, *p.info, ctx);
        }
        ctx.component.clear();
    }

    LoadContext ctx;
    std::function<int(const std::string&)> layerByName;

private:
    std::string PathOf(std::size_t node) const {
        if (node == kNoParent)
            return {};
        std::vector<const std::string*> names;
        // Collects names from the object up to its root; the loop below walks them backwards to
        // print the root first.
        for (std::size_t n = node; n != kNoParent; n = nodes_[n].parent)
            names.push_back(&nodes_[n].name);
        // A line stays readable however deep the object sits: the top and the bottom of the
        // path, and how deep it is.
        constexpr std::size_t kShown = 3;
        // With ten levels named a to j this gives a/b/c/.../h/i/j (10 levels). Up to seven names
        // are printed in full.
        const bool cut = names.size() > 2 * kShown + 1;
        std::string path;
        for (std::size_t i = names.size(); i-- > 0;) {
            const std::size_t fromTop = names.size() - 1 - i;
            if (cut && fromTop >= kShown && i >= kShown) {
                if (fromTop == kShown)
                    path += "/...";
                continue;
            }
            if (!path.empty())
                path += '/';
            path += *names[i];
        }
        if (cut)
            path += " (" + std::to_string(names.size()) + " levels)";
        return path;
    }

    void ClearPlace() {
        ctx.component.clear();
        ctx.field.clear();
    }

    // Reports one error under a field name and clears the name again, so later errors are not
    // blamed on that field.
    void Field(const std::string& field, const std::string& what) {
        ctx.field = field;
        ctx.Error(what);
        ctx.field.clear();
    }

    /// The `children` list of an object, or null (after a line when it is not a list).
    const Json* ChildrenOf(const Json& j, std::size_t node) {
        auto it = j.find("children");
        if (it == j.end())
            return nullptr;
        if (!it->is_array()) {
            current_ = node;
            ClearPlace();
            Field("children", "expected a list");
            return nullptr;
        }
        // An empty list counts as no children, which saves BuildRoot a level with nothing to do.
        return it->empty() ? nullptr : &*it;
    }

    /// Registers an "id"; false (after a line) when it is neither text nor a whole number.
    bool ReadId(const Json& j, Object* o) {
        auto it = j.find("id");
        if (it == j.end())
            return true;
        // Fractions, booleans, null, lists and objects are refused here, so IdKey sees just the
        // two kinds it can turn into a stable key.
        if (!it->is_string() && !it->is_number_integer()) {
            Field("id", "an id must be text or a whole number");
            return false;
        }
        // A repeated id points to the object read last, unlike the names made in NameInside, which
        // do not replace an existing entry.
        ids[IdKey(*it)] = o;
        return true;
    }

    /// One object with its own fields and components; its children come from BuildRoot.
    std::unique_ptr<GameObject> BuildShell(const Json& j, std::size_t parentNode) {
        // The object has no node yet, so an error about its JSON kind is reported at its parent.
        current_ = parentNode;
        ClearPlace();
        if (!j.is_object()) {
            ctx.Error("an object must be a JSON object");
            return nullptr;
        }
        std::string objName = "GameObject";
        bool badName = false;
        if (auto it = j.find("name"); it != j.end()) {
            if (it->is_string())
                objName = it->get<std::string>();
            else
                badName = true;
        }
        // Added before the template is expanded, so errors from Instance already carry this
        // object's place.
        nodes_.push_back({parentNode, objName});
        current_ = nodes_.size() - 1;
        if (badName)
            Field("name", "expected text; the object is called \"GameObject\"");

        std::unique_ptr<GameObject> go;
        if (auto it = j.find("template"); it != j.end()) {
            go = Instance(*it);
            if (!go)
                return nullptr;
            // A valid name in the file replaces that of the template's root. Otherwise the node
            // takes over the template's name, so error paths match the object that was built.
            if (j.contains("name") && !badName)
                go->name = objName;
            else
                nodes_.back().name = go->name;
        } else {
            go = std::make_unique<GameObject>(objName);
        }
        ReadId(j, go.get());
        // Must run now: BuildRoot has not yet added the file's own children, so the generated ids
        // cover the template's objects alone.
        if (j.contains("template"))
            NameInside(j, *go);
        if (auto it = j.find("tag"); it != j.end()) {
            if (it->is_string())
                go->tag = it->get<std::string>();
            else
                Field("tag", "expected text");
        }
        if (auto it = j.find("layer"); it != j.end()) {
            // The JSON library counts unsigned numbers as integers too, so signed and unsigned
            // values are split and compared in their own type. A huge unsigned value therefore
            // cannot wrap into the range: 31 passes, while 32 and -1 reach the error.
            if (it->is_number_integer() && !it->is_number_unsigned() && it->get<long long>() >= 0 &&
                it->get<long long>() < 32) {
                go->layer = static_cast<int>(it->get<long long>());
            } else if (it->is_number_unsigned() && it->get<unsigned long long>() < 32) {
                go->layer = static_cast<int>(it->get<unsigned long long>());
            } else if (it->is_string() && layerByName) {
                // The resolver answers with a negative number for a name it does not know; the
                // object then keeps the layer it had.
                int l = layerByName(it->get<std::string>());
                if (l >= 0)
                    go->layer = l;
                else
                    Field("layer", "unknown layer '" + it->get<std::string>() + "'");
            } else {
                Field("layer", "expected a layer number 0..31 or a layer name");
            }
        }
        if (auto it = j.find("active"); it != j.end()) {
            if (it->is_boolean())
                go->SetActive(it->get<bool>());
            else
                Field("active", "expected true or false");
        }
        if (auto it = j.find("transform"); it != j.end())
            ReadTransform(*it, *go->transform());
        if (auto it = j.find("components"); it != j.end()) {
            if (!it->is_array()) {
                Field("components", "expected a list");
            } else {
                for (const Json& cj : *it) BuildComponent(cj, *go);
            }
        }
        // The template's own fields were already read inside Instance, while overrides wait for
        // this Builder's second pass, so they land on top of the template's values.
        if (j.contains("template"))
            ReadOverrides(j, *go);
        return go;
    }

    /// The root of a template named by an object ("template": path), built as the template's
    /// own file builds it (its ids and references stay inside it). Null after a line when the
    /// template cannot be had, names itself again, or nests too deep.
    std::unique_ptr<GameObject> Instance(const Json& path) {
        if (!path.is_string() || path.get_ref<const std::string&>().empty()) {
            Field("template", "expected a template path; the object is left out");
            return nullptr;
        }
        const std::string& name = path.get_ref<const std::string&>();
        auto& expanding = ExpandingTemplates();
        // Two spellings of one file are one template.
        const auto file = Assets::Resolve(name);
        // Normalising makes rigs/./arm.json and rigs/arm.json one key. A path that resolves to no
        // file is compared as written.
        const std::string key = file ? file->lexically_normal().string() : name;
        if (std::find(expanding.begin(), expanding.end(), key) != expanding.end()) {
            std::string chain;
            for (const std::string& e : ExpandingNames()) chain += e + " -> ";
            Field("template",
                  "'" + name + "' contains itself (" + chain + name + "); the object is left out");
            return nullptr;
        }
        if (InstanceBudget() <= 0) {
            Field("template", "more than " + std::to_string(ContentLoader::kMaxInstances) +
                                  " template instances in one file; the object is left out");
            return nullptr;
        }
        // Spent before the template is loaded, so references that fail later count against the
        // budget as well.
        --InstanceBudget();
        if (static_cast<int>(expanding.size()) >= kMaxTemplateDepth) {
            Field("template", "templates nested deeper than " + std::to_string(kMaxTemplateDepth) +
                                  " levels; the object is left out");
            return nullptr;
        }
        // A path that cannot be loaded is logged once by the asset layer, with this place.
        ctx.field = "template";
        auto t = std::dynamic_pointer_cast<Template>(
            codec::LoadAsset(std::type_index(typeid(Template)), name, ctx));
        ctx.field.clear();
        if (!t)
            return nullptr;
        const Json* root = nullptr;
        if (t && t->data.is_object()) {
            auto it = t->data.find("objects");
            // An instance takes the place of one object, so a template with no root or with
            // several cannot be used.
            if (it != t->data.end() && it->is_array() && it->size() == 1)
                root = &(*it)[0];
        }
        if (!root) {
            Field("template",
                  "'" + name + "' is not a template of one root object; the object is left out");
            return nullptr;
        }
        // Takes the entry off both lists when the function is left, by return or by exception. If
        // one stayed, the next use of the same template beside this one would be refused as a
        // loop.
        struct Expanding {
            std::vector<std::string>& list;
            ~Expanding() {
                list.pop_back();
                ExpandingNames().pop_back();
            }
        } guard{expanding};
        expanding.push_back(key);
        ExpandingNames().push_back(name);
        // A template inside this one comes back here through BuildShell and Instance. That
        // recursion does use the machine's stack, and kMaxTemplateDepth bounds it.
        Builder inner(t->path.empty() ? name : t->path);
        inner.layerByName = layerByName;
        std::unique_ptr<GameObject> go = inner.BuildRoot(*root);
        // Fields are read while t still holds the JSON they point into, and before the outer file
        // can override them.
        inner.ReadAllFields();
        // Errors inside the template count towards the file that uses it.
        ctx.errors += inner.ctx.errors;
        if (!go)
            Field("template", "'" + name + "' gave no object; the object is left out");
        return go;
    }

    /// The objects inside an instance with an id X get the ids "X/<name>" (the first object of
    /// that name, in hierarchy order) and "X/<path below the root>", so the file can point
    /// into the copy without knowing the template's own ids.
    void NameInside(const Json& j, GameObject& root) {
        auto id = j.find("id");
        if (id == j.end() || !(id->is_string() || id->is_number_integer()))
            return;
        // For an instance with id hero whose root has a child Body with a child Hand, the ids are
        // hero/Body, hero/Hand and hero/Body/Hand.
        const std::string prefix = IdKey(*id) + "/";
        struct Item {
            GameObject* go;
            std::string path;
        };
        std::vector<Item> stack;
        for (auto& c : root.transform()->ChildObjects()) stack.push_back({c.get(), c->name});
        // The stack hands out its last entry first, so children go on in reverse and come off in
        // hierarchy order.
        std::reverse(stack.begin(), stack.end());
        while (!stack.empty()) {
            Item item = std::move(stack.back());
            stack.pop_back();
            // Does not replace an entry that exists, which is why the first object of a name keeps
            // the short id.
            ids.emplace(prefix + item.go->name, item.go);
            ids.emplace(prefix + item.path, item.go);
            const auto& children = item.go->transform()->ChildObjects();
            for (auto it = children.rbegin(); it != children.rend(); ++it)
                stack.push_back({it->get(), item.path + "/" + (*it)->name});
        }
    }

    /// "overrides": [{"path": "Model/Body", "type": "SkinnedMeshRenderer", "fields": {...}}]:
    /// fields of a component inside an instance, read like the file's own (its ids resolve).
    /// The path is below the instance's root ("" or none: the root); the first component of
    /// the type (or a type derived from it) on that object takes the fields.
    void ReadOverrides(const Json& j, GameObject& root) {
        auto it = j.find("overrides");
        if (it == j.end())
            return;
        if (!it->is_array()) {
            Field("overrides", "expected a list");
            return;
        }
        for (const Json& o : *it) {
            if (!o.is_object() || !o.contains("type") || !o["type"].is_string() ||
                !o.contains("fields") || !o["fields"].is_object()) {
                Field("overrides", "an override needs a \"type\" name and \"fields\"");
                continue;
            }
            std::string at;
            if (auto p = o.find("path"); p != o.end()) {
                if (!p->is_string()) {
                    Field("overrides", "an override's path must be text");
                    continue;
                }
                at = p->get<std::string>();
            }
            Transform* t = at.empty() ? root.transform() : root.transform()->Find(at);
            const std::string& type = o["type"].get_ref<const std::string&>();
            const TypeInfo* info = TypeRegistry::Get().Find(type);
            Component* target = nullptr;
            if (t && info)
                for (const auto& c : t->gameObject()->Components())
                    if (const TypeInfo* ci = c->GetTypeInfo(); ci && ci->IsA(info)) {
                        target = c.get();
                        break;
                    }
            if (!target) {
                Field("overrides", "no " + type + " at '" + at + "' in the instance; skipped");
                continue;
            }
            // Uses the target's own type, not the one named in the file, so an override naming a
            // base type can also set fields of the derived type.
            pending.push_back({target, target->GetTypeInfo(), &o["fields"], current_});
        }
    }

    void ReadTransform(const Json& t, Transform& tr) {
        if (!t.is_object()) {
            Field("transform", "expected an object");
            return;
        }
        // Starts from the current pose, so a part the file leaves out keeps its value: an instance
        // that gives a position alone keeps the template's rotation and scale.
        Vec3 p = tr.localPosition(), s = tr.localScale();
        Quat r = tr.localRotation();
        ctx.component = "Transform";
        if (auto it = t.find("position"); it != t.end()) {
            ctx.field = "position";
            // After a failed read the value is fetched again, whatever the reader may have left in
            // p.
            if (!CodecOps<Vec3>::Read(*it, p, ctx))
                p = tr.localPosition();
        }
        if (auto it = t.find("rotation"); it != t.end()) {
            ctx.field = "rotation";
            if (!CodecOps<Quat>::Read(*it, r, ctx))
                r = tr.localRotation();
        }
        if (auto it = t.find("scale"); it != t.end()) {
            ctx.field = "scale";
            if (!CodecOps<Vec3>::Read(*it, s, ctx))
                s = tr.localScale();
        }
        ClearPlace();
        tr.SetLocalPose(p, r, s);
    }

    void BuildComponent(const Json& cj, GameObject& go) {
        ClearPlace();
        if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string()) {
            ctx.Error("a component needs a \"type\" name");
            return;
        }
        const std::string& type = cj["type"].get_ref<const std::string&>();
        const TypeInfo* info = TypeRegistry::Get().Find(type);
        if (!info || !info->create) {
            ctx.component = type;
            ctx.Error(info ? "this type cannot be created from data" : "unknown component type");
            ctx.component.clear();
            return;
        }
        // Held as an Object until the cast succeeds, so something that is no component is deleted
        // on return.
        std::unique_ptr<Object> made = info->create();
        auto* comp = dynamic_cast<Component*>(made.get());
        if (!comp) {
            ctx.component = type;
            ctx.Error("not a component type");
            ctx.component.clear();
            return;
        }
        // Ownership passes to the object here; made must let go first or the component would be
        // deleted twice.
        made.release();
        go.AddComponent(std::unique_ptr<Component>(comp));
        ctx.component = type;
        // Components and objects share one id map, so a reference can name either.
        ReadId(cj, comp);
        if (auto it = cj.find("enabled"); it != cj.end()) {
            auto* b = dynamic_cast<Behaviour*>(comp);
            if (!it->is_boolean())
                Field("enabled", "expected true or false");
            else if (!b)
                Field("enabled", "only behaviours can be switched off");
            else
                b->SetEnabled(it->get<bool>());
        }
        // Queued instead of read now, because the ids these fields refer to may belong to objects
        // not built yet.
        if (auto it = cj.find("fields"); it != cj.end())
            pending.push_back({comp, info, &*it, current_});
        ctx.component.clear();
    }

    // Filled while building and read during ReadAllFields.
    std::unordered_map<std::string, Object*> ids;
    std::vector<PendingFields> pending;
    std::vector<PathNode> nodes_;
    // The node that errors are reported at; kNoParent gives an empty path.
    std::size_t current_ = kNoParent;
};

std::function<int(const std::string&)>& LayerResolver() {
    static std::function<int(const std::string&)> f;
    return f;
}

}  // namespace

void ContentLoader::SetLayerResolver(std::function<int(const std::string&)> resolver) {
    LayerResolver() = std::move(resolver);
}

ContentLoader::Result ContentLoader::Build(const Json& document, std::string_view file) {
    // A Build that starts while a template is being expanded goes on with the remaining budget, so
    // nesting cannot refill it.
    if (ExpandingTemplates().empty())
        InstanceBudget() = kMaxInstances;
    Result result;
    // Set even when the objects list is missing, since the text itself was readable. BuildFromText
    // leaves it at its default for invalid JSON.
    result.parsed = true;
    Builder b(file);
    b.layerByName = LayerResolver();
    const Json* objects = nullptr;
    if (document.is_object()) {
        auto it = document.find("objects");
        if (it != document.end() && it->is_array())
            objects = &*it;
    }
    if (!objects) {
        b.ctx.Error("expected {\"objects\": [...]}");
        result.errors = b.ctx.errors;
        return result;
    }
    try {
        for (const Json& o : *objects) {
            auto go = b.BuildRoot(o);
            if (go)
                result.roots.push_back(std::move(go));
        }
        // Waits for the last root, so objects under different roots can refer to each other.
        b.ReadAllFields();
    } catch (const Json::exception& e) {
        // Every read above checks its type; this guards the one that was missed.
        b.ctx.component.clear();
        b.ctx.field.clear();
        b.ctx.Error(std::string(e.what()) + "; the rest of the file is left out");
    }
    // Roots finished before an exception are still returned, so a caller may get both objects and
    // a count of errors.
    result.errors = b.ctx.errors;
    return result;
}

ContentLoader::Result ContentLoader::BuildFromText(std::string_view text, std::string_view file) {
    Json doc = Json::parse(text, nullptr, false);
    if (doc.is_discarded()) {
        log::Error("{}: not valid JSON; nothing loaded", file);
        Result r;
        r.errors = 1;
        return r;
    }
    return Build(doc, file);
}

// Unlike Build, there is one object and no tree, so its fields are read at once. Null means the
// type was missing, unknown or cannot be created; a bad field still gives an asset.
std::unique_ptr<Object> ContentLoader::BuildDataAsset(const Json& document, std::string_view file) {
    LoadContext ctx;
    ctx.file = std::string(file);
    if (!document.is_object() || !document.contains("type") || !document["type"].is_string()) {
        ctx.Error("a data asset needs a \"type\" name");
        return nullptr;
    }
    std::string type = document["type"].get<std::string>();
    const TypeInfo* info = TypeRegistry::Get().Find(type);
    if (!info || !info->create) {
        ctx.Error("unknown data asset type '" + type + "'");
        return nullptr;
    }
    std::unique_ptr<Object> asset = info->create();
    ctx.component = type;
    // A data asset has no scene objects around it, so a reference by id resolves to null.
    ctx.resolve = [](const Json&) -> Object* { return nullptr; };
    try {
        if (auto it = document.find("fields"); it != document.end())
            ReadFields(*it, asset.get(), *info, ctx);
    } catch (const Json::exception& e) {
        ctx.field.clear();
        ctx.Error(std::string(e.what()) + "; the fields after it keep their defaults");
    }
    return asset;
}

namespace {
// Copies the structure of one object and, by recursion, of those below it: names, poses, flags and
// empty components. Field values wait for Copy, which gets the component pairs through comps.
std::unique_ptr<GameObject> CloneShell(
    const GameObject& src, std::unordered_map<const Object*, Object*>& map,
    std::vector<std::pair<const Component*, Component*>>& comps) {
    auto go = std::make_unique<GameObject>(src.name);
    go->tag = src.tag;
    go->layer = src.layer;
    Transform* st = src.transform();
    go->transform()->SetLocalPose(st->localPosition(), st->localRotation(), st->localScale());
    // Objects, transforms and components all enter the map, so a reference to any of these kinds
    // can be matched with its copy.
    map[&src] = go.get();
    map[st] = go->transform();
    // Starts at 1 because the transform is handled above; the new object already has one of its
    // own.
    for (std::size_t i = 1; i < src.Components().size(); ++i) {
        const Component* c = src.Components()[i].get();
        const TypeInfo* info = c->GetTypeInfo();
        if (!info || !info->create) {
            log::Error("Copy of '{}': component '{}' is not a registered type and is left out",
                       src.Path(), typeid(*c).name());
            continue;
        }
        auto made = info->create();
        auto* copy = dynamic_cast<Component*>(made.get());
        if (!copy)
            continue;
        made.release();
        go->AddComponent(std::unique_ptr<Component>(copy));
        // The enabled flag lives in Behaviour, not among the queued fields, so it is carried over
        // by hand.
        if (auto* sb = dynamic_cast<const Behaviour*>(c))
            if (auto* db = dynamic_cast<Behaviour*>(copy))
                db->SetEnabled(sb->IsEnabled());
        map[c] = copy;
        comps.emplace_back(c, copy);
    }
    for (auto& child : st->ChildObjects()) {
        go->transform()->AddChildDormant(CloneShell(*child, map, comps));
    }
    // Follows the object's own flag, not its state in the hierarchy, so a copy taken from under an
    // inactive parent is not itself switched off.
    if (!src.activeSelf())
        go->SetActive(false);
    return go;
}
}  // namespace

std::unique_ptr<GameObject> ContentLoader::Copy(const GameObject& original) {
    std::unordered_map<const Object*, Object*> map;
    std::vector<std::pair<const Component*, Component*>> comps;
    auto root = CloneShell(original, map, comps);
    // Built after the whole tree exists, so the map is complete before the first field is copied,
    // even where two components refer to each other.
    CopyContext ctx{&map};
    for (auto& [src, dst] : comps) {
        if (const TypeInfo* info = src->GetTypeInfo())
            CopyFields(dst, src, *info, ctx);
    }
    return root;
}

}  // namespace sd
