/*
 * Gives loaders typed reads on top of the codecs. Each ReadMember forwards to the Member template,
 * which finds the key, names it in ctx.field and picks the ReadValue overload by the type of
 * `out`. A further type therefore needs both a ReadValue and a ReadMember overload.
 */
#include "platform/core/JsonRead.h"

#include "platform/core/detail/TypeCodecs.h"

namespace sd {

bool ReadValue(const Json& j, bool& out, LoadContext& ctx) {
    return CodecOps<bool>::Read(j, out, ctx);
}
bool ReadValue(const Json& j, int& out, LoadContext& ctx) {
    // Read into a local first, so `out` keeps its value when the read fails.
    int v = 0;
    if (!CodecOps<int>::Read(j, v, ctx))
        return false;
    out = v;
    return true;
}
bool ReadValue(const Json& j, float& out, LoadContext& ctx) {
    return codec::ReadFloat(j, out, ctx);
}
bool ReadValue(const Json& j, std::string& out, LoadContext& ctx) {
    return CodecOps<std::string>::Read(j, out, ctx);
}
bool ReadValue(const Json& j, Vec2& out, LoadContext& ctx) {
    // Passes x as the start of an array, which relies on the components lying next to each other
    // in order.
    return codec::ReadVec(j, &out.x, 2, ctx);
}
bool ReadValue(const Json& j, Vec4& out, LoadContext& ctx) {
    return codec::ReadVec(j, &out.x, 4, ctx);
}

namespace {
template <typename T>
bool Member(const Json& object, std::string_view key, T& out, LoadContext& ctx) {
    if (!object.is_object())
        return true;
    auto it = object.find(key);
    if (it == object.end())
        return true;
    // Inside "states[0]", the key "speed" makes the field "states[0].speed". The old name is put
    // back after a failed read too; otherwise the next key would be appended to this one.
    std::string saved = ctx.field;
    ctx.field = saved.empty() ? std::string(key) : saved + "." + std::string(key);
    bool ok = ReadValue(*it, out, ctx);
    ctx.field = std::move(saved);
    return ok;
}
}  // namespace

bool ReadMember(const Json& object, std::string_view key, bool& out, LoadContext& ctx) {
    return Member(object, key, out, ctx);
}
bool ReadMember(const Json& object, std::string_view key, int& out, LoadContext& ctx) {
    return Member(object, key, out, ctx);
}
bool ReadMember(const Json& object, std::string_view key, float& out, LoadContext& ctx) {
    return Member(object, key, out, ctx);
}
bool ReadMember(const Json& object, std::string_view key, std::string& out, LoadContext& ctx) {
    return Member(object, key, out, ctx);
}
bool ReadMember(const Json& object, std::string_view key, Vec2& out, LoadContext& ctx) {
    return Member(object, key, out, ctx);
}
bool ReadMember(const Json& object, std::string_view key, Vec4& out, LoadContext& ctx) {
    return Member(object, key, out, ctx);
}

}  // namespace sd
