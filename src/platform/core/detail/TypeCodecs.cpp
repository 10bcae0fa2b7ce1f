/*
 * Checks JSON values and turns them into field values and event bindings. The public Read
 * functions report a misfit through LoadContext::Error and return false or null; the float,
 * vector, rotation and colour readers work in locals first, so a failure leaves the caller's value
 * alone. ReadBoundCalls builds on the others: it resolves a target with ReadRef, finds the object
 * that has the named property, field or method, checks the constant against it and stores a
 * closure to run when the event fires. Misfits in the data are thus reported while loading, with
 * the place known to the context.
 */
#include "platform/core/detail/TypeCodecs.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>

#include "platform/core/Assets.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

namespace sd {

namespace codec {

namespace {
// A short, bounded picture of a value for error lines (a bad field may hold a whole file).
std::string Shown(const Json& j) {
    // Text of up to 40 bytes is shown whole, longer text as its first 40 bytes and three dots.
    if (j.is_string()) {
        const std::string& text = j.get_ref<const std::string&>();
        return "\"" + (text.size() > 40 ? text.substr(0, 40) + "..." : text) + "\"";
    }
    if (j.is_array())
        return "a list";
    if (j.is_object())
        return "an object";
    return j.dump();  // numbers, true, false, null: short and not nested
}

// A JSON integer that fits an int (JSON keeps non-negative integers unsigned).
bool WholeInt(const Json& j, int& out) {
    // Unsigned has to be tested first: is_number_integer is true for unsigned values too, and
    // reading a huge one as long long could turn it negative.
    if (j.is_number_unsigned()) {
        auto u = j.get<unsigned long long>();
        if (u > static_cast<unsigned long long>(std::numeric_limits<int>::max()))
            return false;
        out = static_cast<int>(u);
        return true;
    }
    if (j.is_number_integer()) {
        auto i = j.get<long long>();
        if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max())
            return false;
        out = static_cast<int>(i);
        return true;
    }
    // Numbers stored as floating point end here, even 3.0; ReadConstant then takes them as float.
    return false;
}
}  // namespace

bool ReadNumber(const Json& j, double& out, LoadContext& ctx) {
    if (!j.is_number()) {
        ctx.Error("expected a number, got " + Shown(j));
        return false;
    }
    double d = j.get<double>();
    // Infinity and NaN would spread through later arithmetic, so they are stopped before out is
    // written.
    if (!std::isfinite(d)) {
        ctx.Error("expected a finite number");
        return false;
    }
    out = d;
    return true;
}

bool ReadFloat(const Json& j, float& out, LoadContext& ctx) {
    double d = 0;
    if (!ReadNumber(j, d, ctx))
        return false;
    // Checked before the cast, because converting a double outside the range of float is
    // undefined. 1e39 is a valid double but lies above the float limit of about 3.4e38.
    if (std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) {
        ctx.Error("the number " + j.dump() + " is too large");
        return false;
    }
    out = static_cast<float>(d);
    return true;
}

// Takes the three JSON number forms in turn: unsigned, signed and floating point. min is signed
// and max unsigned so that one function covers the limits of integer types up to 64 bits. For an
// unsigned 64-bit field, a value above the signed limit wraps in out and wraps back in the
// caller's cast. The floating-point path writes out before its last check, so use out only after a
// true result.
bool ReadWhole(const Json& j, long long min, unsigned long long max, long long& out,
               LoadContext& ctx) {
    // A lambda, so the text is built only when there is an error to report.
    auto range = [&] {
        return "expected a whole number from " + std::to_string(min) + " to " +
               std::to_string(max) + ", got " + Shown(j);
    };
    if (j.is_number_unsigned()) {
        auto u = j.get<unsigned long long>();
        // Only the upper limit matters here, as CodecOps passes the lowest value of an integer
        // type for min, which is zero or less.
        if (u > max) {
            ctx.Error(range());
            return false;
        }
        out = static_cast<long long>(u);
        return true;
    }
    if (j.is_number_integer()) {
        auto i = j.get<long long>();
        // The sign is tested before the cast, since a negative number cast to unsigned becomes
        // huge: a fitting -5 would seem to exceed max.
        if (i < min || (i >= 0 && static_cast<unsigned long long>(i) > max)) {
            ctx.Error(range());
            return false;
        }
        out = i;
        return true;
    }
    if (j.is_number_float()) {
        // A whole number written with a fraction part (3.0) is still whole; the comparison
        // happens in double before any cast.
        double d = j.get<double>();
        // The bound of 9.2e18 sits just under 2^63, about 9.223e18, which keeps the cast below
        // defined even when max is the unsigned 64-bit limit. 3.0 passes the trunc test and 3.5
        // does not.
        if (std::isfinite(d) && d == std::trunc(d) && d >= static_cast<double>(min) &&
            d <= static_cast<double>(max) && std::fabs(d) < 9.2e18) {
            out = static_cast<long long>(d);
            // Large limits are rounded when they become doubles, so the result is compared again
            // with the exact integers.
            if (out >= min && (out < 0 || static_cast<unsigned long long>(out) <= max))
                return true;
        }
    }
    ctx.Error(range());
    return false;
}

bool ReadEnum(const Json& j, std::type_index type, int& out, LoadContext& ctx) {
    const TypeRegistry& r = TypeRegistry::Get();
    if (j.is_string()) {
        if (r.EnumValue(type, j.get_ref<const std::string&>(), out))
            return true;
        ctx.Error("unknown member " + Shown(j) + " of " + r.EnumDescription(type));
        return false;
    }
    if (j.is_number_integer()) {
        int v = 0;
        // A number too large for int counts as no member, instead of being cut down to one that
        // happens to match.
        if (WholeInt(j, v) && r.EnumHas(type, v)) {
            out = v;
            return true;
        }
    }
    ctx.Error(Shown(j) + " is not a member of " + r.EnumDescription(type));
    return false;
}

// n must not exceed 4, the size of v, and out must point to n floats in a row, such as &e.x of a
// Vec3.
bool ReadVec(const Json& j, float* out, int n, LoadContext& ctx) {
    if (!j.is_array() || static_cast<int>(j.size()) != n) {
        ctx.Error("expected a list of " + std::to_string(n) + " numbers, got " + Shown(j));
        return false;
    }
    float v[4] = {};
    for (int i = 0; i < n; ++i)
        if (!ReadFloat(j[static_cast<std::size_t>(i)], v[i], ctx))
            return false;
    // Copied only after all the parts have been read, so a bad third number does not leave the
    // first two changed.
    for (int i = 0; i < n; ++i) out[i] = v[i];
    return true;
}

bool ReadQuat(const Json& j, Quat& out, LoadContext& ctx) {
    if (j.is_array() && j.size() == 3) {
        Vec3 e;
        if (!ReadVec(j, &e.x, 3, ctx))
            return false;
        out = math::Euler(e);
        return true;
    }
    // The keys are checked before j["x"] is used, because operator[] on a const Json requires the
    // key to exist.
    if (j.is_object() && j.contains("x") && j.contains("y") && j.contains("z") && j.contains("w") &&
        j["x"].is_number() && j["y"].is_number() && j["z"].is_number() && j["w"].is_number()) {
        float x = 0, y = 0, z = 0, w = 0;
        if (!ReadFloat(j["x"], x, ctx) || !ReadFloat(j["y"], y, ctx) ||
            !ReadFloat(j["z"], z, ctx) || !ReadFloat(j["w"], w, ctx))
            return false;
        // The Quat constructor takes w first, unlike the order in the data.
        Quat q(w, x, y, z);
        float len = glm::length(q);
        // Finite parts can still overflow when squared: 1e30 squared is 1e60, far beyond float,
        // which makes the length infinite.
        if (!std::isfinite(len)) {
            ctx.Error("a rotation too large to normalise");
            return false;
        }
        // Dividing by a length of zero would give NaN. With a usable length the parts are scaled
        // to length 1, so {x: 0, y: 0, z: 0, w: 2} becomes w = 1.
        if (len < 1e-6f) {
            ctx.Error("a rotation of zero length");
            return false;
        }
        out = q / len;
        return true;
    }
    ctx.Error("expected Euler degrees [x, y, z] or a quaternion {x, y, z, w}");
    return false;
}

bool ReadColor(const Json& j, Vec4& out, LoadContext& ctx) {
    // Checks the lower bound only; components above 1 are accepted.
    auto notNegative = [&](const Vec4& c, int n) {
        for (int i = 0; i < n; ++i) {
            if (c[i] < 0.0f) {
                ctx.Error("a colour component below 0");
                return false;
            }
        }
        return true;
    };
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        unsigned r = 0, g = 0, b = 0, a = 255;
        bool ok = false;
        // The length decides between the two forms, so a missing alpha pair keeps a at 255.
        // "#FF8000" gives r 255, g 128, b 0, and so the colour (1, 0.502, 0, 1).
        if (s.size() == 7 && s[0] == '#')
            ok = std::sscanf(s.c_str() + 1, "%02x%02x%02x", &r, &g, &b) == 3;
        if (s.size() == 9 && s[0] == '#')
            ok = std::sscanf(s.c_str() + 1, "%02x%02x%02x%02x", &r, &g, &b, &a) == 4;
        if (!ok) {
            ctx.Error("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
            return false;
        }
        out = Vec4(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
        return true;
    }
    // Alpha starts at 1, so a list of three numbers gives an opaque colour.
    Vec4 c(0.0f, 0.0f, 0.0f, 1.0f);
    // Whatever is not a list of three is read with n = 4, which leaves it to ReadVec to report a
    // wrong type or length.
    const int n = j.is_array() && j.size() == 3 ? 3 : 4;
    if (!ReadVec(j, &c.x, n, ctx) || !notNegative(c, n))
        return false;
    out = c;
    return true;
}

// Finds the object without checking its type; callers do that with Convert or by looking for a
// named member. A null result means the error has already been reported.
Object* ReadRef(const Json& j, LoadContext& ctx) {
    if (!j.is_object() || !j.contains("ref")) {
        ctx.Error("expected a reference {\"ref\": id}");
        return nullptr;
    }
    const Json& id = j["ref"];
    if (!id.is_string() && !id.is_number_integer()) {
        ctx.Error("a reference's id must be text or a whole number, got " + Shown(id));
        return nullptr;
    }
    // Without a resolve function every id counts as missing.
    Object* o = ctx.resolve ? ctx.resolve(id) : nullptr;
    if (!o)
        ctx.Error("reference to a missing id " + Shown(id));
    return o;
}

// A game object gives itself and a component gives its owner. Null and objects of other kinds give
// null.
GameObject* GameObjectOf(Object* o) {
    if (auto* go = dynamic_cast<GameObject*>(o))
        return go;
    if (auto* c = dynamic_cast<Component*>(o))
        return c->gameObject();
    return nullptr;
}

// The order decides which object wins when several fit: the object itself, then its game object,
// then the first fitting component in list order. A reference to a game object, read into a field
// for a component type, thus yields its first component of that type.
Object* Convert(Object* o, const std::function<bool(Object*)>& isWanted) {
    if (!o)
        return nullptr;
    if (isWanted(o))
        return o;
    GameObject* go = GameObjectOf(o);
    if (!go)
        return nullptr;
    if (isWanted(go))
        return go;
    for (auto& c : go->Components())
        if (isWanted(c.get()))
            return c.get();
    return nullptr;
}

// The lambda puts off building the location text until it is asked for. It holds ctx by reference,
// so it must not be called after ctx is gone.
std::shared_ptr<Object> LoadAsset(std::type_index type, std::string_view path, LoadContext& ctx) {
    return Assets::Load(type, path, [&ctx] { return " (named in " + ctx.Where() + ")"; });
}

namespace {

// The method a call names on an object of the file: on the referenced object, on any component
// of its game object, or on the game object itself.
const MethodInfo* FindBoundMethod(Object* target, const std::string& method, Object*& on) {
    // The referenced object is tried first, so its own method wins over one of the same name on a
    // neighbouring component. The value of on counts only when a method is returned.
    on = target;
    if (const TypeInfo* t = target->GetTypeInfo())
        if (const MethodInfo* m = t->FindMethod(method))
            return m;
    GameObject* go = GameObjectOf(target);
    if (!go)
        return nullptr;
    // The first component in list order that has the method wins.
    for (auto& comp : go->Components()) {
        if (const TypeInfo* t = comp->GetTypeInfo()) {
            if (const MethodInfo* m = t->FindMethod(method)) {
                on = comp.get();
                return m;
            }
        }
    }
    if (const TypeInfo* t = go->GetTypeInfo()) {
        if (const MethodInfo* m = t->FindMethod(method)) {
            on = go;
            return m;
        }
    }
    return nullptr;
}

// The object that holds a field a call names: the referenced object, a component of its game
// object, or the game object itself.
Object* FindFieldHolder(Object* target, const std::string& field) {
    // The target goes before its neighbours, and the components follow in list order, so a field
    // name shared by two components reaches the earlier one.
    if (const TypeInfo* t = target->GetTypeInfo(); t && t->FindField(field))
        return target;
    GameObject* go = GameObjectOf(target);
    if (!go)
        return nullptr;
    for (auto& comp : go->Components())
        if (const TypeInfo* t = comp->GetTypeInfo(); t && t->FindField(field))
            return comp.get();
    return nullptr;
}

// The object with a property a call names: the referenced object, a component of its game
// object, or the game object itself.
Object* FindPropertyHolder(Object* target, const std::string& property) {
    // A holder is returned even when its property has no setter; the caller checks that.
    if (const TypeInfo* t = target->GetTypeInfo(); t && t->FindProperty(property))
        return target;
    GameObject* go = GameObjectOf(target);
    if (!go)
        return nullptr;
    for (auto& comp : go->Components())
        if (const TypeInfo* t = comp->GetTypeInfo(); t && t->FindProperty(property))
            return comp.get();
    if (const TypeInfo* t = go->GetTypeInfo(); t && t->FindProperty(property))
        return go;
    return nullptr;
}

// A call's constant as a bound argument; false when it is of no kind a method takes.
bool ReadConstant(const Json& a, BoundArg& arg) {
    // The order of the tests fixes the type of the argument: 3 becomes an int, while 3.0, 2.5 and
    // 5000000000, which exceeds int, become floats. This matters later, because detail::ArgFrom
    // gives an int to a floating-point parameter but refuses a float for a whole one. Null, lists
    // and objects are refused.
    if (a.is_boolean()) {
        arg = a.get<bool>();
    } else if (int whole = 0; WholeInt(a, whole)) {
        arg = whole;
    } else if (a.is_number() && std::isfinite(a.get<double>()) &&
               std::fabs(a.get<double>()) <=
                   static_cast<double>(std::numeric_limits<float>::max())) {
        arg = static_cast<float>(a.get<double>());
    } else if (a.is_string()) {
        arg = a.get<std::string>();
    } else {
        return false;
    }
    return true;
}

// Finds the live instance of a type on every call, warning once per binding while none is.
std::function<Object*()> LiveInstanceOf(const TypeInfo& type, const std::string& method,
                                        LoadContext& ctx) {
    // The place and names are captured by value, since the call can fire long after loading. The
    // flag sits behind a shared pointer because copying a std::function would otherwise give each
    // copy its own flag. It is never set back, so a later gap without an instance stays silent.
    // The type's liveInstance must be set, as it is called without a test.
    return [live = type.liveInstance, where = ctx.Where(), typeName = type.name, method,
            warned = std::make_shared<bool>(false)]() -> Object* {
        Object* o = live();
        if (!o && !*warned) {
            *warned = true;
            log::Warning("{}: no live {} for the call {}; skipped", where, typeName, method);
        }
        return o;
    };
}

}  // namespace

// Each entry takes one of three forms, tested in this order: with "property", with "field", or
// else a method call. A bad entry is reported, turns the result false and is skipped, while the
// good ones are still added, so out can hold calls after a failure. Calls are appended and out is
// not cleared first. eventValue serves only to check what kind of value the event sends.
bool ReadBoundCalls(const Json& j, std::vector<BoundCall>& out, LoadContext& ctx,
                    const EventValue& eventValue) {
    if (!j.is_array()) {
        ctx.Error("expected a list of calls [{\"target\": {\"ref\": id}, \"method\": name}]");
        return false;
    }
    bool ok = true;
    for (const Json& c : j) {
        if (c.is_object() && c.contains("property")) {
            // A property setter as the target: "arg" is a constant or {"ref": id}.
            if (!c.contains("target") || !c["property"].is_string() || !c.contains("arg") ||
                c.contains("method") || c.contains("field") || c.contains("args")) {
                ctx.Error("a property call needs \"target\", \"property\" and \"arg\"");
                ok = false;
                continue;
            }
            Object* target = ReadRef(c["target"], ctx);
            // ReadRef has already reported the error, so no second message follows.
            if (!target) {
                ok = false;
                continue;
            }
            const std::string& property = c["property"].get_ref<const std::string&>();
            Object* holder = FindPropertyHolder(target, property);
            // GetTypeInfo needs no null test here, as FindPropertyHolder returns only objects
            // whose type info has the property.
            const PropertyInfo* p =
                holder ? holder->GetTypeInfo()->FindProperty(property) : nullptr;
            if (!p || !p->set) {
                ctx.Error("no property '" + property + "' a call can set on the target");
                ok = false;
                continue;
            }
            const Json& a = c["arg"];
            Ref<Object> reference;
            LinkValue value;
            BoundArg arg;
            bool fits = false;
            if (a.is_object() && a.contains("ref")) {
                Object* o = ReadRef(a, ctx);
                if (!o) {
                    ok = false;
                    continue;
                }
                reference = Ref<Object>(o);
                // An object argument fits only a property that takes objects.
                fits = p->kind == LinkKind::Object;
            } else if (ReadConstant(a, arg)) {
                LinkValue constant;
                if (auto* b = std::get_if<bool>(&arg))
                    constant = LinkValue::Bool(*b);
                else if (auto* i = std::get_if<int>(&arg))
                    constant = LinkValue::Int(*i);
                else if (auto* x = std::get_if<float>(&arg))
                    constant = LinkValue::Float(*x);
                else if (auto* s = std::get_if<std::string>(&arg))
                    constant = LinkValue::Text(*s);
                // The constant is converted to the property's kind once, at load, and the closure
                // reuses the result. No enumeration type is known for a property, so typeid(void)
                // takes the place where the field form passes one.
                fits = ConvertLinkValue(constant, p->kind, std::type_index(typeid(void)), value);
            }
            if (!fits) {
                ctx.Error("the call setting property '" + property + "' gives " + Shown(a) +
                          ", which does not fit it");
                ok = false;
                continue;
            }
            // Remembered apart from the reference, so that a reference whose object is gone when
            // the event fires is not mistaken for a constant.
            const bool byReference = static_cast<bool>(reference);
            out.push_back({Ref<Object>(holder),
                           {},
                           [property, value, reference, byReference](Object& o, const EventValue&) {
                               // The property is looked up by name again on the object passed in,
                               // which need not be the holder found here: copying an Event maps
                               // its targets to other objects. If the property or its setter is
                               // absent, the call does nothing.
                               const TypeInfo* t = o.GetTypeInfo();
                               const PropertyInfo* pi = t ? t->FindProperty(property) : nullptr;
                               if (!pi || !pi->set)
                                   return;
                               if (!byReference) {
                                   pi->set(o, value);
                                   return;
                               }
                               // A referenced object that is gone sets nothing, rather than none.
                               if (Object* r = reference.Get()) {
                                   LinkValue v;
                                   v.kind = LinkKind::Object;
                                   v.object = r;
                                   pi->set(o, v);
                               }
                           },
                           {}});
            continue;
        }
        if (c.is_object() && c.contains("field")) {
            // A field as the target: the call writes the constant there ("FOVOffset": 10).
            if (!c.contains("target") || !c["field"].is_string() || !c.contains("arg") ||
                c.contains("method") || c.contains("args")) {
                ctx.Error("a field call needs \"target\", \"field\" and \"arg\"");
                ok = false;
                continue;
            }
            Object* target = ReadRef(c["target"], ctx);
            if (!target) {
                ok = false;
                continue;
            }
            const std::string& field = c["field"].get_ref<const std::string&>();
            Object* holder = FindFieldHolder(target, field);
            const FieldInfo* f = holder ? holder->GetTypeInfo()->FindField(field) : nullptr;
            BoundArg arg;
            LinkValue constant, value;
            // constant is filled only when the field can be written through a link and "arg" holds
            // a usable constant. Otherwise its kind stays None, which the next test takes as a
            // misfit.
            if (f && f->link.kind != LinkKind::None && f->link.write &&
                ReadConstant(c["arg"], arg)) {
                if (auto* b = std::get_if<bool>(&arg))
                    constant = LinkValue::Bool(*b);
                else if (auto* i = std::get_if<int>(&arg))
                    constant = LinkValue::Int(*i);
                else if (auto* x = std::get_if<float>(&arg))
                    constant = LinkValue::Float(*x);
                else if (auto* s = std::get_if<std::string>(&arg))
                    constant = LinkValue::Text(*s);
            }
            // f has to be tested first, because the conversion reads its link. A missing field and
            // a constant that does not fit share this exit but get different messages.
            if (!f || constant.kind == LinkKind::None ||
                !ConvertLinkValue(constant, f->link.kind, f->link.enumType, value)) {
                ctx.Error(f ? "the call writing field '" + field + "' gives " + Shown(c["arg"]) +
                                  ", which does not fit it"
                            : "no field '" + field + "' a call can write on the target");
                ok = false;
                continue;
            }
            out.push_back({Ref<Object>(holder),
                           {},
                           [field, value](Object& o, const EventValue&) {
                               const TypeInfo* t = o.GetTypeInfo();
                               const FieldInfo* fi = t ? t->FindField(field) : nullptr;
                               // fromObject turns the Object pointer into the one address expects,
                               // and address then finds the field in it.
                               if (fi && fi->link.write)
                                   fi->link.write(fi->address(t->fromObject(&o)), value);
                           },
                           {}});
            continue;
        }
        // When an entry has both keys, "instanceOf" wins and "target" is ignored.
        const bool byType = c.is_object() && c.contains("instanceOf");
        if (!c.is_object() || !(byType || c.contains("target")) || !c.contains("method") ||
            !c["method"].is_string() || (byType && !c["instanceOf"].is_string())) {
            ctx.Error("a call needs \"target\" (or \"instanceOf\") and \"method\"");
            ok = false;
            continue;
        }
        const std::string& method = c["method"].get_ref<const std::string&>();
        const MethodInfo* m = nullptr;
        // on stays null for an "instanceOf" call and findTarget stays empty for a "target" call,
        // so a binding carries one way to its object.
        Object* on = nullptr;
        std::function<Object*()> findTarget;
        if (byType) {
            const std::string& typeName = c["instanceOf"].get_ref<const std::string&>();
            const TypeInfo* type = TypeRegistry::Get().Find(typeName);
            if (!type || !type->liveInstance) {
                ctx.Error(type ? "'" + typeName + "' publishes no live instance"
                               : "no registered type '" + typeName + "'");
                ok = false;
                continue;
            }
            // Only the type itself is searched, not neighbouring components, as there may be no
            // instance yet.
            m = type->FindMethod(method);
            if (!m) {
                ctx.Error("no bindable method '" + method + "' on " + typeName);
                ok = false;
                continue;
            }
            // The test above has made sure that liveInstance is set, which LiveInstanceOf relies
            // on.
            findTarget = LiveInstanceOf(*type, method, ctx);
        } else {
            Object* target = ReadRef(c["target"], ctx);
            if (!target) {
                ok = false;
                continue;
            }
            m = FindBoundMethod(target, method, on);
        }
        if (!m) {
            ctx.Error("no bindable method '" + method + "' on the target");
            ok = false;
            continue;
        }
        // "args" is for methods with two parameters: it must be a list of exactly two constants
        // and cannot stand beside "arg". A method without accepts2 is refused here too.
        if (const auto two = c.find("args"); two != c.end()) {
            BoundArg first, second;
            const bool pair = two->is_array() && two->size() == 2 &&
                              ReadConstant((*two)[0], first) && ReadConstant((*two)[1], second);
            if (c.contains("arg") || !pair || !m->accepts2 || !m->accepts2(first, second)) {
                ctx.Error("the call of method '" + method + "' gives " + Shown(*two) +
                          "; it takes " + m->argument());
                ok = false;
                continue;
            }
            // Copied out of the method info, so the closure holds its own callable and not a
            // pointer to m.
            auto call2 = m->call2;
            out.push_back(
                {Ref<Object>(on),
                 {},
                 [call2, first, second](Object& o, const EventValue&) { call2(o, first, second); },
                 std::move(findTarget)});
            continue;
        }
        BoundArg arg;
        const auto a = c.find("arg");
        const bool constant = a != c.end();
        const bool readable = !constant || ReadConstant(*a, arg);
        // Without "arg" the sample eventValue is tested in place of a constant, which shows
        // whether the method takes the kind of value the event will send.
        if (!readable || !m->accepts(constant ? arg : eventValue)) {
            // The call would do nothing when fired: say so now, where the author can see it.
            ctx.Error("the call of method '" + method + "' gives " +
                      (constant ? Shown(*a) : std::string("no constant")) + "; it takes " +
                      m->argument());
            ok = false;
            continue;
        }
        auto call = m->call;
        out.push_back({Ref<Object>(on),
                       {},
                       [call, arg, constant](Object& o, const EventValue& value) {
                           // value is what the event carries when it fires; it is passed on only
                           // if the data gave no constant.
                           call(o, constant ? arg : value);
                       },
                       std::move(findTarget)});
    }
    return ok;
}

}  // namespace codec

}  // namespace sd
