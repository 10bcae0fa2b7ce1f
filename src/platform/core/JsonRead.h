#pragma once
/// Checked reads for loaders that walk their own JSON (sprite sheets, animation clips and
/// controllers): each value is read with its type checked, and a value that does not fit is
/// one error line through the LoadContext (file, object path, field) with `out` untouched, so
/// the field keeps its default. Main thread only.
///
///     LoadContext ctx;
///     ctx.file = "anim/Walker.controller.json";
///     ReadMember(transition, "duration", t.duration, ctx);

#include <string>
#include <string_view>

#include "platform/core/TypeRegistry.h"
#include "platform/math/Math.h"

namespace sd {

bool ReadValue(const Json& j, bool& out, LoadContext& ctx);
bool ReadValue(const Json& j, int& out, LoadContext& ctx);
bool ReadValue(const Json& j, float& out, LoadContext& ctx);
bool ReadValue(const Json& j, std::string& out, LoadContext& ctx);
bool ReadValue(const Json& j, Vec2& out, LoadContext& ctx);
/// Four numbers [a, b, c, d].
bool ReadValue(const Json& j, Vec4& out, LoadContext& ctx);

/// The member `key` of `object`, read into `out` with ctx.field set to `key` (after any field
/// already named, "transitions[1].duration"). True when the member is absent or read; an
/// `object` that is not a JSON object has no members.
bool ReadMember(const Json& object, std::string_view key, bool& out, LoadContext& ctx);
bool ReadMember(const Json& object, std::string_view key, int& out, LoadContext& ctx);
bool ReadMember(const Json& object, std::string_view key, float& out, LoadContext& ctx);
bool ReadMember(const Json& object, std::string_view key, std::string& out, LoadContext& ctx);
bool ReadMember(const Json& object, std::string_view key, Vec2& out, LoadContext& ctx);
bool ReadMember(const Json& object, std::string_view key, Vec4& out, LoadContext& ctx);

}  // namespace sd
