/*
 * Copies values between components every frame, along links that are described as text.
 * InitializeLinks turns each link's paths and names into two resolved LinkEnds; CopyLinks then
 * reads the source, converts the value to the target's kind and writes it. The idle flag joins the
 * two halves: resolving clears it only when both ends are found, and a copy that cannot be
 * converted or written sets it again, which parks the link until the next InitializeLinks. The
 * custom entry point has to be resolved before the links, since their paths may start there.
 */
#include "toolkit/state/ParameterLinkerController.h"

#include <string_view>

#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/anim/RuntimeAnimatorController.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"
#include "toolkit/state/LinkProperties.h"
#include "toolkit/state/SetupLine.h"

namespace sd::toolkit {

namespace {

GameObject* FindAnywhere(std::string_view name) {
    return GameObject::Find(name);
}

// Where a member walk stands: an object, or a record inside one (`object` keeps the record's
// holder, whose life the record shares).
struct Cursor {
    // For an object, `object` and `address` are the same pointer; for a record, `address` points
    // inside `object`.
    Object* object = nullptr;
    void* address = nullptr;
    const TypeInfo* type = nullptr;
    bool isObject = true;
};

// A null object gives a null type, which the callers' field and property lookups treat as having
// no members.
Cursor AtObject(Object* o) {
    return {o, o, o ? o->GetTypeInfo() : nullptr, true};
}

// The field of that name with its address in the cursor's object, the type's own first.
const FieldInfo* FindFieldAt(const Cursor& c, std::string_view name, void*& at) {
    for (const TypeInfo* t = c.type; t; t = t->base) {
        for (const FieldInfo& f : t->fields) {
            if (f.name != name)
                continue;
            // Each class level of an object can sit at its own address, so fromObject turns the
            // Object pointer into that level's before the field's address is taken. A record's
            // address is used as it is.
            void* level = c.address;
            if (c.isObject && t->fromObject)
                level = t->fromObject(static_cast<Object*>(c.address));
            if (!level)
                return nullptr;
            at = f.address(level);
            return &f;
        }
    }
    return nullptr;
}

// Gives null both for a property of another kind and for an object property that holds nothing, so
// callers need one test.
Object* ObjectOfProperty(const LinkProperty& p, Object& owner) {
    LinkValue v;
    p.get(owner, v);
    return v.kind == LinkKind::Object ? v.object : nullptr;
}

LinkKind KindOfAnimatorType(AnimatorParameterType t) {
    switch (t) {
        case AnimatorParameterType::Boolean:
            return LinkKind::Bool;
        case AnimatorParameterType::Integer:
            return LinkKind::Int;
        case AnimatorParameterType::Float:
            return LinkKind::Float;
        default:
            return LinkKind::None;
    }
}

}  // namespace

// For "/HUD/Bar/../Label", HUD is looked up by name, then the loop steps to its child Bar, back up
// to HUD and down to Label. With no `from`, even a path with a leading "/" gives null.
Transform* FindByLinkPath(Transform* from, std::string_view path) {
    if (!from)
        return nullptr;
    Transform* at = from;
    if (!path.empty() && path.front() == '/') {
        path.remove_prefix(1);
        std::size_t cut = path.find('/');
        GameObject* first = FindAnywhere(path.substr(0, cut));
        if (!first)
            return nullptr;
        at = first->transform();
        path = cut == std::string_view::npos ? std::string_view() : path.substr(cut + 1);
    }
    // A step that finds nothing leaves `at` null, which ends the loop and becomes the result.
    while (!path.empty() && at) {
        std::size_t cut = path.find('/');
        std::string_view piece = path.substr(0, cut);
        path = cut == std::string_view::npos ? std::string_view() : path.substr(cut + 1);
        // A doubled slash leaves an empty piece; skipping it makes "A//B" walk like "A/B".
        if (piece.empty())
            continue;
        if (piece == "..") {
            at = at->parent();
            continue;
        }
        Transform* next = nullptr;
        // Among children of the same name, the first in child order wins.
        for (int k = 0; k < at->childCount(); ++k) {
            Transform* child = at->GetChild(k);
            if (child->gameObject()->name == piece) {
                next = child;
                break;
            }
        }
        at = next;
    }
    return at;
}

// An animator end never fills `owner`, so once its animator reads as null the second test fails as
// well. CopyLinks relies on this before it follows any raw pointer in the end.
bool LinkEnd::Ready() const {
    if (animator)
        return animatorType != AnimatorParameterType::None;
    return owner && (field || property);
}

void ParameterLinkerController::Start() {
    InitializeLinks();
}

void ParameterLinkerController::Update() {
    // Covers an Update that comes before Start.
    if (!initialized_)
        InitializeLinks();
    CopyLinks();
}

void ParameterLinkerController::OnParentChanged() {
    // Components above re-bind first (a rig picks its new avatar), so the entry point read
    // here is already the new one.
    if (initialized_)
        InitializeLinks();
}

void ParameterLinkerController::ResolveEntryPoint() {
    // Cleared first, so an entry that cannot be resolved leaves null here. Ends in
    // CustomEntryPoint mode then find no object and stay idle, instead of starting from the
    // previous place.
    customEntryPoint.Reset();
    Component* entry = CustomEntryComponent.Get();
    if (!entry)
        return;
    Cursor c = AtObject(entry);
    Object* held = nullptr;
    void* at = nullptr;
    const FieldInfo* f = FindFieldAt(c, CustomEntryParameter, at);
    if (f && f->link.kind == LinkKind::Object)
        held = f->link.referenced(at);
    // The property is asked only when the field is missing, is not an object or holds none.
    if (!held) {
        if (const LinkProperty* p = LinkProperties::Find(c.type, CustomEntryParameter))
            held = ObjectOfProperty(*p, *entry);
    }
    // Link paths walk transforms, so the held object is reduced to its transform; one that is
    // neither a Component nor a GameObject leaves the entry point null.
    if (auto* comp = dynamic_cast<Component*>(held))
        customEntryPoint = comp->transform();
    else if (auto* go = dynamic_cast<GameObject*>(held))
        customEntryPoint = go->transform();
}

void ParameterLinkerController::InitializeLinks() {
    initialized_ = true;
    ResolveEntryPoint();
    for (ParameterLink& link : Links) InitializeLink(link);
}

// The link's name is part of the text because ReportSetup logs the same text only once per
// component: two links with the same trouble still get a line each.
void ParameterLinkerController::Idle(ParameterLink& link, const std::string& why) {
    link.idle = true;
    ReportSetup(*this, "ParameterLinkerController", "link '" + link.name + "': " + why);
}

// Both ends are emptied first, so nothing from an earlier pass survives. The link stays idle
// unless both resolve, and the target is not tried when the source fails.
void ParameterLinkerController::InitializeLink(ParameterLink& link) {
    link.idle = true;
    link.source = {};
    link.target = {};
    if (!ResolveEnd(link, true, link.source) || !ResolveEnd(link, false, link.target))
        return;
    link.idle = false;
}

bool ParameterLinkerController::ResolveEnd(ParameterLink& link, bool isSource, LinkEnd& end) {
    const std::string& path = isSource ? link.SourceObjectPath : link.TargetObjectPath;
    const std::string& typeName = isSource ? link.SourceComponentType : link.TargetComponentType;
    const std::string& member = isSource ? link.SourceParameterName : link.TargetParameterName;
    const EntryPointMode mode = isSource ? link.SourceEntryPoint : link.TargetEntryPoint;
    AnimatorParameterType animType =
        isSource ? link.SourceAnimatorParameterType : link.TargetAnimatorParameterType;

    Transform* from =
        mode == EntryPointMode::CustomEntryPoint ? customEntryPoint.Get() : transform();
    Transform* at = FindByLinkPath(from, path);
    if (!at) {
        // An end not there yet (a rig not seated, an object not spawned) waits for the next
        // re-parenting without a word.
        log::Debug("ParameterLinkerController at {}: link '{}' finds no object at '{}'",
                   gameObject()->Path(), link.name, path);
        return false;
    }
    Component* comp = nullptr;
    // The first component whose type or one of its base types has the name is taken, so a base
    // type's name also finds a derived component, and component order decides between several.
    for (const auto& c : at->gameObject()->Components()) {
        const TypeInfo* info = c->GetTypeInfo();
        for (const TypeInfo* t = info; t && !comp; t = t->base)
            if (t->name == typeName)
                comp = c.get();
        if (comp)
            break;
    }
    if (!comp) {
        log::Debug("ParameterLinkerController at {}: link '{}' finds no {} on '{}'",
                   gameObject()->Path(), link.name, typeName, at->gameObject()->name);
        return false;
    }
    end.source = comp;

    if (auto* animator = dynamic_cast<Animator*>(comp)) {
        // The type found in the animator's graph overrides the one set on the link. The link's own
        // type counts only when the graph or the parameter is missing, or the parameter is none of
        // the three kinds below. If None remains, the name is walked as an ordinary member of the
        // Animator.
        const RuntimeAnimatorController* rc = animator->runtimeAnimatorController().get();
        const AnimatorController* graph = rc ? rc->Graph() : nullptr;
        const int index = graph ? graph->FindParameter(member) : -1;
        if (index >= 0) {
            switch (graph->parameters[static_cast<std::size_t>(index)].type) {
                // The sd:: prefix is needed: in this namespace the bare name means the toolkit's
                // enum, whose members and numbers are its own.
                case sd::AnimatorParameterType::Float:
                    animType = AnimatorParameterType::Float;
                    break;
                case sd::AnimatorParameterType::Int:
                    animType = AnimatorParameterType::Integer;
                    break;
                case sd::AnimatorParameterType::Bool:
                    animType = AnimatorParameterType::Boolean;
                    break;
                default:
                    break;
            }
        }
        if (animType != AnimatorParameterType::None) {
            end.animator = animator;
            end.animatorType = animType;
            end.kind = KindOfAnimatorType(animType);
            return true;
        }
    }

    Cursor c = AtObject(comp);
    std::string_view rest = member;
    // Each pass consumes one piece of the member path. For "OnSenderFocused.Locked" the first pass
    // steps into the field OnSenderFocused and the second, with no dot left, binds Locked as the
    // end.
    while (true) {
        const std::size_t dot = rest.find('.');
        const std::string_view piece = rest.substr(0, dot);
        const bool last = dot == std::string_view::npos;
        void* at = nullptr;
        const FieldInfo* f = c.type ? FindFieldAt(c, piece, at) : nullptr;
        const LinkProperty* p =
            c.isObject && c.type ? LinkProperties::Find(c.type, piece) : nullptr;
        if (last) {
            // A field wins over a property of the same name, unless the field is of kind None;
            // then the property gets its turn.
            if (f && f->link.kind != LinkKind::None) {
                end.owner = c.object;
                end.field = f;
                end.fieldAddress = at;
                end.kind = f->link.kind;
                end.enumType = f->link.enumType;
                return true;
            }
            if (p) {
                end.owner = c.object;
                end.property = p;
                end.kind = p->kind;
                end.enumType = p->enumType;
                return true;
            }
            Idle(link, "no member '" + std::string(piece) + "' on " + typeName);
            return false;
        }
        rest = rest.substr(dot + 1);
        if (f && f->link.kind == LinkKind::Object) {
            // An empty reference does not fail here: the property of the same name is tried next,
            // and only then is the piece reported as none.
            if (Object* o = f->link.referenced(at)) {
                c = AtObject(o);
                continue;
            }
        } else if (f && f->link.kind == LinkKind::None) {
            const TypeInfo* record = TypeRegistry::Get().Find(f->link.valueType);
            if (record && record->isRecord) {
                // The cursor moves into the record but keeps the holder as its object, so the
                // end's `owner` still tells whether the memory behind fieldAddress is there.
                c = {c.object, at, record, false};
                continue;
            }
            Idle(link, "'" + std::string(piece) + "' holds nothing a link walks into");
            return false;
        } else if (f) {
            // A vector or colour is held by value: a write into one of its parts would land in
            // a copy and change nothing.
            Idle(link, "'" + std::string(piece) + "' is a plain value; its parts cannot be linked");
            return false;
        }
        if (p && p->kind == LinkKind::Object) {
            // The cast holds because `p` is looked up only while the cursor stands at an object,
            // never in a record.
            if (Object* o = ObjectOfProperty(*p, *static_cast<Object*>(c.address))) {
                c = AtObject(o);
                continue;
            }
            Idle(link, "'" + std::string(piece) + "' is none");
            return false;
        }
        if (p) {
            Idle(link, "'" + std::string(piece) + "' is a plain value; its parts cannot be linked");
            return false;
        }
        Idle(link, f ? "'" + std::string(piece) + "' is none"
                     : "no member '" + std::string(piece) + "' on " + typeName);
        return false;
    }
}

// Counts idle flags only. CopyLinks can set them too, so the number may fall between two calls
// without any new resolving.
int ParameterLinkerController::ReadyLinks() const {
    int n = 0;
    for (const ParameterLink& link : Links)
        if (!link.idle)
            ++n;
    return n;
}

void ParameterLinkerController::CopyLinks() {
    // Links run in list order, so a later link can pick up what an earlier one wrote in the same
    // frame.
    for (ParameterLink& link : Links) {
        // Readiness is tested every frame because an object can go away after resolving. Such a
        // link is skipped, not made idle, and nothing is logged.
        if (link.idle || !link.source.Ready() || !link.target.Ready())
            continue;
        // Read.
        LinkValue& v = link.read;
        const LinkEnd& s = link.source;
        if (Animator* a = s.animator.Get()) {
            const std::string& n = link.SourceParameterName;
            switch (s.animatorType) {
                case AnimatorParameterType::Boolean:
                    v.kind = LinkKind::Bool, v.b = a->GetBool(n);
                    break;
                case AnimatorParameterType::Integer:
                    v.kind = LinkKind::Int, v.i = a->GetInteger(n);
                    break;
                // Ready has already ruled out None, so the default case can only be Float.
                default:
                    v.kind = LinkKind::Float, v.f = a->GetFloat(n);
                    break;
            }
        } else if (s.field) {
            s.field->link.read(s.fieldAddress, v);
        } else {
            s.property->get(*s.owner.Get(), v);
        }
        // Convert: a real shown as text always gets two decimals.
        const LinkEnd& t = link.target;
        LinkValue& w = link.written;
        // This has to come before ConvertLinkValue, which would otherwise choose the text form:
        // 2.5 reaches a label as "2.50".
        if (t.kind == LinkKind::Text && v.kind == LinkKind::Float) {
            w.kind = LinkKind::Text;
            w.text = FormatTwoDecimals(v.f);
        } else if (!ConvertLinkValue(v, t.kind, t.enumType, w)) {
            // Idling stops the attempt from being repeated every frame; only the next
            // InitializeLinks tries this link again.
            Idle(link, std::string("cannot turn ") + LinkKindName(v.kind) + " into " +
                           LinkKindName(t.kind));
            continue;
        }
        // Write.
        if (Animator* a = t.animator.Get()) {
            const std::string& n = link.TargetParameterName;
            // The conversion aimed at t.kind, which ResolveEnd derived from this same
            // animatorType, so the member of `w` read in each case is the one just filled.
            switch (t.animatorType) {
                case AnimatorParameterType::Boolean:
                    a->SetBool(n, w.b);
                    break;
                case AnimatorParameterType::Integer:
                    a->SetInteger(n, w.i);
                    break;
                default:
                    a->SetFloat(n, w.f);
                    break;
            }
        } else if (t.field) {
            if (!t.field->link.write(t.fieldAddress, w))
                Idle(link, "the value does not fit " + link.TargetParameterName);
        } else if (!t.property->set) {
            Idle(link, link.TargetParameterName + " cannot be written");
        } else if (!t.property->set(*t.owner.Get(), w)) {
            Idle(link, "the value does not fit " + link.TargetParameterName);
        }
    }
}

}  // namespace sd::toolkit
