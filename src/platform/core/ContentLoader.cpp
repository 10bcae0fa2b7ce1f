#include "platform/core/ContentLoader.h"

#include <unordered_map>

#include "platform/core/Log.h"

namespace sd {
namespace {

std::string IdKey(const Json& id) {
    return id.is_string() ? id.get<std::string>() : id.dump();
}

struct PendingFields {
    Object* target;
    const TypeInfo* info;
    const Json* fields;
    std::string objectPath;
};

class Builder {
public:
    explicit Builder(std::string_view file) { ctx.file = std::string(file); }

    std::unique_ptr<GameObject> BuildObject(const Json& j, const std::string& parentPath) {
        if (!j.is_object()) {
            ctx.objectPath = parentPath;
            ctx.component.clear();
            ctx.field.clear();
            ctx.Error("an object must be a JSON object");
            return nullptr;
        }
        std::string objName = j.value("name", std::string("GameObject"));
        if (j.contains("name") && !j["name"].is_string())
            objName = "GameObject";
        std::string path = parentPath.empty() ? objName : parentPath + "/" + objName;
        ctx.objectPath = path;
        ctx.component.clear();
        ctx.field.clear();

        auto go = std::make_unique<GameObject>(objName);
        if (j.contains("id"))
            ids[IdKey(j["id"])] = go.get();
        if (auto it = j.find("tag"); it != j.end()) {
            if (it->is_string())
                go->tag = it->get<std::string>();
            else
                Field("tag", "expected text");
        }
        if (auto it = j.find("layer"); it != j.end()) {
            if (it->is_number_integer() && it->get<int>() >= 0 && it->get<int>() < 32) {
                go->layer = it->get<int>();
            } else if (it->is_string() && layerByName) {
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
                for (const Json& cj : *it) BuildComponent(cj, *go, path);
            }
        }
        if (auto it = j.find("children"); it != j.end()) {
            if (!it->is_array()) {
                Field("children", "expected a list");
            } else {
                for (const Json& child : *it) {
                    auto c = BuildObject(child, path);
                    if (!c)
                        continue;
                    go->transform()->AddChildDormant(std::move(c));
                }
            }
        }
        return go;
    }

    void ReadAllFields() {
        ctx.resolve = [this](const Json& id) -> Object* {
            auto it = ids.find(IdKey(id));
            return it == ids.end() ? nullptr : it->second;
        };
        for (auto& p : pending) {
            ctx.objectPath = p.objectPath;
            ctx.component = p.info->name;
            ctx.field.clear();
            ReadFields(*p.fields, p.target, *p.info, ctx);
        }
        ctx.component.clear();
    }

    LoadContext ctx;
    std::function<int(const std::string&)> layerByName;

private:
    void Field(const std::string& field, const std::string& what) {
        ctx.field = field;
        ctx.Error(what);
        ctx.field.clear();
    }

    void ReadTransform(const Json& t, Transform& tr) {
        if (!t.is_object()) {
            Field("transform", "expected an object");
            return;
        }
        Vec3 p = tr.localPosition(), s = tr.localScale();
        Quat r = tr.localRotation();
        ctx.component = "Transform";
        if (auto it = t.find("position"); it != t.end()) {
            ctx.field = "position";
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
        ctx.component.clear();
        ctx.field.clear();
        tr.SetLocalPose(p, r, s);
    }

    void BuildComponent(const Json& cj, GameObject& go, const std::string& path) {
        ctx.objectPath = path;
        ctx.component.clear();
        ctx.field.clear();
        if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string()) {
            ctx.Error("a component needs a \"type\" name");
            return;
        }
        std::string type = cj["type"].get<std::string>();
        const TypeInfo* info = TypeRegistry::Get().Find(type);
        if (!info || !info->create) {
            ctx.component = type;
            ctx.Error(info ? "this type cannot be created from data" : "unknown component type");
            ctx.component.clear();
            return;
        }
        std::unique_ptr<Object> made = info->create();
        auto* comp = dynamic_cast<Component*>(made.get());
        if (!comp) {
            ctx.component = type;
            ctx.Error("not a component type");
            ctx.component.clear();
            return;
        }
        made.release();
        go.AddComponent(std::unique_ptr<Component>(comp));
        if (cj.contains("id"))
            ids[IdKey(cj["id"])] = comp;
        if (auto it = cj.find("enabled"); it != cj.end()) {
            if (auto* b = dynamic_cast<Behaviour*>(comp); b && it->is_boolean())
                b->SetEnabled(it->get<bool>());
        }
        if (auto it = cj.find("fields"); it != cj.end())
            pending.push_back({comp, info, &*it, path});
    }

    std::unordered_map<std::string, Object*> ids;
    std::vector<PendingFields> pending;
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
    Result result;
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
    for (const Json& o : *objects) {
        auto go = b.BuildObject(o, "");
        if (go)
            result.roots.push_back(std::move(go));
    }
    b.ReadAllFields();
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
    ctx.resolve = [](const Json&) -> Object* { return nullptr; };
    if (auto it = document.find("fields"); it != document.end())
        ReadFields(*it, asset.get(), *info, ctx);
    return asset;
}

namespace {
std::unique_ptr<GameObject> CloneShell(
    const GameObject& src, std::unordered_map<const Object*, Object*>& map,
    std::vector<std::pair<const Component*, Component*>>& comps) {
    auto go = std::make_unique<GameObject>(src.name);
    go->tag = src.tag;
    go->layer = src.layer;
    Transform* st = src.transform();
    go->transform()->SetLocalPose(st->localPosition(), st->localRotation(), st->localScale());
    map[&src] = go.get();
    map[st] = go->transform();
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
        if (auto* sb = dynamic_cast<const Behaviour*>(c))
            if (auto* db = dynamic_cast<Behaviour*>(copy))
                db->SetEnabled(sb->IsEnabled());
        map[c] = copy;
        comps.emplace_back(c, copy);
    }
    for (auto& child : st->ChildObjects()) {
        go->transform()->AddChildDormant(CloneShell(*child, map, comps));
    }
    if (!src.activeSelf())
        go->SetActive(false);
    return go;
}
}  // namespace

std::unique_ptr<GameObject> ContentLoader::Copy(const GameObject& original) {
    std::unordered_map<const Object*, Object*> map;
    std::vector<std::pair<const Component*, Component*>> comps;
    auto root = CloneShell(original, map, comps);
    CopyContext ctx{&map};
    for (auto& [src, dst] : comps) {
        if (const TypeInfo* info = src->GetTypeInfo())
            CopyFields(dst, src, *info, ctx);
    }
    return root;
}

}  // namespace sd
