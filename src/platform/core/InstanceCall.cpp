/*
 * Turns one JSON call entry into a BoundCall whose target is looked up when the event fires. The
 * type and method are resolved once, here, and a failure is reported through ctx with nothing
 * added to `out`. The instance is asked for at each call by a lambda that holds its own copies of
 * the names and the location text, so it does not depend on `ctx` later.
 */
#include "platform/core/InstanceCall.h"

#include <memory>
#include <string>

#include "platform/core/Log.h"

namespace sd::codec {

bool ReadInstanceCall(const Json& c, std::vector<BoundCall>& out, LoadContext& ctx) {
    if (!c["instanceOf"].is_string() || !c.contains("method") || !c["method"].is_string()) {
        ctx.Error("a call needs \"instanceOf\" and \"method\" names");
        return false;
    }
    const std::string typeName = c["instanceOf"].get<std::string>();
    const std::string method = c["method"].get<std::string>();
    const TypeInfo* type = TypeRegistry::Get().Find(typeName);
    if (!type) {
        ctx.Error("no registered type '" + typeName + "'");
        return false;
    }
    if (!type->liveInstance) {
        ctx.Error("'" + typeName + "' publishes no live instance");
        return false;
    }
    const MethodInfo* m = type->FindMethod(method);
    if (!m) {
        ctx.Error("no bindable method '" + method + "' on " + typeName);
        return false;
    }
    BoundArg arg;
    // A constant in the data replaces the value the event carries.
    const bool constant = c.contains("arg");
    if (constant) {
        const Json& a = c["arg"];
        // Integers are tested before numbers in general, because is_number is true for both: 3
        // stays an int, 3.5 becomes a float.
        if (a.is_boolean())
            arg = a.get<bool>();
        else if (a.is_number_integer())
            arg = a.get<int>();
        else if (a.is_number())
            arg = a.get<float>();
        else if (a.is_string())
            arg = a.get<std::string>();
    }

    std::string where = ctx.file;
    if (!ctx.objectPath.empty())
        where += ": object '" + ctx.objectPath + "'";
    if (!ctx.field.empty())
        where += ", field '" + ctx.field + "'";
    // The flag sits behind a shared_ptr so that copies of this lambda share it and the warning
    // comes once per binding.
    auto find = [live = type->liveInstance, where, typeName, method,
                 warned = std::make_shared<bool>(false)]() -> Object* {
        Object* o = live();
        if (!o && !*warned) {
            *warned = true;
            log::Warning("{}: no live {} for the call {}; skipped", where, typeName, method);
        }
        return o;
    };
    auto call = m->call;
    // The Ref is left empty: there is no fixed target, and `find` supplies one.
    out.push_back(
        {Ref<Object>(),
         {},
         [call, arg, constant](Object& o, const EventValue& v) { call(o, constant ? arg : v); },
         std::move(find)});
    return true;
}

}  // namespace sd::codec
